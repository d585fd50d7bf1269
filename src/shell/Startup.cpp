/*
 * Prepares the settings a session starts from: registry keys for a new user, the restrictions file
 * with its cached copy, the remembered login, and the import of settings kept under older key
 * names. Key copying goes through CopyTree, and the import builds on it with helpers that never
 * overwrite an existing target key. LoadRestrictions comes before CheckLoginRestrictions, which
 * acts only when no file is loaded. Problems with the restrictions files are shown to the user as
 * messages.
 */
#include "shell/Startup.h"

#include <filesystem>
#include <strings.h>

#include "icom/LoginCredentials.h"
#include "icom/Preferences.h"
#include "platform/Registry.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "prefs/MEROeditRestrictions.h"
#include "platform/Profile.h"

namespace {
// Copies values and subkeys recursively. skip, compared without case, applies only to the direct
// subkeys of from; deeper levels are copied whole. The target must not lie inside from: it is
// created before the subkeys are listed, so the copy would descend into itself.
void CopyTree(Registry& registry, const std::string& from, const std::string& to, const std::string& skip)
{
    registry.CreateKey(to);
    for (const std::string& name : registry.ValueNames(from))
        if (auto value = registry.GetValue(from, name))
            registry.SetValue(to, name, *value);
    for (const std::string& sub : registry.SubKeys(from))
        if (strcasecmp(sub.c_str(), skip.c_str()) != 0)
            CopyTree(registry, from + "\\" + sub, to + "\\" + sub, std::string());
}
} // namespace

void EnsureUserKey(Registry& registry, const std::string& userKey)
{
    const std::string root(kProfileRoot);
    const std::string target = root + "\\" + userKey;
    // An existing key is left alone, so a returning user's settings are never overwritten by the
    // template.
    if (userKey.empty() || registry.KeyExists(target))
        return;
    const std::string templ = root + "\\" + UserKeyOf(kDefaultProfileName, kDefaultProfileName);
    registry.BeginBatch();
    // The "authentication" subkey stays behind, so that a new user does not take over the default
    // user's. Without a template the key is created empty.
    if (registry.KeyExists(templ))
        CopyTree(registry, templ, target, "authentication");
    else
        registry.CreateKey(target);
    registry.EndBatch();
}

bool TellSettingsNotSaved(const Registry& registry)
{
    const std::string cause = registry.LastError();
    if (cause.empty())
        return false;
    ShowMessage(FormatText(kSettingsNotSavedText, {cause}), PromptButtons::Ok, PromptIcon::Warning);
    return true;
}

// Empty when there is no directory or the name is not valid, which callers treat as no file.
// "/res" and "/res/" with "Main" both give "/res/Main.res".
std::string RestrictionsFilePath(const std::string& directory, const std::string& intercomName)
{
    if (directory.empty() || !IsValidProfileName(intercomName))
        return {};
    std::string path = directory;
    if (path.back() != '/')
        path += '/';
    return path + intercomName + ".res";
}

// Tries the file in resDir first and falls back to the cached copy when that is not configured or
// does not load. The result tells only whether one of them loaded.
bool LoadRestrictions(CMEROeditRestrictions& restrictions, const std::string& resDir, const std::string& cacheDir,
                      const std::string& intercomName)
{
    restrictions.SetIntercomName(intercomName);
    namespace fs = std::filesystem;
    const std::string source = RestrictionsFilePath(resDir, intercomName);
    const std::string cache = RestrictionsFilePath(cacheDir, intercomName);
    bool loaded = false;
    if (!source.empty()) {
        loaded = restrictions.Load(source);
        if (!loaded) {
            ShowMessage(FormatText("ERROR:%1\n\nWhile loading restrictions from:\n\n%2",
                                   {restrictions.GetErrorText(), source}),
                        PromptButtons::Ok, PromptIcon::Error);
        } else if (!cache.empty() && strcasecmp(source.c_str(), cache.c_str()) != 0) {
            // The cache is refreshed only from a source that has just loaded, so a broken file
            // does not replace the last good copy. Equal paths were ruled out above, as a file
            // cannot be copied onto itself. An existing cache may be read-only, which could make
            // the overwrite fail, hence the added write permission.
            std::error_code ec;
            if (fs::exists(cache, ec))
                fs::permissions(cache, fs::perms::owner_write, fs::perm_options::add, ec);
            ec.clear();
            fs::copy_file(source, cache, fs::copy_options::overwrite_existing, ec);
            // A failed copy is reported but does not change the result: the restrictions are
            // already loaded from the source.
            if (ec)
                ShowMessage(FormatText("ERROR: Could not copy restrictions from:\n\n%1\n\nto\n\n%2", {source, cache}),
                            PromptButtons::Ok, PromptIcon::Error);
        }
    }
    if (!loaded && !cache.empty()) {
        std::error_code ec;
        const bool exists = fs::exists(cache, ec);
        loaded = exists && restrictions.Load(cache);
        // A cache that does not exist is passed over silently; only one that exists and fails to
        // load is reported.
        if (!loaded && exists)
            ShowMessage(FormatText("ERROR:%1\n\nWhile loading restrictions from:\n\n%2",
                                   {restrictions.GetErrorText(), cache}),
                        PromptButtons::Ok, PromptIcon::Error);
    }
    // A mismatch only warns; the file stays loaded and the function still returns true.
    if (loaded && !restrictions.IsDeviceMatch())
        ShowMessage("The device specified in the restrictions file does not match the intercom name.\n"
                    "No changes will be permitted if a restrictions file is required.",
                    PromptButtons::Ok, PromptIcon::Error);
    return loaded;
}

void LoadRememberedLogin(LoginState& login, const std::string& userName)
{
    // Cleared first, so that nothing of an earlier login remains if the key supplies no new
    // values, and so that the user name set next is not lost.
    login.record.Reset();
    login.rememberPassword = false;
    login.record.SetUserName(userName);
    CurrentPreferences().LoadAuthenticationKey(login);
}

// A loaded file takes precedence over the login record. Otherwise the record decides, and true is
// returned only if the on/off state really changed: restrictions already on and still required
// give false.
bool CheckLoginRestrictions(CMEROeditRestrictions& restrictions, const LoginState& login)
{
    if (restrictions.IsLoaded())
        return false;
    // Without a loaded file every answer follows the on/off state alone.
    const bool wasEnabled = restrictions.IsEnabled();
    if (login.record.requiresRestrictions)
        restrictions.SetEnabled(true);
    else
        restrictions.Unload();
    return restrictions.IsEnabled() != wasEnabled;
}

namespace {
// False both when the source is missing and when the target exists; MoveKey relies on this to
// delete a source only after it was copied.
bool CopyKeyIfNew(Registry& registry, const std::string& from, const std::string& to)
{
    if (!registry.KeyExists(from) || registry.KeyExists(to))
        return false;
    CopyTree(registry, from, to, std::string());
    return true;
}

// The tree is copied when the target is new; the source goes only after that.
void MoveKey(Registry& registry, const std::string& from, const std::string& to)
{
    if (CopyKeyIfNew(registry, from, to))
        registry.DeleteKey(from);
}

void CopyValue(Registry& registry, const std::string& fromKey, const std::string& toKey, const char* name)
{
    // Without this test SetValue could be asked to write below a key the user does not have; such
    // a value is simply not copied.
    if (!registry.KeyExists(fromKey) || !registry.KeyExists(toKey))
        return;
    if (auto value = registry.GetValue(fromKey, name))
        registry.SetValue(toKey, name, *value);
}
} // namespace

// Brings settings forward in two stages, from the oldest key to the previous one and from there to
// the current one. Each stage runs only if its target does not exist, so settings already in place
// are kept.
void ImportOldSettings(Registry& registry, int (*askChoice)())
{
    const std::string maker(kMakerKeyPath);
    const std::string oldest = maker + "\\MEROedit";
    const std::string previous = maker + "\\Qorvix";
    const std::string current = maker + "\\" + std::string(kProfileName);
    registry.BeginBatch();
    CopyKeyIfNew(registry, oldest, previous);
    registry.EndBatch();
    if (!registry.KeyExists(previous) || registry.KeyExists(current))
        return;
    // 0, also used without a callback, gives each intercom its own copy of the shared users; 2
    // leaves the current key uncreated, so a later call asks again; other answers import without
    // copying the shared users.
    const int choice = askChoice ? askChoice() : 0;
    if (choice == 2)
        return;
    registry.BeginBatch();
    // All renaming and deleting below works on the new copy; the previous key stays as it was.
    if (CopyKeyIfNew(registry, previous, current)) {
        const std::string intercoms = current + "\\Intercoms";
        for (const std::string& name : registry.SubKeys(intercoms)) {
            const std::string icom = intercoms + "\\" + name;
            MoveKey(registry, icom + "\\meroedit", icom + "\\qorvix");
            // This has to come before the user loop, which reads the trim values from "gains" and
            // would not find them under "volumes".
            MoveKey(registry, icom + "\\volumes", icom + "\\gains");
            if (choice == 0) {
                // An intercom that already has its own "Users" key keeps it, and the loop then
                // works on those users.
                CopyKeyIfNew(registry, current + "\\Users", icom + "\\Users");
                for (const std::string& user : registry.SubKeys(icom + "\\Users")) {
                    const std::string userKey = icom + "\\Users\\" + user;
                    CopyValue(registry, icom + "\\capabilities", userKey + "\\advanced", "ShowCapabilities");
                    CopyValue(registry, icom + "\\gains", userKey + "\\advanced", "ShowTrimsOnVolumeSelect");
                    CopyValue(registry, icom + "\\gains", userKey + "\\advanced", "ShowAbsoluteTrims");
                    CopyValue(registry, userKey + "\\meroedit", userKey + "\\startup", "ShowWelcome");
                    // Deleted only after ShowWelcome has been copied out of it.
                    registry.DeleteKey(userKey + "\\meroedit");
                }
            }
            // These values now belong to the users. They go after the loop, since every user's
            // copy is read from here; with a choice other than 0 they are dropped without being
            // copied.
            registry.DeleteValue(icom + "\\capabilities", "ShowCapabilities");
            registry.DeleteValue(icom + "\\gains", "ShowTrimsOnVolumeSelect");
            registry.DeleteValue(icom + "\\gains", "ShowAbsoluteTrims");
            registry.DeleteKey(icom + "\\diagnostic");
        }
        // Removed only after the last intercom, because each one copies from this shared key.
        registry.DeleteKey(current + "\\Users");
    }
    registry.EndBatch();
}
