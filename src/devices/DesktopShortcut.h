#pragma once
// The desktop shortcut that starts the program for an intercom profile and
// a user: its default name and description and the start options it passes.
// The launcher file itself is written by CShellLink.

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
