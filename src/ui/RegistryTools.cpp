/*
 * Copies, renames and lists keys of the settings tree on top of Registry. CopyRegistryKey checks
 * the names and both paths, then leaves the work to CopyRegistryTree, which walks the source
 * recursively inside one batch. The overloads without a Registry argument use Registry::Current().
 * The enumerators fill plain name lists, and user names read from a file pass the same
 * single-segment test as the names of copied keys.
 */
#include "ui/RegistryTools.h"

#include <filesystem>

#include "platform/Registry.h"

namespace {

// Without a backslash the name adds exactly one level when joined to a parent, so it cannot reach
// into another branch.
bool IsSingleSegment(std::string_view name)
{
    return !name.empty() && name.find('\\') == std::string_view::npos && Registry::IsValidKeyPath(name);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// True when path is base or lies below it (names compare without letter case).
bool IsSameOrBelow(std::string_view path, std::string_view base)
{
    if (path.size() < base.size())
        return false;
    for (size_t i = 0; i < base.size(); ++i)
        if (LowerAscii(path[i]) != LowerAscii(base[i]))
            return false;
    // The character after the base must be a separator: "A\BC" starts with "A\B" but is not below
    // it. An empty base contains every path.
    return path.size() == base.size() || base.empty() || path[base.size()] == '\\';
}

// Creates the destination key before its values and subkeys, so empty keys are copied too.
// keepExisting works value by value: a subkey already present is still entered and its missing
// values are added.
int CopyTree(Registry& reg, const std::string& source, const std::string& destination, bool keepExisting)
{
    if (!reg.CreateKey(destination))
        return RegistryResult::CantWrite;
    for (const std::string& name : reg.ValueNames(source)) {
        if (keepExisting && reg.GetValue(destination, name))
            continue;
        const auto value = reg.GetValue(source, name);
        // The name was listed a moment ago, so a value that cannot be read now ends the copy
        // instead of being skipped.
        if (!value)
            return RegistryResult::NotFound;
        if (!reg.SetValue(destination, name, *value))
            return RegistryResult::CantWrite;
    }
    for (const std::string& sub : reg.SubKeys(source)) {
        const int rc = CopyTree(reg, Registry::JoinKey(source, sub), Registry::JoinKey(destination, sub), keepExisting);
        if (rc != RegistryResult::Ok)
            return rc;
    }
    return RegistryResult::Ok;
}

} // namespace

int CopyRegistryTree(Registry& registry, std::string_view sourceKey, std::string_view destinationParent,
                     std::string_view name, bool keepExisting)
{
    if (!IsSingleSegment(name) || !Registry::IsValidKeyPath(sourceKey) ||
        !Registry::IsValidKeyPath(destinationParent))
        return RegistryResult::BadName;
    if (!registry.KeyExists(sourceKey))
        return RegistryResult::NotFound;
    const std::string destination = Registry::JoinKey(destinationParent, name);
    // A copy into the source's own subtree would copy its own copy again.
    if (IsSameOrBelow(destination, sourceKey))
        return RegistryResult::CannotCopy;

    // The batch is closed before the result is looked at, so a failed copy does not leave it open.
    // An error from the copy itself wins over a failed EndBatch.
    registry.BeginBatch();
    const int rc = CopyTree(registry, std::string(sourceKey), destination, keepExisting);
    const bool written = registry.EndBatch();
    if (rc != RegistryResult::Ok)
        return rc;
    return written ? RegistryResult::Ok : RegistryResult::CantWrite;
}

int CopyRegistryKey(Registry& registry, std::string_view newName, std::string_view oldName,
                    std::string_view parentPath, bool move)
{
    if (!IsSingleSegment(newName) || !IsSingleSegment(oldName) || !Registry::IsValidKeyPath(parentPath))
        return RegistryResult::BadName;
    const std::string oldPath = Registry::JoinKey(parentPath, oldName);
    const std::string newPath = Registry::JoinKey(parentPath, newName);
    // Tested here so that a missing old key gives 266 rather than the 2 that CopyRegistryTree
    // would return. Renaming a key to its own name also ends here, since the new path then exists.
    if (!registry.KeyExists(oldPath) || registry.KeyExists(newPath))
        return RegistryResult::CannotCopy;
    const int rc = CopyRegistryTree(registry, oldPath, parentPath, newName, true);
    if (rc != RegistryResult::Ok || !move)
        return rc;
    // When this deletion fails the copy is already in place, so both keys remain and the caller
    // gets 1013.
    return registry.DeleteKey(oldPath) ? RegistryResult::Ok : RegistryResult::CantWrite;
}

int CopyRegistryKey(std::string_view newName, std::string_view oldName, std::string_view parentPath, bool move)
{
    return CopyRegistryKey(Registry::Current(), newName, oldName, parentPath, move);
}

int CopyRegistryValue(Registry& registry, std::string_view sourcePath, std::string_view destinationPath,
                      std::string_view valueName)
{
    if (!registry.KeyExists(sourcePath) || !registry.KeyExists(destinationPath))
        return RegistryResult::CannotCopy;
    const auto value = registry.GetValue(sourcePath, valueName);
    if (!value)
        return RegistryResult::CannotCopy;
    // There is no keep-existing choice here: a value of that name at the destination is written
    // over.
    return registry.SetValue(destinationPath, valueName, *value) ? RegistryResult::Ok : RegistryResult::CantWrite;
}

int CopyRegistryValue(std::string_view sourcePath, std::string_view destinationPath, std::string_view valueName)
{
    return CopyRegistryValue(Registry::Current(), sourcePath, destinationPath, valueName);
}

void CRegistryEnumerator::EnumerateSubkeys(Registry& registry, std::string_view path)
{
    m_names = registry.SubKeys(path);
}

void CRegistryEnumerator::EnumerateSubkeys(std::string_view path) { EnumerateSubkeys(Registry::Current(), path); }

bool CUserListEnumerator::IsValidUserKeyName(std::string_view name) { return IsSingleSegment(name); }

// Duplicates are not filtered; a name handed over twice is listed twice.
void CUserListEnumerator::AddName(std::string_view name)
{
    if (IsValidUserKeyName(name))
        m_names.emplace_back(name);
}

// The list is cleared first, so an early return never leaves names from an earlier call.
void CUserListEnumerator::Enumerate(CRegistryEnumerator& holder, const std::string& path,
                                    RestrictionsUserSource& file)
{
    holder.Names().clear();
    std::error_code ec;
    // The error_code form reports a failed lookup as "does not exist" instead of throwing.
    if (!std::filesystem::exists(path, ec))
        return;
    if (!file.ReadFile(path))
        return;
    // The collector holds a reference to the holder's own vector, so names land there directly.
    // ReadFile has to succeed before the users are enumerated.
    CUserListEnumerator names(holder.Names());
    file.EnumerateUsers(names);
}
