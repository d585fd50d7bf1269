#include "prefs/ProfileListEdit.h"

#include "platform/Registry.h"
#include "platform/TextFormat.h"
#include "ui/RegistryTools.h"

bool HasForbiddenNameCharacter(std::string_view name)
{
    return name.find_first_of(kForbiddenNameCharacters) != std::string_view::npos;
}

std::string ForbiddenNameMessage()
{
    std::string text = "The name cannot contain any of the following characters:\n\n";
    for (size_t i = 0; i < kForbiddenNameCharacters.size(); ++i) {
        if (i)
            text += ' ';
        text += kForbiddenNameCharacters[i];
    }
    return text;
}

int FindNameNoCase(const std::vector<std::string>& names, std::string_view name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (EqualsNoCase(names[i], name))
            return int(i);
    return -1;
}

bool CreateIntercomProfile(Registry& registry, std::string_view listKey, std::string_view name,
                           std::string_view mainAddress, std::string_view partnerAddress)
{
    const std::string key = Registry::JoinKey(Registry::JoinKey(listKey, name), "qorvix");
    registry.BeginBatch();
    bool ok = registry.SetString(key, "NetAddress", mainAddress);
    ok = registry.SetString(key, "PartnerAddress", partnerAddress) && ok;
    ok = registry.SetString(key, "ConnectToPartner", "N") && ok;
    ok = registry.SetString(key, "ConnectionType", "NET") && ok;
    ok = registry.SetString(key, "IntercomName", name) && ok;
    // The batch writes the file once; its failure is the profile's.
    return registry.EndBatch() && ok;
}

bool CreateUserProfile(Registry& registry, std::string_view usersKey, std::string_view name,
                       std::string_view sourceUserKey)
{
    const std::string key = Registry::JoinKey(usersKey, name);
    if (registry.KeyExists(key))
        return false;
    if (sourceUserKey.empty() || !registry.KeyExists(sourceUserKey))
        return registry.CreateKey(key);
    // Everything but the login is copied: a copied login would let the new
    // user in as the source user, so it never reaches the settings file,
    // not even for a moment. One batch writes the file once.
    registry.BeginBatch();
    bool ok = registry.CreateKey(key);
    for (const std::string& value : registry.ValueNames(sourceUserKey))
        ok = ok && CopyRegistryValue(registry, sourceUserKey, key, value) == RegistryResult::Ok;
    for (const std::string& sub : registry.SubKeys(sourceUserKey))
        if (!EqualsNoCase(sub, kUserLoginSubkey))
            ok = ok && CopyRegistryTree(registry, Registry::JoinKey(sourceUserKey, sub), key, sub, false) ==
                           RegistryResult::Ok;
    return registry.EndBatch() && ok;
}
