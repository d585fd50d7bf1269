// The gains dialog of the keypanel view inside the real main frame,
// offscreen: opened by Shift+Enter in a key and by the key's menu through the
// frame's command route, each change one undo entry, and the reset of a
// port's listen gains.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

#include "../../shell/gui/FrameFileScript.h"
#include "../../shell/gui/ModalHelper.h"
#include "EventPump.h"
#include "../../shell/gui/FrameIds.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "KeyMenuClick.h"
#include "KeypanelDialogFixture.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/XptGainTable.h"
#include "keypanel/KeyGains.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/PortGainRules.h"
#include "keypanel/gui/DlgVol.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "model/PortVolumeArray.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunEdit.h"

class KeypanelGainsGui : public KeypanelDialogFixture {
protected:
    // The frame is up before each test body starts, but no keypanel view is chosen yet;
    // OpenKeypanels does that.
    KeypanelGainsGui() { OpenFrame(); }
};

TEST_F(KeypanelGainsGui, ShiftEnterInAKeyOpensItsGainsAndEveryChangeIsOneUndoEntryKeptByCancel)
{
    // Expected levels are written relative to the table's unity index, so the test doesn't depend
    // on where unity lies.
    const int unity = GainUnityIndex(CXptGainTable::Current());
    // Trims move in half dB steps around 192: 193 shows as +0.5 dB and 190, two steps below, as
    // -1.0 dB.
    doc.SetTrimIn(1, 193, 0, 0);  // one step above the nominal zero
    doc.SetTrimOut(1, 190, 0, 0);
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    CKeyAssnEdit* key = view->Edit(1, 3);
    key->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return key->hasFocus(); }));
    // The text is still only typed here. Shift+Enter commits it as port 9 before the dialog opens,
    // which makes the first undo entry.
    QTest::keyClicks(key, "N009");

    bool seen = false;
    ModalScript script;
    // The step is queued before the key press that opens the dialog. Returning false turns down a
    // widget that isn't the one expected.
    script.Then([&](QWidget* w) {
        auto* dialog = qobject_cast<CDlgVol*>(w);
        if (!dialog)
            return false;
        seen = true;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Gain Setup For Output Port " + GainDialogPortText(doc, 1));
        EXPECT_EQ(dialog->InputPortEdit()->text(), "9") << "the key's port is the input";
        EXPECT_EQ(Shown(*dialog->InputAlphaBox()), 9);
        EXPECT_EQ(Shown(*dialog->XptGainBox()), unity);
        EXPECT_EQ(dialog->InputTrimEdit()->text(), " +0.5 dB");
        EXPECT_EQ(dialog->OutputTrimEdit()->text(), " -1.0 dB");
        EXPECT_FALSE(dialog->InputTrimEdit()->isEnabled());
        EXPECT_FALSE(dialog->InputPortEdit()->IsChanged());

        // A gain change goes into the document at once with its own undo entry.
        Pick(*dialog->XptGainBox(), unity + 2);
        EXPECT_EQ(doc.GetXptGain(1, 9), unity + 2);
        // Mind the argument order: GetXptGain takes the output first, IsXptGainChanged the input
        // first.
        EXPECT_TRUE(doc.IsXptGainChanged(9, 1));
        EXPECT_TRUE(dialog->InputPortEdit()->IsChanged());
        EXPECT_EQ(frame->UndoCount(), 2) << "the key's commit, then the gain";
        Pick(*dialog->XptGainBox(), unity + 2);
        EXPECT_EQ(frame->UndoCount(), 2) << "the same level again records nothing";

        // A party line typed into its number edit, then its gain. The step
        // goes on once the posted Enter has been taken.
        dialog->PartyLineEdit()->setFocus();
        dialog->PartyLineEdit()->selectAll();
        QTest::keyClicks(dialog->PartyLineEdit(), "4");
        QTest::keyClick(dialog->PartyLineEdit(), Qt::Key_Return);
        // dialog is captured by value because it is a local of the step, which has returned by the
        // time this runs. The other captures belong to the test body, which is still waiting.
        ActAfter(0, dialog, [&, dialog] {
            EXPECT_EQ(Shown(*dialog->PartyLineAlphaBox()), 4);
            Pick(*dialog->PartyLineGainBox(), unity + 1);
            EXPECT_EQ(doc.GetPartyLineGain(1, 4), unity + 1);
            EXPECT_EQ(frame->UndoCount(), 3);
            SaveScreenshot(*dialog, QStringLiteral("keypanel-gains-dialog"));
            // Escape with nothing typed closes as Cancel, which keeps the changes.
            QTest::keyClick(dialog->PartyLineEdit(), Qt::Key_Escape);
        });
        return true;
    });
    QTest::keyClick(key, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(PumpEventsUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(seen);
    EXPECT_EQ(doc.GetPortKeyAssn(1, 1, key->setupPage, key->key, 0), (KeyAssn{ItemKind::Port, 9, 0}));
    EXPECT_EQ(doc.GetXptGain(1, 9), unity + 2);
    EXPECT_EQ(doc.GetPartyLineGain(1, 4), unity + 1);
    // The choice outlives the dialog: the party line typed last and the kind of gain changed last.
    const PortGainRules::GainChoice remembered = PortGainRules::RememberedGainChoice();
    EXPECT_EQ(remembered.partyLine, 4);
    EXPECT_EQ(remembered.kind, PortGainRules::kPartyLine);
    // Undo takes the changes back one by one.
    frame->Undo();
    // Of the three entries, the first undo takes back only the party line gain and the second the
    // crosspoint gain; the key's assignment is left as the remaining entry.
    EXPECT_EQ(doc.GetPartyLineGain(1, 4), unity);
    EXPECT_EQ(doc.GetXptGain(1, 9), unity + 2);
    frame->Undo();
    EXPECT_EQ(doc.GetXptGain(1, 9), unity);
}

// The reset writes another level before unity so that every entry ends
// marked, also when unity is the table's first level.
TEST_F(KeypanelGainsGui, TheKeyMenusChangeVolumeResetsEveryGainToUnityMarked)
{
    for (int unity : {6, 0}) {
        SCOPED_TRACE(unity);
        CXptGainTable::Current().unityIndex = uint8_t(unity);
        doc.m_xptGains.Get(2)->ClearChanges();
        doc.m_partyLineGains.Get(2)->ClearChanges();
        const int ports = CIntercom::Current().numPorts;
        // Only input 3 starts off unity, at level 11 in the first pass and 5 in the second. The
        // other inputs show that the reset also marks entries whose level it needn't change.
        for (int input = 1; input <= ports; ++input)
            doc.SetXptGain(2, input == 3 ? unity + 5 : unity, input, 0);
        doc.SetPartyLineGain(2, unity + 3, 7, 0);
        CKeypanelView* view = OpenKeypanels();
        ASSERT_NE(view, nullptr);
        // Selecting a port may replace the view, so the pointer is fetched again before a key is
        // taken from it.
        view->SelectPort(2);
        view = OpenKeypanels();
        CKeyAssnEdit* key = view->Edit(1, 2);
        // Counted after the setup and compared as a difference, since the second pass runs on the
        // same frame and its undo history.
        const int undoBefore = frame->UndoCount();

        ModalScript script;
        script.Then([&](QWidget* w) {
            auto* dialog = qobject_cast<CDlgVol*>(w);
            if (!dialog)
                return false;
            QPushButton* reset = dialog->ResetButton();
            // The click is posted so that this step can return first; the confirmation it opens is
            // left to the next step.
            ActAfter(0, reset, [reset] { reset->click(); });
            return true;
        });
        script.Then([&](QWidget* w) {
            auto* reset = qobject_cast<CDlgVolumeResetConfirmation*>(w);
            if (!reset)
                return false;
            EXPECT_EQ(reset->windowTitle().toStdString(), "Gain Reset for Output Port " + GainDialogPortText(doc, 2));
            EXPECT_FALSE(reset->PointToPointBox()->GetCheck());
            EXPECT_TRUE(reset->PartyLineBox()->isEnabled());
            if (unity == 6)
                SaveScreenshot(*reset, QStringLiteral("keypanel-gain-reset"));
            // Both kinds are ticked, so the reset covers crosspoints and party lines and should
            // leave two undo entries.
            QTest::mouseClick(reset->PointToPointBox(), Qt::LeftButton);
            QTest::mouseClick(reset->PartyLineBox(), Qt::LeftButton);
            reset->OkButton()->click();
            return true;
        });
        // With the confirmation closed, the gains dialog is the active modal window again and has
        // to be closed too, or the wait below would not end.
        script.Then([&](QWidget* w) {
            auto* dialog = qobject_cast<CDlgVol*>(w);
            if (!dialog)
                return false;
            dialog->OkButton()->click();
            return true;
        });

        // The key menu's item is live now and reaches the view through the frame.
        const ShownMenu shown = RightClickKey(*key, "Change &Volume...");
        // The pair's second value must be true: the item has to be enabled, not merely listed.
        ASSERT_TRUE(std::find(shown.begin(), shown.end(), std::make_pair(std::string("Change &Volume..."), true)) !=
                    shown.end());
        ASSERT_TRUE(PumpEventsUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));

        int unmarked = 0, offUnity = 0;
        for (int input = 1; input <= ports; ++input) {
            // Each comparison adds 0 or 1, so a failure reports how many inputs are wrong in one
            // line instead of one per input.
            offUnity += doc.GetXptGain(2, input) != unity;
            unmarked += !doc.IsXptGainChanged(input, 2);
        }
        EXPECT_EQ(offUnity, 0);
        EXPECT_EQ(unmarked, 0) << "entries already at unity are marked too";
        const CPortVolumeArray* lines = doc.m_partyLineGains.Get(2);
        ASSERT_NE(lines, nullptr);
        // Party lines count from 1, and the loop stops at the smaller of the array's size and the
        // intercom's number of party lines.
        for (int line = 1; line <= lines->GetSize() && line <= CIntercom::Current().numPartyLines; ++line) {
            EXPECT_EQ(lines->GetLevel(line), unity) << "party line " << line;
            EXPECT_TRUE(lines->IsLevelChanged(line)) << "party line " << line;
        }
        // All inputs together make one entry and all party lines another, however many levels were
        // written.
        EXPECT_EQ(frame->UndoCount(), undoBefore + 2) << "one undo entry per kind reset";
    }
}
