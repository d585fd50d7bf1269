// The send progress window against the intercom emulator over a real
// pseudo-terminal: a whole send, a refused exclusive control retried by the
// countdown, Cancel, and a failed commit. Also the retry and problems windows.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "../../shell/gui/ModalHelper.h"
#include "CommGuiRig.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "comm/MEROSendAll.h"
#include "comm/gui/DlgKeyLabelFailures.h"
#include "comm/gui/DlgSendProgress.h"
#include "comm/gui/ExclCtlRetry.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "resources/IFB.h"
#include "icom/Intercom.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// The fixture joins a document, the write context that points to it, and a link to the emulator. A
// test connects, marks changes, then shows the window, which starts the transfer itself. The last
// test of the fixture skips the connection on purpose.
struct SendProgressTest : ::testing::Test {
    SendProgressTest()
    {
        doc.CreateDocumentData(0);
        context.intercom = &CIntercom::Current();
        context.document = &doc;
        link.SetTimings(QuickTimings());
    }
    // The link is closed while the frame it reports to still exists; the frame, declared after it,
    // is destroyed first.
    ~SendProgressTest() override { link.Close(); }

    bool Connect()
    {
        std::string error;
        if (!emu.StartPty(&error)) {
            ADD_FAILURE() << error;
            return false;
        }
        WriteConnection("SERIAL", emu.SlavePath());
        link.LoadConnectionSettings();
        if (!link.OpenConnection(&frame.target) || !PumpUntil([&] { return link.GetState() == kStateOnline; }))
            return false;
        link.ReplyServices().ConfirmConfiguration();
        emu.ClearReceived();
        return true;
    }

    // Pending edits of several messages: two runs of IFB inputs and a port.
    void MakeChanges()
    {
        // A changed item needs both its own flag and the modified mark. The loop covers IFBs 5 to
        // 44, 40 in all, and together with port 2 this makes a send of at least two messages,
        // which the first test asserts.
        doc.m_ports.Get(2)->ifbPriorityChanged = 1;
        doc.m_ports.Get(2)->SetModified();
        for (int n = 5; n < 45; ++n) {
            doc.m_ifbs.Get(n)->SetModified();
            doc.m_ifbs.Get(n)->inputChanged = 1;
        }
    }

    int CountMessages()
    {
        // This walks the same context the window will send from. It must run before the transfer,
        // because a successful send clears the pending marks. The window still finds the same
        // total afterwards, so counting does not use the changes up.
        CMEROSendAll walk(context);
        walk.Reset();
        CMessage m;
        int n = 0;
        while (walk.GetNextMessage(m))
            ++n;
        return n;
    }

    std::vector<int> FramedCodes() const
    {
        // Codes are listed in the order received, so a comparison checks the sequence of the
        // exchange as well as its content.
        std::vector<int> codes;
        for (const auto& f : emu.ReceivedFrames())
            codes.push_back(f.code);
        return codes;
    }

    IntercomEmulator emu;
    CMEROeditDoc doc;
    WriteContext context;
    CMEROComm link;
    TestFrame frame{link};
};

TEST_F(SendProgressTest, SendsEveryChangeAndClosesWithOk)
{
    ASSERT_TRUE(Connect());
    MakeChanges();
    const int expected = CountMessages();
    ASSERT_GE(expected, 2);
    CDlgSendProgress dlg(link, context);
    // The frame is given the window before show(), because showing it starts the transfer and the
    // frame has to know by then which window follows it.
    frame.progress = &dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Send Progress");
    EXPECT_FALSE(dlg.OkButton()->isVisible());
    EXPECT_EQ(dlg.Progress().Total(), expected);
    // After a complete send the window closes by itself, so the test waits for it to disappear and
    // presses nothing. The failure tests below wait for the OK button instead.
    ASSERT_TRUE(PumpUntil([&] { return !dlg.isVisible(); }));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Progress().Sent(), expected);
    EXPECT_EQ(dlg.Bar().Percent(), 100);
    EXPECT_EQ(dlg.StatusLabel()->text().toStdString(), "Done");
    // The window's own count is checked against the writes the emulator really applied, so
    // progress that runs ahead of the intercom would be noticed.
    EXPECT_EQ(int(emu.AppliedWrites().size()), expected);
    EXPECT_FALSE(emu.HasExclusiveControl());
    EXPECT_FALSE(doc.HasPendingChanges());
}

TEST_F(SendProgressTest, NothingPendingStillTakesAndReleasesControl)
{
    ASSERT_TRUE(Connect());
    CDlgSendProgress dlg(link, context);
    frame.progress = &dlg;
    dlg.show();
    EXPECT_EQ(dlg.Progress().Total(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !dlg.isVisible(); }));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // With a total of 0 there is no fraction to compute, yet the bar must still end full.
    EXPECT_EQ(dlg.Bar().Percent(), 100);
    // The whole exchange of an empty send, in order. Code 46 asks for exclusive control, as the
    // refusal test counts two of them; code 3 belongs to the commit, as the Cancel test expects
    // none.
    EXPECT_EQ(FramedCodes(), (std::vector<int>{46, 4, 3, 56, 47}));
}

TEST_F(SendProgressTest, RefusedExclusiveControlIsRetriedByTheCountdown)
{
    ASSERT_TRUE(Connect());
    MakeChanges();
    CDlgSendProgress dlg(link, context);
    int asked = 0;
    std::string firstCountdown;
    LinkFrameHooks hooks;
    // Runs when exclusive control is refused; the value returned from the modal window decides
    // between another attempt and giving up. The shorter tick speeds up the countdown while its
    // text still speaks of 10 seconds.
    hooks.askExclusiveRetry = [&] {
        ++asked;
        CExclCtlRetry retry(&dlg);
        retry.SetTickInterval(10);
        // This has to be registered before DoModal(), which does not return until the window has
        // been answered.
        WhenModal([&firstCountdown](QWidget* window) {
            auto* shown = qobject_cast<CExclCtlRetry*>(window);
            ASSERT_NE(shown, nullptr);
            firstCountdown = shown->CountdownLabel()->text().toStdString();
        });
        return retry.DoModal(); // nobody answers: it retries by itself
    };
    // An abort would end the window with Rejected, so the Accepted result checked below also shows
    // that this path was not taken.
    hooks.cancelTransferDialog = [&] { dlg.done(QDialog::Rejected); };
    link.SetFrameHooks(hooks);
    emu.DenyExclusiveControl(1);
    frame.progress = &dlg;
    dlg.show();
    ASSERT_TRUE(PumpUntil([&] { return !dlg.isVisible(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(firstCountdown, "Trying again in 10 seconds...");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // One refused request and one granted: a denial count of 1 must give exactly two.
    EXPECT_EQ(emu.ReceivedFrames(46).size(), 2u);
    EXPECT_FALSE(doc.HasPendingChanges());
}

TEST_F(SendProgressTest, CancelShowsAbortingAndEndsOnceControlIsReleased)
{
    ASSERT_TRUE(Connect());
    MakeChanges();
    CDlgSendProgress dlg(link, context);
    std::string statusAfterCancel;
    // Cancel is pressed from within the first notice of a message taken, so the transfer is
    // certainly under way. The emptiness check keeps it to one click, and the text is read at once
    // because later steps replace it.
    frame.onTransfer = [&](uint32_t msg) {
        if (msg == Msg::BulkMessageTaken && statusAfterCancel.empty()) {
            dlg.CancelButton()->click();
            statusAfterCancel = dlg.StatusLabel()->text().toStdString();
        }
    };
    frame.progress = &dlg;
    dlg.show();
    ASSERT_TRUE(PumpUntil([&] { return dlg.OkButton()->isVisible(); }));
    EXPECT_EQ(statusAfterCancel, "Aborting...");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.CancelButton()->isVisible());
    // Pumped, not read directly, so the test does not rely on the OK button and the link's return
    // to online coming at the same moment.
    EXPECT_TRUE(PumpUntil([&] { return link.GetState() == kStateOnline; }));
    EXPECT_FALSE(emu.HasExclusiveControl());
    EXPECT_TRUE(emu.AppliedWrites().empty()); // released without a commit
    EXPECT_TRUE(doc.HasPendingChanges());     // nothing is lost
    EXPECT_TRUE(emu.ReceivedFrames(3).empty());
    dlg.OkButton()->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(SendProgressTest, FailedCommitShowsItsTextAndWaitsForOk)
{
    ASSERT_TRUE(Connect());
    MakeChanges();
    emu.SetCommitOutcome(0, 2);
    CDlgSendProgress dlg(link, context);
    frame.progress = &dlg;
    dlg.show();
    // Both conditions are needed: the failure text can be up while the link is still finishing,
    // and the check on exclusive control below would then be too early.
    ASSERT_TRUE(PumpUntil([&] { return dlg.OkButton()->isVisible() && link.GetState() == kStateOnline; }));
    EXPECT_EQ(dlg.StatusLabel()->text().toStdString(), "FAILED:  EEPROM failure");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(emu.HasExclusiveControl());
    // The changes stay marked even though the writes came before the commit, so the user can send
    // them again.
    EXPECT_TRUE(doc.HasPendingChanges());
    SaveScreenshot(dlg, QStringLiteral("send_progress_failed"));
    dlg.reject(); // Escape acts as OK once the transfer is over
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A write the intercom keeps refusing and the frame passes over: the window
// stays with OK and says that changes were not sent; the port's change was
// taken and cleared, the refused IFB run stays pending.
TEST_F(SendProgressTest, RefusedWriteLeavesItsChangesPendingAndSaysSo)
{
    ASSERT_TRUE(Connect());
    MakeChanges();
    // The fault hits the IFB write code alone, so the port's message still goes through. The high
    // count outlasts the link's repeats, which also take time, hence the longer limit on the wait
    // below.
    emu.AddFault(EmuFault(EmuFaultKind::Nak, 14).Count(1000));
    CDlgSendProgress dlg(link, context);
    frame.progress = &dlg;
    dlg.show();
    ASSERT_TRUE(PumpUntil([&] { return dlg.OkButton()->isVisible() && link.GetState() == kStateOnline; },
                          std::chrono::seconds(60)));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.CancelButton()->isVisible());
    EXPECT_EQ(dlg.StatusLabel()->text().toStdString(), "Some changes were not sent; they are still pending.");
    EXPECT_FALSE(doc.m_ports.Get(2)->IsModified(0));
    // The first and last IFB that MakeChanges() marks, so both ends of the pending range are
    // looked at.
    for (int n : {5, 44})
        EXPECT_TRUE(doc.m_ifbs.Get(n)->IsModified(0)) << n;
    SaveScreenshot(dlg, QStringLiteral("send_progress_not_all_sent"));
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A served file's caption is wider than the window's own texts: the window
// opens wide enough for it, and the bar lies over its placeholder at that
// width rather than at the width the window had before.
TEST_F(SendProgressTest, ALongCaptionWidensTheWindowAndTheBarWithIt)
{
    ASSERT_TRUE(Connect());
    MakeChanges();
    CDlgSendProgress dlg(link, context);
    const std::string name = "MAIN STUDIO CONTROL ROOM - EVENING SHIFT.qxs";
    // Guards the premise of the test: with the 12 characters of "Send File - " the caption is 56
    // long. A shorter name might fit the ordinary width and prove nothing.
    ASSERT_EQ(name.size(), 44u);
    // The caption is set before show(), so that its width can be taken into account when the
    // window opens.
    dlg.SetCaptionAndText("Send File - " + name, "The file is being sent to the intercom.\nThis process may take as "
                                                 "long as a few minutes\ndepending on the size of the file and the "
                                                 "size of the intercom.");
    frame.progress = &dlg;
    dlg.show();
    EXPECT_GE(dlg.width(), TitleBarWidth(dlg)) << "the caption is cut";
    const QWidget* place = nullptr;
    for (const QWidget* child : dlg.findChildren<QWidget*>())
        if (ControlIdOf(child) == CDlgSendProgress::kIdPlaceholder)
            place = child;
    ASSERT_NE(place, nullptr);
    ASSERT_NE(dlg.Bar().Window(), nullptr);
    // geometry() is relative to the parent widget, so the two rectangles are comparable as long as
    // the bar and its placeholder share a parent.
    EXPECT_EQ(dlg.Bar().Window()->geometry(), place->geometry()) << "the bar is not over its placeholder";
    SaveScreenshot(dlg, QStringLiteral("send_progress_long_caption"));
    ASSERT_TRUE(PumpUntil([&] { return !dlg.isVisible(); }));
    EXPECT_EQ(dlg.Bar().Percent(), 100);
}

TEST_F(SendProgressTest, WithoutAnIdleLinkItSaysSoInsteadOfWaiting)
{
    MakeChanges();
    CDlgSendProgress dlg(link, context); // link never opened
    dlg.show();
    // Read straight after show(), with no events pumped: the missing connection must be noticed
    // while opening, and the window goes directly to its final state with OK.
    EXPECT_EQ(dlg.StatusLabel()->text().toStdString(), "FAILED:  reason unknown");
    EXPECT_TRUE(dlg.OkButton()->isVisible());
    EXPECT_FALSE(dlg.CancelButton()->isVisible());
    EXPECT_TRUE(doc.HasPendingChanges());
}

TEST(ExclCtlRetry, AnswersRetryOrAbort)
{
    struct Case {
        const char* name;
        int press; // 0 none: the countdown runs out
        int result;
    };
    const Case cases[] = {{"countdown", 0, CExclCtlRetry::kIdRetry},
                          {"Retry", CExclCtlRetry::kIdRetry, CExclCtlRetry::kIdRetry},
                          {"Abort", CExclCtlRetry::kIdAbort, CExclCtlRetry::kIdAbort}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CExclCtlRetry dlg;
        dlg.SetTickInterval(10);
        std::vector<std::string> texts;
        // For the countdown case neither branch applies, so the handler just records the text and
        // the window is left to answer for itself.
        WhenModal([&](QWidget* window) {
            ASSERT_EQ(window, &dlg);
            texts.push_back(dlg.CountdownLabel()->text().toStdString());
            if (c.press == CExclCtlRetry::kIdRetry)
                dlg.RetryButton()->click();
            else if (c.press == CExclCtlRetry::kIdAbort)
                dlg.AbortButton()->click();
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], "Trying again in 10 seconds...");
        // The tick that reaches 0 answers Retry without writing a new text, so the label still
        // shows 1 although no seconds remain.
        if (c.press == 0) {
            EXPECT_EQ(dlg.RemainingSeconds(), 0);
            EXPECT_EQ(dlg.CountdownLabel()->text().toStdString(), "Trying again in 1 seconds...");
        }
    }
}

TEST(KeyLabelFailures, ListsEachProblem)
{
    CDlgKeyLabelFailures dlg({"Port 3 key 4: label too long", "Port 9 page 2: <b>not</b> sent"});
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Send All Problems");
    EXPECT_EQ(dlg.List()->GetColumnHeading(0).toStdString(), "Type");
    ASSERT_EQ(dlg.List()->GetRowCount(), 2);
    // Rows count from 0, so this is the second problem. Its angle brackets must come back as they
    // were given, not be taken for formatting.
    EXPECT_EQ(dlg.List()->GetCellText(1, 0), "Port 9 page 2: <b>not</b> sent");
    SaveScreenshot(dlg, QStringLiteral("send_all_problems"));
    dlg.accept();
}

} // namespace
