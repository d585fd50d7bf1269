// SERVER mode without a link: file requests as the reply handling leaves
// them in the link driver's slot, the names that are refused, the queued
// request offered on entering SERVER mode, the server log's lines and the
// logging folder check.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "comm/MEROComm.h"
#include "icom/SystemAlpha.h"
#include "platform/Registry.h"
#include "icom/Preferences.h"
#include "platform/Profile.h"
#include "shell/ServerLog.h"
#include "icom/Intercom.h"
#include "shell/gui/MainFrame.h"

namespace {

constexpr int kSlotFileRequest = 6;

// Reads the folder afresh and cuts its .srv files into fixed-size records. Directory iteration
// order is unspecified, so a line's position in the result reflects writing order only while the
// lines sit in one file.
std::vector<std::string> ServerLogLines(const std::string& folder)
{
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".srv")
            continue;
        // Binary mode keeps the CR LF at the end of a record as two bytes, which the size check
        // and the slicing both count on.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), {});
        // This is an EXPECT because gtest's ASSERT macros need a function returning void. After a
        // failure the loop bound still keeps a partial trailing record out of the result.
        EXPECT_EQ(all.size() % kServerLogLineSize, 0u) << entry.path();
        for (size_t at = 0; at + kServerLogLineSize <= all.size(); at += kServerLogLineSize)
            lines.push_back(all.substr(at, kServerLogLineSize));
    }
    return lines;
}

// The event text of a line, without its blanks and CR LF.
std::string TextOf(const std::string& line)
{
    // The text field has a fixed width and is padded with blanks, so a blank that really ended the
    // event text is lost here too.
    std::string text = line.substr(kServerLogHeadSize, kServerLogTextSize);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

class FrameServer : public ::testing::Test {
protected:
    FrameServer()
    {
        // The registry has to be in place before the frame is built, because the frame loads its
        // preferences through it.
        SetProfileRegistry(&m_registry);
        // The preferences are shared by the whole process, so they are reset here and again in the
        // destructor to keep one test's values out of the next.
        CurrentPreferences() = AppPreferences();
        frame = std::make_unique<CMainFrame>();
        // After the frame has loaded the preferences from the settings.
        CurrentPreferences().logging.EnableServerModeLogging = true;
        CurrentPreferences().logging.LogFilesDirectory = logs.Path();
        CurrentPreferences().general.SetupFilesDirectory = setup.Path();
    }
    ~FrameServer() override
    {
        // The frame goes first, while the registry and preferences it was built with are still in
        // place. The registry pointer is cleared last, before the member it points to is
        // destroyed.
        frame.reset();
        CurrentPreferences() = AppPreferences();
        SetProfileRegistry(nullptr);
    }

    // What the reply handling leaves when the intercom names a file.
    void Request(const std::string& name)
    {
        // Fills the slot without telling the frame, so a test still has to call
        // OnIntercomFileRequest or OnServerMode to have the request handled.
        frame->Comm()->SetQueryData(kSlotFileRequest, name);
        frame->Comm()->MarkAnswered(kSlotFileRequest);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const std::string& line : ServerLogLines(logs.Path()))
            texts.push_back(TextOf(line));
        return texts;
    }

    Registry m_registry;
    TempDir logs;
    TempDir setup;
    std::unique_ptr<CMainFrame> frame;
};

namespace {

// A refused name is logged and shown as the intercom sent it, its control
// characters in sight: a file of that name without them may well be there.
TEST_F(FrameServer, RefusedNamesAreLoggedAsNonExistentAsTheyCame)
{
    TempDir outside;
    // The target really exists, so the absolute and link cases cannot pass merely because there is
    // no file behind the name.
    std::ofstream(outside.File("secret.mro")) << "x";
    std::ofstream(setup.File("SETUP1.mro")) << "x";
    std::filesystem::create_symlink(outside.File("secret.mro"), setup.File("link.mro"));
    // Setting the mode fields directly skips OnServerMode, so no entry line or prompt gets mixed
    // into the counts below.
    frame->Mode().appMode = kAppModeOnline;
    frame->Mode().server = true;
    struct Case { const char* name; std::string request; std::string shown; };
    // The third column is the form expected in the log and the prompt: a control character becomes
    // its two hex digits in angle brackets, so CR LF reads <0D><0A>, while backslashes and slashes
    // stay as they are.
    const Case cases[] = {
        {"missing", "show9.mro", "show9.mro"},
        {"parent folder", "..\\secret.mro", "..\\secret.mro"},
        {"absolute", outside.File("secret.mro"), outside.File("secret.mro")},
        {"link", "link.mro", "link.mro"},
        {"control characters", "sh\r\now1.mro", "sh<0D><0A>ow1.mro"},
        {"trailing carriage return", "SETUP1.mro\r", "SETUP1.mro<0D>"},
        {"too long", std::string(300, 'a'), std::string(300, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        Request(c.request);
        // The log grows across the cases, so each case checks just the two lines after this count:
        // indexes 0 and 1 for the first case, 2 and 3 for the second.
        const size_t before = Texts().size();
        frame->OnIntercomFileRequest(1, 1);
        const std::vector<std::string> texts = Texts();
        ASSERT_EQ(texts.size(), before + 2);
        EXPECT_EQ(texts[before], "1,Request received in SERVER mode.");
        // The log cuts long text to its field. The prefix has 33 characters, so the 300-letter
        // name makes 333, and only the part that fits is compared.
        EXPECT_EQ(texts[before + 1], ("3,Request for non-existent file: " + c.shown).substr(0, kServerLogTextSize));
        ASSERT_EQ(prompt.asked.size(), 1u);
        // The prompt, unlike the log, carries the name uncut, and the line break right after it
        // shows that nothing was added or dropped at its end.
        EXPECT_NE(prompt.asked[0].text.find("file named: " + c.shown + "\n"), std::string::npos);
        EXPECT_NE(prompt.asked[0].text.find("plce it in the directory"), std::string::npos);
        EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Information);
        EXPECT_TRUE(frame->Comm()->IsAnswered(kSlotFileRequest)) << "the request stays queued";
    }
}

TEST_F(FrameServer, RequestOutsideServerModeIsQueuedAndOfferedOnEntering)
{
    // With the file present, the frame online and no document set, entering SERVER mode is the one
    // step left for the message to name.
    std::ofstream(setup.File("show1.mro")) << "not read here";
    frame->Mode().appMode = kAppModeOnline;
    ScriptedPrompt prompt;
    Request("show1.mro");
    frame->OnIntercomFileRequest(1, 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"2,Request received in ONLINE mode.",
                                                 "2,Queueing request for file: show1.mro"}));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "The intercom has requested a file named: show1.mro\n\nIn order to service this "
                                    "request you will have to:\n\n- enter SERVER mode.");
    EXPECT_TRUE(frame->Comm()->IsAnswered(kSlotFileRequest));

    // Entering SERVER mode offers it; No abandons it.
    prompt.Answer(AnswerNo);
    frame->OnServerMode();
    EXPECT_TRUE(frame->IsServer());
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text,
              "There is a queued request from the intercom for a file named: show1.mro\n\nDo you want to service "
              "this request?");
    // Answering No clears the answered mark, so the slot no longer holds a queued request.
    EXPECT_FALSE(frame->Comm()->IsAnswered(kSlotFileRequest));
    const std::vector<std::string> texts = Texts();
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter list would wrap
    // round to a huge value.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "1,Entering SERVER mode.");
    EXPECT_EQ(texts.back(), "2,Abandoning previously queued request.");

    // Leaving SERVER mode.
    frame->OnServerMode();
    // OnServerMode is a toggle: the same call that entered the mode now leaves it.
    EXPECT_FALSE(frame->IsServer());
    EXPECT_EQ(Texts().back(), "1,Exiting SERVER mode.");
}

TEST_F(FrameServer, QueuedRequestMessageSaysWhatIsMissing)
{
    struct Case { const char* name; QueuedRequestFacts facts; const char* text; };
    // The two cases differ only in the first flag. When it is set, the restriction text replaces
    // the whole list of steps, whatever the other flags say.
    const Case cases[] = {
        {"all missing", {false, true, true, false},
         "The intercom has requested a file named: a.mro\n\nHowever, this file is not in: /s\n\nIn order to service "
         "this request you will have to:\n\n- locate or create the file and place it in the directory,\n- save or "
         "abort your current changes, and\n- connect to the intercom, and\n- enter SERVER mode."},
        {"restricted", {true, true, true, false},
         "The intercom has requested a file named: a.mro\n\nHowever, server mode is restricted, so this request "
         "cannot be completed.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueuedRequestMessage("a.mro", "/s", c.facts), c.text);
    }
}

TEST_F(FrameServer, EnteringWithPendingChangesAndCancelChangesNothing)
{
    frame->Mode().appMode = kAppModeOnline;
    CMEROeditDoc doc;
    doc.CreateDocumentData(0);
    doc.FindAlphaObject(0, 5, 0, 0)->SetText("CAM5", 4, 0, 1);
    // Without pending changes the Cancel path would not be exercised, so the test stops here if
    // the edit did not register.
    ASSERT_TRUE(doc.HasPendingChanges());
    frame->SetDocument(&doc);
    ScriptedPrompt prompt;
    prompt.Answer(AnswerCancel);
    frame->OnServerMode();
    EXPECT_FALSE(frame->IsServer());
    EXPECT_TRUE(doc.HasPendingChanges());
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::OkCancel);
    // The document is local and the frame outlives it, so the frame must let go of the pointer
    // before this scope ends.
    frame->SetDocument(nullptr);
}

TEST_F(FrameServer, ServerLogOnlyWhenSwitchedOn)
{
    frame->WriteServerLog("1,Entering SERVER mode.");
    CurrentPreferences().logging.EnableServerModeLogging = false;
    frame->WriteServerLog("1,Exiting SERVER mode.");
    const std::vector<std::string> lines = ServerLogLines(logs.Path());
    // Two writes but one line: the switch is consulted at the time of writing, so turning it off
    // takes effect on the next call.
    ASSERT_EQ(lines.size(), 1u);
    // A record is 70 characters plus CR LF, 72 bytes in all. The commas at offsets 6 and 13 close
    // two leading fields of six characters.
    EXPECT_EQ(lines[0].substr(70), "\r\n");
    EXPECT_EQ(lines[0][6], ',');
    EXPECT_EQ(lines[0][13], ',');
    EXPECT_EQ(frame->LastServerLogFile().substr(0, logs.Path().size()), logs.Path());
}

TEST_F(FrameServer, InvalidLogFolderFallsBackToTheWorkingFolder)
{
    CurrentPreferences().logging.LogFilesDirectory = logs.File("missing");
    // The fallback is only usable where the run may write; a folder of the
    // test's own stands in for the working folder.
    TempDir working;
    // The member initializer saves the old folder before the constructor body changes it. The
    // object is declared after the temporary folder and so destroyed before it, which moves the
    // process out of that folder first.
    struct WorkingFolder {
        std::filesystem::path saved = std::filesystem::current_path();
        explicit WorkingFolder(const std::string& folder) { std::filesystem::current_path(folder); }
        ~WorkingFolder()
        {
            // The error_code overload keeps a failed restore from throwing out of a destructor.
            std::error_code ec;
            std::filesystem::current_path(saved, ec);
        }
    } inWorking(working.Path());
    ScriptedPrompt prompt;
    prompt.Answer(AnswerNo);
    frame->CheckLogDirectory();
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, "The logging directory is invalid. Would you like to specify another one?");
    EXPECT_EQ(prompt.asked[1].text,
              "The logging directory has been set to the current working directory for this session.");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Compared with getcwd rather than the temporary folder's own path, since getcwd returns a
    // path with symbolic links resolved and the two spellings may differ.
    EXPECT_EQ(frame->LogDirectory(), cwd);
    // A usable folder asks nothing.
    ScriptedPrompt quiet;
    frame->CheckLogDirectory();
    EXPECT_TRUE(quiet.asked.empty());
}

TEST_F(FrameServer, UplConflictWarningWhenAskedOrArmedOnly)
{
    ScriptedPrompt prompt;
    frame->OnUplConflictWarning(0);
    EXPECT_TRUE(prompt.asked.empty()) << "not armed";
    frame->ArmUplConflictWarning();
    // With argument 0 the warning needs arming, and showing it uses the arming up, so the second
    // call stays silent. Argument 1 shows it regardless.
    frame->OnUplConflictWarning(0);
    frame->OnUplConflictWarning(0);
    EXPECT_EQ(prompt.asked.size(), 1u) << "armed once";
    frame->OnUplConflictWarning(1);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text, "Warning: At least one UPL Statement is attempting\nto perform the same output "
                                    "operation as another\nUPL statement.  See the Help file for details.");
}

} // namespace

TEST_F(FrameServer, LogToSerialPortRefusesTheVirnAndDalvexFamilies)
{
    // A copy, not a reference: the loop changes the shared current intercom, and the last line
    // puts it back for later tests.
    const CIntercom saved = CIntercom::Current();
    struct Case {
        const char* name;
        int virn, dalvex;
        int modeAfter;
    };
    const Case cases[] = {
        {"first family", 0, 0, 2},
        {"VIRN", 1, 0, -1},
        {"DALVEX", 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom::Current().isVirn = c.virn;
        CIntercom::Current().isDalvex = c.dalvex;
        // Reset for every case, because the first one leaves 2 behind; -1 afterwards then proves
        // that the call changed nothing.
        frame->SetIntercomLogMode(-1);
        frame->OnLogToSerialPort();
        EXPECT_EQ(frame->IntercomLogMode(), c.modeAfter);
    }
    CIntercom::Current() = saved;
}
