/*
 * Keeps the user table in memory and converts it to and from its byte form: a big-endian flags
 * word, a count byte and fixed-size records. Users and their change marks sit in two vectors with
 * matching indexes, so each edit touches both. Edits also set the mark for the whole table, which
 * Build can clear together with the users' marks once the bytes are written.
 */
#include "prefs/AuthTable.h"

#include <cctype>

#include "platform/ByteIO.h"

namespace {

// Letter case is ignored for ASCII letters; other bytes of a multibyte name
// must match exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        // From 0x80 up a byte may be part of a multibyte character, and tolower would depend on
        // the locale there.
        if (x >= 0x80 || y >= 0x80 || std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

} // namespace

void CAuthTable::Clear()
{
    flags = 0;
    changed = false;
    changedFlagsMask = 0;
    m_users.clear();
    m_userChanged.clear();
}

bool CAuthTable::AddUser(const CLoginCredentials& user, bool isChanged)
{
    if (m_users.size() >= size_t(kMaxAuthUsers))
        return false;
    m_users.push_back(user);
    m_userChanged.push_back(isChanged);
    if (isChanged)
        changed = true;
    return true;
}

bool CAuthTable::RemoveUser(int index)
{
    if (index < 0 || index >= GetUserCount())
        return false;
    m_users.erase(m_users.begin() + index);
    m_userChanged.erase(m_userChanged.begin() + index);
    // The removed user's own mark is gone with it, so only the table's mark records the removal.
    changed = true;
    return true;
}

int CAuthTable::FindUser(std::string_view name) const
{
    for (size_t i = 0; i < m_users.size(); ++i)
        if (SameNameIgnoringCase(m_users[i].GetUserName(), name))
            return int(i);
    return -1;
}

bool CAuthTable::ReplaceUser(int index, const CLoginCredentials& user)
{
    if (index < 0 || index >= GetUserCount())
        return false;
    m_users[size_t(index)] = user;
    m_userChanged[size_t(index)] = true;
    changed = true;
    return true;
}

size_t CAuthTable::Parse(std::span<const uint8_t> bytes, bool markChanged)
{
    ByteReader in(bytes);
    const uint16_t newFlags = in.u16be();
    int count = in.u8();
    if (!in.ok())
        return 0;
    if (count > kMaxAuthUsers)
        count = kMaxAuthUsers;
    // Checked before anything is replaced, so bytes that are too short leave the old table whole.
    if (!in.has(kUserRecordSize * size_t(count)))
        return 0;

    flags = newFlags;
    m_users.clear();
    m_userChanged.clear();
    for (int i = 0; i < count; ++i) {
        CLoginCredentials user;
        user.FromRecord(in.view(kUserRecordSize));
        AddUser(user, markChanged);
    }
    // Set here as well as in AddUser, because a table with no users would otherwise not be marked.
    if (markChanged) {
        changed = true;
        changedFlagsMask = 0xFFFF;
    }
    // Two users give 3 + 52 x 2 = 107. A count above the limit is answered as 3 + 52 x 20 = 1043,
    // leaving the records beyond that unread.
    return 3 + kUserRecordSize * size_t(count);
}

size_t CAuthTable::Build(std::span<uint8_t> out, bool clearChanged)
{
    const size_t length = 3 + kUserRecordSize * m_users.size();
    if (out.size() < length)
        return 0;
    ByteWriter w(out.data(), out.size());
    w.u16be(flags);
    w.u8(uint8_t(m_users.size()));
    for (size_t i = 0; i < m_users.size(); ++i) {
        // Records follow the three header bytes without gaps: user 1 starts at 3 + 52 = 55.
        m_users[i].ToRecord(out.subspan(3 + kUserRecordSize * i, kUserRecordSize));
        if (clearChanged)
            m_userChanged[i] = false;
    }
    if (clearChanged) {
        changed = false;
        changedFlagsMask = 0;
    }
    return length;
}

CAuthTable& CurrentAuthTable()
{
    static CAuthTable table;
    return table;
}
