// The inter-panel DIM tables view in the real frame in FILE mode: opened by
// its key, members added and removed with one undo entry per command, the
// level chosen from the gain table, the locks of the two rights, browsing
// by number shared between views, and copy and paste of one table.

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>

#include "FakeRights.h"
#include "FrameIds.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "icom/XptGainTable.h"
#include "resources/DimTable.h"
#include "resources/gui/DimView.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ZunComboBoxEx.h"

using namespace ResourceListTest;

namespace {

constexpr int kCmdDims = 32861;
constexpr int kCmdNextTable = 32895;
constexpr int kCmdRemoveFromDim = 1497;
constexpr int kDimFramePorts = 16;

// A frame on an intercom of 16 ports and 4 DIM tables. The lambda handed to the base sets the
// sizes and the gain table, and each test then fills the tables it needs through Table() before or
// after it opens the view.
struct DimFrame : Frame {
    DimFrame()
        : Frame([](CIntercom& icom) {
              icom.SetPortCount(kDimFramePorts);
              icom.numDims = 4;
              CXptGainTable::Current().LoadGainTableFromRegistry();
              icom.maxCrosspointLevel = 27; // the default table: +6 dB (0) to Mute (27)
          })
    {
        // Shared by all views in the process, so each frame sets it back to table 1, whatever
        // table the previous test browsed to.
        CDimView::SharedBrowsedTable() = 1;
    }
    ~DimFrame() { CXptGainTable::Current() = savedTable; }
    CDimView* Open() { return Frame::Open<CDimView>(kCmdDims); }
    CDimTable& Table(int n) { return *doc.m_dimTables.Get(n); }
    // Replaces the selection with the given ports. Ports count from 1 but row keys from 0, so port
    // 4 is looked up as key 3. Rows are added one by one with Select, which keeps those already
    // chosen.
    void SelectPorts(CZunListCtrl& list, std::initializer_list<int> ports)
    {
        list.ClearSelection();
        for (int port : ports)
            list.selectionModel()->select(list.model()->index(list.FindRowByKey(port - 1), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    CXptGainTable savedTable = CXptGainTable::Current();
};

} // namespace

TEST(FrameDimView, KeyOpensTheTableAndMembersChangeWithOneUndoEntryEach)
{
    DimFrame f;
    // Set before the view opens, so port 2 is a member from the start and carries no pending
    // marker.
    f.Table(1).SetMember(2, true, false);
    EXPECT_EQ(AcceleratorCommand("Alt+F10"), kCmdDims);
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F10, Qt::AltModifier);
    Pump();
    EXPECT_EQ(f.frame->CurrentViewKind(), CDimView::kViewKind);
    auto* view = qobject_cast<CDimView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"Port", "Alpha", "DIM Member?"}));
    EXPECT_EQ(list.GetRowCount(), kDimFramePorts);
    EXPECT_EQ(ListCell(list, 2, 2), "Yes");
    EXPECT_EQ(ListMarkerAt(list, 2, 2), ListMarker::Positive);
    EXPECT_EQ(ListCell(list, 3, 2), "No");

    const int undoBefore = f.frame->UndoCount();
    // A mixed selection: port 2 is already a member, while 4 and 5 are new. Only the new ones may
    // end up marked as pending.
    f.SelectPorts(list, {2, 4, 5});
    f.frame->OnCommand(kCmdAdd);
    Pump();
    for (int port : {2, 4, 5})
        EXPECT_TRUE(f.Table(1).IsMember(port)) << port;
    EXPECT_EQ(ListCell(list, 4, 2), "Yes");
    EXPECT_EQ(ListMarkerAt(list, 4, 0), ListMarker::Pending);
    EXPECT_EQ(ListMarkerAt(list, 2, 0), 0) << "already a member: nothing changed";
    f.SelectPorts(list, {4});
    f.frame->OnCommand(kCmdRemoveFromDim);
    Pump();
    EXPECT_FALSE(f.Table(1).IsMember(4));
    // Two commands make two entries, although the first one changed two ports.
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 2);
    // Undo takes back only the removal, the latest entry, so port 4 is a member again through the
    // earlier add.
    f.frame->OnCommand(kCmdUndo);
    Pump();
    EXPECT_TRUE(f.Table(1).IsMember(4));
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    EXPECT_NE(menu, nullptr);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("dim-view")).isEmpty());
}

TEST(FrameDimView, LevelComesFromTheGainTableAndIsOneUndoEntry)
{
    DimFrame f;
    CDimView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunComboBoxEx& combo = *view->LevelCombo();
    const CXptGainTable& gains = CXptGainTable::Current();
    // Levels are positions in the gain table. The choices start one past unity, so unity itself is
    // not offered, and they end at 27, the highest crosspoint level set in DimFrame.
    EXPECT_EQ(combo.GetItemValue(0), gains.unityIndex + 1);
    EXPECT_EQ(combo.GetItemValue(combo.count() - 1), 27);
    EXPECT_EQ(combo.GetItemValue(combo.GetCurSel()), f.Table(1).level);

    const int undoBefore = f.frame->UndoCount();
    const int index = combo.FindItemByValue(20);
    ASSERT_GE(index, 0);
    combo.SetCurSel(index);
    // The test emits the signal itself, with the control's id, to stand in for a user closing the
    // list on the new choice.
    emit combo.selEndOk(CDimView::kLevelCombo);
    Pump();
    EXPECT_EQ(f.Table(1).level, 20);
    EXPECT_TRUE(f.Table(1).levelChanged);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    // The same level again changes nothing.
    emit combo.selEndOk(CDimView::kLevelCombo);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
}

TEST(FrameDimView, RightsLockMembersAndLevelApart)
{
    // Each case withholds one right and expects only its own half of the view to lock, so a lock
    // that spreads to the other half fails too.
    struct Case {
        const char* withheld;
        bool membersLocked, levelLocked;
    } const cases[] = {{"DIM.Membership", true, false}, {"DIM.Gain", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withheld);
        DimFrame f;
        FakeRights rights;
        // Withheld before the view opens, so the view is built with the right already missing.
        rights.Withhold(c.withheld);
        CDimView* view = f.Open();
        ASSERT_NE(view, nullptr);
        CZunListCtrl& list = *view->TheList();
        EXPECT_EQ(ListMarkerAt(list, 1, 0) == ListMarker::Locked, c.membersLocked);
        EXPECT_EQ(!view->LevelCombo()->isEnabled(), c.levelLocked);
        // Port 3 starts as a non-member, so after the add command its membership shows whether the
        // command got through: it must not without the membership right, and must when only the
        // gain right is missing.
        f.SelectPorts(list, {3});
        f.frame->OnCommand(kCmdAdd);
        Pump();
        EXPECT_EQ(f.Table(1).IsMember(3), !c.membersLocked);
    }
}

TEST(FrameDimView, BrowsingIsSharedAndPasteIsOneUndoEntry)
{
    DimFrame f;
    // Gives table 1 a member and a level to copy, so the paste can be checked for both.
    f.Table(1).SetMember(6, true, false);
    f.Table(1).level = 22;
    CDimView* view = f.Open();
    ASSERT_NE(view, nullptr);
    f.frame->OnCommand(kCmdCopy);
    // Two steps lead from table 1 to table 3, which is still within the four tables.
    f.frame->OnCommand(kCmdNextTable);
    f.frame->OnCommand(kCmdNextTable);
    Pump();
    EXPECT_EQ(view->BrowsedItem(), 3);
    EXPECT_EQ(CDimView::SharedBrowsedTable(), 3);
    const int undoBefore = f.frame->UndoCount();
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_TRUE(f.Table(3).IsMember(6));
    EXPECT_EQ(f.Table(3).level, 22);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    EXPECT_EQ(ListCell(*view->TheList(), 6, 2), "Yes");

    // Another view of the kind starts on the table browsed last.
    f.frame->OnCommand(32772);
    Pump();
    // The frame set the shared number to 1 only once, when it was built, so a view that opens on 3
    // must have taken it from the earlier browsing.
    CDimView* again = f.Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->BrowsedItem(), 3);
}
