// The DMT-102 view through the real main frame, offscreen: opened by its
// command, keys typed, dropped and refused, the mode combo, the active page
// dialog, the clipboard block and the palette's panel mode (its printed report
// is in PanelReportTest.cpp).

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "../../shell/gui/FrameIds.h"
#include "../../keypanel/gui/KeyAssnMakers.h"
#include "../../keypanel/gui/KeypanelFrameFixture.h"
#include "../../shell/gui/ModalHelper.h"
#include "FakeRights.h"
#include "PanelKeyDriver.h"
#include "Screenshot.h"
#include "icom/ItemKind.h"
#include "keypanel/KeyDragData.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "model/SystemDesc.h"
#include "panels/DMT102.h"
#include "panels/gui/DMT102View.h"
#include "panels/gui/DlgDMTSetup.h"
#include "shell/ClipboardFormats.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunRadioButton.h"

namespace {

constexpr int kCmdChoose = 20024;

} // namespace

class DMT102ViewGui : public KeypanelFrameGui {
protected:
    CDMT102View* OpenDmtView()
    {
        RegisterClipboardFormats(); // as start-up does
        OpenFrame();
        frame->OnCommand(kCmdDmt102);
        EXPECT_TRUE(PumpEventsUntil([&] { return qobject_cast<CDMT102View*>(frame->ActiveView()) != nullptr; }));
        return qobject_cast<CDMT102View*>(frame->ActiveView());
    }
    CDMT102* Panel(int number)
    {
        CItemSpec spec;
        spec.kind = ItemKind::DMT102;
        spec.number = number;
        return dynamic_cast<CDMT102*>(doc.FindItem(spec));
    }
    uint32_t Key(int panel, int mode, int page, int key) { return Panel(panel)->Page(mode, page)->keys[size_t(key)]; }
    void ChooseMode(CDMT102View* view, int mode)
    {
        view->ModeCombo()->setCurrentIndex(mode);
        emit view->ModeCombo()->activated(mode);
    }
    void Type(CDMTAssnEdit* edit, const char* text)
    {
        TypeInKey(edit, text);
    }
    // Drops the assignment on key edit `target` of the view with the modifiers.
    bool Drop(CDMT102View* view, CDMTAssnEdit* target, const KeyAssn& assignment, Qt::KeyboardModifiers modifiers)
    {
        return DragKeyOnto(view, target, assignment, modifiers);
    }
    // Picks item `number` of `kind` in the chooser that opens next and
    // answers OK; checks first that the other kind is not offered.
    void PickWhenChooserOpens(bool& opened, int kind, int otherKind, int number)
    {
        WhenModal([&opened, kind, otherKind, number](QWidget* window) {
            auto* dialog = qobject_cast<CDlgKeyAssnSelect*>(window);
            ASSERT_NE(dialog, nullptr);
            opened = true;
            EXPECT_FALSE(dialog->SelectCategory(0, otherKind));
            ASSERT_TRUE(dialog->SelectCategory(0, kind));
            const std::vector<int> numbers = dialog->ItemNumbers(0);
            const auto it = std::find(numbers.begin(), numbers.end(), number);
            ASSERT_NE(it, numbers.end());
            dialog->ItemList(0)->SelectOnly(int(it - numbers.begin()));
            dialog->OkButton()->click();
        });
    }
};

TEST_F(DMT102ViewGui, OpensFromItsCommandAndKeepsKeysOfTheModesKind)
{
    SetAlpha(ItemKind::Port, 5, "DESK");
    SetAlpha(ItemKind::IFB, 2, "IFBX");
    CDMT102View* view = OpenDmtView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->CurrentViewKind(), CDMT102View::kViewKind);
    EXPECT_EQ(view->DMTPanel(), 1);
    EXPECT_EQ(view->ShownMode(), 1); // a new panel shows its RWS mode
    EXPECT_EQ(frame->Palette()->PanelMode(), 1);
    EXPECT_EQ(frame->Palette()->PanelKeyKind(), 1);

    // The mode is a view setting: no modified mark, no undo entry.
    const int undoBefore = frame->UndoCount();
    ChooseMode(view, 0);
    EXPECT_EQ(view->ShownMode(), 0);
    EXPECT_EQ(Panel(1)->shownMode, 0u);
    EXPECT_FALSE(Panel(1)->IsModified(1));
    EXPECT_EQ(frame->UndoCount(), undoBefore);
    EXPECT_EQ(frame->Palette()->PanelKeyKind(), 0);

    // A port alpha stores the port's number; an IFB alpha is not a port.
    Type(view->DMTKeyEdit(0), "DESK");
    EXPECT_EQ(Key(1, 0, 0, 0), 5u);
    EXPECT_TRUE(Panel(1)->IsKeyChanged(0, 0, 0));
    EXPECT_EQ(frame->UndoCount(), undoBefore + 1);
    Type(view->DMTKeyEdit(1), "IFBX");
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Not a valid Port assignment.");
    EXPECT_EQ(Key(1, 0, 0, 1), CDMT102::kNoKey);

    // In the RWS mode the same IFB alpha is taken, stored as the IFB's number.
    ChooseMode(view, 1);
    Type(view->DMTKeyEdit(17), "IFBX");
    EXPECT_EQ(Key(1, 1, 1, 1), 2u);
    EXPECT_EQ(view->DMTKeyEdit(17)->Assignment(), Ifb(2));

    // The active page's title, and the arrows between page rows.
    Panel(1)->setupPage[1] = 2;
    view->RefreshScreen();
    EXPECT_EQ(view->PageBox(2)->title(), "Setup Page 3 - Active");
    EXPECT_EQ(view->PageBox(0)->title(), "Setup Page 1");
    view->DMTKeyEdit(4)->setFocus();
    QTest::keyClick(view->DMTKeyEdit(4), Qt::Key_Down);
    EXPECT_TRUE(PumpEventsUntil([&] { return view->DMTKeyEdit(20)->hasFocus(); }));

    SaveScreenshot(*frame, "dmt102-view");

    // Leaving the view gives the palette its whole range back.
    frame->OnCommand(kCmdKeypanels);
    EXPECT_NE(View(), nullptr);
    EXPECT_EQ(frame->Palette()->PanelMode(), 0);
    EXPECT_EQ(frame->Palette()->PanelKeyKind(), 0);
}

TEST_F(DMT102ViewGui, ChoicePopupOffersOnlyTheKeysKind)
{
    SetAlpha(ItemKind::Port, 6, "SAME");
    SetAlpha(ItemKind::Port, 9, "SAME");
    SetAlpha(ItemKind::IFB, 3, "SAME");
    CDMT102View* view = OpenDmtView();
    ChooseMode(view, 0);
    std::vector<KeyAssn> offered;
    view->DMTKeyEdit(2)->SetChooser([&](const std::vector<KeyAssn>& candidates) {
        offered = candidates;
        return std::optional<KeyAssn>(candidates.back());
    });
    Type(view->DMTKeyEdit(2), "SAME");
    EXPECT_EQ(offered, (std::vector<KeyAssn>{Port(6), Port(9)}));
    EXPECT_EQ(Key(1, 0, 0, 2), 9u);
}

TEST_F(DMT102ViewGui, DropsTakeOnlyWhatTypingWouldAndInsertWithinTheRow)
{
    FakeRights rights;
    for (int right = 0; right < 28; ++right)
        rights.RestrictItem(right, 7); // port 7 may not be used (panel 1 stays open)
    CDMT102View* view = OpenDmtView();
    ChooseMode(view, 0);

    // A copy drop of a usable port lands; one of a forbidden port, or of an
    // IFB on a port key, changes nothing.
    EXPECT_TRUE(Drop(view, view->DMTKeyEdit(3), Port(4), Qt::ControlModifier));
    EXPECT_EQ(Key(1, 0, 0, 3), 4u);
    EXPECT_TRUE(Drop(view, view->DMTKeyEdit(5), Port(7), Qt::ControlModifier));
    EXPECT_EQ(Key(1, 0, 0, 5), CDMT102::kNoKey);
    Drop(view, view->DMTKeyEdit(6), Ifb(1), Qt::ControlModifier);
    EXPECT_EQ(Key(1, 0, 0, 6), CDMT102::kNoKey);

    // Keys 13-16 of page 2 held: Shift on key 13 asks; No leaves the row, Yes shifts right.
    for (int k = 12; k < 16; ++k)
        Panel(1)->Page(0, 1)->keys[size_t(k)] = uint32_t(k + 1);
    view->RefreshScreen();
    prompt.Answer(AnswerNo);
    Drop(view, view->DMTKeyEdit(28), Port(40), Qt::ShiftModifier);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Shift right will lose right-most key assignment. Continue?");
    EXPECT_EQ(Key(1, 0, 1, 12), 13u);
    prompt.Answer(AnswerYes);
    Drop(view, view->DMTKeyEdit(28), Port(40), Qt::ShiftModifier);
    EXPECT_EQ(Key(1, 0, 1, 12), 40u);
    EXPECT_EQ(Key(1, 0, 1, 13), 13u);
    EXPECT_EQ(Key(1, 0, 1, 15), 15u);
    // An insert that would move a forbidden port onto another key writes nothing.
    Panel(1)->Page(0, 2)->keys[0] = 7;
    view->RefreshScreen();
    Drop(view, view->DMTKeyEdit(32), Port(4), Qt::ShiftModifier);
    EXPECT_EQ(Key(1, 0, 2, 0), 7u);
    EXPECT_EQ(Key(1, 0, 2, 1), CDMT102::kNoKey);
}

TEST_F(DMT102ViewGui, ClipboardBlockAndActivePageDialog)
{
    SetAlpha(ItemKind::Port, 5, "DESK");
    CDMT102View* view = OpenDmtView();
    ChooseMode(view, 0);
    Type(view->DMTKeyEdit(0), "DESK");
    ASSERT_TRUE(frame->IsCommandAvailable(kCmdCopy));
    frame->OnCommand(kCmdCopy);
    const QString type = ClipboardFormatMimeType(RegisteredClipboardFormats().IdOf("Intercom DMT-102"));
    ASSERT_GE(QApplication::clipboard()->mimeData()->data(type).size(), qsizetype(CDMT102::kRecordSize));

    // Panel 2 chosen in the number combo, as the operator does.
    view->PanelNumberCombo()->SetCurSel(1);
    emit view->PanelNumberCombo()->selEndOk(CDMT102View::kPanelNumberComboId);
    EXPECT_EQ(view->DMTPanel(), 2);
    EXPECT_EQ(view->PanelNameCombo()->GetCurSel(), 1);
    ASSERT_TRUE(frame->IsCommandAvailable(kCmdPaste));
    frame->OnCommand(kCmdPaste);
    EXPECT_EQ(Key(2, 0, 0, 0), 5u);
    EXPECT_TRUE(Panel(2)->IsKeyChanged(0, 0, 0));

    // "Change Setup...": page 4 becomes the shown mode's active page.
    const int undoBefore = frame->UndoCount();
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<CDlgDMTSetup*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->Radio(0)->IsReadOnly());
        dialog->Radio(3)->SetCheck(1);
        dialog->accept();
    });
    view->ChangeSetupButton()->click();
    const size_t mode = size_t(view->ShownMode()); // the mode panel 2 was last shown in
    EXPECT_EQ(Panel(2)->setupPage[mode], 3u);
    EXPECT_TRUE(Panel(2)->setupPageChanged[mode]);
    EXPECT_EQ(view->PageBox(3)->title(), "Setup Page 4 - Active");
    EXPECT_EQ(frame->UndoCount(), undoBefore + 1);
}

TEST_F(DMT102ViewGui, ChooserOffersTheShownModesKindAndStoresThePick)
{
    SetAlpha(ItemKind::IFB, 2, "IFBX");
    SetAlpha(ItemKind::Port, 9, "DESK");
    CDMT102View* view = OpenDmtView(); // the RWS mode: IFBs
    frame->activateWindow();
    CDMTAssnEdit* edit = view->DMTKeyEdit(3);
    edit->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return view->SelectedKey() == edit; }));
    ASSERT_TRUE(frame->IsCommandAvailable(kCmdChoose));
    const int undos = frame->UndoCount();
    bool opened = false;
    PickWhenChooserOpens(opened, ItemKind::IFB, ItemKind::Port, 2);
    frame->OnCommand(kCmdChoose);
    ASSERT_TRUE(opened);
    EXPECT_EQ(Key(1, 1, 0, 3), 2u);
    EXPECT_TRUE(Panel(1)->IsKeyChanged(0, 1, 3));
    EXPECT_EQ(frame->UndoCount(), undos + 1);

    // Ctrl+Enter in a key of the ports mode asks its view for the chooser.
    ChooseMode(view, 0);
    CDMTAssnEdit* portKey = view->DMTKeyEdit(21);
    frame->activateWindow(); // back from the closed chooser
    portKey->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return view->SelectedKey() == portKey; }));
    opened = false;
    PickWhenChooserOpens(opened, ItemKind::Port, ItemKind::IFB, 9);
    QTest::keyClick(portKey, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(PumpEventsUntil([&] { return opened && Key(1, 0, 1, 5) == 9u; }));
    EXPECT_EQ(frame->UndoCount(), undos + 2);

    // In VIEW state no key may be chosen.
    frame->Mode().view = true;
    EXPECT_FALSE(frame->IsCommandAvailable(kCmdChoose));
    frame->Mode().view = false;
}

TEST_F(DMT102ViewGui, NameComboShowsPanelDescriptions)
{
    CSystemDesc* studio = doc.FindDescObject(2, ItemKind::RWS);
    ASSERT_NE(studio, nullptr);
    studio->SetText("STUDIO DESK");
    CDMT102View* view = OpenDmtView();
    EXPECT_EQ(view->PanelNameCombo()->itemText(1), "STUDIO DESK");
    EXPECT_TRUE(view->PanelNameCombo()->itemText(0).startsWith("DMT-102 #")) << view->PanelNameCombo()->itemText(0).toStdString();
    // A description given later shows once the document tells its views.
    CSystemDesc* booth = doc.FindDescObject(3, ItemKind::RWS);
    ASSERT_NE(booth, nullptr);
    booth->SetText("BOOTH");
    doc.UpdateAllViews(nullptr, 0, 0);
    EXPECT_EQ(view->PanelNameCombo()->itemText(2), "BOOTH");
    // Chosen by its name, the panel shows it.
    view->PanelNameCombo()->SetCurSel(1);
    emit view->PanelNameCombo()->selEndOk(CDMT102View::kPanelNameComboId);
    EXPECT_EQ(view->DMTPanel(), 2);
    EXPECT_EQ(view->PanelNameCombo()->currentText(), "STUDIO DESK");
    SaveScreenshot(*frame, "dmt102-view-names");
}

// Searching from a key is the search window's command: a user who may not
// open that window may not search from a DMT-102 key either.
TEST_F(DMT102ViewGui, SearchFromAKeyFollowsTheSearchWindowsRight)
{
    constexpr int kCmdSearchKey = 20021, kCmdSearchWindow = 32773;
    FakeRights rights;
    CDMT102View* view = OpenDmtView();
    frame->activateWindow();
    CDMTAssnEdit* edit = view->DMTKeyEdit(3);
    edit->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return view->SelectedKey() == edit; }));
    EXPECT_TRUE(frame->IsCommandAvailable(kCmdSearchKey));
    rights.RestrictCommand(kCmdSearchWindow);
    EXPECT_TRUE(frame->IsCommandAvailable(kCmdSearchKey)) << "\"Menus.All\" allows every menu command";
    rights.WithholdFeature(FindFeature("Menus.All"));
    EXPECT_FALSE(frame->IsCommandAvailable(kCmdSearchKey));
    rights = FakeRights();
    rights.loaded = false; // restrictions in force, no profile loaded
    EXPECT_FALSE(frame->IsCommandAvailable(kCmdSearchKey));
}

TEST_F(DMT102ViewGui, FirstFocusFollowsTheAlphaDisplayAndABackgroundClickEndsPickUp)
{
    struct Case {
        int alphaDisplay;
        bool numberCombo;
    };
    for (const Case c : {Case{3, true}, Case{0, false}, Case{1, false}}) {
        SCOPED_TRACE(c.alphaDisplay);
        frame.reset();
        OpenFrame(); // the frame reads the preferences
        CurrentAlphaPreferences().AlphaSortMode = c.alphaDisplay;
        frame->OnCommand(kCmdDmt102);
        ASSERT_TRUE(PumpEventsUntil([&] { return qobject_cast<CDMT102View*>(frame->ActiveView()) != nullptr; }));
        auto* view = qobject_cast<CDMT102View*>(frame->ActiveView());
        frame->activateWindow();
        QWidget* expected = c.numberCombo ? static_cast<QWidget*>(view->PanelNumberCombo()) : view->PanelNameCombo();
        EXPECT_TRUE(PumpEventsUntil([&] { return expected->hasFocus(); }));
    }

    // A double click picks a key's assignment up; a click beside the keys puts it down.
    SetAlpha(ItemKind::IFB, 2, "IFBX");
    CDMT102View* view = qobject_cast<CDMT102View*>(frame->ActiveView());
    ASSERT_NE(view, nullptr);
    Type(view->DMTKeyEdit(0), "IFBX");
    ASSERT_EQ(Key(1, 1, 0, 0), 2u);
    QTest::mouseDClick(view->DMTKeyEdit(0), Qt::LeftButton);
    ASSERT_TRUE(CAssnEdit::IsPickMode());
    const QPoint background(2, 2);
    ASSERT_EQ(view->childAt(background), nullptr);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, background);
    EXPECT_FALSE(CAssnEdit::IsPickMode());
}
