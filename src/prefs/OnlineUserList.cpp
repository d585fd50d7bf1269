/*
 * Decodes the online users reply, a count byte followed by fixed-size big-endian entries, into the
 * program's shared list.
 */
#include "prefs/OnlineUserList.h"

#include <algorithm>

#include "platform/ByteIO.h"

bool COnlineUserList::ParseEntry(std::span<const uint8_t> bytes, Entry& entry)
{
    ByteReader in(bytes);
    // 25 name bytes, 2 flag bytes and 4 address bytes make up the 31 of kEntrySize.
    const std::span<const uint8_t> name = in.view(25);
    entry.connectionFlags = in.u16be();
    entry.address = in.u32be();
    if (!in.ok())
        return false;
    // A name without a zero byte takes all 25 bytes.
    entry.userName.assign(name.begin(), std::find(name.begin(), name.end(), 0));
    return true;
}

size_t COnlineUserList::Parse(std::span<const uint8_t> reply)
{
    ByteReader in(reply);
    const size_t count = in.u8();
    // Two entries need 62 bytes after the count. Checking them all here means no ParseEntry below
    // can run short.
    if (!in.ok() || !in.has(count * kEntrySize))
        return 0;
    std::vector<Entry> entries(count);
    for (Entry& e : entries)
        ParseEntry(in.view(kEntrySize), e);
    m_entries = std::move(entries);
    return 1 + count * kEntrySize;
}

COnlineUserList& CurrentOnlineUsers()
{
    static COnlineUserList list;
    return list;
}
