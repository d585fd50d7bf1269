// The settings dialogs that read the intercom first, end to end over UDP on
// 127.0.0.1: a read left unanswered tells the operator so, and Ethernet
// Setup opens on the Ethernet answer even when the question which
// controller is active goes unanswered.

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDialog>

#include "FrameUdpRig.h"
#include "WindowShownWatch.h"
#include "ScriptedPrompt.h"
#include "comm/RequestMgrTable.h"
#include "devices/gui/DlgIPConfig.h"
#include "emulator/EmuSeededSetup.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdEthernetSetup = 32984;
constexpr int kCmdSNMPConfiguration = 33051;
constexpr int kCmdAuthConfiguration = 33030;
constexpr int kRequestActiveController = 2;
constexpr int kRequestControllerNetwork = 26;
constexpr int kRequestSNMPSettings = 35;
constexpr int kRequestReadAuthTable = 30;
constexpr const char* kUnanswered = "The intercom did not answer in time, so its settings cannot be shown.";

// Once sent() holds, the frame's wait clock moves a second on at every look
// until it is `ahead` in front of the real one: the five-second wait for the
// silent intercom passes at once, later waits take real time. The clock
// never runs backwards.
void HurryOneWait(CMainFrame& frame, std::function<bool()> sent, std::chrono::seconds ahead = 6s)
{
    auto extra = std::make_shared<std::chrono::nanoseconds>(0);
    frame.SetPollClock([extra, sent = std::move(sent), ahead] {
        if (*extra < ahead && sent())
            *extra += 1s;
        return std::chrono::steady_clock::now() + *extra;
    });
}

TEST(FrameUnansweredReadsNet, AnUnansweredReadSaysSo)
{
    struct Case {
        const char* name;
        int command;
        int request;
    };
    const Case cases[] = {
        {"Ethernet Setup", kCmdEthernetSetup, kRequestControllerNetwork},
        {"SNMP Configuration", kCmdSNMPConfiguration, kRequestSNMPSettings},
        {"Authentication Configuration", kCmdAuthConfiguration, kRequestReadAuthTable},
    };
    FrameUdpRig rig(CapabilityHello());
    rig.emu.SetReply(93, EmuCapabilityReply({1, 68, 86, 91}));
    ASSERT_TRUE(rig.Start());
    int dropped = 0;
    // A dialog that opens anyway is closed and counted.
    int opened = 0;
    WindowShownWatch close([&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++opened;
            dialog->reject();
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig.frame->IsCommandAvailable(c.command));
        ScriptedPrompt prompt;
        dropped = ControlSlotCode(c.request);
        rig.emu.ClearReceived();
        rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, dropped).Count(1000));
        HurryOneWait(*rig.frame, [&] { return !rig.emu.ReceivedFrames(dropped).empty(); });
        rig.frame->OnCommand(c.command);
        rig.emu.ClearFaults();
        EXPECT_FALSE(rig.emu.ReceivedFrames(dropped).empty()) << "the read was sent";
        EXPECT_EQ(opened, 0) << "no dialog without the intercom's values";
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text.rfind(kUnanswered, 0), 0u) << prompt.asked[0].text;
        EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
    }
}

TEST(FrameUnansweredReadsNet, EthernetSetupOpensOnTheEthernetAnswerAlone)
{
    FrameUdpRig rig(CapabilityHello());
    rig.emu.SetReply(93, EmuCapabilityReply({1, 2, 68, 69}));
    // Both controllers answer, each with DHCP off and no addresses.
    std::vector<uint8_t> controllers(1 + 2 * 21, 0);
    controllers[0] = 3;
    rig.emu.SetReply(ControlSlotCode(kRequestControllerNetwork), controllers);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return rig.frame->IsCommandAvailable(kCmdEthernetSetup); }));
    // Only the wait for the unanswered question is cut short.
    const int active = ControlSlotCode(kRequestActiveController);
    const int ethernet = ControlSlotCode(kRequestControllerNetwork);
    HurryOneWait(*rig.frame, [&] { return !rig.emu.ReceivedFrames(active).empty(); });
    ScriptedPrompt prompt;
    // The intercom replies to the question which controller is active
    // without telling it: the question stays unanswered.
    rig.emu.SetReply(active, {});
    rig.emu.ClearReceived();
    bool opened = false;
    WindowShownWatch close([&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        opened = opened || qobject_cast<CDlgIPConfig*>(dialog) != nullptr;
        dialog->reject();
    });
    rig.frame->OnCommand(kCmdEthernetSetup);
    EXPECT_TRUE(opened) << "the dialog opens on the Ethernet answer";
    EXPECT_FALSE(rig.emu.ReceivedFrames(active).empty());
    EXPECT_FALSE(rig.emu.ReceivedFrames(ethernet).empty())
        << "the Ethernet read is sent after the unanswered question";
    EXPECT_TRUE(prompt.asked.empty());
}

} // namespace
