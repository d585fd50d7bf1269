// The DIM tables view ONLINE over a pseudo-terminal against the intercom
// emulator: the browsed table's members and level come from the intercom,
// edits survive the next poll while pending, and Send Changes writes them.

#include <gtest/gtest.h>

#include <algorithm>

#include <QTest>

#include "comm/MsgCatalogue.h"
#include "FrameIds.h"
#include "FrameNetFixture.h"
#include "ResourceListFrame.h"
#include "emulator/EmuSeededSetup.h"
#include "resources/DimTable.h"
#include "resources/gui/DimView.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {

using namespace std::chrono_literals;

constexpr int kSetLevel = 77;

// The emulator is seeded in the constructor, before a test calls Start, so the first answers it
// gives already hold the seeded tables.
struct DimRig : FrameNetRig {
    DimRig() : FrameNetRig(EmuHelloConfig())
    {
        EmuSeedSetup(emu, {});
        EmuSeedMoreKinds(emu);
        // The browsed table number is static and outlives a view. Without this reset a test could
        // start on the table an earlier one left behind, while the checks here all expect table 1.
        CDimView::SharedBrowsedTable() = 1;
    }
    CDimView* View() const { return qobject_cast<CDimView*>(frame->ActiveView()); }
    CDimTable& Table(int n) { return *document.m_dimTables.Get(n); }
};

} // namespace

TEST(FrameDimNet, MembersAndLevelComeFromTheIntercomAndEditsAreSent)
{
    DimRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CDimView>(rig, Qt::Key_F10, Qt::AltModifier));
    CZunListCtrl& list = *rig.View()->TheList();
    const int ports = CIntercom::Current().numPorts;
    // True only once column 2 agrees with the seed for every port, so a list that is only partly
    // filled keeps the pump running.
    auto shown = [&] {
        for (int port = 1; port <= ports; ++port)
            if (ListCell(list, port, 2) != (EmuSeedDimMember(1, port) ? "Yes" : "No"))
                return false;
        return true;
    };
    ASSERT_TRUE(rig.PumpUntil(shown, 30s)) << ListCell(list, 3, 2);

    // Port 1 must start as a non-member, or adding it would change nothing and the later checks
    // would prove nothing.
    ASSERT_FALSE(EmuSeedDimMember(1, 1));
    ResourceListTest::SelectItem(list, 1);
    rig.frame->OnCommand(kCmdAdd);
    CZunComboBoxEx& combo = *rig.View()->LevelCombo();
    combo.SetCurSel(combo.FindItemByValue(20));
    emit combo.selEndOk(CDimView::kLevelCombo);
    ASSERT_TRUE(rig.Table(1).IsMember(1));
    ASSERT_EQ(rig.Table(1).level, 20);

    // The next polls leave the pending edits as they are.
    const size_t polled = rig.emu.ReceivedFrames(MsgCode::QueryDimTableMembers).size();
    // Waits for at least two further member queries: with 5 received so far, the pump stops at 7.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(MsgCode::QueryDimTableMembers).size() > polled + 1; }, 20s));
    EXPECT_TRUE(rig.Table(1).IsMember(1));
    EXPECT_EQ(rig.Table(1).level, 20);
    EXPECT_EQ(ListMarkerAt(list, 1, 0), ListMarker::Pending);

    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    EXPECT_TRUE(ResourceListTest::WroteEnding(rig.emu.AppliedWrites(), kSetLevel, {0x00, 20}));
    const std::vector<EmuWrite> writes = rig.emu.AppliedWrites();
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const EmuWrite& w) { return w.code == MsgCode::SetDimTableMembers; }));
    // Once sent, the row drops its pending marker; 0 means no marker.
    EXPECT_EQ(ListMarkerAt(list, 1, 0), 0);
}
