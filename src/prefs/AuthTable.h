#pragma once
// The intercom's own table of users (name, password, administrator and
// requires-restrictions flags) with the flags word that switches
// authentication on per kind of session. Read from the intercom, edited by
// an administrator, sent back, saved to and loaded from files.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "icom/LoginCredentials.h"

constexpr int kMaxAuthUsers = 20;
// Flags word, count byte and 20 user records.
constexpr size_t kAuthTableMaxBytes = 3 + kUserRecordSize * kMaxAuthUsers;

class CAuthTable {
public:
    // Flags word bits.
    static constexpr uint16_t kAuthenticationEnabled = 0x0001;
    static constexpr uint16_t kLoginOnJ9 = 0x0004;
    static constexpr uint16_t kLoginOnJ10 = 0x0008;
    static constexpr uint16_t kLoginOnUSB = 0x0010;
    static constexpr uint16_t kLoginOnEthernet = 0x0020;

    void Clear();
    // False (nothing changes) when 20 users exist.
    bool AddUser(const CLoginCredentials& user, bool changed);
    bool RemoveUser(int index);
    // First user whose name equals name ignoring letter case; -1 when none.
    int FindUser(std::string_view name) const;
    // False (nothing changes) for an index out of range.
    bool ReplaceUser(int index, const CLoginCredentials& user);

    // Replaces the users from the table bytes (flags word, count, records);
    // a count above 20 is read as 20. Answers the bytes used, 3 + 52 x count;
    // 0 and nothing changed when the bytes do not hold that many.
    size_t Parse(std::span<const uint8_t> bytes, bool markChanged);
    // Writes the table bytes; answers their length, 0 (nothing written) when
    // out is too short. clearChanged forgets every change mark.
    size_t Build(std::span<uint8_t> out, bool clearChanged);

    int GetUserCount() const { return int(m_users.size()); }
    const CLoginCredentials& GetUser(int index) const { return m_users.at(size_t(index)); }
    bool IsUserChanged(int index) const { return m_userChanged.at(size_t(index)); }

    uint16_t flags = 0;
    // The table differs from what the intercom holds (unsent edits).
    bool changed = false;
    // Which bits of the flags word were edited.
    uint16_t changedFlagsMask = 0;

private:
    std::vector<CLoginCredentials> m_users;
    std::vector<bool> m_userChanged;
};

// The program's copy of the intercom's table.
CAuthTable& CurrentAuthTable();
