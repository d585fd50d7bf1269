// The link service replies: logging, login and users, the controllers'
// network settings, SNMP, server state, auxiliary ports, frame status,
// inspections and the debug terminal, through the real dispatcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "ReplyFakes.h"
#include "BlockedIntercomLog.h"
#include "ScriptedPrompt.h"
#include "comm/IntercomLog.h"
#include "comm/MEROComm.h"
#include "comm/ReplyFamilies.h"
#include "devices/SNMPSettings.h"
#include "prefs/AuthTable.h"
#include "icom/LoginCredentials.h"
#include "prefs/MEROeditRestrictions.h"
#include "prefs/OnlineUserList.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps what the reply handlers hand to the link, so that a test can compare it after Send; the
// base class keeps the queued and answered slots.
class ServiceLink : public FakeReplyLink {
public:
    // A value is stored only when the request is being set. Clearing a request leaves the last
    // value in control, and in both cases the base class still sees the call and supplies the
    // result.
    bool SetControlRequest(int slot, uint32_t data, bool set) override
    {
        if (set)
            control[slot] = data;
        return FakeReplyLink::SetControlRequest(slot, data, set);
    }
    // An empty any means that nothing was stored for the slot, which differs from a stored 0. The
    // value is held as uint32_t, and any_cast has to name exactly that type.
    std::any GetControlData(int slot) const override
    {
        auto it = control.find(slot);
        return it == control.end() ? std::any{} : std::any(it->second);
    }
    void SetControllerRecords(const ControllerRecord& a, const ControllerRecord& b, uint32_t p) override
    {
        records = {a, b};
        presence = p;
        // The count tells a reply that was ignored from one that happened to deliver default
        // records.
        ++recordSets;
    }
    void SetModifyResult(uint32_t a, uint32_t b) override { modify = {a, b}; }

    std::map<int, uint32_t> control;
    std::array<ControllerRecord, 2> records{};
    uint32_t presence = 0;
    int recordSets = 0;
    std::array<uint32_t, 2> modify{};
};

// Records the calls the handlers make on the main frame. The starting values are ones the tested
// replies do not produce, so an unchanged member shows that no call came.
class ServiceFrame : public FakeReplyFrame {
public:
    void SetLogAcknowledge(bool on) override { logAck = on; }
    void SetLogState(int mode) override { logState = mode; }
    void SetStatusPaneText(int pane, const std::string& text) override { panes[pane] = text; }
    void SetLogDestination(uint8_t d, uint32_t a) override { destination = d, destinationAddress = a; }
    // The array has two elements and the index is not checked here, so the handler must pass port
    // 0 or 1 even when a request asks for more.
    void SetAuxPortCodes(int port, int baud, int protocol) override { aux[size_t(port)] = {baud, protocol}; }
    void SaveAuxPortSettings() override { ++auxSaves; }
    void RefreshCurrentView() override { ++viewRefreshes; }
    void SaveAuthenticationKey() override { ++keySaves; }
    // Null stands for a terminal window that is not open; the handler has to cope with it.
    MessageTarget* DebugTerminal() override { return terminalOpen ? &terminal : nullptr; }
    void MoveTerminalCaretToEnd() override { ++caretMoves; }

    bool logAck = false;
    // The handler reports -1, 0, 1 or 2, so -2 can only mean that it has not reported a state.
    int logState = -2;
    std::map<int, std::string> panes;
    // The setter takes a uint8_t, so -1 cannot come from a reply.
    int destination = -1;
    uint32_t destinationAddress = 0;
    std::array<std::pair<int, int>, 2> aux{{{-1, -1}, {-1, -1}}};
    int auxSaves = 0, viewRefreshes = 0, keySaves = 0, caretMoves = 0;
    bool terminalOpen = false;
    RecordingMessageTarget terminal;
};

struct ServiceReplyTest : ::testing::Test {
    // The current intercom is shared by the whole process and is replaced first, so that frame
    // counts and capabilities set by one test do not reach the next. The context holds the
    // addresses of the fixture's own members, and a test may point one of them elsewhere.
    ServiceReplyTest()
    {
        CIntercom::Current() = CIntercom();
        doc.CreateDocumentData(0);
        RegisterDispatcherReplies(table);
        RegisterServiceReplies(table);
        context = ReplyContext{&doc, &CIntercom::Current(), &link, &frame, &table};
    }
    // A test hands over the address of a log that lives on its own stack, so the writer must be
    // cleared before another test dispatches a log line. The reply globals, such as the login
    // state, are dropped for the same reason.
    ~ServiceReplyTest() override
    {
        ForgetReplyGlobals();
        SetIntercomLogWriter(nullptr);
        SetIntercomLogPreference(nullptr);
    }
    // Builds a request and its reply under the same code and dispatches them through the
    // registered handlers. The lengths are set from the vectors, which is how the tests present
    // short, long and empty replies. The bytes must fit the fixed data buffers, since std::copy
    // does not check. A nak or auth other than 0 marks the reply as refused or as needing a login.
    bool Send(int code, const Bytes& request, const Bytes& reply, int nak = 0, int auth = 0)
    {
        CMERODualMsg pair;
        pair.request.code = pair.reply.code = code;
        pair.reply.nak = nak;
        pair.reply.auth = auth;
        std::copy(request.begin(), request.end(), pair.request.data.begin());
        pair.request.length = uint32_t(request.size());
        std::copy(reply.begin(), reply.end(), pair.reply.data.begin());
        pair.reply.length = uint32_t(reply.size());
        return pair.Dispatch(context);
    }
    bool Answered(int slot) const { return link.answered.count(slot) != 0; }
    // Looks at the slot alone. Tests that care about the queued value compare link.queued itself.
    bool Queued(int slot) const
    {
        return std::any_of(link.queued.begin(), link.queued.end(), [&](auto& q) { return q.first == slot; });
    }
    std::vector<RecordingMessageTarget::Message> Posts() const { return frame.window.Messages(); }

    CMEROeditDoc doc;
    ServiceLink link;
    ServiceFrame frame;
    ReplyHandlerTable table;
    ReplyContext context;
};

// ---------------------------------------------------------------- logging

TEST(IntercomLog, RecordsArePaddedAndFiledByDate)
{
    TempDir dir;
    CIntercomLog log(dir.Path());
    std::tm today{};
    // std::tm counts years from 1900 and months from 0, so 124, 2 and 9 mean 9 March 2024 and lead
    // to 20240309.log.
    today.tm_year = 124;
    today.tm_mon = 2;
    today.tm_mday = 9;
    // The line's leading yymmdd decides its file: 240131 goes to 20240131.log, although the day
    // passed to Append is another one.
    const std::string dated = "240131 12:00 card 3 reset";
    std::vector<uint8_t> line(dated.begin(), dated.end());
    line.resize(72, 0);
    EXPECT_TRUE(log.Append(line, today));
    // No date stands at the front of this line or the next, so both are filed under the day passed
    // in.
    EXPECT_TRUE(log.Append(std::vector<uint8_t>{'X', 'Y', 0, 'Z'}, today));
    EXPECT_TRUE(log.Append(std::vector<uint8_t>(80, 'A'), today)); // longer: cut at 72

    std::ifstream a(dir.File("20240131.log"), std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(a)), {});
    EXPECT_EQ(first.size(), 72u);
    EXPECT_EQ(first.substr(0, dated.size()), dated);
    // Two records of 72 bytes: the four-byte line is padded and the 80-byte line is cut, which
    // gives 144.
    EXPECT_EQ(std::filesystem::file_size(dir.File("20240309.log")), 144u);
    EXPECT_EQ(log.CurrentFile(), dir.File("20240309.log"));
}

TEST_F(ServiceReplyTest, LogLineReplyAppendsWholeRecordsOrNothing)
{
    TempDir dir;
    CIntercomLog log(dir.Path());
    SetIntercomLogWriter(&log);
    // Static storage lets the lambda read the variable without capturing it, while the loop below
    // changes it from case to case.
    static bool preference = true;
    SetIntercomLogPreference([] { return preference; });

    // A line that ends early still fills one 72-byte record.
    Bytes reply(73, 0);
    // Byte 0 is a flag and the 72 bytes after it are the record, so a valid reply has exactly 73
    // bytes.
    reply[0] = 1;
    const std::string text = "991231 23:59 frame 1 up";
    std::copy(text.begin(), text.end(), reply.begin() + 1);

    struct Case { const char* name; Bytes reply; bool pref; bool written; };
    Bytes flagZero = reply;
    flagZero[0] = 0;
    Bytes longer = reply;
    longer.push_back('x');
    // The accepted line must stay last. The cases share one folder, and once the file exists the
    // check that a refused reply wrote nothing would fail.
    const Case cases[] = {
        {"preference off", reply, false, false},
        {"flag byte 0", flagZero, true, false},
        {"72 bytes", Bytes(reply.begin(), reply.end() - 1), true, false},
        {"74 bytes", longer, true, false},
        {"a line", reply, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preference = c.pref;
        frame.logAck = false;
        Send(70, {1}, c.reply);
        EXPECT_EQ(frame.logAck, c.written);
        // The two-digit year is placed in the 2000s, so 991231 is filed as 20991231.log.
        EXPECT_EQ(std::filesystem::exists(dir.File("20991231.log")), c.written);
    }
    // One record in total: the flag byte is not written, and the four refused replies added
    // nothing.
    EXPECT_EQ(std::filesystem::file_size(dir.File("20991231.log")), 72u);
}

// A line the writer could not keep is not acknowledged, so the intercom
// sends it again; the failure is reported once; once the folder can be
// written the line is kept and acknowledged.
TEST_F(ServiceReplyTest, LogLineIsAcknowledgedOnlyOnceWritten)
{
    BlockedIntercomLog log;
    ScriptedPrompt prompt;

    Bytes reply(73, 0);
    reply[0] = 1;
    const std::string text = "991231 23:59 frame 1 up";
    std::copy(text.begin(), text.end(), reply.begin() + 1);
    // The second attempt fails like the first and shows that the failure does not prompt again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        frame.logAck = false;
        Send(70, {1}, reply);
        EXPECT_FALSE(frame.logAck) << "not kept, not acknowledged";
    }
    ASSERT_EQ(prompt.asked.size(), 1u) << "the failure is reported once";
    EXPECT_NE(prompt.asked[0].text.find(log.blocked), std::string::npos);

    log.Unblock();
    Send(70, {1}, reply);
    EXPECT_TRUE(frame.logAck);
    // A single record shows that the two failed attempts left nothing in the file in front of the
    // line that was kept.
    EXPECT_EQ(std::filesystem::file_size(log.DayFile("20991231.log")), 72u);
    EXPECT_EQ(prompt.asked.size(), 1u);
}

TEST_F(ServiceReplyTest, LogStateShowsInItsPane)
{
    struct Case { uint8_t byte; int mode; const char* pane; };
    // States 0, 1 and 2 are passed on as they are and other bytes become -1. The pane is blank
    // only for 0, so an unknown state still shows LOG.
    const Case cases[] = {
        {0, 0, ""}, {1, 1, "LOG"}, {2, 2, "LOG"}, {3, -1, "LOG"}, {0x80, -1, "LOG"}, {0xFF, -1, "LOG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte));
        Send(67, {}, {c.byte});
        EXPECT_EQ(frame.logState, c.mode);
        EXPECT_EQ(frame.panes[6], c.pane);
    }
    frame.logState = -2;
    Send(67, {}, {});
    EXPECT_EQ(frame.logState, -2); // an empty reply changes nothing
}

TEST_F(ServiceReplyTest, LogConfigurationOnlyAtItsSize)
{
    // The reply must have exactly five bytes: the destination, then a four-byte address with the
    // high byte first. Six and four bytes are ignored and leave the request unanswered, while 10,
    // 0, 0, 1 becomes 0x0A000001.
    Send(273, {}, {2, 10, 0, 0, 1, 9});
    Send(273, {}, {2, 10, 0, 0});
    EXPECT_EQ(frame.destination, -1);
    EXPECT_FALSE(Answered(37));
    Send(273, {}, {2, 10, 0, 0, 1});
    EXPECT_EQ(frame.destination, 2);
    EXPECT_EQ(frame.destinationAddress, 0x0A000001u);
    EXPECT_TRUE(Answered(37));
}

// ---------------------------------------------------------------- users

TEST_F(ServiceReplyTest, LoginSetsRightsAndReadsTheTableForAnAdministrator)
{
    struct Case {
        const char* name;
        Bytes request, reply;
        int nak;
        bool enabledBefore;
        bool loggedIn, tableQueued, prompt, enabledAfter;
        int menuBuilds, keySaves;
    };
    // A request byte of 0 is a check and 1 is a login. A check's reply is 0 when logged in. A
    // login's reply holds accepted, administrator and restrictions: {1, 1, 0} logs in an
    // administrator, turns the restrictions off and queues the user table, while {1, 0, 1} logs in
    // a user, turns them on and queues nothing.
    const Case cases[] = {
        {"check, logged in", {0}, {0}, 0, true, true, false, false, true, 0, 0},
        {"check, not logged in", {0}, {1}, 0, false, false, false, false, false, 0, 0},
        {"check refused", {0}, {}, 1, true, true, false, false, true, 0, 0},
        {"administrator without restrictions", {1}, {1, 1, 0}, 0, true, true, true, false, false, 1, 1},
        {"user with restrictions", {1}, {1, 0, 1}, 0, false, true, false, false, true, 1, 1},
        // A refused login asks again and never lifts restrictions; a reply
        // too short to read or refused outright is a refused login.
        {"refused", {1}, {0, 1, 0}, 0, true, false, false, true, true, 0, 0},
        {"short reply", {1}, {1, 1}, 0, true, false, false, true, true, 0, 0},
        {"empty reply", {1}, {}, 0, false, false, false, true, false, 0, 0},
        {"refused with NAK", {1}, {1, 1, 0}, 1, true, false, false, true, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TheRestrictions().SetEnabled(c.enabledBefore);
        // A check that says nothing leaves the flag as it was.
        ProgramReplyFlags().loggedIn = c.nak && c.request[0] == 0;
        // Starting from true makes both outcomes visible: the login with a 0 in its second byte
        // must clear it, and a check or a refused login must leave it alone.
        CurrentLogin().record.administrator = true;
        link.queued.clear();
        frame.window.Clear();
        frame.menuBuilds = frame.keySaves = frame.viewRefreshes = 0;
        Send(257, c.request, c.reply, c.nak);
        EXPECT_EQ(ProgramReplyFlags().loggedIn.load(), c.loggedIn);
        // Only a login reply that holds the rights sets them.
        const bool readable = c.request[0] != 0 && !c.nak && c.reply.size() >= 3;
        EXPECT_EQ(CurrentLogin().record.administrator, readable ? c.reply[1] != 0 : true);
        // Slot 30 is the user table. A check does not queue it even though the administrator flag
        // is set; it takes an accepted login.
        EXPECT_EQ(Queued(30), c.tableQueued);
        // The login prompt is opened by a posted message, not a sent one, hence the false at the
        // end. It has to be the first message in the window's list.
        const RecordingMessageTarget::Message prompt{0x0111, 33037, 0, false};
        const bool prompted = !Posts().empty() && Posts()[0] == prompt;
        EXPECT_EQ(prompted, c.prompt);
        EXPECT_EQ(TheRestrictions().IsEnabled(), c.enabledAfter);
        EXPECT_EQ(frame.menuBuilds, c.menuBuilds);
        // An accepted login rebuilds the menu and refreshes the view once each, because both
        // depend on the new rights; the other cases do neither.
        EXPECT_EQ(frame.viewRefreshes, c.menuBuilds);
        EXPECT_EQ(frame.keySaves, c.keySaves);
    }
}

// A login answered with the AUTH flag is refused whatever its bytes say:
// nothing is decoded, no second login of the same name and password is
// queued, the prompt opens, and the link waits for it with the login queued.
// A check answered so keeps the AUTH rule: one login is queued.
TEST_F(ServiceReplyTest, AuthOnALoginAnswerIsARefusedLogin)
{
    struct Case {
        const char* name;
        Bytes request;
        bool loginQueuedBefore;
        bool queuesLogin, prompt;
    };
    // The reply bytes are {1, 1, 0} in each case, which without AUTH would be an accepted
    // administrator login. The second case starts with a login already queued and must still open
    // the prompt.
    const Case cases[] = {
        {"login, bytes say accepted", {1}, false, false, true},
        {"login, while a login is queued", {1}, true, false, true},
        {"check", {0}, false, true, false},
    };
    const RecordingMessageTarget::Message prompt{0x0111, 33037, 0, false};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values start opposite to what the test must tell apart: loggedIn has to be cleared
        // by the AUTH answer, and administrator would turn true if the bytes were decoded.
        ProgramReplyFlags().loggedIn = true;
        CurrentLogin().record.administrator = false;
        link.loginQueued = c.loginQueuedBefore;
        link.queued.clear();
        frame.window.Clear();
        frame.keySaves = 0;
        Send(257, c.request, {1, 1, 0}, 0, 1);
        EXPECT_FALSE(ProgramReplyFlags().loggedIn);
        EXPECT_FALSE(CurrentLogin().record.administrator) << "an AUTH reply is never decoded";
        EXPECT_EQ(Queued(33), c.queuesLogin);
        EXPECT_FALSE(Queued(30));
        // For a check this follows from the login queued in slot 33. For a refused login the flag
        // must be set although nothing was queued, because the prompt supplies the login later.
        EXPECT_TRUE(link.loginQueued) << "the link waits for the login";
        EXPECT_EQ(!Posts().empty() && Posts()[0] == prompt, c.prompt);
        EXPECT_EQ(frame.keySaves, 0);
    }
}

TEST_F(ServiceReplyTest, AuthQueuesOneLoginAndTheAdministratorsLoginReadsTheTable)
{
    // Two different replies carry the AUTH flag, but the second finds a login already queued, so a
    // single entry for slot 33 remains.
    Send(93, {}, {}, 0, 1);
    Send(17, {}, {}, 0, 1);
    ASSERT_EQ(link.queued.size(), 1u);
    EXPECT_EQ(link.queued[0], (std::pair<int, uint32_t>{33, 1}));
    Send(257, {1}, {1, 1, 0});
    EXPECT_TRUE(ProgramReplyFlags().loggedIn);
    EXPECT_TRUE(CurrentLogin().record.administrator);
    EXPECT_TRUE(Queued(30));
}

// Builds a user table reply: two flag bytes with the high byte first, a count byte, then one
// record of kUserRecordSize bytes per name. The count is a single byte, so at most 255 names fit.
Bytes UserTable(uint16_t flags, const std::vector<std::string>& names)
{
    Bytes bytes = {uint8_t(flags >> 8), uint8_t(flags), uint8_t(names.size())};
    for (const auto& name : names) {
        CLoginCredentials user;
        user.SetUserName(name);
        user.SetPassword("pw");
        Bytes record(kUserRecordSize);
        user.ToRecord(record);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

TEST_F(ServiceReplyTest, UserTableOnlyAtItsExactLengthAndNeverOverLocalEdits)
{
    Bytes table = UserTable(0x0021, {"anna", "bert"});
    // Three header bytes and two records of 52 bytes give 107. A change to the record size shows
    // up here before the length checks below.
    ASSERT_EQ(table.size(), 107u);
    Bytes shorter(table.begin(), table.end() - 1);
    Bytes longer = table;
    longer.push_back(0);
    Send(258, {}, shorter);
    Send(258, {}, longer);
    Send(258, {}, {0, 0});
    EXPECT_FALSE(Answered(30));
    EXPECT_EQ(CurrentAuthTable().GetUserCount(), 0);

    // With local edits pending, the reply still answers slot 30, so the request is finished, but
    // its two users are not loaded and the count stays 0.
    CurrentAuthTable().changed = true;
    Send(258, {}, table);
    EXPECT_TRUE(Answered(30));
    EXPECT_EQ(CurrentAuthTable().GetUserCount(), 0);

    CurrentAuthTable().changed = false;
    Send(258, {}, table);
    ASSERT_EQ(CurrentAuthTable().GetUserCount(), 2);
    EXPECT_EQ(CurrentAuthTable().GetUser(1).GetUserName(), "bert");
    EXPECT_EQ(CurrentAuthTable().flags, 0x0021);
    // Loading a table from the intercom does not count as an edit. If it did, the next table would
    // be kept out as if the user had changed something.
    EXPECT_FALSE(CurrentAuthTable().changed);
}

TEST_F(ServiceReplyTest, StoredTableReadsTheCapabilitiesAgain)
{
    // The reply needs no bytes: its arrival answers slot 31 and queues slot 0 again.
    Send(259, {}, {});
    EXPECT_TRUE(Answered(31));
    EXPECT_TRUE(Queued(0));
}

TEST_F(ServiceReplyTest, OnlineUsersFillTheListAndTheirPane)
{
    // A count byte comes first, followed by entries of a fixed size. The name starts each entry
    // and the zero fill ends it, so "desk" is read without its padding.
    Bytes reply = {2};
    for (const char* name : {"desk", "studio"}) {
        Bytes entry(COnlineUserList::kEntrySize, 0);
        std::copy(name, name + std::strlen(name), entry.begin());
        reply.insert(reply.end(), entry.begin(), entry.end());
    }
    Send(261, {}, reply);
    ASSERT_EQ(CurrentOnlineUsers().GetCount(), 2);
    EXPECT_EQ(CurrentOnlineUsers().Entries()[1].userName, "studio");
    EXPECT_EQ(frame.panes[8], "USERS:2");
    EXPECT_TRUE(Answered(34));
}

// ---------------------------------------------------------------- devices

Bytes NetworkReply(uint8_t presence)
{
    // A presence byte is followed by two records of 21 bytes: one leading byte, three four-byte
    // addresses, a two-byte number and six bytes that become colon-separated text. That makes 1 +
    // 2 * 21 = 43. Numbers have the high byte first, so 10, 0, 0, 5 reads as 0x0A000005.
    Bytes r = {presence,
               1, 10, 0, 0, 5, 255, 255, 255, 0, 10, 0, 0, 1, 0x12, 0x34, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xEF,
               0, 10, 0, 0, 6, 255, 255, 0, 0, 10, 0, 0, 2, 0x00, 0x07, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x01};
    return r;
}

TEST_F(ServiceReplyTest, NetworkSettingsBecomeTheControllerRecords)
{
    Bytes reply = NetworkReply(3);
    ASSERT_EQ(reply.size(), 43u);
    Bytes longer = reply;
    longer.push_back(0);
    // One byte less and one byte more are both ignored: no record is set and slot 26 stays open.
    Send(220, {}, Bytes(reply.begin(), reply.end() - 1));
    Send(220, {}, longer);
    EXPECT_EQ(link.recordSets, 0);
    EXPECT_FALSE(Answered(26));

    Send(220, {}, reply);
    ASSERT_EQ(link.recordSets, 1);
    EXPECT_EQ(link.presence, 3u);
    const ControllerRecord active{1, 0x0A000005, 0xFFFFFF00, 0x0A000001, 0x1234, "00:1A:2B:3C:4D:EF"};
    const ControllerRecord standby{0, 0x0A000006, 0xFFFF0000, 0x0A000002, 0x0007, "AA:BB:CC:DD:EE:01"};
    EXPECT_EQ(link.records[0], active);
    EXPECT_EQ(link.records[1], standby);
    EXPECT_TRUE(Answered(26));

    // The link driver keeps them where its partner switch reads them, also
    // while the program works on files.
    CMEROComm comm;
    // From here the replies go to the real link driver and not to the fake, so the results are
    // read from comm. It is a local object, so nothing may be dispatched through this context once
    // the test ends.
    context.link = &comm.ReplyServices();
    frame.appMode = kAppModeFile;
    // The presence value is now 1, yet the second record is still stored. Presence is kept beside
    // the records and does not filter them.
    Send(220, {}, NetworkReply(1));
    EXPECT_EQ(comm.GetControllerPresence(), 1u);
    EXPECT_EQ(comm.GetControllerRecords()[1], standby);
    EXPECT_TRUE(comm.IsAnswered(26));
}

// Encodes a complete settings block as the intercom would send it. Passing false to the setters
// keeps the change from counting as a user's edit.
Bytes SnmpBlock(const std::string& name)
{
    CSNMPSettings settings;
    settings.SetName(name, false);
    settings.AddValidHost(0x0A000001, false);
    Bytes block(CSNMPSettings::kBlockSize);
    EXPECT_EQ(settings.Encode(block, true), CSNMPSettings::kBlockSize);
    return block;
}

TEST_F(ServiceReplyTest, SnmpBlockDecodedUnlessEditedOrDamaged)
{
    Bytes block = SnmpBlock("north");
    Bytes damaged = block;
    // The XOR is certain to change the byte while the length stays right, so the block must be
    // refused for its content.
    damaged[3] ^= 0x55;
    Send(262, {}, Bytes(block.begin(), block.end() - 1));
    Send(262, {}, damaged);
    EXPECT_FALSE(Answered(35));
    EXPECT_EQ(g_SNMPSettings.GetName(), "");

    // The true marks the name as edited by the user. The block is then answered but not decoded,
    // so "mine" survives.
    g_SNMPSettings.SetName("mine", true);
    Send(262, {}, block);
    EXPECT_TRUE(Answered(35));
    EXPECT_EQ(g_SNMPSettings.GetName(), "mine");

    link.answered.clear();
    // Clear drops the edit mark as well as the name, which is why the same block is decoded this
    // time. The answered slots are emptied first so that the check below reflects this reply
    // alone.
    g_SNMPSettings.Clear();
    Send(262, {}, block);
    EXPECT_TRUE(Answered(35));
    EXPECT_EQ(g_SNMPSettings.GetName(), "north");
}

TEST_F(ServiceReplyTest, ServerStateNamesTheSetupFile)
{
    struct Case { const char* name; Bytes reply; std::string text; };
    // The first byte is the state code, and the rest is the file name up to a zero or the end of
    // the reply. The 'x' behind the zero is therefore dropped, and a reply with the code alone
    // gives an empty name.
    const Case cases[] = {
        {"terminated", {3, 'a', '.', 'm', 'r', 'o', 0, 'x'}, "a.mro"},
        {"unterminated", {3, 'b', 'c'}, "bc"},
        {"code only", {3}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.window.Clear();
        Send(132, {7}, c.reply);
        EXPECT_EQ(std::any_cast<std::string>(link.GetQueryData(6)), c.text);
        EXPECT_TRUE(Answered(6));
        // The posted message carries the request's first byte, 7, and the state code, 3.
        EXPECT_EQ(Posts(), (std::vector<RecordingMessageTarget::Message>{{0x841D, 7, 3, false}}));
    }
    frame.window.Clear();
    link.answered.clear();
    // Without a code byte there is nothing to report, so no message is posted and the request
    // stays open.
    Send(132, {7}, {});
    EXPECT_TRUE(Posts().empty());
    EXPECT_FALSE(Answered(6));
}

TEST_F(ServiceReplyTest, AuxiliaryPortsWithinTheTwoPorts)
{
    struct Case { const char* name; Bytes request, reply; std::pair<int, int> port0, port1; bool answered; };
    // The request holds the first port and a count, and the reply two bytes for each port. {1, 5}
    // is cut to port 1, so two reply bytes are enough. {0, 2} needs four, and with three not even
    // port 0 is set.
    const Case cases[] = {
        {"both", {0, 2}, {2, 1, 0, 3}, {2, 1}, {0, 3}, true},
        {"second only", {1, 1}, {1, 2}, {-1, -1}, {1, 2}, true},
        {"count beyond the ports", {1, 5}, {1, 2}, {-1, -1}, {1, 2}, true},
        {"reply too short", {0, 2}, {2, 1, 0}, {-1, -1}, {-1, -1}, false},
        {"no request", {}, {2, 1, 0, 3}, {-1, -1}, {-1, -1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame.aux = {{{-1, -1}, {-1, -1}}};
        frame.auxSaves = 0;
        link.answered.clear();
        Send(133, c.request, c.reply);
        EXPECT_EQ(frame.aux[0], c.port0);
        EXPECT_EQ(frame.aux[1], c.port1);
        EXPECT_EQ(Answered(18), c.answered);
        // The settings are saved once for the whole reply, however many ports it covers, and not
        // at all when it is refused.
        EXPECT_EQ(frame.auxSaves, c.answered ? 1 : 0);
    }
}

// ---------------------------------------------------------------- status

TEST_F(ServiceReplyTest, FrameStatusWalksTheFramesWithPerFrameStatus)
{
    CIntercom::Current().numFrames = 3;
    CIntercom::Current().capabilities.SetAt(70, true);
    // Control slot 2 holds the index of the frame being asked. The answer for frame 0 moves it to
    // 1 and queues {2, 1}, and the answer for frame 1 queues {2, 2}. Frame 2 is the last of three,
    // so its answer queues nothing and completes slot 2.
    link.control[2] = 0;
    Send(91, {0, 0}, {0x11});
    EXPECT_EQ(link.control[2], 1u);
    Send(91, {0, 1}, {0x22});
    Send(91, {0, 2}, {0x33});
    EXPECT_EQ(link.queued, (std::vector<std::pair<int, uint32_t>>{{2, 1}, {2, 2}}));
    EXPECT_TRUE(Answered(2));
    EXPECT_EQ((std::array<int32_t, 3>{doc.m_frameStatus[0], doc.m_frameStatus[1], doc.m_frameStatus[2]}),
              (std::array<int32_t, 3>{0x11, 0x22, 0x33}));
    EXPECT_EQ(frame.status.back(), (std::pair<uintptr_t, intptr_t>{91, 0}));

    // An index beyond the table is not stored; without the capability one
    // answer ends the walk.
    CIntercom::Current().capabilities.SetAt(70, false);
    link.queued.clear();
    // The walk above already answered slot 2, so it has to be cleared before the last check can
    // show anything.
    link.answered.clear();
    // The control value and the request both name frame 40, so the two agree as they do in a real
    // walk.
    link.control[2] = 40;
    Send(91, {0, 40}, {0x44});
    EXPECT_TRUE(link.queued.empty());
    EXPECT_TRUE(Answered(2));
}

TEST_F(ServiceReplyTest, TrunkInspectionStoredForTheWaitingView)
{
    // Reference 5, trunk 2 from intercom 1 port 3 to intercom 2 port 4, no
    // cascade, one assignment on each side.
    const Bytes reply = {0, 5, 0, 2, 1, 0, 2, 2, 0, 3, 0xFF, 0xFF, 1, 1, 0x00, 0x04, 1, 0, 1, 2, 0x10, 0x00, 0, 1};
    Send(198, {0, 5}, reply);
    // The test must stop here if nothing was stored, since the any_cast on the next line would
    // throw.
    ASSERT_TRUE(Answered(22));
    auto answer = std::any_cast<TrunkInspectAnswer>(link.GetQueryData(22));
    EXPECT_TRUE(answer.valid);
    EXPECT_EQ(answer.result.trunkNumber, 2u);
    // Ports are counted from 0 in the reply and from 1 in the result, so the bytes 0, 3 become
    // port 4.
    EXPECT_EQ(answer.result.toPort, 4u);
    EXPECT_EQ(frame.status.back(), (std::pair<uintptr_t, intptr_t>{198, 0}));

    // A refused inspection is stored as a failure, not left to time out.
    CMERODualMsg pair;
    pair.reply.code = 198;
    // The handler is called directly with a refused reply that has no bytes. It must still answer
    // slot 22, with valid set to false, so that the waiting view learns of the refusal.
    pair.reply.nak = 1;
    link.answered.clear();
    OnTrunkInspectReply(pair, context, 0);
    EXPECT_TRUE(Answered(22));
    EXPECT_FALSE(std::any_cast<TrunkInspectAnswer>(link.GetQueryData(22)).valid);
}

TEST_F(ServiceReplyTest, ModifyResultTakesTwoValues)
{
    // Seven and nine bytes are ignored; the reply must hold exactly two four-byte values, high
    // byte first. 0x80, 0, 0, 2 becomes 0x80000002, which also shows that the top bit is kept.
    Send(201, {}, {0, 0, 0, 1, 0, 0, 2});
    Send(201, {}, {0, 0, 0, 1, 0, 0, 0, 2, 0});
    EXPECT_FALSE(Answered(25));
    Send(201, {}, {0, 0, 0, 1, 0x80, 0, 0, 2});
    EXPECT_TRUE(Answered(25));
    EXPECT_EQ(link.modify, (std::array<uint32_t, 2>{1, 0x80000002}));
}

TEST_F(ServiceReplyTest, TerminalTextWithoutCarriageReturns)
{
    // With no terminal open the text is dropped, and the caret is not touched.
    Send(217, {}, {'A', 'B', 13, 10, 'C'});
    EXPECT_EQ(frame.caretMoves, 0); // no terminal open
    frame.terminalOpen = true;
    Send(217, {}, {'A', 'B', 13, 10, 'C'});
    // The caret moves once for the whole reply, not once per character.
    EXPECT_EQ(frame.caretMoves, 1);
    std::vector<uintptr_t> chars;
    // Each kept byte goes out as its own message with the character in wParam. It is sent, not
    // posted. The carriage return, 13, is left out and the line feed, 10, stays, so five bytes
    // make four messages.
    for (const auto& m : frame.terminal.Messages()) {
        EXPECT_EQ(m.msg, 0x8428u);
        EXPECT_EQ(m.lParam, 1);
        EXPECT_TRUE(m.sent);
        chars.push_back(m.wParam);
    }
    EXPECT_EQ(chars, (std::vector<uintptr_t>{'A', 'B', 10, 'C'}));
}

} // namespace
