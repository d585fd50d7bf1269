// The special list view in the real frame in FILE mode: opened by its key,
// its members added through its button with the one-list rule, its relay
// slots typed or chosen with the duplicate question and the user's rights,
// and its two clipboard formats through the frame's copy and paste.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "FakeRights.h"
#include "FrameIds.h"
#include "GainFrameRig.h"
#include "ListCells.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "resources/SLFunctionSlots.h"
#include "resources/SpecialList.h"
#include "resources/gui/SpecialListView.h"
#include "shell/ClipboardFormats.h"
#include "ui/AcceleratorTable.h"
#include "ui/UiStrings.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunFormView.h"

namespace {

constexpr int kCapOneListPerPort = 62;
const KeyAssn kRelay3{4, 3, 0};

KeyAssn Slot(CMEROeditDoc& doc, int list, int slot)
{
    CResSpec spec;
    spec.kind = ItemKind::SpecialListFunction;
    spec.number = list;
    return SLFunctionSlot(doc.FindItem(spec), slot);
}

CSpecialListView* OpenByKey(FileFrame& f)
{
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F5);
    Pump();
    return qobject_cast<CSpecialListView*>(f.frame->ActiveView());
}

// Types text into a relay edit and commits it with Enter.
void TypeRelay(CSpecialListView& view, int slot, const char* text)
{
    CNumEdit* edit = view.RelayEdit(slot);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
}

// The user may neither change nor assign GPI output relay.
void RestrictRelay(FakeRights& rights, int relay)
{
    const int table = ResourceTypeToRestrictionTable(ItemKind::GPIOutput);
    rights.RestrictItem(EditRightOfTable(table), relay);
    rights.RestrictItem(AssignRightOfTable(table), relay);
}

QByteArray ClipboardBlock(const char* format)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString type = ClipboardFormatMimeType(RegisterClipboardFormats().IdOf(format));
    return mime && mime->hasFormat(type) ? mime->data(type) : QByteArray();
}

} // namespace

TEST(FrameSpecialListView, KeyOpensTheListWithItsMembersAndRelays)
{
    EXPECT_EQ(AcceleratorCommand("F5"), kCmdSpecialLists);
    FileFrame f;
    f.doc.SetSpecialListMember(2, 1, 0, 5);
    f.doc.SetSLFunctionAssignment(2, 0, kRelay3, 1);
    f.Place(CSpecialListView::kViewKind).item = 2;
    CSpecialListView* view = OpenByKey(f);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(f.frame->CurrentViewKind(), CSpecialListView::kViewKind);
    EXPECT_EQ(StringText(view->GetTitleStringId()), "Special Lists");
    EXPECT_EQ(view->BrowsedItem(), 2);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetRowCount(), kPorts);
    EXPECT_EQ(ListCell(list, 5, 2), "Yes");
    EXPECT_EQ(ListCell(list, 6, 2), "No");
    EXPECT_EQ(view->ShownRelay(0), 0);
    EXPECT_EQ(view->ShownRelay(1), 3);
    EXPECT_EQ(view->RelayEdit(1)->text(), QStringLiteral("3"));
    EXPECT_EQ(view->RelayCombo(1)->GetItemValue(view->RelayCombo(1)->GetCurSel()), 3);
    EXPECT_EQ(view->RelayCombo(0)->GetItemValue(view->RelayCombo(0)->GetCurSel()), 0);
    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    EXPECT_NE(menu, nullptr);

    // Copy: the list with its four relays, and the list alone.
    f.frame->OnCommand(kCmdCopy);
    const QByteArray withRelays = ClipboardBlock("Intercom Special List (with Relays)");
    const QByteArray alone = ClipboardBlock("Intercom Special List");
    ASSERT_EQ(withRelays.size(), 155 + 1); // the data and one zero byte
    ASSERT_EQ(alone.size(), 133 + 1);
    EXPECT_EQ(uint8_t(withRelays[1]), 0x10) << "port 5 is bit 4 of the first member byte";
    EXPECT_EQ(uint8_t(withRelays[133 + 1]), 4) << "the function's entry count";
    EXPECT_EQ(uint8_t(withRelays[133 + 6]), 4) << "slot 1 holds a GPI output";
    EXPECT_EQ(uint8_t(withRelays[133 + 8]), 3);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("special-list-view")).isEmpty());
}

TEST(FrameSpecialListView, PortsOfOtherListsAreRefusedOncePerCommand)
{
    FileFrame f({kCapOneListPerPort});
    f.doc.SetSpecialListMember(3, 1, 0, 4);
    f.doc.SetSpecialListMember(3, 1, 0, 6);
    CSpecialListView* view = f.Open<CSpecialListView>(kCmdSpecialLists);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->BrowsedItem(), 1);
    ScriptedPrompt prompt;
    SelectPorts(*view->TheList(), {4, 5, 6});
    const int undoBefore = f.frame->UndoCount();
    f.frame->OnCommand(1496); // "A&dd to SL"
    Pump();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "One or more ports could not be added to the SL.\r\nThe ports were already members of other SLs.");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    EXPECT_TRUE(f.doc.IsSpecialListMember(1, 5));
    EXPECT_FALSE(f.doc.IsSpecialListMember(1, 4));
    EXPECT_FALSE(f.doc.IsSpecialListMember(1, 6));
    EXPECT_TRUE(f.doc.IsSpecialListMember(3, 4));
    EXPECT_EQ(f.doc.m_specialLists.Get(1)->addRefused, 0);
    EXPECT_EQ(ListCell(*view->TheList(), 5, 2), "Yes");

    // A command that refuses nothing says nothing.
    SelectPorts(*view->TheList(), {7});
    f.frame->OnCommand(1496);
    Pump();
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_TRUE(f.doc.IsSpecialListMember(1, 7));
}

TEST(FrameSpecialListView, TypedRelaysAskAboutDuplicatesAndFollowTheRights)
{
    FileFrame f;
    FakeRights rights;
    RestrictRelay(rights, 9);
    f.doc.SetSLFunctionAssignment(1, 0, kRelay3, 0);
    CSpecialListView* view = f.Open<CSpecialListView>(kCmdSpecialLists);
    ASSERT_NE(view, nullptr);
    ScriptedPrompt prompt;
    int undo = f.frame->UndoCount();

    // Another slot holds relay 3: one question; No keeps the old number and the focus.
    prompt.Answer(AnswerNo);
    TypeRelay(*view, 1, "3");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "Relay #3 is already assigned to this Special List.\nAre you sure you want to create a duplicate entry?");
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(view->RelayEdit(1)->text(), QStringLiteral("0"));
    EXPECT_TRUE(view->RelayEdit(1)->hasFocus());
    EXPECT_TRUE(Slot(f.doc, 1, 1).IsEmpty());
    EXPECT_EQ(f.frame->UndoCount(), undo);

    // Yes stores the duplicate with one undo entry and marks the slot.
    prompt.Answer(AnswerYes);
    TypeRelay(*view, 1, "3");
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(Slot(f.doc, 1, 1), kRelay3);
    EXPECT_TRUE(f.doc.IsSLFunctionBitSet(1, 1));
    EXPECT_TRUE(view->RelayEdit(1)->IsChanged());
    EXPECT_EQ(f.frame->UndoCount(), ++undo);

    // A relay the user may not use, or one beyond the count, is refused.
    for (const char* typed : {"9", "97"}) {
        SCOPED_TRACE(typed);
        prompt.asked.clear();
        TypeRelay(*view, 2, typed);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
        EXPECT_TRUE(Slot(f.doc, 1, 2).IsEmpty());
        EXPECT_EQ(view->RelayEdit(2)->text(), QStringLiteral("0"));
    }
    EXPECT_EQ(f.frame->UndoCount(), undo);

    // Typing 0 empties the slot.
    prompt.asked.clear();
    TypeRelay(*view, 0, "0");
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_TRUE(Slot(f.doc, 1, 0).IsEmpty());
    EXPECT_EQ(view->ShownRelay(0), 0);
    EXPECT_EQ(f.frame->UndoCount(), ++undo);

    // Without "SL.Relays" the slots are read-only.
    rights.Withhold("SL.Relays");
    f.frame->OnCommand(32778);
    Pump();
    view = f.Open<CSpecialListView>(kCmdSpecialLists);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->RelayEdit(0)->isReadOnly());
    EXPECT_FALSE(view->RelayCombo(0)->isEnabled());
}

// A relay the user may not use, chosen in a slot's drop-down, is refused as
// a typed one is, before the question whether another slot may hold it too;
// the drop-down shows the stored relay again.
TEST(FrameSpecialListView, ARestrictedRelayChosenInTheDropDownIsRefused)
{
    FileFrame f;
    FakeRights rights;
    RestrictRelay(rights, 2);
    // Slot 0 holds the restricted relay 2 (as the file had it), slot 1 relay 3.
    f.doc.SetSLFunctionAssignment(1, 0, KeyAssn{4, 2, 0}, 0);
    f.doc.SetSLFunctionAssignment(1, 0, kRelay3, 1);
    CSpecialListView* view = f.Open<CSpecialListView>(kCmdSpecialLists);
    ASSERT_NE(view, nullptr);
    ScriptedPrompt prompt;
    prompt.Answer(AnswerYes); // a duplicate question would store the relay
    const int undo = f.frame->UndoCount();

    CZunComboBoxEx* combo = view->RelayCombo(1);
    const int relay2 = combo->FindItemByValue(2);
    ASSERT_GE(relay2, 0);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(relay2, 0)).center());
    Pump();

    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Please enter an integer between 0 and " +
                                        std::to_string(CIntercom::Current().numGPIOutputs) + ".");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
    EXPECT_EQ(Slot(f.doc, 1, 1), kRelay3);
    EXPECT_FALSE(f.doc.IsSLFunctionBitSet(1, 1));
    EXPECT_EQ(f.frame->UndoCount(), undo);
    EXPECT_EQ(view->ShownRelay(1), 3);
    EXPECT_EQ(combo->GetItemValue(combo->GetCurSel()), 3) << "the stored relay is shown again";
}

TEST(FrameSpecialListView, PasteRecordsOneUndoAndLeavesALockedListAlone)
{
    FileFrame f;
    // A source list: port 2 and relay 3 in slot 0.
    f.doc.SetSpecialListMember(5, 1, 0, 2);
    f.doc.SetSLFunctionAssignment(5, 0, kRelay3, 0);
    f.Place(CSpecialListView::kViewKind).item = 5;
    CSpecialListView* view = f.Open<CSpecialListView>(kCmdSpecialLists);
    ASSERT_NE(view, nullptr);
    f.frame->OnCommand(kCmdCopy);

    // Onto list 6: both records, one "Undo Paste".
    view->SelectResource(6);
    int undo = f.frame->UndoCount();
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_EQ(f.frame->UndoCount(), ++undo);
    EXPECT_TRUE(f.doc.IsSpecialListMember(6, 2));
    EXPECT_EQ(Slot(f.doc, 6, 0), kRelay3);
    EXPECT_TRUE(f.doc.m_specialLists.Get(6)->IsModified(0));
    EXPECT_EQ(view->ShownRelay(0), 3);

    // A list the user may not change stays as it was, but the paste is recorded.
    FakeRights rights;
    rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(ItemKind::SpecialList)), 7);
    view->SelectResource(7);
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_EQ(f.frame->UndoCount(), ++undo);
    EXPECT_FALSE(f.doc.IsSpecialListMember(7, 2));
    EXPECT_TRUE(Slot(f.doc, 7, 0).IsEmpty());
    EXPECT_FALSE(f.doc.m_specialLists.Get(7)->IsModified(0));

    // Undo takes the first paste back, list and relays together.
    f.frame->OnCommand(57643); // Undo
    f.frame->OnCommand(57643);
    Pump();
    EXPECT_FALSE(f.doc.IsSpecialListMember(6, 2));
    EXPECT_TRUE(Slot(f.doc, 6, 0).IsEmpty());
}
