// An intercom that keeps alpha change counters (capability 58), over UDP on
// 127.0.0.1 against the emulator: the program asks for the counters when a
// hello's stamp differs from what it holds, reads the port alphas whose
// counter moved, and shows them; Refresh Alphas reads them all again.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "FrameFileScript.h"
#include "FrameUdpRig.h"
#include "ScriptedPrompt.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/SystemAlpha.h"
#include "keypanel/gui/KeypanelView.h"
#include "resources/gui/AlphasView.h"
#include "shell/gui/DlgIcomSizeConfirm.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunListCtrl.h"
#include "FrameIds.h"

namespace {

using namespace std::chrono_literals;

constexpr int kAlphaRead = 9;
constexpr int kCounterRead = 209;
constexpr int kCapAlphaCounters = 58;
constexpr int kAlphasView = 12;
constexpr int kAlphaRigPorts = 136;

// The intercom announces itself in versioned hellos, which carry the alpha
// stamps (the short hello's are always 0), and has its capabilities read.
EmuHelloConfig CounterHello()
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
    return hello;
}

std::string PortName(char prefix, int port)
{
    char text[8];
    std::snprintf(text, sizeof text, "%c%03d", prefix, port % 1000);
    return text;
}

struct CounterRig : FrameUdpRig {
    CounterRig() : FrameUdpRig(CounterHello())
    {
        emu.SetReply(93, EmuCapabilityReply({kCapAlphaCounters}));
        // The local intercom's port alphas are its names with the current
        // prefix; it holds no other alphas.
        emu.SetHandler(kAlphaRead, [this](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() < 5)
                return answer;
            const bool ports = d[0] == 0 && (d[1] >> 4) == 0;
            const int first = ((d[1] & 0x0F) << 8 | d[2]) + 1;
            const int last = std::min(first + ((d[3] & 0x03) << 8 | d[4]) - 1, kAlphaRigPorts);
            answer.data = {0, uint8_t(ports ? kAlphaRigPorts : 0)};
            for (int port = first; ports && port <= last; ++port) {
                const std::string name = PortName(prefix, port);
                answer.data.insert(answer.data.end(), name.begin(), name.end());
            }
            return answer;
        });
    }

    // The handler above reads this rig: the emulator stops before it goes.
    ~CounterRig()
    {
        frame.reset();
        emu.Stop();
    }

    std::string Alpha(int port)
    {
        const CSystemAlpha* alpha = document.FindAlphaObject(0, port, 0, 0);
        return alpha ? alpha->GetText(4, 0).RawBytes() : std::string();
    }
    bool HoldsNames(char p)
    {
        for (int port = 1; port <= kAlphaRigPorts; ++port)
            if (Alpha(port) != PortName(p, port))
                return false;
        return true;
    }
    size_t CounterReads() const { return emu.ReceivedFrames(kCounterRead).size(); }
    // The alpha reads received, as (matrix, kind).
    std::vector<std::pair<int, int>> AlphaLists() const
    {
        std::vector<std::pair<int, int>> lists;
        for (const EmuFrame& f : emu.ReceivedFrames(kAlphaRead))
            if (f.data.size() >= 5)
                lists.push_back({f.data[0], f.data[1] >> 4});
        return lists;
    }
    // Lets the intercom answer a few more polls.
    bool MoreHellos(int n)
    {
        const int seen = emu.Stats().hellos;
        return PumpUntil([&] { return emu.Stats().hellos >= seen + n; }, 20s);
    }
    // The intercom's names change under the prefix, and so does the counter
    // of its port alphas (alpha set 1) and the stamp that announces it.
    void RenamePorts(char p, uint16_t counter)
    {
        prefix = p;
        emu.WithStore([counter](EmuSetupStore& store) { store.AlphaCounters().Set(1, 0, 0, counter); });
        EmuHelloConfig hello = emu.Hello();
        hello.alphaStamps[0] = counter;
        emu.SetHello(hello);
    }

    std::atomic<char> prefix{'P'};
};

} // namespace

TEST(FrameAlphaCountersNet, ChangedCountersBringTheIntercomsNames)
{
    CounterRig rig;
    ASSERT_TRUE(rig.Start());

    // Nothing held after the connection: the stamps of 0 ask for the
    // counters of the alpha size in use, and the port alphas are read.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.HoldsNames('P'); }, 30s)) << rig.Alpha(5);
    ASSERT_GE(rig.CounterReads(), 1u);
    EXPECT_EQ(rig.emu.ReceivedFrames(kCounterRead).front().data, (std::vector<uint8_t>{1, 0, 0, 0, 21}))
        << "alpha set 1, the local intercom and 20 matrices";
    rig.frame->show();
    rig.frame->OpenView(kAlphasView, 0);
    auto* view = qobject_cast<CAlphasView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    const auto shown = [&list](int port) { return list.GetCellText(list.FindRowByKey(port - 1), 1); };
    EXPECT_EQ(shown(5), "P005");
    EXPECT_EQ(shown(136), "P136");

    // The same stamp again: nothing more is asked. (A poll goes out only
    // once every read is done.)
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->Comm()->HasPendingUploadRequests(); }));
    ASSERT_TRUE(rig.MoreHellos(1));
    rig.emu.ClearReceived();
    ASSERT_TRUE(rig.MoreHellos(3));
    EXPECT_EQ(rig.CounterReads(), 0u);
    EXPECT_TRUE(rig.AlphaLists().empty());

    // The intercom's names change: the stamp moves, the counters are asked
    // again and only the port alphas are read.
    rig.RenamePorts('Q', 1);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.HoldsNames('Q'); }, 30s)) << rig.Alpha(5);
    EXPECT_GE(rig.CounterReads(), 1u);
    for (const auto& [matrix, kind] : rig.AlphaLists())
        EXPECT_TRUE(matrix == 0 && kind == 0) << matrix << "/" << kind;
    ASSERT_TRUE(rig.PumpUntil([&] { return shown(5) == "Q005" && shown(136) == "Q136"; })) << shown(5);
}

TEST(FrameAlphaCountersNet, RefreshAlphasReadsEveryListAgain)
{
    CounterRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.HoldsNames('P'); }, 30s));
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->Comm()->HasPendingUploadRequests(); }));
    ASSERT_TRUE(rig.MoreHellos(1));

    // Renamed in the intercom without its counters moving: only a refresh
    // finds out.
    rig.prefix = 'R';
    rig.emu.ClearReceived();
    ASSERT_TRUE(rig.MoreHellos(2));
    EXPECT_EQ(rig.Alpha(5), "P005");
    rig.frame->OnCommand(kCmdRefreshAlphas);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.HoldsNames('R'); }, 30s)) << rig.Alpha(5);
    EXPECT_GE(rig.CounterReads(), 1u);
}


// The keypanel view lists the ports by their alphas. Each connection reads
// the intercom's names through the counters; the full refresh ends only once
// they are read, and its end refills the list. Between connections the
// operator goes back to a default setup, whose names are the program's own,
// and connects again with the view still open.
TEST(FrameAlphaCountersNet, EveryConnectionListsTheIntercomsNamesInTheKeypanelView)
{
    CounterRig rig;
    ScriptedPrompt prompt;
    const auto view = [&] { return qobject_cast<CKeypanelView*>(rig.frame->ActiveView()); };
    // Every row of the view's port list ends with the port's name.
    const auto listed = [&](char p) {
        const CZunComboBoxEx* combo = view() ? view()->PortCombo() : nullptr;
        if (!combo || combo->count() != kAlphaRigPorts)
            return false;
        for (int i = 0; i < combo->count(); ++i)
            if (!combo->itemText(i).endsWith(QString::fromStdString(PortName(p, combo->GetItemValue(i)))))
                return false;
        return true;
    };
    const auto firstRow = [&] { return view() ? view()->PortCombo()->itemText(0).toStdString() : "<no view>"; };
    ASSERT_TRUE(rig.Start([&] {
        rig.frame->show();
        rig.frame->OpenView(kViewKindKeypanel, 1);
    }));
    for (int connection = 1; connection <= 3; ++connection) {
        SCOPED_TRACE(connection);
        if (connection > 1) {
            prompt.Answer(AnswerOk); // "You are about to exit ONLINE mode ..."
            // The intercom's sizes differ from the profile's: kept.
            ModalScript sizes;
            sizes.Accept<CDlgIcomSizeConfirm>();
            rig.frame->OnCommand(kCmdFileNew);
            ASSERT_EQ(rig.frame->AppMode(), kAppModeFile);
            ASSERT_TRUE(rig.PumpUntil([&] { return listed('N'); })) << firstRow();
            rig.frame->OnConnect();
        }
        // The refresh, once under way, ends only after the names are read.
        bool begun = false, endedBeforeTheNames = false;
        ASSERT_TRUE(rig.PumpUntil([&] {
            const bool names = rig.HoldsNames('P'), refreshing = rig.frame->IsRefreshInProgress();
            begun |= refreshing;
            endedBeforeTheNames |= begun && !refreshing && !names;
            return names && !refreshing;
        }, 30s)) << rig.Alpha(5);
        EXPECT_FALSE(endedBeforeTheNames);
        EXPECT_TRUE(rig.PumpUntil([&] { return listed('P'); })) << firstRow();
    }
}
