// The settings dialogs that read the intercom first, end to end over UDP on
// 127.0.0.1: a read left unanswered tells the operator so, and Ethernet
// Setup opens on the Ethernet answer even when the question which
// controller is active goes unanswered.

#include <gtest/gtest.h>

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

// The frame's wait clock moves a second on at every look, so a five-second
// wait for a silent intercom passes at once.
void HurryWaits(CMainFrame& frame)
{
    auto extra = std::make_shared<std::chrono::nanoseconds>(0);
    frame.SetPollClock([extra] {
        *extra += 1s;
        return std::chrono::steady_clock::now() + *extra;
    });
}

EmuHelloConfig CapabilityHello()
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    return hello;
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
    HurryWaits(*rig.frame);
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
        rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, ControlSlotCode(c.request)).Count(1000));
        rig.frame->OnCommand(c.command);
        rig.emu.ClearFaults();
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
    ASSERT_TRUE(rig.Start());
    HurryWaits(*rig.frame);
    ScriptedPrompt prompt;
    // Which controller is active is never answered.
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, ControlSlotCode(kRequestActiveController)).Count(1000));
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
    rig.emu.ClearFaults();
    EXPECT_TRUE(opened) << "the dialog opens on the Ethernet answer";
    EXPECT_FALSE(rig.emu.ReceivedFrames(ControlSlotCode(kRequestActiveController)).empty());
    EXPECT_FALSE(rig.emu.ReceivedFrames(ControlSlotCode(kRequestControllerNetwork)).empty())
        << "the Ethernet read is sent after the unanswered question";
    EXPECT_TRUE(prompt.asked.empty());
}

} // namespace
