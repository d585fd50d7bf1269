// The assignment group view in the real frame in FILE mode: opened by its
// key, members added through the key assignment chooser and by drops of
// the drag block, removed as one undo entry, a full group refused, and copy
// and paste of one group.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "ChooserPicks.h"
#include "FakeRights.h"
#include "FrameIds.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "keypanel/KeyDragData.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "resources/AsgnGroup.h"
#include "resources/gui/AsgnGroupView.h"
#include "shell/ClipboardFormats.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunFormView.h"

using namespace ResourceListTest;

namespace {

// The numbers the frame's OnCommand takes. The tests also expect the accelerator table to map
// Ctrl+F9 to the first.
constexpr int kCmdGroups = 32990;
constexpr int kCmdNextGroup = 32895;
// The ports offered in this file go up to 240 and must exist, so that a refusal there can only
// come from the full group. Port 257, one past the count, serves as the port the intercom lacks.
constexpr int kGroupFramePorts = 256;

// A frame in FILE mode on an intercom with 256 ports, three groups and the assignment group
// capability. Tests may fill the groups directly through Group() before opening the view, which
// records no step of the frame under test.
struct GroupFrame : Frame {
    GroupFrame()
        : Frame([](CIntercom& icom) {
              icom.SetPortCount(kGroupFramePorts);
              icom.numGroups = 3;
              icom.SetCapability(73, true); // the intercom has assignment groups
          })
    {
        // The browsed group is static and outlives a frame. The copy test leaves it at 2, so
        // without this reset a later test in the same process would start on group 2.
        CAsgnGroupView::SharedBrowsedGroup() = 1;
    }
    CAsgnGroupView* Open() { return Frame::Open<CAsgnGroupView>(kCmdGroups); }
    // n counts from 1 and must name an existing group, here 1 to 3, as the pointer is dereferenced
    // unchecked.
    CAsgnGroup& Group(int n) { return *doc.m_groups.Get(n); }
};

// The members' keys in list order, without their flags, so a member waiting for removal is still
// included.
std::vector<KeyAssn> Keys(const CAsgnGroup& group)
{
    std::vector<KeyAssn> keys;
    for (const CAGRPMember& m : group.members)
        keys.push_back(m.key);
    return keys;
}

// The chooser the Add button opens: the ports chosen in one Add, then Done.
bool AddPorts(GroupFrame& f, const std::vector<int>& ports)
{
    // The command returns only after the chooser has closed. False means that it never opened,
    // which the test of the withheld right relies on.
    const bool opened = AddThroughChooser([&f] { f.frame->OnCommand(kCmdAdd); }, ItemKind::Port, ports);
    Pump();
    return opened;
}

// The caller owns the returned object. A size below kKeyDragDataSize cuts the block short; a
// larger one would read past its end.
QMimeData* DragOf(const std::array<uint8_t, kKeyDragDataSize>& block, size_t size = kKeyDragDataSize)
{
    auto* mime = new QMimeData;
    // QByteArray copies the bytes, so the block may be a temporary.
    mime->setData(ClipboardFormatMimeType(RegisterClipboardFormats().IdOf("Intercom Drag-Drop")),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(size)));
    return mime;
}

// A drag entering the view and its drop at point, as the window system
// delivers them; true when the drop was taken.
bool DragAndDrop(QWidget& view, const QMimeData& mime, QPoint point)
{
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    // A drop goes only to a widget that took the enter event, so a refusal here ends the drag. The
    // result doesn't tell at which of the two stages the view refused.
    if (!enter.isAccepted())
        return false;
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    // Copy and move are both on offer; taking the drop counts only if the view settled on move.
    return drop.isAccepted() && drop.dropAction() == Qt::MoveAction;
}

} // namespace

TEST(FrameAsgnGroupView, KeyOpensTheGroupAndTheChooserAddsMembersAsOneUndoEntry)
{
    GroupFrame f;
    f.Group(1).AddMember(Port(3), 1);
    f.Group(1).AddMember(KeyAssn{ItemKind::PartyLine, 2, 0}, 1);
    // The table entry and a real key press are checked separately: the first proves the mapping,
    // the second that the key reaches the frame and opens the view.
    EXPECT_EQ(AcceleratorCommand("Ctrl+F9"), kCmdGroups);
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F9, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(f.frame->CurrentViewKind(), CAsgnGroupView::kViewKind);
    auto* view = qobject_cast<CAsgnGroupView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"Alpha", "Intercom", "Type", "Number", "Member?"}));
    ASSERT_EQ(list.GetRowCount(), 2);
    // Rows count from 1 and columns from 0: row 1 is port 3, column 2 its type and column 4 its
    // "Member?" cell.
    EXPECT_EQ(ListCell(list, 1, 2), GetItemKindName(1, ItemKind::Port));
    EXPECT_EQ(ListCell(list, 1, 3), "003");
    EXPECT_EQ(ListCell(list, 1, 4), "Y");
    EXPECT_EQ(ListMarkerAt(list, 1, 0), 0);
    EXPECT_EQ(ListCell(list, 2, 2), GetItemKindName(1, ItemKind::PartyLine));
    // Plain text keeps markup in a description from being interpreted by the label.
    EXPECT_EQ(view->DescriptionLabel()->textFormat(), Qt::PlainText);

    const int undoBefore = f.frame->UndoCount();
    // Port 3 is already a member, so of three picks two are added: 2 + 2 = 4 rows.
    ASSERT_TRUE(AddPorts(f, {7, 3, 12}));
    EXPECT_EQ(Keys(f.Group(1)), (std::vector<KeyAssn>{Port(3), KeyAssn{ItemKind::PartyLine, 2, 0}, Port(7), Port(12)}))
        << "a member already there is not added twice";
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1) << "one Add, one undo entry";
    ASSERT_EQ(list.GetRowCount(), 4);
    EXPECT_EQ(ListMarkerAt(list, 3, 0), ListMarker::Pending);
    EXPECT_EQ(ListCell(list, 3, 4), "Y") << "editing a file, an added member is held at once";
    EXPECT_EQ(ListMarkerAt(list, 1, 0), 0);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("assignment-group-view")).isEmpty());

    // One undo takes back ports 7 and 12 together, from four members to two.
    f.frame->OnCommand(kCmdUndo);
    Pump();
    EXPECT_EQ(f.Group(1).GetEntryCount(), 2);
    EXPECT_EQ(list.GetRowCount(), 2);
}

TEST(FrameAsgnGroupView, RemoveIsOneUndoEntryAndAGroupCopiesOntoAnother)
{
    GroupFrame f;
    for (int port : {2, 4, 6, 8})
        f.Group(1).AddMember(Port(port), 1);
    CAsgnGroupView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();

    const int undoBefore = f.frame->UndoCount();
    // Rows 2 and 4 hold ports 4 and 8. Removing row 2 moves port 8 up to row 3, so a removal that
    // looked up row 4 only afterwards would miss it; ports 2 and 6 must remain.
    SelectItems(list, {2, 4});
    f.frame->OnCommand(kCmdRemove);
    Pump();
    EXPECT_EQ(Keys(f.Group(1)), (std::vector<KeyAssn>{Port(2), Port(6)}));
    EXPECT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    SelectItems(list, {});
    f.frame->OnCommand(kCmdRemove);
    Pump();
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1) << "nothing selected, nothing recorded";

    // The 811-byte record of group 1 onto group 2, one undo entry.
    f.frame->OnCommand(kCmdCopy);
    f.frame->OnCommand(kCmdNextGroup);
    Pump();
    ASSERT_EQ(view->BrowsedItem(), 2);
    EXPECT_EQ(CAsgnGroupView::SharedBrowsedGroup(), 2);
    EXPECT_EQ(list.GetRowCount(), 0);
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_EQ(Keys(f.Group(2)), (std::vector<KeyAssn>{Port(2), Port(6)}));
    // The removal and the paste make the two entries; copying and moving to the next group record
    // nothing.
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 2);
    EXPECT_EQ(list.GetRowCount(), 2);

    f.frame->OnCommand(kCmdUndo);
    Pump();
    EXPECT_EQ(f.Group(2).GetEntryCount(), 0);
}

TEST(FrameAsgnGroupView, DropsTakeOnlyAssignmentsOfThisProfileTheUserMayUse)
{
    GroupFrame f;
    FakeRights rights;
    // Only port 9 is restricted, so port 5 stays usable for the drops below.
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 9);
    CAsgnGroupView* view = f.Open();
    ASSERT_NE(view, nullptr);
    // The drag events go to the view, not to the list, so the point is given in the coordinates of
    // the list's parent.
    const QPoint inList = view->TheList()->geometry().center();

    KeyDragData foreign;
    foreign.signature = "Another profile";
    foreign.assignment = Port(5);
    KeyDragData label;
    label.signature = CurrentIntercomKey();
    label.assignment = Port(5);
    label.isLabel = 1;
    struct Case {
        const char* name;
        std::array<uint8_t, kKeyDragDataSize> block;
        size_t size;
        QPoint at;
    };
    // Each case spoils one thing about a drop, so its refusal has one cause. The short block, for
    // example, is a good one for port 5 less its last byte, and the last case is a good block
    // dropped at (2, 2).
    const Case refused[] = {
        {"another profile's block", EncodeKeyDragData(foreign), kKeyDragDataSize, inList},
        {"a short block", MakeAssignmentDragBlock(Port(5), false), kKeyDragDataSize - 1, inList},
        {"a label", EncodeKeyDragData(label), kKeyDragDataSize, inList},
        {"a special function", MakeAssignmentDragBlock(KeyAssn{ItemKind::SpecialFunction, 2, 0}, false),
         kKeyDragDataSize, inList},
        {"the empty key", MakeAssignmentDragBlock(KeyAssn::Empty(), false), kKeyDragDataSize, inList},
        {"a port the intercom lacks", MakeAssignmentDragBlock(Port(kGroupFramePorts + 1), false), kKeyDragDataSize, inList},
        {"a class beyond the kinds", MakeAssignmentDragBlock(KeyAssn{200, 1, 0}, false), kKeyDragDataSize, inList},
        {"a port the user may not use", MakeAssignmentDragBlock(Port(9), false), kKeyDragDataSize, inList},
        {"outside the member list", MakeAssignmentDragBlock(Port(5), false), kKeyDragDataSize, QPoint(2, 2)},
    };
    const int undoBefore = f.frame->UndoCount();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> mime(DragOf(c.block, c.size));
        EXPECT_FALSE(DragAndDrop(*view, *mime, c.at));
    }
    EXPECT_EQ(f.Group(1).GetEntryCount(), 0);
    // Counted after all the refusals, so an empty undo entry left by any of them would show.
    EXPECT_EQ(f.frame->UndoCount(), undoBefore);

    // The same port at the same point as in the refused cases now succeeds, which shows that those
    // were refused for their one difference.
    std::unique_ptr<QMimeData> port5(DragOf(MakeAssignmentDragBlock(Port(5), false)));
    EXPECT_TRUE(DragAndDrop(*view, *port5, inList));
    EXPECT_EQ(Keys(f.Group(1)), std::vector<KeyAssn>{Port(5)});
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    EXPECT_EQ(view->TheList()->GetRowCount(), 1);
    EXPECT_FALSE(DragAndDrop(*view, *port5, inList)) << "a member already there";
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);

    // The chooser's path passes over an assignment the user may not use and
    // goes on with the next.
    KeyAssn restricted = Port(9);
    // The message carries the address of the key, which must live until the call returns. The
    // answer 1 means go on, even though port 9 isn't added; 0 means stop.
    EXPECT_EQ(SendToWidget(view, CAsgnGroupView::kMsgAddMember, 1, reinterpret_cast<intptr_t>(&restricted)), 1);
    EXPECT_EQ(SendToWidget(view, CAsgnGroupView::kMsgAddMember, 1, 0), 0) << "no assignment stops the sender";
    EXPECT_EQ(Keys(f.Group(1)), std::vector<KeyAssn>{Port(5)});
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
}

// Tries all three ways to change the members, chooser, Remove and drop, and expects port 4 alone
// to remain.
TEST(FrameAsgnGroupView, WithoutTheMembershipRightNothingIsAddedOrRemoved)
{
    GroupFrame f;
    FakeRights rights;
    rights.Withhold("AGRP.Membership");
    f.Group(1).AddMember(Port(4), 1);
    CAsgnGroupView* view = f.Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(AddPorts(f, {6})) << "the chooser does not open";
    SelectItems(*view->TheList(), {1});
    f.frame->OnCommand(kCmdRemove);
    std::unique_ptr<QMimeData> mime(DragOf(MakeAssignmentDragBlock(Port(6), false)));
    EXPECT_FALSE(DragAndDrop(*view, *mime, view->TheList()->geometry().center()));
    Pump();
    EXPECT_EQ(Keys(f.Group(1)), std::vector<KeyAssn>{Port(4)});
}

TEST(FrameAsgnGroupView, AFullGroupRefusesEveryAdditionWithItsMessage)
{
    GroupFrame f;
    ScriptedPrompt prompt;
    CAsgnGroup& group = f.Group(1);
    for (int port = 1; port <= CAsgnGroup::kMaxMembers; ++port)
        group.AddMember(Port(port), 1);
    // Entries waiting to be removed still take their places.
    group.members[0].flags |= CAGRPMember::kRemovePending;
    group.members[1].flags |= CAGRPMember::kRemovePending;
    CAsgnGroupView* view = f.Open();
    ASSERT_NE(view, nullptr);

    // Two ports are picked but one message is expected: the refusal of 201 ends the run before 202
    // is tried.
    ASSERT_TRUE(AddPorts(f, {201, 202}));
    EXPECT_EQ(group.GetEntryCount(), CAsgnGroup::kMaxMembers);
    // An assertion rather than an expectation, as the next lines index the first prompt.
    ASSERT_EQ(prompt.asked.size(), 1u) << "the first refusal stops the chooser";
    EXPECT_EQ(prompt.asked[0].text, "The Assignment Group can hold no more members.");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);

    std::unique_ptr<QMimeData> mime(DragOf(MakeAssignmentDragBlock(Port(230), false)));
    EXPECT_FALSE(DragAndDrop(*view, *mime, view->TheList()->geometry().center()));
    EXPECT_EQ(group.GetEntryCount(), CAsgnGroup::kMaxMembers);
    EXPECT_EQ(prompt.asked.size(), 2u);
    KeyAssn key = Port(240);
    // A full group answers 0, unlike the restricted port's 1: no further key could fit, so the
    // sender has to stop.
    EXPECT_EQ(SendToWidget(view, CAsgnGroupView::kMsgAddMember, 1, reinterpret_cast<intptr_t>(&key)), 0);
}
