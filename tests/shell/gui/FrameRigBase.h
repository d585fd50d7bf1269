#pragma once
// What the frame's end-to-end rigs share: their own settings tree, the
// intercom emulator with a hello of the test's choosing, the profile's MERO
// description, a document, the frame once built with short link timings, a
// pump of the window thread, and SERVER mode switched from the menu. The pty
// rig and the UDP rig start the emulator and the frame their own way.

#include <chrono>
#include <functional>
#include <memory>

#include "EventPump.h"
#include "FrameMenu.h"
#include "LinkGlobals.h"
#include "comm/MEROComm.h"
#include "comm/ReplyDispatcher.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "shell/LinkOutcome.h"
#include "shell/gui/MainFrame.h"

struct FrameRigBase {
    explicit FrameRigBase(const EmuHelloConfig& hello, EmuOptions options = {}) : emu(options)
    {
        SetProfileRegistry(&registry);
        ResetLinkGlobals();
        // The description a start loads from the default profile is MERO;
        // the intercom's family comes only with its accepted description.
        CIntercom::Current().isMero = 1;
        emu.SetHello(hello);
        document.CreateDocumentData(0);
    }
    ~FrameRigBase()
    {
        frame.reset();
        CurrentPreferences() = AppPreferences();
        SetProfileRegistry(nullptr);
        ResetLinkGlobals();
    }

    // Builds the frame on the document with short link timings; the
    // preferences are read from the settings now.
    void BuildFrame()
    {
        CurrentPreferences() = AppPreferences();
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&document);
        CommTimings timings;
        timings.period = std::chrono::milliseconds(200);
        timings.afterFinishStatus = std::chrono::milliseconds(1);
        frame->Comm()->SetTimings(timings);
    }

    // Runs the window thread until pred holds; false on time-out.
    static bool PumpUntil(const std::function<bool()>& pred,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return PumpEventsUntil(pred, timeout);
    }
    static void PumpFor(std::chrono::milliseconds time) { PumpUntil([] { return false; }, time); }

    Registry registry;
    IntercomEmulator emu;
    bool started = false;
    CMEROeditDoc document;
    std::unique_ptr<CMainFrame> frame;
};

// SERVER mode in or out, as the operator switches it from the menu.
inline void ToggleServerMode(CMainFrame& frame)
{
    QAction* serverMode = MenuAction(frame, kCmdServerMode);
    ASSERT_NE(serverMode, nullptr);
    frame.UpdateCommands();
    ASSERT_TRUE(serverMode->isEnabled());
    serverMode->trigger();
}

// The two states in which the program only shows what it holds, as the
// operator reaches them: VIEW from the start-up preference (the frame enters
// it when the link comes up), SERVER from the menu once ONLINE.
struct ReadOnlyState {
    const char* name;
    bool view;

    // Before the frame is built: the preferences the state needs.
    void Prepare() const
    {
        WriteProfileString(CurrentUserKey() + "\\startup", "AutoEnterViewMode", view ? "Y" : "N");
        WriteProfileString(CurrentUserKey() + "\\advanced", "EnableServerModeSupport", "Y");
    }
    // ONLINE: enters the state where the operator has to.
    void Enter(CMainFrame& frame) const
    {
        if (!view) {
            ASSERT_NO_FATAL_FAILURE(ToggleServerMode(frame));
        }
        ASSERT_EQ(frame.IsServer(), !view);
        ASSERT_EQ(frame.IsView(), view);
        ASSERT_EQ(frame.AppMode(), kAppModeOnline);
    }
};
inline constexpr ReadOnlyState kReadOnlyStates[] = {{"SERVER", false}, {"VIEW", true}};
