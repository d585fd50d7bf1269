// SERVER mode end to end over UDP on 127.0.0.1, with server logging on and
// an intercom that asks for setup files (capability 22): a request that
// arrives outside SERVER mode is queued and offered on entering it; the
// program serves "show1.mro" and the emulator receives its setup; a second
// request while one is served is discarded; the server log holds whole
// 72-byte lines; a box told while a reply is handled leaves the intercom
// served.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "FileBlockList.h"
#include "FrameMenu.h"
#include "ModalHelper.h"
#include "ScopedRestore.h"
#include "TempDir.h"
#include "ServerLogFiles.h"
#include "FrameUdpRig.h"
#include "LinkBoxAnswers.h"
#include "ScriptedPrompt.h"
#include "comm/MEROComm.h"
#include "WindowShownWatch.h"
#include "comm/gui/DlgSendProgress.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/LoginCredentials.h"
#include "icom/SystemAlpha.h"
#include "platform/Profile.h"
#include "prefs/MEROeditRestrictions.h"
#include "setup/SetupFileIO.h"
#include "setup/gui/DlgFileReadProgress.h"
#include "shell/LinkOutcome.h"
#include "shell/ServerLog.h"
#include "shell/gui/DlgSelectItem.h"
#include "shell/gui/DlgSendAllList.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kMsgFileRequest = 0x841D;
constexpr int kCodeFileRequest = 132;
constexpr int kCodeAlphaWrite = 10;

std::vector<uint8_t> RequestReply(const std::string& name)
{
    std::vector<uint8_t> reply{1};
    reply.insert(reply.end(), name.begin(), name.end());
    reply.push_back(0);
    return reply;
}

// Writes a setup file whose one edited alpha (IFB 5) holds text.
void WriteSetupWithAlpha(const std::string& path, const char* text)
{
    CMEROeditDoc scratch;
    scratch.CreateDocumentData(0);
    scratch.m_ifbAlphas.Get(5)->SetText(text, 4, 0, 1);
    scratch.SetFlagsOnAllItems(0, 0x01);
    scratch.MarkAllItemsByFlags(0, 0x01, 0x02);
    ASSERT_EQ(WriteSetupFileWithProgress(path, 1, scratch, 1), 1);
}

// Whether the lines appear in texts in this order, among whatever else.
::testing::AssertionResult LoggedInOrder(const std::vector<std::string>& texts,
                                         const std::vector<std::string>& expected)
{
    auto at = texts.begin();
    for (const std::string& line : expected) {
        at = std::find(at, texts.end(), line);
        if (at == texts.end())
            return ::testing::AssertionFailure() << "not logged in order: " << line;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// An intercom that asks for setup files, SERVER mode offered and logged.
void ServeFiles(FrameUdpRig& rig)
{
    rig.emu.SetReply(93, EmuCapabilityReply({22}));
    rig.Set("logging", "EnableServerModeLogging", "Y");
    rig.Set("advanced", "EnableServerModeSupport", "Y");
}

// The rig's link period.
constexpr auto kRigPeriod = 200ms;

// The intercom announces a request for name on every hello, after it was
// fetched too, from construction until destruction; the program's queries
// and fetches of it counted since construction.
class AnnouncedRequest {
public:
    AnnouncedRequest(FrameUdpRig& rig, const std::string& name) : m_rig(rig)
    {
        m_rig.emu.ClearReceived();
        m_rig.emu.AnnounceFileRequest(name, true);
    }
    ~AnnouncedRequest() { m_rig.emu.AnnounceFileRequest("", false); }
    AnnouncedRequest(const AnnouncedRequest&) = delete;
    AnnouncedRequest& operator=(const AnnouncedRequest&) = delete;

    // The intercom was asked about the request, and fetched it, at most
    // once in each poll period so far; and at least once.
    void ExpectAskedAtMostOnceAPeriod() const
    {
        const auto periods = (std::chrono::steady_clock::now() - m_start) / kRigPeriod + 1;
        const std::vector<EmuFrame> frames = m_rig.emu.ReceivedFrames(kCodeFileRequest);
        const auto fetches = std::count_if(frames.begin(), frames.end(),
                                           [](const EmuFrame& f) { return f.data == std::vector<uint8_t>{1}; });
        const auto queries = std::ssize(frames) - fetches;
        EXPECT_GE(fetches, 1);
        EXPECT_LE(queries, periods);
        EXPECT_LE(fetches, periods);
    }

private:
    FrameUdpRig& m_rig;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Scripted answers; a box with the given text runs whileOpen the first
// time it is shown, as the operator leaves it open while the intercom goes
// on.
struct BoxLeftOpen : ScriptedPrompt {
    std::string text;
    std::function<void()> whileOpen;
    int Ask(std::string_view asked, std::string_view caption, PromptButtons buttons, PromptIcon icon,
            int defaultButton) override
    {
        if (whileOpen && asked == text)
            std::exchange(whileOpen, nullptr)();
        return ScriptedPrompt::Ask(asked, caption, buttons, icon, defaultButton);
    }
};

TEST(FrameServerNet, ServesTheRequestedFileAndLogsIt)
{
    // The hello says the capabilities are to be read.
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    FrameUdpRig rig(hello);
    rig.emu.SetReply(93, EmuCapabilityReply({22}));
    rig.Set("logging", "EnableServerModeLogging", "Y");
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.frame->HasCapability(22));

    // "show1.mro" in the setup-files folder holds one edited alpha.
    WriteSetupWithAlpha(rig.setupFolder.File("show1.mro"), "SRV5");

    // The intercom announces a request outside SERVER mode: the link fetches
    // the name and the request is queued.
    rig.emu.SetReply(kCodeFileRequest, {1}, RequestReply("show1.mro"));
    rig.frame->Target().Post(kMsgFileRequest, 0, 1);
    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return prompt.asked.size() == 1; }));
    EXPECT_EQ(prompt.asked[0].text, "The intercom has requested a file named: show1.mro\n\nIn order to service this "
                                    "request you will have to:\n\n- enter SERVER mode.");
    EXPECT_FALSE(rig.emu.ReceivedFrames(kCodeFileRequest).empty());

    // Entering SERVER mode offers it; Yes serves it. While the file is sent
    // the intercom asks again, as its first alpha arrives: the request is
    // announced before that write is answered, so it comes while the send
    // still runs however fast the send is. It is discarded.
    std::atomic<bool> askedAgain{false};
    MessageTarget& frameTarget = rig.frame->Target();
    rig.emu.SetHandler(kCodeAlphaWrite, [&askedAgain, &frameTarget](EmuSetupStore&, const EmuFrame&) {
        if (!askedAgain.exchange(true))
            frameTarget.Post(kMsgFileRequest, 1, 1);
        return EmuAnswer{};
    });
    prompt.Answer(AnswerYes);
    rig.frame->OnServerMode();
    EXPECT_TRUE(rig.frame->IsServer());
    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] {
        const auto texts = ServerLogTexts(rig.logFolder.Path());
        return std::find(texts.begin(), texts.end(), "1,Request satisfied for file: show1.mro") != texts.end();
    }, 60s));
    EXPECT_TRUE(askedAgain);
    EXPECT_TRUE(AppliedWriteHolds(rig.emu, kCodeAlphaWrite, "SRV5")) << "the emulator received the setup";
    EXPECT_FALSE(rig.frame->Comm()->IsAnswered(6));
    EXPECT_FALSE(rig.frame->IsServingFileRequest());

    const std::vector<std::string> texts = ServerLogTexts(rig.logFolder.Path());
    const std::vector<std::string> expected = {
        "2,Request received in ONLINE mode.",
        "2,Queueing request for file: show1.mro",
        "1,Entering SERVER mode.",
        "2,Processing previously queued request.",
        "1,Request received in SERVER mode.",
        "2,Attempting to load file: show1.mro",
        "2,Attempting to send file: show1.mro",
        "1,Request received in SERVER mode.",
        "3,Request received while serving another file.",
        "3,Discarding request for file: show1.mro",
        "1,Request satisfied for file: show1.mro",
    };
    EXPECT_TRUE(LoggedInOrder(texts, expected));

    // A name outside the setup-files folder is refused as not there.
    prompt.asked.clear();
    rig.emu.SetReply(kCodeFileRequest, {1}, RequestReply("..\\..\\etc\\passwd"));
    rig.frame->Target().Post(kMsgFileRequest, 0, 1);
    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return !prompt.asked.empty(); }));
    const auto after = ServerLogTexts(rig.logFolder.Path());
    EXPECT_EQ(after.back(), "3,Request for non-existent file: ..\\..\\etc\\passwd");
}

// The intercom asks for "text.mro", which is not a setup file, and while
// that message is still open asks for "SETUP1.mro": the second request is
// logged as discarded and leaves nothing else behind. "text.mro" stays
// queued; leaving and entering SERVER mode again offers it, never
// "SETUP1.mro", and nothing of "SETUP1.mro" reaches the intercom.
TEST(FrameServerNet, ADiscardedRequestIsNeverServedLater)
{
    FrameUdpRig rig(CapabilityHello());
    ServeFiles(rig);
    BoxLeftOpen prompt;
    ASSERT_TRUE(rig.Start());
    std::ofstream(rig.setupFolder.File("text.mro")) << "a few words, not a setup";
    WriteSetupWithAlpha(rig.setupFolder.File("SETUP1.mro"), "SET1");

    ToggleServerMode(*rig.frame);
    ASSERT_TRUE(rig.frame->IsServer());

    const std::string invalidBox = "The intercom has requested a file named: text.mro\n\nHowever, this file is not a "
                                   "valid setup file.\n\nIn order to service this request you will have to:\n\n- "
                                   "create a valid setup file with this name, and\n- exit and re-enter SERVER mode.";
    const auto logged = [&rig](const std::string& line) {
        const auto texts = ServerLogTexts(rig.logFolder.Path());
        return std::find(texts.begin(), texts.end(), line) != texts.end();
    };
    // The second request, announced and fetched over the link while the
    // first one's message is open.
    prompt.text = invalidBox;
    prompt.whileOpen = [&rig, &logged] {
        rig.emu.SetReply(kCodeFileRequest, {1}, RequestReply("SETUP1.mro"));
        rig.frame->Target().Post(kMsgFileRequest, 0, 1);
        EXPECT_TRUE(FrameUdpRig::PumpUntil([&] { return logged("3,Discarding request for file: SETUP1.mro"); }));
    };
    rig.emu.SetReply(kCodeFileRequest, {1}, RequestReply("text.mro"));
    rig.frame->Target().Post(kMsgFileRequest, 0, 1);
    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return !prompt.whileOpen && !rig.frame->IsServingFileRequest(); }));
    EXPECT_TRUE(LoggedInOrder(ServerLogTexts(rig.logFolder.Path()),
                              {"1,Request received in SERVER mode.", "2,Attempting to load file: text.mro",
                               "3,Request for invalid setup file: text.mro", "1,Request received in SERVER mode.",
                               "3,Request received while serving another file.",
                               "3,Discarding request for file: SETUP1.mro"}));

    // Out of SERVER mode and in again: the queued request is text.mro's;
    // Yes serves it again, as the operator asked.
    ToggleServerMode(*rig.frame);
    ASSERT_FALSE(rig.frame->IsServer());
    prompt.asked.clear();
    prompt.Answer(AnswerYes);
    ToggleServerMode(*rig.frame);
    ASSERT_TRUE(rig.frame->IsServer());
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked[0].text, "There is a queued request from the intercom for a file named: text.mro\n\nDo "
                                    "you want to service this request?");
    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return prompt.asked.size() == 2 && !rig.frame->IsServingFileRequest(); }));
    EXPECT_EQ(prompt.asked[1].text, invalidBox);

    const std::vector<std::string> texts = ServerLogTexts(rig.logFolder.Path());
    EXPECT_TRUE(LoggedInOrder(texts, {"3,Discarding request for file: SETUP1.mro", "1,Entering SERVER mode.",
                                      "2,Processing previously queued request.",
                                      "2,Attempting to load file: text.mro",
                                      "3,Request for invalid setup file: text.mro"}));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "2,Attempting to load file: SETUP1.mro"), 0);
    EXPECT_FALSE(AppliedWriteHolds(rig.emu, kCodeAlphaWrite, "SET1")) << "the discarded file reached the intercom";
    EXPECT_TRUE(rig.emu.ReceivedFrames(kCodeAlphaWrite).empty());
}

// Answers Change Intercom's two lists: the intercom profile, then the
// user; whenUser runs as the user is chosen, before the command goes on.
void ChooseProfileAndUser(const char* intercom, const char* user, std::function<void()> whenUser)
{
    const auto choose = [](QWidget* window, const char* name) {
        auto* list = qobject_cast<CDlgSelectItem*>(window);
        ASSERT_NE(list, nullptr);
        const auto found = list->List()->findItems(QString::fromUtf8(name), Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1) << name;
        list->List()->setCurrentItem(found[0]);
        list->accept();
    };
    WhenModal([=](QWidget* window) {
        WhenModal([=](QWidget* second) {
            if (whenUser)
                whenUser();
            choose(second, user);
        });
        choose(window, intercom);
    });
}

// ONLINE in SERVER mode, ONLINE is left by Authentication > Change Intercom
// to a profile whose intercom does not answer, or by the intercom answering
// under another name; or Change Intercom goes to an intercom that answers.
// SERVER mode ends with "2,Exiting SERVER mode." in the log that "Entering"
// went to (the new profile logs elsewhere), and the program is not left in
// FILE mode with nothing to edit: New and Open can be chosen.
TEST(FrameServerNet, ServerModeEndsWhereOnlineIsLeft)
{
    enum class Exit { SilentIntercom, OtherName, AnsweringIntercom };
    struct Row {
        Exit exit;
        const char* name;
        int modeAfter;
        const char* box; // the start of the one box shown; nullptr: none
    };
    const Row rows[] = {
        {Exit::SilentIntercom, "Change Intercom to an intercom that does not answer", kAppModeFile,
         "Unable to contact an intercom, entering FILE mode"},
        {Exit::OtherName, "the intercom answers under another name", kAppModeFile,
         "Qorvix is configured to communicate with an intercom named 'STUDIO'."},
        {Exit::AnsweringIntercom, "Change Intercom to an intercom that answers", kAppModeOnline, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Versioned: the hello carries the intercom's name.
        EmuHelloConfig hello = CapabilityHello();
        hello.statusFlags |= kEmuHelloExtended;
        FrameUdpRig rig(hello);
        const LoginState login = CurrentLogin();
        ASSERT_TRUE(SetCurrentIntercom("STUDIO"));
        const AtScopeEnd back([&login] {
            SetCurrentIntercom("Default");
            TheRestrictions().Unload();
            TheRestrictions().SetIntercomName("Default");
            CurrentLogin() = login;
        });
        ServeFiles(rig);
        // "OTHER" is reached at the same address; its user logs elsewhere.
        TempDir otherLogs;
        const std::string otherUser = UserKeyOf("OTHER", CurrentUserName());
        WriteProfileString(IntercomKeyOf("OTHER") + "\\" + ConnKey::kSection, ConnKey::kConnectionType, "NET");
        WriteProfileString(IntercomKeyOf("OTHER") + "\\" + ConnKey::kSection, ConnKey::kNetAddress, "127.0.0.1");
        WriteProfileString(otherUser + "\\logging", "EnableServerModeLogging", "Y");
        WriteProfileString(otherUser + "\\directories", "LogFilesDirectory", otherLogs.Path());
        WriteProfileString(otherUser + "\\directories", "SetupFilesDirectory", rig.setupFolder.Path());
        WriteProfileString(otherUser + "\\startup", "WarnOnCapabilities", "N");
        ScriptedPrompt prompt;
        ASSERT_TRUE(rig.Start([&rig] { rig.frame->show(); }));
        ASSERT_NO_FATAL_FAILURE(ToggleServerMode(*rig.frame));
        ASSERT_TRUE(rig.frame->IsServer());

        switch (row.exit) {
        case Exit::SilentIntercom:
        case Exit::AnsweringIntercom:
            ChooseProfileAndUser("OTHER", CurrentUserName().c_str(), [&rig, &row] {
                if (row.exit == Exit::SilentIntercom)
                    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
            });
            ChooseByLetters(*rig.frame, QStringLiteral("Au&thentication"), kCmdChangeIntercom);
            ASSERT_EQ(CurrentIntercomName(), "OTHER");
            break;
        case Exit::OtherName:
            rig.emu.SetHelloName("OTHR");
            break;
        }
        if (row.box) {
            ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return !prompt.asked.empty(); }, 60s));
            EXPECT_TRUE(prompt.asked[0].text.starts_with(row.box)) << prompt.asked[0].text;
        } else {
            ASSERT_TRUE(rig.Online());
        }
        EXPECT_EQ(prompt.asked.size(), row.box ? 1u : 0u);
        EXPECT_EQ(rig.frame->AppMode(), row.modeAfter);
        EXPECT_FALSE(rig.frame->IsServer());
        rig.frame->UpdateCommands();
        if (row.modeAfter == kAppModeFile) {
            for (int command : {kCmdFileNew, kCmdFileOpen}) {
                QAction* item = MenuAction(*rig.frame, command);
                ASSERT_NE(item, nullptr);
                EXPECT_TRUE(item->isEnabled()) << command;
            }
        }
        const std::vector<std::string> texts = ServerLogTexts(rig.logFolder.Path());
        EXPECT_TRUE(LoggedInOrder(texts, {"1,Entering SERVER mode.", "2,Exiting SERVER mode."}));
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "2,Exiting SERVER mode."), 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "2,Lost contact with intercom."), 0);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "1,Exiting SERVER mode."), 0);
        EXPECT_EQ(ServerLogTexts(otherLogs.Path()), std::vector<std::string>{});
    }
}

// SERVER mode with a log folder that cannot be written, the operator away:
// an intercom log line the link reads is told in a box, and while the box is
// up the intercom's request for a setup file is fetched and served and the
// hellos go on. The failure is told once.
TEST(FrameServerNet, TheLogWriteFailureBoxLeavesTheIntercomServed)
{
    constexpr int kCodeLogLine = 70;
    FrameUdpRig rig(CapabilityHello());
    rig.emu.SetReply(93, EmuCapabilityReply({22}));
    rig.Set("advanced", "EnableServerModeSupport", "Y");
    // The server log would fail the same way; its box is another one.
    rig.Set("logging", "EnableServerModeLogging", "N");
    // A plain file stands where the log folder should be.
    const std::string logs = rig.logFolder.Path();
    std::filesystem::remove_all(logs);
    std::ofstream(logs) << "not a folder";
    BoxLeftOpen prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_NO_FATAL_FAILURE(ToggleServerMode(*rig.frame));
    ASSERT_TRUE(rig.frame->IsServer());
    WriteSetupWithAlpha(rig.setupFolder.File("show1.mro"), "SRV5");

    // The intercom's log line, dated, and its file request: one is waiting,
    // for "show1.mro".
    const std::string line = "991231 23:59 card 4 restarted";
    std::vector<uint8_t> logLine(73, 0);
    logLine[0] = 1;
    std::copy(line.begin(), line.end(), logLine.begin() + 1);
    rig.emu.SetReply(kCodeLogLine, logLine);
    rig.emu.SetReply(kCodeFileRequest, {0}, {1});
    rig.emu.SetReply(kCodeFileRequest, {1}, RequestReply("show1.mro"));

    prompt.text = "Could not write to log file:\n" + logs + "/20991231.log";
    prompt.whileOpen = [&rig] {
        rig.emu.SetHelloStatus(kEmuHelloFileRequest);
        EXPECT_TRUE(FrameUdpRig::PumpUntil([&] {
            return AppliedWriteHolds(rig.emu, kCodeAlphaWrite, "SRV5") && !rig.frame->IsServingFileRequest();
        }, 60s)) << "the request was not served";
        rig.emu.SetHelloStatus(0);
        const int hellos = rig.emu.Stats().hellos;
        EXPECT_TRUE(FrameUdpRig::PumpUntil([&] { return rig.emu.Stats().hellos >= hellos + 2; }))
            << "the hellos stopped";
    };
    rig.emu.SetHelloStatus(kEmuHelloLogLines);
    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return !prompt.whileOpen; }, 60s)) << "no write failure was told";
    // The line is asked for again while it cannot be written; it is told once.
    rig.emu.SetHelloStatus(kEmuHelloLogLines);
    const size_t lineRequests = rig.emu.ReceivedFrames(kCodeLogLine).size();
    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return rig.emu.ReceivedFrames(kCodeLogLine).size() >= lineRequests + 2; }));
    EXPECT_EQ(std::count_if(prompt.asked.begin(), prompt.asked.end(),
                            [&](const auto& asked) { return asked.text == prompt.text; }),
              1);
    EXPECT_TRUE(rig.frame->IsServer());
}

// The intercom asks for a file long enough that its scan lets events
// through many times: the window's timers go on while the file is scanned,
// before its read's window is up, as in every other walk over a file, and
// the file is served.
TEST(FrameServerNet, TheScanOfALongRequestedFileLetsTheWindowGoOn)
{
    FrameUdpRig rig(CapabilityHello());
    ServeFiles(rig);
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    const std::string path = rig.setupFolder.File("long.mro");
    WriteSetupWithAlpha(path, "LONG");
    AppendDifferingEmptyBlocks(path, 24'000'000);
    ToggleServerMode(*rig.frame);
    ASSERT_TRUE(rig.frame->IsServer());

    // A timer's ticks while the request is served and its read's window
    // has not come up yet.
    int scanTicks = 0;
    bool readSeen = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        readSeen = readSeen || qobject_cast<CDlgFileReadProgress*>(modal);
        if (rig.frame->IsServingFileRequest() && !modal && !readSeen)
            ++scanTicks;
    });
    timer.start();
    rig.emu.SetReply(kCodeFileRequest, {1}, RequestReply("long.mro"));
    rig.frame->Target().Post(kMsgFileRequest, 0, 1);
    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] {
        const auto texts = ServerLogTexts(rig.logFolder.Path());
        return std::find(texts.begin(), texts.end(), "1,Request satisfied for file: long.mro") != texts.end();
    }, 60s));
    EXPECT_GT(scanTicks, 0) << "the window stood still while the file was scanned";
    EXPECT_TRUE(readSeen);
    EXPECT_TRUE(AppliedWriteHolds(rig.emu, kCodeAlphaWrite, "LONG")) << "the emulator received the setup";
}

// In SERVER mode an intercom whose every hello announces a request for a
// setup file, but which lacks capability 22, without which the program
// never fetches one: it is never asked about the request, and nothing is
// fetched.
TEST(FrameServerNet, AnAnnouncedRequestThatCannotBeFetchedIsNeverAskedAbout)
{
    FrameUdpRig rig(CapabilityHello());
    rig.emu.SetReply(93, EmuCapabilityReply({}));
    rig.Set("advanced", "EnableServerModeSupport", "Y");
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_FALSE(rig.frame->HasCapability(22));
    ASSERT_NO_FATAL_FAILURE(ToggleServerMode(*rig.frame));
    ASSERT_TRUE(rig.frame->IsServer());

    rig.emu.ClearReceived();
    rig.emu.AnnounceFileRequest("SHOW.MRO", true);
    const int hellos = rig.emu.Stats().hellos;
    FrameUdpRig::PumpFor(5 * kRigPeriod);
    rig.emu.AnnounceFileRequest("", false);
    EXPECT_GT(rig.emu.Stats().hellos, hellos + 1) << "the intercom was polled";
    EXPECT_EQ(rig.emu.ReceivedFrames(kCodeFileRequest).size(), 0u);
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_TRUE(rig.frame->IsServer());
}

// An intercom with capability 22 goes on announcing the request it made
// after it was fetched, outside SERVER mode (in FILE mode the profile's
// description has the capability): over several poll periods it is asked
// about and fetched at most once a period, and the request is logged and
// told once.
TEST(FrameServerNet, ARequestTheIntercomGoesOnAnnouncingIsFetchedOnceAPeriodAndToldOnce)
{
    for (const bool fileMode : {true, false}) {
        SCOPED_TRACE(fileMode ? "FILE mode" : "ONLINE");
        FrameUdpRig rig(CapabilityHello());
        ServeFiles(rig);
        ScriptedPrompt prompt;
        const auto announced = [&] {
            ASSERT_TRUE(rig.frame->HasCapability(22));
            const AnnouncedRequest request(rig, "SHOW.MRO");
            ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return !prompt.asked.empty(); }));
            FrameUdpRig::PumpFor(5 * kRigPeriod);
            request.ExpectAskedAtMostOnceAPeriod();
        };
        if (fileMode) {
            ASSERT_TRUE(rig.Start([&] {
                // The profile's description has the capability, as it has by
                // default; the rig's start leaves the description bare.
                CIntercom::Current().SetCapability(22, true);
                ASSERT_NO_FATAL_FAILURE(announced());
            }));
        } else {
            ASSERT_TRUE(rig.Start());
            ASSERT_NO_FATAL_FAILURE(announced());
        }
        ASSERT_FALSE(prompt.asked.empty());
        EXPECT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text.rfind("The intercom has requested a file named: SHOW.MRO\n", 0), 0u)
            << prompt.asked[0].text;
        const std::vector<std::string> texts = ServerLogTexts(rig.logFolder.Path());
        const std::string received = fileMode ? "2,Request received in FILE mode." : "2,Request received in ONLINE mode.";
        EXPECT_EQ(std::count(texts.begin(), texts.end(), received), 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "2,Queueing request for file: SHOW.MRO"), 1);
    }
}

// In SERVER mode the intercom goes on announcing a request for a file that
// is not in the setup-files folder: the request is tried and its message
// shown once over several poll periods, as the message says it waits for
// SERVER mode to be entered again. A request for another file, which is
// there, then takes its place and is served.
TEST(FrameServerNet, AMissingFileIsToldOnceAndARequestForAnotherIsServed)
{
    FrameUdpRig rig(CapabilityHello());
    ServeFiles(rig);
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    WriteSetupWithAlpha(rig.setupFolder.File("show1.mro"), "SRV5");
    ASSERT_NO_FATAL_FAILURE(ToggleServerMode(*rig.frame));
    ASSERT_TRUE(rig.frame->IsServer());
    {
        const AnnouncedRequest request(rig, "GONE.MRO");
        ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return !prompt.asked.empty(); }));
        FrameUdpRig::PumpFor(5 * kRigPeriod);
        request.ExpectAskedAtMostOnceAPeriod();
    }
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("The intercom has requested a file named: GONE.MRO\n\nHowever, this file "
                                         "is not in: ", 0),
              0u)
        << prompt.asked[0].text;
    const std::vector<std::string> texts = ServerLogTexts(rig.logFolder.Path());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "3,Request for non-existent file: GONE.MRO"), 1);

    // The intercom asks for show1.mro once.
    rig.emu.AnnounceFileRequest("show1.mro", false);
    EXPECT_TRUE(FrameUdpRig::PumpUntil([&] {
        const auto now = ServerLogTexts(rig.logFolder.Path());
        return std::find(now.begin(), now.end(), "1,Request satisfied for file: show1.mro") != now.end();
    }, 60s));
    EXPECT_TRUE(AppliedWriteHolds(rig.emu, kCodeAlphaWrite, "SRV5")) << "the emulator received the setup";
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_TRUE(rig.frame->IsServer());
}

// SERVER mode serves a request, and the link is lost while the file is read
// or scanned: the operator gives it up ("Connection Status" Cancel), and
// FILE mode comes (after the read, where it was given up during one). The
// request is not sent and ends as a cancelled send list ends it: no send
// list, no send window, no attempt to send, its level-3 line.
TEST(FrameServerNet, AServedRequestIsNotSentOnceTheLinkIsGivenUp)
{
    for (const bool duringRead : {true, false}) {
        SCOPED_TRACE(duringRead ? "given up while the file is read" : "given up while the file is scanned");
        FrameUdpRig rig(CapabilityHello());
        ServeFiles(rig);
        ScriptedPrompt prompt;
        ASSERT_TRUE(rig.Start());
        const std::string path = rig.setupFolder.File("show1.mro");
        WriteSetupWithAlpha(path, "SRV5");
        // A long file keeps its scan going while the link is given up.
        if (!duringRead)
            AppendDifferingEmptyBlocks(path, 24'000'000);
        ASSERT_NO_FATAL_FAILURE(ToggleServerMode(*rig.frame));
        ASSERT_TRUE(rig.frame->IsServer());

        // The request's windows, as they came up; a send window, which
        // would wait for the link, is closed at once.
        std::vector<std::string> windows;
        WindowShownWatch watch([&] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool ours = qobject_cast<CDlgSendAllList*>(modal) || qobject_cast<CDlgSendProgress*>(modal) ||
                              qobject_cast<CDlgFileReadProgress*>(modal);
            if (ours && (windows.empty() || windows.back() != modal->metaObject()->className()))
                windows.push_back(modal->metaObject()->className());
            if (auto* send = qobject_cast<CDlgSendProgress*>(modal))
                send->reject();
        });
        StatusGivenUpByEscape status;
        bool givenUp = false;
        QTimer hold;
        hold.setInterval(0);
        QObject::connect(&hold, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool reading = qobject_cast<CDlgFileReadProgress*>(modal) && rig.document.IsFilePassRunning();
            const bool scanning = rig.frame->IsServingFileRequest() && !modal;
            if (givenUp || !(duringRead ? reading : scanning))
                return;
            givenUp = true;
            hold.stop();
            rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
            EXPECT_TRUE(FrameUdpRig::PumpUntil([&] { return status.shown == 1 && !rig.frame->StatusDialog(); }, 60s));
            EXPECT_EQ(rig.frame->IsServingFileRequest(), true);
        });
        hold.start();
        rig.emu.SetReply(kCodeFileRequest, {1}, RequestReply("show1.mro"));
        rig.frame->Target().Post(kMsgFileRequest, 0, 1);
        ASSERT_TRUE(FrameUdpRig::PumpUntil([&] {
            return givenUp && !rig.frame->IsServingFileRequest() && rig.frame->AppMode() == kAppModeFile;
        }, 60s));

        EXPECT_EQ(windows, duringRead ? std::vector<std::string>{"CDlgFileReadProgress"} : std::vector<std::string>{});
        EXPECT_FALSE(rig.frame->IsServer());
        EXPECT_FALSE(rig.frame->Comm()->IsAnswered(6));
        EXPECT_EQ(status.shown, 1);
        const std::vector<std::string> texts = ServerLogTexts(rig.logFolder.Path());
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "2,Attempting to send file: show1.mro"), 0);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "3,Request was not satisfied for file: show1.mro"), 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "2,Exiting SERVER mode."), 1);
        if (duringRead) {
            EXPECT_TRUE(LoggedInOrder(texts, {"3,Request was not satisfied for file: show1.mro",
                                              "2,Lost contact with intercom.", "2,Exiting SERVER mode."}));
        }
    }
}

} // namespace
