/*
 * Checks that an authentication table survives being saved and loaded, that damaged files are
 * refused without touching the table in memory, and that the session boxes follow the table's
 * flags. A file is a 256-byte header followed by blocks, each with an id, a size and data; block 1
 * holds the table. The tests write good files through Save and put odd ones together by hand from
 * a header and blocks. Change marks run through all of it, because they decide what the next Apply
 * sends, and the application mode decides whether saving or loading alters them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "model/MEROeditDoc.h"
#include "setup/AuthFile.h"
#include "prefs/AuthTable.h"
#include "icom/Intercom.h"
#include "BlockFileBytes.h"
#include "TempDir.h"

namespace {

CLoginCredentials User(const char* name, const char* password, bool admin, bool restricted)
{
    CLoginCredentials u;
    u.SetUserName(name);
    u.SetPassword(password);
    u.administrator = admin;
    u.requiresRestrictions = restricted;
    return u;
}

// Both users are added as changed, which the save tests rely on. They differ in each field that is
// compared, and the second has an empty password, so that case is covered too.
CAuthTable TwoUsers()
{
    CAuthTable t;
    t.flags = CAuthTable::kAuthenticationEnabled | CAuthTable::kLoginOnJ10;
    t.AddUser(User("alice", "secret", true, false), true);
    t.AddUser(User("bob", "", false, true), true);
    return t;
}

// Build writes into a buffer of full size and returns the length used, to which the vector is then
// cut. The table is taken by value, so building cannot alter the caller's copy.
std::vector<uint8_t> TableBytes(CAuthTable table)
{
    std::vector<uint8_t> out(kAuthFileBuildBufferSize);
    out.resize(table.Build(out, false));
    return out;
}

// Copied into a vector because the tests append blocks to it.
std::vector<uint8_t> AuthHeader()
{
    const auto h = CAuthFile::BuildHeader();
    return std::vector<uint8_t>(h.begin(), h.end());
}

// Change marks are left out, since they depend on how the table was loaded. The count is asserted
// before the loop so that no index runs past the shorter table; a failed assertion leaves this
// helper, not the calling test.
void ExpectSameUsers(const CAuthTable& a, const CAuthTable& b)
{
    EXPECT_EQ(a.flags, b.flags);
    ASSERT_EQ(a.GetUserCount(), b.GetUserCount());
    for (int i = 0; i < a.GetUserCount(); ++i) {
        EXPECT_EQ(a.GetUser(i).GetUserName(), b.GetUser(i).GetUserName());
        EXPECT_EQ(a.GetUser(i).GetPassword(), b.GetUser(i).GetPassword());
        EXPECT_EQ(a.GetUser(i).administrator, b.GetUser(i).administrator);
        EXPECT_EQ(a.GetUser(i).requiresRestrictions, b.GetUser(i).requiresRestrictions);
    }
}

// GoogleTest makes a new fixture for each test, so each starts with its own directory. dir must
// stay declared before path, whose initializer uses it.
class AuthFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("table.qxa");
    std::string error;
};

TEST_F(AuthFileTest, HeaderLayout)
{
    const auto h = CAuthFile::BuildHeader();
    const std::string text(h.begin(), h.end());
    EXPECT_EQ(text.substr(0, 35), "Authentication Configuration file\r\n");
    EXPECT_NE(text.find("Created with "), std::string::npos);
    EXPECT_NE(text.find("Build Date:  "), std::string::npos);
    EXPECT_NE(text.find('\x1A'), std::string::npos);
    // Reading to the end of the text fixes the length as well: 250 bytes and these 6 make 256. The
    // F at index 251 is the marker that later tests change.
    EXPECT_EQ(text.substr(250), "-F-EOH");
    EXPECT_NE(text.find("ZUNZUN"), std::string::npos);
}

TEST_F(AuthFileTest, EmptyTableFileIs265Bytes)
{
    CAuthTable empty;
    ASSERT_TRUE(CAuthFile::Save(path, empty, true, error)) << error;
    // The header takes 256 bytes, which leaves 9 for the block of a table without users: 6 for the
    // block head and 3 before the first user record.
    EXPECT_EQ(FileBytes(path).size(), 265u);
}

TEST_F(AuthFileTest, RoundTripAndChangeMarksByMode)
{
    // Saved in FILE mode, loaded in ONLINE mode: every user comes back marked
    // changed so that the next Apply sends it; loaded in FILE mode: unmarked.
    CAuthTable saved = TwoUsers();
    // In FILE mode there is no later Apply to wait for, so saving clears the marks on the table in
    // memory as well.
    ASSERT_TRUE(CAuthFile::Save(path, saved, CAuthFile::SaveClearsChanged(kAppModeFile), error)) << error;
    EXPECT_FALSE(saved.changed);
    EXPECT_FALSE(saved.IsUserChanged(0));

    for (int mode : {kAppModeOnline, kAppModeFile}) {
        SCOPED_TRACE(mode);
        CAuthTable loaded;
        ASSERT_TRUE(CAuthFile::Load(path, loaded, CAuthFile::LoadMarksChanged(mode), error)) << error;
        ExpectSameUsers(saved, loaded);
        const bool online = mode == kAppModeOnline;
        EXPECT_EQ(loaded.changed, online);
        EXPECT_EQ(loaded.IsUserChanged(1), online);
    }
}

TEST_F(AuthFileTest, SaveInOnlineModeKeepsChangesForApply)
{
    CAuthTable table = TwoUsers();
    // The same save in ONLINE mode must keep the marks, or the next Apply would miss these users.
    ASSERT_TRUE(CAuthFile::Save(path, table, CAuthFile::SaveClearsChanged(kAppModeOnline), error)) << error;
    EXPECT_TRUE(table.changed);
    EXPECT_TRUE(table.IsUserChanged(0));
}

TEST_F(AuthFileTest, FileIsPrivateAndReplacedWhole)
{
    // The old file is longer than the new one and readable by others, so left-over bytes or an
    // inherited mode would show in the checks below.
    PutBytes(path, std::vector<uint8_t>(5000, 'x'));
    chmod(path.c_str(), 0644);
    CAuthTable table = TwoUsers();
    ASSERT_TRUE(CAuthFile::Save(path, table, true, error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FileBytes(path).size(), 265u + 2 * kUserRecordSize);
    // No temporary file is left beside it.
    int entries = 0;
    // The directory belongs to this test alone, so the one entry expected is the table file
    // itself.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(AuthFileTest, FailedSaveKeepsChangeMarks)
{
    CAuthTable table = TwoUsers();
    // The directory "missing" does not exist, so the file cannot be created. Clearing was asked
    // for, yet the marks must stay because nothing was saved.
    EXPECT_FALSE(CAuthFile::Save(dir.File("missing/table.qxa"), table, true, error));
    EXPECT_EQ(error, "Could not open/create file '" + dir.File("missing/table.qxa") + "' for writing.");
    EXPECT_TRUE(table.changed);
    EXPECT_TRUE(table.IsUserChanged(1));
    EXPECT_FALSE(CAuthFile::Save("", table, true, error));
    EXPECT_EQ(error, "No filename specified.");
}

TEST_F(AuthFileTest, AcceptedFiles)
{
    const CAuthTable expected = TwoUsers();
    const std::vector<uint8_t> table = TableBytes(expected);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        auto b = AuthHeader();
        // The marker at index 251 may be P as well as the F that BuildHeader writes.
        b[251] = 'P';
        PutBlock(b, 1, uint32_t(table.size()), table);
        cases.push_back({"header P", b});
    }
    {
        auto b = AuthHeader();
        // Keeps the first 4 bytes and the last 6, so the text between them must not matter to the
        // loader.
        std::fill(b.begin() + 4, b.begin() + 250, '?');
        PutBlock(b, 1, uint32_t(table.size()), table);
        cases.push_back({"other header text", b});
    }
    {
        auto b = AuthHeader();
        // Blocks with other ids, one of them without data, stand before and after the table; each
        // must be passed over by its size.
        PutBlock(b, 7, 3, {1, 2, 3});
        PutBlock(b, 0, 0, {});
        PutBlock(b, 1, uint32_t(table.size()), table);
        PutBlock(b, 9, 2, {4, 5});
        cases.push_back({"unknown blocks skipped", b});
    }
    {
        // Only the table's own bytes are read from a longer block.
        auto b = AuthHeader();
        auto data = table;
        data.resize(5000, 0xEE);
        PutBlock(b, 1, uint32_t(data.size()), data);
        cases.push_back({"oversize table block", b});
    }
    {
        auto b = AuthHeader();
        PutBlock(b, 1, uint32_t(table.size()), table);
        // Three zero bytes would read as a table without users, so a loader that took the last
        // block would fail the comparison.
        PutBlock(b, 1, 3, {0, 0, 0});
        cases.push_back({"first table block wins", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutBytes(path, c.bytes);
        CAuthTable loaded;
        ASSERT_TRUE(CAuthFile::Load(path, loaded, false, error)) << error;
        ExpectSameUsers(expected, loaded);
    }
}

TEST_F(AuthFileTest, RejectedFilesLoseNothing)
{
    const std::vector<uint8_t> table = TableBytes(TwoUsers());
    const std::string wrongType = path + " is not the correct file type.";
    const std::string corrupted = "This file contains errors or is corrupted.";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    std::vector<Case> cases;
    // Gives each case a fresh header to damage or extend, so no case affects another.
    auto withBlocks = [&](auto fill) {
        auto b = AuthHeader();
        fill(b);
        return b;
    };
    // Faults in the header give the wrong-type message, while a good header with bad blocks gives
    // the corrupted one. The cases up to "bad end" belong to the first group.
    cases.push_back({"empty file", {}, wrongType});
    cases.push_back({"short header", withBlocks([](auto& b) { b.resize(200); }), wrongType});
    cases.push_back({"bad magic", withBlocks([](auto& b) { b[0] = 'X'; }), wrongType});
    cases.push_back({"bad marker", withBlocks([](auto& b) { b[251] = 'Q'; }), wrongType});
    cases.push_back({"bad end", withBlocks([](auto& b) { b[255] = 'X'; }), wrongType});
    cases.push_back({"header only", AuthHeader(), corrupted});
    cases.push_back({"only unknown blocks", withBlocks([](auto& b) {
                         PutBlock(b, 2, 4, {1, 2, 3, 4});
                         PutBlock(b, 3, 0, {});
                     }),
                     corrupted});
    // Three bytes are only half of a 6-byte block head: the id 1 and the first byte of the size.
    cases.push_back({"cut block head", withBlocks([](auto& b) { b.insert(b.end(), {1, 0, 3}); }), corrupted});
    cases.push_back({"table cut short", withBlocks([&](auto& b) {
                         PutBlock(b, 1, uint32_t(table.size()), table);
                         // The head still states the full size, but the last 10 bytes of data are
                         // gone.
                         b.resize(b.size() - 10);
                     }),
                     corrupted});
    // The size must be compared with the bytes that remain. Added to the data offset of 262 in 32
    // bits, 0xFFFFFFFF would wrap round to 261 and seem to fit.
    cases.push_back({"huge table size", withBlocks([&](auto& b) { PutBlock(b, 1, 0xFFFFFFFFu, table); }), corrupted});
    cases.push_back({"huge unknown size", withBlocks([&](auto& b) {
                         // This size still fits a signed 32-bit number, but adding the offset of
                         // 262 would exceed its range. The good table behind it must not be
                         // reached.
                         PutBlock(b, 5, 0x7FFFFFF0u, {});
                         PutBlock(b, 1, uint32_t(table.size()), table);
                     }),
                     corrupted});
    cases.push_back({"block smaller than its users", withBlocks([&](auto& b) {
                         // Keeps the 3 leading bytes and one record, while the table still counts
                         // two users. The block's own size is right, so only the user count gives
                         // the fault away.
                         std::vector<uint8_t> part(table.begin(), table.begin() + 3 + kUserRecordSize);
                         PutBlock(b, 1, uint32_t(part.size()), part);
                     }),
                     corrupted});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutBytes(path, c.bytes);
        CAuthTable held;
        // The table starts with known content and no change mark. Load is asked to mark changes,
        // so a partial load or an early mark would show below.
        held.flags = CAuthTable::kLoginOnUSB;
        held.AddUser(User("keep", "me", false, false), false);
        EXPECT_FALSE(CAuthFile::Load(path, held, true, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(held.flags, CAuthTable::kLoginOnUSB);
        ASSERT_EQ(held.GetUserCount(), 1);
        EXPECT_EQ(held.GetUser(0).GetUserName(), "keep");
        EXPECT_FALSE(held.changed);
    }

    CAuthTable held;
    EXPECT_FALSE(CAuthFile::Load(dir.File("nothing.qxa"), held, false, error));
    EXPECT_EQ(error, "File '" + dir.File("nothing.qxa") + "' not found.");
    EXPECT_FALSE(CAuthFile::Load("", held, false, error));
    EXPECT_EQ(error, "No filename specified.");
}

TEST(AuthSessionBoxes, ShownByFamilyAndCapability)
{
    struct Case {
        const char* name;
        bool dalvex;
        bool ethernet;
        // Expected checked state for Enable, J9, J10, Ethernet, USB; '-' hidden.
        const char* boxes;
    };
    // Every session bit is set, so a hidden or dropped box shows up as '0'.
    const Case cases[] = {
        {"plain", false, false, "111--"},
        {"plain with ethernet", false, true, "1111-"},
        {"dalvex", true, false, "1---1"},
        {"dalvex with ethernet", true, true, "1--11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom;
        icom.SetCapability(kCapabilityDalvexFamily, c.dalvex);
        icom.SetCapability(kCapabilityEthernetLogin, c.ethernet);
        CAuthTable table;
        table.flags = 0xFFFF;
        // The boxes depend on both the flags and the intercom's capabilities: in the cases above
        // the dalvex family swaps J9 and J10 for USB, and Ethernet follows its own capability.
        const AuthSessionBoxes boxes = AuthSessionBoxes::FromTable(table, icom);
        std::string got;
        for (const auto& b : boxes.box)
            got += b.shown ? (b.checked ? '1' : '0') : '-';
        EXPECT_EQ(got, c.boxes);
        EXPECT_EQ(boxes.movedToSerialPlaces, c.dalvex);
        for (const auto& b : boxes.box) {
            // The string shows '-' for a hidden box whatever its check state, so this separately
            // proves that a hidden box is not checked.
            EXPECT_TRUE(b.shown || !b.checked);
        }
    }
}

TEST(AuthSessionBoxes, ToggleTwiceKeepsModifiedMark)
{
    CIntercom icom;
    CAuthTable table;
    SetSessionFlag(table, AuthSessionBoxes::J10, true);
    // The flags are back at 0, but the table and the J10 box stay marked. The mark records that
    // the box was touched, not that its value differs, and J9 remains unmarked.
    SetSessionFlag(table, AuthSessionBoxes::J10, false);
    EXPECT_EQ(table.flags, 0);
    EXPECT_TRUE(table.changed);
    const AuthSessionBoxes boxes = AuthSessionBoxes::FromTable(table, icom);
    EXPECT_TRUE(boxes.box[AuthSessionBoxes::J10].modified);
    EXPECT_FALSE(boxes.box[AuthSessionBoxes::J9].modified);
    EXPECT_FALSE(boxes.box[AuthSessionBoxes::J10].checked);
}

} // namespace
