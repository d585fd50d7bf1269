/*
 * Builds the texts and start options of a desktop shortcut from one ShortcutSettings value. The
 * name, description and argument functions test the same two flags, so they agree on whether the
 * shortcut carries an intercom, a user, both or neither. The name check and its error text share
 * one character list.
 */
#include "devices/DesktopShortcut.h"

#include "platform/TextFormat.h"

namespace {
constexpr const char* kProductName = "Qorvix";
constexpr const char* kNameErrorHead = "The shorcut name cannot contain any of the following characters:";
} // namespace

std::string ShortcutDefaultName(const ShortcutSettings& s)
{
    if (s.withIntercom && s.withUser)
        return std::string(kProductName) + " (" + s.intercom + "-" + s.user + ")";
    if (s.withIntercom)
        return std::string(kProductName) + " (" + s.intercom + ")";
    if (s.withUser)
        return std::string(kProductName) + " (" + s.user + ")";
    return kProductName;
}

std::string ShortcutDefaultDescription(const ShortcutSettings& s)
{
    if (s.withIntercom && s.withUser)
        return FormatText("Connect to %1 as %2", {s.intercom, s.user});
    if (s.withIntercom)
        return FormatText("Connect to %1", {s.intercom});
    if (s.withUser)
        return FormatText("Connect as %1", {s.user});
    return {};
}

bool HasForbiddenShortcutChar(std::string_view name)
{
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, compare
    // below 0x20 and get accented names refused.
    for (char c : name)
        if (kShortcutForbiddenChars.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20 ||
            c == 0x7F)
            return true;
    return false;
}

std::string ShortcutNameErrorText()
{
    std::string text = std::string(kNameErrorHead) + "\n\n";
    for (size_t i = 0; i < kShortcutForbiddenChars.size(); ++i) {
        if (i)
            text += ' ';
        text += kShortcutForbiddenChars[i];
    }
    return text;
}

std::vector<std::string> ShortcutArguments(const ShortcutSettings& s)
{
    std::vector<std::string> args;
    if (s.withIntercom) {
        // Option and value are separate elements, so a name with blanks stays one argument without
        // quotes.
        args.push_back("-i");
        args.push_back(s.intercom);
    }
    if (s.withUser) {
        args.push_back("-u");
        args.push_back(s.user);
    }
    return args;
}
