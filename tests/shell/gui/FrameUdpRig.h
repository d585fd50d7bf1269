#pragma once
// A real main frame connected to the intercom emulator over UDP on
// 127.0.0.1: its own settings tree, a document, short link timings, the
// setup-files and log folders in a temporary folder, and a pump of the
// window thread. The frame starts in FILE mode and goes ONLINE through its
// Connect command. Shared by the end-to-end tests of the ONLINE and SERVER
// commands.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "comm/MEROComm.h"
#include "comm/ReplyDispatcher.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "prefs/Preferences.h"
#include "setup/Intercom.h"
#include "shell/Profile.h"
#include "shell/gui/MainFrame.h"

struct FrameUdpRig {
    static constexpr const char* kUser = "Intercoms\\Default\\Users\\Default";

    explicit FrameUdpRig(const EmuHelloConfig& hello = {})
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        ResetHelloSequence();
        ProgramReplyFlags().extendedHello = false;
        ProgramReplyFlags().helloReceived = false;
        ProgramReplyFlags().loggedIn = false;
        emu.SetHello(hello);
        std::string error;
        started = emu.StartUdp(0, &error);
        EXPECT_TRUE(started) << error;
        document.CreateDocumentData(0);
    }
    ~FrameUdpRig()
    {
        frame.reset();
        CurrentPreferences() = AppPreferences();
        SetProfileRegistry(nullptr);
        CIntercom::Current() = CIntercom();
    }

    // Settings the tests change before the frame reads them.
    void Set(const std::string& group, const std::string& name, const std::string& value)
    {
        WriteProfileString(std::string(kUser) + "\\" + group, name, value);
    }

    // Builds the frame in FILE mode, opens its link to the emulator and
    // connects.
    bool Start()
    {
        const std::string section = IntercomSection("qorvix");
        WriteProfileString(section, "ConnectionType", "NET");
        WriteProfileString(section, "NetAddress", "127.0.0.1");
        WriteProfileString(section, "PartnerAddress", "");
        WriteProfileString(section, "ConnectToPartner", "N");
        Set("startup", "AutoConnectAtStart", "N");
        Set("startup", "AutoEnterServerMode", "N");
        // The emulator's capabilities differ from the profile's; the warning
        // that asks about them belongs to the link tests.
        Set("startup", "WarnOnCapabilities", "N");
        Set("directories", "SetupFilesDirectory", setupFolder.Path());
        Set("directories", "LogFilesDirectory", logFolder.Path());
        CurrentPreferences() = AppPreferences();
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&document);
        CommTimings timings;
        timings.period = std::chrono::milliseconds(200);
        timings.afterFinishStatus = std::chrono::milliseconds(1);
        frame->Comm()->SetTimings(timings);
        frame->Comm()->SetRemoteUdpPort(emu.Port());
        if (!started || !frame->OpenLink())
            return false;
        frame->StartTimers();
        // The first tick puts the frame into FILE mode; the link comes up.
        if (!PumpUntil([&] { return frame->AppMode() == kAppModeFile && frame->Comm()->IsOnline(); }))
            return false;
        frame->OnConnect();
        return Online();
    }

    static bool PumpUntil(const std::function<bool()>& pred,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (pred())
                return true;
            QThread::msleep(2);
        }
        return false;
    }
    static void PumpFor(std::chrono::milliseconds time) { PumpUntil([] { return false; }, time); }

    // ONLINE with the start-up requests over and nothing left to read.
    bool Online()
    {
        return PumpUntil([&] {
            return frame->AppMode() == kAppModeOnline && frame->Comm()->GetState() == kStateOnline &&
                   !frame->Comm()->IsStartup() && !frame->Comm()->HasPendingUploadRequests();
        }, std::chrono::seconds(60));
    }

    Registry registry;
    IntercomEmulator emu;
    bool started = false;
    CMEROeditDoc document;
    TempDir setupFolder;
    TempDir logFolder;
    std::unique_ptr<CMainFrame> frame;
};
