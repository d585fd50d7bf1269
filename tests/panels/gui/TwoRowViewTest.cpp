// The RWS-32 and MFL-32 views through the real main frame, offscreen:
// opened by their commands, keys typed, filled, dropped and refused, R
// buttons with their ranges, the page map and page locks, the blank key 8
// of set 2 on the main panel's page, the clipboard block, cancel, navigation
// across the sets and the two view modes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "../../shell/gui/FrameIds.h"
#include "../../keypanel/gui/KeyAssnMakers.h"
#include "../../keypanel/gui/KeyDragDriver.h"
#include "../../keypanel/gui/KeypanelFrameFixture.h"
#include "../../ui/gui/ListViewTestSupport.h"
#include "FakeRights.h"
#include "PanelKeyDriver.h"
#include "Screenshot.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/KeyDragData.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "panels/gui/DMT102View.h"
#include "panels/gui/MFL32View.h"
#include "panels/gui/RWS32View.h"
#include "shell/ClipboardFormats.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunListCtrl.h"

class TwoRowViewGui : public KeypanelFrameGui {
protected:
    TwoRowViewGui() { StartOfRun(); }
    // The view mode and the chooser memory live for the run: every test
    // starts and leaves them as a fresh program holds them.
    ~TwoRowViewGui() override { StartOfRun(); }
    static void StartOfRun()
    {
        CRWS32View::s_byPanel = true;
        CMFL32View::s_byPanel = true;
        ForgetChoices();
    }
    static void ForgetChoices()
    {
        PanelChooserMemory(true) = AssnSelectMemory();
        PanelChooserMemory(false) = AssnSelectMemory();
    }
    template <class View>
    View* Open(int command)
    {
        RegisterClipboardFormats(); // as start-up does
        frame.reset(); // one frame at a time: each takes the program-wide services
        OpenFrame();
        frame->OnCommand(command);
        EXPECT_TRUE(PumpEventsUntil([&] { return qobject_cast<View*>(frame->ActiveView()) != nullptr; }));
        return qobject_cast<View*>(frame->ActiveView());
    }
    template <class Panel>
    Panel* PanelOf(int kind, int number)
    {
        CItemSpec spec;
        spec.kind = kind;
        spec.number = number;
        return dynamic_cast<Panel*>(doc.FindItem(spec));
    }
    CRWS32* Rws(int n) { return PanelOf<CRWS32>(ItemKind::RWS32, n); }
    CMFL32* Mfl(int n) { return PanelOf<CMFL32>(ItemKind::MFL32, n); }
    static KeyAssn Key(const CAssignmentPanel* panel, bool firstSet, int page, int key)
    {
        KeyAssn out;
        panel->GetKeyAssn(out, page, key, firstSet ? 1 : 0);
        return out;
    }
    void Type(CTwoRowAssnEdit* edit, const char* text)
    {
        TypeInKey(edit, text);
    }
    bool Drop(CTwoRowPanelView* view, CTwoRowAssnEdit* target, const KeyAssn& assignment,
              Qt::KeyboardModifiers modifiers)
    {
        return DragKeyOnto(view, target, assignment, modifiers);
    }
    // Picks item `number` of `kind` in the chooser and answers OK.
    static void PickInChooser(CDlgKeyAssnSelect& dialog, int kind, int number)
    {
        dialog.SelectCategory(0, kind);
        const std::vector<int> numbers = dialog.ItemNumbers(0);
        const auto it = std::find(numbers.begin(), numbers.end(), number);
        if (it == numbers.end()) {
            ADD_FAILURE() << "item " << number << " of kind " << kind << " not listed";
            dialog.reject();
            return;
        }
        dialog.ItemList(0)->SelectOnly(int(it - numbers.begin()));
        dialog.OkButton()->click();
    }
    void ChooseInCombo(CZunComboBoxEx* combo, int index)
    {
        combo->SetCurSel(index);
        emit combo->selEndOk(0);
    }
};

TEST_F(TwoRowViewGui, KeysHoldOnlyTheirSetsKinds)
{
    SetAlpha(ItemKind::Port, 5, "DESK");
    SetAlpha(ItemKind::IFB, 2, "IFBX");
    SetAlpha(ItemKind::PartyLine, 3, "PLNE");
    struct Case {
        int command;
        bool firstSet;
        const char* typed;
        KeyAssn stored;    // empty: refused
        const char* message;
    };
    const Case cases[] = {
        {kCmdRws32, true, "DESK", Port(5), nullptr},
        {kCmdRws32, true, "IFBX", KeyAssn::Empty(), "Not a valid Port assignment."},
        {kCmdRws32, false, "IFBX", Ifb(2), nullptr},
        {kCmdRws32, false, "DESK", KeyAssn::Empty(), "Not a valid IFB assignment."},
        {kCmdMfl32, true, "DESK", Port(5), nullptr},
        {kCmdMfl32, false, "DESK", Port(5), nullptr},
        {kCmdMfl32, false, "PLNE", KeyAssn::Empty(), "Not a valid Port assignment."},
    };
    int key = -1; // a key of its own for each case (not key 8, blank on set 2)
    for (const Case& c : cases) {
        ++key;
        SCOPED_TRACE(std::string(c.command == kCmdRws32 ? "RWS " : "MFL ") + (c.firstSet ? "set 1 " : "set 2 ") +
                     c.typed);
        auto* view = c.command == kCmdRws32 ? static_cast<CTwoRowPanelView*>(Open<CRWS32View>(c.command))
                                            : static_cast<CTwoRowPanelView*>(Open<CMFL32View>(c.command));
        ASSERT_NE(view, nullptr);
        const CAssignmentPanel* panel = c.command == kCmdRws32 ? static_cast<CAssignmentPanel*>(Rws(1))
                                                               : static_cast<CAssignmentPanel*>(Mfl(1));
        prompt.asked.clear();
        Type(view->TwoRowKeyEdit(c.firstSet, key), c.typed);
        EXPECT_EQ(Key(panel, c.firstSet, 0, key), c.stored);
        EXPECT_EQ(panel->IsKeyChanged(0, key, c.firstSet) != 0, !c.stored.IsEmpty());
        if (c.message) {
            ASSERT_FALSE(prompt.asked.empty());
            EXPECT_EQ(prompt.asked.back().text, c.message);
        } else {
            EXPECT_TRUE(prompt.asked.empty());
        }
    }
}

TEST_F(TwoRowViewGui, RwsViewShowsBothSetsAndItsMainPageKey)
{
    SetAlpha(ItemKind::Port, 5, "DESK");
    SetAlpha(ItemKind::Port, 6, "CAM1");
    SetAlpha(ItemKind::IFB, 2, "IFBX");
    CRWS32* panel = Rws(1);
    panel->SetKeyAssn(0, Port(5), 0, 0, 1);
    panel->SetKeyAssn(0, Port(6), 9, 0, 1);
    panel->SetKeyAssn(0, Ifb(2), 3, 0, 0);
    panel->SetKeyRestricted(1, 0, 1, 0, 1);
    CRWS32View* view = Open<CRWS32View>(kCmdRws32);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->CurrentViewKind(), CRWS32View::kViewKind);
    EXPECT_EQ(view->TwoRowKeyEdit(true, 0)->text(), "DESK");
    EXPECT_EQ(view->TwoRowKeyEdit(true, 9)->text(), "CAM1");
    EXPECT_EQ(view->TwoRowKeyEdit(false, 3)->text(), "IFBX");
    EXPECT_EQ(view->RestrictButton(true, 1)->GetCheck(), 1);

    // The main panel shows page 1 of both sets: key 8 of set 2 is not a key.
    EXPECT_EQ(view->PageStatic(true)->text(), " Page 1");
    EXPECT_FALSE(view->TwoRowKeyEdit(false, 7)->isEnabled());
    EXPECT_TRUE(view->TwoRowKeyEdit(false, 7)->isReadOnly());
    EXPECT_FALSE(view->RestrictButton(false, 7)->isEnabled());
    EXPECT_TRUE(view->TwoRowKeyEdit(true, 7)->isEnabled());

    // The palette lists IFBs while a set 2 key has the focus.
    view->TwoRowKeyEdit(false, 1)->setFocus();
    EXPECT_TRUE(PumpEventsUntil([&] { return frame->Palette()->PanelKeyKind() == 1; }));
    EXPECT_EQ(frame->Palette()->PanelMode(), 1);
    view->TwoRowKeyEdit(true, 1)->setFocus();
    EXPECT_TRUE(PumpEventsUntil([&] { return frame->Palette()->PanelKeyKind() == 0; }));
    SaveScreenshot(*frame, "rws32-view");

    // Exp1 shows no page: its sets read " No Setup Page", their keys disabled;
    // key 8 of set 2 is a key again off the main panel.
    ChooseInCombo(view->PhysicalCombo(), 1);
    EXPECT_EQ(view->PhysicalPanel(), 1);
    EXPECT_EQ(view->PageStatic(true)->text(), " No Setup Page");
    EXPECT_FALSE(view->TwoRowKeyEdit(true, 0)->isEnabled());
    EXPECT_FALSE(view->RestrictButton(true, 0)->isEnabled());
    EXPECT_FALSE(view->PageLockBox(false)->isEnabled());
    panel->SetPanelPage(1, 4, 0, 0);
    view->RefreshScreen();
    EXPECT_EQ(view->PageStatic(false)->text(), " Page 5");
    EXPECT_TRUE(view->TwoRowKeyEdit(false, 7)->isEnabled());
    EXPECT_FALSE(view->TwoRowKeyEdit(false, 7)->isReadOnly());

    // Leaving the view gives the palette its whole range back.
    frame->OnCommand(kCmdKeypanels);
    EXPECT_NE(View(), nullptr);
    EXPECT_EQ(frame->Palette()->PanelMode(), 0);
    EXPECT_EQ(frame->Palette()->PanelKeyKind(), 0);
}

TEST_F(TwoRowViewGui, RestrictButtonsPageMapAndPageLock)
{
    CMFL32View* view = Open<CMFL32View>(kCmdMfl32);
    ASSERT_NE(view, nullptr);
    CMFL32* panel = Mfl(1);
    // Shift on key 11 covers 11-16; Alt on key 3 covers 1-3.
    QTest::mouseClick(view->RestrictButton(true, 10), Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(view->RestrictButton(true, 2), Qt::LeftButton, Qt::AltModifier);
    for (int key = 0; key < 16; ++key) {
        SCOPED_TRACE(key + 1);
        const bool expected = key >= 10 || key <= 2;
        EXPECT_EQ(panel->IsKeyRestricted(0, key, 1) != 0, expected);
        EXPECT_EQ(panel->IsRestrictChanged(0, key, 1) != 0, expected);
        EXPECT_EQ(view->RestrictButton(true, key)->GetCheck() != 0, expected);
        EXPECT_EQ(view->RestrictButton(true, key)->IsModified(), expected);
        // The key's edit shows its restricted state.
        CTwoRowAssnEdit* edit = view->TwoRowKeyEdit(true, key);
        EXPECT_EQ(edit->IsMarked() && !edit->GetMarkKind(), expected);
        // The first button of each row carries "R".
        for (bool first : {true, false})
            EXPECT_EQ(view->RestrictButton(first, key)->text(), key == 0 || key == 8 ? "R" : "");
    }

    // Refused in VIEW state and without the key restrict right.
    frame->Mode().view = true;
    QTest::mouseClick(view->RestrictButton(true, 5), Qt::LeftButton);
    EXPECT_FALSE(panel->IsKeyRestricted(0, 5, 1));
    frame->Mode().view = false;
    {
        FakeRights noRestricts;
        noRestricts.Withhold("MFL.Key.Restricts");
        view->RefreshScreen();
        EXPECT_TRUE(view->RestrictButton(true, 5)->IsReadOnly());
        QTest::mouseClick(view->RestrictButton(true, 5), Qt::LeftButton);
        EXPECT_FALSE(panel->IsKeyRestricted(0, 5, 1));
    }
    view->RefreshScreen();

    // Ctrl+R on a set 2 key presses its R button.
    view->TwoRowKeyEdit(false, 1)->setFocus();
    QTest::keyClick(view->TwoRowKeyEdit(false, 1), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(panel->IsKeyRestricted(0, 1, 0));
    EXPECT_TRUE(view->TwoRowKeyEdit(false, 1)->hasFocus());

    // The page map by panel: Main moves to page 3 of set 1.
    std::vector<PageMapItem> offered;
    int answer = 3;
    view->SetPageMapChooser([&](const std::vector<PageMapItem>& items) {
        offered = items;
        return answer;
    });
    view->PageMapButton(true)->click();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0].text, "Select Page");
    EXPECT_EQ(panel->panelPage1[0], 2u);
    EXPECT_TRUE(panel->panelPageChanged1[0]);
    EXPECT_EQ(view->ShownPage(true), 2);
    EXPECT_EQ(view->PageStatic(true)->text(), " Page 3");
    // Exp1 cannot take Main's page; it takes page 1.
    ChooseInCombo(view->PhysicalCombo(), 1);
    view->PageMapButton(true)->click();
    EXPECT_EQ(panel->panelPage1[1], 255u);
    answer = 1;
    view->PageMapButton(true)->click();
    EXPECT_EQ(panel->panelPage1[1], 0u);
    EXPECT_EQ(panel->panelPage1[0], 2u);

    // The page lock of the shown page, marked as changed.
    QTest::mouseClick(view->PageLockBox(true), Qt::LeftButton);
    EXPECT_EQ(panel->pages1[0].pageLock, 1);
    EXPECT_EQ(panel->pages1[0].pageLockChanged, 1);
    EXPECT_TRUE(view->PageLockBox(true)->IsModified());
    EXPECT_EQ(view->OnPrivateMessage(0x8411, 0, 0), 1);

    // Without the page map right the "..." buttons go.
    FakeRights rights;
    rights.Withhold("MFL.Setup.Page.Map");
    view->RefreshScreen();
    EXPECT_FALSE(view->PageMapButton(true)->isVisible());
}

TEST_F(TwoRowViewGui, FillsAndDropsStayInTheirHalfRow)
{
    SetAlpha(ItemKind::Port, 5, "DESK");
    FakeRights rights;
    for (int right = 0; right < 28; ++right)
        rights.RestrictItem(right, 7); // port 7 may not be used (panel 1 stays open)
    CRWS32View* view = Open<CRWS32View>(kCmdRws32);
    ASSERT_NE(view, nullptr);
    CRWS32* panel = Rws(1);

    // A fill picked up from key 1: forwards from key 13 to 16, backwards from 6 to 1.
    Type(view->TwoRowKeyEdit(true, 0), "DESK");
    QTest::mouseDClick(view->TwoRowKeyEdit(true, 0), Qt::LeftButton);
    ASSERT_TRUE(CAssnEdit::IsPickMode());
    QTest::mouseClick(view->TwoRowKeyEdit(true, 12), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::mouseClick(view->TwoRowKeyEdit(true, 5), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    CAssnEdit::EndPickMode();
    for (int key = 0; key < 16; ++key) {
        SCOPED_TRACE(key + 1);
        const bool filled = key <= 5 || key >= 12;
        EXPECT_EQ(Key(panel, true, 0, key), filled ? Port(5) : KeyAssn::Empty());
    }

    // The class rule: no IFB on set 1, no port on set 2.
    EXPECT_FALSE(Drop(view, view->TwoRowKeyEdit(true, 8), Ifb(1), Qt::ControlModifier));
    EXPECT_FALSE(Drop(view, view->TwoRowKeyEdit(false, 8), Port(4), Qt::ControlModifier));
    EXPECT_TRUE(Drop(view, view->TwoRowKeyEdit(false, 8), Ifb(1), Qt::ControlModifier));
    EXPECT_EQ(Key(panel, false, 0, 8), Ifb(1));
    // A port the user may not use is refused as typing refuses it.
    EXPECT_TRUE(Drop(view, view->TwoRowKeyEdit(true, 8), Port(7), Qt::ControlModifier));
    EXPECT_EQ(Key(panel, true, 0, 8), KeyAssn::Empty());

    // Set 2's lower row on Main's page: key 8 is blank, so an insert on key 5
    // of keys 5-7 held stops before it and asks to lose key 7.
    for (int key = 4; key < 7; ++key)
        panel->SetKeyAssn(0, Ifb(key + 1), key, 0, 0);
    view->RefreshScreen();
    prompt.Answer(AnswerNo);
    Drop(view, view->TwoRowKeyEdit(false, 4), Ifb(9), Qt::ShiftModifier);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Shift right will lose right-most key assignment. Continue?");
    EXPECT_EQ(Key(panel, false, 0, 4), Ifb(5));
    prompt.Answer(AnswerYes);
    Drop(view, view->TwoRowKeyEdit(false, 4), Ifb(9), Qt::ShiftModifier);
    EXPECT_EQ(Key(panel, false, 0, 4), Ifb(9));
    EXPECT_EQ(Key(panel, false, 0, 5), Ifb(5));
    EXPECT_EQ(Key(panel, false, 0, 6), Ifb(6));
    EXPECT_EQ(Key(panel, false, 0, 7), KeyAssn::Empty());
    // Alt inserts leftwards into the first empty key.
    Drop(view, view->TwoRowKeyEdit(false, 2), Ifb(3), Qt::AltModifier);
    EXPECT_EQ(Key(panel, false, 0, 2), Ifb(3));
}

// A key dragged from the view: a move onto another key empties the source; a
// move onto itself leaves the key as it was.
TEST_F(TwoRowViewGui, AKeyMovedOntoItselfKeepsItsAssignment)
{
    SetAlpha(ItemKind::Port, 5, "DESK");
    CRWS32View* view = Open<CRWS32View>(kCmdRws32);
    ASSERT_NE(view, nullptr);
    const CRWS32* panel = Rws(1);
    KeyDragDriver driver;
    struct Case {
        const char* name;
        int target;
        KeyAssn source; // key 1 afterwards
    };
    const Case cases[] = {
        {"onto key 4", 3, KeyAssn::Empty()},
        {"onto itself", 0, Port(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type(view->TwoRowKeyEdit(true, 0), "DESK");
        ASSERT_EQ(Key(panel, true, 0, 0), Port(5));
        EXPECT_EQ(driver.Drag(view->TwoRowKeyEdit(true, 0), view->TwoRowKeyEdit(true, c.target), Qt::NoModifier),
                  Qt::MoveAction);
        EXPECT_EQ(Key(panel, true, 0, c.target), Port(5));
        EXPECT_EQ(Key(panel, true, 0, 0), c.source);
    }
}

TEST_F(TwoRowViewGui, ClipboardBlockAndCancelChanges)
{
    SetAlpha(ItemKind::Port, 5, "DESK");
    CRWS32View* view = Open<CRWS32View>(kCmdRws32);
    ASSERT_NE(view, nullptr);
    Type(view->TwoRowKeyEdit(true, 0), "DESK");
    ASSERT_TRUE(frame->IsCommandAvailable(kCmdCopy));
    frame->OnCommand(kCmdCopy);
    const QString type = ClipboardFormatMimeType(RegisteredClipboardFormats().IdOf("Intercom RWS-32"));
    EXPECT_GE(QApplication::clipboard()->mimeData()->data(type).size(), qsizetype(CAssignmentPanel::kRecordSize));

    // Panel 2 takes the record as an edit; not in VIEW state, not a restricted panel.
    ChooseInCombo(view->PanelNumberCombo(), 1);
    EXPECT_EQ(view->PanelNumber(), 2);
    frame->Mode().view = true;
    EXPECT_FALSE(view->CanPaste(0));
    frame->Mode().view = false;
    {
        FakeRights rights;
        rights.RestrictItem(EditRightOfTable(RwsFamily().restrictionTable), 2);
        EXPECT_FALSE(view->CanPaste(0));
    }
    ASSERT_TRUE(frame->IsCommandAvailable(kCmdPaste));
    frame->OnCommand(kCmdPaste);
    EXPECT_EQ(Key(Rws(2), true, 0, 0), Port(5));
    EXPECT_TRUE(Rws(2)->IsKeyChanged(0, 0, 1));

    // Cancel of the shown panel clears its marks only; with "&ALL" every panel's.
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "one");
        listtest::WhenModalShown<CDlgConfirmUndoChanges>([all](CDlgConfirmUndoChanges& dialog) {
            EXPECT_EQ(dialog.AllItemsBox()->text().trimmed().toStdString(), "Cancel changes to &ALL RWS-32s");
            dialog.AllItemsBox()->setChecked(all);
            dialog.Button(CDlgConfirmUndoChanges::kIdContinue)->click();
        });
        // The frame sends its cancel message to the view (ONLINE, Cancel Changes).
        view->OnPrivateMessage(0x8410, 0, 0);
        EXPECT_FALSE(Rws(2)->IsKeyChanged(0, 0, 1));
        EXPECT_EQ(Rws(1)->IsKeyChanged(0, 0, 1) != 0, !all);
        // The edited values stay until the intercom's replies come.
        EXPECT_EQ(Key(Rws(2), true, 0, 0), Port(5));
    }
}

TEST_F(TwoRowViewGui, NavigationAcrossSetsPanelsPagesAndModes)
{
    CIntercom::Current().numPanels = 3;
    doc.CreateDocumentData(1);
    CMFL32View* view = Open<CMFL32View>(kCmdMfl32);
    ASSERT_NE(view, nullptr);
    // Right from set 1 key 16 to set 2 key 9; left from set 2 key 1 to set 1 key 8.
    view->TwoRowKeyEdit(true, 15)->setFocus();
    QTest::keyClick(view->TwoRowKeyEdit(true, 15), Qt::Key_Right);
    EXPECT_TRUE(PumpEventsUntil([&] { return view->TwoRowKeyEdit(false, 8)->hasFocus(); }));
    QTest::keyClick(view->TwoRowKeyEdit(false, 8), Qt::Key_Down);
    EXPECT_TRUE(PumpEventsUntil([&] { return view->TwoRowKeyEdit(false, 0)->hasFocus(); }));
    QTest::keyClick(view->TwoRowKeyEdit(false, 0), Qt::Key_Left);
    EXPECT_TRUE(PumpEventsUntil([&] { return view->TwoRowKeyEdit(true, 7)->hasFocus(); }));

    // Next panel walks to the last panel and stops there; not while typing is held.
    QTest::keyClicks(view->TwoRowKeyEdit(true, 7), "D");
    frame->OnCommand(kCmdNextPort);
    EXPECT_EQ(view->PanelNumber(), 1);
    QTest::keyClick(view->TwoRowKeyEdit(true, 7), Qt::Key_Escape);
    for (int i = 0; i < 3; ++i)
        frame->OnCommand(kCmdNextPort);
    EXPECT_EQ(view->PanelNumber(), 3);

    // By panel the page keys step the physical panel; Exp3 is the last.
    frame->OnCommand(kCmdPreviousPage);
    EXPECT_EQ(view->PhysicalPanel(), 0);
    for (int i = 0; i < 4; ++i)
        frame->OnCommand(kCmdNextPage);
    EXPECT_EQ(view->PhysicalPanel(), 3);

    // Ctrl+Tab switches to by setup page; the page keys step the focused set's page.
    ASSERT_NE(view->ModeMenuItem(), nullptr);
    EXPECT_EQ(view->ModeMenuItem()->text(), "View by Setup Page\tCtrl+Tab");
    frame->OnCommand(kCmdViewMode);
    EXPECT_FALSE(view->IsByPanel());
    EXPECT_EQ(view->ModeMenuItem()->text(), "View by Panel Type\tCtrl+Tab");
    EXPECT_TRUE(view->PageCombo(true)->isVisible());
    EXPECT_FALSE(view->PageStatic(true)->isVisible());
    view->TwoRowKeyEdit(false, 3)->setFocus();
    const int set1Page = view->ShownPage(true);
    frame->OnCommand(kCmdNextPage);
    EXPECT_EQ(view->ShownPage(false), 1);
    EXPECT_EQ(view->ShownPage(true), set1Page);
    frame->OnCommand(kCmdPreviousPage);
    frame->OnCommand(kCmdPreviousPage);
    EXPECT_EQ(view->ShownPage(false), 0);
    EXPECT_EQ(view->PageCombo(false)->currentText(), "Page 1: Main");
    SetAlpha(ItemKind::Port, 5, "DESK");
    SetAlpha(ItemKind::Port, 6, "CAM1");
    Mfl(3)->SetKeyAssn(0, Port(5), 2, 0, 1);
    Mfl(3)->SetKeyAssn(0, Port(6), 12, 0, 0);
    view->RefreshScreen();
    EXPECT_EQ(view->TwoRowKeyEdit(false, 12)->text(), "CAM1");
    SaveScreenshot(*frame, "mfl32-view");
    frame->OnCommand(kCmdViewMode);
    EXPECT_TRUE(view->IsByPanel());
}

TEST_F(TwoRowViewGui, ChoicePopupOffersOnlyTheSetsKind)
{
    SetAlpha(ItemKind::IFB, 3, "SAME");
    SetAlpha(ItemKind::IFB, 4, "SAME");
    SetAlpha(ItemKind::Port, 6, "SAME");
    CRWS32View* view = Open<CRWS32View>(kCmdRws32);
    ASSERT_NE(view, nullptr);
    std::vector<KeyAssn> offered;
    view->TwoRowKeyEdit(false, 0)->SetChooser([&](const std::vector<KeyAssn>& candidates) {
        offered = candidates;
        return std::optional<KeyAssn>(candidates.back());
    });
    Type(view->TwoRowKeyEdit(false, 0), "SAME");
    EXPECT_EQ(offered, (std::vector<KeyAssn>{Ifb(3), Ifb(4)}));
    EXPECT_EQ(Key(Rws(1), false, 0, 0), Ifb(4));
}

TEST_F(TwoRowViewGui, ChooseCommandListsTheSetsKindAndStoresThePick)
{
    CRWS32View* view = Open<CRWS32View>(kCmdRws32);
    ASSERT_NE(view, nullptr);
    view->TwoRowKeyEdit(false, 4)->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return view->SelectedKey() == view->TwoRowKeyEdit(false, 4); }));
    bool opened = false;
    listtest::WhenModalShown<CDlgKeyAssnSelect>([&](CDlgKeyAssnSelect& dialog) {
        opened = true;
        // A set 2 key of an RWS-32 is chosen among IFBs.
        const std::vector<std::string> names = dialog.CategoryNames(0);
        EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& name) {
            return name.find("Port") != std::string::npos;
        })) << testing::PrintToString(names);
        PickInChooser(dialog, ItemKind::IFB, 3);
    });
    const int undoBefore = frame->UndoCount();
    frame->OnCommand(20024);
    EXPECT_TRUE(opened);
    EXPECT_EQ(Key(Rws(1), false, 0, 4), Ifb(3));
    EXPECT_EQ(frame->UndoCount(), undoBefore + 1);
}

TEST_F(TwoRowViewGui, CtrlEnterInAKeyOpensTheChooserForThatKey)
{
    CMFL32View* view = Open<CMFL32View>(kCmdMfl32);
    ASSERT_NE(view, nullptr);
    CTwoRowAssnEdit* key = view->TwoRowKeyEdit(true, 2);
    key->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return view->SelectedKey() == key; }));
    bool opened = false;
    listtest::WhenModalShown<CDlgKeyAssnSelect>([&](CDlgKeyAssnSelect& dialog) {
        opened = true;
        PickInChooser(dialog, ItemKind::Port, 5);
    });
    const int undoBefore = frame->UndoCount();
    QTest::keyClick(key, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(PumpEventsUntil([&] { return opened; }));
    EXPECT_EQ(Key(Mfl(1), true, 0, 2), Port(5));
    EXPECT_EQ(frame->UndoCount(), undoBefore + 1);
}

TEST_F(TwoRowViewGui, PageKeysStepThePageOfTheFocusedSet)
{
    CRWS32View::s_byPanel = false;
    CRWS32View* view = Open<CRWS32View>(kCmdRws32);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->IsByPanel());
    struct Case {
        const char* name;
        QWidget* control;
        bool secondSet;
    };
    const Case cases[] = {
        {"set 1 page combo", view->PageCombo(true), false},
        {"set 1 page lock", view->PageLockBox(true), false},
        {"set 1 \"...\"", view->PageMapButton(true), false},
        {"panel name combo", view->PanelNameCombo(), false},
        {"set 1 key 3", view->TwoRowKeyEdit(true, 2), false},
        {"set 2 key 3", view->TwoRowKeyEdit(false, 2), true},
        {"set 2 R button 12", view->RestrictButton(false, 11), true},
        {"set 2 page combo", view->PageCombo(false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseInCombo(view->PageCombo(true), 0);
        ChooseInCombo(view->PageCombo(false), 0);
        frame->activateWindow();
        c.control->setFocus();
        ASSERT_TRUE(PumpEventsUntil([&] { return c.control->hasFocus(); }));
        QTest::keyClick(c.control, Qt::Key_PageDown);
        EXPECT_EQ(view->ShownPage(true), c.secondSet ? 0 : 1);
        EXPECT_EQ(view->ShownPage(false), c.secondSet ? 1 : 0);
    }
}

TEST_F(TwoRowViewGui, ChooserMemoryOfASetIsSharedByThePanelViews)
{
    RegisterClipboardFormats();
    SetAlpha(ItemKind::IFB, 3, "IFB3");
    CRWS32View* rws = Open<CRWS32View>(kCmdRws32);
    ASSERT_NE(rws, nullptr);
    rws->TwoRowKeyEdit(false, 4)->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return rws->SelectedKey() == rws->TwoRowKeyEdit(false, 4); }));
    listtest::WhenModalShown<CDlgKeyAssnSelect>(
        [&](CDlgKeyAssnSelect& dialog) { PickInChooser(dialog, ItemKind::IFB, 3); });
    frame->OnCommand(20024);
    ASSERT_EQ(Key(Rws(1), false, 0, 4), Ifb(3));

    // The DMT-102 view in its IFB mode opens an empty key's chooser where set 2 left it.
    frame->OnCommand(kCmdDmt102);
    ASSERT_TRUE(PumpEventsUntil([&] { return qobject_cast<CDMT102View*>(frame->ActiveView()) != nullptr; }));
    auto* dmt = qobject_cast<CDMT102View*>(frame->ActiveView());
    ASSERT_EQ(dmt->ShownMode(), 1);
    frame->activateWindow();
    dmt->DMTKeyEdit(0)->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return dmt->SelectedKey() == dmt->DMTKeyEdit(0); }));
    KeyAssn startedAt = KeyAssn::Cleared();
    listtest::WhenModalShown<CDlgKeyAssnSelect>([&](CDlgKeyAssnSelect& dialog) {
        startedAt = dialog.Assignment(0);
        dialog.reject();
    });
    frame->OnCommand(20024);
    EXPECT_EQ(startedAt, Ifb(3));

    // Set 1 of an MFL-32 view starts where set 1 of the RWS-32 view left it.
    PanelChooserMemory(true).assignment = Port(7);
    CMFL32View* mfl = Open<CMFL32View>(kCmdMfl32);
    ASSERT_NE(mfl, nullptr);
    mfl->TwoRowKeyEdit(true, 1)->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return mfl->SelectedKey() == mfl->TwoRowKeyEdit(true, 1); }));
    startedAt = KeyAssn::Cleared();
    listtest::WhenModalShown<CDlgKeyAssnSelect>([&](CDlgKeyAssnSelect& dialog) {
        startedAt = dialog.Assignment(0);
        dialog.reject();
    });
    frame->OnCommand(20024);
    EXPECT_EQ(startedAt, Port(7));
}

TEST_F(TwoRowViewGui, ViewIsCentredInALargeWindowAndScrollsInASmallOne)
{
    CRWS32View* view = Open<CRWS32View>(kCmdRws32);
    ASSERT_NE(view, nullptr);
    const QSize block = view->ScrollSizes();
    ASSERT_FALSE(block.isEmpty());
    // The rectangle the view's controls cover, in view coordinates.
    const auto covered = [&] {
        QRect r;
        for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden() && !qobject_cast<QScrollBar*>(child))
                r |= child->geometry();
        return r;
    };

    // Larger than the layout: the block sits in the middle, the bands around
    // it even, and nothing scrolls.
    frame->resize(1600, 1000);
    ASSERT_TRUE(PumpEventsUntil([&] { return view->width() > block.width() + 100; }));
    QApplication::processEvents();
    SaveScreenshot(*frame, "rws32-view-large");
    const QRect large = covered();
    EXPECT_EQ(large.size(), view->ScrollSizes());
    EXPECT_LE(std::abs(large.left() - (view->width() - large.right() - 1)), 1) << large.left();
    EXPECT_LE(std::abs(large.top() - (view->height() - large.bottom() - 1)), 1) << large.top();
    EXPECT_TRUE(view->HorizontalScrollBar()->isHidden());
    EXPECT_TRUE(view->VerticalScrollBar()->isHidden());

    // Smaller than the layout: the block starts at the top left and both bars
    // reach its far corner.
    frame->resize(420, 300);
    ASSERT_TRUE(PumpEventsUntil([&] { return view->width() < block.width(); }));
    QApplication::processEvents();
    SaveScreenshot(*frame, "rws32-view-small");
    ASSERT_TRUE(view->VerticalScrollBar()->isVisible());
    ASSERT_TRUE(view->HorizontalScrollBar()->isVisible());
    EXPECT_EQ(covered().topLeft(), QPoint(0, 0));
    QScrollBar* across = view->HorizontalScrollBar();
    QScrollBar* down = view->VerticalScrollBar();
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    QApplication::processEvents();
    SaveScreenshot(*frame, "rws32-view-small-scrolled");
    const QRect scrolled = covered();
    EXPECT_EQ(scrolled.right() + 1, down->x()) << "the right edge of the block meets the vertical bar";
    EXPECT_EQ(scrolled.bottom() + 1, across->y()) << "the bottom of the block meets the horizontal bar";
    // Set 2's last key is reachable: inside the room beside the bars.
    const QRect lastKey = view->TwoRowKeyEdit(false, 7)->geometry();
    EXPECT_TRUE(QRect(0, 0, down->x(), across->y()).contains(lastKey)) << lastKey.x() << "," << lastKey.y();
    across->setValue(0);
    down->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(covered().topLeft(), QPoint(0, 0));
}
