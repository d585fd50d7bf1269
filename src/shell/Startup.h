#pragma once
// Start-up services of the application on the settings tree and the file
// system: the user key made from the "Default" template, and the loading of
// the intercom's restrictions file with its cached copy.

#include <string>

class CMEROeditRestrictions;
class Registry;
struct LoginState;

// Creates the user key from the user "Default" of intercom "Default" when
// it does not exist yet; the copy never takes the template's
// "authentication" group. userKey is relative to the profile root.
void EnsureUserKey(Registry& registry, const std::string& userKey);

// The restrictions file of an intercom in a folder ("<dir>/<intercom>.res");
// empty when the folder is empty.
std::string RestrictionsFilePath(const std::string& directory, const std::string& intercomName);

// Loads the restrictions from resDir, copies a good file to the cache, else
// loads the cached copy; reports failures, and a file made for another
// device, to the user. True when a file was read (a file of another device
// grants nothing).
bool LoadRestrictions(CMEROeditRestrictions& restrictions, const std::string& resDir, const std::string& cacheDir,
                      const std::string& intercomName);

// The remembered login of a user starts afresh: the user's name, and the
// password and flags stored for the user, when there are any.
void LoadRememberedLogin(LoginState& login, const std::string& userName);

// Without a loaded restrictions file the remembered login decides the
// rights: a user who requires restrictions may change nothing, any other
// may change everything. True when that changed the rights (the menu must
// be rebuilt); false when they stayed as they were or a loaded file rules.
bool CheckLoginRestrictions(CMEROeditRestrictions& restrictions, const LoginState& login);

// Told at the end of a run whose settings file could not be written; %1 is
// the cause the settings tree kept.
constexpr const char* kSettingsNotSavedText =
    "The settings could not be saved: the changes this session made to them are lost.\n\n%1";

// At the end of a run: when the last write of the settings file failed (the
// file does not hold what the run leaves), tells the operator with the
// cause. Every write is of the whole tree, so a failure that a later write
// made good is not told. True when told.
bool TellSettingsNotSaved(const Registry& registry);

// The one-time move of the settings of the two older product keys
// ("MEROedit", then "Qorvix") to "QorvixV3". askChoice asks which parts to
// take: 0 intercoms and users, 1 intercoms only, 2 nothing.
void ImportOldSettings(Registry& registry, int (*askChoice)());
