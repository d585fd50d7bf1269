// The IFB special lists view ONLINE over a pseudo-terminal against the
// intercom emulator: the browsed list's members come from the intercom, an
// added member survives the next poll while pending, and Send Changes
// writes exactly that member.

#include <gtest/gtest.h>

#include <QTest>

#include "comm/MsgCatalogue.h"
#include "FrameNetFixture.h"
#include "ResourceListFrame.h"
#include "emulator/EmuSeededSetup.h"
#include "resources/IFBSpecialList.h"
#include "resources/gui/IFBSLView.h"
#include "ui/ListModelCore.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdAddToList = 1496;
constexpr int kCapIFBSpecialLists = 75;

struct SLRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        // The versioned hello carries the group and IFB special list counts.
        hello.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
        return hello;
    }
    SLRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {kCapIFBSpecialLists});
        EmuSeedMoreKinds(emu);
    }
    CIFBSLView* View() const { return qobject_cast<CIFBSLView*>(frame->ActiveView()); }
};

// A member write: list - 1, first IFB - 1 and count (two bytes each), a
// presence bit per IFB of the range, then a value bit per present IFB.
struct MemberWrite {
    int list = 0;
    std::vector<std::pair<int, bool>> members; // IFB, member
};
bool ParseMemberWrite(const std::vector<uint8_t>& d, MemberWrite& out)
{
    if (d.size() < 6)
        return false;
    out.list = (d[0] << 8 | d[1]) + 1;
    const int first = (d[2] << 8 | d[3]) + 1, count = d[4] << 8 | d[5];
    const size_t presence = 6, values = presence + size_t(count + 7) / 8;
    if (d.size() < values)
        return false;
    int present = 0;
    for (int i = 0; i < count; ++i) {
        if (!(d[presence + size_t(i / 8)] & (1u << (i % 8))))
            continue;
        const size_t at = values + size_t(present / 8);
        if (at >= d.size())
            return false;
        out.members.push_back({first + i, (d[at] & (1u << (present % 8))) != 0});
        ++present;
    }
    return d.size() == values + size_t(present + 7) / 8;
}

} // namespace

TEST(FrameIFBSLNet, MembersComeFromTheIntercomAndAnAddedOneIsSent)
{
    SLRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CIFBSLView>(rig, Qt::Key_F5, Qt::AltModifier));
    CZunListCtrl& list = *rig.View()->TheList();
    const int list1 = rig.View()->BrowsedItem();
    const int ifbs = CIntercom::Current().numIFBs;
    ASSERT_EQ(ifbs, EmuHelloConfig().numIFBs);
    ASSERT_LT(ifbs, CIntercom::Current().numPorts) << "one row per IFB, not per port";
    auto shown = [&] {
        if (list.GetRowCount() != ifbs)
            return false;
        for (int ifb = 1; ifb <= ifbs; ++ifb)
            if (ListCell(list, ifb, 2) != (EmuSeedIfbListMember(list1, ifb) ? "Yes" : "No"))
                return false;
        return true;
    };
    ASSERT_TRUE(rig.PumpUntil(shown, 30s)) << list.GetRowCount() << " rows for " << ifbs << " IFBs";

    constexpr int kAdded = 2;
    ASSERT_FALSE(EmuSeedIfbListMember(list1, kAdded));
    ResourceListTest::SelectItem(list, kAdded);
    rig.frame->OnCommand(kCmdAddToList);
    CIFBSpecialList& object = *rig.document.m_ifbSpecialLists.Get(list1);
    ASSERT_TRUE(object.IsMember(kAdded));

    // The next polls leave the pending member as it is.
    const size_t polled = rig.emu.ReceivedFrames(MsgCode::QueryIFBSpecialListMembers).size();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(MsgCode::QueryIFBSpecialListMembers).size() > polled + 1; }, 20s));
    EXPECT_TRUE(object.IsMember(kAdded));
    EXPECT_EQ(ListCell(list, kAdded, 2), "Yes");
    EXPECT_EQ(ListMarkerAt(list, kAdded, 0), ListMarker::Pending);

    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    std::vector<MemberWrite> writes;
    for (const EmuWrite& w : rig.emu.AppliedWrites()) {
        if (w.code != MsgCode::SetIFBSpecialListMembers)
            continue;
        MemberWrite parsed;
        ASSERT_TRUE(ParseMemberWrite(w.data, parsed));
        writes.push_back(parsed);
    }
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].list, list1);
    EXPECT_EQ(writes[0].members, (std::vector<std::pair<int, bool>>{{kAdded, true}})) << "only the changed IFB";
    EXPECT_TRUE(rig.PumpUntil([&] { return ListMarkerAt(list, kAdded, 0) != ListMarker::Pending; }));
}
