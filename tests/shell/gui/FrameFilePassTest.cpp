// File > Open, File > Merge and File > Save As from the frame's keys while
// the operator goes on pressing keys, clicking the menu bar and closing
// windows, over real setup files: the progress window stays until its pass
// ends, nothing the operator does meanwhile reaches the setup, the views or
// the frame's commands, and a close of the frame asked meanwhile is asked
// once the walk is over.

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
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FileBlockList.h"
#include "FileBytes.h"
#include "FrameFileScript.h"
#include "FrameIds.h"
#include "FrameMenu.h"
#include "GainFrameRig.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "WindowShownWatch.h"
#include "icom/IcomObject.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "model/MEROeditDoc.h"
#include "setup/SetupFileFormat.h"
#include "setup/SetupFileIO.h"
#include "setup/gui/DlgFileProgress.h"
#include "shell/gui/MainFrame.h"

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
    void Press(Qt::Key key)
    {
        f.frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : f.frame.get();
        QTest::keyClick(target, key, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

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
