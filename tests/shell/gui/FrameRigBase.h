#pragma once
// What the frame's end-to-end rigs share: their own settings tree, the
// intercom emulator with a hello of the test's choosing, the profile's MERO
// description, a document, the frame once built with short link timings,
// and a pump of the window thread. The pty rig and the UDP rig start the
// emulator and the frame their own way.

#include <chrono>
#include <functional>
#include <memory>

#include "EventPump.h"
#include "LinkGlobals.h"
#include "comm/MEROComm.h"
#include "comm/ReplyDispatcher.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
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
