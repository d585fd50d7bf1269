#pragma once
// The users logged in on the intercom's sessions, as its online users reply
// reports them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class COnlineUserList {
public:
    static constexpr size_t kEntrySize = 31;

    // Connection flags of an entry.
    static constexpr uint16_t kSerialJ1 = 0x0002;
    static constexpr uint16_t kSerialJ9 = 0x0004;
    static constexpr uint16_t kSerialJ10 = 0x0008;
    static constexpr uint16_t kUSB = 0x0010;
    static constexpr uint16_t kNetwork = 0x0020;
    static constexpr uint16_t kMarked = 0x8000;

    struct Entry {
        std::string userName;
        uint16_t connectionFlags = 0;
        // IPv4 address in host order (network sessions).
        uint32_t address = 0;
    };

    // Replaces the list from a reply: a count byte n, then n entries of 31
    // bytes. Answers the bytes used (1 + 31 n); 0, and the list unchanged,
    // when the reply does not hold all n entries.
    size_t Parse(std::span<const uint8_t> reply);
    // Decodes one 31-byte entry; false when fewer bytes are given.
    static bool ParseEntry(std::span<const uint8_t> bytes, Entry& entry);

    void Clear() { m_entries.clear(); }
    void Append(const Entry& entry) { m_entries.push_back(entry); }
    int GetCount() const { return int(m_entries.size()); }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// The program's list of the intercom's online users.
COnlineUserList& CurrentOnlineUsers();
