#pragma once
// Changing the intercom profile or the user while the program runs: the
// user list of an intercom (from its restrictions file, the cached copy, or
// the user keys), the user choice, and the intercom choice with its
// single-instance lock, which is given up again when no user is chosen.

#include <functional>
#include <string>
#include <vector>

#include "shell/InstanceLock.h"
#include "shell/ProfileChoice.h"

class Registry;

struct UserList {
    std::vector<std::string> names;
    bool fromFile = false; // read from a restrictions file
};

// The users offered for an intercom: those of the restrictions file in
// resDir when it exists, else those of the copy in cacheDir, else the user
// keys below the intercom's users key.
UserList ListUsersOf(Registry& registry, const std::string& intercomName, const std::string& resDir,
                     const std::string& cacheDir);

// Answers of SelectUser.
constexpr int kUserChosen = 1;
constexpr int kUserCancelled = 2;
constexpr int kUserSameAgain = 5;

// The user choice for the current intercom (the dialog never confirms by
// itself). On a choice the current user is set (an empty choice is
// "Default") and its key is made from the template when missing.
int SelectUser(Registry& registry, const UserList& users, const SelectItemDialog& dialog);

struct IntercomChangeSteps {
    // The intercom selection dialog.
    SelectItemDialog chooseIntercom;
    // Takes the single-instance lock of a profile; an empty lock when refused.
    std::function<InstanceLock(const std::string&)> takeLock;
    // Reads the directories of the current profile.
    std::function<void()> readDirectories;
    // The user choice for the now current intercom (SelectUser's answers).
    std::function<int()> selectUser;
};

// The body of Change Intercom: true when the intercom changed. held is the
// session's lock: on success it holds the new profile's lock (the old one
// released); otherwise the previous intercom, key and directories stay.
bool ChangeIntercomProfile(Registry& registry, InstanceLock& held, const IntercomChangeSteps& steps);
