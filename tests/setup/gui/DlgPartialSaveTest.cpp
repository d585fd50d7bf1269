// The partial-save dialog on a real document, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../SetupFixture.h"
#include "ScriptedPrompt.h"
#include "gui/Screenshot.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "resources/IFB.h"
#include "model/Keypanel.h"
#include "model/Port.h"
#include "icom/SystemAlpha.h"
#include "setup/gui/DlgPartialSave.h"
#include "setup/gui/DlgPartialSaveAdvanced.h"
#include "ui/ResourceKindTable.h"
#include "ui/gui/ResourceComboBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// Checks how the partial-save dialog moves items between an available list, number 0, and a
// selected list, number 1. Rows are addressed by item number through their keys, since row
// positions shift as items move. The choice itself is kept as a status flag on the document's
// items, so tests set flags before building the dialog and look at the document again after a
// move. The advanced dialog is answered by a function that takes its replies from globals.
std::vector<int> Keys(const CZunListCtrl& list)
{
    std::vector<int> keys;
    for (int row = 0; row < list.GetRowCount(); ++row)
        keys.push_back(list.GetRowKey(row));
    return keys;
}

// Replaces the list's selection with the given items. A key that is not in the list fails the
// test, but ASSERT only leaves this helper, so the caller goes on.
void SelectKeys(CZunListCtrl& list, std::initializer_list<int> keys)
{
    list.ClearSelection();
    for (int key : keys) {
        const int row = list.FindRowByKey(key);
        ASSERT_GE(row, 0) << key;
        // Select adds to what is already selected, which lets the loop build up several rows. Rows
        // extends each index to the full row.
        list.selectionModel()->select(list.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Set these before calling OnAdvancedSelect; AnswerAdvanced reads them while that call is running.
int g_advancedItems = 0, g_advancedScope = 0, g_advancedResult = 0;
int AnswerAdvanced(CDlgPartialSaveAdvanced& dialog)
{
    dialog.SetChoices(g_advancedItems, g_advancedScope);
    return g_advancedResult;
}

} // namespace

// Gives each test a fresh document with default intercom data. The intercom is global, so it is
// reset and its slot layout recalculated before the document data is created from it.
class DlgPartialSaveTest : public SetupFixture {
protected:
    DlgPartialSaveTest()
    {
        CIntercom::Current() = CIntercom();
        CIntercom::Current().RecalcSlotLayout();
        doc.CreateDocumentData(1);
        CDlgPartialSave::SetAdvancedRunnerForTest(AnswerAdvanced);
    }
    ~DlgPartialSaveTest() override { CDlgPartialSave::SetAdvancedRunnerForTest(nullptr); }

    ScriptedPrompt prompt;
    CMEROeditDoc doc;
};

TEST_F(DlgPartialSaveTest, OpensOnKeypanelsWithChangedAndArchivedItemsSelected)
{
    // The flags must be set before the dialog is built, as it picks its initial selection from
    // them.
    doc.m_keypanels.Get(3)->SetFlags(kStatusModified, 1);
    doc.m_keypanels.Get(5)->SetFlags(kStatusArchived, 1);
    doc.m_portAlphas0.Get(5)->SetText("CAM\x01\t5", 4, 0, 0);
    CDlgPartialSave dialog(doc, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.TypeCombo()->ItemValue(dialog.TypeCombo()->currentIndex()), 35);
    EXPECT_FALSE(dialog.KindCombo()->isVisible());
    EXPECT_EQ(Keys(*dialog.GetList(1)), (std::vector<int>{3, 5}));
    // The two items already selected are missing from the available list, hence the 2 taken off.
    EXPECT_EQ(dialog.GetList(0)->GetRowCount(), CIntercom::Current().numPorts - 2);
    // A control character from a file never splits the row or marks it.
    EXPECT_EQ(dialog.GetList(1)->GetCellText(1, 1), "CAM?");
    SaveScreenshot(dialog, QStringLiteral("partial-save"));
}

TEST_F(DlgPartialSaveTest, AddRemoveAndDoubleClickMoveRowsBetweenTheLists)
{
    CDlgPartialSave dialog(doc, nullptr);
    dialog.show();
    dialog.ShowType(ItemKind::IFB, 0);
    SelectKeys(*dialog.GetList(0), {2, 4});
    dialog.OnAdd();
    EXPECT_EQ(Keys(*dialog.GetList(1)), (std::vector<int>{2, 4}));
    // Adding marks the item in the document as well as moving its row; removing clears the mark
    // again.
    EXPECT_TRUE(doc.m_ifbs.Get(4)->TestFlags(kStatusSelected));
    // Nothing selected in the source list: nothing happens.
    dialog.GetList(1)->ClearSelection();
    dialog.OnRemove();
    EXPECT_EQ(Keys(*dialog.GetList(1)), (std::vector<int>{2, 4}));
    SelectKeys(*dialog.GetList(1), {2});
    dialog.OnRemove();
    EXPECT_EQ(Keys(*dialog.GetList(1)), (std::vector<int>{4}));
    EXPECT_FALSE(doc.m_ifbs.Get(2)->TestFlags(kStatusSelected));

    // Selecting rows in one list leaves the other with none.
    SelectKeys(*dialog.GetList(1), {4});
    // This also makes the available list the current one, and the invert, deselect and select
    // calls below act on that list.
    SelectKeys(*dialog.GetList(0), {1});
    EXPECT_TRUE(dialog.GetList(1)->GetSelectedItems(10).empty());
    EXPECT_EQ(dialog.CurrentList(), CDlgPartialSave::kListAvailable);
    dialog.OnInvert();
    // Only item 1 was selected, so inverting selects every row but that one.
    EXPECT_EQ(int(dialog.GetList(0)->GetSelectedItems(1000).size()), dialog.GetList(0)->GetRowCount() - 1);
    dialog.OnDeselectAll();
    EXPECT_TRUE(dialog.GetList(0)->GetSelectedItems(10).empty());
    dialog.OnSelectAll();
    EXPECT_EQ(int(dialog.GetList(0)->GetSelectedItems(1000).size()), dialog.GetList(0)->GetRowCount());
}

TEST_F(DlgPartialSaveTest, PortAlphasAddBothSetsThroughTheSecondCombo)
{
    CDlgPartialSave dialog(doc, nullptr);
    dialog.show();
    dialog.ShowType(kResourceKindAlphas, ItemKind::Port);
    EXPECT_TRUE(dialog.KindCombo()->isVisible());
    EXPECT_EQ(dialog.KindCombo()->ItemValue(dialog.KindCombo()->currentIndex()), ItemKind::Port);
    SelectKeys(*dialog.GetList(0), {6});
    dialog.OnAdd();
    // One row stands for the port's text in both alpha sets, so a single add marks both. The port
    // itself is a different type and stays unmarked.
    EXPECT_TRUE(doc.m_portAlphas0.Get(6)->TestFlags(kStatusSelected));
    EXPECT_TRUE(doc.m_portAlphas1.Get(6)->TestFlags(kStatusSelected));
    EXPECT_FALSE(doc.m_ports.Get(6)->TestFlags(kStatusSelected));
    // Descriptions of a kind with no descriptions offered fall back on the first.
    dialog.ShowType(kResourceKindDescriptions, 999);
    EXPECT_EQ(dialog.Selection().Kind(), dialog.KindCombo()->ItemValue(0));
}

TEST_F(DlgPartialSaveTest, AdvancedSelectAppliesOnlyWithAddOrRemove)
{
    doc.m_ports.Get(7)->SetFlags(kStatusArchived, 1);
    CDlgPartialSave dialog(doc, nullptr);
    dialog.show();
    dialog.ShowType(ItemKind::Port, 0);
    ASSERT_EQ(Keys(*dialog.GetList(1)), (std::vector<int>{7}));
    struct Step {
        int items, scope, result;
        size_t selectedRows;
    };
    const int ports = CIntercom::Current().numPorts;
    // The steps share one dialog, so each count builds on the step before. Port 7 is selected at
    // the start, giving 1, and Cancel keeps it. Adding everything gives all ports, removing the
    // unarchived ones leaves port 7, and an add without a choice leaves that 1 alone.
    const Step steps[] = {
        {0, 1, 2, 1},                                     // Cancel changes nothing
        {0, 1, CDlgPartialSaveAdvanced::kResultAdd, size_t(ports)},
        {6, 1, CDlgPartialSaveAdvanced::kResultRemove, 1}, // unarchived removed
        {-1, 1, CDlgPartialSaveAdvanced::kResultAdd, 1},   // no choice: as Cancel
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.items << "/" << s.scope << " -> " << s.result);
        g_advancedItems = s.items;
        g_advancedScope = s.scope;
        g_advancedResult = s.result;
        dialog.OnAdvancedSelect();
        EXPECT_EQ(size_t(dialog.GetList(1)->GetRowCount()), s.selectedRows);
    }
}

TEST_F(DlgPartialSaveTest, AdvancedDialogEndsWithItsResults)
{
    CDlgPartialSaveAdvanced dialog;
    dialog.show();
    EXPECT_EQ(dialog.ItemsChoice(), 0);
    EXPECT_EQ(dialog.ScopeChoice(), 0);
    int result = -1;
    // The finished signal carries the code the dialog ended with, so the result can be read
    // without a modal loop.
    QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
    dialog.RemoveButton()->click();
    EXPECT_EQ(result, CDlgPartialSaveAdvanced::kResultRemove);
    // The first click closed the dialog, so it is shown again for the second button. The
    // connection is still in place and overwrites result.
    dialog.show();
    dialog.AddButton()->click();
    EXPECT_EQ(result, CDlgPartialSaveAdvanced::kResultAdd);
    SaveScreenshot(dialog, QStringLiteral("partial-save-advanced"));
}

TEST_F(DlgPartialSaveTest, OkWithNothingSelectedAsksAndEndsWithTheAnswer)
{
    // No item is flagged in this new document, so the dialog opens with an empty selection. OK
    // then asks, and the dialog ends with whatever the prompt answered, Cancel included.
    for (int answer : {AnswerCancel, AnswerOk}) {
        SCOPED_TRACE(answer);
        // The answer has to be queued before OnOK, which asks during the call.
        prompt.Answer(answer);
        CDlgPartialSave dialog(doc, nullptr);
        dialog.show();
        int result = -1;
        QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
        dialog.OnOK();
        EXPECT_EQ(result, answer);
        ASSERT_FALSE(prompt.asked.empty());
        // The prompt is shared by both rounds and its record may hold earlier questions, so the
        // latest one is compared.
        EXPECT_EQ(prompt.asked.back().text, kEmptyPartialSaveText);
    }
}
