// The IFB listen destinations view ONLINE over a pseudo-terminal against
// the intercom emulator: rows follow the intercom's destinations, an edit
// survives the next poll while pending, and Send Changes writes it as the
// intercom numbers ports.

#include <gtest/gtest.h>

#include <QTest>

#include "FrameNetFixture.h"
#include "ResourceListFrame.h"
#include "emulator/EmuSeededSetup.h"
#include "model/Port.h"
#include "resources/gui/IFBAutoTableView.h"
#include "ui/ListModelCore.h"
#include "ui/gui/NumEdit.h"

namespace {

using namespace std::chrono_literals;

constexpr int kQueryDestinations = 192;
constexpr int kSetDestinations = 193;
constexpr int kCapDestinations = 44;

// The destination the emulated intercom holds for port p: every third port
// listens at the next one, the others at none (the port itself).
int EmuDestination(int port) { return port % 3 == 0 ? port + 1 : 0; }

struct DestRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }
    DestRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {kCapDestinations});
        // first port - 1, count; port - 1 each, 0xFFFF for none.
        emu.SetHandler(kQueryDestinations, EmuWordPerItem([](int port) {
            const int destination = EmuDestination(port);
            return destination == 0 ? uint16_t(0xFFFF) : uint16_t(destination - 1);
        }));
    }
    CIFBAutoTableView* View() const { return qobject_cast<CIFBAutoTableView*>(frame->ActiveView()); }
    CPort& Port(int n) { return *document.m_ports.Get(n); }
};

} // namespace

TEST(FrameIFBListenDestNet, RowsFollowTheIntercomAndAnEditIsKeptAndSent)
{
    DestRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CIFBAutoTableView>(rig, Qt::Key_F4,
                                                               Qt::ControlModifier | Qt::ShiftModifier));
    CZunListCtrl& list = *rig.View()->TheList();
    ASSERT_TRUE(rig.PumpUntil([&] { return ListCell(list, 3, 2) == "004" && ListCell(list, 6, 2) == "007"; }, 30s))
        << ListCell(list, 3, 2);
    EXPECT_EQ(ListMarkerAt(list, 3, 2), ListMarker::Negative);

    CIFBAutoTableView& view = *rig.View();
    ResourceListTest::Type(view.PortEdit(), QStringLiteral("10"));
    QTest::keyClick(view.PortEdit(), Qt::Key_Return);
    ASSERT_TRUE(rig.PumpUntil([&] { return view.ChosenPort() == 10; }, 5s));
    ResourceListTest::SelectItem(list, 2);
    rig.frame->OnCommand(CIFBAutoTableView::kSetOutput);
    ASSERT_EQ(rig.Port(2).listenDestination, 10);

    // The next polls leave the pending edit as it is.
    const size_t polled = rig.emu.ReceivedFrames(kQueryDestinations).size();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(kQueryDestinations).size() > polled + 1; }, 20s));
    EXPECT_EQ(rig.Port(2).listenDestination, 10);
    EXPECT_EQ(ListMarkerAt(list, 2, 0), ListMarker::Pending);

    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    EXPECT_TRUE(ResourceListTest::WroteEnding(rig.emu.AppliedWrites(), kSetDestinations, {0x00, 9}));
    EXPECT_EQ(ListMarkerAt(list, 2, 0), 0);
}
