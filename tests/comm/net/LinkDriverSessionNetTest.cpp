// The link driver over a pseudo-terminal and over UDP on 127.0.0.1 against
// the intercom emulator: a whole transfer session and its outcomes, the
// reply checks (stray numbers, refusals repeated, the slow code-82 answer)
// and the fall-back after five unanswered resends.

#include <gtest/gtest.h>

#include "DriverWindow.h"
#include "ScriptedPrompt.h"
#include "emulator/IntercomEmulator.h"

namespace {

using namespace std::chrono_literals;

// The code of the network link's poll: a framed connect byte.
constexpr int kNetworkPollCode = 219;

// One intercom on a pseudo-terminal (the link driver on its slave side) or
// on UDP.
struct PtyRig {
    explicit PtyRig(bool udp = false) : udp(udp)
    {
        std::string error;
        started = udp ? emu.StartUdp(0, &error) : emu.StartPty(&error);
        EXPECT_TRUE(started) << error;
        if (udp) {
            WriteLinkSettings("NET", "COM1", "127.0.0.1");
            driver.SetRemoteUdpPort(emu.Port());
        } else {
            WriteLinkSettings("", emu.SlavePath(), "");
        }
        driver.SetTimings(ShortLinkTimings());
        driver.SetPairHandler([this](const CDualMessage& pair) {
            handled.push_back(pair.reply.code);
            return true;
        });
        driver.LoadConnectionSettings();
    }
    ~PtyRig() { driver.Close(); }

    // Connects; the configuration counts as confirmed, so the link runs its
    // normal scheduling from here.
    bool Connect(bool confirmed = true)
    {
        if (!started || !driver.OpenConnection(window.Target()) || !window.PumpUntilState(kStateOnline))
            return false;
        if (confirmed)
            driver.ReplyServices().ConfirmConfiguration();
        emu.ClearReceived();
        return true;
    }

    // The framed requests, the network link's polls left out.
    std::vector<int> FramedCodes() const
    {
        std::vector<int> codes;
        for (const auto& f : emu.ReceivedFrames())
            if (!udp || f.code != kNetworkPollCode)
                codes.push_back(f.code);
        return codes;
    }
    // Polls the intercom received: connect bytes on a serial line, framed
    // connect bytes on the network.
    int Polls() const { return udp ? int(emu.ReceivedFrames(kNetworkPollCode).size()) : emu.Stats().rawBytes; }

    bool udp;
    IntercomEmulator emu;
    bool started = false;
    CMEROComm driver;
    DriverWindow window{driver};
    std::vector<int> handled; // reply codes handed to the reply handling
};

std::unique_ptr<CSendAll> Transfer(std::vector<CMessage> messages)
{
    return std::make_unique<HandMadeTransfer>(std::move(messages));
}

class LinkDriverSession : public ::testing::TestWithParam<bool> {};

TEST_P(LinkDriverSession, WholeTransferCommitsTheWritesAndReleasesControl)
{
    PtyRig rig(GetParam());
    ASSERT_TRUE(rig.Connect());
    rig.emu.SetCommitOutcome(2, 0); // busy twice, then done
    ASSERT_TRUE(rig.driver.BeginSession(Transfer({HandMade(10, {1, 2, 3}), HandMade(58, {4, 0xDA, 5})})));
    ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.window.Posted(Msg::BulkDone); }));
    EXPECT_FALSE(rig.window.Posted(Msg::BulkFailed));
    EXPECT_EQ(rig.driver.GetState(), kStateOnline);
    const std::vector<int> expected = {46, 4, 10, 58, 3, 56, 56, 56, 47};
    EXPECT_EQ(rig.FramedCodes(), expected);
    const std::vector<EmuWrite> writes = {{10, {1, 2, 3}}, {58, {4, 0xDA, 5}}};
    EXPECT_EQ(rig.emu.AppliedWrites(), writes);
    EXPECT_FALSE(rig.emu.HasExclusiveControl());
    // Polls go on once the transfer is over.
    const int polls = rig.Polls();
    EXPECT_TRUE(rig.window.PumpUntil([&] { return rig.Polls() > polls + 1; }));
}

// Until the reply handling confirms the intercom's configuration only the
// start-up requests and polls go out; the confirmation starts the reading.
TEST(LinkDriverStartup, DataIsReadOnceTheConfigurationIsConfirmed)
{
    PtyRig rig;
    ASSERT_TRUE(rig.driver.CreateRequestManagers());
    ASSERT_TRUE(rig.Connect(false));
    EXPECT_TRUE(rig.driver.IsStartup());
    ASSERT_TRUE(rig.driver.RequestItem(0, 0)); // code 7
    const int hellos = rig.emu.Stats().hellos;
    ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.emu.Stats().hellos >= hellos + 3; }));
    EXPECT_TRUE(rig.emu.ReceivedFrames(7).empty());
    rig.driver.ReplyServices().ConfirmConfiguration();
    EXPECT_FALSE(rig.driver.IsStartup());
    EXPECT_TRUE(rig.window.PumpUntil([&] { return rig.emu.ReceivedFrames(7).size() == 1; }));
}

TEST_P(LinkDriverSession, TransferOutcomes)
{
    struct Case {
        const char* name;
        std::function<void(IntercomEmulator&)> setup;
        int retryAnswer;        // to the exclusive control question
        std::vector<int> codes; // framed codes the intercom receives
        intptr_t failure;       // lParam of 0x8503; 0 none
        bool done;              // 0x8505 posted
        size_t writes;          // writes taken into effect
    };
    const std::vector<int> full = {46, 4, 10, 3, 56, 47};
    const Case cases[] = {
        {"exclusive control denied, retried", [](IntercomEmulator& e) { e.DenyExclusiveControl(1); }, 1,
         {46, 46, 4, 10, 3, 56, 47}, 0, true, 1},
        {"exclusive control denied, cancelled", [](IntercomEmulator& e) { e.DenyExclusiveControl(1); }, 0, {46}, 0,
         false, 0},
        {"CTRL ends the transfer", [](IntercomEmulator& e) { e.AddFault(EmuFault(EmuFaultKind::Ctrl, 10)); }, 1,
         {46, 4, 10}, 4789, false, 0},
        {"finish status 1 is done", [](IntercomEmulator& e) { e.SetCommitOutcome(0, 1); }, 1, full, 0, true, 1},
        {"finish status 2 is an EEPROM failure", [](IntercomEmulator& e) { e.SetCommitOutcome(0, 2); }, 1, full,
         4791, true, 1},
        {"finish status of two bytes is unexpected",
         [](IntercomEmulator& e) { e.SetHandler(56, [](EmuSetupStore&, const EmuFrame&) { return EmuAnswer{{0, 0}}; }); },
         1, full, 4790, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        PtyRig rig(GetParam());
        int asked = 0;
        bool cancelled = false;
        LinkFrameHooks hooks;
        hooks.askExclusiveRetry = [&] { return ++asked == 1 ? c.retryAnswer : 1; };
        hooks.cancelTransferDialog = [&] { cancelled = true; };
        rig.driver.SetFrameHooks(hooks);
        ASSERT_TRUE(rig.Connect());
        c.setup(rig.emu);
        ASSERT_TRUE(rig.driver.BeginSession(Transfer({HandMade(10, {7, 7})})));
        ASSERT_TRUE(rig.window.PumpUntil([&] {
            const bool ended = c.done ? rig.window.Posted(Msg::BulkDone)
                                      : (c.failure ? rig.window.Posted(Msg::BulkFailed) : cancelled);
            return ended && rig.driver.GetState() == kStateOnline;
        }));
        EXPECT_EQ(rig.FramedCodes(), c.codes);
        EXPECT_EQ(rig.window.Count(Msg::BulkFailed), c.failure ? 1u : 0u);
        if (c.failure) {
            EXPECT_TRUE(rig.window.Posted(Msg::BulkFailed, {}, c.failure));
        }
        EXPECT_EQ(rig.emu.AppliedWrites(), std::vector<EmuWrite>(c.writes, EmuWrite{10, {7, 7}}));
        EXPECT_EQ(cancelled, c.retryAnswer != 1);
        // The box of a lost exclusive control, and only then.
        const bool lostBox = c.failure == 4789;
        ASSERT_EQ(prompt.asked.size(), lostBox ? 1u : 0u);
        if (lostBox) {
            EXPECT_EQ(prompt.asked[0].text, "Exclusive control not found; this operation cannot continue.");
        }
    }
}

TEST(LinkDriverVerify, ReplyWithAnotherNumberIsReadPastAndTheRequestResent)
{
    PtyRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.emu.AddFault(EmuFault(EmuFaultKind::WrongNumber, 93));
    rig.driver.SetControlRequest(0, 0, true); // code 93
    ASSERT_TRUE(rig.window.PumpUntil([&] { return std::count(rig.handled.begin(), rig.handled.end(), 93) == 1; }));
    EXPECT_EQ(rig.emu.ReceivedFrames(93).size(), 2u);
    EXPECT_EQ(rig.driver.GetState(), kStateOnline);
}

TEST(LinkDriverVerify, RefusalIsRepeatedFiftyTimesThenTheFrameDecides)
{
    PtyRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.emu.AddFault(EmuFault(EmuFaultKind::Nak, 93).Count(1000));
    rig.window.questionAnswer = 0; // done: take the refusal
    rig.driver.SetControlRequest(0, 0, true);
    ASSERT_TRUE(rig.window.PumpUntil([&] { return std::count(rig.handled.begin(), rig.handled.end(), 93) == 1; }));
    EXPECT_EQ(rig.emu.ReceivedFrames(93).size(), size_t(1 + CACVerify::kNakRepeats));
    EXPECT_EQ(rig.window.Count(Msg::LinkRefused, 93, 1), 1u);
    EXPECT_EQ(rig.window.Count(Msg::LinkLamps, kLampReadFailed, 0), size_t(CACVerify::kNakRepeats));
    EXPECT_EQ(rig.driver.GetState(), kStateOnline);

    // A refusal that is itself an answer (a denied exclusive control) is not
    // repeated: it goes to its handler at once.
    rig.emu.ClearFaults();
    rig.emu.ClearReceived();
    rig.emu.DenyExclusiveControl(1);
    LinkFrameHooks hooks;
    hooks.askExclusiveRetry = [] { return 0; };
    rig.driver.SetFrameHooks(hooks);
    ASSERT_TRUE(rig.driver.BeginSession(Transfer({HandMade(10, {1})})));
    ASSERT_TRUE(rig.window.PumpUntil([&] { return std::count(rig.handled.begin(), rig.handled.end(), 46) == 1; }));
    EXPECT_EQ(rig.emu.ReceivedFrames(46).size(), 1u);
}

// The intercom may take longer than one read time-out over code 82; its
// reply is waited for rather than the request sent twice.
TEST(LinkDriverVerify, SlowAnswerOfCode82IsWaitedFor)
{
    struct Case { int code; size_t sent; };
    const Case cases[] = {{82, 1}, {10, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        PtyRig rig;
        ASSERT_TRUE(rig.Connect());
        rig.emu.AddFault(EmuFault(EmuFaultKind::Delay, c.code));
        ASSERT_TRUE(rig.driver.BeginSession(Transfer({HandMade(c.code, {1, 2})})));
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.window.Posted(Msg::BulkDone); }));
        EXPECT_EQ(rig.emu.ReceivedFrames(c.code).size(), c.sent);
        EXPECT_FALSE(rig.window.Posted(Msg::BulkFailed));
    }
}

// Five resends without an answer: the serial link connects again (state 1)
// and stays open; a running transfer is reported lost.
TEST(LinkDriverError, SerialLinkFallsBackToConnecting)
{
    struct Case { const char* name; bool transfer; };
    const Case cases[] = {{"idle: polls unanswered", false}, {"transfer: a write unanswered", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRig rig;
        ASSERT_TRUE(rig.Connect());
        if (c.transfer) {
            rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 10).Count(6));
            ASSERT_TRUE(rig.driver.BeginSession(Transfer({HandMade(10, {1})})));
        } else {
            rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuRawByteCode).Count(6));
        }
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.window.Posted(Msg::LinkRefused, kStateConnect, 0); }, 60s));
        EXPECT_TRUE(rig.driver.IsOpen());
        if (c.transfer) {
            EXPECT_EQ(rig.emu.ReceivedFrames(10).size(), 6u);
            EXPECT_TRUE(rig.window.Posted(Msg::BulkFailed, uintptr_t(intptr_t(LINK_TIMEOUT)), 4915));
        } else {
            EXPECT_FALSE(rig.window.Posted(Msg::BulkFailed));
        }
        // The connect byte is answered again: back online, no transfer left.
        const int hellos = rig.emu.Stats().hellos;
        EXPECT_TRUE(rig.window.PumpUntil(
            [&] { return rig.driver.GetState() == kStateOnline && rig.emu.Stats().hellos > hellos; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LinkDriverSession, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Udp" : "Pty"; });

} // namespace
