// Keypanel editing on the operator's path, offscreen through the real frame:
// the Edit menu's view-mode item across menu rebuilds and view switches,
// real drags from one key edit to another (plain and insert drops), pastes
// of clipboards the program wrote holding an assignment the user may not
// use, the pasted block's end, the " RWS / DMT" scroll box, and the road to
// another port.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <string>
#include <vector>

#include "../../shell/gui/FrameFileScript.h"
#include "EventPump.h"
#include "FakeRights.h"
#include "ScopedRestore.h"
#include "../../shell/gui/FrameIds.h"
#include "IfbWarningsSeen.h"
#include "KeyAssnMakers.h"
#include "KeyDragDriver.h"
#include "KeypanelEditFixture.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelClipboard.h"
#include "keypanel/PasteSpecialRules.h"
#include "keypanel/gui/DlgPasteSpecial.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "resources/IFB.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunCheckBox.h"

namespace {

constexpr int kCapKeypanelTypeInfo = 39;

} // namespace

class KeypanelEditing : public KeypanelEditFixture {
protected:
    // Read from the first talk edit, so the helpers address the page on screen instead of a fixed
    // one.
    int Page() { return View()->Edit(1, 0)->setupPage; }
    // Port numbers on the talk keys 1-6 of the shown page, 0 for an empty key.
    std::vector<int> TalkRow(int port = 1)
    {
        std::vector<int> numbers;
        for (int key = 0; key < 6; ++key) {
            const KeyAssn a = Key(port, Page(), key);
            numbers.push_back(a.IsEmpty() ? 0 : a.number);
        }
        return numbers;
    }
    // Rewrites keys 1-16, not just the six that TalkRow reads, so a key pushed further right by
    // one case cannot reach the next. Numbers missing from the list and zeros both become empty
    // keys. The document is written directly, so the edits need the refresh at the end to show the
    // new row.
    void SetTalkRow(const std::vector<int>& numbers)
    {
        doc.m_keypanels.Get(1)->ClearChanges();
        for (int key = 0; key < 16; ++key) {
            const int n = key < int(numbers.size()) ? numbers[size_t(key)] : 0;
            SetKey(1, Page(), key, n ? Port(n) : KeyAssn::Empty());
        }
        View()->RefreshKeyRows(false);
    }
    // Looked up afresh on each call, since the tests rebuild the menu between calls; null when the
    // bar has too few entries.
    QMenu* EditMenu() const
    {
        const QList<QAction*> menus = frame->menuBar()->actions();
        return menus.size() > kEditMenu ? menus[kEditMenu]->menu() : nullptr;
    }
    // Counts matches instead of stopping at the first, so an item added twice by a rebuild gives
    // 2. A missing menu gives 0, the same as a menu without the item.
    int ViewModeItems() const
    {
        int count = 0;
        if (QMenu* menu = EditMenu())
            for (const QAction* action : menu->actions())
                count += action->data().toInt() == kCmdViewMode &&
                         action->text().startsWith(QStringLiteral("View by"));
        return count;
    }
    // Opens the Edit menu as its shortcut does and closes it again.
    void OpenEditMenu()
    {
        QMenu* menu = EditMenu();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(frame.get(), Qt::Key_E, Qt::AltModifier);
        if (!menu->isVisible())
            menu->popup(frame->mapToGlobal(QPoint(0, 0))); // the offscreen bar may not open it by key
        ASSERT_TRUE(PumpEventsUntil([&] { return menu->isVisible(); }));
        menu->hide();
        QApplication::processEvents();
    }
};

TEST_F(KeypanelEditing, TheViewModeItemLivesExactlyAsLongAsTheView)
{
    // The view open now was set up before this capability was switched on, so the test leaves for
    // the party lines and comes back to get a view set up with it.
    CIntercom::Current().SetCapability(kCapKeypanelTypeInfo, true);
    // A QPointer turns null when its object is destroyed, so the wait below ends on the actual
    // deletion and not merely on the switch to another view.
    QPointer<CKeypanelView> first = View();
    frame->OnCommand(kCmdPartyLines);
    ASSERT_TRUE(PumpEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // as the event loop does
        return !first;
    }));
    EXPECT_EQ(ViewModeItems(), 0);
    frame->OnCommand(kCmdKeypanels);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(ViewModeItems(), 1) << "added when the view is set up";

    frame->RebuildMenu(); // as Preferences OK, a file open or a link loss do
    EXPECT_EQ(ViewModeItems(), 1);
    OpenEditMenu();
    QPointer<CKeypanelView> old = View();
    frame->OnCommand(kCmdPartyLines);
    ASSERT_TRUE(PumpEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !old;
    })) << "the keypanel view goes";
    EXPECT_EQ(ViewModeItems(), 0) << "gone with the view";
    OpenEditMenu(); // nothing may call into the deleted view

    frame->OnCommand(kCmdKeypanels);
    ASSERT_NE(View(), nullptr);
    frame->RebuildMenu();
    EXPECT_EQ(ViewModeItems(), 1);
    OpenEditMenu();
}

// A table of real drags along the first talk row: the rows before and after,
// and whether the source edit emptied itself.
TEST_F(KeypanelEditing, RealDragsLoseNoKeyAndClearTheSourceAsTheirKindSays)
{
    KeyDragDriver driver;
    struct Case {
        const char* name;
        std::vector<int> before;
        int from, to;
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction action;
        std::vector<int> after;
    };
    // Shift inserts at the target and pushes keys right, Alt pushes them left; the push ends at
    // the first empty key or, in a move, at the source. Shift from index 3 to 1 on 10 11 12 13
    // puts 13 at index 1, and 11 and 12 move up one, filling the place 13 left. With Ctrl added
    // the source keeps its key, so the push runs on and the old 13 lands in the empty index 4.
    const Case cases[] = {
        {"plain move", {10, 11, 12, 13, 0, 0}, 3, 5, Qt::NoModifier, Qt::MoveAction, {10, 11, 12, 0, 0, 13}},
        {"Ctrl copies", {10, 11, 12, 13, 0, 0}, 3, 5, Qt::ControlModifier, Qt::CopyAction, {10, 11, 12, 13, 0, 13}},
        {"Shift whose shift reaches the source", {10, 11, 12, 13, 0, 0}, 3, 1, Qt::ShiftModifier, Qt::LinkAction,
         {10, 13, 11, 12, 0, 0}},
        {"Shift short of the source", {10, 11, 12, 13, 0, 0}, 0, 2, Qt::ShiftModifier, Qt::LinkAction,
         {0, 11, 10, 12, 13, 0}},
        {"Alt whose shift reaches the source", {10, 11, 12, 13, 0, 0}, 0, 3, Qt::AltModifier, Qt::LinkAction,
         {11, 12, 13, 10, 0, 0}},
        {"Alt short of the source", {10, 11, 0, 13, 14, 0}, 4, 3, Qt::AltModifier, Qt::LinkAction,
         {10, 11, 13, 14, 0, 0}},
        {"Ctrl+Shift copies", {10, 11, 12, 13, 0, 0}, 3, 1, Qt::ControlModifier | Qt::ShiftModifier, Qt::LinkAction,
         {10, 13, 11, 12, 13, 0}},
        {"Ctrl+Alt copies", {10, 11, 0, 13, 0, 0}, 0, 3, Qt::ControlModifier | Qt::AltModifier, Qt::LinkAction,
         {10, 11, 13, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTalkRow(c.before);
        CKeypanelView* view = View();
        const int undoBefore = frame->UndoCount();
        // The insert drops report LinkAction whether they move or copy, so the action alone does
        // not tell if the source was emptied; the row compared below does.
        EXPECT_EQ(driver.Drag(view->Edit(1, c.from), view->Edit(1, c.to), c.modifiers), c.action);
        EXPECT_TRUE(driver.Ran());
        EXPECT_EQ(TalkRow(), c.after);
        // A drop is a single undo step, even when an insert moves several keys.
        EXPECT_EQ(frame->UndoCount(), undoBefore + 1);
    }
}

TEST_F(KeypanelEditing, DropsAreRefusedInViewStateAndOnARestrictedPort)
{
    KeyDragDriver driver;
    SetTalkRow({10, 11, 0, 0});
    CKeypanelView* view = View();
    // View state has to refuse the drop by itself here, as port 1 is not restricted yet.
    frame->Mode().view = true;
    EXPECT_EQ(driver.Drag(view->Edit(1, 0), view->Edit(1, 2), Qt::NoModifier), Qt::IgnoreAction);
    frame->Mode().view = false;
    {
        FakeRights rights;
        // Port 1 is the panel being edited, not one of the ports on its keys; it is restricted
        // both in the assign table and in the port table itself.
        rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 1);
        rights.RestrictItem(ResourceTypeToRestrictionTable(ItemKind::Port), 1);
        EXPECT_EQ(driver.Drag(view->Edit(1, 0), view->Edit(1, 2), Qt::ShiftModifier), Qt::IgnoreAction);
    }
    // TalkRow returns six numbers, so the row of four set above comes back with two more zeros.
    // One comparison covers both refused drags.
    EXPECT_EQ(TalkRow(), (std::vector<int>{10, 11, 0, 0, 0, 0}));
}

TEST_F(KeypanelEditing, AnInsertByAUserWithOnlyTheTalkRightMovesNoListenKey)
{
    KeyDragDriver driver;
    const int page = Page();
    doc.m_keypanels.Get(1)->keyLabelsEnabled = 1;
    SetTalkRow({10, 11, 12, 0});
    // The final 0 selects the listen side. Ports 40 to 42 differ from the talk numbers, so a
    // listen key dragged along with the talk row would show.
    for (int key = 0; key < 3; ++key)
        doc.SetKeyAssignment(key, 0, Port(40 + key), 1, page, 0, 0);
    doc.SetPortKeyLabel(0, "LABEL2  ", 1, 0, page, 1);
    doc.SetKeyRestrict(1, 1, page, 0, 1, true);
    View()->RefreshKeyRows(false);

    FakeRights rights;
    rights.Withhold("KP.Listen.Assigns");
    // The label right is withheld as well, so the label check below shows that a label pushed by
    // an insert needs only the talk right.
    rights.Withhold("KP.Key.Labels");
    CKeypanelView* view = View();
    // Copying key 1 onto key 2 pushes 11 to key 3 and 12 into the empty key 4. The label and
    // restriction set at key index 1 travel with port 11, which is why they are looked for at
    // index 2.
    EXPECT_EQ(driver.Drag(view->Edit(1, 0), view->Edit(1, 1), Qt::ControlModifier | Qt::ShiftModifier),
              Qt::LinkAction);
    EXPECT_EQ(TalkRow(), (std::vector<int>{10, 10, 11, 12, 0, 0})) << "talk assignments move";
    for (int key = 0; key < 4; ++key)
        EXPECT_EQ(doc.GetPortKeyAssn(1, 0, page, key, 0), key < 3 ? Port(40 + key) : KeyAssn::Empty())
            << "listen key " << key + 1 << " stays";
    std::string label;
    ASSERT_TRUE(doc.GetPortKeyLabelText(1, label, page, 2));
    EXPECT_EQ(label, "LABEL2  ") << "the label moves with the talk right";
    EXPECT_TRUE(doc.IsKeyRestricted(1, page, 2, 1)) << "the moved bits move";
}

TEST_F(KeypanelEditing, PastesOfARestrictedAssignmentLeaveThatLevelOrKeyEmpty)
{
    const int page = Page();
    // Key 1: talk levels 1 and 2 hold ports 20 and 21; key 2 port 22.
    doc.SetKeyAssignment(0, 0, Port(20), 1, page, 0, 1);
    doc.SetKeyAssignment(0, 0, Port(21), 1, page, 1, 1);
    SetKey(1, page, 1, Port(22));
    SetKey(1, page, 2, Port(23));
    // Copied before any right is restricted, so the clipboard holds ports 20 and 22 and it is the
    // paste that has to drop them.
    Edit(kCmdCopy);

    FakeRights rights;
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 20);
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 22);
    View()->SelectPort(5);
    Edit(kCmdPaste);
    // Key 1 loses port 20 from its first level, and port 21 moves down from the second to fill it.
    // Key 2 held nothing but port 22 and so ends empty, while key 3 arrives unchanged.
    EXPECT_EQ(doc.GetPortKeyAssn(5, 1, page, 0, 0), Port(21)) << "the level closes up";
    EXPECT_EQ(doc.GetPortKeyAssn(5, 1, page, 0, 1), KeyAssn::Empty());
    EXPECT_EQ(Key(5, page, 1), KeyAssn::Empty());
    EXPECT_EQ(Key(5, page, 2), Port(23));

    // A key block of keys 1-3 pasted at key 4 of port 6.
    View()->SelectPort(1);
    KeyBlockInfo block;
    block.active = block.talkAssignments = true;
    block.firstPage = block.secondPage = page;
    block.firstKey = 0;
    block.lastKey = 2;
    View()->SetKeyBlock(block);
    Edit(kCmdCopy);
    View()->SelectPort(6);
    // Index 4 is filled beforehand, so finding it empty later proves that a restricted key
    // overwrites its target and is not just skipped.
    SetKey(6, page, 4, Port(30));
    // The block is laid down from the focused edit, so indexes 0-2 go to 3-5. The focus must have
    // arrived before the paste is sent.
    View()->Edit(1, 3)->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == View()->Edit(1, 3); }));
    Edit(kCmdPaste);
    EXPECT_EQ(Key(6, page, 3), Port(21));
    EXPECT_EQ(Key(6, page, 4), KeyAssn::Empty()) << "the restricted key arrives empty";
    EXPECT_EQ(Key(6, page, 5), Port(23));
}

TEST_F(KeypanelEditing, PasteSpecialOfARestrictedAssignmentLeavesThatLevelEmpty)
{
    // The remembered options are shared by the whole run; they are reset here so that earlier
    // choices do not steer this paste, and again at the end for later tests.
    RememberedPasteSpecial() = PasteSpecialOptions::Initial();
    const int page = Page();
    doc.SetKeyAssignment(0, 0, Port(20), 1, page, 0, 1);
    doc.SetKeyAssignment(0, 0, Port(21), 1, page, 1, 1);
    SetKey(1, page, 1, Port(22));
    SetKey(1, page, 2, Port(23));
    Edit(kCmdCopy);

    FakeRights rights;
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 20);
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 22);
    bool pasted = false;
    ModalScript script;
    // Scripted before the command is sent, because the dialog is modal. The pasted flag is set
    // only after the window proved to be the Paste Special dialog and its button was clicked.
    script.Then([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgPasteSpecial*>(window);
        if (!dialog)
            return false;
        CZunListCtrl* list = dialog->Destinations();
        const QModelIndex row = list->model()->index(6, 0);
        list->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        dialog->PasteButton()->click();
        pasted = true;
        return true;
    });
    frame->OnEditCommand(kCmdPasteSpecial);
    ASSERT_TRUE(PumpEventsUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(pasted);
    // The test does not assume which port the chosen list row stands for. It finds the target by
    // key 3, whose port 23 is unrestricted and must arrive intact; the search starts at port 2
    // because port 1, the source, holds the same key. A target of 0 means that no port took the
    // paste.
    int target = 0;
    for (int port = 2; port <= 16 && !target; ++port)
        if (Key(port, page, 2) == Port(23))
            target = port;
    ASSERT_NE(target, 0) << "the chosen port took the paste";
    EXPECT_EQ(doc.GetPortKeyAssn(target, 1, page, 0, 0), Port(21)) << "the level closes up";
    EXPECT_EQ(doc.GetPortKeyAssn(target, 1, page, 0, 1), KeyAssn::Empty());
    EXPECT_EQ(Key(target, page, 1), KeyAssn::Empty()) << "the restricted key arrives empty";
    EXPECT_EQ(Key(1, page, 1), Port(22)) << "the source keeps what it held";
    RememberedPasteSpecial() = PasteSpecialOptions::Initial();
}

TEST_F(KeypanelEditing, APastedBlockEndsWithTheNextCommand)
{
    const int page = Page();
    SetKey(1, page, 0, Port(20));
    KeyBlockInfo block;
    block.active = block.talkAssignments = true;
    block.firstPage = block.secondPage = page;
    block.lastKey = 0;
    View()->SetKeyBlock(block);
    Edit(kCmdCopy);
    View()->SelectPort(2);
    Edit(kCmdPaste);
    EXPECT_EQ(Key(2, page, 0), Port(20));
    // Port 3 gets a key at the position the block covered, so a block still active after the port
    // change would have something to cut.
    SetKey(3, page, 0, Port(25));
    frame->OnCommand(kCmdNextPort);
    ASSERT_EQ(View()->ShownPort(), 3);
    EXPECT_FALSE(View()->CanCut());
    EXPECT_FALSE(frame->IsCommandAvailable(kCmdCut));
    Edit(kCmdCut);
    EXPECT_EQ(Key(3, page, 0), Port(25)) << "nothing cut on the port shown later";
    // A later copy carries no block: pasted on port 4 it is a whole panel.
    Edit(kCmdCopy);
    View()->SelectPort(4);
    Edit(kCmdPaste);
    // The undo text tells the two kinds of paste apart: a block paste would name the key block, a
    // whole panel does not.
    EXPECT_NE(frame->UndoPrompt(false).find("Undo Paste"), std::string::npos);
    EXPECT_EQ(frame->UndoPrompt(false).find("Key Block"), std::string::npos) << frame->UndoPrompt(false);
}

TEST_F(KeypanelEditing, TheRwsDmtBoxTogglesBitThreeAndSurvivesASaveAndReopen)
{
    CIntercom::Current().SetCapability(40, true);
    // Leaving the view and returning gives a view that is set up with the capability already on.
    frame->OnCommand(kCmdPartyLines);
    frame->OnCommand(kCmdKeypanels);
    // Searches the current view on each call, so after the file is reopened the box is taken from
    // the view then showing, not from an old pointer.
    const auto panelBox = [&]() -> CZunCheckBox* {
        for (CZunCheckBox* b : View()->findChildren<CZunCheckBox*>())
            if (b->text() == QStringLiteral(" RWS / DMT"))
                return b;
        return nullptr;
    };
    CZunCheckBox* box = panelBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    CPort* port = doc.m_ports.Get(1);
    // The flag is the inverse of the box: with bit 0x08 clear the box is checked, and unchecking
    // it sets the bit and marks it in scrollChanged.
    ASSERT_EQ(port->scrollFlags & 0x08, 0);
    ASSERT_EQ(box->GetCheck(), 1) << "a checked box allows the scrolling";
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(box->GetCheck(), 0) << "the box stays as clicked";
    EXPECT_EQ(port->scrollFlags & 0x08, 0x08);
    EXPECT_TRUE(port->scrollChanged & 0x08);
    // Saved through the frame and opened again: the flag comes back.
    TempDir dir;
    const std::string path = dir.File("rws.mro");
    {
        ModalScript script;
        script.Pick(path);
        frame->SaveCommand(false, true);
        ASSERT_TRUE(script.Done());
    }
    // Clicking the box back clears the bit in the open document only. The file still has it set,
    // so seeing it again after the reopen proves that it was read from the file.
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(port->scrollFlags & 0x08, 0);
    prompt.Answer(AnswerOk);
    {
        ModalScript script;
        script.Pick(path);
        frame->OnFileOpen();
        ASSERT_TRUE(script.Done());
    }
    // 0x0E includes 0x08, the bit saved while the box was unchecked. The port is fetched again
    // here because the document has been loaded anew since the earlier pointer was taken.
    EXPECT_EQ(doc.m_ports.Get(1)->scrollFlags, 0x0E);
    ASSERT_NE(panelBox(), nullptr);
    EXPECT_EQ(panelBox()->GetCheck(), 0) << "the reopened port shows its flag";
}

TEST_F(KeypanelEditing, CtrlPageDownOpensTheNextPortOnItsMainPageWithItsWarning)
{
    IfbWarningsSeen warned;
    // IFB 1 puts out on port 2, which gives that port the warning expected further down.
    doc.m_ifbs.Get(1)->outputPort = 2;
    // The main panel of port 2 maps to setup page 2 and its other entries have no page, so a page
    // carried over from port 1 would be noticed.
    doc.m_keypanels.Get(2)->pageMap = {2, CKeypanel::kNoPage, CKeypanel::kNoPage, CKeypanel::kNoPage};
    CKeypanelView* view = View();
    view->SelectPageEntry(0);
    frame->OnCommand(32928); // another page entry is shown on port 1 ...
    ASSERT_EQ(view->ShownPort(), 1);
    // Starts at 0, so the 1 expected after the command can only come from the port change
    // switching the warning on again.
    const ScopedValue warningOff(KeyLabelLimitWarningEnabled, 0);

    frame->OnCommand(kCmdNextPort);
    view = View();
    EXPECT_EQ(view->ShownPort(), 2);
    EXPECT_EQ(view->ShownSetupPage(), 2) << "the new port opens on its main panel's page";
    EXPECT_EQ(view->Edit(1, 0)->setupPage, 2);
    EXPECT_EQ(view->PortEdit()->text(), QStringLiteral("2"));
    // Comparing the whole list also rules out a second warning for port 2 or one for port 1.
    EXPECT_EQ(warned.ports, std::vector<int>{2}) << "the IFB bus warning shows for the new port";
    EXPECT_EQ(KeyLabelLimitWarningEnabled, 1);

    // Changing the port left a step to go back to, which returns to port 1.
    frame->GoBack();
    EXPECT_EQ(View()->ShownPort(), 1);
}
