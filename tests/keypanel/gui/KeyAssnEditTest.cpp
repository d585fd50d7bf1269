// The keypanel key edit, offscreen: typing, resolving, committing with one
// undo record and the owner's messages, the choice among shared alphas, the
// restricted result and Delete without the right to clear a key.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

#include "../../shell/gui/ModalHelper.h"
#include "../../ui/gui/ControlTestSupport.h"
#include "../KeypanelFixture.h"
#include "EventPump.h"
#include "FakeRights.h"
#include "ScriptedPrompt.h"
#include "keypanel/KeypanelStrings.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/KeyDragData.h"
#include "platform/Profile.h"
#include <QKeyEvent>
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"

// The frame as the key edits see it: the keypanel view is current.
class KeyAssnEditFrame : public ListViewFrame {
public:
    // Registers itself as the list view frame and keeps the one it replaces, so frames that
    // overlap have to be destroyed in reverse order of creation for the right one to come back.
    KeyAssnEditFrame() { m_previous = SetListViewFrame(this); }
    ~KeyAssnEditFrame() override { SetListViewFrame(m_previous); }
    int CurrentViewKind() const override { return viewKind; }
    // Takes ownership of the record; the tests look at how many arrived, not at what they hold.
    void PushUndoRecord(std::unique_ptr<CUndoEntry> record) override { undo.push_back(std::move(record)); }
    void ReportError(int kind, const std::string& text) override { errors.push_back({kind, text}); }

    // The tests type under kind 0; setting another value, such as 3, before typing makes the edit
    // refuse.
    int viewKind = 0;
    std::vector<std::unique_ptr<CUndoEntry>> undo;
    std::vector<std::pair<int, std::string>> errors;

private:
    ListViewFrame* m_previous = nullptr;
};

// The frame member is declared before the owner, so it is registered before the constructor body
// creates the edit and is still registered while the owner is destroyed.
class KeyAssnEditGui : public KeypanelFixture {
protected:
    KeyAssnEditGui()
    {
        owner.resize(300, 100);
        edit = new CKeyAssnEdit(doc, &owner, 2050);
        edit->SetOwnerWindow(&owner);
        edit->port = 12;
        edit->setupPage = 0;
        edit->key = 3;
        edit->talk = 1;
        edit->alphaLength = 4;
        // The text is loaded from the key named by the fields above, so they have to be set before
        // this call.
        edit->RefreshFromDocument();
        owner.show();
        owner.activateWindow();
        edit->setFocus();
        QApplication::processEvents();
        // With the whole text selected, the first typed character replaces it. The log is cleared
        // last so that messages from the setup do not count in a test.
        edit->selectAll();
        owner.log.Clear();
    }

    void Type(const char* text) { QTest::keyClicks(edit, text); }
    void Pump() { QApplication::processEvents(); }

    KeyAssnEditFrame frame;
    controltest::RecordingWindow owner;
    CKeyAssnEdit* edit = nullptr;
};

TEST_F(KeyAssnEditGui, FullAlphaCommitsOnceWithOneUndoRecord)
{
    // Three characters of an alpha length of four leave the typing pending; the fourth resolves it
    // without Enter. Lower case is accepted, and the text ends as PL05.
    Type("pl0");
    EXPECT_TRUE(edit->IsTypingPending());
    EXPECT_EQ(Key(12, true, 0, 3, 0), KeyAssn::Empty()) << "nothing resolves before the alpha is full";
    Type("5");
    EXPECT_FALSE(edit->IsTypingPending());
    EXPECT_EQ(Key(12, true, 0, 3, 0), PartyLine(5));
    EXPECT_TRUE(doc.IsKeyLevelBitSet(12, 0, 0, 3, 1));
    EXPECT_EQ(edit->text(), "PL05");
    EXPECT_EQ(frame.undo.size(), 1u);
    // The reload request is waited for through the event loop instead of being expected as soon as
    // the key click returns.
    ASSERT_TRUE(PumpEventsUntil([&] { return owner.log.Count(KeyEditMsg::ReloadItem) == 1; }));
    EXPECT_EQ(owner.log.Count(KeyEditMsg::AssignmentCommitted), 1);
    // The commit message carries the edit's own address, by which an owner of several edits can
    // tell which key changed.
    for (const controltest::Received& r : owner.log.messages) {
        if (r.msg == KeyEditMsg::AssignmentCommitted) {
            EXPECT_EQ(r.lParam, reinterpret_cast<intptr_t>(edit));
        }
    }
    // Focus leaving afterwards resolves nothing more.
    edit->clearFocus();
    Pump();
    EXPECT_EQ(frame.undo.size(), 1u);
    EXPECT_EQ(owner.log.Count(KeyEditMsg::AssignmentCommitted), 1);
}

TEST_F(KeyAssnEditGui, ShortTextResolvesOnEnterOrRefusesWithItsMessage)
{
    ScriptedPrompt prompt;
    // The answer is queued before Enter is sent, because the question comes up while that key
    // click is still being handled.
    prompt.Answer(1);
    Type("n5");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, KeypanelString(KpStr::NotSystemAlpha));
    EXPECT_EQ(Key(12, true, 0, 3, 0), KeyAssn::Empty());
    EXPECT_TRUE(frame.undo.empty());

    // Two Backspaces take the retyped n5 away again, so the next Enter resolves AT alone and fails
    // on the talk rule, not on an unknown alpha.
    Type("n5");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type("AT");
    prompt.Answer(1);
    QTest::keyClick(edit, Qt::Key_Return); // a listen-only function on a talk key
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text, KeypanelString(KpStr::TalkKeyInvalid));

    Type("AF");
    // The edit's talk field picks the side of the key that is written, so the result is read back
    // with false as the second argument of Key.
    edit->talk = 0; // the same function on a listen key is taken on Enter
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(Key(12, false, 0, 3, 0), Function(3));
}

TEST_F(KeyAssnEditGui, SharedAlphaOffersTheChoice)
{
    SetAlpha(ItemKind::Port, 9, "SAME");
    SetAlpha(ItemKind::PartyLine, 3, "SAME");
    std::vector<KeyAssn> offered;
    edit->SetChooser([&](const std::vector<KeyAssn>& candidates) {
        offered = candidates;
        return std::optional<KeyAssn>(candidates.back());
    });
    Type("same");
    EXPECT_EQ(offered, (std::vector<KeyAssn>{Port(9), PartyLine(3)}));
    EXPECT_EQ(Key(12, true, 0, 3, 0), PartyLine(3));
}

TEST_F(KeyAssnEditGui, RestrictedResultReportsAndRestoresTheKey)
{
    // The key starts with port 4, shown as N004, so that a restored key can be told from one that
    // was cleared.
    SetKey(12, true, 0, 3, 0, Port(4));
    edit->RefreshFromDocument();
    FakeRights rights;
    // Port 5 alone is restricted. The fourth character of N005 completes the alpha, so the refusal
    // comes without Enter and goes to the frame's ReportError, not to a prompt.
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 5);
    edit->selectAll();
    Type("N005");
    ASSERT_EQ(frame.errors.size(), 1u);
    EXPECT_EQ(frame.errors[0], (std::pair<int, std::string>{7, "That assignment is restricted."}));
    EXPECT_EQ(Key(12, true, 0, 3, 0), Port(4));
    EXPECT_EQ(edit->text(), "N004");
    EXPECT_TRUE(frame.undo.empty());
}

TEST_F(KeyAssnEditGui, DeleteClearsOnlyWithTheRight)
{
    SetKey(12, true, 0, 3, 0, Port(4));
    edit->RefreshFromDocument();
    {
        // The withheld right lasts as long as this block; the same Delete after it then clears the
        // key and leaves one undo record.
        FakeRights rights;
        rights.WithholdFeature(0);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(edit->text(), "N004");
        EXPECT_EQ(Key(12, true, 0, 3, 0), Port(4));
        EXPECT_TRUE(frame.undo.empty());
    }
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(Key(12, true, 0, 3, 0), KeyAssn::Empty());
    EXPECT_EQ(frame.undo.size(), 1u);
}

TEST_F(KeyAssnEditGui, TypingElsewhereThanTheKeypanelViewIsRefusedSilently)
{
    ScriptedPrompt prompt;
    // PL05 is a full alpha that commits under view kind 0, so the unchanged key here is due to the
    // view kind.
    frame.viewKind = 3;
    Type("PL05");
    EXPECT_EQ(Key(12, true, 0, 3, 0), KeyAssn::Empty());
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_TRUE(frame.undo.empty());
}

namespace {

// The palette cell with its drag start reachable.
class DragProbe : public CAssnDummyEdit {
public:
    using CAssnDummyEdit::CAssnDummyEdit;
    using CAssnDummyEdit::StartDrag;
};

// Keeps a copy of the drag block the owner is asked to complete.
class BlockOwner : public controltest::RecordingWindow {
public:
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        // The block is copied while the message is being handled, because lParam points to the
        // sender's memory. The base class still gets the message, so the log counts it.
        if (msg == AssnEditMsg::CompleteDragBlock)
            block = *reinterpret_cast<const std::array<uint8_t, kKeyDragDataSize>*>(lParam);
        return RecordingWindow::OnPrivateMessage(msg, wParam, lParam);
    }
    std::array<uint8_t, kKeyDragDataSize> block{};
};

} // namespace

TEST_F(KeypanelFixture, DragsStartOnlyFromAssignmentsTheUserMayUse)
{
    BlockOwner owner;
    auto* cell = new DragProbe(doc, &owner, 3000);
    cell->SetOwnerWindow(&owner);
    cell->SetAssignment(Port(7));
    owner.show();

    // A restricted cell gives up before it asks its owner to complete a block, which is why the
    // later count of one belongs to the permitted drag alone.
    cell->SetRestrictedLook(true);
    EXPECT_FALSE(cell->StartDrag());
    EXPECT_EQ(owner.log.Count(AssnEditMsg::CompleteDragBlock), 0);

    cell->SetRestrictedLook(false);
    // With no button held the drag ends at once; where a drag loop waits
    // for the mouse, the operator gives it up with Escape.
    const ModalWatchScope giveUp(ActAfter(50, cell, [] {
        // Escape goes to the focused widget, or to the application object when nothing has the
        // focus.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QObject* target = QApplication::focusWidget();
        QCoreApplication::sendEvent(target ? target : static_cast<QObject*>(qApp), &escape);
    }));
    EXPECT_TRUE(cell->StartDrag());
    ASSERT_EQ(owner.log.Count(AssnEditMsg::CompleteDragBlock), 1);
    KeyDragData data;
    // The block is decoded from the owner's copy: port 7, the current intercom's key as signature,
    // and no label flag.
    ASSERT_TRUE(DecodeKeyDragData(owner.block, data));
    EXPECT_EQ(data.assignment, Port(7));
    EXPECT_EQ(data.signature, CurrentIntercomKey());
    EXPECT_EQ(data.isLabel, 0u);
}
