/*
 * Maps sections of the program's profile to full key paths and passes reads and writes on to a
 * Registry. Two pieces of state steer it: the current intercom and user, held with their
 * ready-made keys, and a pointer that can redirect the profile to another tree. Callers build a
 * section, often from the current keys, and the accessors put kProfileRoot in front of it before
 * asking ProfileRegistry().
 */
#include "platform/Profile.h"
#include "platform/TextFormat.h"

#include "platform/Registry.h"

namespace {

// The two keys are derived from the two names, so whoever changes a name must rebuild the keys
// with it; userKey depends on both names.
struct CurrentProfile {
    std::string intercomName{kDefaultProfileName};
    std::string intercomKey = IntercomKeyOf(kDefaultProfileName);
    std::string userName{kDefaultProfileName};
    std::string userKey = UserKeyOf(kDefaultProfileName, kDefaultProfileName);
};

CurrentProfile& Profile()
{
    static CurrentProfile profile;
    return profile;
}

Registry* g_registry = nullptr;

// "Intercoms\Default" becomes "Software\Varnu\QorvixV3\Intercoms\Default". An empty section gives
// the root without a trailing backslash, which Registry would refuse as an empty segment.
std::string FullPath(std::string_view section)
{
    std::string path(kProfileRoot);
    if (!section.empty()) {
        path += '\\';
        path += section;
    }
    return path;
}


} // namespace

bool IsValidProfileName(std::string_view name)
{
    if (name.empty())
        return false;
    // Read as unsigned, so that bytes from 0x80 up, as in UTF-8 letters, are not taken for
    // negative control codes.
    for (unsigned char c : name)
        if (c == '\\' || c == '/' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string IntercomKeyOf(std::string_view intercom)
{
    if (!IsValidProfileName(intercom))
        return std::string();
    std::string key(kIntercomsSection);
    key += '\\';
    key += intercom;
    return key;
}

std::string UsersKeyOf(std::string_view intercom)
{
    // An empty key passes the refusal of the intercom name on to UserKeyOf, which then answers
    // empty too.
    std::string key = IntercomKeyOf(intercom);
    if (key.empty())
        return key;
    key += '\\';
    key += kUsersSection;
    return key;
}

std::string UserKeyOf(std::string_view intercom, std::string_view user)
{
    std::string key = UsersKeyOf(intercom);
    if (key.empty() || !IsValidProfileName(user))
        return std::string();
    key += '\\';
    key += user;
    return key;
}

const std::string& CurrentIntercomName() { return Profile().intercomName; }
const std::string& CurrentIntercomKey() { return Profile().intercomKey; }
const std::string& CurrentUserName() { return Profile().userName; }
const std::string& CurrentUserKey() { return Profile().userKey; }

bool SetCurrentIntercom(std::string_view name)
{
    if (!IsValidProfileName(name))
        return false;
    CurrentProfile& p = Profile();
    p.intercomName = std::string(name);
    p.intercomKey = IntercomKeyOf(name);
    // The user key holds the intercom's name as well: with user "Ann", changing to "B" gives
    // "Intercoms\B\Users\Ann".
    p.userKey = UserKeyOf(name, p.userName);
    return true;
}

bool SetCurrentUser(std::string_view name)
{
    if (!IsValidProfileName(name))
        return false;
    CurrentProfile& p = Profile();
    p.userName = std::string(name);
    p.userKey = UserKeyOf(p.intercomName, name);
    return true;
}

std::string IntercomSection(std::string_view section)
{
    std::string path = CurrentIntercomKey();
    if (!section.empty()) {
        path += '\\';
        path += section;
    }
    return path;
}

Registry& ProfileRegistry() { return g_registry ? *g_registry : Registry::Current(); }

void SetProfileRegistry(Registry* registry) { g_registry = registry; }

// Scopes may nest, but must end in reverse order, since each puts back the pointer it found. The
// registry is not owned and has to outlive the scope.
ScopedProfileRegistry::ScopedProfileRegistry(Registry& registry) : m_previous(g_registry) { g_registry = &registry; }

ScopedProfileRegistry::~ScopedProfileRegistry() { g_registry = m_previous; }

std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view deflt)
{
    return ProfileRegistry().ReadString(FullPath(section), entry, deflt);
}

int32_t GetProfileInt(std::string_view section, std::string_view entry, int32_t deflt)
{
    return ProfileRegistry().ReadInt(FullPath(section), entry, deflt);
}

bool GetProfileBool(std::string_view section, std::string_view entry, bool deflt)
{
    // A stored text other than "Y" or "y" reads as false even when deflt is true; the default
    // counts only where no string is stored.
    return EqualsNoCase(GetProfileString(section, entry, deflt ? "Y" : "N"), "Y");
}

std::string ReadProfileString(std::string_view section, std::string_view entry, std::string_view deflt)
{
    if (auto text = ProfileRegistry().GetString(FullPath(section), entry))
        return *text;
    return std::string(deflt);
}

int32_t ReadProfileInt(std::string_view section, std::string_view entry, int32_t deflt)
{
    return ProfileRegistry().GetInt(FullPath(section), entry).value_or(deflt);
}

bool ProfileKeyExists(std::string_view section) { return ProfileRegistry().KeyExists(FullPath(section)); }

bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view text)
{
    return ProfileRegistry().SetString(FullPath(section), entry, text);
}

bool WriteProfileInt(std::string_view section, std::string_view entry, int32_t number)
{
    return ProfileRegistry().SetInt(FullPath(section), entry, number);
}

bool WriteProfileBool(std::string_view section, std::string_view entry, bool on)
{
    return WriteProfileString(section, entry, on ? "Y" : "N");
}

bool DeleteProfileValue(std::string_view section, std::string_view entry)
{
    return ProfileRegistry().DeleteValue(FullPath(section), entry);
}

// The registry is bound once, so that EndBatch reaches the tree that had BeginBatch even if the
// profile is redirected in between.
ProfileBatch::ProfileBatch() : m_registry(ProfileRegistry()) { m_registry.BeginBatch(); }

ProfileBatch::~ProfileBatch() { m_registry.EndBatch(); }
