#pragma once
// The application's registry profile: where the program keeps its settings in
// the settings tree (maker key, application key, intercom profiles and their
// users), which intercom profile and user are current, and the readers that
// write every value they read back at once, so that after a first run every
// setting the program uses exists in the settings file.
//
// Sections are relative to the profile root ("Software\Varnu\QorvixV3"); an
// intercom's sections start with its key ("Intercoms\<name>\capabilities").
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

class Registry;

constexpr std::string_view kMakerKey = "Varnu";
constexpr std::string_view kMakerKeyPath = "Software\\Varnu";
constexpr std::string_view kProfileName = "QorvixV3";
constexpr std::string_view kProfileRoot = "Software\\Varnu\\QorvixV3";
constexpr std::string_view kIntercomsSection = "Intercoms";
constexpr std::string_view kIntercomsKeyPath = "Software\\Varnu\\QorvixV3\\Intercoms";
constexpr std::string_view kUsersSection = "Users";
// The intercom profile and user in use when none was chosen.
constexpr std::string_view kDefaultProfileName = "Default";

// Profile and user names become key names of the settings tree (and parts of
// file names): a name that is empty or holds a backslash, a slash or a
// control character is refused wherever a profile or user is named.
bool IsValidProfileName(std::string_view name);

// "Intercoms\<intercom>" and "Intercoms\<intercom>\Users\<user>"; empty when
// a name is refused.
std::string IntercomKeyOf(std::string_view intercom);
std::string UsersKeyOf(std::string_view intercom);
std::string UserKeyOf(std::string_view intercom, std::string_view user);

// The current intercom profile and user ("Default" and "Default" until
// chosen). The setters refuse a name that IsValidProfileName refuses and then
// change nothing. Changing the intercom keeps the user name and moves the user
// key below the new intercom.
const std::string& CurrentIntercomName();
const std::string& CurrentIntercomKey();
const std::string& CurrentUserName();
const std::string& CurrentUserKey();
bool SetCurrentIntercom(std::string_view name);
bool SetCurrentUser(std::string_view name);
// A section of the current intercom's key: "Intercoms\<name>\<section>".
std::string IntercomSection(std::string_view section);

// The settings tree the profile lives in: Registry::Current() unless a test
// installed another (nullptr restores the program's own).
Registry& ProfileRegistry();
void SetProfileRegistry(Registry* registry);

// Points the profile at another settings tree while alive, then back at the
// one it used before: a store and load into a scratch tree touches nothing
// the program keeps.
class ScopedProfileRegistry {
public:
    explicit ScopedProfileRegistry(Registry& registry);
    ~ScopedProfileRegistry();
    ScopedProfileRegistry(const ScopedProfileRegistry&) = delete;
    ScopedProfileRegistry& operator=(const ScopedProfileRegistry&) = delete;

private:
    Registry* m_previous;
};

// Readers that write the value read, or the default when there is none (or
// it has another type), back at once.
std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view deflt);
int32_t GetProfileInt(std::string_view section, std::string_view entry, int32_t deflt);
// Options are "Y" or "N" texts; true when the text is "Y" in any letter case.
bool GetProfileBool(std::string_view section, std::string_view entry, bool deflt);

// Plain readers: the default when the value is missing, nothing written.
std::string ReadProfileString(std::string_view section, std::string_view entry, std::string_view deflt);
int32_t ReadProfileInt(std::string_view section, std::string_view entry, int32_t deflt);

// Whether the section's key exists (holding values or not).
bool ProfileKeyExists(std::string_view section);

bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view text);
bool WriteProfileInt(std::string_view section, std::string_view entry, int32_t number);
bool WriteProfileBool(std::string_view section, std::string_view entry, bool on);
bool DeleteProfileValue(std::string_view section, std::string_view entry);

// Holds the profile's changes while alive and writes the settings file once
// at the end, so that loading or saving a whole description rewrites the
// file once instead of once per value.
class ProfileBatch {
public:
    ProfileBatch();
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

private:
    Registry& m_registry;
};
