// The configuration sheet and the size test ONLINE, end to end over a
// pseudo-terminal: the sheet's hooks are wired to a real link driver as the
// frame wires them, the intercom emulator receives the sizing request and
// answers it, and the size test shows what the answer (or its absence) says.

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <optional>
#include <span>
#include <vector>

#include "../../comm/ReplyFakes.h"
#include "../../comm/net/DriverWindow.h"
#include "ScriptedPrompt.h"
#include "comm/MEROComm.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "setup/ConfigSheetModel.h"
#include "setup/SizeTestModel.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr int kSlotSystemConfig = 1;
constexpr int kSlotSizeTest = 12;
// The size test's tick in these tests, in place of the dialog's 100 ms: a
// tick ends early once the answer is in, so an answer never depends on
// how fast the link is, and a silent intercom costs little.
constexpr auto kShortTick = 2ms;
constexpr auto kLongTick = 30s;

// The emulator, the link driver with the real reply handling, and the
// window thread's part.
struct SheetRig {
    SheetRig()
    {
        CIntercom::Current() = CIntercom();
        ResetHelloSequence();
        ProgramReplyFlags().extendedHello = false;
        ProgramReplyFlags().helloReceived = false;
        ProgramReplyFlags().loggedIn = false;
        std::string error;
        started = emu.StartPty(&error);
        EXPECT_TRUE(started) << error;
        WriteLinkSettings("", emu.SlavePath(), "");
        doc.CreateDocumentData(0);
        InstallAllReplyHandlers(table);
        context = ReplyContext{&doc, &CIntercom::Current(), &driver.ReplyServices(), &frame, &table};
        driver.Context().document = &doc;
        driver.SetReplyContext(&context);
        driver.SetTimings(ShortLinkTimings());
        driver.LoadConnectionSettings();
    }
    ~SheetRig() { driver.Close(); }

    bool Connect()
    {
        const bool ok = started && driver.OpenConnection(window.Target()) && window.PumpUntil([&] {
            return driver.GetState() == kStateOnline && frame.synchronised && !driver.IsStartup();
        });
        emu.ClearReceived();
        return ok;
    }

    // Runs the window thread's part until the emulator holds count frames
    // of code: the link sends nothing new while a reply waits for it.
    bool ReceivesFrames(int code, size_t count)
    {
        return window.PumpUntil([&] { return emu.ReceivedFrames(code).size() >= count; });
    }

    // The sheet's hooks as the frame sets them for the ONLINE mode.
    ConfigSheetHooks Hooks()
    {
        ConfigSheetHooks h;
        h.rebuildMenu = [] {};
        h.rebuildDocument = [] {};
        h.clearUndoAndHistory = [] {};
        h.refreshView = [] {};
        h.currentView = [] { return std::pair{0, 0}; };
        h.switchView = [](int) {};
        h.lastSizingParameters = [this]() -> std::optional<SystemConfiguration> {
            if (!driver.IsAnswered(kSlotSystemConfig))
                return std::nullopt;
            const std::any data = driver.GetQueryData(kSlotSystemConfig);
            if (const auto* config = std::any_cast<SystemConfiguration>(&data))
                return *config;
            return std::nullopt;
        };
        h.sendSizing = [this](std::unique_ptr<SystemConfiguration> record) {
            driver.ClearAnswered(kSlotSizeTest);
            driver.SetControlRequest(kSlotSizeTest, std::move(record));
        };
        h.resetRequests = [this] { driver.ResetRequests(); };
        h.createRequestManagers = [this] { return driver.CreateRequestManagers(); };
        h.restartPolling = [this] { driver.WakeThread(); };
        return h;
    }

    // The size test dialog from its opening to its end, one tick per
    // period at most, the answer read from the link as the dialog reads it.
    CSizeTestModel RunSizeTest(std::chrono::milliseconds tick = kLongTick)
    {
        CSizeTestModel model;
        const auto answer = [&]() -> std::optional<SizeTestResult> {
            if (!driver.IsAnswered(kSlotSizeTest))
                return std::nullopt;
            const std::any data = driver.GetQueryData(kSlotSizeTest);
            if (const auto* r = std::any_cast<SizeTestResult>(&data))
                return *r;
            return std::nullopt;
        };
        bool running = model.Open(answer());
        while (running) {
            window.PumpUntil([&] { return driver.IsAnswered(kSlotSizeTest); }, tick);
            running = model.Tick(driver.IsAnswered(kSlotSizeTest), answer());
        }
        return model;
    }

    IntercomEmulator emu;
    bool started = false;
    CMEROeditDoc doc;
    FakeReplyFrame frame;
    ReplyHandlerTable table;
    ReplyContext context;
    CMEROComm driver;
    DriverWindow window{driver};
};

// A MERO description allowed to resize ONLINE.
CIntercom ResizableMero(bool cap79, bool cap77)
{
    CIntercom icom;
    icom.ResetCapabilities(1);
    icom.isMero = 1;
    icom.SetCapability(2, true);
    icom.SetCapability(79, cap79);
    icom.SetCapability(77, cap77);
    return icom;
}

ConfigSheetEnv OnlineEnv()
{
    ConfigSheetEnv env;
    env.appMode = 0;
    env.allowOnlineResizing = true;
    return env;
}

TEST(ConfigSheetOnline, TestAndApplySendTheSizingRecord)
{
    struct Case {
        const char* name;
        bool cap79, cap77;
        int code;
        size_t length;
    };
    const Case cases[] = {
        {"basic", false, false, 92, 79},
        {"extended by 79", true, false, 229, 135},
        {"extended by 77", false, true, 229, 135},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetRig rig;
        ASSERT_TRUE(rig.Connect());
        ScriptedPrompt prompt;
        CIntercom icom = ResizableMero(c.cap79, c.cap77);
        CConfigSheetModel sheet(icom, OnlineEnv(), rig.Hooks());
        sheet.Load(false);
        sheet.resources.rows[11] = 48; // IFBs

        ASSERT_TRUE(sheet.Test());
        EXPECT_EQ(rig.RunSizeTest().Texts().status, "SUCCESS: The intercom may be resized.");
        auto frames = rig.emu.ReceivedFrames(c.code);
        ASSERT_EQ(frames.size(), 1u);
        ASSERT_EQ(frames[0].data.size(), c.length);
        EXPECT_EQ(frames[0].data[0], 0); // a test only
        SystemConfiguration sent;
        sent.extended = c.code == 229;
        ASSERT_TRUE(sent.Decode(std::span(frames[0].data).subspan(1)));
        EXPECT_EQ(sent.numIFBs, 48);

        prompt.Answer(AnswerOk); // the ONLINE warning
        prompt.Answer(AnswerNo); // not the default
        ASSERT_TRUE(sheet.Apply());
        ASSERT_TRUE(rig.ReceivesFrames(c.code, 2));
        frames = rig.emu.ReceivedFrames(c.code);
        ASSERT_EQ(frames.size(), 2u);
        ASSERT_EQ(frames[1].data.size(), c.length);
        EXPECT_EQ(frames[1].data[0], 1); // resize
        // Test and Apply carry the same record.
        EXPECT_EQ(Bytes(frames[0].data.begin() + 1, frames[0].data.end()),
                  Bytes(frames[1].data.begin() + 1, frames[1].data.end()));
        EXPECT_EQ(rig.emu.ReceivedFrames(c.code == 92 ? 229 : 92).size(), 0u);
    }
}

TEST(ConfigSheetOnline, SizeTestShowsTheAnswer)
{
    struct Case {
        const char* name;
        std::optional<Bytes> reply; // none: the intercom stays silent
        const char* status;
        const char* flashUsage;
    };
    const Case cases[] = {
        {"success", EmuSizeTestReply(0, 100, 400, 300, 600), "SUCCESS: The intercom may be resized.", "50%"},
        {"not enough flash", EmuSizeTestReply(SizeTestResult::kNotEnoughFlash, 100, 400, 900, 600),
         "FAILED: Not enough FLASH.", "150%"},
        {"silent", std::nullopt, "Test Status: Failed - no response", ""},
        // An answer too short to hold the figures says nothing, least of all success.
        {"short answer", Bytes{0, 0, 0}, "Test Status: Failed - no response", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetRig rig;
        if (c.reply) {
            rig.emu.SetReply(92, *c.reply);
        } else {
            rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 92).Count(1000));
        }
        ASSERT_TRUE(rig.Connect());
        ScriptedPrompt prompt;
        CIntercom icom = ResizableMero(false, false);
        CConfigSheetModel sheet(icom, OnlineEnv(), rig.Hooks());
        sheet.Load(false);
        ASSERT_TRUE(sheet.Test());
        const bool answers = c.reply && c.reply->size() >= SizeTestResult::kSize;
        if (!answers) { // the request went out and met silence
            ASSERT_TRUE(rig.ReceivesFrames(92, 1));
        }
        const CSizeTestModel model = rig.RunSizeTest(answers ? kLongTick : kShortTick);
        EXPECT_FALSE(model.Running());
        EXPECT_EQ(model.Texts().status, c.status);
        EXPECT_EQ(model.Texts().flashUsage, c.flashUsage);
        EXPECT_EQ(rig.emu.ReceivedFrames(92).size(), 1u);
    }
}

} // namespace
