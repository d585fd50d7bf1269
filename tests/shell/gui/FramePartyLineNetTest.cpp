// The party line view against the intercom emulator over a pseudo-terminal:
// with capability 16 its "Key?" column follows the party line keys the
// intercom reports as active.

#include <gtest/gtest.h>

#include <QTest>

#include "FrameNetFixture.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "emulator/EmuSeededSetup.h"
#include "resources/gui/PartyLineView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCodeDynamicMembers = 113;
constexpr int kCapDynamicMembers = 16;

// Port 2 talks, port 3 listens and port 4 does both on every party line.
bool EmuTalks(int port) { return port == 2 || port == 4; }
bool EmuListens(int port) { return port == 3 || port == 4; }

struct PartyLineRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        hello.numPorts = 16;
        hello.numPartyLines = 8;
        return hello;
    }
    PartyLineRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {kCapDynamicMembers});
        // Party line - 1 (8 bits), first port - 1, count (16 bits each):
        // the talk bits of the ports, then their listen bits.
        emu.SetHandler(kCodeDynamicMembers, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() != 5)
                return answer;
            const int first = d[1] << 8 | d[2], count = d[3] << 8 | d[4];
            const size_t half = size_t(count + 7) / 8;
            answer.data.assign(2 * half, 0);
            for (int i = 0; i < count; ++i) {
                const int port = first + i + 1;
                if (EmuTalks(port))
                    answer.data[size_t(i / 8)] |= uint8_t(1u << (i % 8));
                if (EmuListens(port))
                    answer.data[half + size_t(i / 8)] |= uint8_t(1u << (i % 8));
            }
            return answer;
        });
    }
    CPartyLineView* View() const { return qobject_cast<CPartyLineView*>(frame->ActiveView()); }
    std::string Cell(int port, int column) const
    {
        const CZunListCtrl& list = *View()->TheList();
        const int row = list.FindRowByKey(port - 1);
        return row < 0 ? std::string() : list.GetCellText(row, column);
    }
};

} // namespace

TEST(FramePartyLineNet, KeyColumnFollowsTheIntercomsActiveKeys)
{
    PartyLineRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start() && rig.Online());
    rig.frame->resize(1000, 500);
    rig.frame->show();
    rig.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.frame.get()));
    QTest::keyClick(rig.frame.get(), Qt::Key_F3);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.View() != nullptr; }, 10s));

    auto shown = [&] {
        return rig.Cell(2, 4) == "Talk" && rig.Cell(3, 4) == "Listen" && rig.Cell(4, 4) == "Both" &&
               rig.Cell(5, 4) == "-";
    };
    EXPECT_TRUE(rig.PumpUntil(shown, 30s)) << rig.Cell(2, 4) << " " << rig.Cell(3, 4) << " " << rig.Cell(4, 4);
    EXPECT_EQ(rig.View()->BrowsedItem(), 1);
    SaveScreenshot(*rig.frame, QStringLiteral("party-line-online"));
}
