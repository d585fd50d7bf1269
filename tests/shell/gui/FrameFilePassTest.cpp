// File > Open, File > Merge and File > Save As from the frame's keys while
// the operator goes on pressing keys, clicking the menu bar and closing
// windows, over real setup files: the progress window stays until its pass
// ends, nothing the operator does meanwhile reaches the setup, the views or
// the frame's commands, and a close of the frame asked meanwhile is asked
// once the walk is over. ONLINE, against the intercom emulator over UDP, a
// pass held at a block while the link goes on: what the intercom brings
// meanwhile reaches the setup, and what would replace the setup (FILE mode
// after "Connection Status", another size) comes after the pass; once the
// link is given up, a refused login asks for no login.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FileBlockList.h"
#include "FileBytes.h"
#include "FrameFileScript.h"
#include "FrameIds.h"
#include "FrameMenu.h"
#include "FrameUdpRig.h"
#include "GainFrameRig.h"
#include "LinkBoxAnswers.h"
#include "ScopedRestore.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "WindowShownWatch.h"
#include "devices/gui/DlgIcomStatus.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/IcomObject.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "prefs/gui/DlgEditUser.h"
#include "resources/IFB.h"
#include "resources/gui/AlphasView.h"
#include "setup/FileContents.h"
#include "setup/SetupFileFormat.h"
#include "setup/SetupFileIO.h"
#include "setup/gui/DlgFileProgress.h"
#include "setup/gui/DlgFileWriteProgress.h"
#include "shell/gui/DlgSaveAsConfirmOnline.h"
#include "shell/gui/DlgWarnCapabilities.h"
#include "shell/gui/DlgWarnIcomConfigChange.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunListCtrl.h"

// Named: the folder's test files are built together.
namespace frame_file_pass {

constexpr int kCmdSave = 32821;
// MarkAllItemsByFlags: set the mask where the test matches.
constexpr int kMarkSetWhereSet = 0;

// What a document holds, as the bytes of a file of all its items, and which
// of it is pending, as those of a file of its changed items only.
struct Snapshot {
    std::vector<uint8_t> all;
    std::vector<uint8_t> changed;
    bool operator==(const Snapshot&) const = default;
};

Snapshot TakeSnapshot(const CMEROeditDoc& doc, const TempDir& dir)
{
    CMEROeditDoc copy;
    copy.CreateDocumentData(0);
    EXPECT_TRUE(copy.CopyDocumentObjects(doc));
    const auto write = [&](const char* name) {
        SetupFileWriter file;
        EXPECT_TRUE(file.Open(dir.File(name)) && WriteSetupFileBlocks(file, 0, copy) && file.Close());
        return FileBytes(dir.File(name));
    };
    Snapshot shot;
    copy.SetFlagsOnAllItems(1, kStatusArchived);
    shot.all = write("all.snapshot");
    copy.SetFlagsOnAllItems(0, kStatusArchived);
    copy.MarkAllItemsByFlags(kMarkSetWhereSet, kStatusArchived, kStatusModified);
    shot.changed = write("changed.snapshot");
    return shot;
}

// The operator's hands while a command walks a file. At the first chance in
// each part of the walk (the scan: the command's wait cursor and no window;
// the pass: its progress window once the pass has begun) they press Escape
// in the progress window and close it, type into the frame, press Ctrl+Z and
// Ctrl+S, choose File > Save on the menu bar and close the frame.
class RestlessOperator {
public:
    explicit RestlessOperator(CMainFrame& frame) : m_frame(frame)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }

    // Goes to work; questions asked meanwhile are counted from prompt.
    void Start(const ScriptedPrompt& prompt)
    {
        m_prompt = &prompt;
        m_timer.start();
    }
    void Stop()
    {
        m_timer.stop();
        m_prompt = nullptr;
    }

    bool actedInScan = false;
    bool actedInPass = false;
    bool windowStayedUp = true;
    bool windowHadNoCloseButton = true;
    bool menuOpened = false;
    bool windowOpened = false;
    bool frameClosed = false;
    size_t questionsMeanwhile = 0;

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* progress = qobject_cast<CDlgFileProgress*>(modal)) {
            if (progress->Text() != QStringLiteral("Initializing...") && !std::exchange(actedInPass, true))
                Act(progress);
            return;
        }
        const QCursor* cursor = QApplication::overrideCursor();
        if (!modal && cursor && cursor->shape() == Qt::WaitCursor && !std::exchange(actedInScan, true))
            Act(nullptr);
    }

    void Act(CDlgFileProgress* progress)
    {
        const size_t questions = m_prompt->asked.size();
        // A command that got through opens its windows inside these acts:
        // each is noted and closed, so that the test fails instead of
        // waiting for an answer.
        QWidget* const below = QApplication::activeModalWidget();
        const WindowShownWatch guard([this, below] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window || window == below || qobject_cast<CDlgFileProgress*>(window))
                return;
            windowOpened = true;
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
        });
        if (progress) {
            const Qt::WindowFlags flags = progress->windowFlags();
            windowHadNoCloseButton = windowHadNoCloseButton && flags.testFlag(Qt::CustomizeWindowHint) &&
                                     !flags.testFlag(Qt::WindowCloseButtonHint);
            QTest::keyClick(progress, Qt::Key_Escape);
            windowStayedUp = windowStayedUp && progress->isVisible();
            progress->close();
            windowStayedUp = windowStayedUp && progress->isVisible();
        }
        QWidget* keys = m_frame.focusWidget() ? m_frame.focusWidget() : &m_frame;
        QTest::keyClicks(keys, QStringLiteral("zz"));
        QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
        QMenuBar* bar = m_frame.menuBar();
        const QList<QAction*> menus = bar->actions();
        const auto file = std::find_if(menus.begin(), menus.end(),
                                       [](QAction* a) { return a->text() == QStringLiteral("&File"); });
        if (file != menus.end())
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(*file).center());
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuOpened = true;
            if (QAction* save = MenuAction(menu->actions(), kCmdSave))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
            if (QWidget* still = QApplication::activePopupWidget())
                still->close();
        }
        frameClosed = m_frame.close() || frameClosed;
        questionsMeanwhile += m_prompt->asked.size() - questions;
    }

    CMainFrame& m_frame;
    const ScriptedPrompt* m_prompt = nullptr;
    QTimer m_timer;
};

// The frame's command as the operator gives it: its key, with the focus
// where the frame has it.
void PressCtrl(CMainFrame& frame, Qt::Key key)
{
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &frame;
    QTest::keyClick(target, key, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class FrameFilePass : public ::testing::Test {
protected:
    FrameFilePass()
    {
        AppPreferences& prefs = CurrentPreferences();
        prefs.general.ConfirmSaveFileName = false;
        prefs.alphas.AutoCheckDuplicateAlphas = false;
        prefs.startup.ConfirmExit = true;
        // The profile's description is the one in use: Open asks nothing.
        CIntercom::Current().SaveToRegistry();
    }

    CSystemAlpha& IFBAlpha(int ifb) { return *f.doc.m_ifbAlphas.Get(ifb); }
    std::string Text(int ifb) { return IFBAlpha(ifb).GetText(4, 0).RawBytes(); }

    // The frame's command as the operator gives it: its key, with the
    // focus where the frame has it.
    void Press(Qt::Key key) { PressCtrl(*f.frame, key); }

    FileFrame f;
    // Under the answers each run gives: whatever else is asked takes its
    // default button instead of waiting for a box.
    ScriptedPrompt unexpected;
    TempDir dir;
};

TEST_F(FrameFilePass, NothingTheOperatorDoesReachesTheSetupWhileAFileIsWalked)
{
    // The file walked: a partial file of IFB 2's alpha "LONG", then long
    // enough of empty blocks that its scan and its read let events through
    // many times.
    IFBAlpha(2).SetText("LONG", 4, 0, 1);
    const std::string walked = dir.File("long.mro");
    IFBAlpha(2).SetFlags(kStatusArchived, 1);
    ASSERT_EQ(WriteSetupFileWithProgress(walked, 1, f.doc, 0), kSetupFileDone);
    f.doc.SetFlagsOnAllItems(0, kStatusArchived);
    f.doc.m_partialFile = 0; // the document is no partial setup for all that
    AppendDifferingEmptyBlocks(walked, 24'000'000);
    // The file the frame edits: IFB 2's alpha "HELD", saved.
    IFBAlpha(2).SetText("HELD", 4, 0, 1);
    const std::string held = dir.File("held.mro");
    {
        ScriptedPrompt answers;
        ModalScript script;
        script.Pick(held);
        Press(Qt::Key_A);
        ASSERT_TRUE(script.Done());
    }
    ASSERT_FALSE(f.doc.HasPendingChanges());
    const std::vector<uint8_t> heldBytes = FileBytes(held);
    const std::string heldBackup = dir.File("held.BAK");
    const std::string saved = dir.File("saved.mro");

    struct Route {
        const char* name;
        Qt::Key key;
        const std::string& picked;
        const char* question;    // asked before the walk, answered OK
        bool scans;              // a scan before the pass
        const std::string& path; // the file the frame edits afterwards
    };
    struct Outcome {
        Snapshot setup;
        std::string path;
        std::vector<std::string> questions;
    };
    // The route from the same start each time: the held file open and IFB
    // 3's alpha edited, an edit Undo can take back. Questions the route does
    // not answer are cancelled.
    const auto run = [&](const Route& route, RestlessOperator* hands) {
        PutBytes(held, heldBytes);
        std::filesystem::remove(heldBackup);
        std::filesystem::remove(saved);
        f.frame->show();
        {
            ScriptedPrompt answers;
            answers.Answer(AnswerOk);
            ModalScript script;
            script.Pick(held);
            Press(Qt::Key_O);
            EXPECT_TRUE(script.Done());
        }
        EXPECT_EQ(f.frame->FilePath(), held);
        f.frame->PushUndo(1, ItemKind::IFB, 3);
        IFBAlpha(3).SetText("MINE", 4, 0, 1);
        f.frame->UpdateCommands();

        ScriptedPrompt answers;
        if (route.question)
            answers.Answer(AnswerOk);
        for (int i = 0; i < 3; ++i)
            answers.Answer(AnswerCancel);
        if (hands)
            hands->Start(answers);
        ModalScript script;
        script.Pick(route.picked);
        Press(route.key);
        EXPECT_TRUE(script.Done());
        if (hands)
            hands->Stop();
        Outcome outcome{TakeSnapshot(f.doc, dir), f.frame->FilePath(), {}};
        for (const ScriptedPrompt::Question& q : answers.asked)
            outcome.questions.push_back(q.text);
        return outcome;
    };

    const Route routes[] = {
        {"File > Open", Qt::Key_O, walked,
         "There are changes that have not been saved to file; they will be lost if you continue.", true, walked},
        {"File > Merge", Qt::Key_M, walked,
         "You are about to merge an existing file with the current setup, however, there are changes that have not "
         "yet been saved to file; they may be lost if you continue and the new file overlays your changes.",
         true, held},
        {"File > Save As", Qt::Key_A, saved, nullptr, false, saved},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const Outcome alone = run(route, nullptr);
        ASSERT_EQ(alone.path, route.path);

        RestlessOperator hands(*f.frame);
        const Outcome restless = run(route, &hands);
        if (route.scans) {
            ASSERT_TRUE(hands.actedInScan);
        }
        ASSERT_TRUE(hands.actedInPass);
        EXPECT_TRUE(hands.windowStayedUp) << "Escape or a close ended the progress window";
        EXPECT_TRUE(hands.windowHadNoCloseButton);
        EXPECT_FALSE(hands.menuOpened) << "the menu bar took a click";
        EXPECT_FALSE(hands.windowOpened) << "a command opened a window";
        EXPECT_FALSE(hands.frameClosed);
        EXPECT_EQ(hands.questionsMeanwhile, 0u) << "something was asked while the file was walked";
        EXPECT_TRUE(f.frame->isVisible());

        EXPECT_TRUE(restless.setup == alone.setup) << "the setup or its change marks differ from the command's alone";
        EXPECT_EQ(restless.path, route.path);
        EXPECT_EQ(FileBytes(held), heldBytes) << "the held file was saved meanwhile";
        EXPECT_FALSE(std::filesystem::exists(heldBackup));
        if (route.key == Qt::Key_A) {
            EXPECT_EQ(FileBytes(saved), restless.setup.all) << "the file is not the document";
            EXPECT_EQ(Text(3), "MINE") << "the edit was taken back";
            EXPECT_FALSE(f.doc.HasPendingChanges());
        }
        // The close asked for during the walk, asked once it was over.
        std::vector<std::string> questions = alone.questions;
        questions.push_back(f.doc.HasPendingChanges()
                                ? "There are changes that have not yet been saved to file; they will be lost if you exit."
                                : "You are about to exit this application.");
        EXPECT_EQ(restless.questions, questions);
    }
}

// A box's own loop: while a question is up, the events waiting are
// delivered, as they are to a real box. Notes a question asked while
// another was up.
struct QuestionsWithLoops : ScriptedPrompt {
    int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
            int defaultButton) override
    {
        askedOverAnother = askedOverAnother || up > 0;
        ++up;
        for (int i = 0; i < 20; ++i)
            QTest::qWait(5);
        --up;
        return ScriptedPrompt::Ask(text, caption, buttons, icon, defaultButton);
    }
    int up = 0;
    bool askedOverAnother = false;
};

TEST_F(FrameFilePass, ACloseAskedDuringTheWalkComesAfterTheCommandsOwnQuestions)
{
    CurrentPreferences().alphas.AutoCheckDuplicateAlphas = true;
    CurrentPreferences().alphas.PromptBeforeAutoCheck = true;
    const std::string walked = dir.File("long.mro");
    ASSERT_EQ(WriteSetupFileWithProgress(walked, 0, f.doc, 0), kSetupFileDone);
    AppendDifferingEmptyBlocks(walked, 24'000'000);
    f.frame->show();

    // The operator closes the frame once, while the file is scanned.
    bool closed = false;
    QTimer hands;
    hands.setInterval(0);
    QObject::connect(&hands, &QTimer::timeout, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        if (!closed && !QApplication::activeModalWidget() && cursor && cursor->shape() == Qt::WaitCursor) {
            closed = true;
            f.frame->close();
        }
    });
    QuestionsWithLoops questions;
    questions.Answer(AnswerNo);     // no check for duplicate alphas
    questions.Answer(AnswerCancel); // the frame stays
    hands.start();
    ModalScript script;
    script.Pick(walked);
    Press(Qt::Key_O);
    EXPECT_TRUE(script.Done());
    hands.stop();
    ASSERT_TRUE(closed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions.asked.size() >= 2; }));
    EXPECT_FALSE(questions.askedOverAnother) << "the close was asked over the command's own question";
    std::vector<std::string> texts;
    for (const ScriptedPrompt::Question& q : questions.asked)
        texts.push_back(q.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Do you want to check for duplicate alphas?",
                                               "You are about to exit this application."}));
    EXPECT_TRUE(f.frame->isVisible());
}

using namespace std::chrono_literals;

constexpr int kCapAlphaCounters = 58;
constexpr int kCodeAlphas = 9;
constexpr int kAlphasView = 12;
constexpr uint16_t kIntercomPorts = 8;
constexpr uint16_t kResizedPorts = 16;
// The intercom's descriptions, which the setup file holds in blocks of their
// own.
constexpr int kCapDescriptions = 13;

// The port the intercom renames, its new name and the change counter that
// announces it.
constexpr int kRenamedPort = 5;
constexpr const char* kRenamedText = "LIVE";
constexpr uint16_t kRenamedCounter = 1;

// The hello of an intercom of the given ports in one frame; versioned, so
// that it carries the alpha stamps, and with the capabilities to be read.
EmuHelloConfig SizedHello(uint16_t ports)
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
    hello.numPorts = hello.portsA = hello.portsB = ports;
    hello.framePorts = {ports};
    return hello;
}

// An intercom of eight ports over UDP whose setup differs from the
// program's defaults, with descriptions, and that keeps alpha change
// counters: a port it renames is announced by the stamp of its next hello.
// Its description differs from the profile's, and the operator keeps the
// profile's.
struct OnlinePassRig : FrameUdpRig {
    OnlinePassRig() : FrameUdpRig(SizedHello(kIntercomPorts)) { Seed(emu); }
    // The alpha handler reads this rig: the emulators stop before it goes.
    ~OnlinePassRig()
    {
        frame.reset();
        emu.Stop();
        if (partner)
            partner->Stop();
        CIntercom::Current() = m_description;
    }

    // The intercom's other controller, at a second address of the same
    // port, holding the same setup; the profile names it. False when the
    // address cannot be had here.
    bool AddPartner()
    {
        partner = std::make_unique<IntercomEmulator>();
        if (!partner->StartUdpAt(kPartnerAddress, emu.Port()))
            return false;
        partner->SetHello(emu.Hello());
        Seed(*partner);
        partnerAddress = kPartnerAddress;
        return true;
    }

    // ONLINE with the intercom's setup read, on a frame shown on screen.
    bool Connect()
    {
        ConflictKeepsTheProfile keepProfile;
        return Start([this] {
                   CurrentPreferences().startup.WarnOnCapabilities = true;
                   CurrentPreferences().alphas.AutoCheckDuplicateAlphas = false;
                   frame->resize(1000, 600);
                   frame->show();
               }) &&
               PumpUntil([this] { return Alpha(kRenamedPort) == EmuSeedAlpha(ItemKind::Port, kRenamedPort, 4); });
    }

    std::string Alpha(int port) const
    {
        const CSystemAlpha* alpha = document.FindAlphaObject(ItemKind::Port, port, 0, 0);
        return alpha ? alpha->GetText(4, 0).RawBytes() : std::string();
    }
    // The intercom renames the port and moves the counter and the stamp
    // that announce it, on each of its controllers.
    void RenamePort(const std::string& text)
    {
        {
            const std::lock_guard<std::mutex> lock(m_renamedLock);
            m_renamed = text;
        }
        for (IntercomEmulator* controller : {&emu, partner.get()}) {
            if (!controller)
                continue;
            controller->WithStore([](EmuSetupStore& store) { store.AlphaCounters().Set(1, 0, 0, kRenamedCounter); });
            EmuHelloConfig hello = controller->Hello();
            hello.alphaStamps[0] = kRenamedCounter;
            controller->SetHello(hello);
        }
    }
    // The intercom renames the port; true once the link has brought the
    // new name into the document, the emulator having been polled meanwhile.
    bool RenamedPortArrives()
    {
        const int hellos = emu.Stats().hellos;
        RenamePort(kRenamedText);
        return PumpUntil([&] { return Alpha(kRenamedPort) == kRenamedText && emu.Stats().hellos > hellos; });
    }
    void FallSilent() { emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000)); }
    bool MoreHellos(int n)
    {
        const int seen = emu.Stats().hellos;
        return PumpUntil([&] { return emu.Stats().hellos >= seen + n; }, 20s);
    }

    static constexpr const char* kPartnerAddress = "127.0.0.2";
    std::unique_ptr<IntercomEmulator> partner;

private:
    void Seed(IntercomEmulator& controller)
    {
        EmuSeedSetup(controller, {kCapAlphaCounters, kCapDescriptions});
        controller.SetHandler(kCodeAlphas, EmuSeedAlphaReads(4, [this](int kind, int item, int size) {
            const std::lock_guard<std::mutex> lock(m_renamedLock);
            if (kind == ItemKind::Port && item == kRenamedPort && !m_renamed.empty())
                return m_renamed;
            return EmuSeedAlpha(kind, item, size);
        }));
    }

    const CIntercom m_description = CIntercom::Current();
    std::mutex m_renamedLock; // guards m_renamed, read on the emulators' threads
    std::string m_renamed;
};

// Holds a file pass at a block. A pass lets events through between its
// blocks, at most once a screen refresh; until its window names the block,
// the hold waits a little longer than that each time, so that the pass lets
// them through at every block. At the block the work runs inside the pass,
// which goes on when the work is done.
class PassHold {
public:
    PassHold(std::function<bool(const QString&)> atBlock, std::function<void()> work)
        : m_atBlock(std::move(atBlock)), m_work(std::move(work))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }

    bool held = false;

private:
    static constexpr auto kPastPumpInterval = 20ms;

    void Tick()
    {
        auto* progress = qobject_cast<CDlgFileProgress*>(QApplication::activeModalWidget());
        if (!progress || held)
            return;
        if (!m_atBlock(progress->Text())) {
            std::this_thread::sleep_for(kPastPumpInterval);
            return;
        }
        held = true;
        m_timer.stop();
        m_work();
    }

    std::function<bool(const QString&)> m_atBlock;
    std::function<void()> m_work;
    QTimer m_timer;
};

bool ReadingABlock(const QString& text)
{
    return text.startsWith(QStringLiteral("Reading ")) && text != QString::fromLatin1(kReadingHeaderText);
}

// The document's arrays are those of the description in use: one setup.
void ExpectArraysFitTheDescription(const CMEROeditDoc& doc)
{
    const CIntercom& icom = CIntercom::Current();
    EXPECT_EQ(doc.m_ports.GetSize(), icom.numPorts + 1);
    EXPECT_EQ(doc.m_keypanels.GetSize(), icom.numPorts + 1);
    EXPECT_EQ(doc.m_portAlphas0.GetSize(), icom.numPorts + 1);
    EXPECT_EQ(doc.m_partyLines.GetSize(), icom.numPartyLines + 1);
    EXPECT_EQ(doc.m_ifbs.GetSize(), icom.numIFBs + 1);
}

// The frame went to FILE mode with the profile's description and an empty
// setup, as "Connection Status" Cancel leaves it.
void ExpectFileModeWithTheProfilesDescription(OnlinePassRig& rig)
{
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.frame->AppMode() == kAppModeFile; }));
    CIntercom profile;
    profile.LoadFromRegistry();
    EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), profile));
    EXPECT_NE(CIntercom::Current().numPorts, kIntercomPorts);
    ExpectArraysFitTheDescription(rig.document);
    EXPECT_TRUE(rig.frame->windowTitle().contains(QStringLiteral("Untitled"))) << rig.frame->windowTitle().toStdString();
}

// The setup a file holds, read by the program's own reader into a document
// of its own. Reading makes the file's description the one in use: the
// caller's comes back.
Snapshot FileSetup(const std::string& path, const TempDir& dir)
{
    const CIntercom inUse = CIntercom::Current();
    const AtScopeEnd back([&] { CIntercom::Current() = inUse; });
    CFileContents contents(inUse);
    EXPECT_EQ(ScanSetupFile(path, contents), kSetupFileDone);
    CMEROeditDoc read;
    EXPECT_EQ(ReadSetupFileWithProgress(path, 1, read, contents), kSetupFileDone);
    return TakeSnapshot(read, dir);
}

// "Connection Status" left to close itself once the link is back, without
// its ten seconds on screen.
struct StatusLeftToClose {
    WindowShownWatch watch{[] {
        if (auto* status = qobject_cast<CDlgIcomStatus*>(QApplication::activeModalWidget()))
            status->SetRestoredCloseMs(1);
    }};
};

bool ConnectsToPartner()
{
    return GetProfileString(IntercomSection("qorvix"), "ConnectToPartner", "") == "Y";
}

// ONLINE, File > Save As (Ctrl+A) with "Stay ONLINE", the write held at the
// party lines. The intercom renames a port, which the link brings in; then
// the intercom falls silent and "Connection Status" is given up with Escape
// (the link then comes back and is lost again), or its hellos report
// another size, or another name than the profile's, or it refuses the
// program's login and the login prompt is answered Cancel, or a restart
// without the capabilities flag until the write is past the port
// descriptions, or the link comes back through the intercom's other
// controller (which the profile's link settings then name). The file holds
// the one setup the write walked, the renamed port among it; FILE mode, the
// rebuild for the new size with its "Configuration Change", or the start-up
// queries after the restart come after the write.
TEST(FrameFilePassOnline, ASaveAsWritesTheSetupItWalkedWhateverTheLinkDoes)
{
    enum class Meanwhile { GiveUp, Resize, OtherName, LoginRefused, Restart, Partner };
    const std::pair<Meanwhile, const char*> rows[] = {
        {Meanwhile::GiveUp, "the link lost and given up"},
        {Meanwhile::Resize, "the intercom resized"},
        {Meanwhile::OtherName, "the intercom answers under another name"},
        {Meanwhile::LoginRefused, "the login refused and its prompt answered Cancel"},
        {Meanwhile::Restart, "the intercom restarts, its capabilities asked for only past the port descriptions"},
        {Meanwhile::Partner, "the link comes back through the other controller"},
    };
    constexpr uint16_t kSigPortDescriptions = 23;
    for (const auto& [meanwhile, name] : rows) {
        SCOPED_TRACE(name);
        OnlinePassRig rig;
        ScriptedPrompt prompt;
        // The intercom's name is checked against a profile of a name of its
        // own.
        ASSERT_TRUE(SetCurrentIntercom("STUDIO"));
        const AtScopeEnd intercomBack([] { SetCurrentIntercom("Default"); });
        TempDir dir;
        if (meanwhile == Meanwhile::Partner) {
            ASSERT_TRUE(rig.AddPartner());
        }
        ASSERT_TRUE(rig.Connect());
        const std::string path = rig.setupFolder.File("online.mro");
        // The operator gives "Connection Status" up, or waits until it closes
        // itself once the link is back.
        std::optional<StatusGivenUpByEscape> status;
        std::optional<StatusLeftToClose> waited;
        if (meanwhile == Meanwhile::Partner)
            waited.emplace();
        else
            status.emplace();
        int changes = 0;
        bool fileInPlaceAtChange = false;
        WindowShownWatch change([&] {
            auto* box = qobject_cast<CDlgWarnIcomConfigChange*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++changes;
            fileInPlaceAtChange = std::filesystem::exists(path);
            box->accept();
        });
        LoginPromptCancelled login;

        Snapshot walked;
        PassHold hold([](const QString& text) { return text == QStringLiteral("Writing Party Lines..."); }, [&] {
            EXPECT_TRUE(rig.RenamedPortArrives()) << rig.Alpha(kRenamedPort);
            switch (meanwhile) {
            case Meanwhile::GiveUp:
                rig.FallSilent();
                EXPECT_TRUE(rig.PumpUntil([&] { return status->shown == 1 && !rig.frame->StatusDialog(); }, 60s));
                rig.emu.ClearFaults();
                EXPECT_TRUE(rig.PumpUntil([&] { return rig.frame->IsLinkUp(); }, 60s));
                rig.FallSilent();
                EXPECT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsLinkUp(); }, 60s));
                rig.PumpFor(500ms);
                break;
            case Meanwhile::Resize: {
                EmuHelloConfig resized = SizedHello(kResizedPorts);
                resized.alphaStamps = rig.emu.Hello().alphaStamps;
                rig.emu.SetHello(resized);
                EXPECT_TRUE(rig.MoreHellos(3));
                break;
            }
            case Meanwhile::OtherName:
                rig.emu.SetHelloName("OTHR");
                EXPECT_TRUE(rig.MoreHellos(3));
                EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
                break;
            case Meanwhile::LoginRefused:
                // No user of the intercom has the program's login.
                rig.emu.RequireLogin(true);
                EXPECT_TRUE(rig.PumpUntil([&] { return login.shown == 1; }));
                rig.PumpFor(500ms);
                break;
            case Meanwhile::Restart:
                // The setup the write began with.
                walked = TakeSnapshot(rig.document, dir);
                rig.emu.SetHelloStatus(kEmuHelloRestart | kEmuHelloExtended);
                EXPECT_TRUE(rig.MoreHellos(3));
                break;
            case Meanwhile::Partner:
                rig.FallSilent();
                EXPECT_TRUE(rig.PumpUntil(ConnectsToPartner, 60s));
                EXPECT_TRUE(rig.PumpUntil(
                    [&] { return rig.partner->Stats().hellos >= 3 && rig.frame->IsLinkUp() && !rig.frame->StatusDialog(); },
                    60s));
                break;
            }
            EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline) << "the mode changed under the write";
            EXPECT_EQ(CIntercom::Current().numPorts, kIntercomPorts) << "the description changed under the write";
            ExpectArraysFitTheDescription(rig.document);
            EXPECT_EQ(changes, 0);
            if (meanwhile != Meanwhile::Restart)
                walked = TakeSnapshot(rig.document, dir);
        });
        // After the restart the intercom's hellos ask for its capabilities
        // again once the write is past the port descriptions.
        std::optional<PassHold> pastPortDescriptions;
        if (meanwhile == Meanwhile::Restart)
            pastPortDescriptions.emplace(
                [](const QString& text) { return text == QStringLiteral("Writing Party Line Descriptions..."); },
                [&] {
                    rig.emu.SetHelloStatus(kEmuHelloCapabilities | kEmuHelloExtended);
                    EXPECT_TRUE(rig.MoreHellos(3));
                    EXPECT_TRUE(rig.PumpUntil([] { return CIntercom::Current().HasCapability(kCapDescriptions); }));
                });
        {
            ModalScript script;
            script.Pick(path).Accept<CDlgSaveAsConfirmOnline>(); // "Stay ONLINE" is preset
            PressCtrl(*rig.frame, Qt::Key_A);
            EXPECT_TRUE(script.Done());
        }
        ASSERT_TRUE(hold.held);
        ASSERT_TRUE(std::filesystem::exists(path)) << (prompt.asked.empty() ? "" : prompt.asked.front().text);

        switch (meanwhile) {
        case Meanwhile::GiveUp:
            ExpectFileModeWithTheProfilesDescription(rig);
            EXPECT_EQ(status->shown, 1) << "\"Connection Status\" opened again after its Cancel";
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
            break;
        case Meanwhile::Resize:
            ASSERT_TRUE(rig.PumpUntil([&] { return changes == 1; }));
            EXPECT_TRUE(fileInPlaceAtChange);
            EXPECT_EQ(CIntercom::Current().numPorts, kResizedPorts);
            ExpectArraysFitTheDescription(rig.document);
            EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline);
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
            break;
        case Meanwhile::LoginRefused:
            // FILE mode with a new setup of the intercom's description.
            ASSERT_TRUE(rig.PumpUntil([&] { return rig.frame->AppMode() == kAppModeFile; }));
            EXPECT_EQ(CIntercom::Current().numPorts, kIntercomPorts);
            ExpectArraysFitTheDescription(rig.document);
            EXPECT_TRUE(rig.frame->windowTitle().contains(QStringLiteral("Untitled")))
                << rig.frame->windowTitle().toStdString();
            EXPECT_EQ(login.shown, 1);
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
            break;
        case Meanwhile::OtherName:
            ExpectFileModeWithTheProfilesDescription(rig);
            ASSERT_TRUE(rig.PumpUntil([&] { return !prompt.asked.empty(); }));
            EXPECT_EQ(prompt.asked.size(), 1u);
            EXPECT_TRUE(prompt.asked[0].text.starts_with("Qorvix is configured to communicate with an intercom named "
                                                         "'STUDIO'.\nHowever the contacted intercom reports its name "
                                                         "as 'OTHR'."))
                << prompt.asked[0].text;
            break;
        case Meanwhile::Restart: {
            ASSERT_TRUE(pastPortDescriptions->held);
            const std::vector<FileBlock> blocks = ListBlocks(FileBytes(path));
            const FileBlock* descriptions = FindBlock(blocks, kSigPortDescriptions);
            ASSERT_NE(descriptions, nullptr);
            EXPECT_EQ(descriptions->present, kIntercomPorts) << "the port descriptions are not in the file";
            EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline);
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
            break;
        }
        case Meanwhile::Partner:
            EXPECT_TRUE(ConnectsToPartner());
            EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline);
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
            break;
        }
        // The link stops before the file's description is made current to
        // read it back.
        rig.frame.reset();
        EXPECT_TRUE(FileSetup(path, dir) == walked) << "the file is not the setup the write walked";
    }
}

// ONLINE, the intercom refuses the program's login once the operator has
// given the link up. During File > Save As (Ctrl+A, "Stay ONLINE"), the
// write held at the party lines, "Connection Status" is given up with
// Escape, then the intercom answers again and refuses the login: FILE mode
// is kept for the end of the write, and no login prompt opens. Or, with an
// edit not yet sent, the login prompt is answered Cancel, and while its
// question about losing the changes is up "Connection Status" is given up
// (its own question answered OK): FILE mode comes at once, and Cancel of
// the first question brings no prompt again.
TEST(FrameFilePassOnline, NoLoginIsAskedForOnceTheLinkIsGivenUp)
{
    constexpr int kCodeLogin = 257;
    enum class GivenUp { DuringAWrite, WhileTheQuestionIsUp };
    const std::pair<GivenUp, const char*> rows[] = {
        {GivenUp::DuringAWrite, "given up during a write, the login refused after it"},
        {GivenUp::WhileTheQuestionIsUp, "given up while the prompt's question is up"},
    };
    // The first question runs whileUp once it has its answer.
    struct QuestionWithWork : ScriptedPrompt {
        int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
                int defaultButton) override
        {
            const int answer = ScriptedPrompt::Ask(text, caption, buttons, icon, defaultButton);
            if (asked.size() == 1 && whileUp)
                whileUp();
            return answer;
        }
        std::function<void()> whileUp;
    };
    for (const auto& [givenUp, name] : rows) {
        SCOPED_TRACE(name);
        OnlinePassRig rig;
        QuestionWithWork prompt;
        ASSERT_TRUE(rig.Connect());
        StatusGivenUpByEscape status;
        LoginPromptCancelled login;
        const auto loginRefused = [&] {
            for (const EmuFrame& frame : rig.emu.ReceivedFrames(kCodeLogin))
                if (!frame.data.empty() && frame.data[0] != 0)
                    return true;
            return false;
        };
        const auto givenUpByEscape = [&] {
            rig.FallSilent();
            return rig.PumpUntil([&] { return status.shown == 1 && !rig.frame->StatusDialog(); }, 60s);
        };

        if (givenUp == GivenUp::DuringAWrite) {
            const std::string path = rig.setupFolder.File("online.mro");
            PassHold hold([](const QString& text) { return text == QStringLiteral("Writing Party Lines..."); }, [&] {
                EXPECT_TRUE(givenUpByEscape());
                // No user of the intercom has the program's login.
                rig.emu.RequireLogin(true);
                rig.emu.ClearFaults();
                EXPECT_TRUE(rig.PumpUntil(loginRefused, 60s)) << "the intercom was asked for no login";
                rig.PumpFor(500ms);
                EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline) << "the mode changed under the write";
            });
            {
                ModalScript script;
                script.Pick(path).Accept<CDlgSaveAsConfirmOnline>(); // "Stay ONLINE" is preset
                PressCtrl(*rig.frame, Qt::Key_A);
                EXPECT_TRUE(script.Done());
            }
            ASSERT_TRUE(hold.held);
            EXPECT_TRUE(std::filesystem::exists(path));
            ExpectFileModeWithTheProfilesDescription(rig);
            rig.PumpFor(500ms);
            EXPECT_EQ(login.shown, 0) << "the login prompt opened after the link was given up";
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
        } else {
            // An edit not yet sent: giving the link up is asked about.
            rig.document.m_ifbAlphas.Get(3)->SetText("PEND", 4, 0, 1);
            ASSERT_TRUE(rig.document.HasPendingChanges());
            prompt.Answer(AnswerCancel); // the login prompt's question
            prompt.Answer(AnswerOk);     // "Connection Status"'s question
            bool givenUpMeanwhile = false;
            prompt.whileUp = [&] { givenUpMeanwhile = givenUpByEscape() && rig.frame->AppMode() == kAppModeFile; };
            rig.emu.RequireLogin(true);
            ASSERT_TRUE(rig.PumpUntil([&] { return prompt.asked.size() == 2; }, 60s)) << prompt.asked.size();
            rig.PumpFor(500ms);
            EXPECT_TRUE(givenUpMeanwhile) << "ONLINE was not left while the question was up";
            ExpectFileModeWithTheProfilesDescription(rig);
            EXPECT_EQ(login.shown, 1) << "the login prompt opened again in FILE mode";
            EXPECT_EQ(prompt.asked.size(), 2u);
            for (const auto& question : prompt.asked)
                EXPECT_EQ(question.text, "There are changes that have not been sent to the intercom; they will be lost "
                                         "if you continue.");
        }
    }
}

// Questions with their own loops, and a look at the program once each has
// been up a while.
struct QuestionsLookedAt : QuestionsWithLoops {
    int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
            int defaultButton) override
    {
        const int answer = QuestionsWithLoops::Ask(text, caption, buttons, icon, defaultButton);
        if (whileUp)
            whileUp();
        return answer;
    }
    std::function<void()> whileUp;
};

// ONLINE, File > Load File (Ctrl+L) of a file holding IFB 3's alpha, the
// read held at its first block. The intercom renames a port the file does
// not hold, which the link brings in. Then the setup after the load holds
// the intercom's new name, in the document and in the alphas view, beside
// the file's alpha as a pending change; with "Connection Status" given up
// with Escape meanwhile, FILE mode comes after the read, and the Load
// File's own question (the duplicate alpha check) is not asked about a
// setup that goes.
TEST(FrameFilePassOnline, ALoadFileKeepsWhatTheLinkBroughtAndAGiveUpComesAfterIt)
{
    for (const bool giveUp : {false, true}) {
        SCOPED_TRACE(giveUp ? "the link lost and given up" : "the link goes on");
        OnlinePassRig rig;
        QuestionsLookedAt prompt;
        prompt.Answer(AnswerNo);
        ASSERT_TRUE(rig.Connect());
        if (giveUp) {
            CurrentPreferences().alphas.AutoCheckDuplicateAlphas = true;
            CurrentPreferences().alphas.PromptBeforeAutoCheck = true;
        }
        std::vector<std::string> upAsked;
        prompt.whileUp = [&] {
            const CSystemAlpha* fileAlpha = rig.document.m_ifbAlphas.Get(3);
            if (rig.frame->AppMode() != kAppModeOnline)
                upAsked.push_back("FILE mode came while the question was up");
            else if (!fileAlpha || fileAlpha->GetText(4, 0).RawBytes() != "FIL3")
                upAsked.push_back("the loaded setup went while the question was up");
        };
        const std::string path = rig.setupFolder.File("ifb3.mro");
        {
            CMEROeditDoc file;
            ASSERT_EQ(file.CreateDocumentData(0), 1);
            file.m_ifbAlphas.Get(3)->SetText("FIL3", 4, 0, 1);
            file.SetFlagsOnAllItems(0, kStatusArchived);
            file.MarkAllItemsByFlags(kMarkSetWhereSet, kStatusArchived, kStatusModified);
            ASSERT_EQ(WriteSetupFileWithProgress(path, 1, file, 1), kSetupFileDone);
        }
        rig.frame->OpenView(kAlphasView, 0);
        auto* view = qobject_cast<CAlphasView*>(rig.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        const auto shown = [view](int port) {
            const CZunListCtrl& list = *view->TheList();
            return list.GetCellText(list.FindRowByKey(port - 1), 1);
        };
        StatusGivenUpByEscape status;

        PassHold hold(ReadingABlock, [&] {
            EXPECT_TRUE(rig.RenamedPortArrives()) << rig.Alpha(kRenamedPort);
            if (giveUp) {
                rig.FallSilent();
                EXPECT_TRUE(rig.PumpUntil([&] { return status.shown == 1 && !rig.frame->StatusDialog(); }, 60s));
            }
            EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline) << "the mode changed under the read";
            EXPECT_EQ(CIntercom::Current().numPorts, kIntercomPorts) << "the description changed under the read";
            ExpectArraysFitTheDescription(rig.document);
        });
        {
            ModalScript script;
            script.Pick(path);
            PressCtrl(*rig.frame, Qt::Key_L);
            EXPECT_TRUE(script.Done());
            EXPECT_EQ(script.titles, std::vector<QString>{QStringLiteral("Load File")});
        }
        ASSERT_TRUE(hold.held);

        if (giveUp) {
            ExpectFileModeWithTheProfilesDescription(rig);
            rig.PumpFor(500ms);
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
            EXPECT_EQ(upAsked, std::vector<std::string>{});
            EXPECT_EQ(status.shown, 1);
        } else {
            // The reads that follow the load bring nothing older back.
            ASSERT_TRUE(rig.MoreHellos(3));
            EXPECT_EQ(rig.Alpha(kRenamedPort), kRenamedText) << "the name the link brought during the read was lost";
            const CSystemAlpha* fileAlpha = rig.document.m_ifbAlphas.Get(3);
            ASSERT_NE(fileAlpha, nullptr);
            EXPECT_EQ(fileAlpha->GetText(4, 0).RawBytes(), "FIL3");
            EXPECT_NE(fileAlpha->IsModified(0), 0) << "the file's alpha is no pending change";
            EXPECT_EQ(rig.frame->AppMode(), kAppModeOnline);
            ASSERT_EQ(rig.frame->ActiveView(), view);
            EXPECT_TRUE(rig.PumpUntil([&] { return shown(kRenamedPort) == kRenamedText; }, 5s))
                << shown(kRenamedPort);
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
        }
    }
}

// ONLINE, File > Save (Ctrl+S) or Save As (Ctrl+A): while the picker is up
// with the file chosen, the intercom falls silent and "Connection Status"
// is given up with Escape, which leaves ONLINE at once. Then OK in the
// picker writes nothing, the program edits the same untitled setup as
// before, and nothing stays requested of the link.
TEST(FrameFilePassOnline, ASaveWhoseLinkIsGivenUpWhileThePickerIsUpWritesNothing)
{
    const std::pair<Qt::Key, const char*> rows[] = {
        {Qt::Key_S, "File > Save"},
        {Qt::Key_A, "File > Save As"},
    };
    for (const auto& [key, name] : rows) {
        SCOPED_TRACE(name);
        OnlinePassRig rig;
        ScriptedPrompt prompt;
        ASSERT_TRUE(rig.Connect());
        const std::string path = rig.setupFolder.File("online.mro");
        StatusGivenUpByEscape status;
        bool givenUp = false;
        bool inPicker = false;
        {
            ModalScript script;
            // The picker comes back to the top when "Connection Status"
            // closes over it: that is no second picker.
            script.Then([&](QWidget* window) {
                auto* picker = qobject_cast<CDlgFilePicker*>(window);
                if (!picker || std::exchange(inPicker, true))
                    return false;
                picker->selectFile(QString::fromStdString(path));
                rig.FallSilent();
                givenUp = rig.PumpUntil([&] { return status.shown == 1 && !rig.frame->StatusDialog(); }, 60s);
                picker->QDialog::accept();
                return true;
            });
            PressCtrl(*rig.frame, key);
            EXPECT_TRUE(script.Done());
        }
        ASSERT_TRUE(givenUp) << "\"Connection Status\" was not given up while the picker was up";
        ExpectFileModeWithTheProfilesDescription(rig);
        rig.PumpFor(200ms);
        EXPECT_FALSE(std::filesystem::exists(path)) << "the save wrote a file";
        EXPECT_EQ(rig.frame->FilePath(), "Untitled");
        EXPECT_FALSE(rig.frame->Comm()->HasPendingUploadRequests());
        EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
    }
}

// File > Save As from the menu with the keypanel view on the output port of
// an IFB: once the file is written the view warns of the IFB output bus
// again, over the write's window, which by then reads "Done." at 100 %.
TEST_F(FrameFilePass, TheWriteWindowReadsDoneWhenTheViewWarnsOfAnIFBOutputPort)
{
    constexpr int kCmdSaveAs = 32823;
    constexpr int kIfb = 2;
    constexpr int kOutputPort = 12;
    f.doc.m_ifbs.Get(kIfb)->outputPort = kOutputPort;
    CurrentPreferences().general.WarnOnEditIFBOutput = true;
    f.frame->OpenView(kViewKindKeypanel, 0);
    auto* view = qobject_cast<CKeypanelView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);

    // Each warning with the write's window as it is on screen meanwhile.
    struct Warned {
        bool writeWindowUp = false;
        QString writeText;
        int writePercent = -1;
    };
    std::vector<Warned> warned;
    const WindowShownWatch answer([&] {
        auto* warning = qobject_cast<CDlgWarnIFBBus*>(QApplication::activeModalWidget());
        if (!warning || !warning->isVisible())
            return;
        Warned seen;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* write = qobject_cast<CDlgFileWriteProgress*>(window);
            if (!write || !write->isVisible())
                continue;
            seen.writeWindowUp = true;
            seen.writeText = write->ShownText();
            seen.writePercent = write->ShownPercent();
        }
        warned.push_back(seen);
        warning->accept();
    });
    view->SelectPort(kOutputPort);
    ASSERT_EQ(warned.size(), 1u) << "the port's own warning";

    ModalScript script;
    script.Pick(dir.File("ifb-output.mro"));
    ChooseByLetters(*f.frame, QStringLiteral("&File"), kCmdSaveAs);
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(warned.size(), 2u);
    EXPECT_TRUE(warned[1].writeWindowUp);
    EXPECT_EQ(warned[1].writeText, QStringLiteral("Done."));
    EXPECT_EQ(warned[1].writePercent, 100);
}

// The window system hands a window a request to close it with the events
// that come after it, and drops it when a modal window blocks that window
// as it comes. The operator closes the frame once the scan is over, as the
// read's progress window is made and before it shows: the close is asked
// once the Open is over.
TEST_F(FrameFilePass, ACloseGivenJustBeforeTheReadsWindowShowsIsAskedAfterTheOpen)
{
    const std::string walked = dir.File("walked.mro");
    ASSERT_EQ(WriteSetupFileWithProgress(walked, 0, f.doc, 0), kSetupFileDone);
    f.frame->show();

    struct WindowSystemClose : QObject {
        explicit WindowSystemClose(CMainFrame& f) : frame(f) { frame.installEventFilter(this); }
        ~WindowSystemClose() override { frame.removeEventFilter(this); }
        // Given as the read's window becomes the frame's child: the first
        // window made under the read's wait cursor.
        bool eventFilter(QObject*, QEvent* event) override
        {
            const QCursor* cursor = QApplication::overrideCursor();
            if (event->type() == QEvent::ChildAdded && !given && cursor && cursor->shape() == Qt::WaitCursor &&
                static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
                given = true;
                QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            }
            return false;
        }
        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != &frame)
                dropped = true;
            else
                frame.close();
            return true;
        }
        CMainFrame& frame;
        bool given = false;
        bool dropped = false;
    } close(*f.frame);

    ScriptedPrompt questions;
    questions.Answer(AnswerCancel); // the frame stays
    ModalScript script;
    script.Pick(walked);
    Press(Qt::Key_O);
    EXPECT_TRUE(script.Done());
    ASSERT_TRUE(close.given) << "no window was made under the read's wait cursor";
    EXPECT_FALSE(close.dropped) << "the close came once the read's window was up";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !questions.asked.empty(); }, 5000)) << "the close was never asked";
    EXPECT_EQ(questions.asked.front().text, "You are about to exit this application.");
    EXPECT_EQ(f.frame->FilePath(), walked);
    EXPECT_TRUE(f.frame->isVisible());
}

} // namespace frame_file_pass
