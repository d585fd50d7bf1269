// The IFB priorities view ONLINE over a pseudo-terminal against the
// intercom emulator: the buttons follow the range the intercom answers,
// rows follow its priorities, an edit survives the next poll while
// pending, and Send Changes writes it.

#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QPushButton>

#include "FrameNetFixture.h"
#include "ResourceListFrame.h"
#include "emulator/EmuSeededSetup.h"
#include "model/Port.h"
#include "resources/gui/IFBPrioritiesView.h"
#include "ui/ListModelCore.h"

namespace {

using namespace std::chrono_literals;

constexpr int kQueryPriorities = 5;
constexpr int kSetPriorities = 6;
constexpr int kQueryRanges = 98;
constexpr int kCapRangeQuery = 5;

// The priority the emulated intercom holds for port p.
int EmuPriority(int port) { return port % 4; }

// The priority a write names for port, or -1: first - 1 (16), count (16),
// a bit per port of the run (set: changed), then the changed ports' values
// two to a byte, the first in the low half.
int WrittenPriority(const std::vector<uint8_t>& data, int port)
{
    if (data.size() < 4)
        return -1;
    const int first = data[0] << 8 | data[1], count = data[2] << 8 | data[3];
    const size_t bitmap = size_t(count + 7) / 8;
    if (port - 1 < first || port - 1 >= first + count || data.size() < 4 + bitmap)
        return -1;
    int index = 0; // among the changed ports
    for (int i = 0; i < count; ++i) {
        const bool changed = (data[4 + size_t(i / 8)] >> (i % 8)) & 1;
        if (first + i == port - 1) {
            const size_t at = 4 + bitmap + size_t(index / 2);
            if (!changed || at >= data.size())
                return -1;
            return index % 2 == 0 ? data[at] & 0x0F : data[at] >> 4;
        }
        index += changed ? 1 : 0;
    }
    return -1;
}

struct PriorityRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }
    PriorityRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {kCapRangeQuery});
        // IFB priorities 0 to 8, trunk IFB 1 to 3, trunk 0 to 10 (first, count).
        emu.SetReply(kQueryRanges, {0, 9, 1, 3, 0, 11});
        emu.SetHandler(kQueryPriorities, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() < 4)
                return answer;
            const int first = d[0] << 8 | d[1], count = d[2] << 8 | d[3];
            // Two ports to a byte, the first in the low half.
            answer.data.assign(size_t(count + 1) / 2, 0);
            for (int i = 0; i < count; ++i) {
                const int value = EmuPriority(first + i + 1);
                answer.data[size_t(i / 2)] |= uint8_t(i % 2 == 0 ? value : value << 4);
            }
            return answer;
        });
    }
    CIFBPrioritiesView* View() const { return qobject_cast<CIFBPrioritiesView*>(frame->ActiveView()); }
    CPort& Port(int n) { return *document.m_ports.Get(n); }
};

} // namespace

TEST(FrameIFBPrioritiesNet, RangeAndRowsFollowTheIntercomAndAnEditIsKeptAndSent)
{
    PriorityRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CIFBPrioritiesView>(rig, Qt::Key_F4,
                                                                Qt::ControlModifier | Qt::AltModifier));
    CIFBPrioritiesView& view = *rig.View();
    CZunListCtrl& list = *view.TheList();
    // The range query's answer shows all nine buttons, 0 at the bottom.
    ASSERT_TRUE(rig.PumpUntil([&] { return !view.PriorityButton(1402)->isHidden(); }, 30s));
    EXPECT_EQ(view.PriorityButton(1402)->text(), QStringLiteral("&0"));
    EXPECT_FALSE(view.NoAccessLabel()->isHidden());
    ASSERT_TRUE(rig.PumpUntil([&] { return ListCell(list, 3, 2) == "3" && ListCell(list, 6, 2) == "2"; }, 30s))
        << ListCell(list, 3, 2);

    ResourceListTest::SelectItem(list, 2);
    rig.frame->OnCommand(1410); // the top button: 8
    ASSERT_EQ(rig.Port(2).ifbPriority, 8);

    // The next polls leave the pending edit as it is.
    const size_t polled = rig.emu.ReceivedFrames(kQueryPriorities).size();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(kQueryPriorities).size() > polled + 1; }, 20s));
    EXPECT_EQ(rig.Port(2).ifbPriority, 8);
    EXPECT_EQ(ListMarkerAt(list, 2, 0), ListMarker::Pending);

    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    const auto writes = rig.emu.AppliedWrites();
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const auto& w) {
        return w.code == kSetPriorities && WrittenPriority(w.data, 2) == 8;
    }));
    EXPECT_EQ(ListMarkerAt(list, 2, 0), 0);
}
