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

    // Writes the shortcut file (replacing one that exists); its name is the
    // file name without its extension. False, and nothing written, when the
    // name or a field holds control characters, the target is empty or the
    // file cannot be written.
    bool Save(const std::string& filePath) const;

    // The file's contents for a shortcut shown as name; nothing when refused.
    static std::optional<std::string> BuildEntry(const CShellLinkInfo& info, std::string_view name);
    // One argument of the Exec line, quoted (and escaped for the file).
    static std::string QuoteExecArgument(std::string_view argument);
};

constexpr const char* kShortcutExtension = ".desktop";
