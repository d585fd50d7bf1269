/*
 * Checks how user records, user tables and online-user lists are turned into bytes and read back.
 * The User helper builds a record that serializes to 52 bytes: name, scrambled password and two
 * flag bytes. CAuthTable puts up to 20 such records behind a three-byte head, and COnlineUserList
 * reads 31-byte entries behind a count byte. The cases pin exact offsets and sizes, and the rule
 * that a buffer too short for its content gives 0 and leaves the target as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "prefs/AuthTable.h"
#include "icom/LoginCredentials.h"
#include "prefs/OnlineUserList.h"

namespace {

// Name and password go through the setters, which cut them to 24 characters and, for the password,
// scramble it. The two rights are plain fields.
CLoginCredentials User(const char* name, const char* password, bool admin = false, bool restricted = false)
{
    CLoginCredentials u;
    u.SetUserName(name);
    u.SetPassword(password);
    u.administrator = admin;
    u.requiresRestrictions = restricted;
    return u;
}

// Copies the stored password bytes, still scrambled, so that two records can be compared byte by
// byte. Keeping the result in f makes both iterators come from the same object.
std::vector<uint8_t> Field(const CLoginCredentials& u)
{
    const auto f = u.PasswordField();
    return std::vector<uint8_t>(f.begin(), f.end());
}

} // namespace

TEST(LoginCredentials, PasswordField)
{
    struct Case {
        const char* name;
        std::string password;
    };
    // A character equal to the mask byte of its position scrambles to zero.
    const std::string maskChars{char(kPasswordScrambleMask[0]), 'b', char(kPasswordScrambleMask[2]), 'd'};
    // The 24-character case fills the whole field and leaves no room for a terminator. In the last
    // case stored zeros stand in the middle of the password, so decoding must not take a zero byte
    // as its end.
    const Case cases[] = {
        {"empty", ""},
        {"short", "secret"},
        {"exactly 24", "abcdefghijklmnopqrstuvwx"},
        {"scrambles to zero bytes", maskChars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CLoginCredentials u = User("op", c.password.c_str());
        EXPECT_EQ(u.GetPassword(), c.password);

        std::array<uint8_t, kUserRecordSize> record{};
        ASSERT_EQ(u.ToRecord(record), kUserRecordSize);
        CLoginCredentials back;
        ASSERT_EQ(back.FromRecord(record), kUserRecordSize);
        EXPECT_EQ(back.GetPassword(), c.password);
        // The scrambled bytes must survive the trip unchanged; comparing only the clear passwords
        // would miss a record that was scrambled anew while being read.
        EXPECT_EQ(Field(back), Field(u));
    }
    EXPECT_EQ(User("op", "x").GetPassword(), "x");
    // 26 characters go in and 24 come back: the excess is dropped without an error.
    EXPECT_EQ(User("op", "abcdefghijklmnopqrstuvwxyz").GetPassword(), "abcdefghijklmnopqrstuvwx");
}

TEST(LoginCredentials, SamePasswordTwiceStoresDifferentBytes)
{
    const CLoginCredentials a = User("op", "pw");
    const CLoginCredentials b = User("op", "pw");
    // Equal passwords do not give equal bytes, so code that wants to know whether two passwords
    // match has to compare GetPassword, not the stored field.
    EXPECT_NE(Field(a), Field(b));
    EXPECT_EQ(a.GetPassword(), b.GetPassword());
    // The clear text is not what is stored.
    const std::vector<uint8_t> f = Field(User("op", "clear-text-password"));
    EXPECT_EQ(std::search(f.begin(), f.end(), std::begin("clear"), std::begin("clear") + 5), f.end());
}

TEST(LoginCredentials, RecordAndLoginBlockLayout)
{
    const CLoginCredentials u = User("abcdefghijklmnopqrstuvwxyz", "pw", true, false);
    EXPECT_EQ(u.GetUserName(), "abcdefghijklmnopqrstuvwx");

    std::array<uint8_t, kUserRecordSize> record;
    // The 0xEE fill shows that ToRecord itself writes the zeros expected at 24, 49 and 51, instead
    // of relying on a cleared buffer.
    record.fill(0xEE);
    ASSERT_EQ(u.ToRecord(record), kUserRecordSize);
    EXPECT_EQ(std::string(record.begin(), record.begin() + 24), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(record[24], 0);
    // The password takes bytes 25 to 48, between the zero that ends the name at 24 and another at
    // 49. Administrator follows at 50 and the restriction flag at 51.
    EXPECT_TRUE(std::equal(record.begin() + 25, record.begin() + 49, Field(u).begin()));
    EXPECT_EQ(record[49], 0);
    EXPECT_EQ(record[50], 1);
    EXPECT_EQ(record[51], 0);

    std::array<uint8_t, kLoginBlockSize> block;
    ASSERT_EQ(u.ToLoginBlock(block), kLoginBlockSize);
    // The login block is the leading part of the same record, so a change to the record's offsets
    // also changes what is sent at login.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), record.begin()));

    // Too short: nothing written.
    std::array<uint8_t, 51> shortRecord;
    shortRecord.fill(0xEE);
    EXPECT_EQ(u.ToRecord(shortRecord), 0u);
    EXPECT_EQ(shortRecord[0], 0xEE);
    CLoginCredentials unchanged = User("keep", "pw");
    // 51 bytes are one short of a record, so the read is refused before the name is replaced.
    EXPECT_EQ(unchanged.FromRecord(std::span<const uint8_t>(record.data(), 51)), 0u);
    EXPECT_EQ(unchanged.GetUserName(), "keep");
}

// These objects are shared by the whole process, so the test holds only if nothing run before it
// in the same process has altered them.
TEST(LoginCredentials, ProcessWideRecordsStartReset)
{
    EXPECT_FALSE(CurrentLogin().rememberPassword);
    EXPECT_EQ(CurrentLogin().record.GetUserName(), "");
    EXPECT_EQ(CurrentLogin().record.GetPassword(), "");
    EXPECT_FALSE(PreferencesPassword().unlocked);
    EXPECT_EQ(CurrentAuthTable().GetUserCount(), 0);
    EXPECT_EQ(CurrentOnlineUsers().GetCount(), 0);
}

TEST(AuthTable, SizesAndLimits)
{
    CAuthTable table;
    std::array<uint8_t, kAuthTableMaxBytes> bytes{};
    // An empty table still has its head: two flag bytes and the user count.
    EXPECT_EQ(table.Build(bytes, false), 3u);

    for (int i = 0; i < kMaxAuthUsers; ++i)
        ASSERT_TRUE(table.AddUser(User(("user" + std::to_string(i)).c_str(), "pw"), false));
    EXPECT_FALSE(table.changed);
    // The failed add asks for a change mark, yet the table must stay unmarked because nothing was
    // added.
    EXPECT_FALSE(table.AddUser(User("one too many", "pw"), true));
    EXPECT_EQ(table.GetUserCount(), 20);
    EXPECT_FALSE(table.changed);
    // 3 + 20 * 52 = 1043, the full table. One byte less, as tried below, makes Build return 0.
    EXPECT_EQ(table.Build(bytes, false), 1043u);
    EXPECT_EQ(kAuthTableMaxBytes, 1043u);

    std::array<uint8_t, 1042> tooShort{};
    EXPECT_EQ(table.Build(tooShort, false), 0u);

    // Valid indexes run from 0 to 19 here, so 20 is the first one past the end.
    EXPECT_FALSE(table.RemoveUser(20));
    EXPECT_FALSE(table.RemoveUser(-1));
    EXPECT_FALSE(table.ReplaceUser(20, User("x", "y")));
}

TEST(AuthTable, BuildAndParseRoundTrip)
{
    CAuthTable table;
    // The extra bit 0x4000 lies outside the two named flags and must be carried along. The whole
    // value is 0x4021, written high byte first as 0x40, 0x21.
    table.flags = CAuthTable::kAuthenticationEnabled | CAuthTable::kLoginOnEthernet | 0x4000;
    table.AddUser(User("Admin", "root-pw", true, false), true);
    table.AddUser(User("Guest", "", false, true), true);
    table.changedFlagsMask = 0x0021;

    std::array<uint8_t, kAuthTableMaxBytes> bytes{};
    // Passing true here leaves the table, its flag mask and its users without change marks
    // afterwards.
    ASSERT_EQ(table.Build(bytes, true), 3u + 2 * 52);
    EXPECT_FALSE(table.changed);
    EXPECT_EQ(table.changedFlagsMask, 0);
    EXPECT_FALSE(table.IsUserChanged(0));
    EXPECT_EQ(bytes[0], 0x40);
    EXPECT_EQ(bytes[1], 0x21);
    EXPECT_EQ(bytes[2], 2);

    CAuthTable read;
    ASSERT_EQ(read.Parse(std::span<const uint8_t>(bytes.data(), 3 + 2 * 52), false), 3u + 2 * 52);
    EXPECT_EQ(read.flags, table.flags);
    ASSERT_EQ(read.GetUserCount(), 2);
    EXPECT_EQ(read.GetUser(0).GetPassword(), "root-pw");
    EXPECT_TRUE(read.GetUser(0).administrator);
    EXPECT_TRUE(read.GetUser(1).requiresRestrictions);
    EXPECT_FALSE(read.changed);
    // Names match without regard to case, but only in full: "Gues" does not find "Guest".
    EXPECT_EQ(read.FindUser("aDMIN"), 0);
    EXPECT_EQ(read.FindUser("guest"), 1);
    EXPECT_EQ(read.FindUser("Gues"), -1);

    CAuthTable marked;
    // The same bytes parsed with true count as wholly changed: each flag bit is set in the mask
    // and the users are marked.
    marked.Parse(std::span<const uint8_t>(bytes.data(), 3 + 2 * 52), true);
    EXPECT_TRUE(marked.changed);
    EXPECT_EQ(marked.changedFlagsMask, 0xFFFF);
    EXPECT_TRUE(marked.IsUserChanged(1));
}

TEST(AuthTable, CountAboveTwentyIsReadAsTwenty)
{
    std::vector<uint8_t> bytes(3 + 25 * 52, 0);
    bytes[2] = 25;
    for (int i = 0; i < 25; ++i)
        bytes[3 + 52 * size_t(i)] = uint8_t('a' + i);
    CAuthTable table;
    // The buffer really holds 25 records, yet only 3 + 20 * 52 = 1043 bytes are consumed. Index 19
    // is therefore the last user, named 'a' + 19 = 't'.
    EXPECT_EQ(table.Parse(bytes, false), 3u + 20 * 52);
    EXPECT_EQ(table.GetUserCount(), 20);
    EXPECT_EQ(table.GetUser(19).GetUserName(), "t");
}

TEST(AuthTable, ShortBytesChangeNothing)
{
    CAuthTable table;
    table.flags = 0x0001;
    table.AddUser(User("kept", "pw"), false);
    std::vector<uint8_t> bytes(3 + 52, 0);
    bytes[2] = 2; // says two users, holds one
    struct Case {
        const char* name;
        size_t size;
    };
    // Two users need 3 + 2 * 52 = 107 bytes and the longest case has 55. The flags in the buffer
    // are zero, so a parse that stored them before checking the length would show up as a lost
    // 0x0001.
    const Case cases[] = {{"empty", 0}, {"flags only", 2}, {"one record of two", bytes.size()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.Parse(std::span<const uint8_t>(bytes.data(), c.size), true), 0u);
        EXPECT_EQ(table.flags, 0x0001);
        ASSERT_EQ(table.GetUserCount(), 1);
        EXPECT_EQ(table.GetUser(0).GetUserName(), "kept");
        EXPECT_FALSE(table.changed);
    }
}

TEST(AuthTable, EditsMarkTheTableChanged)
{
    CAuthTable table;
    table.AddUser(User("a", "1"), false);
    table.AddUser(User("b", "2"), false);
    EXPECT_TRUE(table.ReplaceUser(1, User("B", "3")));
    EXPECT_TRUE(table.changed);
    EXPECT_TRUE(table.IsUserChanged(1));
    EXPECT_FALSE(table.IsUserChanged(0));
    EXPECT_TRUE(table.RemoveUser(0));
    // Removing the first user moves B down to index 0, and that slot must read as changed.
    EXPECT_TRUE(table.IsUserChanged(0));
    table.Clear();
    EXPECT_EQ(table.GetUserCount(), 0);
    EXPECT_FALSE(table.changed);
}

TEST(OnlineUserList, Parse)
{
    std::vector<uint8_t> reply = {2};
    // Appends one 31-byte entry: name in bytes 0 to 24, flags in 25 and 26, address in 27 to 30,
    // high bytes first. The name may have at most 25 characters, and the count byte set above must
    // match the number of calls.
    auto entry = [&](const std::string& name, uint16_t flags, uint32_t address) {
        std::vector<uint8_t> e(31, 0);
        std::copy(name.begin(), name.end(), e.begin());
        e[25] = uint8_t(flags >> 8);
        e[26] = uint8_t(flags);
        e[27] = uint8_t(address >> 24);
        e[28] = uint8_t(address >> 16);
        e[29] = uint8_t(address >> 8);
        e[30] = uint8_t(address);
        reply.insert(reply.end(), e.begin(), e.end());
    };
    entry("Admin", COnlineUserList::kNetwork | COnlineUserList::kMarked, 0x7F000001);
    entry(std::string(25, 'n'), COnlineUserList::kSerialJ9, 0);

    COnlineUserList list;
    // 1 + 2 * 31 = 63 bytes.
    ASSERT_EQ(list.Parse(reply), 63u);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Entries()[0].userName, "Admin");
    EXPECT_EQ(list.Entries()[0].connectionFlags, 0x8020);
    EXPECT_EQ(list.Entries()[0].address, 0x7F000001u);
    EXPECT_EQ(list.Entries()[1].userName, std::string(25, 'n')); // no zero byte: all 25

    // Nothing is read past the payload; the list stays as it was.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The third case lacks just the last byte, 62 of 63. The count of 255 would need 1 + 255 * 31
    // = 7906 bytes and has four.
    const Case bad[] = {
        {"empty", {}},
        {"count without entries", {1}},
        {"one entry short of the count", std::vector<uint8_t>(reply.begin(), reply.end() - 1)},
        {"huge count", {255, 1, 2, 3}},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.Parse(c.bytes), 0u);
        EXPECT_EQ(list.GetCount(), 2);
    }

    const std::vector<uint8_t> none = {0};
    // A count of zero is a valid reply, unlike an empty one: it consumes its byte and empties the
    // list.
    EXPECT_EQ(list.Parse(none), 1u);
    EXPECT_EQ(list.GetCount(), 0);
}
