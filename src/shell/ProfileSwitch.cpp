/*
 * Lists the users known for an intercom and switches the current user or intercom while the
 * program runs. The current names are shared state: ChangeIntercomProfile sets the new intercom
 * first, so that the directory reading and the user choice that follow work on the new profile,
 * and puts the old one back when no user is chosen. Dialogs, locking and directory reading come in
 * from the caller as functions.
 */
#include "shell/ProfileSwitch.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "platform/ReadableFile.h"
#include "platform/Registry.h"
#include "platform/TextFormat.h"
#include "prefs/RestrictionsFile.h"
#include "platform/Profile.h"
#include "shell/Startup.h"
#include "ui/RegistryTools.h"

namespace {

bool FileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The user names of a restrictions file, as the user-list enumerator reads them.
class RestrictionsFileUsers : public RestrictionsUserSource {
public:
    bool ReadFile(const std::string& path) override
    {
        // A new object for each call, so that nothing of a file read earlier is left in the list.
        m_file = std::make_unique<CRestrictionsFile>();
        std::FILE* file = OpenReadableFileStream(path);
        return file && m_file->Parse(file); // Parse closes the file
    }
    void EnumerateUsers(CUserListEnumerator& names) override
    {
        // CRestrictionsFile reports to a CRestrictionsEnumerator, but the caller hands in a
        // CUserListEnumerator; this adapter passes each name on. It holds only a reference and
        // lives no longer than this call.
        struct Forward : CRestrictionsEnumerator {
            explicit Forward(CUserListEnumerator& n) : names(n) {}
            void AddName(const std::string& name) override { names.AddName(name); }
            CUserListEnumerator& names;
        } forward(names);
        if (m_file)
            m_file->EnumerateUsers(forward);
    }

private:
    std::unique_ptr<CRestrictionsFile> m_file;
};

} // namespace

UserList ListUsersOf(Registry& registry, const std::string& intercomName, const std::string& resDir,
                     const std::string& cacheDir)
{
    UserList list;
    std::string path;
    if (!resDir.empty() && FileExists(RestrictionsFilePath(resDir, intercomName)))
        path = RestrictionsFilePath(resDir, intercomName);
    else if (FileExists(RestrictionsFilePath(cacheDir, intercomName)))
        path = RestrictionsFilePath(cacheDir, intercomName);
    // A file that exists decides alone: even when it yields no names, the user keys are not
    // consulted and fromFile is true.
    if (!path.empty()) {
        CRegistryEnumerator holder;
        RestrictionsFileUsers file;
        CUserListEnumerator::Enumerate(holder, path, file);
        list.names = holder.Names();
        list.fromFile = true;
        return list;
    }
    const std::string usersKey = UsersKeyOf(intercomName);
    if (usersKey.empty())
        return list;
    list.names = registry.SubKeys(std::string(kProfileRoot) + "\\" + usersKey);
    // Subkeys are plain registry names, so those that could not be chosen as a profile are dropped
    // before they are offered.
    std::erase_if(list.names, [](const std::string& n) { return !IsValidProfileName(n); });
    return list;
}

int SelectUser(Registry& registry, const UserList& users, const SelectItemDialog& dialog)
{
    const std::optional<std::string> choice = dialog(users.names, CurrentUserName(), false);
    // No value means the dialog was cancelled; an empty string is a choice and stands for the
    // default profile.
    if (!choice)
        return kUserCancelled;
    const std::string name = choice->empty() ? std::string(kDefaultProfileName) : *choice;
    // A name that cannot be a settings key is no choice.
    if (!IsValidProfileName(name))
        return kUserCancelled;
    // Compared before SetCurrentUser, since afterwards the two names would always match.
    const int result = EqualsNoCase(name, CurrentUserName()) ? kUserSameAgain : kUserChosen;
    SetCurrentUser(name);
    EnsureUserKey(registry, CurrentUserKey());
    return result;
}

bool ChangeIntercomProfile(Registry& registry, InstanceLock& held, const IntercomChangeSteps& steps)
{
    std::vector<std::string> intercoms = registry.SubKeys(kIntercomsKeyPath);
    std::erase_if(intercoms, [](const std::string& n) { return !IsValidProfileName(n); });
    const std::string previous = CurrentIntercomName();
    const std::optional<std::string> choice = steps.chooseIntercom(intercoms, previous, false);
    if (!choice)
        return false;
    const std::string name = choice->empty() ? std::string(kDefaultProfileName) : *choice;
    if (!IsValidProfileName(name) || EqualsNoCase(name, previous))
        return false;
    // The new lock is taken while held still keeps the old one, so a refusal leaves the session
    // locked as it was.
    InstanceLock lock = steps.takeLock(name);
    if (!lock.IsHeld())
        return false;
    SetCurrentIntercom(name);
    steps.readDirectories();
    // Only a cancel undoes the change; kUserSameAgain counts as success. The directories are read
    // again after the old name is back, because they follow the current intercom.
    if (steps.selectUser() == kUserCancelled) {
        lock.Release();
        SetCurrentIntercom(previous);
        steps.readDirectories();
        return false;
    }
    held = std::move(lock); // releases the previous profile's lock
    return true;
}
