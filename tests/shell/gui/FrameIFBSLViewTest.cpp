// The IFB special lists view in the real frame in FILE mode: opened by its
// key with one member row per IFB, members added as one undo entry, the
// membership right, and copy and paste of one list for a user who may use
// only some of the IFBs.

#include <gtest/gtest.h>

#include <QLabel>

#include "FakeRights.h"
#include "FrameIds.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "resources/IFBSpecialList.h"
#include "resources/gui/IFBSLView.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListModelCore.h"

using namespace ResourceListTest;

namespace {

constexpr int kCmdIFBSL = 32988;
constexpr int kCmdNextList = 32895;
// Sets the intercom's IFB count, and with it the expected number of rows and the upper bound of
// the loops over IFBs.
constexpr int kListFrameIFBs = 16;

struct SLFrame : Frame {
    SLFrame()
        : Frame([](CIntercom& icom) {
              icom.SetPortCount(16);
              icom.numIFBs = kListFrameIFBs;
              icom.numIFBSpecialLists = 3;
              icom.SetCapability(75, true); // the intercom has IFB special lists
          })
    {
    }
    CIFBSLView* Open() { return Frame::Open<CIFBSLView>(kCmdIFBSL); }
    // Dereferences the lookup without a check, so n must name a list that exists: the shape above
    // sets three.
    CIFBSpecialList& List(int n) { return *doc.m_ifbSpecialLists.Get(n); }
};

} // namespace

TEST(FrameIFBSLView, KeyOpensTheListAndAddIsOneUndoEntry)
{
    SLFrame f;
    // The last argument, false, seeds a member without marking it as a pending change; the paste
    // test relies on this for IFB 12.
    f.List(1).SetMember(5, true, false);
    EXPECT_EQ(AcceleratorCommand("Alt+F5"), kCmdIFBSL);
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F5, Qt::AltModifier);
    Pump();
    EXPECT_EQ(f.frame->CurrentViewKind(), CIFBSLView::kViewKind);
    auto* view = qobject_cast<CIFBSLView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"IFB", "Alpha", "IFB SL Member?"}));
    EXPECT_EQ(list.GetRowCount(), kListFrameIFBs);
    EXPECT_EQ(ListCell(list, 5, 2), "Yes");
    EXPECT_EQ(ListCell(list, 6, 2), "No");
    // Plain text makes the label show markup characters in a description literally.
    EXPECT_EQ(view->DescriptionLabel()->textFormat(), Qt::PlainText);

    // Read after the view is open and IFB 5 is seeded, so the difference below counts the add
    // alone.
    const int undoBefore = f.frame->UndoCount();
    SelectItems(list, {2, 3});
    f.frame->OnCommand(kCmdAdd);
    Pump();
    EXPECT_TRUE(f.List(1).IsMember(2));
    EXPECT_TRUE(f.List(1).IsMember(3));
    EXPECT_TRUE(f.List(1).IsMemberChanged(3));
    EXPECT_EQ(ListMarkerAt(list, 3, 0), ListMarker::Pending);
    EXPECT_EQ(ListCell(list, 3, 2), "Yes");
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("ifb-special-list-view")).isEmpty());

    // One undo must take back the add and also refresh the row, so both the list object and the
    // cell are checked.
    f.frame->OnCommand(kCmdUndo);
    Pump();
    EXPECT_FALSE(f.List(1).IsMember(2));
    EXPECT_EQ(ListCell(list, 2, 2), "No");
}

TEST(FrameIFBSLView, WithoutTheMembershipRightNothingChanges)
{
    SLFrame f;
    FakeRights rights;
    rights.Withhold("IFBSL.Membership");
    CIFBSLView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(ListMarkerAt(list, 1, 0), ListMarker::Locked);
    SelectItems(list, {1});
    // The command goes straight to the frame, not through a click, so the refusal can't rest on a
    // control being disabled.
    f.frame->OnCommand(kCmdAdd);
    Pump();
    EXPECT_FALSE(f.List(1).IsMember(1));
}

TEST(FrameIFBSLView, PasteChangesOnlyTheIFBsTheUserMayUse)
{
    SLFrame f;
    FakeRights rights;
    const int right = AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::IFB));
    // IFBs 9 to 16 are restricted, which leaves 1 to 8 usable.
    for (int ifb = 9; ifb <= kListFrameIFBs; ++ifb)
        rights.RestrictItem(right, ifb);
    // Each list gets one usable and one restricted member: list 1 holds 2 and 10, list 2 holds 3
    // and 12. The paste thus meets an add and a removal on both sides of the limit, and list 2
    // must end with 2 and 12.
    f.List(1).SetMember(2, true, false);
    f.List(1).SetMember(10, true, false);
    f.List(2).SetMember(3, true, false);
    f.List(2).SetMember(12, true, false);
    CIFBSLView* view = f.Open();
    ASSERT_NE(view, nullptr);
    // Copy has to run while list 1 is still browsed; the next command moves on to list 2, the
    // target of the paste.
    f.frame->OnCommand(kCmdCopy);
    f.frame->OnCommand(kCmdNextList);
    Pump();
    ASSERT_EQ(view->BrowsedItem(), 2);
    const int undoBefore = f.frame->UndoCount();
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    const CIFBSpecialList& pasted = f.List(2);
    EXPECT_TRUE(pasted.IsMember(2));
    EXPECT_FALSE(pasted.IsMember(3));
    EXPECT_FALSE(pasted.IsMember(10)) << "an IFB the user may not use is not added";
    EXPECT_TRUE(pasted.IsMember(12)) << "nor removed";
    for (int ifb = 1; ifb <= kListFrameIFBs; ++ifb) {
        SCOPED_TRACE(ifb);
        // A paste marks every usable IFB, even one whose value stays the same: IFB 1 is in neither
        // list and still counts as changed. IFBs 9 to 16 stay unmarked.
        EXPECT_EQ(pasted.IsMemberChanged(ifb), ifb <= 8);
    }
    EXPECT_EQ(ListCell(*view->TheList(), 2, 2), "Yes");
}
