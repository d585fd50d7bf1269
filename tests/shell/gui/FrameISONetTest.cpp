// The ISO list ONLINE over a pseudo-terminal against the intercom emulator:
// the rows follow the intercom's output ports and "ISO Self?" options, an
// edit made in the dialog survives the next poll while pending, and Send
// Changes writes the output port.

#include <gtest/gtest.h>

#include <QTest>

#include "FrameNetFixture.h"
#include "ResourceListFrame.h"
#include "emulator/EmuSeededSetup.h"
#include "resources/ISO.h"
#include "resources/gui/DlgISOEdit.h"
#include "resources/gui/ISOView.h"
#include "ui/ListModelCore.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"

namespace {

using namespace std::chrono_literals;

constexpr int kQueryOutputs = 15;
constexpr int kSetOutputs = 16;

struct IsoRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        hello.numISOs = 12;
        return hello;
    }
    IsoRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {});
        EmuSeedMoreKinds(emu);
    }
    CISOView* View() const { return qobject_cast<CISOView*>(frame->ActiveView()); }
    CISO& ISO(int n) { return *document.m_isos.Get(n); }
};

// The output port the seeded intercom holds for ISO item.
int SeededPort(int item, int ports) { return EmuSeedPortWire(item, 4, ports) + 1; }

} // namespace

TEST(FrameISONet, RowsFollowTheIntercomAndAnEditIsKeptAndSent)
{
    IsoRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CISOView>(rig, Qt::Key_F7));
    CZunListCtrl& list = *rig.View()->TheList();

    const int count = CIntercom::Current().numISOs;
    const int ports = CIntercom::Current().numPorts;
    ASSERT_EQ(count, 12);
    auto shown = [&] {
        for (int item = 1; item <= count; ++item)
            if (rig.ISO(item).outputPort != SeededPort(item, ports) ||
                ListCell(list, item, 2) != (EmuSeedIsoSelf(item) ? "Yes" : "No"))
                return false;
        return true;
    };
    ASSERT_TRUE(rig.PumpUntil(shown, 30s)) << ListCell(list, 1, 2) << " " << rig.ISO(1).outputPort;

    const int port = SeededPort(3, ports) % ports + 1;
    ResourceListTest::InDialog<CDlgISOEdit>(list, 3, [&](CDlgISOEdit& d) {
        ResourceListTest::Type(d.OutputPortEdit(), QString::number(port));
        d.SelfBox()->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(d.DoneButton(), Qt::LeftButton);
    });
    ASSERT_EQ(rig.ISO(3).outputPort, port);

    // The next poll leaves the pending edit as it is.
    const size_t polled = rig.emu.ReceivedFrames(kQueryOutputs).size();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(kQueryOutputs).size() > polled + 1; }, 20s));
    EXPECT_EQ(rig.ISO(3).outputPort, port);
    EXPECT_EQ(ListMarkerAt(list, 3, 0), ListMarker::Pending);

    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    const std::vector<uint8_t> tail = {uint8_t((port - 1) >> 8), uint8_t(port - 1)};
    EXPECT_TRUE(ResourceListTest::WroteEnding(rig.emu.AppliedWrites(), kSetOutputs, tail));
    EXPECT_EQ(ListMarkerAt(list, 3, 0), 0);
}
