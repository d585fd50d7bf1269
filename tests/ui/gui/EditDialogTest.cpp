// The resource edit dialog base through a small port dialog over the real
// document: Next and Prev over a port list, Done and Cancel, the input and
// output port fields and their pick lists, Enter and Escape.

#include <gtest/gtest.h>

#include <map>

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTest>

#include "ListViewTestSupport.h"
#include "Screenshot.h"
#include "model/Port.h"
#include "ui/ControlMessages.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {

using listtest::ListViewFixture;
using listtest::PortListView;

// Edits a port's routing (an input and an output port, kept by the test)
// and its local scroll flag.
class PortEditDialog : public CEditDialog {
public:
    PortEditDialog(CMEROeditDoc& doc, CListView* owner, bool outputRights = false)
        : CEditDialog(3100, doc, owner)
    {
        // With this on, an output port the user has no right to is refused when saving;
        // OutputPortValidation runs port 8 both ways.
        m_outputRights = outputRights;
        auto* grid = new QGridLayout(Body());
        grid->addWidget(CreateStatic(EditDlgIds::kNumberStatic), 0, 0, 1, 2);
        grid->addWidget(CreateInputPortField(), 1, 0);
        grid->addWidget(CreateInputPortList(), 1, 1);
        grid->addWidget(CreateOutputPortField(), 2, 0);
        grid->addWidget(CreateOutputPortList(), 2, 1);
        grid->addWidget(CreateScrollCheck(EditDlgIds::kLocalBox), 3, 0);
        grid->addWidget(CreateScrollCheck(EditDlgIds::kTrunkBox), 3, 1);
    }

    // Shows the current item's kept route in the base's port fields, then its label and scroll
    // checks. Indexing the map adds a {0, 0} entry for an item the test never filled, so such an
    // item opens with no ports.
    void LoadItem() override
    {
        ++loads;
        const auto& r = routes[ItemNumber()];
        SetPorts(r.first, r.second);
        FindChild<QLabel>(EditDlgIds::kNumberStatic)->setText(QStringLiteral("Port %1").arg(ItemNumber()));
        RefreshScrollChecks(0);
    }
    // Returns 0 when the item was stored, or a control id when it is refused. The refusal comes
    // before anything is written, so the route, the scroll flags and the applied list all stay as
    // they were.
    int ApplyChanges() override
    {
        if (ItemNumber() == refuseItem)
            return EditDlgIds::kOutputPort;
        CEditDialog::ApplyChanges();
        // The ports are read back only after the base has applied its part, and are kept under the
        // item still being shown.
        routes[ItemNumber()] = {InputPort(), OutputPort()};
        ApplyScrollChecks(0);
        applied.push_back(ItemNumber());
        return 0;
    }
    void AfterNavigate() override { ++navigations; }
    // Loads the first item while the dialog opens, so a test that wants certain ports shown has to
    // call SetItem and fill routes before show().
    void OnInitDialog() override
    {
        CEditDialog::OnInitDialog();
        LoadItem();
        FocusFirstField();
        // Cleared last, so whatever loading did to the flag, the dialog opens as unmodified.
        m_modified = false;
    }

    // Gives null when the control is not a T. LoadItem uses the result unchecked, so T has to
    // match the class the control was created with.
    template <class T>
    T* FindChild(int id) const
    {
        return qobject_cast<T*>(FindControl(id));
    }
    using CEditDialog::DoDataExchange;

    // Keyed by item number, with the input port first and the output port second; 0 means no port.
    std::map<int, std::pair<int, int>> routes;
    std::vector<int> applied;
    // ApplyChanges refuses this item number; -1 matches none of the items used here.
    int refuseItem = -1;
    // These counters let a test tell a move that reloaded the fields from one that only ran the
    // hook.
    int loads = 0;
    int navigations = 0;

private:
    void SetPorts(int input, int output)
    {
        // The test keeps the values; the base shows them.
        SetPortValues(input, output);
    }
};

class EditDialogTest : public ListViewFixture {
protected:
    // Loses the focus as a click elsewhere in the dialog does.
    static void LoseFocus(QWidget* edit)
    {
        // The event is sent straight to the field, so the window need not be active, and it is
        // handled before the call returns, so results can be checked on the next line.
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    static void Flush()
    {
        // Several rounds, so that events posted while handling earlier ones get their turn as
        // well.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Reads the flag from the document and not from the check box, so it changes only once an edit
    // has really been applied.
    bool LocalSet(int port) { return doc.IsScrollFlagSet(Port(port), CScrollableIcomObject::kLocalScroll); }
};

TEST_F(EditDialogTest, NextAndPrevWrapAndApplyEachItem)
{
    auto view = OpenView();
    CZunListCtrl& list = *view->TheList();
    FocusRowOf(list, 10);
    PortEditDialog dialog(doc, view.get());
    dialog.SetItem(0, 10);
    dialog.show();
    EXPECT_EQ(dialog.DefaultButtonId(), EditDlgIds::kNext);
    // The starting state is read and not assumed; the check after Next only needs the flag to be
    // flipped.
    const bool wasLocal = LocalSet(10);

    // A change on the last row: Next applies it and wraps to the first row.
    QTest::mouseClick(dialog.ScrollCheck(EditDlgIds::kLocalBox), Qt::LeftButton);
    EXPECT_TRUE(dialog.IsModified());
    dialog.NextButton()->click();
    EXPECT_EQ(LocalSet(10), !wasLocal);
    EXPECT_EQ(frame.undo.size(), 1u);
    EXPECT_EQ(dialog.ItemNumber(), 1);
    EXPECT_FALSE(dialog.IsModified());
    // Row keys start at 0 and item numbers at 1, so port 1 is the row with key 0.
    EXPECT_EQ(list.GetCurrentRowKey(), 0);
    // The list follows the dialog, and the row of port 10 must not stay selected beside the new
    // one.
    EXPECT_EQ(list.GetSelectedItems(10).size(), 1u);

    // Prev on the first row wraps to the last; nothing changed, nothing applied.
    dialog.PrevButton()->click();
    EXPECT_EQ(dialog.ItemNumber(), 10);
    // The button used last becomes the default, which is why Enter goes backwards below.
    EXPECT_EQ(dialog.DefaultButtonId(), EditDlgIds::kPrev);
    EXPECT_EQ(frame.undo.size(), 1u);
    // Only the changed port 10 was applied; leaving the unmodified port 1 added neither an entry
    // here nor an undo step.
    EXPECT_EQ(dialog.applied, std::vector<int>{10});
    EXPECT_EQ(dialog.navigations, 2);

    // Enter acts as the default button (now Prev).
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.ItemNumber(), 9);
    SaveScreenshot(dialog, QStringLiteral("edit-dialog-port"));

    dialog.DoneButton()->click();
    EXPECT_EQ(dialog.result(), EditDlgIds::kDone);
}

TEST_F(EditDialogTest, RefusedApplyKeepsTheItem)
{
    auto view = OpenView();
    FocusRowOf(*view->TheList(), 4);
    PortEditDialog dialog(doc, view.get());
    dialog.refuseItem = 4;
    dialog.SetItem(0, 4);
    dialog.show();
    QTest::mouseClick(dialog.ScrollCheck(EditDlgIds::kLocalBox), Qt::LeftButton);
    // Taken after opening, so the comparison covers only what Next does. An equal count shows that
    // the refused edit was not overwritten by a reload.
    const int loads = dialog.loads;
    dialog.NextButton()->click();
    EXPECT_EQ(dialog.ItemNumber(), 4);
    EXPECT_EQ(dialog.loads, loads);
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_EQ(dialog.navigations, 1) << "the hook runs after a refusal too";
    EXPECT_TRUE(frame.undo.empty());

    dialog.DoneButton()->click();
    EXPECT_TRUE(dialog.isVisible()) << "Done stays open on a refusal";
    // Cancel closes without applying, so the item that refuses cannot hold the dialog open.
    dialog.CancelButton()->click();
    EXPECT_EQ(dialog.result(), EditDlgIds::kCancel);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(EditDialogTest, SingleItemDialogHasNoNavigation)
{
    // Without an owner list there are no rows to step through, so both move buttons are disabled
    // and Done is the default.
    PortEditDialog dialog(doc, nullptr);
    dialog.SetItem(0, 2);
    dialog.show();
    EXPECT_FALSE(dialog.NextButton()->isEnabled());
    EXPECT_FALSE(dialog.PrevButton()->isEnabled());
    EXPECT_EQ(dialog.DefaultButtonId(), EditDlgIds::kDone);
    dialog.routes[2] = {0, 0};
    dialog.OutputPortEdit()->setText(QStringLiteral("6"));
    // The field never lost the focus after its text was set, so saving itself has to read the 6
    // from it.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), EditDlgIds::kDone);
    EXPECT_EQ(dialog.routes[2].second, 6);
}

TEST_F(EditDialogTest, InputPortValidation)
{
    PortEditDialog dialog(doc, nullptr);
    dialog.SetItem(0, 1);
    dialog.routes[1] = {3, 0};
    dialog.show();
    CNumEdit& input = *dialog.InputPortEdit();
    // Here input is the port the dialog must hold after the case, and message tells whether a
    // warning must appear.
    struct Case {
        const char* name;
        const char* text;
        int input;
        bool message;
        bool modified;
    };
    // The order matters, because all cases share one dialog. The port stays 3 through the refused
    // rows, then becomes 7 and then 0, and the modified flag stays set from the 7 on.
    const Case cases[] = {
        {"the number already shown", "3", 3, false, false},
        {"above the port count", "11", 3, true, false},
        {"negative", "-2", 3, true, false},
        {"ANY without the entry", "ANY", 3, true, false},
        {"a new port", "7", 7, false, true},
        {"no port", "0", 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.asked.clear();
        input.setText(QString::fromUtf8(c.text));
        LoseFocus(&input);
        EXPECT_EQ(dialog.InputPort(), c.input);
        EXPECT_EQ(dialog.IsModified(), c.modified);
        // Stops the test on a wrong count, since the first prompt is read below.
        ASSERT_EQ(prompt.asked.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(prompt.asked[0].text, "That is not a valid input number, please try again.");
            EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
            EXPECT_EQ(input.text(), QString::number(c.input)) << "the previous value is back";
            // The next save fails once.
            EXPECT_FALSE(dialog.DoDataExchange(true));
            // The failed save used up the refusal, so this one passes with the restored 3 and the
            // next case starts without it.
            EXPECT_TRUE(dialog.DoDataExchange(true));
        }
        // The pick list has to match the field in each case, also after a refusal put the old
        // number back.
        const int index = dialog.InputPortList()->GetCurSel();
        ASSERT_GE(index, 0);
        EXPECT_EQ(dialog.InputPortList()->GetItemValue(index), c.input);
    }
}

TEST_F(EditDialogTest, AnyOnlyAfterResetPortCombo)
{
    PortEditDialog dialog(doc, nullptr);
    dialog.SetItem(0, 1);
    dialog.routes[1] = {2, 0};
    dialog.show();
    CZunComboBoxEx& list = *dialog.InputPortList();
    ASSERT_EQ(list.GetItemValue(0), 0) << "the empty entry";
    EXPECT_FALSE(dialog.IsAnyAllowed());

    dialog.ResetPortCombo();
    EXPECT_TRUE(dialog.IsAnyAllowed());
    // ANY is kept as -1 and comes right after the empty entry, whose value is 0.
    EXPECT_EQ(list.GetItemValue(1), -1);
    EXPECT_EQ(list.itemText(1), QStringLiteral("ANY"));
    dialog.InputPortEdit()->setText(QStringLiteral("ANY"));
    LoseFocus(dialog.InputPortEdit());
    EXPECT_EQ(dialog.InputPort(), -1);
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(list.GetItemValue(list.GetCurSel()), -1);

    // Picking a port from the list shows its number.
    list.SetCurSel(list.FindItemByValue(5));
    // Selecting from code stands in for the user's choice, so the signal that ends a pick is sent
    // by hand.
    emit list.selEndOk(EditDlgIds::kInputList);
    EXPECT_EQ(dialog.InputPort(), 5);
    EXPECT_EQ(dialog.InputPortEdit()->text(), QStringLiteral("5"));
}

TEST_F(EditDialogTest, OutputPortValidation)
{
    // Port 8 is restricted for the whole test, but only a dialog built with the rights test may
    // refuse it.
    rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(0)), 8);
    struct Case {
        const char* name;
        bool rightsChecked;
        const char* text;
        bool saved;
        int output;
    };
    const Case cases[] = {
        {"a port", false, "4", true, 4},
        {"unchanged", true, "2", true, 2},
        {"above the count", false, "11", false, 2},
        {"negative", false, "-1", false, 2},
        {"not a number", false, "4x", false, 2},
        {"restricted, no rights test", false, "8", true, 8},
        {"restricted with the rights test", true, "8", false, 2},
        {"no port with the rights test", true, "0", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.asked.clear();
        // A new dialog for each case, so each one starts from output port 2 and no refusal carries
        // over.
        PortEditDialog dialog(doc, nullptr, c.rightsChecked);
        dialog.SetItem(0, 1);
        dialog.routes[1] = {0, 2};
        dialog.show();
        dialog.OutputPortEdit()->setText(QString::fromUtf8(c.text));
        // Saves without leaving the field, so the check and its message come from the save itself.
        // With the rights test, 8 fails and 2 returns; without it, 8 is kept.
        EXPECT_EQ(dialog.DoDataExchange(true), c.saved);
        EXPECT_EQ(dialog.OutputPort(), c.output);
        EXPECT_EQ(dialog.OutputPortEdit()->text(), QString::number(c.output));
        ASSERT_EQ(prompt.asked.size(), c.saved ? 0u : 1u);
        if (!c.saved) {
            EXPECT_EQ(prompt.asked[0].text, "That is not a valid output number, please try again.");
        }
        EXPECT_EQ(dialog.OutputPortList()->GetItemValue(dialog.OutputPortList()->GetCurSel()), c.output);
        dialog.reject();
    }
}

TEST_F(EditDialogTest, EnterFromAFieldValidatesFirst)
{
    auto view = OpenView();
    FocusRowOf(*view->TheList(), 2);
    PortEditDialog dialog(doc, view.get());
    dialog.SetItem(0, 2);
    dialog.routes[2] = {1, 0};
    dialog.show();
    // This test needs real focus changes, and those only happen in an active window.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    CNumEdit& input = *dialog.InputPortEdit();
    ASSERT_TRUE(input.hasFocus()) << "the first field";

    // A bad number: validated on losing the focus, so Enter does not move on.
    input.setText(QStringLiteral("12"));
    // The ports end at 10, so 12 is refused with one message and the dialog stays on item 2.
    QTest::keyClick(&input, Qt::Key_Return);
    Flush();
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(dialog.ItemNumber(), 2);
    EXPECT_TRUE(dialog.applied.empty());

    // A good number is taken first and then applied by Next.
    prompt.asked.clear();
    // The focus is put back first, so that this Enter again starts from the field and has to
    // validate it on leaving.
    input.setFocus();
    input.setText(QStringLiteral("9"));
    QTest::keyClick(&input, Qt::Key_Return);
    Flush();
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(dialog.applied, std::vector<int>{2});
    // Had Next applied before the field was validated, the route would still hold the old input
    // port 1.
    EXPECT_EQ(dialog.routes[2].first, 9);
    EXPECT_EQ(dialog.ItemNumber(), 3);
}

TEST_F(EditDialogTest, EscapeWithABadFieldClosesSilently)
{
    PortEditDialog dialog(doc, nullptr);
    dialog.SetItem(0, 1);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    CNumEdit& input = *dialog.InputPortEdit();
    ASSERT_TRUE(input.hasFocus());
    // Above the port count, so an ordinary loss of focus would warn about it; closing by Escape
    // must not.
    input.setText(QStringLiteral("999"));
    QTest::keyClick(&input, Qt::Key_Escape);
    Flush();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), EditDlgIds::kCancel);
    EXPECT_TRUE(dialog.IsClosing());
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_TRUE(dialog.applied.empty());
}

} // namespace
