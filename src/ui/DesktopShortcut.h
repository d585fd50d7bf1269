#pragma once
// Desktop shortcuts that start the program for a chosen intercom profile and
// user: a desktop entry file whose Exec line carries the program and its
// options, each argument quoted by the desktop entry rules so that no name
// can change what the line runs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The properties of one shortcut.
struct CShellLinkInfo {
    std::string targetPath;             // the program to start
    std::vector<std::string> arguments; // one entry per argument ("-i", name, "-u", name)
    std::string description;
    std::string iconPath;
    std::string workingDirectory;
};

class CShellLink {
public:
    CShellLinkInfo info;

    // Writes the shortcut file (replacing one that exists) through a
    // temporary file in the same folder, synced and renamed over the target,
    // mode 0755 as desktops start only launchers marked executable; its name
    // is the file name without its extension. False, and nothing written,
    // when the name or a field holds control characters, the target is empty
    // or the file cannot be written; error then names the path tried.
    bool Save(const std::string& filePath, std::string& error) const;
    bool Save(const std::string& filePath) const;

    // The user's desktop folder: $XDG_DESKTOP_DIR, else the XDG_DESKTOP_DIR
    // line of <config home>/user-dirs.dirs, else <home>/Desktop.
    static std::string DesktopFolder();
    // <desktop folder>/<name>.desktop.
    static std::string DesktopPath(std::string_view name);
    // Creates the desktop folder (and its parents) when it is missing; false
    // with error naming the path when it cannot be made.
    static bool MakeDesktopFolder(std::string& error);

    // The program's application picture, the one its desktop entries name:
    // <data home>/icons/hicolor/scalable/apps/meroedit.svg, the data home
    // being $XDG_DATA_HOME, else <home>/.local/share.
    static std::string AppIconPath();
    // Writes the picture there (making the folders); false with error
    // naming the path when it cannot be written.
    static bool SaveAppIcon(std::string& error);

    // The file's contents for a shortcut shown as name; nothing when refused.
    static std::optional<std::string> BuildEntry(const CShellLinkInfo& info, std::string_view name);
    // One argument of the Exec line, quoted (and escaped for the file).
    static std::string QuoteExecArgument(std::string_view argument);
};

constexpr const char* kShortcutExtension = ".desktop";

// The application picture as SVG, drawn like the tool-bar pictures: a
// keypanel with its display and a row of lit keys.
extern const std::string_view kAppPictureSvg;
