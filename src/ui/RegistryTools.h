#pragma once
// Whole-subtree copies and moves in the settings tree (profile migration,
// renaming and copying intercom and user profiles), single value copies,
// the subkey names of a key and the user names of a restrictions file.
// Results are the settings tree's error numbers: 0 success.

#include <string>
#include <string_view>
#include <vector>

class Registry;

namespace RegistryResult {
constexpr int Ok = 0;
constexpr int NotFound = 2;     // the source key does not exist
constexpr int BadName = 1010;   // a key or value name the tree refuses
constexpr int CantWrite = 1013; // the settings file could not be written
constexpr int CannotCopy = 266; // a key cannot be opened, the target exists, or a copy into itself
} // namespace RegistryResult

// Copies the values and subkeys of sourceKey into destinationParent\name
// (created when missing). With keepExisting a value the destination already
// has stays as it is. A destination that is the source itself or lies
// below it is refused. Stops at the first failure; what was copied stays.
int CopyRegistryTree(Registry& registry, std::string_view sourceKey, std::string_view destinationParent,
                     std::string_view name, bool keepExisting);
// Copies parent\oldName to parent\newName with everything below it; refused
// (266) when the old key is missing or the new one exists. With move the old
// key is deleted, but only after the copy succeeded.
int CopyRegistryKey(std::string_view newName, std::string_view oldName, std::string_view parentPath, bool move);
int CopyRegistryKey(Registry& registry, std::string_view newName, std::string_view oldName,
                    std::string_view parentPath, bool move);
// Copies one value with its type between two existing keys; 266 when a key
// or the value is missing.
int CopyRegistryValue(std::string_view sourcePath, std::string_view destinationPath, std::string_view valueName);
int CopyRegistryValue(Registry& registry, std::string_view sourcePath, std::string_view destinationPath,
                      std::string_view valueName);

// A list of names: the subkeys of one key (intercom profiles, users).
class CRegistryEnumerator {
public:
    virtual ~CRegistryEnumerator() = default;
    // Replaces the list with the subkey names of path; empty when it is missing.
    void EnumerateSubkeys(std::string_view path);
    void EnumerateSubkeys(Registry& registry, std::string_view path);

    std::vector<std::string>& Names() { return m_names; }
    const std::vector<std::string>& Names() const { return m_names; }

private:
    std::vector<std::string> m_names;
};

class CUserListEnumerator;

// What collecting user names needs of a restrictions file reader (the
// intercom profile enumerator's restrictions file object provides it).
class RestrictionsUserSource {
public:
    virtual ~RestrictionsUserSource() = default;
    // Forgets what was read before and reads the file; false when it cannot
    // be opened or does not parse.
    virtual bool ReadFile(const std::string& path) = 0;
    // Hands each user name of the file to names.AddName, in the file's order.
    virtual void EnumerateUsers(CUserListEnumerator& names) = 0;
};

// Collects the user names of a restrictions file into a name list.
class CUserListEnumerator {
public:
    explicit CUserListEnumerator(std::vector<std::string>& names) : m_names(names) {}
    // Appends a user name. A name that cannot be a user key (empty, a
    // backslash, control characters) is left out: every listed user must be
    // one the profile tree can hold.
    void AddName(std::string_view name);

    // Replaces the holder's list with the user names of the file at path;
    // the list stays empty when the file is missing or cannot be read.
    static void Enumerate(CRegistryEnumerator& holder, const std::string& path, RestrictionsUserSource& file);

    static bool IsValidUserKeyName(std::string_view name);

private:
    std::vector<std::string>& m_names;
};
