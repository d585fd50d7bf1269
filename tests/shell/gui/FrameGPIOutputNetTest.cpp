// The GPI outputs view against the intercom emulator over a pseudo-terminal:
// the rows follow the intercom's GPI output records and, with capability
// 11, the on/off states it reports.

#include <gtest/gtest.h>

#include <QTest>

#include "FrameNetFixture.h"
#include "ScriptedPrompt.h"
#include "Screenshot.h"
#include "emulator/EmuSeededSetup.h"
#include "resources/Relay.h"
#include "resources/gui/RelayView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCodeOutputStates = 107;
constexpr int kCapabilityOutputStates = 11;

// GPI outputs 1, 3, 5 ... are on.
bool EmuOutputOn(int item) { return item % 2 == 1; }

struct GpoRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        hello.numGPIOutputs = 12;
        return hello;
    }
    GpoRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {kCapabilityOutputStates});
        // first, count (16 bits each): one bit per GPI output.
        emu.SetHandler(kCodeOutputStates, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() != 4)
                return answer;
            const int first = d[0] << 8 | d[1], count = d[2] << 8 | d[3];
            answer.data.assign(size_t(count + 7) / 8, 0);
            for (int i = 0; i < count; ++i)
                if (EmuOutputOn(first + i + 1))
                    answer.data[size_t(i / 8)] |= uint8_t(1u << (i % 8));
            return answer;
        });
    }
    CRelayView* View() const { return qobject_cast<CRelayView*>(frame->ActiveView()); }
    std::string Cell(int item, int column) const
    {
        const CZunListCtrl& list = *View()->TheList();
        const int row = list.FindRowByKey(item - 1);
        return row < 0 ? std::string() : list.GetCellText(row, column);
    }
};

} // namespace

TEST(FrameGPIOutputNet, RowsFollowTheIntercomsRecordsAndStates)
{
    GpoRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start() && rig.Online());
    rig.frame->resize(1000, 500);
    rig.frame->show();
    rig.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.frame.get()));
    QTest::keyClick(rig.frame.get(), Qt::Key_F6);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.View() != nullptr; }, 10s));

    const int count = CIntercom::Current().numGPIOutputs;
    ASSERT_EQ(count, 12);
    auto shown = [&] {
        for (int item = 1; item <= count; ++item)
            if (rig.Cell(item, 9) != (EmuOutputOn(item) ? "On" : "Off"))
                return false;
        return rig.Cell(5, 5) == "ANY";
    };
    ASSERT_TRUE(rig.PumpUntil(shown, 30s)) << rig.Cell(1, 9) << " " << rig.Cell(5, 5);
    // Every row shows what the document now holds from the intercom.
    for (int item = 1; item <= count; ++item) {
        const CRelay& relay = *rig.document.m_gpiOutputs.Get(item);
        EXPECT_FALSE(relay.IsModified(0));
        if (relay.input != CRelay::kAnyPort) {
            EXPECT_EQ(rig.Cell(item, 5), std::to_string(relay.input)) << item;
        }
        EXPECT_EQ(rig.Cell(item, 7), std::to_string(relay.output)) << item;
    }
    EXPECT_EQ(rig.document.m_gpiOutputs.Get(5)->input, CRelay::kAnyPort);
    SaveScreenshot(*rig.frame, QStringLiteral("gpi-outputs-online"));
}
