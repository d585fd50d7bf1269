// The UPL statement and resource views and their editors in the real frame
// in FILE mode: opened by their keys, their cells, Enable/Disable with the
// user's rights, and the statement editor's checks, commits and loads
// through its real controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include "FakeRights.h"
#include "FrameIds.h"
#include "FrameMenu.h"
#include "GainFrameRig.h"
#include "ListCells.h"
#include "ModalHelper.h"
#include "PdfReadBack.h"
#include "Screenshot.h"
#include "ScopedRestore.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/XptGainTable.h"
#include "resources/UPLResource.h"
#include "resources/UPLStatement.h"
#include "resources/gui/DlgUPLEdit.h"
#include "resources/gui/UPLResourceView.h"
#include "resources/gui/UPLStatementView.h"
#include "shell/AppMode.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListReportLayout.h"
#include "ui/UiStrings.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunPrintDialog.h"
#include "ui/gui/ZunStatusBar.h"

namespace {

// Sent through the frame's OnCommand with one row selected. EnableDisableFollowsTheLock expects it
// to turn an enabled statement off.
constexpr int kCmdEnable = 20057;
// Given to the frame next to kCapUPL in EditorChecksAndCommits, whose last step chooses the Set
// IFB Program Input output type.
constexpr int kCapIFBProgramInput = 60;

// Statement n closes the crosspoint from input to output.
void CloseCrosspoint(CMEROeditDoc& doc, int n, int input, int output, bool enabled = true)
{
    // Statements are numbered from 1, while the ports in their output words count from 0: input 2
    // and output 3 are stored as the words 1 and 2.
    CUPLStatement& s = *doc.m_uplStatements.Get(n);
    s.inputs[0].type = UPLInputType::Statement;
    s.output.type = UPLOutputType::CloseCrosspoint;
    s.SetOutputWord(0, uint16_t(input - 1));
    s.SetOutputWord(1, uint16_t(output - 1));
    s.enabled = enabled ? 1 : 0;
    // Comes after every field is set, so that the statement starts out unmodified and a later
    // IsModified check sees just what the test itself did.
    s.ClearChanges();
}

// Has the document work out its duplicate marks from the statements it holds, with a batch array
// sized to the statement count. Call it after the count and the statements are set and before
// reading the "ERROR" cells, which depend on these marks.
void MarkDuplicates(CMEROeditDoc& doc)
{
    CBitArray batch;
    batch.SetSize(CIntercom::Current().numUPLStatements);
    doc.UpdateUPLDuplicateMarks(batch);
}

// Opens the view by its key rather than by a command, so the accelerator is exercised too. The
// cast gives null when the active view is of another class, so callers assert on the result before
// they use it.
CUPLStatementView* OpenStatements(FileFrame& f)
{
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F8, Qt::AltModifier);
    Pump();
    return qobject_cast<CUPLStatementView*>(f.frame->ActiveView());
}

// Opens statement item's editor and runs act in it once the editor is the
// active window, as it is for the operator: focus moves then reach its fields.
void EditStatement(CUPLStatementView& view, int item, const std::function<void(CDlgUPLEdit&)>& act)
{
    // A failed assertion in this lambda leaves just the lambda: if the dialog never becomes
    // active, the test is marked as failed and act does not run.
    EditListRow<CDlgUPLEdit>(*view.TheList(), item, [&](CDlgUPLEdit& dialog) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        act(dialog);
    });
}

// Types text into a number field and leaves it with Tab (Enter would run
// the default button as well).
void TypeNumber(CDlgUPLEdit& dialog, int id, const QString& text)
{
    CNumEdit* edit = dialog.NumberEdit(id);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selecting the old number makes the typed digits replace it instead of joining it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    // Lets the events that follow from leaving the field run before the caller looks at prompts,
    // focus or the working copy.
    Pump();
}

// Statement n dims the crosspoint from input to output by the level at index level.
void DimCrosspoint(CMEROeditDoc& doc, int n, int input, int output, int level)
{
    // Supplies the enabled state, the input and the two port words; the type is then replaced
    // while words 0 and 1 stay as they are.
    CloseCrosspoint(doc, n, input, output);
    CUPLStatement& s = *doc.m_uplStatements.Get(n);
    s.output.type = UPLOutputType::DimCrosspointVolume;
    // Unlike the ports in words 0 and 1, the level is stored as its index without subtracting one.
    s.SetOutputWord(2, uint16_t(level));
    // Needed a second time because the type and word 2 were set after the clearing done in
    // CloseCrosspoint. DimAmountOffersOnlyLevelsBelowUnity expects such a statement to be
    // unmodified.
    s.ClearChanges();
}

// The levels the combo offers, as the gain table's level indexes.
std::vector<int> OfferedLevels(CZunComboBoxEx& combo)
{
    std::vector<int> levels;
    // An entry's value is its level index plus one, so an entry with value 7 stands for level 6.
    // The order of the entries is kept, which lets a test compare the whole list.
    for (int i = 0; i < combo.count(); ++i)
        levels.push_back(combo.GetItemValue(i) - 1);
    return levels;
}

// Picks an entry by its value, not by its position in the list. The selection is set from code, so
// selEndOk is emitted by hand to tell the editor of the choice; the callers then read the result
// from the working copy or the controls.
void Choose(CZunComboBoxEx& combo, int value)
{
    combo.SetCurSel(combo.FindItemByValue(value));
    emit combo.selEndOk(0);
    Pump();
}

} // namespace

// Runs the same statements against two statement counts, because the width of the number in column
// 0 follows the count: statement 1 reads "001" among 256 and "0001" among 1200.
TEST(FrameUPLViews, StatementRowsAndNumberWidths)
{
    EXPECT_EQ(AcceleratorCommand("Alt+F8"), kCmdStatements);
    struct Case {
        int count;
        const char* first;
    } const cases[] = {{256, "001"}, {1200, "0001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        FileFrame f({kCapUPL});
        // Set before CreateDocumentData, so that the document is built for this count; the list
        // must then have one row for each statement.
        CIntercom::Current().numUPLStatements = uint16_t(c.count);
        ASSERT_EQ(f.doc.CreateDocumentData(0), 1);
        // Statements 1 and 2 drive the same crosspoint and must both read "ERROR". Statement 3
        // drives it too but is disabled, so it must not be reported. Statement 4 is left as
        // created and reads "Yes".
        CloseCrosspoint(f.doc, 1, 2, 3);
        CloseCrosspoint(f.doc, 2, 2, 3);
        CloseCrosspoint(f.doc, 3, 2, 3, false);
        // Blanks on both sides of the text check that the cell shows the comment trimmed.
        f.doc.m_uplStatements.Get(1)->comment = "  Studio A                      ";
        MarkDuplicates(f.doc);
        CUPLStatementView* view = OpenStatements(f);
        ASSERT_NE(view, nullptr);
        CZunListCtrl& list = *view->TheList();
        ASSERT_EQ(list.GetColumnCount(), 8);
        EXPECT_EQ(list.GetRowCount(), c.count);
        EXPECT_EQ(ListCell(list, 1, 0), c.first);
        EXPECT_EQ(ListCell(list, 1, 1), "ERROR");
        EXPECT_EQ(ListCell(list, 2, 1), "ERROR");
        EXPECT_EQ(ListCell(list, 3, 1), "No") << "a disabled duplicate shows No";
        EXPECT_EQ(ListCell(list, 4, 1), "Yes");
        EXPECT_EQ(ListCell(list, 1, 6), "-") << "no state outside ONLINE";
        EXPECT_EQ(ListCell(list, 1, 7), "Studio A");
        EXPECT_EQ(ListMarkerAt(list, 4, 7), 6) << "an empty comment";
        // The caller owns the menu that CreateContextMenu makes, so the unique_ptr deletes it at
        // the end of the pass.
        std::unique_ptr<QMenu> menu(view->CreateContextMenu());
        EXPECT_NE(menu, nullptr);
    }
}

// Sends the same command to a locked and an unlocked statement and compares what each leaves
// behind in the document, the undo list and the row.
TEST(FrameUPLViews, EnableDisableFollowsTheLock)
{
    FileFrame f({kCapUPL});
    FakeRights rights;
    // Must precede the opening of the view, whose row for item 2 is expected to carry the lock's
    // marker from the start.
    rights.RestrictItem(EditRightOfTable(12), 2);
    CUPLStatementView* view = OpenStatements(f);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(ListMarkerAt(list, 2, 0), 8);
    int undo = f.frame->UndoCount();
    // The locked item goes first. Both passes send the identical command, so the single new undo
    // entry checked below shows that the refused one recorded nothing.
    for (int item : {2, 1}) {
        SCOPED_TRACE(item);
        SelectPorts(list, {item});
        f.frame->OnCommand(kCmdEnable);
        Pump();
    }
    EXPECT_EQ(f.doc.m_uplStatements.Get(2)->enabled, 1) << "locked: unchanged";
    EXPECT_EQ(f.doc.m_uplStatements.Get(1)->enabled, 0);
    EXPECT_EQ(f.doc.m_uplStatements.Get(1)->enabledChanged, 1);
    EXPECT_EQ(f.frame->UndoCount(), undo + 1);
    EXPECT_EQ(ListCell(list, 1, 1), "No");
    // The changed row carries marker 4 in its number column, where the locked row had marker 8.
    EXPECT_EQ(ListMarkerAt(list, 1, 0), 4);
}

// Next and Prev in the editor move the view's row, and the status bar's
// item pane names the row moved to, as a click on that row would.
TEST(FrameUPLViews, EditorNextAndPrevNameTheirRowOnTheStatusBar)
{
    FileFrame f({kCapUPL});
    CUPLStatementView* view = OpenStatements(f);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    const auto pane = [&] { return f.frame->StatusBar().GetPaneText(kPaneItemNumber).toStdString(); };
    // What the pane shows for each row the operator clicks.
    std::string shown[3];
    // Row 1 is clicked last on purpose: the pane then already shows its text when the editor opens
    // on statement 1. Index 0 of shown stays unused, so that the item number can serve as the
    // index.
    for (int item : {2, 1}) {
        // Row keys count from 0, so item 2 is found under key 1.
        const int row = list.FindRowByKey(item - 1);
        ASSERT_GE(row, 0);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                          list.visualRect(list.model()->index(row, 0)).center());
        Pump();
        shown[item] = pane();
    }
    // If both rows gave the same text, the checks after Next and Prev would pass even with a pane
    // that never changed.
    ASSERT_NE(shown[1], shown[2]);
    EditStatement(*view, 1, [&](CDlgUPLEdit& dialog) {
        EXPECT_EQ(pane(), shown[1]);
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kNext), Qt::LeftButton);
        Pump();
        // Checked before the pane, so that a Next that did not move is told apart from a pane that
        // did not follow.
        ASSERT_EQ(dialog.Statement(), 2);
        EXPECT_EQ(pane(), shown[2]) << "after Next";
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kPrev), Qt::LeftButton);
        Pump();
        ASSERT_EQ(dialog.Statement(), 1);
        EXPECT_EQ(pane(), shown[1]) << "after Prev";
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
        Pump();
    });
}

// The editor is opened three times on one document, and each part builds on the one before: an
// untouched Done, then refused and accepted edits of statement 1, then a new output type for
// statement 2. The undo count is carried along to show which of the first two left an entry.
TEST(FrameUPLViews, EditorChecksAndCommits)
{
    FileFrame f({kCapUPL, kCapIFBProgramInput});
    CloseCrosspoint(f.doc, 1, 2, 3);
    CloseCrosspoint(f.doc, 2, 4, 5);
    CUPLStatementView* view = OpenStatements(f);
    ASSERT_NE(view, nullptr);
    // Has to exist before the editor opens. It collects the messages in asked, which is cleared
    // before each later step so that a count of 1 means that step alone raised one.
    ScriptedPrompt prompt;
    int undo = f.frame->UndoCount();

    // Done on an unchanged statement writes and records nothing.
    EditStatement(*view, 1, [&](CDlgUPLEdit& dialog) {
        EXPECT_EQ(dialog.Control(CDlgUPLEdit::kTitle)->property("text").toString(), QStringLiteral("UPL #001"));
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
        Pump();
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(f.frame->UndoCount(), undo);
    // An unchanged Done must leave no trace in the undo list and none in the statement's change
    // flags, which would otherwise make it count as modified.
    EXPECT_FALSE(f.doc.m_uplStatements.Get(1)->IsModified(0));

    EditStatement(*view, 1, [&](CDlgUPLEdit& dialog) {
        // A number without a list entry: the field's label in the message, the old number back.
        TypeNumber(dialog, CDlgUPLEdit::kNumO1, QStringLiteral("99"));
        // Asserted rather than expected, since the next check reads element 0 and must not run on
        // an empty list.
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, "Invalid entry, please enter a valid Input #");
        EXPECT_EQ(dialog.NumberEdit(CDlgUPLEdit::kNumO1)->text(), QStringLiteral("2"));
        // A click elsewhere checks the field left as Tab does.
        prompt.asked.clear();
        CNumEdit* port = dialog.NumberEdit(CDlgUPLEdit::kNumO2);
        port->setFocus();
        port->selectAll();
        QTest::keyClicks(port, QStringLiteral("999"));
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kComment), Qt::LeftButton);
        Pump();
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, "Invalid entry, please enter a valid Output #");
        EXPECT_EQ(port->text(), QStringLiteral("3"));
        EXPECT_EQ(QApplication::focusWidget(), port) << "the focus goes back to the refused field";
        // The output port 5 is statement 2's: Next refuses and stays on the output type.
        TypeNumber(dialog, CDlgUPLEdit::kNumO1, QStringLiteral("4"));
        TypeNumber(dialog, CDlgUPLEdit::kNumO2, QStringLiteral("5"));
        // Neither number was refused, so the working copy now holds input 4 and output 5, the very
        // crosspoint of statement 2. The conflict is raised by Next, not by typing.
        EXPECT_TRUE(dialog.IsDirty());
        prompt.asked.clear();
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kNext), Qt::LeftButton);
        Pump();
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);
        EXPECT_NE(prompt.asked[0].text.find("same output operation"), std::string::npos);
        // The refused Next neither moves to statement 2 nor closes the editor, so the operator can
        // correct the entry in place.
        EXPECT_EQ(dialog.Statement(), 1);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Control(CDlgUPLEdit::kOutputType));
        EXPECT_FALSE(SaveScreenshot(dialog, QStringLiteral("upl-statement-editor")).isEmpty());
        // Back to its own output with a new comment: no conflict with its stored self.
        TypeNumber(dialog, CDlgUPLEdit::kNumO1, QStringLiteral("2"));
        // The output is again 2 to 3, as stored for statement 1. The duplicate check must leave
        // out the statement being edited, or every Done on an enabled statement would conflict
        // with itself.
        TypeNumber(dialog, CDlgUPLEdit::kNumO2, QStringLiteral("3"));
        QTest::keyClicks(dialog.Control(CDlgUPLEdit::kComment), QStringLiteral("kept"));
        prompt.asked.clear();
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
        Pump();
        EXPECT_TRUE(prompt.asked.empty());
        EXPECT_FALSE(dialog.isVisible());
    });
    // Several fields were typed, refused and typed again, yet the whole session adds one undo
    // entry, made when Done commits it.
    EXPECT_EQ(f.frame->UndoCount(), ++undo);
    const CUPLStatement& first = *f.doc.m_uplStatements.Get(1);
    EXPECT_EQ(first.comment.substr(0, 4), "kept");
    // Output port 3 is stored as 2, so the detour over port 5 has left nothing behind.
    EXPECT_EQ(first.GetOutputWord(1), 2);
    EXPECT_TRUE(first.IsModified(0));

    // "NONE" as a Set IFB Program Input's input port is stored as 0xFFFF.
    EditStatement(*view, 2, [&](CDlgUPLEdit& dialog) {
        // Changing the type changes what the data fields mean: the second list, which held output
        // ports for the crosspoint, now offers input ports with "NONE" at the top.
        Choose(*dialog.Combo(CDlgUPLEdit::kOutputType), UPLOutputType::SetIFBProgramInput);
        CZunComboBoxEx& inputs = *dialog.Combo(CDlgUPLEdit::kListO2);
        EXPECT_EQ(inputs.itemText(0), QStringLiteral("NONE"));
        Choose(inputs, 0);
        // The entry's value is 0, but the word must hold the special value kUPLAllOrNone. It is
        // checked in the working copy first and in the document after Done, so a failure shows
        // which of the two steps lost it.
        EXPECT_EQ(dialog.WorkingCopy().GetOutputWord(1), kUPLAllOrNone);
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
        Pump();
    });
    EXPECT_EQ(f.doc.m_uplStatements.Get(2)->output.type, UPLOutputType::SetIFBProgramInput);
    EXPECT_EQ(f.doc.m_uplStatements.Get(2)->GetOutputWord(1), kUPLAllOrNone);
}

// Opening the editor must not replace a stored number that its list has no entry for. The test
// looks at the list, the number field and the working copy, then commits a different field and
// checks that the stored target has survived.
TEST(FrameUPLViews, EditorKeepsAStoredTargetItCannotList)
{
    FileFrame f({kCapUPL});
    // Statement 1 asserts GPI output 200, which this intercom does not have.
    CUPLStatement& s = *f.doc.m_uplStatements.Get(1);
    s.inputs[0].type = UPLInputType::Statement;
    s.output.type = UPLOutputType::AssertGPIOutput;
    // Output 200 counted from 0; the number field must show it as 200 again.
    s.SetOutputWord(0, 199);
    s.ClearChanges();
    CUPLStatementView* view = OpenStatements(f);
    ASSERT_NE(view, nullptr);
    ScriptedPrompt prompt;
    EditStatement(*view, 1, [&](CDlgUPLEdit& dialog) {
        EXPECT_EQ(dialog.Combo(CDlgUPLEdit::kListO1)->GetCurSel(), -1) << "no entry stands for it";
        EXPECT_EQ(dialog.NumberEdit(CDlgUPLEdit::kNumO1)->text(), QStringLiteral("200"));
        EXPECT_EQ(dialog.WorkingCopy().GetOutputWord(0), 199);
        // Filling the controls must not count as an edit. If it did, Done would send an output the
        // operator never touched.
        EXPECT_FALSE(dialog.WorkingCopy().outputChanged);
        // Another change is committed without touching the stored target.
        QTest::keyClicks(dialog.Control(CDlgUPLEdit::kComment), QStringLiteral("x"));
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
        Pump();
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(f.doc.m_uplStatements.Get(1)->GetOutputWord(0), 199);
    EXPECT_EQ(f.doc.m_uplStatements.Get(1)->outputChanged, 0);
}

// Walks through both kinds of intercom, as isVirn decides the number of columns, the text in
// column 2 and which check boxes the dialog shows.
TEST(FrameUPLViews, ResourceViewColumnsAndItsDialog)
{
    EXPECT_EQ(AcceleratorCommand("Ctrl+F8"), kCmdResources);
    struct Case {
        bool virn;
        int columns;
    } const cases[] = {{false, 5}, {true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        FileFrame f({kCapUPL});
        // Set once the frame's fixture exists and before the view opens, so that the view builds
        // its columns for this kind.
        CIntercom::Current().isVirn = c.virn ? 1 : 0;
        auto* view = f.Open<CUPLResourceView>(kCmdResources);
        ASSERT_NE(view, nullptr);
        CZunListCtrl& list = *view->TheList();
        ASSERT_EQ(list.GetColumnCount(), c.columns);
        EXPECT_EQ(ListCell(list, 1, 2), c.virn ? "No" : "LC") << "a new resource is out of every list";
        std::unique_ptr<QMenu> menu(view->CreateContextMenu());
        EXPECT_NE(menu, nullptr);

        const int undo = f.frame->UndoCount();
        EditListRow<CDlgUREdit>(list, 1, [&](CDlgUREdit& dialog) {
            CZunCheckBox* local = dialog.ScrollCheck(1466);
            EXPECT_EQ(local->text(), c.virn ? QStringLiteral(" Enabled") : QStringLiteral(" &Local"));
            // With isVirn set, a single box labelled " Enabled" is offered and the second one is
            // hidden; otherwise the first is labelled " &Local" and the second is available.
            EXPECT_EQ(dialog.ScrollCheck(1467)->isHidden(), c.virn);
            // Done without a change records nothing; with one, one entry.
            QTest::mouseClick(local, Qt::LeftButton);
            QTest::mouseClick(dialog.DoneButton(), Qt::LeftButton);
            Pump();
        });
        // One tick and one Done make one undo entry.
        EXPECT_EQ(f.frame->UndoCount(), undo + 1);
        const CUPLResource& resource = *f.doc.m_uplResources.Get(1);
        // The bit is inverted: set means out of the list. A new resource starts with it set, and
        // ticking the box clears it.
        EXPECT_EQ(resource.scrollFlags & 1, 0) << "ticked: in the local list";
        EXPECT_TRUE(resource.IsModified(0));
        EXPECT_EQ(ListMarkerAt(list, 1, 0), 4);
    }
}

// A level index grows as the volume falls, so the levels below unity are those with an index above
// unityIndex. The test covers a fresh choice on statement 1 and a level stored at unity on
// statement 2, which the list does not offer but the editor must keep.
TEST(FrameUPLViews, DimAmountOffersOnlyLevelsBelowUnity)
{
    FileFrame f({kCapUPL});
    const int unity = CXptGainTable::Current().unityIndex;
    const int end = CIntercom::Current().maxCrosspointLevel;
    // With unity at index 0 there would be no louder level to leave out, and the comparison of the
    // offered levels would prove little.
    ASSERT_GT(unity, 0) << "the default table has levels above unity";
    CloseCrosspoint(f.doc, 1, 2, 3);
    DimCrosspoint(f.doc, 2, 4, 5, unity);
    CUPLStatementView* view = OpenStatements(f);
    ASSERT_NE(view, nullptr);
    ScriptedPrompt prompt;
    std::vector<int> below;
    // The last level is included. With unity at 10 and the end at 15, the list must offer 11 to 15
    // and nothing else.
    for (int level = unity + 1; level <= end; ++level)
        below.push_back(level);

    EditStatement(*view, 1, [&](CDlgUPLEdit& dialog) {
        Choose(*dialog.Combo(CDlgUPLEdit::kOutputType), UPLOutputType::DimCrosspointVolume);
        CZunComboBoxEx& levels = *dialog.Combo(CDlgUPLEdit::kListO3);
        EXPECT_EQ(OfferedLevels(levels), below);
        // Choosing the output type alone already puts a valid level into word 2, so a statement
        // can be committed without opening the level list.
        EXPECT_EQ(dialog.WorkingCopy().GetOutputWord(2), unity + 1) << "the first entry: one step below unity";
        EXPECT_FALSE(dialog.NumberEdit(CDlgUPLEdit::kNumO3)->isVisible()) << "the level is chosen from the list";
        // Typing a louder level into the list finds no entry: the level stays.
        levels.setFocus();
        QTest::keyClicks(&levels, QStringLiteral("+6"));
        Pump();
        EXPECT_EQ(dialog.WorkingCopy().GetOutputWord(2), unity + 1);
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
        Pump();
        EXPECT_FALSE(dialog.isVisible());
    });
    // The typed text had no effect, so Done stores the level that came with the output type.
    EXPECT_EQ(f.doc.m_uplStatements.Get(1)->GetOutputWord(2), unity + 1);

    // A level at unity, stored before, opens as it stands and is not rewritten.
    EditStatement(*view, 2, [&](CDlgUPLEdit& dialog) {
        EXPECT_EQ(dialog.WorkingCopy().GetOutputWord(2), unity);
        EXPECT_FALSE(dialog.IsDirty());
        EXPECT_EQ(dialog.Combo(CDlgUPLEdit::kListO3)->GetCurSel(), -1) << "no entry stands for it";
        const QString sentence = dialog.Control(CDlgUPLEdit::kSentence)->property("text").toString();
        // The sentence must name the stored level even though the list has no entry selected. The
        // level text is trimmed before the search, so any padding around it does not matter.
        const std::string unityText = CXptGainTable::Current().entries[size_t(unity)].LevelText().RawBytes();
        EXPECT_TRUE(sentence.contains(QString::fromStdString(unityText).trimmed())) << sentence.toStdString();
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
        Pump();
    });
    EXPECT_EQ(f.doc.m_uplStatements.Get(2)->GetOutputWord(2), unity);
    // Done on this statement leaves it unmodified, so looking at an old level does not create a
    // change to send.
    EXPECT_FALSE(f.doc.m_uplStatements.Get(2)->IsModified(0));
    EXPECT_TRUE(prompt.asked.empty());
}

// Steps one editor through output types whose data differ in kind and checks which controls remain
// visible for Data 2 and Data 3.
TEST(FrameUPLViews, EditorHidesTheNumberEditOfListOnlyData)
{
    constexpr int kCapUPLKeypanelControl = 56; // headset state and key LEDs
    FileFrame f({kCapUPL, kCapUPLKeypanelControl});
    CloseCrosspoint(f.doc, 1, 2, 3);
    CUPLStatementView* view = OpenStatements(f);
    ASSERT_NE(view, nullptr);
    // Which of Data 2 and Data 3 show their number edit and their list.
    struct Case {
        int type;
        bool edit2, list2, edit3, list3;
    } const cases[] = {
        {UPLOutputType::CloseCrosspoint, true, true, false, false},
        {UPLOutputType::SetHeadsetTransferState, false, true, false, false},
        {UPLOutputType::DimCrosspointVolume, true, true, false, true},
        {UPLOutputType::SetTalkKeyLEDState, true, true, false, true},
        {UPLOutputType::SetListenKeyLEDState, true, true, false, true},
    };
    EditStatement(*view, 1, [&](CDlgUPLEdit& dialog) {
        // All cases share one open dialog, so each also checks that the previous layout was
        // undone: the headset type hides the number edit of Data 2, and the dim type after it must
        // bring that back.
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.type));
            Choose(*dialog.Combo(CDlgUPLEdit::kOutputType), c.type);
            // Makes sure the type was taken before its controls are judged; otherwise the checks
            // would describe the layout of the previous case.
            ASSERT_EQ(dialog.WorkingCopy().output.type, c.type);
            EXPECT_EQ(dialog.NumberEdit(CDlgUPLEdit::kNumO2)->isVisible(), c.edit2);
            EXPECT_EQ(dialog.Combo(CDlgUPLEdit::kListO2)->isVisible(), c.list2);
            EXPECT_EQ(dialog.NumberEdit(CDlgUPLEdit::kNumO3)->isVisible(), c.edit3);
            EXPECT_EQ(dialog.Combo(CDlgUPLEdit::kListO3)->isVisible(), c.list3);
        }
        EXPECT_FALSE(SaveScreenshot(dialog, QStringLiteral("upl-editor-led-state")).isEmpty());
        // Leaves by Cancel because the working copy holds the last type tried, which is not meant
        // to be committed.
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kCancel), Qt::LeftButton);
        Pump();
    });
}

// A single Enter has to do two things in order: check and take the number in the field, then run
// the default button. The second half checks that a refused number stops the second step.
TEST(FrameUPLViews, OneEnterInANumberFieldRunsNext)
{
    FileFrame f({kCapUPL});
    CloseCrosspoint(f.doc, 1, 2, 3);
    CloseCrosspoint(f.doc, 2, 4, 5);
    CUPLStatementView* view = OpenStatements(f);
    ASSERT_NE(view, nullptr);
    ScriptedPrompt prompt;
    EditStatement(*view, 1, [&](CDlgUPLEdit& dialog) {
        CNumEdit* output = dialog.NumberEdit(CDlgUPLEdit::kNumO2);
        output->setFocus();
        output->selectAll();
        QTest::keyClicks(output, QStringLiteral("6"));
        QTest::keyClick(output, Qt::Key_Return);
        Pump();
        EXPECT_TRUE(prompt.asked.empty());
        // Reaching statement 2 also means that statement 1 was committed on the way; its stored
        // word is checked after the editor has closed.
        EXPECT_EQ(dialog.Statement(), 2) << "Next ran";
        // The field now shows statement 2's own output, not the 6 typed for statement 1.
        EXPECT_EQ(dialog.NumberEdit(CDlgUPLEdit::kNumO2)->text(), QStringLiteral("5"));
        // A refused number: the message, and the dialog stays where it is.
        output = dialog.NumberEdit(CDlgUPLEdit::kNumO2);
        output->setFocus();
        output->selectAll();
        QTest::keyClicks(output, QStringLiteral("99"));
        QTest::keyClick(output, Qt::Key_Return);
        Pump();
        // No message had been raised before, so a count of 1 also rules out a second message for
        // the same Enter.
        EXPECT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(dialog.Statement(), 2);
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
        Pump();
    });
    EXPECT_EQ(f.doc.m_uplStatements.Get(1)->GetOutputWord(1), 5) << "output port 6 committed";
}

// File > Print of the statement list to a PDF on A4 portrait: with a
// statement whose printed line is 92 characters, the table lies within the
// page, its right frame drawn (a vertical line for every column edge) and
// nothing running into the page's right edge.
TEST(FrameUPLViews, ThePrintedStatementListFitsAnA4Page)
{
#ifndef MERO_HAVE_QT_PDF
    GTEST_SKIP() << "drawing the printed page needs Qt's PDF module";
#endif
    constexpr int kPrintedLine = 92;
    constexpr int kCmdPrint = 57607;
    FileFrame f({kCapUPL});
    // The count is set before the document data is created, so the report has 24 rows and a known
    // set of cells to measure.
    CIntercom::Current().numUPLStatements = 24;
    ASSERT_EQ(f.doc.CreateDocumentData(0), 1);
    CloseCrosspoint(f.doc, 1, 2, 3);
    CUPLStatementView* view = OpenStatements(f);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();

    // The line's characters as the report counts them: each column as wide
    // as its longest text and its heading, plus two. The comment makes up
    // the rest.
    const auto lineLength = [&] {
        // Sums over the columns, each measured over all its rows, because one long cell widens its
        // column for the whole table.
        int total = 0;
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            std::vector<std::string> cells;
            for (int row = 0; row < list.GetRowCount(); ++row)
                cells.push_back(list.GetCellText(row, column));
            total += ListReportLayout::ColumnWidthChars(list.GetColumnHeading(column).toStdString(), cells);
        }
        return total;
    };
    // Measured while the comments are still empty, when the comment column is just as wide as its
    // heading plus two.
    const int without = lineLength();
    constexpr int kCommentColumn = 7;
    // The heading's length is added because the comment widens its column only by what goes beyond
    // the heading. With a line of 70 and a heading of 7, the comment needs 22 + 7 = 29 characters:
    // the column grows from 9 to 31 and the line from 70 to 92.
    const size_t commentLength =
        size_t(kPrintedLine - without) + size_t(list.GetColumnHeading(kCommentColumn).size());
    // The comment has a fixed size, so the missing width must fit into it; the loop below writes
    // that many characters into a string of kCommentSize.
    ASSERT_LE(commentLength, CUPLStatement::kCommentSize) << without;
    std::string comment(CUPLStatement::kCommentSize, ' ');
    for (size_t i = 0; i < commentLength; ++i)
        comment[i] = char('A' + i % 26);
    f.doc.m_uplStatements.Get(1)->comment = comment;
    // The comment was written straight into the document, so the view has to be told before its
    // cells are measured again.
    view->OnUpdate(1, 0);
    Pump();
    ASSERT_EQ(lineLength(), kPrintedLine);

    TempDir out;
    const QString path = QString::fromStdString(out.File("statements.pdf"));
    // The program's shared printer, set up here so that the print command, which is given no
    // printer by the test, writes to the PDF.
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setOutputFileName(path);
    // Runs on every way out, including a failed assertion, so that later printing in the same
    // process does not go to this test's file.
    const AtScopeEnd printerBack([] { ProgramPrinter().setOutputFileName(QString()); });
    // Armed before the command is chosen: the print dialog is modal, and the call that opens it
    // does not come back until the dialog has been accepted.
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<QPrintDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
    });
    ChooseByLetters(*f.frame, QStringLiteral("&File"), kCmdPrint);
    const PdfReadBack pdf = ReadPdf(path);
    ASSERT_GE(pdf.pages, 1);
    EXPECT_NEAR(pdf.firstPageMm.width(), 210, 1);

    // About two pixels a point.
    const QImage page = SavePdfPage(path, 0, 1190, QStringLiteral("upl_statements_report"));
    ASSERT_FALSE(page.isNull());
    // The frame is drawn in a light grey: anything not paper is ink.
    const auto ink = [&](int x, int y) { return qGray(page.pixel(x, y)) < 240; };
    // A column edge runs down the whole table: far longer than any glyph.
    const int lineRun = page.height() / 8;
    // Holds one x for each vertical line found. A4 drawn 1190 pixels wide is about 1683 high, so a
    // line needs an unbroken run of about 210 pixels.
    std::vector<int> edges;
    for (int x = 0; x < page.width(); ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < page.height(); ++y) {
            // A single paper pixel starts the count again, so a stack of separate letters does not
            // add up to a line.
            run = ink(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // Neighbouring pixel columns belong to one line. For a line covering x 100 to 102, 100 is
        // added and then moved on to 101 and 102; without moving it, 102 would no longer touch the
        // stored 100 and would count as a second line.
        if (longest >= lineRun && (edges.empty() || edges.back() != x - 1))
            edges.push_back(x);
        else if (longest >= lineRun)
            edges.back() = x;
    }
    // A table of 8 columns has 9 edges, so a right frame cut off by the page would leave the count
    // one short.
    EXPECT_EQ(int(edges.size()), list.GetColumnCount() + 1) << "every column edge, the right frame among them";
    // The outermost three pixel columns must be blank over the full height, which also catches
    // text that runs past the frame.
    for (int y = 0; y < page.height(); ++y)
        for (int x = page.width() - 3; x < page.width(); ++x)
            ASSERT_FALSE(ink(x, y)) << "the printout runs into the right edge at " << y;
}
