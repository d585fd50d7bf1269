#pragma once
// The emulator, the link driver with every reply handler family and a real
// document, as the window thread drives them: the rig of the end-to-end
// link tests.

#include <chrono>
#include <string>

#include "../ReplyFakes.h"
#include "DriverWindow.h"
#include "LinkGlobals.h"
#include "comm/MEROComm.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "platform/WindowMessages.h"

constexpr uintptr_t kRefreshUploadDone = 1028;

// Plays the main frame: restarting the polls after a rebuild starts the
// full upload, as the program's frame does.
class OnlineFrame : public FakeReplyFrame {
public:
    void RestartPolling() override
    {
        ++restarts;
        if (driver)
            driver->StartFullUpload();
    }
    void RearmFirstRequestFlags() override { ++rearms; }
    // The next hello acknowledges the last log line, as the frame keeps it.
    bool GetLogAcknowledge() const override { return logAck; }
    void SetLogAcknowledge(bool on) override { logAck = on; }
    CMEROComm* driver = nullptr;
    bool logAck = false;
    int rearms = 0;
};

// A hello that differs from the program's default description in every
// count the document is sized by; the counts beyond the short hello's come
// with the versioned one, which the link then asks for.
inline EmuHelloConfig SeededHello()
{
    EmuHelloConfig h;
    h.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
    h.numPartyLines = 40;
    h.numIFBs = 24;
    h.numSpecialLists = 20;
    h.numGPIOutputs = 30;
    h.numISOs = 18;
    h.numGPIInputs = 26;
    h.numUPLStatements = 50;
    return h;
}

// The emulator, the link driver and the window thread's part around a real
// document.
struct OnlineRig {
    explicit OnlineRig(bool udp, const EmuHelloConfig& hello = SeededHello(), EmuOptions options = {})
        : emu(options)
    {
        ResetLinkGlobals();
        emu.SetHello(hello);
        std::string error;
        started = udp ? emu.StartUdp(0, &error) : emu.StartPty(&error);
        EXPECT_TRUE(started) << error;
        if (udp)
            WriteLinkSettings("NET", "COM1", "127.0.0.1");
        else
            WriteLinkSettings("", emu.SlavePath(), "");
        doc.CreateDocumentData(0);
        InstallAllReplyHandlers(table);
        frame.driver = &driver;
        context = ReplyContext{&doc, &CIntercom::Current(), &driver.ReplyServices(), &frame, &table};
        driver.Context().document = &doc;
        driver.SetReplyContext(&context);
        driver.SetTimings(ShortLinkTimings());
        if (udp)
            driver.SetRemoteUdpPort(emu.Port());
        driver.LoadConnectionSettings();
    }
    ~OnlineRig()
    {
        driver.Close();
        ResetLinkGlobals();
    }

    bool Open() { return started && driver.OpenConnection(window.Target()); }

    // Connected, the description applied and the start-up sequence over.
    bool ConnectAndSettle()
    {
        return Open() && window.PumpUntil([&] {
            return driver.GetState() == kStateOnline && frame.synchronised && !driver.IsStartup();
        });
    }

    // Asks for everything and waits until the last request was answered.
    bool ReadAll()
    {
        driver.SetAllRequests(true);
        driver.StartFullUpload();
        const size_t before = window.Count(Msg::Refresh, kRefreshUploadDone);
        return window.PumpUntil(
            [&] { return window.Count(Msg::Refresh, kRefreshUploadDone) > before && !driver.HasPendingUploadRequests(); },
            std::chrono::seconds(60));
    }

    size_t Frames(int code) const { return emu.ReceivedFrames(code).size(); }

    IntercomEmulator emu;
    bool started = false;
    CMEROeditDoc doc;
    OnlineFrame frame;
    ReplyHandlerTable table;
    ReplyContext context;
    CMEROComm driver;
    DriverWindow window{driver};
};

