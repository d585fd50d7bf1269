/*
 * Drives CZunListCtrl with row calls, simulated mouse and key events and header commands, and
 * checks rows, selection, sort keys, widths, layouts and signals. The control adds a filler column
 * behind the columns a test sets up, so a list of three columns has a fourth at index 3 and its
 * column order has four entries. ListTest points the global layout store at its own Registry,
 * through which one list's saved layout reaches the next list in the same test. That path has a
 * fixed order: load, change, save, delete the list, then build another and load.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ControlFit.h"
#include "Screenshot.h"
#include "platform/Registry.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// A view whose place (view kind 3) tests can change.
class TestView : public CZunFormView {
public:
    TestView() : CZunFormView(239) { context.viewKind = 3; }
    void FocusMainControl() override {}
    CContext* GetViewContext() override { return &context; }
    CContext context;
};

// Makes itself the application's state source for as long as it lives and puts the former source
// back at the end. Nested objects therefore have to go in reverse order of creation, or a source
// that no longer exists would be put back.
class ViewState : public AppStateSource {
public:
    ViewState() { m_previous = SetAppStateSource(this); }
    ~ViewState() override { SetAppStateSource(m_previous); }
    bool IsViewState() const override { return view; }
    bool IsServerState() const override { return false; }
    void CancelAssignmentStamp() override {}
    bool view = false;

private:
    AppStateSource* m_previous = nullptr;
};

// Column 0 is numeric, so it sorts by value and not as text. n may be at most 6, the number of
// headings here; the filler that follows at index n gets no format.
void SetColumns(CZunListCtrl& list, int n)
{
    list.SetColumnCount(n);
    const char* headings[] = {"Port", "Alpha", "Type", "Talk", "Listen", "Description"};
    for (int c = 0; c < n; ++c)
        list.SetColumnFormat(c, c == 0 ? ColumnFlag::Numeric : 0, 0, QString::fromUtf8(headings[c]));
}

// Row 0 reads 1, PORT1, Line and row 1 reads 2, PORT2, Panel. Keys passed in start at 1, which
// leaves row i with the key i that GetRowKey and FindRowByKey use.
void Fill(CZunListCtrl& list, int rows)
{
    for (int i = 0; i < rows; ++i)
        list.InsertRow(std::to_string(i + 1) + "\tPORT" + std::to_string(i + 1) + "\t" + (i % 2 ? "Panel" : "Line"),
                       i + 1);
}

std::vector<int> Selected(const CZunListCtrl& list) { return list.GetSelectedItems(1000); }

QPoint RowPoint(const CZunListCtrl& list, int row)
{
    return list.visualRect(list.model()->index(row, 1)).center();
}

} // namespace

// Each test gets a settings tree of its own for the layouts.
class ListTest : public ::testing::Test {
protected:
    ListTest()
    {
        CurrentLayoutStore().registry = &reg;
        CurrentLayoutStore().section = "Intercoms\\Main\\Users\\Ann\\Preferences";
        CZunListCtrl::SetColumnMargin(24);
    }
    // Resets the global store while reg still exists, because members are destroyed after the
    // destructor's body; otherwise the store would keep a pointer to a dead registry.
    ~ListTest() override { CurrentLayoutStore() = LayoutStore(); }

    // Row positions and page sizes need a window that is laid out. A failing ASSERT returns from
    // this function alone, and the calling test goes on.
    void Show(QWidget& w)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }

    Registry reg;
};

TEST_F(ListTest, FilledByKeyAndUnchangedRowsAreNotRepainted)
{
    CZunListCtrl list;
    SetColumns(list, 3);
    // InsertRow and SetRowTextByKey take keys that count from 1, while the row holds the key less
    // one: 10 becomes 9, and FindRowByKey(9) finds it at row 1. A key of 0 would become -1 and is
    // refused. Rows stay in order of insertion, whatever their keys.
    EXPECT_EQ(list.InsertRow("30\tC", 30), 0);
    EXPECT_EQ(list.InsertRow("10\tA", 10), 1);
    EXPECT_EQ(list.AddRow("3\tD"), 2); // the key is the number of rows before it
    EXPECT_EQ(list.InsertRow("x", 0), -1);
    EXPECT_EQ(list.FindRowByKey(9), 1);
    EXPECT_EQ(list.GetRowKey(2), 2);
    EXPECT_EQ(list.FindRowByKey(99), -1);

    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    list.SetRowTextByKey(10, "10\tA");
    EXPECT_EQ(changed.count(), 0);
    // The control byte in front of New is not part of the cell's text; it selects the cell's
    // background. The row gets one dataChanged for the whole change.
    list.SetRowTextByKey(10, "10\tAA\t\x04New");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(list.GetCellText(1, 2), "New");
    EXPECT_EQ(list.Rows().CellRecord(1, 2).background, 0xA0FFFFu);
    list.SetRowTextByKey(10, "10\tAA\t\x04New");
    EXPECT_EQ(changed.count(), 1);
    list.SetRowTextByKey(77, "nothing");
    EXPECT_EQ(changed.count(), 1);

    // The same text again repaints once the application is in VIEW state.
    ViewState state;
    state.view = true;
    list.SetRowTextByKey(10, "10\tAA\t\x04New");
    EXPECT_EQ(changed.count(), 2);
    // The row takes the state's colour when its text is set, so equal text does not mean an equal
    // look, and the shortcut for unchanged rows must not apply.
    EXPECT_EQ(list.Rows().CellRecord(1, 0).background, StateColor::ViewState);
}

TEST_F(ListTest, OwnerDataRowsByKey)
{
    CZunListCtrl list(nullptr, true);
    SetColumns(list, 2);
    EXPECT_EQ(list.AddRow("no"), -1);
    // In owner-data mode the rows come from a count and AddRow is refused. Texts then arrive by
    // key in any order: key 3 fills row 2 and key 1 fills row 0, while row 1 exists without a
    // text.
    ASSERT_TRUE(list.SetRowCount(3));
    list.SetRowTextByKey(3, "3\tC");
    list.SetRowTextByKey(1, "1\tA");
    EXPECT_EQ(list.model()->rowCount(), 3);
    EXPECT_EQ(list.model()->data(list.model()->index(2, 1)).toString(), QStringLiteral("C"));
    EXPECT_EQ(list.model()->data(list.model()->index(2, 2)).toString(), QString()); // the filler
    EXPECT_EQ(list.FindRowByKey(2), 2);
    list.DeleteAllRows();
    EXPECT_EQ(list.model()->rowCount(), 0);
}

TEST_F(ListTest, MouseSelectionRules)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The edit field holds the focus first; otherwise the list might own it already, and the first
    // click could not be seen taking it.
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    auto* listPtr = new CZunListCtrl(&window);
    CZunListCtrl& list = *listPtr;
    layout->addWidget(listPtr);
    SetColumns(list, 3);
    Fill(list, 10);
    // Tall enough to leave blank space under ten rows, where a click further down must hit no row.
    list.setMinimumSize(500, 320);
    Show(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    QWidget* vp = list.viewport();
    QSignalSpy touched(&list, &CZunListCtrl::selectionTouched);
    QSignalSpy focus(&list, &CZunListCtrl::focusTaken);

    QTest::mouseClick(vp, Qt::LeftButton, {}, RowPoint(list, 2));
    EXPECT_EQ(Selected(list), (std::vector<int>{2}));
    EXPECT_EQ(list.GetCurrentItem(), 2);
    EXPECT_EQ(touched.count(), 2); // press and release
    EXPECT_EQ(focus.count(), 1);

    struct Step { const char* name; Qt::KeyboardModifiers mods; int row; std::vector<int> selected; int current; };
    // The steps run in this order on one list, each from the selection and anchor left by the one
    // before, with row 2 selected at first. The anchor stays at 4 for the first two shift steps,
    // giving 4 to 6 and then 0 to 4 on top. Ctrl on row 5 deselects it and leaves the anchor
    // there, so shift on row 8 covers 5 to 8 but leaves 5 out.
    const Step steps[] = {
        {"ctrl adds", Qt::ControlModifier, 4, {2, 4}, 4},
        {"shift selects from the anchor only", Qt::ShiftModifier, 6, {4, 5, 6}, 6},
        {"shift+ctrl adds the range", Qt::ShiftModifier | Qt::ControlModifier, 0, {0, 1, 2, 3, 4, 5, 6}, 0},
        {"ctrl toggles off and the range deselects", Qt::ControlModifier, 5, {0, 1, 2, 3, 4, 6}, 5},
        {"shift then deselects the anchor", Qt::ShiftModifier, 8, {6, 7, 8}, 8},
        {"plain selects one", Qt::NoModifier, 3, {3}, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        QTest::mouseClick(vp, Qt::LeftButton, s.mods, RowPoint(list, s.row));
        EXPECT_EQ(Selected(list), s.selected);
        EXPECT_EQ(list.GetCurrentItem(), s.current);
    }
    EXPECT_EQ(focus.count(), 1);

    // A click beside the rows clears the selection.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(20, vp->height() - 5));
    EXPECT_TRUE(Selected(list).empty());

    // Dragging selects from the anchor to the row under the mouse.
    QTest::mousePress(vp, Qt::LeftButton, {}, RowPoint(list, 1));
    QTest::mouseMove(vp, RowPoint(list, 3));
    QTest::mouseMove(vp, RowPoint(list, 4));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, RowPoint(list, 4));
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.GetCurrentItem(), 4);
}

TEST_F(ListTest, DraggingBelowTheListScrollsAndExtends)
{
    CZunListCtrl list;
    SetColumns(list, 2);
    Fill(list, 60);
    list.resize(400, 200);
    Show(list);
    QWidget* vp = list.viewport();
    const int perPage = list.RowsPerPage();
    QTest::mousePress(vp, Qt::LeftButton, {}, RowPoint(list, 1));
    QTest::mouseMove(vp, QPoint(50, vp->height() + 12));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(50, vp->height() + 12));
    // One step at once: the row past the page joins the selection and the
    // list moves down a row.
    EXPECT_EQ(list.verticalScrollBar()->value(), 1);
    std::vector<int> expected;
    // With 6 rows to a page, rows 0 to 5 are in view and row 6 is the first below them. The drag
    // from row 1 then selects 1 to 6, and the scroll bar, counting in rows, moves to 1.
    for (int r = 1; r <= perPage; ++r)
        expected.push_back(r);
    EXPECT_EQ(Selected(list), expected);
}

TEST_F(ListTest, KeysAndClicksNotifyTheOwner)
{
    QWidget view;
    auto* list = new CZunListCtrl(&view);
    list->SetControlId(1678);
    SetColumns(*list, 3);
    Fill(*list, 5);
    list->resize(400, 200);
    Show(view);
    list->setFocus();
    QSignalSpy activated(list, &CZunListCtrl::rowActivated);
    QSignalSpy escaped(list, &CZunListCtrl::escapePressed);
    QSignalSpy menu(list, &CZunListCtrl::contextMenuRequested);

    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1);
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_EQ(escaped.count(), 1);
    EXPECT_EQ(escaped[0][0].toInt(), 1678);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(*list, 2));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowPoint(*list, 2));
    // Return already made one activation, so 2 means that the double click adds one and the plain
    // click before it none.
    EXPECT_EQ(activated.count(), 2);
    EXPECT_EQ(Selected(*list), (std::vector<int>{2}));

    // A right click on the selection keeps it; elsewhere it selects that row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(*list, 3));
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, RowPoint(*list, 3));
    EXPECT_EQ(Selected(*list), (std::vector<int>{2, 3}));
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toPoint(), list->viewport()->mapToGlobal(RowPoint(*list, 3)));
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, RowPoint(*list, 0));
    EXPECT_EQ(Selected(*list), (std::vector<int>{0}));
    EXPECT_EQ(menu.count(), 2);

    // Plain digits do nothing; Shift+digit sorts grouped by that column.
    QTest::keyClick(list, Qt::Key_2);
    EXPECT_FALSE(list->IsGroupedSort());
    QTest::keyClick(list, Qt::Key_5, Qt::ShiftModifier); // only three columns
    EXPECT_FALSE(list->IsGroupedSort());
    QTest::keyClick(list, Qt::Key_1, Qt::ShiftModifier);
    EXPECT_TRUE(list->IsGroupedSort());
    EXPECT_FALSE(list->IsSortArrowShown());
}

TEST_F(ListTest, InADialogEnterAndEscapeBelongToTheDialog)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new CZunListCtrl(&dialog);
    layout->addWidget(list);
    SetColumns(*list, 2);
    Fill(*list, 3);
    Show(dialog);
    list->setFocus();
    QSignalSpy escaped(list, &CZunListCtrl::escapePressed);
    // Inside a QDialog the list passes the key on instead of emitting escapePressed, and QDialog
    // answers Escape by rejecting itself, which hides it.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(escaped.count(), 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(ListTest, HeaderClicksSetTheSortKeys)
{
    CZunListCtrl list;
    SetColumns(list, 3);
    list.InsertRow("9\tb\tLine", 1);
    list.InsertRow("10\ta\tPanel", 2);
    list.InsertRow("2\tc\tLine", 3);
    list.resize(500, 200);
    Show(list);
    list.Sort();
    EXPECT_EQ(list.GetRowKey(0), 0); // nothing sorts before a layout or a heading click

    QHeaderView* header = list.horizontalHeader();
    // Aims at the middle of the section, away from the dividers, where a press would start a
    // resize.
    auto clickHeader = [&](int column, Qt::KeyboardModifiers mods = {}) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, QPoint(x, header->height() / 2));
    };
    // Reads the stored keys from top to bottom. The rows were inserted with 1, 2 and 3, so 0, 1
    // and 2 stand for the texts starting with 9, 10 and 2.
    auto keys = [&] {
        std::vector<int> k;
        for (int r = 0; r < list.GetRowCount(); ++r)
            k.push_back(list.GetRowKey(r));
        return k;
    };
    clickHeader(0);
    EXPECT_EQ(keys(), (std::vector<int>{1, 0, 2})); // numbers: the larger first
    EXPECT_TRUE(list.IsSortArrowShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    clickHeader(0);
    EXPECT_EQ(keys(), (std::vector<int>{2, 0, 1}));
    clickHeader(2);
    // The clicked column becomes the first key and the former one drops to second with its
    // direction. The two flags are the directions, and a numeric column reads them the opposite
    // way from text: true puts Line before Panel, while false puts 2 before 9.
    EXPECT_EQ(list.GetSortKeys(), (ListSortKeys{2, 0, true, false}));
    EXPECT_EQ(keys(), (std::vector<int>{2, 0, 1})); // Line rows by the number, the other way round
    clickHeader(3);                                 // the filler: nothing
    EXPECT_EQ(list.GetSortKeys(), (ListSortKeys{2, 0, true, false}));
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    clickHeader(1, Qt::ShiftModifier);
    EXPECT_TRUE(list.IsGroupedSort());
    EXPECT_EQ(list.GetSortKeys(), (ListSortKeys{2, 0, true, false}));
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(ListTest, SelectNextAndPrev)
{
    CZunListCtrl list;
    SetColumns(list, 1);
    Fill(list, 4);
    // The first argument is the row to start from, with -1 for the selected one. The second
    // decides what happens at the end: true stays on the last row and false goes round, so from
    // row 3 the calls give 3 and then 0.
    EXPECT_EQ(list.SelectNext(2, true), 3);
    EXPECT_EQ(list.SelectNext(-1, true), 3); // stays on the last row
    EXPECT_EQ(list.SelectNext(-1, false), 0); // wraps
    EXPECT_EQ(Selected(list), (std::vector<int>{0}));
    EXPECT_EQ(list.SelectPrev(-1, true), 0);
    EXPECT_EQ(list.SelectPrev(-1, false), 3);
    EXPECT_EQ(list.SelectPrev(1, false), 0);
    list.InvertSelection();
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.GetSingleSelection(), -1);
    list.SelectOnly(2);
    EXPECT_EQ(list.GetSingleSelection(), 2);
    EXPECT_EQ(list.FocusRowByKey(1), 1);
    EXPECT_EQ(list.GetCurrentRowKey(), 1);
    EXPECT_EQ(Selected(list), (std::vector<int>{2})); // focus leaves the selection alone
    list.ClearSelection();
    EXPECT_TRUE(Selected(list).empty());
}

TEST_F(ListTest, PageCommandsMoveTheSingleSelection)
{
    CZunListCtrl list;
    list.SetSingleSelection(true);
    SetColumns(list, 1);
    Fill(list, 40);
    list.resize(300, 200);
    Show(list);
    const int per = list.RowsPerPage();
    // Each PageNext moves by a page less one row. With at least 3 rows to a page that is 2 or more
    // per call, so the 20 calls below are sure to reach the last row, 39.
    ASSERT_GT(per, 2);
    // With 8 rows to a page, rows 0 to 7 are in view. PageNext makes row 7, the former bottom row,
    // the top row, so the same row number is expected after paging forward and back.
    list.PageNext();
    EXPECT_EQ(Selected(list), std::vector<int>{per - 1}); // the new top row
    list.PagePrev();
    EXPECT_EQ(Selected(list), std::vector<int>{per - 1}); // back at the top: the bottom row
    list.PagePrev();
    EXPECT_EQ(Selected(list), std::vector<int>{0}); // already at the top: the top row
    for (int i = 0; i < 20; ++i)
        list.PageNext();
    EXPECT_EQ(Selected(list), std::vector<int>{39}); // the last page: its bottom row
}

TEST_F(ListTest, ViewLayoutSavedReloadedAndDiscarded)
{
    TestView view;
    view.resize(600, 300);
    auto make = [&](int columns) {
        auto* list = new CZunListCtrl(&view);
        list->SetControlId(1678);
        list->setGeometry(0, 0, 600, 300);
        SetColumns(*list, columns);
        Fill(*list, 12);
        list->show();
        return list;
    };
    Show(view);

    CZunListCtrl* first = make(3);
    first->LoadViewLayout(); // nothing saved yet: fitted to contents and headings
    EXPECT_TRUE(first->ArePixelWidthsInForce());
    EXPECT_FALSE(first->IsLayoutApplied());
    // A heading is fitted with three trailing spaces plus the margin of 24 from the fixture. The
    // check is a lower bound, since a wider cell may widen the column further.
    EXPECT_GE(first->GetColumnWidth(1), CZunListCtrl::TextWidth(first->horizontalHeader()->font(), QStringLiteral("Alpha   ")) + 24);
    first->ClickHeader(1, false);
    first->ClickHeader(1, false);
    first->SetColumnOrder({2, 0, 1, 3});
    first->FitColumn(0, Qt::ShiftModifier);
    const int width0 = first->GetColumnWidth(0);
    // Read before hiding, because a hidden column answers 0. The reloaded list must still know
    // this width when the column is shown again.
    const int width2 = first->GetColumnWidth(2);
    first->RunHeaderCommand(kCmdHideColumn, 2);
    EXPECT_EQ(first->GetColumnWidth(2), 0);
    first->SaveViewLayout();
    delete first;

    CZunListCtrl* second = make(3);
    second->LoadViewLayout();
    EXPECT_TRUE(second->IsLayoutApplied());
    EXPECT_EQ(second->GetColumnOrder(), (std::vector<int32_t>{2, 0, 1, 3}));
    EXPECT_EQ(second->GetSortKeys(), (ListSortKeys{1, 0, false, true}));
    EXPECT_TRUE(second->IsSortArrowShown());
    // Compared as text, PORT9 is the greatest of the twelve, ahead of PORT12. Loading the layout
    // has sorted the rows, as no heading was clicked on this list.
    EXPECT_EQ(second->GetCellText(0, 1), "PORT9"); // sorted by Alpha, descending
    EXPECT_EQ(second->GetColumnWidth(0), width0);
    EXPECT_EQ(second->GetColumnWidth(2), 0); // still hidden
    second->RunHeaderCommand(kCmdShowAllColumns, 3);
    EXPECT_EQ(second->GetColumnWidth(2), width2);

    // Widening the view now widens only the filler column.
    const int width1 = second->GetColumnWidth(1);
    // The list grows from 600 to 800 pixels, and the whole 200 must end up in this column. The
    // ApplyColumnRatios call has to leave the pixel widths of the real columns alone.
    const int filler = second->GetColumnWidth(3);
    second->resize(800, 300);
    second->ApplyColumnRatios();
    QApplication::processEvents();
    EXPECT_EQ(second->GetColumnWidth(0), width0);
    EXPECT_EQ(second->GetColumnWidth(1), width1);
    EXPECT_EQ(second->GetColumnWidth(3), filler + 200);

    // Shown for another kind, the list's layout is not saved over.
    const std::string before = reg.Serialize();
    view.context.kind = 5;
    second->SaveViewLayout();
    EXPECT_EQ(reg.Serialize(), before);
    view.context.kind = 0;
    delete second;

    // A column more: the saved layout no longer fits and is fitted anew.
    CZunListCtrl* third = make(4);
    third->LoadViewLayout();
    EXPECT_FALSE(third->IsLayoutApplied());
    EXPECT_EQ(third->GetColumnOrder(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    for (int c = 0; c < 4; ++c)
        EXPECT_GT(third->GetColumnWidth(c), 0) << c;
    delete third;
}

// Widths saved at a smaller font than the list has now (the operator
// changed the view's font since) leave no heading and no cell cut; a column
// narrower than its heading at the font it was saved at, or saved with no
// font, keeps its width.
TEST_F(ListTest, ALayoutSavedAtASmallerFontKeepsItsHeadingsAndCellsWhole)
{
    const QString longest = QStringLiteral("Panel Extension");
    TestView view;
    view.resize(600, 300);
    Show(view);
    auto make = [&](int pixelSize) {
        auto* list = new CZunListCtrl(&view);
        QFont font = list->font();
        font.setPixelSize(pixelSize);
        list->setFont(font);
        list->horizontalHeader()->setFont(font);
        list->SetControlId(1678);
        list->setGeometry(0, 0, 600, 300);
        SetColumns(*list, 3);
        Fill(*list, 5);
        list->SetRowTextByKey(2, "2\tPORT2\t" + longest.toStdString());
        list->show();
        return list;
    };
    const std::string key = ViewLayoutKey(3, 1678, 0);
    const std::string section = CurrentLayoutStore().section;
    struct Case {
        const char* name;
        int savedAt, openedAt;
        bool dropFont;
        bool widened;
    };
    // The first and last cases use the same sizes, 10 and 20, and differ only in the deleted font
    // value. Without it there is no size to compare with, so the widths have to come back as
    // saved.
    const Case cases[] = {
        {"saved at a smaller font", 10, 20, false, true},
        {"saved at the same font", 20, 20, false, false},
        {"saved at a larger font", 24, 20, false, false},
        {"saved with no font", 10, 20, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZunListCtrl* first = make(c.savedAt);
        first->LoadViewLayout();
        // Fitted to its numbers alone: narrower than its heading "Port".
        first->FitColumn(0, Qt::ShiftModifier);
        const int saved = first->GetColumnWidth(0);
        ASSERT_LT(saved, CZunListCtrl::TextWidth(first->horizontalHeader()->font(), QStringLiteral("Port")) + 8);
        // Fitted to its cells alone: as wide as its longest cell.
        first->FitColumn(2, Qt::ShiftModifier);
        const int savedCells = first->GetColumnWidth(2);
        // Both asserts guard the setup: if the saved widths were not this tight, a larger font
        // would not show whether loading widens them.
        ASSERT_EQ(savedCells, CZunListCtrl::TextWidth(first->font(), longest) + 2 * CZunListCtrl::kCellPadding);
        first->SaveViewLayout();
        delete first;
        if (c.dropFont)
            reg.DeleteValue(section, key + "(font)");
        CZunListCtrl* second = make(c.openedAt);
        second->LoadViewLayout();
        ASSERT_TRUE(second->IsLayoutApplied());
        if (c.widened) {
            EXPECT_GT(second->GetColumnWidth(0),
                      CZunListCtrl::TextWidth(second->horizontalHeader()->font(), QStringLiteral("Port")));
            EXPECT_GE(second->GetColumnWidth(2),
                      CZunListCtrl::TextWidth(second->font(), longest) + 2 * CZunListCtrl::kCellPadding);
        } else {
            EXPECT_EQ(second->GetColumnWidth(0), saved);
            EXPECT_EQ(second->GetColumnWidth(2), savedCells);
        }
        delete second;
    }
}

TEST_F(ListTest, BadOrderInTheSettingsFallsBackToDefaults)
{
    TestView view;
    auto* list = new CZunListCtrl(&view);
    list->SetControlId(1678);
    SetColumns(*list, 3);
    const std::string key = ViewLayoutKey(3, 1678, 0);
    const std::string section = CurrentLayoutStore().section;
    const std::vector<uint8_t> widths(12, 0);
    // The values are written straight to the store under the key a save would use, so that the
    // load meets an order that no list has saved.
    reg.SetBinary(section, key + "(width)", widths);
    reg.SetBinary(section, key + "(order)", std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    Show(view);
    list->LoadViewLayout();
    EXPECT_FALSE(list->IsLayoutApplied());
    EXPECT_EQ(list->GetColumnOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(ListTest, DialogLayoutsAreKeptWhenColumnsAreAdded)
{
    QDialog dialog;
    dialog.resize(600, 300);
    Show(dialog);
    auto* list = new CZunListCtrl(&dialog);
    list->setGeometry(0, 0, 600, 300);
    SetColumns(*list, 3);
    Fill(*list, 5);
    list->show();
    // The list saves only under the dialog id it has loaded, so this call must come before the
    // save, although nothing is stored yet.
    list->LoadDialogLayout(497);
    list->SetColumnOrder({1, 0, 2, 3});
    list->RunHeaderCommand(kCmdHideColumn, 0);
    list->SaveDialogLayout(497);
    list->SaveDialogLayout(498); // not the layout it loaded: nothing
    EXPECT_FALSE(reg.GetBinary(CurrentLayoutStore().section, "(DIALOG ID 498)(width)"));
    delete list;

    list = new CZunListCtrl(&dialog);
    list->setGeometry(0, 0, 600, 300);
    SetColumns(*list, 4);
    Fill(*list, 5);
    list->show();
    list->LoadDialogLayout(497);
    // Index 3 was the filler at the time of saving and is now a real column, with the filler moved
    // to 4. The saved order of the first three survives, whereas a view's layout is refused when a
    // column is added.
    EXPECT_EQ(list->GetColumnOrder(), (std::vector<int32_t>{1, 0, 2, 3, 4}));
    EXPECT_EQ(list->GetColumnWidth(0), 0);
    EXPECT_GT(list->GetColumnWidth(3), 0); // new: fitted, not hidden
}

TEST_F(ListTest, HeaderMenuAndTheFillerColumnsRefusals)
{
    CZunListCtrl list;
    SetColumns(list, 3);
    Fill(list, 4);
    list.resize(500, 200);
    Show(list);
    QHeaderView* header = list.horizontalHeader();

    std::unique_ptr<QMenu> menu(list.CreateHeaderMenu(1, &list));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Hide Column"));
    EXPECT_EQ(menu->actions()[0]->data().toInt(), kCmdHideColumn);
    EXPECT_EQ(list.CreateHeaderMenu(3, &list), nullptr); // the filler, nothing hidden: no menu

    const int before = list.GetColumnWidth(1);
    list.RunHeaderCommand(kCmdHideColumn, 1);
    EXPECT_EQ(list.GetColumnWidth(1), 0);
    // A hidden column keeps its width as a negative number: one of 80 pixels answers 0 as its
    // column width and -80 here, from which showing it restores 80.
    EXPECT_EQ(list.GetPixelWidth(1), -before);
    menu.reset(list.CreateHeaderMenu(3, &list));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* show = menu->actions()[0]->menu();
    ASSERT_TRUE(show);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Show Column"));
    ASSERT_EQ(show->actions().size(), 3);
    EXPECT_EQ(show->actions()[0]->text(), QStringLiteral("Alpha"));
    // The entry carries the column's index plus one: Alpha is column 1 and carries 2, the command
    // that is run below to bring it back.
    EXPECT_EQ(show->actions()[0]->data().toInt(), 2);
    EXPECT_TRUE(show->actions()[1]->isSeparator());
    EXPECT_EQ(show->actions()[2]->text(), QStringLiteral("All"));
    EXPECT_EQ(show->actions()[2]->data().toInt(), kCmdShowAllColumns);
    list.RunHeaderCommand(2, 3);
    EXPECT_EQ(list.GetColumnWidth(1), before);

    // The filler is never hidden, moved, sorted by or dropped after.
    list.RunHeaderCommand(kCmdHideColumn, 3);
    EXPECT_FALSE(header->isSectionHidden(3));

    // moveSection takes visual positions, which equal the column indexes as long as the order is
    // unchanged. The first two moves are undone; the third drops column 0 behind column 2 and
    // gives 1, 2, 0, 3.
    header->moveSection(3, 0);
    EXPECT_EQ(list.GetColumnOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
    header->moveSection(0, 3);
    EXPECT_EQ(list.GetColumnOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
    header->moveSection(0, 2); // among the real columns: accepted
    EXPECT_EQ(list.GetColumnOrder(), (std::vector<int32_t>{1, 2, 0, 3}));
    EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::Stretch);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
    const ListSortKeys keys = list.GetSortKeys();
    list.ClickHeader(3, false);
    EXPECT_EQ(list.GetSortKeys(), keys);

    // The filler takes the rest of the width.
    int sum = 0;
    for (int c = 0; c <= 3; ++c)
        sum += header->sectionSize(c);
    EXPECT_EQ(sum, header->viewport()->width());
}

TEST_F(ListTest, DividerDoubleClickFitsColumns)
{
    CZunListCtrl list;
    SetColumns(list, 3);
    list.InsertRow("1\tA considerably longer alpha text\tLine", 1);
    list.resize(700, 200);
    Show(list);
    QHeaderView* header = list.horizontalHeader();
    // One pixel inside the section's right edge, where the header takes the mouse to be on the
    // divider.
    auto divider = [&](int column) {
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
    };
    auto hm = [&](const char* text) { return CZunListCtrl::TextWidth(header->font(), QString::fromUtf8(text)); };
    auto fm = [&](const char* text) { return CZunListCtrl::TextWidth(list.font(), QString::fromUtf8(text)); };

    // The modifiers choose what the fit measures: Ctrl+Alt takes the heading with its three
    // spaces, Ctrl adds the margin of 24, and Shift takes the contents with padding on both sides.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, divider(2));
    EXPECT_EQ(list.GetColumnWidth(2), hm("Type   "));
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier, divider(2));
    EXPECT_EQ(list.GetColumnWidth(2), hm("Type   ") + 24);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::ShiftModifier, divider(1));
    const int contents = fm("A considerably longer alpha text") +
                         2 * CZunListCtrl::kCellPadding;
    EXPECT_EQ(list.GetColumnWidth(1), contents);
    EXPECT_EQ(list.GetPixelWidth(1), contents);
    // Without modifiers the column holds its contents and its heading, whole
    // beside the sort arrow when it is the sort key.
    list.ClickHeader(2, false);
    ASSERT_TRUE(header->isSortIndicatorShown());
    ASSERT_EQ(header->sortIndicatorSection(), 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider(2));
    // Only a lower bound, because the sort arrow takes extra room that is not computed here;
    // HeaderFaults then collects the headings that are cut.
    const int fitted = std::max(fm("Line") + 2 * CZunListCtrl::kCellPadding,
                                hm("Type") + 2 * CZunListCtrl::kCellPadding);
    EXPECT_GE(list.GetColumnWidth(2), fitted);
    std::vector<std::string> cut;
    ControlFit::HeaderFaults(*header, cut);
    EXPECT_EQ(cut, std::vector<std::string>());
}

TEST_F(ListTest, ThousandsOfRows)
{
    CZunListCtrl list;
    SetColumns(list, 3);
    list.BeginUpdate();
    // 7919 shares no factor with 5000, so the numbers 0 to 4999 each occur once in scattered
    // order: 0, 2919, 838 and so on.
    for (int i = 0; i < 5000; ++i)
        list.InsertRow(std::to_string((i * 7919) % 5000) + "\tA" + std::to_string(i), i + 1);
    list.EndUpdate();
    EXPECT_EQ(list.UpdateDepth(), 0);
    list.ClickHeader(0, false);
    for (int r = 1; r < 5000; ++r)
        ASSERT_GE(std::stoi(list.GetCellText(r - 1, 0)), std::stoi(list.GetCellText(r, 0)));
    // The row inserted with key 4322 holds 4321 and is still found by it after sorting has moved
    // it.
    EXPECT_EQ(list.GetCellText(list.FindRowByKey(4321), 1), "A4321");
}

TEST_F(ListTest, ScreenshotOfAFilledList)
{
    QWidget view;
    auto* layout = new QVBoxLayout(&view);
    auto* list = new CZunListCtrl(&view);
    layout->addWidget(list);
    view.resize(640, 360);
    list->SetColumnCount(5);
    list->SetColumnFormat(0, ColumnFlag::Right | ColumnFlag::Numeric, 0, QStringLiteral("Port"));
    list->SetColumnFormat(1, 0, 0, QStringLiteral("Alpha"));
    list->SetColumnFormat(2, 0, 0, QStringLiteral("Type"));
    list->SetColumnFormat(3, ColumnFlag::Centre | ColumnFlag::ScrollFlags, 0, QStringLiteral("Talk"));
    list->SetColumnFormat(4, ColumnFlag::Centre | ColumnFlag::ScrollFlags, 0, QStringLiteral("Listen"));
    // The leading mark is a literal of its own where a hex digit follows, as in CAM or 005,
    // because a hex escape takes in every hex digit after it. Row 6 gives three fields and leaves
    // the last two columns without a text.
    const char* rows[] = {
        "001\tSTUDIO1\tPanel\t\x01Yes\t\x01Yes",
        "002\tSTUDIO2\tPanel\t\x02No\t\x01Yes",
        "003\t\x04" "CAM 3\tPanel\t\x01Yes\t\x02No",
        "004\tCAM 4\tCamera\t\x06-\t\x06-",
        "\x08" "005\tLOCKED\tPanel\t\x01Yes\t\x01Yes",
        "\x11" "006\tRESTRIC\tPanel\t\x02No\t\x02No",
        "\x05" "007\tSPARE\tUnused",
        "008\tPRODUCER\tPanel\t\x01Yes\t\x01Yes",
        "009\tDIRECTOR\tPanel\t\x01Yes\t\x02No",
        "010\tAUDIO\tLine\t\x02No\t\x01Yes",
    };
    for (int i = 0; i < 10; ++i)
        list->InsertRow(rows[i], i + 1);
    Show(view);
    list->AutoSizeColumns();
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(*list, 7));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(*list, 2));
    QApplication::processEvents();
    // Rows 7 and 2 selected; the restricted row keeps its own background.
    EXPECT_EQ(list->GetSelectedItems(20), (std::vector<int>{2, 7}));
    EXPECT_EQ(list->GetCellText(5, 1), "RESTRIC");
    const QImage shot = view.grab().toImage();
    // Samples near the left edge of the Alpha cell and maps the point from the viewport to the
    // view, since the image shows the whole view.
    const auto colourAt = [&](int row) {
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        return shot.pixelColor(list->viewport()->mapTo(&view, QPoint(cell.left() + 2, cell.center().y())));
    };
    // Row 8 is neither selected nor marked, so it supplies the plain background for both
    // comparisons.
    EXPECT_NE(colourAt(7), colourAt(8)) << "the selection is drawn";
    EXPECT_NE(colourAt(5), colourAt(8)) << "the restricted row is tinted";
    SaveScreenshot(view, QStringLiteral("zun-list-ctrl-filled"));
}

