// The keypanel view's cut, copy and paste through the frame's edit
// commands, offscreen, on Qt's own clipboard: the five formats of a copy, a
// whole-panel paste, a key block paste at the focused key, cut, and a
// damaged block that changes nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <memory>

#include "EventPump.h"
#include "../../shell/gui/FrameIds.h"
#include "KeyAssnMakers.h"
#include "KeyDragDriver.h"
#include "KeypanelClipboardMime.h"
#include "KeypanelEditFixture.h"
#include "FakeRights.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "keypanel/KeyDragData.h"
#include "keypanel/KeypanelClipboard.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/ClipboardFormats.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunFormView.h"

namespace {

using KeypanelClipboardGui = KeypanelEditFixture;

} // namespace

// Port 1 is copied whole and pasted onto port 6. Keys and the IFB priority travel, while port 6
// keeps its own listen destination; one Undo then takes the paste back.
TEST_F(KeypanelClipboardGui, CopyPutsFiveFormatsAndAWholePanelPasteKeepsTheDestination)
{
    // The two keys lie on different setup pages, so a paste that took only the page on show would
    // fail on the second one.
    SetKey(1, 0, 0, Port(20));
    SetKey(1, 1, 7, Port(21));
    doc.m_ports.Get(1)->listenDestination = 1;
    doc.m_ports.Get(1)->ifbPriority = 3;
    Edit(kCmdCopy);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    // Each format is looked up under the MIME type that KeypanelMimeOf derives from its name, and
    // the name is printed if that format is not on the clipboard.
    for (int type = 0; type < kKeypanelFormatTypes; ++type)
        EXPECT_TRUE(mime->hasFormat(KeypanelMimeOf(type))) << KeypanelFormatName(type);
    EXPECT_EQ(doc.m_ports.Get(1)->listenDestination, 1);

    View()->SelectPort(6);
    // Read after the port change and before the paste, because the value to be kept is port 6's
    // own and not the 1 set on port 1.
    const uint16_t destination = doc.m_ports.Get(6)->listenDestination;
    const int undoBefore = frame->UndoCount();
    Edit(kCmdPaste);
    EXPECT_EQ(Key(6, 0, 0), Port(20));
    EXPECT_EQ(Key(6, 1, 7), Port(21));
    EXPECT_EQ(doc.m_ports.Get(6)->ifbPriority, 3);
    EXPECT_EQ(doc.m_ports.Get(6)->listenDestination, destination);
    // Keys on two pages and the port's options together count as one entry, so the single Undo
    // below has to bring all of them back.
    ASSERT_EQ(frame->UndoCount(), undoBefore + 1);
    EXPECT_NE(frame->UndoPrompt(false).find("Undo Paste"), std::string::npos) << frame->UndoPrompt(false);
    // The document was checked above; this checks that the visible key edit was refreshed as well.
    EXPECT_EQ(View()->Edit(1, 0)->text().trimmed(), "N020");
    SaveScreenshot(*frame, "keypanel_after_paste");

    frame->Undo();
    EXPECT_EQ(Key(6, 0, 0), KeyAssn::Empty());
    EXPECT_NE(doc.m_ports.Get(6)->ifbPriority, 3);
}

// Copies keys 2 to 4 of port 1 and pastes them on port 7 with key 13 in focus. The block keeps its
// order from there: 2 goes to 13, 3 to 14 and 4 to 15. Afterwards a cut on another setup page
// shows that a block touches only its own page.
TEST_F(KeypanelClipboardGui, AKeyBlockLandsAtTheFocusedKeyAndCutEmptiesItsPage)
{
    CKeypanelView* view = View();
    const int page = view->Edit(1, 0)->setupPage;
    // Each key gets port 30 plus its own number, so 32, 33 and 34 tell at the target which source
    // key a value came from.
    for (int key = 2; key <= 4; ++key)
        SetKey(1, page, key, Port(30 + key));
    EXPECT_FALSE(view->OnPrivateMessage(0x8413, 0, 0)) << "no cut without a selected block";

    KeyBlockInfo block;
    // The block takes talk assignments only, and equal first and second pages keep it to a single
    // setup page. Both key limits belong to the block.
    block.active = block.talkAssignments = true;
    block.firstPage = block.secondPage = page;
    block.firstKey = 2;
    block.lastKey = 4;
    view->SetKeyBlock(block);
    Edit(kCmdCopy);

    view->SelectPort(7);
    // The view is asked for again after the port change, so nothing below relies on the pointer
    // taken before it.
    view = View();
    view->Edit(1, 13)->setFocus();
    // The paste lands at the key in focus, and focus may arrive only while events are handled.
    // Without this wait the paste could be aimed at another key.
    ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == view->Edit(1, 13); }));
    Edit(kCmdPaste);
    // Key 12 sits just before the target and must stay empty, which catches a paste that starts
    // one key early.
    EXPECT_EQ(Key(7, page, 12), KeyAssn::Empty());
    EXPECT_EQ(Key(7, page, 13), Port(32));
    EXPECT_EQ(Key(7, page, 14), Port(33));
    EXPECT_EQ(Key(7, page, 15), Port(34));
    EXPECT_NE(frame->UndoPrompt(false).find("Undo Paste Key Block"), std::string::npos);
    EXPECT_FALSE(View()->KeyBlock().active) << "the commit the frame posted before the paste ends the pasted block";

    // Cut the block of setup page 3 on port 7: its keys there go, page 0's stay.
    SetKey(7, 3, 3, Port(50));
    // The block still carries keys 2 to 4 from above and only its pages change, so key 3 of page 3
    // lies inside it.
    block.firstPage = block.secondPage = 3;
    View()->SetKeyBlock(block);
    Edit(kCmdCut);
    EXPECT_EQ(Key(7, 3, 3), KeyAssn::Empty());
    EXPECT_EQ(Key(7, page, 13), Port(32));
    EXPECT_NE(frame->UndoPrompt(false).find("Undo Cut"), std::string::npos);
    EXPECT_TRUE(doc.m_keypanels.Get(7)->IsModified(0));
}

// A copied block is cut short, put back on the clipboard and pasted onto an empty port. The paste
// must end in a message, with no undo entry and no key written.
TEST_F(KeypanelClipboardGui, ADamagedBlockIsRefusedAndChangesNothing)
{
    SetKey(1, 0, 5, Port(40));
    Edit(kCmdCopy);
    // data() returns a byte array of its own, so the block stays usable when the clipboard's
    // contents are replaced below.
    QByteArray block = QGuiApplication::clipboard()->mimeData()->data(KeypanelMimeOf(0));
    block.truncate(100);
    // The clipboard takes ownership of this object in setMimeData, so it is not deleted here.
    auto* damaged = new QMimeData;
    // Only the shortened format goes on the clipboard. With the other formats beside it, the paste
    // could find intact data to work with.
    damaged->setData(KeypanelMimeOf(0), block);
    QGuiApplication::clipboard()->setMimeData(damaged);

    View()->SelectPort(9);
    const int undoBefore = frame->UndoCount();
    Edit(kCmdPaste);
    EXPECT_EQ(frame->UndoCount(), undoBefore);
    // Page 0, key 5 is the key that was filled on port 1, so it is where a partly accepted block
    // would show.
    EXPECT_EQ(Key(9, 0, 5), KeyAssn::Empty());
    // This has to stop the test on an empty list, because back() on an empty container is
    // undefined.
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_NE(prompt.asked.back().text.find("damaged"), std::string::npos);
}

namespace {

// Encodes data and wraps it under the MIME type of the program's drag format, as a drag would
// carry it. The caller owns the result; the tests here hold it in a unique_ptr.
QMimeData* DragData(const KeyDragData& data)
{
    const auto block = EncodeKeyDragData(data);
    auto* mime = new QMimeData;
    // QByteArray copies the bytes it is given, so the local block may go when the function
    // returns.
    mime->setData(ClipboardFormatMimeType(RegisterClipboardFormats().IdOf("Intercom Drag-Drop")),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    return mime;
}

// geometry() is in the parent's coordinates, so the point suits the view's drag calls as long as
// the edit is a direct child of the view.
QPoint CentreOf(const QWidget* edit) { return edit->geometry().center(); }

} // namespace

// Asks the view for its answer to a drag without dropping anything. In the table 2 is a move, 1 a
// copy and 0 a refusal. The source edit is null, as for a drag that comes from outside this view.
TEST_F(KeypanelClipboardGui, DragOverAnswersByTargetSignatureAndModifiers)
{
    CIntercom::Current().SetCapability(77, true); // key labels
    doc.m_keypanels.Get(1)->keyLabelsEnabled = 1;
    CKeypanelView* view = View();
    view->ShowPort();
    // The label cases need the label row on show, which is why the capability and the panel's
    // label switch are set before ShowPort.
    ASSERT_TRUE(view->Edit(3, 2)->isVisible());
    KeyDragData assignment;
    // The signature names the intercom the drag belongs to. The variants below are copies of this
    // block; the foreign one differs in the signature alone, so its refusal can have no other
    // cause.
    assignment.signature = CurrentIntercomKey();
    assignment.assignment = Port(12);
    KeyDragData label = assignment;
    label.isLabel = 1;
    label.label = "HELLO";
    KeyDragData foreign = assignment;
    foreign.signature = "Software\\Other\\Intercoms\\Elsewhere";
    KeyDragData invalid = assignment;
    invalid.assignment = KeyAssn{14, 9999, 0};
    const QWidget* talk = view->Edit(1, 2);
    const QWidget* talk2 = view->Edit(2, 2);
    const QWidget* listen = view->Edit(0, 2);
    const QWidget* labelEdit = view->Edit(3, 2);
    struct Case {
        const char* name;
        // The rows refer to the drag blocks above and do not copy them, so those locals must live
        // as long as the table.
        const KeyDragData& data;
        const QWidget* target;
        Qt::KeyboardModifiers modifiers;
        uint32_t effect;
    };
    const Case cases[] = {
        {"assignment on a talk key", assignment, talk, Qt::NoModifier, 2},
        {"Ctrl copies", assignment, talk, Qt::ControlModifier, 1},
        {"a listen key's assignment on a talk key", assignment, listen, Qt::NoModifier, 2},
        {"assignment on a label", assignment, labelEdit, Qt::NoModifier, 0},
        {"label on an assignment", label, talk, Qt::NoModifier, 0},
        {"label on a label", label, labelEdit, Qt::NoModifier, 2},
        {"another profile's drag", foreign, talk, Qt::NoModifier, 0},
        {"an assignment that names nothing", invalid, talk, Qt::NoModifier, 0},
        {"Shift onto the second talk row", assignment, talk2, Qt::ShiftModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mime object for each row, freed at the end of the pass, so no row sees the data of
        // another.
        std::unique_ptr<QMimeData> mime(DragData(c.data));
        EXPECT_EQ(view->DragOverEffect(*mime, nullptr, CentreOf(c.target), c.modifiers), c.effect);
    }
    // A short block is not ours.
    QMimeData shortBlock;
    shortBlock.setData(ClipboardFormatMimeType(RegisterClipboardFormats().IdOf("Intercom Drag-Drop")), QByteArray(151, 0));
    EXPECT_EQ(view->DragOverEffect(shortBlock, nullptr, CentreOf(talk), Qt::NoModifier), 0u);
}

// The source key has port 21 on its first talk level, port 22 on the second, and a label. Dragging
// the first level must carry all three to the target key, as one undo entry.
TEST_F(KeypanelClipboardGui, ATalkKeyDroppedAtItsLevelBringsItsHigherLevelsAndLabel)
{
    CKeypanelView* view = View();
    const int page = view->Edit(1, 0)->setupPage;
    doc.m_keypanels.Get(1)->keyLabelsEnabled = 1;
    SetKey(1, page, 1, Port(21));
    // Puts port 22 on the second talk level of the same key; it is read back at the target as
    // level 1.
    doc.SetKeyAssignment(1, 0, Port(22), 1, page, 1, 1);
    doc.SetPortKeyLabel(0, "SOURCE", 1, 0, page, 1);
    view->RefreshKeyRows(false);

    // The drag as the source key edit starts it: the view completes the block.
    CKeyAssnEdit* from = view->Edit(1, 1);
    auto block = MakeAssignmentDragBlock(Port(21), false);
    // The message carries the address of the block as an integer and the view completes the block
    // in place. The block therefore has to be a changeable local that outlives the call, and it is
    // decoded only afterwards.
    view->OnPrivateMessage(0x8517, reinterpret_cast<uintptr_t>(from), reinterpret_cast<intptr_t>(&block));
    KeyDragData whole;
    ASSERT_TRUE(DecodeKeyDragData(block, whole));
    EXPECT_EQ(whole.wholeKey, 1u);
    EXPECT_EQ(whole.talkLevels[1], Port(22));
    // Labels are filled up to eight characters, so the six letters of SOURCE are followed by two
    // blanks.
    EXPECT_EQ(whole.label, "SOURCE  ");
    std::unique_ptr<QMimeData> mime(DragData(whole));

    const QPoint to = CentreOf(view->Edit(1, 6));
    const uint32_t effect = view->DragOverEffect(*mime, from, to, Qt::NoModifier);
    EXPECT_EQ(effect, 0x80000002u) << "the first of two talk levels: the higher one goes along";
    const int undoBefore = frame->UndoCount();
    // The answer from DragOverEffect is passed on unchanged. Its top bit says that the higher
    // levels go along, so masking it down to the plain 2 would lose that.
    ASSERT_TRUE(view->DropData(*mime, from, to, effect));
    EXPECT_EQ(Key(1, page, 6), Port(21));
    // The same key is read at level 1: port 22 went along although only port 21 was dragged.
    EXPECT_EQ(doc.GetPortKeyAssn(1, 1, page, 6, 1), Port(22));
    std::string label;
    doc.GetPortKeyLabelText(1, label, page, 6);
    EXPECT_EQ(label, "SOURCE  ");
    EXPECT_EQ(frame->UndoCount(), undoBefore + 1);

    // Moved onto itself, the key keeps what it holds.
    EXPECT_TRUE(view->DropData(*mime, from, CentreOf(from), effect));
    // Source and target are the same edit here, so the mark of a received drop is found on the
    // source.
    EXPECT_TRUE(from->dropReceived);
}

// Each row fills the talk keys of one page, drops a port with an insert effect and compares the
// first six keys. Effect 6 inserts to the right, as Shift does, and 5 to the left, as Alt does.
TEST_F(KeypanelClipboardGui, InsertDropsShiftTheRow)
{
    CKeypanelView* view = View();
    const int page = view->Edit(1, 0)->setupPage;
    // Reads keys 1 to 6 back as plain port numbers, with 0 for an empty key, which is the form of
    // the before and after lists.
    const auto row = [&] {
        std::vector<int> numbers;
        for (int key = 0; key < 6; ++key) {
            const KeyAssn a = Key(1, page, key);
            numbers.push_back(a.IsEmpty() ? 0 : a.number);
        }
        return numbers;
    };
    struct Case {
        const char* name;
        std::vector<int> before; // port numbers on keys 1-6, 0 empty
        int target;
        uint32_t effect;
        int sourceKey; // a key of this view dragged whole, -1 a foreign drag
        int answer;    // to the question, 0 none expected
        std::vector<int> after;
    };
    // First row: 50 goes to index 1, then 11, 12 and 13 each move one to the right until 13 fills
    // the gap at index 4; 15 beyond it stays. Second row: 50 goes to index 3, and 13, 12 and 11
    // move left into the gap at index 0. Third row: 13 moves from index 3 to 1, so 11 and 12 shift
    // right and 12 ends on the key that 13 left.
    const Case cases[] = {
        {"Shift inserts right up to the free key", {10, 11, 12, 13, 0, 15}, 1, 6, -1, 0, {10, 50, 11, 12, 13, 15}},
        {"Alt inserts left down to the free key", {0, 11, 12, 13, 14, 15}, 3, 5, -1, 0, {11, 12, 13, 50, 14, 15}},
        {"a move that reaches its source stops there and keeps it", {10, 11, 12, 13, 0, 0}, 1, 6, 3, 0,
         {10, 13, 11, 12, 0, 0}},
        {"a full row asks; No changes nothing", {10, 11, 12, 13, 14, 15}, 1, 6, -1, AnswerNo, {10, 11, 12, 13, 14, 15}},
        {"a full row asks; Yes drops the last key", {10, 11, 12, 13, 14, 15}, 1, 6, -1, AnswerYes,
         {10, 50, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page has 16 keys but the lists name six. When the sixth is taken, the other ten are
        // filled with ports 106 to 115; a free key among them would absorb the shift and the
        // question would not come.
        const bool full = c.before.back() != 0;
        doc.m_keypanels.Get(1)->ClearChanges(); // the intercom's values go over no pending edit
        for (int key = 0; key < 16; ++key)
            SetKey(1, page, key, key < 6 ? (c.before[size_t(key)] ? Port(c.before[size_t(key)]) : KeyAssn::Empty())
                                         : (full ? Port(100 + key) : KeyAssn::Empty()));
        view->RefreshKeyRows(false);
        // A drag from this view carries what its source key holds now; a foreign one carries port
        // 50, which no row has on a key beforehand.
        auto block = MakeAssignmentDragBlock(c.sourceKey >= 0 ? Key(1, page, c.sourceKey) : Port(50), false);
        const CKeyAssnEdit* from = c.sourceKey >= 0 ? view->Edit(1, c.sourceKey) : nullptr;
        if (from)
            view->OnPrivateMessage(0x8517, reinterpret_cast<uintptr_t>(from), reinterpret_cast<intptr_t>(&block));
        KeyDragData data;
        ASSERT_TRUE(DecodeKeyDragData(block, data));
        std::unique_ptr<QMimeData> mime(DragData(data));
        // Earlier questions are dropped so that the count at the end belongs to this row. The
        // answer has to be scripted before the drop, because the question comes up while DropData
        // runs.
        prompt.asked.clear();
        if (c.answer)
            prompt.Answer(c.answer);
        view->DropData(*mime, from, CentreOf(view->Edit(1, c.target)), c.effect);
        EXPECT_EQ(row(), c.after);
        EXPECT_EQ(prompt.asked.size(), c.answer ? 1u : 0u);
    }
}

// The action a drop hands back to its drag decides whether the source edit
// empties itself: only a plain move does. An insert has already moved the
// keys along the row, so it goes back as a link and the key the insert
// shifted onto the source stays.
TEST_F(KeypanelClipboardGui, AnInsertDropGoesBackToItsDragAsALink)
{
    // Unlike the tests that call DropData directly, this one runs each drag from edit to edit
    // through the driver, so the source edit's own reaction to the returned action is part of the
    // result.
    KeyDragDriver driver;
    const int page = View()->Edit(1, 0)->setupPage;
    struct Case {
        const char* name;
        std::vector<int> row; // port numbers on keys 1-6, 0 empty; key 4 holds the dragged port 50
        int target;
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction action;
        int sourceAfter; // what key 4 holds after the drop
    };
    // Port 50 starts at index 3. With Shift it goes to index 1, so 11 moves to 2 and 12 to 3, and
    // the source key must end with 12. With Alt it goes to index 5, so 14 moves to 4 and 13 to 3,
    // and the source ends with 13. Ctrl leaves 50 in both places, and a plain move empties the
    // source.
    const Case cases[] = {
        {"a plain drop moves", {10, 11, 12, 50, 0, 0}, 1, Qt::NoModifier, Qt::MoveAction, 0},
        {"Ctrl copies", {10, 11, 12, 50, 0, 0}, 1, Qt::ControlModifier, Qt::CopyAction, 50},
        {"Shift inserts to the right", {10, 11, 12, 50, 0, 0}, 1, Qt::ShiftModifier, Qt::LinkAction, 12},
        {"Alt inserts to the left", {10, 11, 12, 50, 13, 14}, 5, Qt::AltModifier, Qt::LinkAction, 13},
        {"Ctrl+Shift inserts a copy", {10, 11, 12, 50, 0, 0}, 1, Qt::ControlModifier | Qt::ShiftModifier,
         Qt::LinkAction, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.m_keypanels.Get(1)->ClearChanges(); // the intercom's values go over no pending edit
        for (int key = 0; key < 16; ++key)
            SetKey(1, page, key, key < 6 && c.row[size_t(key)] ? Port(c.row[size_t(key)]) : KeyAssn::Empty());
        View()->RefreshKeyRows(false);
        CKeypanelView* view = View();
        EXPECT_EQ(driver.Drag(view->Edit(1, 3), view->Edit(1, c.target), c.modifiers), c.action);
        // Confirms that the driver really ran the drag, so the key checks below do not pass on an
        // untouched row.
        EXPECT_TRUE(driver.Ran());
        EXPECT_EQ(Key(1, page, c.target), Port(50));
        EXPECT_EQ(Key(1, page, 3), c.sourceAfter ? Port(c.sourceAfter) : KeyAssn::Empty());
    }
}

// Port 12 on key 1 may be moved but port 13 on key 2 is restricted. Inserting at key 1 would push
// both along, so the whole insert has to be refused before the first key is written.
TEST_F(KeypanelClipboardGui, AnInsertOverARestrictedKeyGivesTheErrorAndChangesNothing)
{
    CKeypanelView* view = View();
    const int page = view->Edit(1, 0)->setupPage;
    SetKey(1, page, 1, Port(12));
    SetKey(1, page, 2, Port(13));
    view->RefreshKeyRows(false);
    FakeRights rights;
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 13);
    // The rights object is a local, so the previous one must be put back before the test ends. No
    // ASSERT stands between the two calls: it would leave the function early, with the current
    // rights pointing at a dead object.
    UserRights* previous = SetCurrentRights(&rights);
    KeyDragData data;
    DecodeKeyDragData(MakeAssignmentDragBlock(Port(50), false), data);
    std::unique_ptr<QMimeData> mime(DragData(data));
    const int undoBefore = frame->UndoCount();
    EXPECT_FALSE(view->DropData(*mime, nullptr, CentreOf(view->Edit(1, 1)), 6));
    SetCurrentRights(previous);
    EXPECT_EQ(Key(1, page, 1), Port(12));
    EXPECT_EQ(Key(1, page, 2), Port(13));
    EXPECT_EQ(frame->UndoCount(), undoBefore);
    // The size must be known to be 1 before the first question is read.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "A restricted assignment is preventing the completion of this operation.");
    EXPECT_EQ(prompt.asked[0].caption, "Error");
}

// A 20-key panel shown by panel type: the shift of an insert runs on past
// the row's last key onto the next setup page, and before its first key
// onto the keys scrolled out of the window.
TEST_F(KeypanelClipboardGui, InsertDropsOnALongPanelContinueOnTheNeighbouringKeys)
{
    constexpr int kPort = 8;
    CIntercom::Current().SetCapability(39, true); // keypanel type information
    CKeypanelConfiguration& configuration = *doc.m_panelConfigurations.Get(kPort);
    // The first panel is type 17 and the second, type 19, is the 20-key expansion. Type, default
    // view and page map are all set before the port is selected, so the view comes up with them.
    configuration.userType = {17, 19, 1, 1};
    configuration.defaultView = 1;
    doc.m_keypanels.Get(kPort)->pageMap = {0, 1, 2, CKeypanel::kNoPage};
    View()->SelectPort(kPort);
    View()->SelectPageEntry(1); // the 20-key expansion on setup page 2
    // The rows below count on a view by panel type that starts at page index 1. If either is not
    // so, the test stops here.
    ASSERT_TRUE(View()->IsViewByPanelType());
    ASSERT_EQ(View()->Edit(1, 0)->setupPage, 1);

    // A page holds 16 keys, so the expansion's twenty are keys 0 to 15 of page 1 and keys 0 to 3
    // of page 2.
    struct Key3 {
        int page, key, number; // number 0: empty
    };
    struct Case {
        const char* name;
        bool scrolled; // the window shows keys 5-20
        int target;
        uint32_t effect; // 6 Shift (right), 5 Alt (left)
        std::vector<Key3> before;
        int answer; // to the question, 0 none expected
        std::vector<Key3> after;
    };
    // First row: 50 takes key 14, 14 moves to key 15, and 15 goes on to key 0 of page 2. In the
    // full panel the shift runs on to key 3 of page 2, the twentieth, where 33 drops off; key 4
    // must stay empty because it is beyond the panel. In the scrolled row, slot 1 is key 5: 50
    // lands there, 5 moves to key 4, and 4 to key 3, which is just before the window's first key.
    const Case cases[] = {
        {"Shift near the row's end moves its last key onto the next page", false, 14, 6,
         {{1, 13, 13}, {1, 14, 14}, {1, 15, 15}}, 0,
         {{1, 13, 13}, {1, 14, 50}, {1, 15, 14}, {2, 0, 15}, {2, 1, 0}}},
        {"a full panel asks; Yes loses its twentieth key", false, 14, 6,
         {{1, 14, 14}, {1, 15, 15}, {2, 0, 30}, {2, 1, 31}, {2, 2, 32}, {2, 3, 33}}, AnswerYes,
         {{1, 14, 50}, {1, 15, 14}, {2, 0, 15}, {2, 1, 30}, {2, 2, 31}, {2, 3, 32}, {2, 4, 0}}},
        {"a full panel asks; No changes nothing", false, 14, 6,
         {{1, 14, 14}, {1, 15, 15}, {2, 0, 30}, {2, 1, 31}, {2, 2, 32}, {2, 3, 33}}, AnswerNo,
         {{1, 14, 14}, {1, 15, 15}, {2, 0, 30}, {2, 1, 31}, {2, 2, 32}, {2, 3, 33}}},
        {"Alt on a scrolled window moves onto the keys before it", true, 1, 5, {{1, 4, 4}, {1, 5, 5}}, 0,
         {{1, 3, 4}, {1, 4, 5}, {1, 5, 50}, {1, 6, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.m_keypanels.Get(kPort)->ClearChanges();
        // All three mapped pages are emptied, not just the one on show, since the previous row may
        // have left keys on page 2.
        for (int page = 0; page < 3; ++page)
            for (int key = 0; key < 16; ++key)
                SetKey(kPort, page, key, KeyAssn::Empty());
        for (const Key3& k : c.before)
            SetKey(kPort, k.page, k.key, Port(k.number));
        // The command goes out only when the window is not yet where the row wants it. The scroll
        // position carries over from row to row, so a command sent regardless could act on a
        // window already in place.
        if (c.scrolled != (View()->KeyOffset() != 0))
            frame->OnCommand(c.scrolled ? 32916 : 32915);
        CKeypanelView* view = View();
        ASSERT_EQ(view->KeyOffset(), c.scrolled ? 4 : 0);
        view->RefreshKeyRows(false);
        KeyDragData data;
        ASSERT_TRUE(DecodeKeyDragData(MakeAssignmentDragBlock(Port(50), false), data));
        std::unique_ptr<QMimeData> mime(DragData(data));
        prompt.asked.clear();
        if (c.answer)
            prompt.Answer(c.answer);
        view->DropData(*mime, nullptr, CentreOf(view->Edit(1, c.target)), c.effect);
        // Only the listed keys are compared, so each row also names the empty key where the shift
        // must have stopped, if that matters.
        for (const Key3& k : c.after)
            EXPECT_EQ(Key(kPort, k.page, k.key), k.number ? Port(k.number) : KeyAssn::Empty())
                << "page " << k.page + 1 << " key " << k.key + 1;
        EXPECT_EQ(prompt.asked.size(), c.answer ? 1u : 0u);
    }
}
