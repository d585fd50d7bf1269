// What the operator selected follows him through the frame, offscreen: a
// key's Navigation menu opens the view of its assignment on that item, from
// the keypanel, RWS-32 and DMT-102 views; "Edit Alpha" edits a panel key's
// assignment; a view command for the shown view shows its place again; the
// panel views keep their selected key only while it has the focus.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTest>

#include <string>
#include <vector>

#include "../../shell/gui/FrameIds.h"
#include "../../keypanel/gui/KeyAssnMakers.h"
#include "../../keypanel/gui/KeypanelFrameFixture.h"
#include "../../shell/gui/ModalHelper.h"
#include "FrameMenu.h"
#include "../../ui/gui/ListViewTestSupport.h"
#include "icom/ItemKind.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/SearchEx.h"
#include "panels/DMT102.h"
#include "panels/RWS32.h"
#include "panels/gui/DMT102View.h"
#include "panels/gui/DMTAssnEdit.h"
#include "panels/gui/RWS32View.h"
#include "panels/gui/TwoRowAssnEdit.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "resources/gui/XptTableView.h"
#include "shell/ClipboardFormats.h"
#include "shell/History.h"
#include "shell/ViewTable.h"
#include "ui/Context.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/ItemView.h"
#include "ui/gui/ListView.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// Right-clicks the key as the operator does and chooses item of the
// sub-menu `sub`; answers whether both were there and enabled.
bool ChooseFromKeyMenu(QWidget& edit, const QString& sub, const QString& item)
{
    bool chosen = false;
    const ModalWatchScope menu(WhenPopup([&](QWidget* window) {
        auto* popup = qobject_cast<QMenu*>(window);
        ASSERT_NE(popup, nullptr);
        for (QAction* action : popup->actions())
            if (action->menu() && Plain(action->text()) == Plain(sub))
                for (QAction* inner : action->menu()->actions())
                    if (Plain(inner->text()) == Plain(item) && inner->isEnabled()) {
                        inner->trigger();
                        chosen = true;
                    }
        popup->close();
    }));
    QTest::mouseClick(&edit, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    return chosen;
}

enum class Source { Keypanel, Rws32, Dmt102 };

struct NavCase {
    int kind, number;
    const char* item;
    // The item the view opens on (an item view's browsed item, else the
    // list's current row) and, from a keypanel key, the row an item view
    // shows current (0: not looked at).
    int openedOn, row;
};

// The keypanel shows port 1: the party line and special list views show
// its row among their members; the crosspoint gains view browses the key's
// port on its own row.
const NavCase kNavCases[] = {
    {ItemKind::IFB, 3, "Go to IFB view", 3, 0},
    {ItemKind::ISO, 2, "Go to ISO view", 2, 0},
    {ItemKind::Port, 6, "Go to Port Alpha view", 6, 0},
    {ItemKind::PartyLine, 4, "Go to Party Line view", 4, 1},
    {ItemKind::SpecialList, 2, "Go to Special List view", 2, 1},
    {ItemKind::Port, 7, "Go to Crosspoint Volume view", 7, 7},
};

// Whether the list paints its focus mark on its current row: the row's
// right end, past every text, differs from that of another row of the same
// look (not selected, the same parity) that has no mark.
bool FocusMarkShown(CZunListCtrl& list)
{
    const int row = list.currentIndex().row();
    const int other = row + 2 < list.model()->rowCount() ? row + 2 : row - 2;
    const QItemSelectionModel& selection = *list.selectionModel();
    if (row < 0 || other < 0 || selection.isRowSelected(row, {}) || selection.isRowSelected(other, {})) {
        ADD_FAILURE() << "no unselected current row to look at";
        return false;
    }
    const QImage image = list.viewport()->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const int right = image.width() - 1;
    const int height = int(list.rowHeight(row) * scale);
    const int top = int(list.rowViewportPosition(row) * scale);
    const int otherTop = int(list.rowViewportPosition(other) * scale);
    for (int dy = 0; dy < height; ++dy)
        for (int x = right - 3; x <= right; ++x)
            if (image.pixel(x, top + dy) != image.pixel(x, otherTop + dy))
                return true;
    return false;
}

} // namespace

class SelectionFollowGui : public KeypanelFrameGui {
protected:
    void Open(int command)
    {
        RegisterClipboardFormats();
        if (!frame)
            OpenFrame();
        frame->OnCommand(command);
        QApplication::processEvents();
    }
    template <class View>
    View* Active()
    {
        EXPECT_TRUE(PumpEventsUntil(
            [&] { return !frame->IsViewSwitchDeferred() && qobject_cast<View*>(frame->ActiveView()) != nullptr; }));
        QApplication::processEvents();
        return qobject_cast<View*>(frame->ActiveView());
    }
    // The item the shown list view has current, 0 when none.
    int ListItem()
    {
        auto* list = Active<CListView>();
        if (!list || !list->GetListCtrl(list->CurrentListIndex()))
            return 0;
        return list->GetListCtrl(list->CurrentListIndex())->GetCurrentRowKey() + 1;
    }
    void Focus(QWidget* edit)
    {
        frame->activateWindow();
        edit->setFocus();
        ASSERT_TRUE(PumpEventsUntil([&] { return edit->hasFocus(); }));
    }
    // The key the operator works on, holding assignment and focused, in a
    // view of source.
    QWidget* KeyHolding(Source source, const KeyAssn& assignment)
    {
        QWidget* key = nullptr;
        switch (source) {
        case Source::Keypanel:
            doc.SetKeyAssignment(2, 0, assignment, 1, 0, 0, 1);
            Open(kCmdKeypanels);
            if (CKeypanelView* view = View())
                key = view->Edit(1, 2);
            break;
        case Source::Rws32:
            Rws(1)->SetKeyAssn(0, assignment, 3, 0, 1);
            Open(kCmdRws32);
            if (auto* view = Active<CRWS32View>())
                key = view->TwoRowKeyEdit(true, 3);
            break;
        case Source::Dmt102:
            Open(kCmdDmt102);
            if (auto* view = Active<CDMT102View>()) {
                ChooseDmtMode(*view, 0);
                key = view->DMTKeyEdit(0);
                Focus(key);
                if (!view->DMTKeyEdit(0)->ApplyAssignment(assignment))
                    return nullptr;
            }
            break;
        }
        if (key)
            Focus(key);
        return key;
    }
    // Enter as the operator presses it; answers the item of the editor it
    // opened (which is then cancelled), 0 when none opened.
    int ItemEnterEdits()
    {
        int edited = 0;
        const ModalWatchScope editor(WhenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<CEditDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            edited = dialog->ItemNumber();
            dialog->reject();
        }));
        OperatorPress(Qt::Key_Return);
        EXPECT_TRUE(PumpEventsUntil([&] { return editor.Watch().Acted(); })) << "Enter opened no editor";
        return edited;
    }
    // Chooses the DMT-102 mode as the operator does, in its combo.
    static void ChooseDmtMode(CDMT102View& view, int mode)
    {
        for (int i = 0; i < view.ModeCombo()->count(); ++i)
            if (view.ModeCombo()->ItemValue(i) == mode) {
                view.ModeCombo()->setCurrentIndex(i);
                emit view.ModeCombo()->activated(i);
            }
    }
    CRWS32* Rws(int n)
    {
        CItemSpec spec;
        spec.kind = ItemKind::RWS32;
        spec.number = n;
        return dynamic_cast<CRWS32*>(doc.FindItem(spec));
    }
};

TEST_F(SelectionFollowGui, AKeysNavigationOpensTheViewOnItsItem)
{
    for (const Source source : {Source::Keypanel, Source::Rws32, Source::Dmt102})
        for (const NavCase& c : kNavCases) {
            // The DMT-102 keys of the mode shown here hold ports only.
            if (source == Source::Dmt102 && c.kind != ItemKind::Port)
                continue;
            SCOPED_TRACE(std::to_string(int(source)) + " " + c.item);
            QWidget* key = KeyHolding(source, Assn(c.kind, c.number));
            ASSERT_NE(key, nullptr);
            ASSERT_TRUE(ChooseFromKeyMenu(*key, QStringLiteral("Navigation"), QString::fromUtf8(c.item)));
            ASSERT_TRUE(PumpEventsUntil([&] { return qobject_cast<CListView*>(frame->ActiveView()) != nullptr; }));
            auto* itemView = qobject_cast<CItemView*>(Active<CListView>());
            EXPECT_EQ(itemView ? itemView->BrowsedItem() : ListItem(), c.openedOn);
            if (itemView && source == Source::Keypanel && c.row) {
                EXPECT_EQ(ListItem(), c.row);
            }
            EXPECT_FALSE(frame->IsSelectionCarryPending()) << "the carry ends with the switch";
        }
}

// A view command by its key from a focused keypanel key opens on the key's
// item also the first time a view of that kind is shown in the run, before
// the view itself could tell its place which kind it lists.
TEST_F(SelectionFollowGui, AViewKeyOpensOnTheFocusedKeysItemAtTheFirstOpening)
{
    struct Case {
        int kind, number;
        Qt::Key key;
        int openedOn;
    };
    const Case cases[] = {
        {ItemKind::IFB, 3, Qt::Key_F4, 3},
        {ItemKind::PartyLine, 4, Qt::Key_F3, 4},
        {ItemKind::ISO, 2, Qt::Key_F7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget* key = KeyHolding(Source::Keypanel, Assn(c.kind, c.number));
        ASSERT_NE(key, nullptr);
        QTest::keyClick(key, c.key);
        ASSERT_TRUE(PumpEventsUntil([&] { return qobject_cast<CListView*>(frame->ActiveView()) != nullptr; }));
        auto* itemView = qobject_cast<CItemView*>(Active<CListView>());
        EXPECT_EQ(itemView ? itemView->BrowsedItem() : ListItem(), c.openedOn);
    }
}

// The places name the kind of item their list views list, as the views
// themselves do once built.
TEST_F(SelectionFollowGui, EveryListViewsPlaceNamesTheKindItListsFromTheStart)
{
    Open(kCmdKeypanels);
    int lists = 0;
    for (int kind = 0; kind < kViewKindCount; ++kind) {
        const CContext* place = frame->Contexts().Of(kind);
        if (!place || StoresItemAsKind(kind))
            continue;
        SCOPED_TRACE(kind);
        const int named = place->kind;
        if (!frame->SwitchView(0, kind))
            continue;
        ASSERT_TRUE(PumpEventsUntil([&] { return !frame->IsViewSwitchDeferred(); }));
        auto* list = qobject_cast<CListView*>(frame->ActiveView());
        const int listed = list ? list->GetViewItemKind() : -1;
        EXPECT_EQ(ListedItemKindOf(kind), listed);
        if (listed >= 0) {
            EXPECT_EQ(named, listed);
            ++lists;
        }
    }
    EXPECT_GE(lists, 15) << "the walk reached the list views";
}

TEST_F(SelectionFollowGui, APortKeyMovesTheKeypanelToItsPortAndTheSelectionEndsWithTheFocus)
{
    doc.SetKeyAssignment(2, 0, Assn(ItemKind::Port, 9), 1, 0, 0, 1);
    Open(kCmdKeypanels);
    CKeypanelView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ShownPort(), 1);
    Focus(view->Edit(1, 2));
    EXPECT_EQ(view->GetSelectedResource(0, *frame->Contexts().Of(CXptTableView::kViewKind)), 9) << "a port list selects the port";
    ASSERT_TRUE(ChooseFromKeyMenu(*view->Edit(1, 2), QStringLiteral("Navigation"), QStringLiteral("Go to Keypanel")));
    ASSERT_TRUE(PumpEventsUntil([&] { return View() && View()->ShownPort() == 9; }));
    EXPECT_EQ(frame->Contexts().Of(0)->item, 9);

    // The focus leaves the keys: nothing is selected any more.
    Focus(View()->PortCombo());
    EXPECT_EQ(frame->Contexts().Of(0)->assnSelected, 0);
    EXPECT_EQ(View()->GetSelectedResource(0, *frame->Contexts().Of(CXptTableView::kViewKind)), -1);

    // The view command for the shown keypanel view shows the port its place names.
    frame->Contexts().Of(0)->item = 4;
    frame->OnCommand(kCmdKeypanels);
    EXPECT_TRUE(PumpEventsUntil([&] { return View() && View()->ShownPort() == 4; }));

    // Help topics: a row of like controls shares its first control's topic.
    EXPECT_EQ(View()->MapHelpId(0x20000 + 2040), 0x20000 + 2032);
    EXPECT_EQ(View()->MapHelpId(2235), 0);
    EXPECT_EQ(View()->MapHelpId(2200), 2200);
}

TEST_F(SelectionFollowGui, ThePartyLineViewCommandOnThePartyLineViewShowsItAgain)
{
    Open(kCmdPartyLines);
    auto* view = Active<CListView>();
    ASSERT_NE(view, nullptr);
    int updates = 0;
    struct Watch : DocumentObserver {
        int* count;
        void OnUpdate(DocumentObserver*, int hint, int object) override
        {
            if (hint == 1 && object == 1)
                ++*count;
        }
    } watch;
    watch.count = &updates;
    doc.AddObserver(&watch);
    frame->OnCommand(kCmdPartyLines);
    doc.RemoveObserver(&watch);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(frame->ActiveView(), view) << "the view stays";
}

TEST_F(SelectionFollowGui, PanelKeysNavigateAndEditAlphaFromTheirSelection)
{
    SetAlpha(ItemKind::IFB, 2, "IFBX");
    Rws(1)->SetKeyAssn(0, Assn(ItemKind::IFB, 2), 3, 0, 0);
    Rws(1)->SetKeyAssn(0, Assn(ItemKind::Port, 5), 0, 0, 1);
    Open(kCmdRws32);
    auto* rws = Active<CRWS32View>();
    ASSERT_NE(rws, nullptr);
    Focus(rws->TwoRowKeyEdit(false, 3));
    const CContext* place = frame->Contexts().Of(CRWS32View::kViewKind);
    EXPECT_EQ(place->keyB, Assn(ItemKind::IFB, 2));
    EXPECT_EQ(place->assnSelected, 1);
    EXPECT_EQ(place->word7, 4);
    EXPECT_EQ(place->word9, 2);

    // Edit Alpha edits the key's IFB.
    CurrentPreferences().alphas.AllowAlphaEditFromAllViews = true;
    std::string shown;
    listtest::WhenModalShown<CDlgAlphaDescEdit>([&](CDlgAlphaDescEdit& dialog) {
        shown = dialog.FieldEdit(0)->text().toStdString();
        dialog.reject();
    });
    frame->OnCommand(kCmdEditAlpha);
    EXPECT_EQ(shown, "IFBX");

    ASSERT_TRUE(ChooseFromKeyMenu(*rws->TwoRowKeyEdit(false, 3), QStringLiteral("Navigation"),
                                  QStringLiteral("Go to IFB view")));
    EXPECT_EQ(ListItem(), 2);

    // A port key's keypanel from the RWS-32 view.
    Open(kCmdRws32);
    rws = Active<CRWS32View>();
    ASSERT_NE(rws, nullptr);
    Focus(rws->TwoRowKeyEdit(true, 0));
    ASSERT_TRUE(ChooseFromKeyMenu(*rws->TwoRowKeyEdit(true, 0), QStringLiteral("Navigation"),
                                  QStringLiteral("Go to Keypanel view")));
    ASSERT_TRUE(PumpEventsUntil([&] { return View() && View()->ShownPort() == 5; }));
}

TEST_F(SelectionFollowGui, ADmtKeyStaysSelectedAndCarriesItsPort)
{
    Open(kCmdDmt102);
    auto* dmt = Active<CDMT102View>();
    ASSERT_NE(dmt, nullptr);
    // The view opens on the IFB mode; the operator chooses the mode whose
    // keys hold ports and puts one on the first key.
    SetAlpha(ItemKind::Port, 8, "PT8");
    ChooseDmtMode(*dmt, 0);
    ASSERT_EQ(dmt->ShownMode(), 0);
    Focus(dmt->DMTKeyEdit(0));
    ASSERT_TRUE(dmt->DMTKeyEdit(0)->ApplyAssignment(Assn(ItemKind::Port, 8)));
    Focus(dmt->PanelNumberCombo());
    EXPECT_EQ(dmt->SelectedKey(), dmt->DMTKeyEdit(0)) << "the last focused key stays selected";
    EXPECT_EQ(frame->Contexts().Of(CDMT102View::kViewKind)->assnSelected, 0) << "nothing is recorded";
    Focus(dmt->DMTKeyEdit(0));
    ASSERT_TRUE(ChooseFromKeyMenu(*dmt->DMTKeyEdit(0), QStringLiteral("Navigation"),
                                  QStringLiteral("Go to Keypanel view")));
    ASSERT_TRUE(PumpEventsUntil([&] { return View() && View()->ShownPort() == 8; }));
}

TEST_F(SelectionFollowGui, AnRwsKeyLosingTheFocusLeavesTheKeyCommandsNothingToDo)
{
    Rws(1)->SetKeyAssn(0, Assn(ItemKind::Port, 5), 0, 0, 1);
    Open(kCmdRws32);
    auto* rws = Active<CRWS32View>();
    ASSERT_NE(rws, nullptr);
    Focus(rws->TwoRowKeyEdit(true, 0));
    EXPECT_EQ(frame->LastItemStatus(), Assn(ItemKind::Port, 5)) << "the status bar names the focused key";
    Focus(rws->PanelNumberCombo());
    EXPECT_EQ(rws->SelectedKey(), nullptr);
    EXPECT_EQ(frame->Contexts().Of(CRWS32View::kViewKind)->assnSelected, 0);

    // The chooser is modal; the search window is not, and the frame keeps
    // it hidden until a search starts.
    CSearchEx* search = frame->SearchWindow();
    ASSERT_NE(search, nullptr);
    ASSERT_FALSE(search->isVisible());
    const ModalWatchScope chooser(WhenModal([](QWidget* window) { window->close(); }));
    for (int command : {20018, 32947, 20024, 20021})
        frame->OnCommand(command);
    QApplication::processEvents();
    EXPECT_FALSE(chooser.Watch().Acted()) << "the chooser (20024) opened";
    EXPECT_FALSE(search->isVisible()) << "search (20021) started a search";
    KeyAssn key;
    Rws(1)->GetKeyAssn(key, 0, 0, 1);
    EXPECT_EQ(key, Assn(ItemKind::Port, 5));
    EXPECT_EQ(Rws(1)->IsKeyRestricted(0, 0, 1), 0) << "no key's restrict bit toggled";

    // The view goes: the status bar names nothing, also once the event loop deletes it.
    Open(kCmdKeypanels);
    ASSERT_NE(View(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->LastItemStatus(), (KeyAssn{0xFFFF, 0xFFFF, 0xFF}));
}

TEST_F(SelectionFollowGui, AViewOpenedFromAPanelKeyKeepsItsStatusWhenTheOldViewIsDeleted)
{
    Rws(1)->SetKeyAssn(0, Assn(ItemKind::IFB, 2), 0, 0, 1);
    Open(kCmdRws32);
    auto* rws = Active<CRWS32View>();
    ASSERT_NE(rws, nullptr);
    Focus(rws->TwoRowKeyEdit(true, 0));
    ASSERT_TRUE(ChooseFromKeyMenu(*rws->TwoRowKeyEdit(true, 0), QStringLiteral("Navigation"),
                                  QStringLiteral("Go to IFB view")));
    ASSERT_EQ(ListItem(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(frame->LastItemStatus(), Assn(ItemKind::IFB, 2)) << "the IFB view names its current row";
    EXPECT_EQ(frame->Contexts().Of(2)->item2, 2);
}

// A list view opened by its key takes the keyboard: Down moves the list to
// its next row and Enter opens the item of that row, with no click first.
TEST_F(SelectionFollowGui, AListViewOpenedByItsKeyTakesTheKeyboard)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Port Alphas", Qt::Key_F2, Qt::ShiftModifier}, {"IFB", Qt::Key_F4, Qt::NoModifier},
        {"GPI Output", Qt::Key_F6, Qt::NoModifier},     {"ISO", Qt::Key_F7, Qt::NoModifier},
        {"GPI Input", Qt::Key_F8, Qt::NoModifier},      {"UPL Resources", Qt::Key_F8, Qt::ControlModifier},
    };
    Open(kCmdKeypanels);
    ASSERT_NE(View(), nullptr);
    Focus(View()->PortEdit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back from the editor, the window manager makes the frame the
        // active window again.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        OperatorPress(c.key, c.modifiers);
        auto* view = Active<CListView>();
        ASSERT_NE(view, nullptr);
        CZunListCtrl* list = view->GetListCtrl(view->CurrentListIndex());
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->GetRowCount(), 3);
        EXPECT_TRUE(list->hasFocus()) << "the list has the keyboard";
        const int opened = ListItem();
        OperatorPress(Qt::Key_Down);
        const int below = ListItem();
        EXPECT_NE(below, opened) << "Down moved the list";
        EXPECT_EQ(ItemEnterEdits(), below);
    }
}

// Opened on the item of the focused key, the list has that item's row
// current and framed (its focus mark shows where the list has the keyboard
// and the row is in sight), though the first row is the one selected; Enter
// opens that item.
TEST_F(SelectionFollowGui, AListViewOpenedOnAKeysItemFramesItsRowAndEnterOpensIt)
{
    struct Case {
        int kind, number;
        Qt::Key key;
    };
    const Case cases[] = {{ItemKind::IFB, 10, Qt::Key_F4}, {ItemKind::ISO, 7, Qt::Key_F7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget* key = KeyHolding(Source::Keypanel, Assn(c.kind, c.number));
        ASSERT_NE(key, nullptr);
        OperatorPress(c.key);
        auto* view = Active<CListView>();
        ASSERT_NE(view, nullptr);
        CZunListCtrl* list = view->GetListCtrl(view->CurrentListIndex());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(ListItem(), c.number);
        EXPECT_TRUE(list->selectionModel()->isRowSelected(0, QModelIndex()));
        EXPECT_TRUE(list->hasFocus()) << "no focus mark without the keyboard";
        EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())))
            << "the row is out of sight";
        EXPECT_TRUE(FocusMarkShown(*list)) << "the row has no focus mark";
        EXPECT_EQ(ItemEnterEdits(), c.number);
    }
}
