// The GPI inputs view and its dialog in the real frame in FILE mode: opened
// by its key, rows and markers, the dialog's key and port numbers and key
// type, the lock without the definition right, and copy and paste of one
// record.

#include <gtest/gtest.h>

#include <QMenu>

#include "FakeRights.h"
#include "FrameIds.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "resources/DigitalInput.h"
#include "resources/gui/DigitalInputsView.h"
#include "resources/gui/DlgDIEdit.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListModelCore.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunRadioButton.h"

using namespace ResourceListTest;

namespace {

// Each test builds a GpiFrame, fills GPI input records straight into its document, opens the view
// and then reads back list cells, record fields and the undo count. Rights are withheld before the
// view opens, so it comes up with them in force. Dialog steps run inside a callback given to
// EditInput, and what was stored is checked after that call returns. GPI inputs are numbered from
// 1 throughout, and a list item has the same number as its record.
constexpr int kInputs = 8;

// The lambda sets up the intercom that the base class hands it: 16 ports and 8 GPI inputs. The
// port count is what makes 17 an invalid port in the dialog test.
struct GpiFrame : Frame {
    GpiFrame()
        : Frame([](CIntercom& icom) {
              icom.SetPortCount(16);
              icom.numGPIInputs = kInputs;
              icom.SetCapability(11, true); // states reported, but only ONLINE
          })
    {
    }
    // The name Open hides the base class template of the same name, so the call has to be
    // qualified with Frame::.
    CDigitalInputsView* Open() { return Frame::Open<CDigitalInputsView>(kCmdGPIInputs); }
    CDigitalInput& Input(int n) { return *doc.m_gpiInputs.Get(n); }
    // Sets the values alone, with no changed flags and no SetModified, so a defined record does
    // not count as edited. A test that wants a pending record has to call SetModified itself. Key
    // type 0 is no key, 1 talk and 2 listen.
    void Define(int n, int port, int key, int type)
    {
        Input(n).port = port;
        Input(n).keyNumber = key;
        Input(n).keyType = type;
    }
};

void EditInput(CDigitalInputsView& view, int item, const std::function<void(CDlgDIEdit&)>& act)
{
    InDialog<CDlgDIEdit>(*view.TheList(), item, act);
}

} // namespace

TEST(FrameGPIInputView, KeyOpensTheListWithRowsAndMarkers)
{
    GpiFrame f;
    FakeRights rights;
    rights.RestrictItem(ResourceTypeToRestrictionTable(ItemKind::GPIInput), 6); // GPI input 6 locked
    rights.RestrictItem(0, 7);                                                   // port 7 restricted
    // GPI inputs 2 to 5 each serve one check: 2 and 3 the two key type names, 4 the restricted
    // port 7, and 5 a pending record without a key type. GPI input 1 stays undefined to show an
    // empty row.
    f.Define(2, 5, 3, 1);
    f.Define(3, 6, 12, 2);
    f.Define(4, 7, 1, 1);
    f.Define(5, 2, 1, 0);
    f.Input(5).SetModified();
    // A reported state is stored on purpose: without it, the "-" expected in the last column would
    // not prove that the view ignores reported states here.
    f.doc.m_gpiInputStates.SetSize(kInputs);
    f.doc.m_gpiInputStates.SetAt(1, true);

    EXPECT_EQ(AcceleratorCommand("F8"), kCmdGPIInputs);
    f.frame->activateWindow();
    // The key goes to the frame itself, so this covers the way from key press to view, while the
    // check above covers just the accelerator table.
    QTest::keyClick(f.frame.get(), Qt::Key_F8);
    Pump();
    EXPECT_EQ(f.frame->CurrentViewKind(), CDigitalInputsView::kViewKind);
    auto* view = qobject_cast<CDigitalInputsView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(Titles(list),
              (std::vector<std::string>{"GPI Input", "Keypanel", "Keypanel Alpha", "Key", "Key Type", "Status"}));
    EXPECT_EQ(list.GetRowCount(), kInputs);

    EXPECT_EQ(ListCell(list, 1, 0), "001");
    // An undefined GPI input has nothing to show in these columns, and its cells carry the marker
    // that sorts them last.
    for (int column : {1, 2, 3, 4})
        EXPECT_EQ(ListMarkerAt(list, 1, column), ListMarker::SortLast) << column;
    EXPECT_EQ(ListCell(list, 2, 1), "005");
    EXPECT_EQ(ListCell(list, 2, 3), "003");
    EXPECT_EQ(ListCell(list, 2, 4), "Talk");
    EXPECT_EQ(ListCell(list, 3, 4), "Listen");
    EXPECT_EQ(ListMarkerAt(list, 4, 0), ListMarker::Restricted);
    EXPECT_EQ(ListMarkerAt(list, 5, 0), ListMarker::Pending);
    EXPECT_EQ(ListCell(list, 5, 4), "");
    EXPECT_EQ(ListMarkerAt(list, 5, 4), ListMarker::SortLast);
    EXPECT_EQ(ListMarkerAt(list, 6, 0), ListMarker::Locked);
    // The intercom's reported state means nothing outside ONLINE.
    for (int item = 1; item <= kInputs; ++item)
        EXPECT_EQ(ListCell(list, item, 5), "-") << item;

    // The test owns the menu. Being declared after the frame, it is destroyed first, while the
    // view that made it still exists.
    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    EXPECT_NE(menu, nullptr);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("gpi-inputs-view")).isEmpty());
}

TEST(FrameGPIInputView, DialogJudgesKeyAndPortNumbersAndStoresTheKeyType)
{
    GpiFrame f;
    f.Define(1, 4, 9, 1);
    CDigitalInputsView* view = f.Open();
    ASSERT_NE(view, nullptr);
    ScriptedPrompt prompt;
    // Taken before the dialog opens, so the checks at the end count what the whole dialog session
    // adds.
    const int undoBefore = f.frame->UndoCount();

    // Four panels of sixteen keys: 0 to 64 are key numbers, 65 is not.
    struct Case {
        const char* typed;
        const char* message; // nullptr: taken
        bool portField;
    } const cases[] = {
        {"65", "That is not a valid key number, please try again.", false},
        {"64", nullptr, false},
        {"0", nullptr, false},
        {"17", "That is not a valid port number, please try again.", true},
    };
    // A failed ASSERT in this callback leaves just the callback, so the checks after EditInput
    // still run.
    EditInput(*view, 1, [&](CDlgDIEdit& d) {
        EXPECT_EQ(d.TalkButton()->GetCheck(), 1);
        EXPECT_EQ(d.KeyNumberEdit()->text(), QStringLiteral("9"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            prompt.asked.clear();
            QLineEdit* edit = c.portField ? static_cast<QLineEdit*>(d.OutputPortEdit()) : d.KeyNumberEdit();
            // Read anew for each case, because an accepted number stays in the field: 65 must fall
            // back to 9, while the case typing 0 starts from 64. The port case falls back to 4.
            const QString before = edit->text();
            Type(edit, QString::fromLatin1(c.typed));
            (c.portField ? static_cast<QWidget*>(d.KeyNumberEdit()) : d.OutputPortEdit())->setFocus(Qt::TabFocusReason);
            // Focus has just moved to the other edit, and leaving the field is what gets the typed
            // number judged. The pump lets the outcome settle before it is checked.
            Pump();
            if (c.message) {
                // Exactly one question: putting the old text back and returning the focus must not
                // ask a second time.
                ASSERT_EQ(prompt.asked.size(), 1u);
                EXPECT_EQ(prompt.asked[0].text, c.message);
                EXPECT_EQ(edit->text(), before);
                EXPECT_TRUE(edit->hasFocus());
            } else {
                EXPECT_TRUE(prompt.asked.empty());
                EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
            }
        }
        QTest::mouseClick(d.NoKeyButton(), Qt::LeftButton);
        EXPECT_EQ(d.NoKeyButton()->GetCheck(), 1);
        EXPECT_FALSE(SaveScreenshot(d, QStringLiteral("gpi-input-dialog")).isEmpty());
        QTest::mouseClick(d.DoneButton(), Qt::LeftButton);
        Pump();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(f.Input(1).port, 4);
    // 0 is the last key number accepted above, so it is the one Done stores. Port 17 was refused,
    // which leaves the port at 4 with its changed flag clear.
    EXPECT_EQ(f.Input(1).keyNumber, 0);
    EXPECT_TRUE(f.Input(1).keyNumberChanged);
    EXPECT_EQ(f.Input(1).keyType, 0);
    EXPECT_TRUE(f.Input(1).keyTypeChanged);
    EXPECT_FALSE(f.Input(1).portChanged);
    // Key number and key type both changed, yet one Done makes one undo entry, so the single undo
    // below must bring back both.
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(ListMarkerAt(list, 1, 0), ListMarker::Pending);
    EXPECT_EQ(ListCell(list, 1, 4), "");
    EXPECT_EQ(ListMarkerAt(list, 1, 4), ListMarker::SortLast);

    // Undo puts the GPI input back as it was.
    f.frame->OnCommand(kCmdUndo);
    Pump();
    EXPECT_EQ(f.Input(1).keyNumber, 9);
    EXPECT_EQ(f.Input(1).keyType, 1);
    EXPECT_EQ(ListCell(list, 1, 4), "Talk");
}

TEST(FrameGPIInputView, WithoutTheDefinitionRightTheDialogIsLocked)
{
    GpiFrame f;
    FakeRights rights;
    rights.Withhold("DI.Definition");
    CDigitalInputsView* view = f.Open();
    ASSERT_NE(view, nullptr);
    EditInput(*view, 2, [&](CDlgDIEdit& d) {
        EXPECT_TRUE(d.OutputPortEdit()->isReadOnly());
        EXPECT_TRUE(d.KeyNumberEdit()->isReadOnly());
        EXPECT_TRUE(d.TalkButton()->IsReadOnly());
        // GPI input 2 is undefined, so Talk starts unchecked. If it is still unchecked after the
        // click, the read-only button ignored the mouse.
        QTest::mouseClick(d.TalkButton(), Qt::LeftButton);
        EXPECT_EQ(d.TalkButton()->GetCheck(), 0);
    });
    EXPECT_FALSE(f.Input(2).IsModified(0));
}

TEST(FrameGPIInputView, PasteOfOneRecordIsOneUndoEntry)
{
    GpiFrame f;
    f.Define(1, 3, 5, 2);
    CDigitalInputsView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();

    // Copy GPI input 1 onto 4 and 6: each paste one undo entry.
    SelectItem(list, 1);
    f.frame->OnCommand(kCmdCopy);
    // Counted after the copy, so the difference at the end comes from the two pastes alone.
    const int undoBefore = f.frame->UndoCount();
    // There is one copy for both targets, so the copied record has to survive the first paste.
    for (int target : {4, 6}) {
        SelectItem(list, target);
        f.frame->OnCommand(kCmdPaste);
        Pump();
        EXPECT_EQ(f.Input(target).port, 3);
        EXPECT_EQ(f.Input(target).keyNumber, 5);
        EXPECT_EQ(f.Input(target).keyType, 2);
        EXPECT_EQ(ListMarkerAt(list, target, 0), ListMarker::Pending);
    }
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 2);
}
