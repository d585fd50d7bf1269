#pragma once
// The checks of the user, login and preferences-password dialogs, kept out
// of the widgets so that they can be tested alone.

#include <string>
#include <string_view>

class CAuthTable;

// The ways the user dialog is used.
enum class UserEditMode : int { Add = 0, Edit = 1, Password = 2, Login = 3 };

// The name without trailing blanks, tabs and line ends.
std::string TrimTrailingWhiteSpace(std::string_view text);

// Add and Edit refuse a name the table holds already (letter case ignored),
// unless in Edit it is the edited user's own entry; the other modes never do.
bool IsUserNameTaken(const CAuthTable& table, std::string_view name, UserEditMode mode, int editedIndex);

// The preferences password matches without regard to letter case.
bool PreferencesPasswordMatches(std::string_view entered, std::string_view stored);
