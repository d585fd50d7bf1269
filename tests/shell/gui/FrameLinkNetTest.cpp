// The frame against the intercom emulator over a real pseudo-terminal: a
// start with auto-connect goes ONLINE; a device the program refuses ends
// the launch in FILE mode with its reason shown once per attempt; an
// intercom that falls silent brings up the status dialog; refused messages
// during a bulk send ask abort, retry or ignore; another intercom's name and
// another configuration; the lamps; a frame destroyed with its link open;
// a box that a reply raises inside a wait leaves the link going on; the
// exclusive control question holds it and takes no reply; and the
// connection-lost dialog of a refused hello still watches the link.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "ScopedRestore.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "FrameMenu.h"
#include "ScriptedPrompt.h"
#include "WindowShownWatch.h"
#include "TempDir.h"
#include "comm/MEROSendAll.h"
#include "comm/gui/ExclCtlRetry.h"
#include "comm/gui/DlgSendProgress.h"
#include "devices/SNMPSettings.h"
#include "devices/gui/DlgIcomStatus.h"
#include "emulator/EmuSeededSetup.h"
#include "model/Port.h"
#include "shell/ErrorReport.h"
#include "shell/gui/DlgWarnCapabilities.h"
#include "shell/gui/DlgWarnIcomConfigChange.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/MessageBoxPrompt.h"
#include "platform/WindowMessages.h"
#include "ui/gui/WaitPump.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunStatusBar.h"

namespace {

using namespace std::chrono_literals;

TEST(FrameLinkNet, AutoConnectGoesOnline)
{
    FrameNetRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.frame->AppMode(), kAppModeLaunching);
    ASSERT_TRUE(rig.Online());
    EXPECT_FALSE(rig.frame->IsView());
    EXPECT_NE(rig.frame->windowTitle().toStdString().find("ONLINE"), std::string::npos);
    // The full refresh ends: nothing left to read, and the status pane no
    // longer says it is uploading.
    EXPECT_TRUE(FrameNetRig::PumpUntil([&] {
        return !rig.frame->Comm()->HasPendingUploadRequests() &&
               rig.frame->StatusBar().GetPaneText(0).toStdString() != "Uploading Alphas...";
    }, 60s));
    // The lamps follow the traffic.
    EXPECT_TRUE(FrameNetRig::PumpUntil([&] {
        return rig.frame->StatusBar().IsTransmitLamp() || rig.frame->StatusBar().IsReceiveLamp();
    }, 10s)) << "the lamps of the status bar were never lit";
    EXPECT_TRUE(prompt.asked.empty());
}

TEST(FrameLinkNet, RefusedDeviceEndsTheLaunchOncePerAttempt)
{
    struct Case {
        const char* name;
        std::function<void(EmuHelloConfig&)> hello;
        const char* text;
    };
    const Case cases[] = {
        {"not an intercom", [](EmuHelloConfig& h) { h.rn9xMarker = 1; },
         "The device is not an intercom, entering FILE mode."},
        {"slave controller", [](EmuHelloConfig& h) { h.numPorts = 0; },
         "The device is a slave controller.  Please connect to the master controller."},
        // A hello with more than the program can hold.
        {"more frames than the program holds", [](EmuHelloConfig& h) { h.numFrames = 9; },
         "Qorvix cannot communicate with the connected device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmuHelloConfig hello;
        c.hello(hello);
        FrameNetRig rig(hello);
        ScriptedPrompt prompt;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return rig.frame->AppMode() == kAppModeFile; }));
        // The link keeps its hellos coming; the attempt says it once.
        ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return rig.emu.Stats().hellos >= 3; }, 10s));
        FrameNetRig::PumpFor(300ms);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, c.text);
        // A new attempt tells it again.
        rig.frame->ResetLinkAttempt();
        rig.frame->Mode().appMode = kAppModeGoingOnline;
        ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return rig.frame->AppMode() == kAppModeFile; }));
        FrameNetRig::PumpFor(300ms);
        ASSERT_EQ(prompt.asked.size(), 2u);
        EXPECT_EQ(prompt.asked[1].text, c.text);
    }
}

TEST(FrameLinkNet, SilentIntercomEndsInFileModeWhenTheOperatorGivesUp)
{
    FrameNetRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    rig.frame->History().PushHistory(CContext());
    bool asked = false;
    WhenModal([&](QWidget* window) {
        auto* status = qobject_cast<CDlgIcomStatus*>(window);
        ASSERT_NE(status, nullptr);
        asked = true;
        status->CancelButton()->click();
    });
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return rig.frame->AppMode() == kAppModeFile; }, 60s));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(rig.frame->History().Back().IsEmpty());
    EXPECT_FALSE(rig.frame->Comm()->AreManagersBuilt());
    EXPECT_NE(rig.frame->windowTitle().toStdString().find("Untitled"), std::string::npos);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST(FrameLinkNet, RefusalsDuringABulkSendAskAbortRetryIgnore)
{
    FrameNetRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return !rig.frame->Comm()->HasPendingUploadRequests(); }, 60s));

    rig.document.m_ports.Get(2)->ifbPriorityChanged = 1;
    rig.document.m_ports.Get(2)->SetModified();
    WriteContext context;
    context.intercom = &CIntercom::Current();
    context.document = &rig.document;
    CMEROSendAll walk(context);
    walk.Reset();
    CMessage first;
    ASSERT_TRUE(walk.GetNextMessage(first));
    // Every repeat is refused: after fifty the operator is asked.
    rig.emu.AddFault(EmuFault(EmuFaultKind::Nak, first.code).Count(1000));

    CDlgSendProgress dialog(*rig.frame->Comm(), context, rig.frame.get());
    rig.frame->SetProgressWindow(&dialog);
    std::string question;
    WhenModal([&](QWidget* window) {
        auto* ari = qobject_cast<CTimedARIDlg*>(window);
        ASSERT_NE(ari, nullptr);
        for (QLabel* label : ari->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("NAK")))
                question = label->text().toStdString();
        ari->Button(CTimedARIDlg::kIdAbort)->click();
    });
    dialog.show();
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return dialog.OkButton()->isVisible(); }, 60s));
    char expected[64];
    std::snprintf(expected, sizeof expected, "NAK occurred in message type %.3x.", unsigned(first.code));
    EXPECT_EQ(question, expected);
    EXPECT_GE(rig.emu.ReceivedFrames(first.code).size(), 51u);
    EXPECT_TRUE(rig.document.HasPendingChanges());
    EXPECT_TRUE(rig.emu.AppliedWrites().empty());
    rig.frame->SetProgressWindow(nullptr);
    dialog.accept();
}

// Connect from a MERO description to a VIRN intercom: the first accepted
// hello makes the intercom's description current, family and all; the
// family pane reads "VIRN" and the ports follow the VIRN layout.
TEST(FrameLinkNet, TheFirstAcceptedHelloBringsTheIntercomsFamily)
{
    constexpr int kPaneFamily = 11;
    EmuHelloConfig hello;
    hello.numCardSlots = 0;
    FrameNetRig rig(hello);
    ScriptedPrompt prompt;
    ASSERT_EQ(CIntercom::Current().isMero, 1);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    const CIntercom& icom = CIntercom::Current();
    EXPECT_EQ((std::array{icom.isVirn, icom.isMero, icom.isRn9x, icom.isMeroSlave, icom.isDalvex}),
              (std::array<int32_t, 5>{1, 0, 0, 0, 0}));
    EXPECT_EQ(rig.frame->StatusBar().GetPaneText(kPaneFamily).toStdString(), "VIRN");
    // No card slots; the channel of a port is its place in its block of 8.
    EXPECT_EQ(icom.SlotsPerFrame(), 0);
    EXPECT_EQ(icom.ChannelOfPort(9), 1);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST(FrameLinkNet, AnotherIntercomsNameDropsToFileMode)
{
    // The name comes with the versioned hello.
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloExtended;
    hello.name = "OTHR";
    FrameNetRig rig(hello);
    ScriptedPrompt prompt;
    ASSERT_TRUE(SetCurrentIntercom("STUDIO"));
    const AtScopeEnd intercomBack([] { SetCurrentIntercom("Default"); });
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return !prompt.asked.empty(); }));
    EXPECT_EQ(prompt.asked[0].text.rfind("Qorvix is configured to communicate with an intercom named 'STUDIO'.\n"
                                         "However the contacted intercom reports its name as 'OTHR'.",
                                         0),
              0u) << prompt.asked[0].text;
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);
    EXPECT_EQ(rig.frame->AppMode(), kAppModeFile);
}

TEST(FrameLinkNet, OtherConfigurationWarnsAndReadsAgain)
{
    // Capabilities differ from the profile's defaults.
    EmuHelloConfig hello;
    hello.numIFBs = 40;
    FrameNetRig rig(hello);
    ScriptedPrompt prompt;
    int capabilityWarnings = 0;
    WhenModal([&](QWidget* window) {
        auto* caps = qobject_cast<CDlgWarnCapabilities*>(window);
        ASSERT_NE(caps, nullptr);
        ++capabilityWarnings;
        caps->OkButton()->click();
    });
    rig.warnOnCapabilities = true;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return capabilityWarnings == 1; }));
    CIntercom saved;
    saved.LoadFromRegistry();
    EXPECT_EQ(saved.numIFBs, 40);

    // Resized while connected.
    int changeWarnings = 0;
    WhenModal([&](QWidget* window) {
        auto* change = qobject_cast<CDlgWarnIcomConfigChange*>(window);
        ASSERT_NE(change, nullptr);
        ++changeWarnings;
        change->OkButton()->click();
    });
    hello.numIFBs = 48;
    rig.emu.SetHello(hello);
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return changeWarnings == 1; }, 60s));
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return CIntercom::Current().numIFBs == 48; }));
    saved.LoadFromRegistry();
    EXPECT_EQ(saved.numIFBs, 48);
    EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline);
}

// Two intercoms answer at one address in turn, of 40 and of 48 IFBs: the
// hellos go on under "Configuration Change", each differing from the one
// before, and no second box opens over the first. After OK the description
// in use (and the one made the default) is the last one the hellos
// brought; a later difference opens the box again.
TEST(FrameLinkNet, OneConfigurationChangeAtATime)
{
    EmuHelloConfig first;
    first.numIFBs = 40;
    EmuHelloConfig second = first;
    second.numIFBs = 48;
    FrameNetRig rig(first);
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    ASSERT_EQ(CIntercom::Current().numIFBs, 40);

    const auto openBoxes = [] {
        int open = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            open += qobject_cast<CDlgWarnIcomConfigChange*>(window) && window->isVisible();
        return open;
    };
    const auto moreHellos = [&rig](int n) {
        const int seen = rig.emu.Stats().hellos;
        return FrameNetRig::PumpUntil([&] { return rig.emu.Stats().hellos >= seen + n; });
    };
    int boxes = 0;
    int mostOpen = 0;
    bool alternated = false;
    WindowShownWatch watch([&] {
        auto* box = qobject_cast<CDlgWarnIcomConfigChange*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("counted").toBool())
            return;
        box->setProperty("counted", true);
        mostOpen = std::max(mostOpen, openBoxes());
        if (++boxes == 1) {
            // The intercoms take turns while the box is up, the second last.
            for (const EmuHelloConfig* hello : {&first, &second, &first, &second}) {
                rig.emu.SetHello(*hello);
                if (!moreHellos(3))
                    break;
            }
            alternated = FrameNetRig::PumpUntil([] { return CIntercom::Current().numIFBs == 48; });
            mostOpen = std::max(mostOpen, openBoxes());
        }
        box->OkButton()->click();
    });
    rig.emu.SetHello(second);
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return alternated && openBoxes() == 0; }, 60s));
    EXPECT_EQ(mostOpen, 1) << "a box opened over the box";
    ASSERT_TRUE(moreHellos(3));
    ASSERT_EQ(boxes, 1);
    EXPECT_EQ(CIntercom::Current().numIFBs, 48);
    CIntercom saved;
    saved.LoadFromRegistry();
    EXPECT_EQ(saved.numIFBs, 48);

    rig.emu.SetHello(first);
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return boxes == 2 && openBoxes() == 0; }, 60s));
    EXPECT_EQ(CIntercom::Current().numIFBs, 40);
    EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline);
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
}

// A box raised while a reply is handled never holds the link. A wait takes
// the link's replies as it pumps; here it takes an intercom log line that
// cannot be written. The box that says so comes once the line's handling is
// over: while it is up the wait's own request goes out and is answered, the
// hellos go on, and a link that fails meanwhile opens "Connection Status",
// which sees the link come back. The box is shown once in the run, and the
// wait ends with its answer once it is dismissed.
TEST(FrameLinkNet, ABoxOfAReplyLeavesTheLinkGoingOn)
{
    constexpr int kCmdSNMPConfiguration = 33051;
    constexpr int kCapSNMP = 91;
    constexpr int kSlotSNMPSettings = 35;
    constexpr int kCodeSNMPSettings = 262;
    constexpr int kCodeLogLine = 70;

    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    FrameNetRig rig(hello);
    ScriptedPrompt prompt;
    rig.emu.SetReply(93, EmuCapabilityReply({kCapSNMP}));
    std::vector<uint8_t> snmp(CSNMPSettings::kBlockSize);
    CSNMPSettings().Encode(snmp, true);
    rig.emu.SetReply(kCodeSNMPSettings, snmp);
    // A plain file stands where the log folder should be.
    TempDir folder;
    const std::string notAFolder = folder.File("logs");
    std::ofstream(notAFolder) << "not a folder";
    WriteProfileString(CurrentUserKey() + "\\directories", "LogFilesDirectory", notAFolder);

    // The intercom's log line: once armed, the emulator holds its answer
    // until the test lets it go.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool armed = false, asked = false, go = false;
    };
    const auto gate = std::make_shared<Gate>();
    // However the test ends, the emulator is not left waiting.
    AtScopeEnd release([gate] {
        {
            std::lock_guard hold(gate->lock);
            gate->go = true;
        }
        gate->changed.notify_all();
    });
    rig.emu.SetHandler(kCodeLogLine, [gate](EmuSetupStore&, const EmuFrame&) {
        std::vector<uint8_t> reply(73, 0);
        std::unique_lock hold(gate->lock);
        if (gate->armed) {
            gate->asked = true;
            gate->changed.notify_all();
            gate->changed.wait_for(hold, 30s, [&] { return gate->go; });
            const std::string line = "991231 23:59 card 4 restarted";
            reply[0] = 1;
            std::copy(line.begin(), line.end(), reply.begin() + 1);
        }
        return EmuAnswer{reply};
    });
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return rig.frame->IsCommandAvailable(kCmdSNMPConfiguration); }));
    QAction* const snmpItem = MenuAction(*rig.frame, kCmdSNMPConfiguration);
    ASSERT_NE(snmpItem, nullptr);
    CMEROComm& link = *rig.frame->Comm();

    // The hellos announce log lines; the link asks for the line.
    {
        std::lock_guard hold(gate->lock);
        gate->armed = true;
    }
    rig.emu.SetHelloStatus(kEmuHelloLogLines);
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] {
        std::lock_guard hold(gate->lock);
        return gate->asked;
    }));
    // The line arrives while the window thread takes nothing, so its notice
    // stays queued.
    release.Now();
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (link.ReceivedCount() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(link.ReceivedCount(), 1u);

    // The operator chooses Configure SNMP: the command waits for the
    // intercom's settings, and the wait's first slice takes the line.
    MessageBoxPrompt boxes(rig.frame.get());
    UserPrompt* const scripted = SetCurrentPrompt(&boxes);
    const AtScopeEnd promptBack([scripted] { SetCurrentPrompt(scripted); });
    int boxesShown = 0;
    bool settingsShown = false;
    std::vector<int> states;
    std::optional<ModalWatchScope> settings;
    const ModalWatchScope box(WhenModal([&](QWidget* window) {
        auto* message = qobject_cast<CMessageBoxEx*>(window);
        ASSERT_NE(message, nullptr);
        ++boxesShown;
        EXPECT_TRUE(message->TextLabel()->text().startsWith(QStringLiteral("Could not write to log file:")))
            << message->TextLabel()->text().toStdString();
        // The wait's request goes out and its answer is handled; the hellos
        // go on.
        EXPECT_TRUE(FrameNetRig::PumpUntil([&] { return link.IsAnswered(kSlotSNMPSettings); }))
            << "the wait's request was not answered";
        const int hellos = rig.emu.Stats().hellos;
        EXPECT_TRUE(FrameNetRig::PumpUntil([&] { return rig.emu.Stats().hellos >= hellos + 2; }))
            << "the hellos stopped";
        // The intercom falls silent: the link gives up and "Connection
        // Status" opens over the box; the intercom answers again, and the
        // dialog says the link is back.
        WindowShownWatch lost([&] {
            auto* status = qobject_cast<CDlgIcomStatus*>(QApplication::activeModalWidget());
            if (!status || !status->isVisible() || !states.empty())
                return;
            states.push_back(status->State());
            rig.emu.ClearFaults();
            EXPECT_TRUE(
                FrameNetRig::PumpUntil([&] { return status->State() == CDlgIcomStatus::kStateRestored; }, 60s));
            states.push_back(status->State());
            status->OkButton()->click();
        });
        rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
        EXPECT_TRUE(FrameNetRig::PumpUntil(
            [&] { return states.size() == 2 && QApplication::activeModalWidget() == message; }, 60s));
        rig.emu.ClearFaults();
        settings.emplace(WhenModal([&](QWidget* shown) {
            settingsShown = true;
            if (auto* dialog = qobject_cast<QDialog*>(shown))
                dialog->reject();
        }));
        message->Button(MsgBox::kIdOk)->click();
    }));
    snmpItem->trigger();
    EXPECT_EQ(boxesShown, 1) << "the write failure is told once";
    EXPECT_EQ(states, (std::vector<int>{CDlgIcomStatus::kStateLost, CDlgIcomStatus::kStateRestored}));
    EXPECT_TRUE(settingsShown) << "the wait's answer came";
    EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline);
}

// One reply is handled at a time. Whether to ask again for exclusive
// control is asked while the intercom's refusal is handled, and the
// transfer waits for the answer, so the link stays held while the question
// is up. Replies asked for inside it (a notice its loop delivers, a wait's
// slice) take nothing: a reply waiting then stays waiting, nothing new goes
// out and the replies-pending flag stays set. No reply can come while one
// is handled, so the test puts one where the link puts the intercom's
// answers: the grant of control, which taken would let the transfer go on.
// A lost link's notice, the intercom's file request and an error report
// delivered there start nothing that watches the link or waits for an OK:
// "Connection Status" (it could never see the link come back) opens once
// the question is answered, and sees the link up; the request is fetched
// and the error told then. Retry: the waiting reply is taken in order,
// control is asked for again and the change reaches the intercom.
TEST(FrameLinkNet, TheExclusiveControlQuestionTakesNoReply)
{
    constexpr int kCmdSendChanges = 32825;
    constexpr int kCodeTakeControl = 46;
    constexpr uint32_t kMsgFileRequest = 0x841D;
    constexpr int kSlotFileRequest = 6;
    constexpr int kCodeFileRequest = 132;
    constexpr int kCapFileRequests = 22;
    constexpr int kErrorKindLookupAlphas = 11;
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    FrameNetRig rig(hello);
    rig.emu.SetReply(93, EmuCapabilityReply({kCapFileRequests}));
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] {
        return !rig.frame->Comm()->HasPendingUploadRequests() && rig.frame->HasCapability(kCapFileRequests);
    }, 60s));
    CurrentPreferences().general.PreviewChangesOnSend = false;
    CurrentPreferences().advanced.EnableServerModeSupport = true;
    CMEROComm& link = *rig.frame->Comm();
    rig.document.m_ports.Get(2)->ifbPriorityChanged = 1;
    rig.document.m_ports.Get(2)->SetModified();
    ASSERT_TRUE(rig.document.HasPendingChanges());
    rig.emu.DenyExclusiveControl(1);

    bool asked = false;
    bool questionOpen = false;
    bool statusShown = false;
    bool statusOverQuestion = false;
    WindowShownWatch status([&] {
        auto* lost = qobject_cast<CDlgIcomStatus*>(QApplication::activeModalWidget());
        if (!lost || !lost->isVisible() || statusShown)
            return;
        statusShown = true;
        statusOverQuestion = questionOpen;
        if (questionOpen) {
            // The link is held: it can never come back here. Ended so that
            // the failing run goes on.
            lost->done(QDialog::Accepted);
            return;
        }
        EXPECT_TRUE(FrameNetRig::PumpUntil([&] { return lost->State() == CDlgIcomStatus::kStateRestored; }));
        lost->OkButton()->click();
    });
    bool errorShown = false;
    bool errorOverQuestion = false;
    WindowShownWatch error([&] {
        auto* box = qobject_cast<CMessageBoxEx*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || errorShown)
            return;
        errorShown = true;
        errorOverQuestion = questionOpen;
        box->Button(MsgBox::kIdOk)->click();
    });
    WindowShownWatch question([&] {
        auto* retry = qobject_cast<CExclCtlRetry*>(QApplication::activeModalWidget());
        if (!retry || !retry->isVisible() || asked)
            return;
        asked = true;
        questionOpen = true;
        const size_t sentBefore = rig.emu.Received().size();
        CMessage request;
        request.code = kCodeTakeControl;
        CMessage grant;
        grant.code = kCodeTakeControl;
        link.QueueReceived(CDualMessage(request, grant));
        rig.frame->Target().Post(Msg::ReplyWaiting, 0, 0);
        rig.frame->Target().Post(Msg::LinkRefused, 0, 0);
        rig.frame->Target().Post(kMsgFileRequest, 0, 1);
        rig.frame->ReportError(kErrorKindLookupAlphas, RestrictedErrorText(kErrorKindLookupAlphas));
        PumpWaitSlice();
        EXPECT_FALSE(FrameNetRig::PumpUntil([&] { return rig.emu.Received().size() > sentBefore; }, 1s))
            << "something new went out";
        EXPECT_TRUE(link.AreRepliesPending());
        EXPECT_EQ(link.ReceivedCount(), 1u) << "the waiting reply was taken";
        EXPECT_EQ(link.GetState(), kStateAwaitControl) << "another reply was handled";
        EXPECT_FALSE(link.ReplyServices().IsControlRequestPending(kSlotFileRequest)) << "the file request was taken up";
        questionOpen = false;
        retry->RetryButton()->click();
    });
    QAction* const send = MenuAction(*rig.frame, kCmdSendChanges);
    ASSERT_NE(send, nullptr);
    rig.frame->UpdateCommands();
    ASSERT_TRUE(send->isEnabled());
    send->trigger();
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return !rig.document.HasPendingChanges(); }, 60s));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(FrameNetRig::PumpUntil([&] { return statusShown && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(statusOverQuestion) << "Connection Status opened inside the question";
    EXPECT_TRUE(FrameNetRig::PumpUntil([&] { return !rig.emu.ReceivedFrames(kCodeFileRequest).empty(); }))
        << "the file request was never fetched";
    EXPECT_TRUE(FrameNetRig::PumpUntil([&] { return errorShown && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(errorOverQuestion) << "the error was told inside the question";
    EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline);
    EXPECT_EQ(link.ReceivedCount(), 0u);
    EXPECT_EQ(rig.emu.ReceivedFrames(kCodeTakeControl).size(), 2u);
    EXPECT_FALSE(rig.emu.AppliedWrites().empty());
    EXPECT_TRUE(prompt.asked.empty()) << (prompt.asked.empty() ? "" : prompt.asked[0].text);
}

// A hello that refuses the device while ONLINE opens the connection-lost
// dialog. It opens once that reply's handling is over, so the replies it
// watches are handled while it is open: when the intercom answers as itself
// again, the dialog says the link is back.
TEST(FrameLinkNet, LostDialogOfARefusedHelloSeesTheLinkComeBack)
{
    FrameNetRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    const EmuHelloConfig itself = rig.emu.Hello();
    std::vector<int> states;
    const ModalWatchScope lost(WhenModal([&](QWidget* window) {
        auto* status = qobject_cast<CDlgIcomStatus*>(window);
        ASSERT_NE(status, nullptr);
        states.push_back(status->State());
        rig.emu.SetHello(itself);
        EXPECT_TRUE(FrameNetRig::PumpUntil([&] { return status->State() == CDlgIcomStatus::kStateRestored; }));
        states.push_back(status->State());
        status->OkButton()->click();
    }));
    EmuHelloConfig other = itself;
    other.rn9xMarker = 1; // not an intercom
    rig.emu.SetHello(other);
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return lost.Watch().Acted() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(states, (std::vector<int>{CDlgIcomStatus::kStateLost, CDlgIcomStatus::kStateRestored}));
    EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline);
    EXPECT_TRUE(rig.frame->IsLinkUp());
}

TEST(FrameLinkNet, DestroyedFrameClosesItsLink)
{
    FrameNetRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    const int before = rig.emu.Stats().disconnects;
    rig.frame.reset();
    EXPECT_TRUE(rig.emu.WaitUntil([&] { return rig.emu.Stats().disconnects > before; }, 5s));
}

} // namespace
