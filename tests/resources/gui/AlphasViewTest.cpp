// The alphas view in the real frame: its columns and title by kind, its
// rows and markers, locked rows without rights, the kind it shows against
// its place, Cancel Changes keeping the frame's undo stack, and the keys
// that move through a long list keeping the current row in view.

#include <gtest/gtest.h>

#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "AlphaFrameRig.h"
#include "FakeRights.h"
#include "FrameMenu.h"
#include "Screenshot.h"
#include "../../shell/gui/ModalHelper.h"
#include "shell/AppMode.h"
#include "ui/ListModelCore.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kCapLookup = 33;
constexpr int kCapInput = 31;

// Passed to the rig as its configure step, so it runs after the capability array has been widened
// to at least 128 entries and before the document is built. The capability bits and the two option
// flags are both set here; the flags are ORed in so that options already present stay.
void RichestPorts(CIntercom& icom)
{
    for (int bit : {kCapInput, kCapLookup, 53, 57})
        icom.SetCapability(bit, true);
    icom.options |= IntercomOption::UseInputAlphas | IntercomOption::UseLookupAlphas;
}

// Reads the headings from left to right as UTF-8 strings, so a whole column layout can be compared
// in one expectation and a failure prints both lists.
std::vector<std::string> Headings(CZunListCtrl& list)
{
    std::vector<std::string> titles;
    for (int c = 0; c < list.GetColumnCount(); ++c)
        titles.push_back(list.GetColumnHeading(c).toStdString());
    return titles;
}

} // namespace

TEST(AlphasView, ColumnsAndTitlesByKind)
{
    AlphaFrameRig rig(16, RichestPorts);
    // The rig's constructor resets the preferences, so these have to be set after it, and before
    // Open so that the view is built with them.
    CurrentPreferences().alphas.ShowAllSizes = true;
    CurrentPreferences().alphas.EnableTrunkingSupport = true;
    CAlphasView* view = rig.Open(0);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(view->windowTitle().toStdString(), "Port Alphas");
    EXPECT_EQ(Headings(list),
              (std::vector<std::string>{"Port", "Output (4)", "Output (6)", "Output (8)", "Input (4)", "Input (6)",
                                        "Input (8)", "Lookup", "Alias (4)", "Alias (6)", "Alias (8)", "Description"}));
    // The bound stops one short, leaving out the last column: descriptions are left-aligned while
    // the others are centred. The mask 0x7 keeps the alignment bits and drops other flags the
    // column may carry.
    for (int c = 0; c + 1 < list.GetColumnCount(); ++c)
        EXPECT_EQ(list.GetColumnFlags(c) & 0x7, ColumnFlag::Centre) << c;
    EXPECT_EQ(list.GetColumnFlags(list.GetColumnCount() - 1) & 0x7, ColumnFlag::Left);
    EXPECT_EQ(list.GetRowCount(), 16);
    SaveScreenshot(*rig.frame, QStringLiteral("alphas-view-ports"));

    struct Case {
        int kind;
        const char* title;
        std::vector<std::string> headings;
    };
    const Case cases[] = {
        {2, "IFB Alphas", {"IFB", "Alpha (4)", "Alpha (6)", "Alpha (8)", "Alias (4)", "Alias (6)", "Alias (8)", "Description"}},
        {13, "Assignment Group Alphas", {"AG", "Alpha (4)", "Alpha (6)", "Alpha (8)", "Description"}},
        {59, "I/O Card Descriptions", {"Slot", "Description"}},
    };
    // None of these kinds is 0, so Open puts them in turn into the same place, view kind 13.
    // Checking ListedKind as well as the title shows that the view really changed from one case to
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CAlphasView* other = rig.Open(c.kind);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->ListedKind(), c.kind);
        EXPECT_EQ(other->windowTitle().toStdString(), c.title);
        std::vector<std::string> headings = Headings(*other->TheList());
        headings[0] = c.headings[0]; // the short kind name is the naming code's
        EXPECT_EQ(headings, c.headings);
    }
}

TEST(AlphasView, CardDescriptionsShowTheCardAddress)
{
    AlphaFrameRig rig(16, [](CIntercom& icom) { icom.SetFrameCount(2); });
    CAlphasView* view = rig.Open(59);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    ASSERT_GT(list.GetRowCount(), 1);
    // Row keys count from 0 and item numbers from 1, so key 0 is the first slot. The cell shows an
    // address, \"1 : 001\", in place of a plain slot number.
    EXPECT_EQ(list.GetCellText(list.FindRowByKey(0), 0), "1 : 001");
    EXPECT_EQ(list.GetCellText(list.FindRowByKey(1), 0), "1 : 002");
}

TEST(AlphasView, RowsMarkersAndTextsFromOutside)
{
    AlphaFrameRig rig(16);
    rig.SetAlpha(0, 2, 0, "A\tB");
    rig.SetDescription(0, 2, "Studio\x04 2");
    rig.SetDescription(0, 3, "");
    rig.SetDescription(0, 4, "Edit suite");
    CAlphasView* view = rig.Open(0);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    // With the rig's default preferences the sizes are not split into columns, leaving the number,
    // one alpha and the description. The column indexes 1 and 2 used below depend on this.
    ASSERT_EQ(list.GetColumnCount(), 3);
    // A row is looked up by its key, the port number less one, so port 2 is found by key 1,
    // whatever position the list gives it.
    const int row2 = list.FindRowByKey(1);
    const int row3 = list.FindRowByKey(2);
    const int row4 = list.FindRowByKey(3);
    // A tab or a marker byte in an alpha or description cannot shift cells or mark one.
    EXPECT_EQ(list.GetCellText(row2, 1), "A?B");
    EXPECT_EQ(list.GetCellText(row2, 2), "Studio? 2");
    EXPECT_EQ(list.GetCellMarker(row2, 2), 0);
    // Marker 6 only before a blank description.
    EXPECT_EQ(list.GetCellMarker(row3, 2), ListMarker::SortLast);
    EXPECT_EQ(list.GetCellMarker(row3, 1), 0);
    EXPECT_EQ(list.GetCellMarker(row4, 2), 0);
    // Port 17 lies just past the 16 the rig made. GetRowText must still succeed, and fill the text
    // with a run of at least 24 question marks.
    std::string beyond;
    ASSERT_TRUE(view->GetRowText(17, beyond));
    EXPECT_NE(beyond.find(std::string(24, '?')), std::string::npos);

    // A pending change marks the row.
    rig.doc.FindAlphaObject(0, 4, 0, 0)->SetText("EDIT", 4, 0, 1);
    // GetRowText takes the item number, here 4, not the row key 3. Asking for the text directly
    // shows the new marker without waiting for the list to refresh; the marker is the first byte
    // of the row.
    std::string text;
    ASSERT_TRUE(view->GetRowText(4, text));
    EXPECT_EQ(text.front(), char(ListMarker::Pending));
}

TEST(AlphasView, EveryRowLockedWithoutAnyRight)
{
    // Declared before the rig, so the rights are already withheld when the frame and view are
    // built, and are still withheld while the rig is torn down, since locals are destroyed in
    // reverse order.
    FakeRights rights;
    for (const char* name : {"KP.Alphas", "KP.Aliases", "KP.Descriptions", "KP.Input.Alphas"})
        rights.Withhold(name);
    AlphaFrameRig rig(8);
    CAlphasView* view = rig.Open(0);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->AreEditsAllowed());
    for (int row = 0; row < view->TheList()->GetRowCount(); ++row)
        EXPECT_EQ(view->TheList()->GetCellMarker(row, 0), ListMarker::Locked) << row;
}

TEST(AlphasView, ANewKindInThePlaceBuildsANewView)
{
    AlphaFrameRig rig(8);
    CAlphasView* ifbs = rig.Open(2);
    ASSERT_NE(ifbs, nullptr);
    EXPECT_FALSE(ifbs->HasItemChanged());
    // Writes the kind straight into the place without opening anything, so the existing view still
    // lists kind 2 while its place says 1. That mismatch is what HasItemChanged has to report.
    // After the next Open the test no longer touches ifbs, as the frame may have replaced it.
    rig.frame->Contexts().Of(13)->kind = 1;
    EXPECT_TRUE(ifbs->HasItemChanged());
    CAlphasView* partyLines = rig.Open(1);
    ASSERT_NE(partyLines, nullptr);
    EXPECT_EQ(partyLines->ListedKind(), 1);
}

TEST(AlphasView, CancelChangesClearsTheItemAndKeepsTheUndoStack)
{
    AlphaFrameRig rig(8);
    rig.frame->Mode().appMode = kAppModeOnline; // Cancel Changes is an ONLINE command
    CAlphasView* view = rig.Open(1);
    ASSERT_NE(view, nullptr);
    view->TheList()->SelectOnly(view->TheList()->FindRowByKey(2));
    view->TheList()->FocusRowByKey(2);
    QApplication::processEvents();
    // Puts an entry on the undo stack first. With an empty stack, the later comparison of counts
    // would hold even if the command cleared it.
    rig.frame->PushUndo(1, 1, 3);
    rig.doc.FindAlphaObject(1, 3, 0, 0)->SetText("BAND", 4, 0, 1);
    ASSERT_TRUE(view->IsItemChanged(3));
    const int undo = rig.frame->UndoCount();

    // Must be armed before the command runs: the confirmation is modal, so OnCommand does not
    // return until something presses Continue. The \"all\" box is left as it is, and its text is
    // only compared.
    WhenModal([](QWidget* window) {
        auto* confirm = qobject_cast<CDlgConfirmUndoChanges*>(window);
        ASSERT_NE(confirm, nullptr);
        EXPECT_NE(confirm->MessageLabel()->text().indexOf(QStringLiteral("selected system alpha")), -1);
        EXPECT_EQ(confirm->AllItemsBox()->text().toStdString(), " Cancel changes to &ALL Alphas");
        confirm->Button(CDlgConfirmUndoChanges::kIdContinue)->click();
    });
    rig.frame->OnCommand(32875);
    QApplication::processEvents();
    EXPECT_FALSE(view->IsItemChanged(3));
    EXPECT_EQ(rig.frame->UndoCount(), undo) << "the alphas view answers 0: the frame keeps its undo stacks";
}

TEST(AlphasView, UndoGoesBackToTheAlphasOfTheKindEdited)
{
    AlphaFrameRig rig(8);
    rig.SetAlpha(2, 3, 0, "IFB3");
    rig.SetAlpha(0, 2, 0, "PRT2");
    // Edits through the real dialog, so that the frame records an undo step. The place's item2
    // picks the item, and selecting the whole field first makes the typed text replace the old
    // alpha instead of adding to it.
    const auto editAlpha = [&rig](int kind, int item, const char* text) {
        rig.frame->Contexts().Of(kind == 0 ? 12 : 13)->item2 = item;
        WhenModal([text](QWidget* window) {
            auto* dialog = qobject_cast<CDlgAlphaDescEdit*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->FieldEdit(0)->setFocus();
            dialog->FieldEdit(0)->selectAll();
            QTest::keyClicks(dialog->FieldEdit(0), text);
            dialog->DoneButton()->click();
        });
        rig.frame->OnCommand(32884);
    };
    ASSERT_NE(rig.Open(2), nullptr);
    editAlpha(2, 3, "NEW3");
    ASSERT_EQ(rig.Alpha(2, 3, 0, 4), "NEW3");
    // Moves away to the port alphas, in place 12, before undoing. The undo then has to restore
    // IFB3 and also bring back place 13 listing kind 2.
    ASSERT_NE(rig.Open(0), nullptr);
    rig.frame->Undo();
    QApplication::processEvents();
    EXPECT_EQ(rig.Alpha(2, 3, 0, 4), "IFB3");
    EXPECT_EQ(rig.frame->CurrentViewKind(), 13);
    auto* ifbs = qobject_cast<CAlphasView*>(rig.frame->ActiveView());
    ASSERT_NE(ifbs, nullptr);
    EXPECT_EQ(ifbs->ListedKind(), 2);

    // An undo of the kind shown keeps the view.
    editAlpha(2, 4, "NEW4");
    rig.frame->Undo();
    QApplication::processEvents();
    // Compares pointers, so a newly built view of the same kind would fail here.
    EXPECT_EQ(rig.frame->ActiveView(), ifbs);
}

// A key that moves the current row of a long list brings that row into
// view, as the list's own moves do; the selection goes with it. Page Down is
// the frame's Next command: in a list of many selected rows it shows the
// next page and leaves the selection where it was, and the next key that
// moves the current row brings it back into view.
TEST(AlphasView, KeysThatMoveTheCurrentRowBringItIntoView)
{
    AlphaFrameRig rig(136);
    QAction* portAlphas = MenuAction(*rig.frame, 32803);
    ASSERT_NE(portAlphas, nullptr);
    portAlphas->trigger();
    QApplication::processEvents();
    auto* view = qobject_cast<CAlphasView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    const int rows = list.GetRowCount();
    ASSERT_EQ(rows, 136);
    // The page size depends on the window and font, so the cases are computed from it. With 20
    // rows shown, shown + 4 presses of Down go from row 0 to row 24, past the page's edge, and the
    // same presses of Up go from row 135 to row 111.
    const int shown = list.RowsPerPage();
    ASSERT_LT(shown, rows / 3) << "the list must be longer than three pages";
    list.setFocus();

    struct Case {
        const char* name;
        int from;
        std::vector<Qt::Key> keys;
        int to;
        bool inView;
    };
    const Case cases[] = {
        {"Down past the last shown row", 0, std::vector<Qt::Key>(size_t(shown + 4), Qt::Key_Down), shown + 4, true},
        {"Up past the first shown row", rows - 1, std::vector<Qt::Key>(size_t(shown + 4), Qt::Key_Up),
         rows - 1 - shown - 4, true},
        {"End", 0, {Qt::Key_End}, rows - 1, true},
        {"Home", rows - 1, {Qt::Key_Home}, 0, true},
        {"Page Down shows the next page", 2, {Qt::Key_PageDown}, 2, false},
        {"Down after Page Down", 2, {Qt::Key_PageDown, Qt::Key_Down}, 3, true},
        {"Up after Page Up", rows - 3, {Qt::Key_PageUp, Qt::Key_Up}, rows - 4, true},
    };
    // The cases share one list, so each sets its own selection, current row and scroll position
    // rather than inheriting those the previous keys left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row to start from, current, selected and shown.
        list.SelectOnly(c.from);
        list.FocusRowByKey(list.GetRowKey(c.from));
        list.scrollTo(list.model()->index(c.from, 0));
        QApplication::processEvents();
        // Taken after the events have run, so the scroll to the starting row has settled and a
        // later difference comes from the keys.
        const int topBefore = list.TopRow();
        for (Qt::Key key : c.keys)
            QTest::keyClick(&list, key);
        QApplication::processEvents();
        const int current = list.GetCurrentItem();
        EXPECT_EQ(current, c.to);
        // Holds for Page Down too: there neither the current row nor the selection moves, so both
        // are still row 2.
        EXPECT_EQ(list.GetSingleSelection(), current);
        const QRect row = list.visualRect(list.model()->index(current, 0));
        // The rectangle is relative to the viewport, so a row scrolled off above has a negative
        // top. Both edges are tested, which means a row cut off at the bottom does not count as in
        // view.
        const bool inView = row.top() >= 0 && row.bottom() < list.viewport()->height();
        EXPECT_EQ(inView, c.inView) << "row " << current << " at " << row.top() << ", rows shown from "
                                    << list.TopRow();
        if (!c.inView) {
            // The last row of the old page becomes the first of the new one: with 20 rows shown, a
            // top row of 0 becomes 19, which leaves row 2 above the page.
            EXPECT_EQ(list.TopRow(), topBefore + shown - 1) << "a page less one row further";
        }
    }
}
