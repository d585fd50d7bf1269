// Paste special ONLINE against the intercom emulator: the chosen ports are
// read again (latch disables and key dims) under the progress window before
// the paste, and the paste is one undo entry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "../../shell/gui/FrameFileScript.h"
#include "../../shell/gui/FrameNetFixture.h"
#include "../../shell/gui/FrameIds.h"
#include "ScriptedPrompt.h"
#include "icom/ItemKind.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/PasteSpecialRules.h"
#include "keypanel/gui/DlgPasteSpecial.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// Drives paste special from copy to undo entry on one connected rig. A script answers the dialog
// when it opens, and the emulator's record of received frames shows which reads the command
// caused. That record is cleared between the copy and the paste, so frames from connecting and
// from opening the view cannot satisfy the checks.
constexpr int kCodeLatchDisables = 174;
constexpr int kCodeKeyDims = 25;

} // namespace

TEST(KeypanelPasteSpecialOnline, TheChosenPortsAreReadAgainBeforeThePaste)
{
    // Both objects outlive a single rig, so choices left by an earlier test would otherwise preset
    // the view and the dialog.
    KeypanelShared() = KeypanelViewShared();
    RememberedPasteSpecial() = PasteSpecialOptions::Initial();
    FrameNetRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->Comm()->HasPendingUploadRequests(); }));
    rig.frame->show();
    rig.frame->OnCommand(kCmdKeypanels);
    ASSERT_TRUE(rig.PumpUntil([&] {
        return !rig.frame->IsViewSwitchDeferred() && qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    }));
    rig.frame->OnEditCommand(kCmdCopy);
    QApplication::processEvents();
    rig.emu.ClearReceived();
    const int undoBefore = rig.frame->UndoCount();

    bool seen = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* dialog = qobject_cast<CDlgPasteSpecial*>(w);
        if (!dialog)
            return false;
        seen = true;
        QItemSelection ports;
        // Rows count from 0 and ports from 1, so rows 2 to 4 are ports 3 to 5; the port checked at
        // the end, 4, is the middle one.
        for (int row : {2, 3, 4})
            ports.select(dialog->Destinations()->model()->index(row, 0), dialog->Destinations()->model()->index(row, 1));
        dialog->Destinations()->selectionModel()->select(ports, QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
        dialog->PasteButton()->click();
        return true;
    });
    rig.frame->OnEditCommand(kCmdPasteSpecial);
    // The script is done once the dialog was answered, but the progress window may still be up, so
    // the wait also needs no modal window left.
    ASSERT_TRUE(rig.PumpUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(seen);
    EXPECT_FALSE(rig.emu.ReceivedFrames(kCodeLatchDisables).empty());
    EXPECT_FALSE(rig.emu.ReceivedFrames(kCodeKeyDims).empty());
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.frame->UndoCount() == undoBefore + 1; }));
    EXPECT_NE(rig.frame->UndoPrompt(false).find("Undo Paste Special"), std::string::npos);
    EXPECT_TRUE(rig.document.m_keypanels.Get(4)->IsModified(0));
}
