// The assignment group view ONLINE over a pseudo-terminal against the
// intercom emulator: the browsed group's members come from the intercom,
// members added through the chooser wait as "ADD" across polls, Send
// Changes writes them, and the intercom's next list marks them held; a
// removal waits as "DEL". The scroll boxes show the intercom's flags.

#include <gtest/gtest.h>

#include <algorithm>

#include <QPushButton>
#include <QTest>

#include "ChooserPicks.h"
#include "comm/MsgCatalogue.h"
#include "FrameIds.h"
#include "FrameNetFixture.h"
#include "ResourceListFrame.h"
#include "ScopedRestore.h"
#include "Screenshot.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/ItemKind.h"
#include "resources/AsgnGroup.h"
#include "resources/gui/AsgnGroupView.h"
#include "ui/gui/ItemView.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/ListModelCore.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCapGroups = 73;
constexpr int kGroup = 2;

struct GroupRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        // The versioned hello carries the group and IFB special list counts.
        hello.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
        return hello;
    }
    GroupRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {kCapGroups});
        EmuSeedMoreKinds(emu);
        CAsgnGroupView::SharedBrowsedGroup() = kGroup;
        // As start-up does: groups follow the frame's mode.
        s_rig = this;
        m_previousMode = CAsgnGroup::SetOnlineModeQuery(
            [] { return s_rig && s_rig->frame && s_rig->frame->AppMode() == kAppModeOnline; });
    }
    ~GroupRig()
    {
        CAsgnGroup::SetOnlineModeQuery(m_previousMode);
        s_rig = nullptr;
    }
    CAsgnGroupView* View() const { return qobject_cast<CAsgnGroupView*>(frame->ActiveView()); }
    CAsgnGroup& Group() { return *document.m_groups.Get(kGroup); }
    // The members the emulated intercom holds for the group.
    std::vector<KeyAssn> Held()
    {
        std::vector<KeyAssn> held = EmuSeedGroupMembers(kGroup, emu.Hello().numPorts);
        emu.WithStore([&](EmuSetupStore& store) {
            const std::vector<uint8_t> request = {0x00, uint8_t(kGroup - 1)};
            if (auto reply = store.StoredReply(MsgCode::QueryAssignmentGroupMembers, request))
                held = EmuUnpackGroupMembers(*reply, 0);
        });
        return held;
    }

    static inline GroupRig* s_rig = nullptr;
    CAsgnGroup::OnlineModeQuery m_previousMode = nullptr;
};

// The Member? cells of rows first..last all read text.
bool RowsRead(CZunListCtrl& list, int first, int last, const std::string& text)
{
    for (int item = first; item <= last; ++item)
        if (ListCell(list, item, 4) != text)
            return false;
    return true;
}

} // namespace

TEST(FrameAsgnGroupNet, AddedMembersWaitAsAddAreSentAndHeldOnceTheIntercomListsThem)
{
    GroupRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CAsgnGroupView>(rig, Qt::Key_F9, Qt::ControlModifier));
    CZunListCtrl& list = *rig.View()->TheList();
    ASSERT_EQ(rig.View()->BrowsedItem(), kGroup);
    const std::vector<KeyAssn> seeded = rig.Held();
    const int held = int(seeded.size());
    ASSERT_TRUE(rig.PumpUntil([&] { return list.GetRowCount() == held && RowsRead(list, 1, held, "Y"); }, 30s))
        << list.GetRowCount();
    for (int item = 1; item <= held; ++item)
        EXPECT_EQ(rig.Group().members[size_t(item - 1)].key, seeded[size_t(item - 1)]);

    // Three ports the group lacks, in one Add.
    std::vector<int> added;
    for (int port = 1; added.size() < 3; ++port)
        if (std::find(seeded.begin(), seeded.end(), Port(port)) == seeded.end())
            added.push_back(port);
    ASSERT_TRUE(AddThroughChooser([&rig] { rig.frame->OnCommand(kCmdAdd); }, ItemKind::Port, added));
    const int all = held + 3;
    ASSERT_EQ(list.GetRowCount(), all);
    EXPECT_TRUE(RowsRead(list, held + 1, all, "ADD"));
    EXPECT_EQ(ListMarkerAt(list, all, 4), ListMarker::Positive);
    EXPECT_EQ(ListMarkerAt(list, all, 0), ListMarker::Pending);
    EXPECT_EQ(rig.Group().pendingAdds, 3);
    EXPECT_FALSE(SaveScreenshot(*rig.frame, QStringLiteral("assignment-group-view-online")).isEmpty());

    // The next polls leave the pending additions as they are.
    const size_t polled = rig.emu.ReceivedFrames(MsgCode::QueryAssignmentGroupMembers).size();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(MsgCode::QueryAssignmentGroupMembers).size() > polled + 1; }, 20s));
    EXPECT_EQ(rig.Group().GetEntryCount(), all);
    EXPECT_TRUE(RowsRead(list, held + 1, all, "ADD"));

    // Sent and cleared, they are nobody's until the intercom lists them.
    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    std::vector<uint8_t> expected = {0x00, uint8_t(kGroup - 1), 0x00, 0x00, 0x00, 0x00, 0x03};
    for (int port : added) {
        const auto w = Port(port).PackWire();
        expected.insert(expected.end(), w.begin(), w.end());
    }
    const std::vector<EmuWrite> writes = rig.emu.AppliedWrites();
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [](const EmuWrite& w) { return w.code == MsgCode::SetAssignmentGroupMembers; }), 1);
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                            [&](const EmuWrite& w) { return w.code == MsgCode::SetAssignmentGroupMembers && w.data == expected; }));
    // Sending clears the changes: the members are pending no more, and show
    // "-" until a member list holds them again, unless a list the intercom
    // sent after taking the write already came back before the clear.
    EXPECT_EQ(rig.Group().pendingAdds, 0);
    for (const CAGRPMember& m : rig.Group().members)
        EXPECT_EQ(m.flags & ~CAGRPMember::kHeld, 0) << m.flags;
    EXPECT_TRUE(rig.PumpUntil([&] { return RowsRead(list, held + 1, all, "-") || RowsRead(list, 1, all, "Y"); }));
    ASSERT_TRUE(rig.PumpUntil([&] { return RowsRead(list, 1, all, "Y"); }, 30s)) << ListCell(list, all, 4);
    EXPECT_EQ(ListMarkerAt(list, all, 0), 0);

    // The document holds what the intercom holds.
    std::vector<KeyAssn> document;
    for (const CAGRPMember& m : rig.Group().members)
        document.push_back(m.key);
    EXPECT_EQ(document, rig.Held());

    // A held member removed waits as "DEL".
    ResourceListTest::SelectItem(list, all);
    rig.frame->OnCommand(kCmdRemove);
    EXPECT_EQ(ListCell(list, all, 4), "DEL");
    EXPECT_EQ(ListMarkerAt(list, all, 4), ListMarker::Negative);
    EXPECT_EQ(rig.Group().pendingRemovals, 1);
}

// The intercom holds group 1 off the trunk list only. Browsing group 1, the
// view reads that: the trunk box clear, the local and program boxes ticked.
TEST(FrameAsgnGroupNet, TheScrollBoxesShowTheIntercomsFlags)
{
    constexpr int kGroupKind = 13;
    const ScopedValue browsedBefore(CAsgnGroupView::SharedBrowsedGroup(), CAsgnGroupView::SharedBrowsedGroup());
    GroupRig rig;
    CAsgnGroupView::SharedBrowsedGroup() = 1;
    EmuSeedScrollFlagReads(rig.emu, {{{kGroupKind, 1}, CScrollableIcomObject::kTrunkScroll}});
    ASSERT_TRUE(rig.Start() && rig.Online());
    ASSERT_TRUE(ResourceListTest::OpenByKey<CAsgnGroupView>(rig, Qt::Key_F9, Qt::ControlModifier));
    CAsgnGroupView& view = *rig.View();
    ASSERT_EQ(view.BrowsedItem(), 1);
    const auto ticked = [&](int box) { return view.ScrollBoxOf(box)->GetCheck() != 0; };
    EXPECT_TRUE(rig.PumpUntil([&] { return ticked(ItemViewIds::kLocalBox); }, 30s))
        << int(rig.document.m_groups.Get(1)->scrollFlags);
    EXPECT_FALSE(ticked(ItemViewIds::kTrunkBox));
    EXPECT_TRUE(ticked(ItemViewIds::kProgramBox));
    EXPECT_EQ(rig.document.m_groups.Get(1)->scrollFlags, CScrollableIcomObject::kTrunkScroll);
}
