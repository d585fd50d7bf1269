#pragma once
// The desktop shortcut that starts the program for an intercom profile and
// a user: its default name and description, the start options it passes,
// and the launcher file itself (a desktop entry in the user's desktop
// folder, written whole or not at all).

#include <string>
#include <string_view>
#include <vector>

// What the shortcut dialog holds.
struct ShortcutSettings {
    std::string intercom = "Default";
    std::string user = "Default";
    bool withIntercom = true;
    bool withUser = true;
};

// The shortcut name and description the check boxes give.
std::string ShortcutDefaultName(const ShortcutSettings& s);
std::string ShortcutDefaultDescription(const ShortcutSettings& s);

// The characters a shortcut name may not hold, as the refusal lists them.
constexpr std::string_view kShortcutForbiddenChars = ":\\/*?\"<>|";
// A name holding one of them, or a control character.
bool HasForbiddenShortcutChar(std::string_view name);
// "The shorcut name cannot contain ..." with the characters, blank-separated.
std::string ShortcutNameErrorText();
// A checked intercom or user name that IsValidProfileName refuses.
constexpr const char* kShortcutBadProfileText =
    "The intercom name and the user name cannot be empty or contain a backslash, a slash or a control character.";
constexpr const char* kShortcutExistsText = "A shortcut with this name already exists.\nWould you like to replace it?";
constexpr const char* kShortcutSaveFailedText = "The shortcut could not be created.\n\n%1";

// The start options: -i "intercom" and/or -u "user" as words of the
// command line the program receives.
std::vector<std::string> ShortcutArguments(const ShortcutSettings& s);

// One argument of a desktop entry's Exec key, quoted as the desktop entry
// rules say, and a string value escaped for the file.
std::string QuoteExecArgument(std::string_view arg);
std::string EscapeDesktopValue(std::string_view value);

struct DesktopEntry {
    std::string name;
    std::string description;
    std::string program;          // the program's own file
    std::vector<std::string> args;
    std::string workingDirectory; // the program's folder
};
std::string DesktopEntryText(const DesktopEntry& entry);

// The launcher file suffix on this platform.
constexpr const char* kShortcutSuffix = ".desktop";
// "$XDG_DESKTOP_DIR", else "<home>/Desktop".
std::string DesktopFolder();
// <folder>/<name>.desktop.
std::string ShortcutPath(const std::string& folder, std::string_view name);
// Whether anything (a symbolic link too) is at path.
bool PathExists(const std::string& path);
// Writes text to path through a temporary file in the same folder, synced
// and renamed over the target; mode 0755, as desktops start only launchers
// marked executable. False with error filled on failure, nothing left behind.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);
