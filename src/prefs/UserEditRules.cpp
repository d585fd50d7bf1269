/*
 * Stateless checks on user names and the preferences password, with the user lookup left to the
 * table.
 */
#include "prefs/UserEditRules.h"

#include <cctype>

#include "platform/TextFormat.h"
#include "prefs/AuthTable.h"

std::string TrimTrailingWhiteSpace(std::string_view text)
{
    size_t end = text.size();
    // The cast is needed because isspace is undefined for negative values, which a plain char may
    // hold.
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(0, end));
}

bool IsUserNameTaken(const CAuthTable& table, std::string_view name, UserEditMode mode, int editedIndex)
{
    if (mode != UserEditMode::Add && mode != UserEditMode::Edit)
        return false;
    const int found = table.FindUser(name);
    if (found < 0)
        return false;
    // Found at 3 while editing entry 3 passes.
    return mode == UserEditMode::Add || found != editedIndex;
}

bool PreferencesPasswordMatches(std::string_view entered, std::string_view stored)
{
    return EqualsNoCase(entered, stored);
}
