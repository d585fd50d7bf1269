// The key assignment clear and replace windows: a clear against the intercom
// emulator over a pseudo-terminal reports the intercom's counts; a replace in
// FILE mode changes only the document and reports its counts.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "CommGuiRig.h"
#include "comm/gui/DlgClearAssns.h"
#include "comm/gui/DlgReplaceAssns.h"
#include "ui/gui/ZunDialog.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "platform/ByteIO.h"
#include "icom/Intercom.h"

namespace {

// The text under "Intercom:".
std::string IntercomText(const QWidget& dialog)
{
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (ControlIdOf(label) == CDlgModifyAssns::kIdIntercom)
            return label->text().toStdString();
    return "<none>";
}

struct FakeModifyHost : ModifyAssnsHost {
    explicit FakeModifyHost(CMEROComm& link, TestFrame& frame, CMEROeditDoc& doc)
        : link(link), frame(frame), doc(doc)
    {
    }
    CMEROComm& Link() override { return link; }
    bool IsOnline() const override { return online; }
    void SetOpenProgressDialog(PrivateMessageReceiver* dialog) override { frame.progress = dialog; }
    WriteContext TransferContext() override
    {
        WriteContext c;
        c.intercom = &CIntercom::Current();
        c.document = &doc;
        return c;
    }
    // Intercom indexes count from 0 and names from 1, so index 4 reads "ICOM5".
    std::string IntercomName(int intercom) const override { return "ICOM" + std::to_string(intercom + 1); }
    std::string SearchText() const override { return "PL 3"; }
    std::string ReplacementText() const override { return "IFB 7"; }
    int PortCount() const override { return 136; }
    void ReplaceInDocument(uint32_t& panels, uint32_t& assignments) override
    {
        // The figures are added to what the caller passes in, so the window shows 7 assignments on
        // 2 panels just when it starts both counters at zero. The call count lets a test see a
        // replace that ran twice.
        ++replaced;
        panels += 2;
        assignments += 7;
    }

    CMEROComm& link;
    TestFrame& frame;
    CMEROeditDoc& doc;
    bool online = false;
    int replaced = 0;
};

struct ModifyAssnsTest : ::testing::Test {
    ModifyAssnsTest()
    {
        doc.CreateDocumentData(0);
        link.SetTimings(QuickTimings());
        // The reply handling of the modify result, as the dispatcher does it.
        link.SetPairHandler([this](const CDualMessage& pair) {
            // Two big-endian 32-bit counts make up the 8 bytes: 0,0,0,12 gives 12 assignments and
            // 0,0,0,3 gives 3 panels. A reply of another length leaves the slot unanswered.
            if (pair.reply.code == 201 && pair.reply.Data().size() == 8) {
                ByteReader in(pair.reply.Data());
                const uint32_t first = in.u32be();
                const uint32_t second = in.u32be();
                // The counts are stored before the slot is marked, so whoever sees the slot
                // answered finds them in place.
                link.SetModifyResult(first, second);
                link.MarkAnswered(CDlgModifyAssns::kModifyResultSlot);
            }
            return true;
        });
    }
    // Members are destroyed in reverse order, the frame before the link. Closing here ends the
    // connection while the frame's target and the object captured by the pair handler still exist.
    ~ModifyAssnsTest() override { link.Close(); }

    bool Connect()
    {
        std::string error;
        if (!emu.StartPty(&error)) {
            ADD_FAILURE() << error;
            return false;
        }
        // The slave path comes from the pseudo-terminal started above, and the link reads its
        // settings from what is written here, so start, write, load and open must keep this order.
        WriteConnection("SERIAL", emu.SlavePath());
        link.LoadConnectionSettings();
        if (!link.OpenConnection(&frame.target) || !PumpUntil([&] { return link.GetState() == kStateOnline; }))
            return false;
        link.ReplyServices().ConfirmConfiguration();
        // Frames exchanged while connecting are dropped, so the tests can count what their own
        // window caused.
        emu.ClearReceived();
        return true;
    }

    IntercomEmulator emu;
    CMEROeditDoc doc;
    CMEROComm link;
    TestFrame frame{link};
    FakeModifyHost host{link, frame, doc};
};

TEST_F(ModifyAssnsTest, ClearReportsTheIntercomsCounts)
{
    ASSERT_TRUE(Connect());
    host.online = true;
    emu.SetReply(201, {0, 0, 0, 12, 0, 0, 0, 3});
    CDlgClearAssns dlg(host, 4, true);
    // The intercom answers; a loaded test machine must not turn its answer
    // into the no-result case.
    dlg.SetResultWait(60000);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Clear Key Assignments");
    // The target is a trunked intercom: its name, and its index on the wire.
    EXPECT_EQ(IntercomText(dlg), "ICOM5");
    dlg.ProceedButton()->click();
    // click() runs its handler before it returns, so this sees the button disabled before any
    // reply has been pumped; a second clear cannot be started meanwhile.
    EXPECT_FALSE(dlg.ProceedButton()->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return dlg.ResultsLabel()->isVisible(); }));
    EXPECT_EQ(dlg.ResultsLabel()->text().toStdString(), "12 key assignments on 3 panels were cleared.");
    EXPECT_EQ(dlg.StatusLabel()->text().toStdString(), "Operation completed");
    EXPECT_EQ(dlg.CancelButton()->text().toStdString(), "OK");
    EXPECT_TRUE(dlg.isVisible()); // the user closes it
    ASSERT_EQ(emu.ReceivedFrames(200).size(), 1u);
    EXPECT_EQ(emu.ReceivedFrames(200).front().data, (std::vector<uint8_t>{1, 4}));
    EXPECT_FALSE(emu.HasExclusiveControl());
    dlg.CancelButton()->click();
    EXPECT_FALSE(dlg.isVisible());
    // The window is a local of the test, so a pointer left in the frame would dangle once the test
    // ends.
    EXPECT_EQ(frame.progress, nullptr);
}

TEST_F(ModifyAssnsTest, ClearWithoutAnAnswerShowsTheNoResultText)
{
    ASSERT_TRUE(Connect());
    host.online = true;
    // The count is far above what one clear should use up, so a repeated request would go
    // unanswered too.
    emu.AddFault(EmuFault(EmuFaultKind::Drop, 201).Count(1000));
    CDlgClearAssns dlg(host, -1, false);
    dlg.SetResultWait(300);
    dlg.show();
    EXPECT_EQ(IntercomText(dlg), "ALL (with status not OK)");
    dlg.ProceedButton()->click();
    ASSERT_TRUE(PumpUntil([&] { return dlg.ResultsLabel()->isVisible(); }));
    EXPECT_EQ(dlg.ResultsLabel()->text().toStdString(), "No key assignments were cleared.");
    // Clicking a disabled button does nothing, so this is asserted first; otherwise a window that
    // stays open would be the misleading symptom.
    ASSERT_TRUE(dlg.CancelButton()->isEnabled());
    dlg.CancelButton()->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ModifyAssnsTest, ReplaceInFileModeChangesOnlyTheDocument)
{
    // The host's online flag is left false, which selects FILE mode. The replace then starts from
    // show() without a click, so the delays have to be shortened before it.
    CDlgReplaceAssns dlg(host);
    dlg.SetDelays(10, 10);
    dlg.show();
    EXPECT_FALSE(dlg.ProceedButton()->isVisible());
    ASSERT_TRUE(PumpUntil([&] { return dlg.ResultsLabel()->isVisible(); }));
    EXPECT_EQ(host.replaced, 1);
    EXPECT_EQ(dlg.ResultsLabel()->text().toStdString(), "7 key assignments on 2 panels were replaced.");
    EXPECT_EQ(dlg.CancelButton()->text().toStdString(), "OK");
    EXPECT_FALSE(link.IsOpen());
}

} // namespace
