#pragma once
// A real main frame connected to the intercom emulator over a
// pseudo-terminal; the frame opens the link as start-up does. Used by the
// end-to-end tests of the link outcome.

#include <string>

#include <gtest/gtest.h>

#include "FrameRigBase.h"

struct FrameNetRig : FrameRigBase {
    explicit FrameNetRig(const EmuHelloConfig& hello = {}, EmuOptions options = {}) : FrameRigBase(hello, options)
    {
        std::string error;
        started = emu.StartPty(&error);
        EXPECT_TRUE(started) << error;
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
        BuildFrame();
        return started && frame->OpenLink();
    }

    // ONLINE, the description applied and the start-up requests over.
    bool Online()
    {
        return PumpUntil([&] {
            return frame->AppMode() == kAppModeOnline && frame->Comm()->GetState() == kStateOnline &&
                   !frame->Comm()->IsStartup();
        });
    }

    bool warnOnCapabilities = false;
};
