// The link driver's choice of the next message, asked directly (no worker):
// the fixed order of control, control slots, search, data by priority,
// background alphas and polls, and the rules that send nothing at all.

#include <gtest/gtest.h>

#include <set>

#include "RecordingMessageTarget.h"
#include "comm/MEROComm.h"
#include "comm/MsgFrame.h"
#include "platform/WindowMessages.h"
#include "platform/Profile.h"

namespace {

// Derives from the driver to reach its protected state and owner, so that a test can put it in a
// link state without opening a link.
class ScheduledDriver : public CMEROComm {
public:
    void Force(int state, bool open = true, bool transfer = false)
    {
        // The three fields are set under one lock, so that a reader holding the lock never sees a
        // mix of old and new state.
        std::lock_guard guard(m_stateLock);
        m_state = state;
        m_open = open;
        m_transfer = transfer;
    }
    void SetOwner(MessageTarget* owner) { m_owner = owner; }
};

struct Step {
    int code;
    int result;
};

// Asks for one message and reports its code, or -1 when there is nothing, as the message then has
// no meaning. Each call moves the driver on: the request it serves is used up, so the order of
// calls in a test matters.
Step Next(ScheduledDriver& d)
{
    CMessage m;
    const int r = d.NextMessage(m);
    return {r == kNextNothing ? -1 : m.code, r};
}

TEST(SchedulingTables, ListsAreDisjointAndCoverEverySlot)
{
    std::set<int> seen;
    for (int s : PriorityList())
        EXPECT_TRUE(seen.insert(s).second) << "twice: " << s;
    std::set<int> background;
    for (int s : BackgroundList()) {
        EXPECT_TRUE(seen.insert(s).second) << "twice: " << s;
        background.insert(s);
    }
    // Both lists went into one set without a duplicate. With kManagerSlots entries, the lowest 0
    // and the highest kManagerSlots - 1, each slot is in exactly one list.
    EXPECT_EQ(seen.size(), size_t(kManagerSlots));
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), kManagerSlots - 1);
    EXPECT_EQ(CMEROComm::SkipSet().size(), 37u);
    for (int s : CMEROComm::SkipSet())
        EXPECT_TRUE(background.count(s)) << "skip slot outside the background list: " << s;
}

// Gives each test a driver that is online, past start-up and has its request managers, with a
// recording target in place of the window.
class SchedulingOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver.SetOwner(&window);
        // The managers must exist before a test can request items, so a failure here ends the
        // test.
        ASSERT_TRUE(driver.CreateRequestManagers());
        driver.SetStartup(false);
        driver.Force(kStateOnline);
    }
    // Declared before the driver, and so destroyed after it, because the driver keeps a pointer to
    // it.
    RecordingMessageTarget window;
    ScheduledDriver driver;
};

TEST_F(SchedulingOrder, ServesControlSearchPriorityBackgroundThenPolls)
{
    // The requests are made in the reverse of the order in which they are served, so the result
    // cannot come from the order of arrival.
    ASSERT_TRUE(driver.RequestItem(0, 6));   // background: port alphas
    ASSERT_TRUE(driver.RequestItem(4, 0));   // priority: keypanel data
    driver.SetControlRequest(3, 0, true);    // control slot: code 96
    driver.SetSearchRequest();               // code 41

    const Step expected[] = {
        {96, kNextFramed},
        {41, kNextFramed},
        {7, kNextFramed},
        {9, kNextFramed},
        {0, kNextUnframedAtOnce}, // the first poll after a request goes at once
        {0, kNextUnframedPoll},   // later polls wait for the period
        {0, kNextUnframedPoll},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Step s = Next(driver);
        EXPECT_EQ(s.code, expected[i].code);
        EXPECT_EQ(s.result, expected[i].result);
    }
}

TEST_F(SchedulingOrder, HigherPriorityMarkIsServedNextWhileBackgroundDrains)
{
    // The items take more than one message of code 9, so some are still waiting when slot 230 is
    // marked. Code 103 goes in between and the background slot then carries on. The list a slot is
    // in decides this, not its number.
    ASSERT_TRUE(driver.RequestItemsUpTo(100, 6));
    EXPECT_EQ(Next(driver).code, 9);
    ASSERT_TRUE(driver.RequestItem(2, 230));
    EXPECT_EQ(Next(driver).code, 103);
    EXPECT_EQ(Next(driver).code, 9);
}

TEST_F(SchedulingOrder, NothingAtAllWhileRepliesWaitForTheWindowThread)
{
    ASSERT_TRUE(driver.RequestItem(0, 0));
    CDualMessage pair;
    pair.request.code = 7;
    pair.reply.code = 7;
    // The received pair now waits for the window thread. Until ProcessReceived takes it, the
    // driver holds back even though slot 0 has a request.
    driver.OnMessageReceived(pair);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Next(driver).result, kNextNothing) << "not even a poll";
    EXPECT_EQ(driver.ProcessReceived(0, kAllPairs), 1);
    EXPECT_EQ(Next(driver).code, 7);
}

TEST_F(SchedulingOrder, NoPollAndNoDataDuringATransfer)
{
    ASSERT_TRUE(driver.RequestItem(0, 0));
    driver.SetControlRequest(3, 0, true);
    driver.Force(kStateSending, true, true);
    EXPECT_EQ(Next(driver).result, kNextNothing);
    // The control request is held back, not dropped, so it can still go after the transfer.
    EXPECT_TRUE(driver.IsControlPending(3));
}

TEST_F(SchedulingOrder, StartupSendsOnlyStartupSlotsAndImmediatePolls)
{
    driver.SetStartup(true);
    ASSERT_TRUE(driver.RequestItem(0, 0));
    // Slot 0 is marked before slot 6, yet code 132 must come before 93: start-up has an order of
    // its own. The request for item data and the control slot outside start-up both wait.
    driver.SetControlRequest(0, 0, true); // 93
    driver.SetControlRequest(6, 0, true); // 132, first in the start-up order
    driver.SetControlRequest(1, 0, true); // 40, not a start-up slot
    EXPECT_EQ(Next(driver).code, 132);
    EXPECT_EQ(Next(driver).code, 93);
    const Step poll = Next(driver);
    EXPECT_EQ(poll.code, 0);
    EXPECT_EQ(poll.result, kNextUnframedAtOnce);
    EXPECT_TRUE(driver.IsControlPending(1));
}

TEST_F(SchedulingOrder, LoginWaitSendsOnlyTheLoginAndPolls)
{
    // This flag belongs to the whole program, so the test sets it at the start and puts it back at
    // the end for the tests that follow.
    ProgramReplyFlags().loggedIn = false;
    driver.SetLoginQueued(true);
    ASSERT_TRUE(driver.RequestItem(0, 0));
    driver.SetControlRequest(ControlSlot::kLogin, 0, true);
    EXPECT_EQ(Next(driver).code, 257);
    EXPECT_EQ(Next(driver).result, kNextUnframedAtOnce); // the poll right after it
    EXPECT_EQ(Next(driver).result, kNextUnframedPoll);
    // The first call after the login only ends the wait and returns nothing; ordinary requests are
    // served from the next call on.
    ProgramReplyFlags().loggedIn = true;
    EXPECT_EQ(Next(driver).result, kNextNothing); // leaves the wait
    EXPECT_FALSE(driver.IsLoginQueued());
    EXPECT_EQ(Next(driver).code, 7);
    ProgramReplyFlags().loggedIn = false;
}

TEST_F(SchedulingOrder, SetAllRequestsCoversSlotsUpTo229Only)
{
    driver.SetAllRequests(true);
    EXPECT_GT(driver.MessagesTotal(), 0u);
    // Slot 230 is the first one left out, while slot 0 shows that marking took place.
    EXPECT_EQ(driver.GetManager(230)->GetPendingCount(), 0u);
    EXPECT_GT(driver.GetManager(0)->GetPendingCount(), 0u);
    driver.SetAllRequests(false);
    EXPECT_EQ(driver.GetManager(0)->GetPendingCount(), 0u);
    EXPECT_EQ(driver.MessagesTotal(), 0u);
}

TEST_F(SchedulingOrder, QueueOperationsCheckTheItemNumber)
{
    struct Case { int n; bool marked; };
    const uint32_t count = driver.GetManager(59)->GetCount();
    const Case cases[] = {{0, false}, {1, true}, {int(count), true}, {int(count) + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // Cleared each time, or the mark of an earlier case would be counted in this one.
        driver.GetManager(59)->ClearAll();
        driver.QueueKeypanelTypeA(c.n);
        EXPECT_EQ(driver.GetManager(59)->GetPendingCount(), c.marked ? 1u : 0u);
    }
    // RequestItem counts items from 0, so count itself is already one too many, while
    // QueueKeypanelTypeA above counts from 1 and accepts it.
    EXPECT_FALSE(driver.RequestItem(count, 59));
}

TEST_F(SchedulingOrder, IfbSpecialListsMarkTheirOwnManager)
{
    const auto slots = driver.SlotsOfResourceType(14, 14);
    EXPECT_NE(std::find(slots.begin(), slots.end(), 97), slots.end());
    EXPECT_EQ(std::find(slots.begin(), slots.end(), 86), slots.end());
}

TEST(ConnectionSettings, DefaultsAreWrittenBackAndTheComPortMayNameTheLink)
{
    CMEROComm driver;
    const std::string section = IntercomSection("qorvix");
    DeleteProfileValue(section, "ComPort");
    driver.LoadConnectionSettings();
    // The fallback "?" tells a value that was never written from one written as an empty string,
    // which matters for ConnectionType below.
    EXPECT_EQ(ReadProfileString(section, "ComPort", "?"), "COM1");
    EXPECT_EQ(ReadProfileString(section, "BaudRate", "?"), "38400");
    EXPECT_EQ(ReadProfileString(section, "ConnectToPartner", "?"), "N");
    EXPECT_EQ(ReadProfileString(section, "ConnectionType", "?"), "");
    EXPECT_EQ(driver.GetConnectionType(), kConnSerial);
    EXPECT_EQ(driver.GetNetAddress(), kNoAddress);

    struct Case { const char* type; const char* port; int expected; };
    // The port names the link only while the type is empty, and in either case of letters. A type
    // that is given wins: "serial" with port "NET" stays serial, and "NUL" means no connection
    // even with a COM port.
    const Case cases[] = {
        {"", "net", kConnNetwork}, {"", "USB", kConnUsb}, {"NUL", "COM3", kConnNone},
        {"usb", "COM1", kConnUsb}, {"serial", "NET", kConnSerial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.port);
        WriteProfileString(section, "ConnectionType", c.type);
        WriteProfileString(section, "ComPort", c.port);
        driver.LoadConnectionSettings();
        EXPECT_EQ(driver.GetConnectionType(), c.expected);
    }
    EXPECT_EQ(CMEROComm::ResolveHost(""), kNoAddress);
    // The .invalid domain is reserved and never resolves, so the lookup fails on any network.
    EXPECT_EQ(CMEROComm::ResolveHost("no-such-host.invalid"), kNoAddress);
    // The profile outlives the driver, so the values are put back for later tests.
    WriteProfileString(section, "ConnectionType", "");
    WriteProfileString(section, "ComPort", "COM1");
}

} // namespace

namespace {

TEST(LinkVerify, RepliesThatBelongElsewhereAreReadPastAndRefusalsRepeated)
{
    CMEROComm driver;
    CACVerify verify(driver);
    // Only code 93 has its refusals repeated here; code 40 stands for those that are taken as they
    // are.
    verify.nakRepeated = [](int code) { return code == 93; };
    struct Case { const char* name; int reqCode, reqNumber, replyCode, replyNumber, nak, auth, expected; };
    const Case cases[] = {
        {"accepted", 93, 5, 93, 5, 0, 0, 0},
        {"other number", 93, 5, 93, 6, 0, 0, -1},
        {"auth always taken", 93, 5, 93, 6, 0, 1, 0},
        {"refused, repeated", 93, 5, 93, 5, 1, 0, 1},
        {"refused, not repeated", 40, 5, 40, 5, 1, 0, 0},
        {"NAK code 0 with another number is taken", 40, 5, 0, 9, 1, 0, 0},
        {"unframed byte", 0, 0, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDualMessage pair;
        pair.request.code = c.reqCode;
        pair.request.number = c.reqNumber;
        pair.reply.code = c.replyCode;
        pair.reply.number = c.replyNumber;
        pair.reply.nak = c.nak;
        pair.reply.auth = c.auth;
        // A result of 0 takes the reply, -1 reads past it and keeps waiting, and 1 sends the
        // request again.
        EXPECT_EQ(verify.OnEvent(pair), c.expected);
    }
    // A refusal is repeated 50 times in all, then the frame is asked.
    verify.nakRepeatsLeft = 1;
    CDualMessage pair;
    pair.request.code = pair.reply.code = 93;
    pair.reply.nak = 1;
    EXPECT_EQ(verify.OnEvent(pair), 1);
    EXPECT_EQ(verify.nakRepeatsLeft, 0);
    EXPECT_EQ(verify.OnEvent(pair), 0); // no link: the question answers 0
    EXPECT_EQ(verify.nakRepeatsLeft, CACVerify::kNakRepeats);
}

TEST(LinkControlBank, QueryDataOnlyForItsSlots)
{
    CMEROComm driver;
    // Slot 2 keeps no query data, and the value is dropped without an error; slot 8 keeps it.
    driver.SetQueryData(2, std::any(5));
    EXPECT_FALSE(driver.GetQueryData(2).has_value());
    driver.SetQueryData(8, std::any(5));
    EXPECT_EQ(std::any_cast<int>(driver.GetQueryData(8)), 5);
    // Both calls return false, yet text is waiting afterwards, so false alone does not mean that
    // nothing was queued.
    EXPECT_FALSE(driver.QueueTerminalChar('x', 51));
    EXPECT_FALSE(driver.QueueTerminalChar('y', 1));
    EXPECT_TRUE(driver.HasTerminalText());
}

} // namespace
