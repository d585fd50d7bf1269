// Send Changes end to end: the document's edits go through the send-all
// generator, the link driver and a real pseudo-terminal or UDP socket to the
// intercom emulator, which takes them at the commit; the document's changes
// are cleared only after the intercom released exclusive control, and only
// those the intercom took. Also the clear and replace of key assignments,
// and link faults during a send.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "DriverWindow.h"
#include "ScriptedPrompt.h"
#include "comm/MEROSendAll.h"
#include "comm/SendAllProgress.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "icom/Intercom.h"

namespace {

using namespace std::chrono_literals;

// The writes of the operator's edits (SendRig::Edit) as the intercom takes
// them.
EmuWrite KeypanelWrite()
{
    EmuWrite w{28, {0x00, 0x02, 0x00, 0x04}};
    for (int key = 0; key < 192; ++key) {
        const std::vector<uint8_t> assignment =
            key == 4 ? std::vector<uint8_t>{0x00, 0x00, 0x06} : std::vector<uint8_t>{0x00, 0x60, 0x00};
        w.data.insert(w.data.end(), assignment.begin(), assignment.end());
    }
    return w;
}
const EmuWrite kKeypanelWrite = KeypanelWrite();
const EmuWrite kAlphaWrite{10, {0x00, 0x04, 0x00, 0x18, 0x01, 0x00, 0x00, 'C', 'A', 'M', '5'}};
const EmuWrite kPartyLineMemberWrite{18, {0x01, 0x00, 0x00, 0x00, 0x88, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
const EmuWrite kCrosspointGainWrite{95, {0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x88, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28}};
const std::vector<EmuWrite> kEditWrites = {kKeypanelWrite, kAlphaWrite, kPartyLineMemberWrite, kCrosspointGainWrite};

struct SendRig {
    explicit SendRig(bool udp)
    {
        CIntercom::Current() = CIntercom();
        doc.CreateDocumentData(0);
        context.intercom = &CIntercom::Current();
        context.document = &doc;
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
        driver.SetPairHandler([](const CDualMessage&) { return true; });
        driver.LoadConnectionSettings();
    }
    ~SendRig()
    {
        driver.Close();
        CIntercom::Current() = CIntercom();
    }

    bool Connect()
    {
        if (!started || !driver.OpenConnection(window.Target()) || !window.PumpUntilState(kStateOnline))
            return false;
        driver.ReplyServices().ConfirmConfiguration();
        emu.ClearReceived();
        return true;
    }

    // Plays the send progress window: the link's transfer messages go to
    // the progress object, the announced replies to the link driver.
    // Runs until the transfer is over, or until `until` holds when given.
    bool PumpSend(CSendAllProgress& progress, std::chrono::milliseconds timeout = 60s,
                  const std::function<void()>& afterMessage = {}, const std::function<bool()>& until = {})
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const auto posted = window.target.Messages();
            for (; seen < posted.size(); ++seen) {
                const auto& m = posted[seen];
                if (m.msg == Msg::ReplyWaiting)
                    driver.ProcessReceived(0, kAllPairs);
                else if (m.msg == Msg::LinkRefused && m.lParam == 1)
                    driver.AnswerOwnerWindow(0); // the frame's Ignore
                else
                    progress.OnTransferMessage(m.msg, m.wParam, m.lParam);
                if (afterMessage)
                    afterMessage();
            }
            // A failed transfer is over at once; a finished one once the
            // link is back to idle.
            if (until) {
                if (until())
                    return true;
            } else if (progress.IsFinished() && (progress.IsCancelled() || driver.GetState() == kStateOnline))
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // The messages a send-all of the document's changes consists of now.
    std::vector<EmuWrite> ExpectedWrites()
    {
        CMEROSendAll all(context);
        all.Reset();
        std::vector<EmuWrite> writes;
        CMessage m;
        while (all.GetNextMessage(m))
            writes.push_back({uint16_t(m.code), std::vector<uint8_t>(m.Data().begin(), m.Data().end())});
        return writes;
    }

    // The edits of an operator: a key, an alpha, a party line member and a
    // crosspoint gain.
    void Edit()
    {
        ASSERT_EQ(doc.SetKeyAssignment(2, 1, KeyAssn{0, 7, 0}, 3, 0, 0, 1), 1);
        doc.FindAlphaObject(0, 5, 0, 0)->SetText("CAM5", 4, 0, 1);
        ASSERT_EQ(doc.SetPartyLineMember(2, 1, 1, 9, 1), 1);
        ASSERT_EQ(doc.SetXptGain(6, 40, 3, 1), 1);
        ASSERT_TRUE(doc.HasPendingChanges());
    }

    static std::vector<int> CodesOf(const std::vector<EmuWrite>& writes)
    {
        std::vector<int> codes;
        for (const auto& w : writes)
            codes.push_back(w.code);
        return codes;
    }

    CMEROeditDoc doc;
    WriteContext context;
    IntercomEmulator emu;
    bool started = false;
    CMEROComm driver;
    DriverWindow window{driver};
    size_t seen = 0;
};

class SendChanges : public ::testing::TestWithParam<bool> {};

TEST_P(SendChanges, TheIntercomHoldsTheEditsAndTheChangesAreCleared)
{
    SendRig rig(GetParam());
    ASSERT_TRUE(rig.Connect());
    rig.Edit();
    const std::vector<EmuWrite> expected = rig.ExpectedWrites();
    EXPECT_EQ(SendRig::CodesOf(expected), (std::vector<int>{28, 10, 18, 95}));

    CSendAllProgress progress(rig.driver, rig.context);
    ASSERT_TRUE(progress.Start());
    EXPECT_EQ(progress.Total(), 4);
    ASSERT_TRUE(rig.PumpSend(progress));
    EXPECT_TRUE(progress.Succeeded());
    EXPECT_EQ(progress.Sent(), 4);
    EXPECT_EQ(progress.StatusText(), CSendAllProgress::kTextDone);

    // What the intercom holds, item kind by item kind, as its own wire
    // forms read them (item numbers one lower).
    const std::vector<EmuWrite> held = rig.emu.AppliedWrites();
    ASSERT_EQ(held.size(), 4u);
    EXPECT_EQ(held[0], kKeypanelWrite) << "port 3, all four pages, key 5 of page 1 to port 7";
    EXPECT_EQ(held[1], kAlphaWrite) << "port alpha 5 \"CAM5\"";
    EXPECT_EQ(held[2], kPartyLineMemberWrite) << "party line 2, port 9 a member";
    EXPECT_EQ(held[3], kCrosspointGainWrite) << "port 6, crosspoint gain of input 3 at 40";
    EXPECT_EQ(held, kEditWrites);
    EXPECT_EQ(expected, kEditWrites) << "the counting walk saw the same messages";
    // What the intercom took carries the edits themselves.
    const auto carries = [&](int code, const std::vector<uint8_t>& bytes) {
        for (const auto& w : rig.emu.AppliedWrites())
            if (w.code == code && std::search(w.data.begin(), w.data.end(), bytes.begin(), bytes.end()) != w.data.end())
                return true;
        return false;
    };
    EXPECT_TRUE(carries(10, {'C', 'A', 'M', '5'}));
    EXPECT_TRUE(carries(95, {0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x88})) << "port 6, crosspoint gains, 136 inputs";
    EXPECT_TRUE(carries(28, {0x00, 0x02, 0x00, 0x04})) << "port 3, whole keypanel";
    EXPECT_FALSE(rig.emu.HasExclusiveControl());
    const std::vector<int> framed = [&] {
        std::vector<int> codes;
        for (const auto& f : rig.emu.ReceivedFrames())
            codes.push_back(f.code);
        return codes;
    }();
    for (int code : {46, 4, 3, 56, 47})
        EXPECT_NE(std::find(framed.begin(), framed.end(), code), framed.end()) << code;
    EXPECT_FALSE(rig.doc.HasPendingChanges());
    EXPECT_TRUE(rig.ExpectedWrites().empty()) << "a second Send Changes has nothing to send";
}

TEST_P(SendChanges, NothingPendingStillTakesAndReleasesControl)
{
    SendRig rig(GetParam());
    ASSERT_TRUE(rig.Connect());
    CSendAllProgress progress(rig.driver, rig.context);
    ASSERT_TRUE(progress.Start());
    EXPECT_EQ(progress.Total(), 0);
    ASSERT_TRUE(rig.PumpSend(progress));
    EXPECT_TRUE(progress.Succeeded());
    EXPECT_TRUE(rig.emu.AppliedWrites().empty());
    EXPECT_EQ(rig.emu.ReceivedFrames(47).size(), 1u);
}

TEST_P(SendChanges, DroppedReplyIsResent)
{
    SendRig rig(GetParam());
    ASSERT_TRUE(rig.Connect());
    rig.Edit();
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 10));

    CSendAllProgress progress(rig.driver, rig.context);
    ASSERT_TRUE(progress.Start());
    ASSERT_TRUE(rig.PumpSend(progress));
    EXPECT_TRUE(progress.Succeeded());
    EXPECT_EQ(rig.emu.ReceivedFrames(10).size(), 2u);
    // The resent write reached the intercom twice; it holds the same data.
    std::vector<EmuWrite> applied = rig.emu.AppliedWrites();
    applied.erase(std::unique(applied.begin(), applied.end()), applied.end());
    EXPECT_EQ(applied, kEditWrites);
    EXPECT_FALSE(rig.doc.HasPendingChanges());
}

// An intercom that stops answering in the middle of a send: the transfer is
// reported failed and ends, nothing was committed, and every edit is still
// pending; once the intercom answers again the next send delivers them all.
TEST_P(SendChanges, LostLinkCancelsTheTransferAndLosesNoEdit)
{
    SendRig rig(GetParam());
    ASSERT_TRUE(rig.Connect());
    rig.Edit();
    const std::vector<EmuWrite> expected = rig.ExpectedWrites();
    // The first writes are answered, then the intercom falls silent.
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 95).Count(1000));

    CSendAllProgress progress(rig.driver, rig.context);
    ASSERT_TRUE(progress.Start());
    ASSERT_TRUE(rig.PumpSend(progress));
    EXPECT_TRUE(rig.window.Posted(Msg::BulkFailed));
    EXPECT_EQ(rig.emu.ReceivedFrames(95).size(), 6u) << "sent once and resent five times";
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(progress.Succeeded());
    EXPECT_TRUE(rig.emu.AppliedWrites().empty()) << "nothing was committed";
    EXPECT_EQ(rig.ExpectedWrites(), expected) << "every edit is still pending";

    rig.emu.ClearFaults();
    ASSERT_TRUE(rig.window.PumpUntilState(kStateOnline, 30s));
    rig.seen = rig.window.target.Messages().size();
    // Pairs announced after the wait above are taken here.
    rig.driver.ProcessReceived(0, kAllPairs);
    // The link that dropped the transfer reads again once it is back.
    rig.emu.ClearReceived();
    ASSERT_TRUE(rig.driver.CreateRequestManagers());
    ASSERT_TRUE(rig.driver.RequestItem(0, 0)); // code 7
    ASSERT_TRUE(rig.PumpSend(progress, 30s, {}, [&] { return !rig.emu.ReceivedFrames(7).empty(); }));
    CSendAllProgress again(rig.driver, rig.context);
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(rig.PumpSend(again));
    EXPECT_TRUE(again.Succeeded());
    EXPECT_EQ(rig.emu.AppliedWrites(), kEditWrites);
    EXPECT_FALSE(rig.doc.HasPendingChanges());
}

// The user's cancel while the messages go out: exclusive control is
// released, the intercom drops what it was not told to commit, and every
// edit stays pending.
TEST_P(SendChanges, CancelWhileSendingKeepsEveryEdit)
{
    SendRig rig(GetParam());
    ASSERT_TRUE(rig.Connect());
    rig.Edit();
    const std::vector<EmuWrite> expected = rig.ExpectedWrites();
    CSendAllProgress progress(rig.driver, rig.context);
    ASSERT_TRUE(progress.Start());
    ASSERT_TRUE(rig.PumpSend(progress, 60s, [&] {
        if (progress.Sent() == 1 && !progress.IsCancelled())
            progress.Cancel();
    }));
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(progress.Succeeded());
    EXPECT_EQ(progress.StatusText(), CSendAllProgress::kTextAborting);
    EXPECT_EQ(rig.emu.ReceivedFrames(47).size(), 1u);
    EXPECT_TRUE(rig.emu.ReceivedFrames(3).empty()) << "nothing committed";
    EXPECT_TRUE(rig.emu.AppliedWrites().empty());
    EXPECT_EQ(rig.ExpectedWrites(), expected);

    // Cancelled before exclusive control was asked for: over at once.
    // (The worker is held so that it cannot ask first.)
    rig.driver.HoldExchanges();
    CSendAllProgress early(rig.driver, rig.context);
    ASSERT_TRUE(early.Start());
    early.Cancel();
    rig.driver.ReleaseExchanges();
    EXPECT_TRUE(early.IsFinished());
    EXPECT_EQ(rig.driver.GetState(), kStateOnline);
    EXPECT_EQ(rig.emu.ReceivedFrames(46).size(), 1u) << "only the first transfer asked";
}

TEST_P(SendChanges, ClearAndReplaceKeyAssignments)
{
    SendRig rig(GetParam());
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.driver.BeginSession(std::make_unique<CMEROKeyAssnClr>(1, 4, rig.context)));
    ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.window.Count(Msg::BulkDone) == 1; }));
    EXPECT_EQ(rig.emu.AppliedWrites(), (std::vector<EmuWrite>{{200, {1, 4}}}));

    CBitArray ports(136);
    ports.SetAt(1, true);
    WriteContext replace = rig.context;
    replace.findAssignment = KeyAssn{0, 5, 0};
    replace.replaceAssignment = KeyAssn{0, 6, 0};
    replace.selectedPorts = &ports;
    ASSERT_TRUE(rig.window.PumpUntilState(kStateOnline));
    ASSERT_TRUE(rig.driver.BeginSession(std::make_unique<CMEROKeyAssnReplace>(replace)));
    ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.window.Count(Msg::BulkDone) == 2; }));
    std::vector<uint8_t> payload = {0, 0, 0, 136, 0x00, 0x00, 0x04, 0x00, 0x00, 0x05};
    payload.resize(10 + 17, 0);
    payload[10] = 0x02;
    ASSERT_EQ(rig.emu.AppliedWrites().size(), 2u);
    EXPECT_EQ(rig.emu.AppliedWrites()[1], (EmuWrite{239, payload}));
}

// A write the intercom refuses every time and the user's Ignore: the
// transfer runs to its end, the intercom takes the other edits and they are
// cleared; the refused edit stays pending, the end says so, and the next
// Send Changes delivers it.
TEST_P(SendChanges, RefusedAndIgnoredWriteStaysPending)
{
    SendRig rig(GetParam());
    ASSERT_TRUE(rig.Connect());
    rig.Edit();
    rig.emu.AddFault(EmuFault(EmuFaultKind::Nak, 18).Count(1000));

    CSendAllProgress progress(rig.driver, rig.context);
    ASSERT_TRUE(progress.Start());
    ASSERT_TRUE(rig.PumpSend(progress));
    EXPECT_EQ(rig.window.Count(Msg::LinkRefused, 18, 1), 1u) << "the frame was asked once";
    EXPECT_EQ(rig.emu.ReceivedFrames(18).size(), size_t(1 + CACVerify::kNakRepeats));
    EXPECT_TRUE(progress.IsFinished());
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_FALSE(progress.Succeeded());
    EXPECT_TRUE(progress.SomeNotSent());
    EXPECT_EQ(progress.StatusText(), CSendAllProgress::kTextNotAllSent);
    EXPECT_EQ(rig.emu.AppliedWrites(), (std::vector<EmuWrite>{kKeypanelWrite, kAlphaWrite, kCrosspointGainWrite}));
    // Only the party line member is still pending.
    EXPECT_TRUE(rig.doc.HasPendingChanges());
    EXPECT_EQ(SendRig::CodesOf(rig.ExpectedWrites()), (std::vector<int>{18}));

    rig.emu.ClearFaults();
    rig.emu.WithStore([](EmuSetupStore& store) { store.ClearApplied(); });
    CSendAllProgress again(rig.driver, rig.context);
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(again.Total(), 1);
    ASSERT_TRUE(rig.PumpSend(again));
    EXPECT_TRUE(again.Succeeded());
    ASSERT_EQ(rig.emu.AppliedWrites().size(), 1u);
    EXPECT_EQ(rig.emu.AppliedWrites()[0], kPartyLineMemberWrite);
    EXPECT_FALSE(rig.doc.HasPendingChanges());
}

INSTANTIATE_TEST_SUITE_P(Links, SendChanges, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Udp" : "Pty"; });

} // namespace
