#pragma once
// A real main frame connected to the intercom emulator over a
// pseudo-terminal: its own settings tree, a document, short link timings,
// and a pump of the window thread. The frame opens the link as start-up
// does. Shared by the frame's end-to-end tests (the link outcome and the
// ONLINE and SERVER commands).

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include "comm/MEROComm.h"
#include "comm/ReplyDispatcher.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "prefs/Preferences.h"
#include "setup/Intercom.h"
#include "shell/Profile.h"
#include "shell/gui/MainFrame.h"

struct FrameNetRig {
    explicit FrameNetRig(const EmuHelloConfig& hello = {}, EmuOptions options = {}) : emu(options)
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        ResetHelloSequence();
        ProgramReplyFlags().extendedHello = false;
        ProgramReplyFlags().helloReceived = false;
        ProgramReplyFlags().loggedIn = false;
        emu.SetHello(hello);
        std::string error;
        started = emu.StartPty(&error);
        EXPECT_TRUE(started) << error;
        document.CreateDocumentData(0);
    }
    ~FrameNetRig()
    {
        frame.reset();
        CurrentPreferences() = AppPreferences();
        SetProfileRegistry(nullptr);
    }

    // The connection settings of the current intercom profile: the pty.
    void WriteLinkSettings()
    {
        const std::string section = IntercomSection("qorvix");
        WriteProfileString(section, "ConnectionType", "");
        WriteProfileString(section, "ComPort", emu.SlavePath());
        WriteProfileString(section, "BaudRate", "38400");
    }

    // Builds the frame (the preferences are read from the settings now)
    // and opens its link as start-up does.
    bool Start()
    {
        WriteLinkSettings();
        // The emulator's capabilities differ from the profile's: only the
        // tests of that warning see it.
        WriteProfileString(CurrentUserKey() + "\\startup", "WarnOnCapabilities", warnOnCapabilities ? "Y" : "N");
        CurrentPreferences() = AppPreferences();
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&document);
        CommTimings timings;
        timings.period = std::chrono::milliseconds(200);
        timings.afterFinishStatus = std::chrono::milliseconds(1);
        frame->Comm()->SetTimings(timings);
        return started && frame->OpenLink();
    }

    // Runs the window thread until pred holds; false on time-out.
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
    static void PumpFor(std::chrono::milliseconds time)
    {
        PumpUntil([] { return false; }, time);
    }

    // ONLINE, the description applied and the start-up requests over.
    bool Online()
    {
        return PumpUntil([&] {
            return frame->AppMode() == kAppModeOnline && frame->Comm()->GetState() == kStateOnline &&
                   !frame->Comm()->IsStartup();
        });
    }

    Registry registry;
    IntercomEmulator emu;
    bool started = false;
    bool warnOnCapabilities = false;
    CMEROeditDoc document;
    std::unique_ptr<CMainFrame> frame;
};
