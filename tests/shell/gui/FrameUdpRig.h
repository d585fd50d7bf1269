#pragma once
// A real main frame connected to the intercom emulator over UDP on
// 127.0.0.1: its own settings tree, a document, short link timings, the
// setup-files and log folders in a temporary folder, and a pump of the
// window thread. The frame starts in FILE mode and goes ONLINE through its
// Connect command. Shared by the end-to-end tests of the ONLINE and SERVER
// commands.

#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "FrameRigBase.h"
#include "TempDir.h"

struct FrameUdpRig : FrameRigBase {
    explicit FrameUdpRig(const EmuHelloConfig& hello = {}) : FrameRigBase(hello)
    {
        std::string error;
        started = emu.StartUdp(0, &error);
        EXPECT_TRUE(started) << error;
    }
    // The frame goes before the folders it writes into.
    ~FrameUdpRig() { frame.reset(); }

    // Settings the tests change before the frame reads them.
    void Set(const std::string& group, const std::string& name, const std::string& value)
    {
        WriteProfileString(CurrentUserKey() + "\\" + group, name, value);
    }

    // Builds the frame in FILE mode, opens its link to the emulator, runs
    // inFileMode (what the operator does before he connects) and connects.
    bool Start(const std::function<void()>& inFileMode = {})
    {
        const std::string section = IntercomSection("qorvix");
        WriteProfileString(section, "ConnectionType", "NET");
        WriteProfileString(section, "NetAddress", "127.0.0.1");
        WriteProfileString(section, "PartnerAddress", partnerAddress);
        WriteProfileString(section, "ConnectToPartner", "N");
        Set("startup", "AutoConnectAtStart", "N");
        Set("startup", "AutoEnterServerMode", "N");
        // The emulator's capabilities differ from the profile's; the warning
        // that asks about them belongs to the link tests.
        Set("startup", "WarnOnCapabilities", "N");
        Set("directories", "SetupFilesDirectory", setupFolder.Path());
        Set("directories", "LogFilesDirectory", logFolder.Path());
        BuildFrame();
        frame->Comm()->SetRemoteUdpPort(emu.Port());
        if (!started || !frame->OpenLink())
            return false;
        frame->StartTimers();
        // The first tick puts the frame into FILE mode; the link comes up.
        if (!PumpUntil([&] { return frame->AppMode() == kAppModeFile && frame->Comm()->IsOnline(); }))
            return false;
        if (inFileMode)
            inFileMode();
        frame->OnConnect();
        return Online();
    }

    // ONLINE with the start-up requests over and nothing left to read.
    bool Online()
    {
        return PumpUntil([&] {
            return frame->AppMode() == kAppModeOnline && frame->Comm()->GetState() == kStateOnline &&
                   !frame->Comm()->IsStartup() && !frame->Comm()->HasPendingUploadRequests();
        }, std::chrono::seconds(60));
    }

    TempDir setupFolder;
    TempDir logFolder;
    // The other controller's address the profile names; none by default.
    std::string partnerAddress;
};

// A hello that says the intercom answers the capability query.
inline EmuHelloConfig CapabilityHello()
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    return hello;
}

// Whether the intercom applied a write of code whose data holds text.
inline bool AppliedWriteHolds(const IntercomEmulator& emu, int code, const std::string& text)
{
    for (const auto& w : emu.AppliedWrites())
        if (w.code == code && std::search(w.data.begin(), w.data.end(), text.begin(), text.end()) != w.data.end())
            return true;
    return false;
}
