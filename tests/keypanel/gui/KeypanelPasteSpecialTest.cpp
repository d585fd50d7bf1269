// Paste special of the keypanel view through the frame's edit commands,
// offscreen on Qt's own clipboard: the dialog preset by a key block copy,
// its rules as the operator clicks, and one paste onto three ports.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../../shell/gui/FrameFileScript.h"
#include "EventPump.h"
#include "../../shell/gui/FrameIds.h"
#include "KeyAssnMakers.h"
#include "KeypanelEditFixture.h"
#include "gui/Screenshot.h"
#include "icom/ItemKind.h"
#include "keypanel/KeypanelClipboard.h"
#include "keypanel/PasteSpecialRules.h"
#include "keypanel/gui/DlgPasteSpecial.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// Opens paste special through the frame's edit command, has a step function act on the live
// dialog, then checks the document, the undo list and the remembered options. RunPasteSpecial is
// the common path: it returns only after the step ran and no modal window is left, so a test can
// look at the result straight away. SelectedKeys reads a list's selection as row keys, which count
// from 0, while the port numbers given to Key and SetKey count from 1. The options remembered
// between openings are program-wide, so the fixture resets them around each test.
std::vector<int> SelectedKeys(CZunListCtrl* list)
{
    std::vector<int> keys;
    for (int row : list->GetSelectedItems(2000))
        keys.push_back(list->GetRowKey(row));
    return keys;
}

} // namespace

class KeypanelPasteSpecial : public KeypanelEditFixture {
protected:
    // The reset on entry gives each test the first opening's presets; the one in the destructor
    // keeps this test's choices from reaching later tests in the same program.
    KeypanelPasteSpecial() { RememberedPasteSpecial() = PasteSpecialOptions::Initial(); }
    ~KeypanelPasteSpecial() override { RememberedPasteSpecial() = PasteSpecialOptions::Initial(); }
    // Runs the paste special command with step answering its dialog.
    void RunPasteSpecial(const std::function<void(CDlgPasteSpecial&)>& step)
    {
        // The flag is set only by the paste special dialog itself. An ASSERT failing in here
        // leaves just this helper, so the calling test still runs on to its own checks.
        bool seen = false;
        ModalScript script;
        script.Then([&](QWidget* w) {
            auto* dialog = qobject_cast<CDlgPasteSpecial*>(w);
            if (!dialog)
                return false;
            seen = true;
            step(*dialog);
            return true;
        });
        Edit(kCmdPasteSpecial);
        ASSERT_TRUE(PumpEventsUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(seen);
    }
};

TEST_F(KeypanelPasteSpecial, AKeyBlockCopyPresetsTheDialogAndThePasteReachesThreePorts)
{
    CKeypanelView* view = View();
    // Keys 4 to 7 of page index 1 get ports 44 to 47, a different one for each key, so a paste
    // that shifted the keys would show.
    for (int key = 4; key <= 7; ++key)
        SetKey(1, 1, key, Port(40 + key));
    // Key 8 is assigned on the source but lies outside the block, which lets the later check tell
    // a paste of the block from a paste of the whole page.
    SetKey(1, 1, 8, Port(60));
    KeyBlockInfo block;
    block.active = block.talkAssignments = true;
    // First and last page are the same index 1, so the block covers one page, which the dialog
    // shows as "Page 2".
    block.firstPage = block.secondPage = 1;
    block.firstKey = 4;
    block.lastKey = 7;
    view->SetKeyBlock(block);
    Edit(kCmdCopy);
    const int undoBefore = frame->UndoCount();

    RunPasteSpecial([&](CDlgPasteSpecial& dialog) {
        EXPECT_EQ(dialog.OptionBox(kPasteTalkAssns)->GetCheck(), 1);
        EXPECT_EQ(dialog.OptionBox(kPasteIfbPriority)->GetCheck(), 0);
        EXPECT_FALSE(dialog.OptionBox(kPasteActiveDevice)->isVisible());
        EXPECT_EQ(dialog.PageBox(1)->GetCheck(), 1);
        EXPECT_EQ(dialog.PageTarget(1)->currentText(), "Page 2");
        EXPECT_EQ(dialog.PageBox(0)->GetCheck(), 0);
        EXPECT_EQ(SelectedKeys(dialog.Keys()), (std::vector<int>{4, 5, 6, 7}));
        EXPECT_EQ(SelectedKeys(dialog.Destinations()), (std::vector<int>{0})) << "only the source port";
        EXPECT_TRUE(dialog.PasteButton()->isEnabled());

        // No key selected: nothing the page rows could copy.
        dialog.Keys()->ClearSelection();
        EXPECT_FALSE(dialog.PasteButton()->isEnabled());
        dialog.AllKeysBox()->click();
        EXPECT_EQ(SelectedKeys(dialog.Keys()).size(), 16u);
        // The rows below are added with Select, which keeps what is already selected, so this
        // click has to empty the list first. If key 8 stayed selected, it would be pasted and fail
        // the check on the ports.
        dialog.AllKeysBox()->click();
        QItemSelection keys;
        keys.select(dialog.Keys()->model()->index(4, 0), dialog.Keys()->model()->index(7, 0));
        dialog.Keys()->selectionModel()->select(keys, QItemSelectionModel::Select | QItemSelectionModel::Rows);

        QItemSelection ports;
        // Rows 2, 3 and 4 are ports 3, 4 and 5. ClearAndSelect then drops the preset source port
        // from the destinations.
        for (int row : {2, 3, 4})
            ports.select(dialog.Destinations()->model()->index(row, 0), dialog.Destinations()->model()->index(row, 1));
        dialog.Destinations()->selectionModel()->select(ports, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        EXPECT_TRUE(dialog.PasteButton()->isEnabled());
        SaveScreenshot(dialog, QStringLiteral("keypanel-paste-special"));
        dialog.PasteButton()->click();
    });

    for (int port : {3, 4, 5}) {
        SCOPED_TRACE(port);
        for (int key = 4; key <= 7; ++key)
            EXPECT_EQ(Key(port, 1, key), Port(40 + key));
        EXPECT_EQ(Key(port, 1, 8), KeyAssn::Empty()) << "a key outside the chosen ones";
        EXPECT_TRUE(doc.m_keypanels.Get(port)->IsModified(0));
    }
    // Three ports changed, yet the count may rise by one only; the single Undo below relies on
    // that to empty all three again.
    ASSERT_EQ(frame->UndoCount(), undoBefore + 1);
    EXPECT_NE(frame->UndoPrompt(false).find("Undo Paste Special"), std::string::npos);
    // Destinations are remembered as row numbers from 0, so ports 3, 4 and 5 are kept as 2, 3 and
    // 4.
    EXPECT_EQ(RememberedPasteSpecial().destinations, (std::vector<int>{2, 3, 4}));

    frame->Undo();
    for (int port : {3, 4, 5})
        EXPECT_EQ(Key(port, 1, 5), KeyAssn::Empty());
}

TEST_F(KeypanelPasteSpecial, SelectAllClearAllAndCancel)
{
    // No key block is set before this copy, so the dialog opens with its widest presets instead of
    // those of a block.
    Edit(kCmdCopy);
    const int undoBefore = frame->UndoCount();
    RunPasteSpecial([&](CDlgPasteSpecial& dialog) {
        // First opening of the run: every page to itself, all keys, the source port.
        EXPECT_EQ(dialog.PageBox(0)->GetCheck(), 1);
        EXPECT_EQ(dialog.PageTarget(0)->currentText(), "Page 1");
        EXPECT_EQ(SelectedKeys(dialog.Keys()).size(), 16u);
        EXPECT_EQ(SelectedKeys(dialog.Destinations()), (std::vector<int>{0}));

        dialog.ClearAllButton()->click();
        EXPECT_FALSE(dialog.PasteButton()->isEnabled());
        EXPECT_FALSE(dialog.Keys()->isEnabled()) << "no key option, no keys";
        EXPECT_EQ(dialog.OptionBox(kPasteTone)->GetCheck(), 0);

        // Select All leaves two boxes unchecked, the IFB listen destination and all ports; the
        // paste button is enabled because the source port is still selected.
        dialog.SelectAllButton()->click();
        EXPECT_EQ(dialog.OptionBox(kPasteIfbListenDest)->GetCheck(), 0);
        EXPECT_FALSE(dialog.AllPortsBox()->isChecked());
        EXPECT_TRUE(dialog.AllPagesBox()->isChecked());
        EXPECT_EQ(dialog.OptionBox(kPasteTone)->GetCheck(), 1);
        EXPECT_TRUE(dialog.PasteButton()->isEnabled());

        // Two rows choosing "Page 3": only the row changed last copies there.
        dialog.AllPagesBox()->click();
        for (int row : {0, 2}) {
            // Entry 0 of the combo is "none", so index 3 is "Page 3". Qt emits activated only for
            // a user's choice, not for setCurrentIndex, so the signal is sent by hand to run the
            // dialog's handling.
            dialog.PageTarget(row)->setCurrentIndex(3);
            emit dialog.PageTarget(row)->activated(3);
        }
        EXPECT_EQ(dialog.PageBox(0)->GetCheck(), 0);
        EXPECT_EQ(dialog.PageTarget(0)->currentText(), "none");
        EXPECT_EQ(dialog.PageBox(2)->GetCheck(), 1);
        dialog.reject();
    });
    EXPECT_EQ(frame->UndoCount(), undoBefore) << "Cancel pastes nothing";
    // Row 0 lost its page when row 2 took "Page 3", and that cleared flag is what is remembered,
    // although the dialog was cancelled.
    EXPECT_FALSE(RememberedPasteSpecial().pageFlag[0]) << "the options chosen stay for the run";
}
