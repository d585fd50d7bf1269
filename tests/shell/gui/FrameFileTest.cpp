// The frame's setup-file commands over real files in a temporary folder,
// with the pickers and dialogs answered as a user would.

#include <gtest/gtest.h>
#include <filesystem>

#include <signal.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include "FileBlockList.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "FrameFileScript.h"
#include "FrameMenu.h"
#include "PipeReaderWatch.h"
#include "GainFrameRig.h"
#include "ListCells.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "comm/MEROComm.h"
#include "gui/Screenshot.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"
#include "icom/ItemKind.h"
#include "resources/gui/AlphasView.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/MessageBoxPrompt.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "ui/AcceleratorTable.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunListCtrl.h"
#include "icom/SystemAlpha.h"
#include "platform/Registry.h"
#include "icom/Preferences.h"
#include "resources/UPLStatement.h"
#include "setup/FileContents.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "setup/gui/DlgFileDescription.h"
#include "setup/gui/DlgFilePicker.h"
#include "setup/gui/DlgFileReadProgress.h"
#include "setup/gui/DlgPartialSave.h"
#include "platform/Profile.h"
#include "shell/gui/DlgIcomSizeConfirm.h"
#include "shell/gui/MainFrame.h"
#include "FrameIds.h"

namespace {

void PutText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

class FrameFile : public ::testing::Test {
protected:
    FrameFile() : m_registry(m_settings.File("settings.reg")), m_description(CIntercom::Current())
    {
        SetProfileRegistry(&m_registry);
        // The description as the program loads it from its profile, so Open
        // and New ask nothing.
        CIntercom::Current() = CIntercom();
        CIntercom::Current().LoadFromRegistry();
        CIntercom::Current().RecalcSlotLayout();
        doc.CreateDocumentData(1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        // No link in these tests: the frame edits files.
        frame->Mode().appMode = kAppModeFile;
        // Preferences as the frame loaded them, without the duplicate check.
        CurrentPreferences().alphas.AutoCheckDuplicateAlphas = false;
    }
    ~FrameFile() override
    {
        frame.reset();
        SetProfileRegistry(nullptr);
        CIntercom::Current() = m_description;
    }

    std::string Alpha(int ifb) { return doc.m_ifbAlphas.Get(ifb)->GetText(4, 0).RawBytes(); }
    void EditAlpha(int ifb, const char* text) { doc.m_ifbAlphas.Get(ifb)->SetText(text, 4, 0, 1); }
    // A file holding the IFB 2 alpha "SAVD" and nothing pending afterwards.
    std::string SavedFile(const std::string& name)
    {
        EditAlpha(2, "SAVD");
        ModalScript script;
        script.Pick(dir.File(name));
        frame->SaveCommand(false, true);
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(doc.HasPendingChanges());
        prompt.asked.clear();
        return dir.File(name);
    }

    TempDir m_settings;
    Registry m_registry;
    CIntercom m_description;
    ScriptedPrompt prompt;
    TempDir dir;
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameFile, SaveAsNamesTheFileAndOpenReadsItBack)
{
    const std::string path = SavedFile("studio.mro");
    EXPECT_EQ(frame->FilePath(), path);
    EXPECT_TRUE(frame->IsFileNamed());
    EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral("studio.mro")));
    CFileContents contents(CIntercom::Current());
    EXPECT_EQ(ScanSetupFile(path, contents), 1);
    EXPECT_FALSE(contents.header.partial);

    // Open with an unsaved edit asks first; the file's value comes back.
    EditAlpha(2, "XXXX");
    prompt.Answer(AnswerOk);
    ModalScript script;
    script.Pick(path);
    frame->OnFileOpen();
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "There are changes that have not been saved to file; they will be lost if you continue.");
    EXPECT_EQ(script.titles, std::vector<QString>{QStringLiteral("Open")});
    EXPECT_EQ(Alpha(2), "SAVD");
    EXPECT_FALSE(doc.HasPendingChanges());
    EXPECT_EQ(frame->FilePath(), path);
    EXPECT_TRUE(frame->windowTitle().endsWith(
        QStringLiteral("[%1]").arg(QString::fromStdString(std::filesystem::path(path).filename().string()))))
        << "the title names the file";
    SaveScreenshot(*frame, QStringLiteral("frame-file-opened"));
}

// Descriptions hold characters of the text code page, one byte each: a
// file with bytes 0x80 to 0xFF in them opens, the alphas view shows the
// characters, and the file saves again byte for byte.
TEST_F(FrameFile, DescriptionBytesAboveAsciiOpenShowAndSaveUnchanged)
{
    CIntercom::Current().SetCapability(kCapDescriptions, true);
    CSystemDesc* first = doc.FindDescObject(1, 0);
    CSystemDesc* second = doc.FindDescObject(2, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::string cafe = "Caf\xE9 \x80 \xFF\xA0\xBF";
    std::string all;
    for (int byte = 0x80; byte < 0x80 + int(CSystemDesc::kWidth); ++byte)
        all += char(byte);
    first->SetText(cafe + std::string(CSystemDesc::kWidth - cafe.size(), ' '));
    second->SetText(all);
    const std::string path = SavedFile("codepage.mro");
    const std::vector<uint8_t> saved = FileBytes(path);

    // A fresh document, then the file opened as the operator opens it.
    first->SetText(std::string(CSystemDesc::kWidth, ' '));
    second->SetText(std::string(CSystemDesc::kWidth, ' '));
    prompt.Answer(AnswerOk);
    ModalScript open;
    open.Pick(path);
    frame->OnFileOpen();
    EXPECT_TRUE(open.Done());
    first = doc.FindDescObject(1, 0);
    second = doc.FindDescObject(2, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetText().RawBytes().substr(0, cafe.size()), cafe);
    EXPECT_EQ(second->GetText(), all);

    frame->OpenView(12, 0);
    QApplication::processEvents();
    auto* view = qobject_cast<CAlphasView*>(frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    const int row = list.FindRowByKey(0);
    ASSERT_GE(row, 0);
    bool shown = false;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        shown = shown || QString::fromStdString(list.GetCellText(row, column))
                             .startsWith(QStringLiteral("Caf\u00e9 \u20ac \u00ff\u00a0\u00bf"));
    EXPECT_TRUE(shown) << "the description shows its characters";

    ModalScript saveAs;
    saveAs.Pick(dir.File("again.mro"));
    frame->SaveCommand(false, true);
    EXPECT_TRUE(saveAs.Done());
    EXPECT_EQ(FileBytes(dir.File("again.mro")), saved);
}

TEST_F(FrameFile, SaveOfANamedFileByTheConfirmSetting)
{
    struct Case {
        const char* name;
        bool confirm;
        int answer;           // to the confirmation
        bool pickerShown;     // "Save As" picker after No
        bool writtenInPlace;
    };
    const Case cases[] = {
        {"confirmation off", false, 0, false, true},
        {"confirmed", true, AnswerYes, false, true},
        {"no: save as", true, AnswerNo, true, false},
        {"cancelled", true, AnswerCancel, false, false},
    };
    const std::string path = SavedFile("named.mro");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        const std::string other = dir.File(std::string("other-") + std::to_string(c.answer) + ".mro");
        CurrentPreferences().general.ConfirmSaveFileName = c.confirm;
        prompt.asked.clear();
        if (c.answer)
            prompt.Answer(c.answer);
        ModalScript script;
        if (c.pickerShown)
            script.Pick(other);
        frame->SaveCommand(false, false);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(prompt.asked.size(), c.confirm ? 1u : 0u);
        if (c.confirm) {
            EXPECT_EQ(prompt.asked[0].text, "Are you sure you want to save this setup as:\n" + path +
                                                "?\n\nTo save using a different file name, choose No.");
        }
        EXPECT_EQ(Exists(path), c.writtenInPlace);
        EXPECT_EQ(Exists(other), c.pickerShown);
        if (c.pickerShown) {
            EXPECT_EQ(script.titles, std::vector<QString>{QStringLiteral("Save As")});
            EXPECT_EQ(frame->FilePath(), other);
            // Back to the first name for the next row.
            ModalScript back;
            back.Pick(path);
            frame->SaveCommand(false, true);
        }
    }
}

TEST_F(FrameFile, BackupRules)
{
    const std::string path = SavedFile("show.mro");
    const std::vector<uint8_t> first = FileBytes(path);
    EditAlpha(2, "NEW1");
    CurrentPreferences().general.ConfirmSaveFileName = false;
    frame->SaveCommand(false, false);
    EXPECT_TRUE(prompt.asked.empty());
    // The backup is the previous file; the file is the new setup.
    EXPECT_EQ(FileBytes(dir.File("show.BAK")), first);
    EXPECT_NE(FileBytes(path), first);

    // A name that is its own backup name, in any letter case, asks.
    struct Case {
        const char* name;
        int answer;
        bool written;
    };
    const Case cases[] = {{"keep.bak", AnswerYes, true}, {"keep.Bak", AnswerNo, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir.File(c.name);
        PutText(target, "previous");
        prompt.asked.clear();
        prompt.Answer(c.answer);
        EditAlpha(2, "NEW2");
        ModalScript script;
        script.Pick(target);
        frame->SaveCommand(false, true);
        EXPECT_TRUE(script.Done());
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text,
                  "Can't create backup file for file with .BAK extension.\nDo you want to save anyway?");
        const std::vector<uint8_t> previous = {'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'};
        EXPECT_EQ(FileBytes(target) != previous, c.written);
        if (!c.written) {
            // The previous name stays the file the frame edits.
            EXPECT_EQ(frame->FilePath(), dir.File("keep.bak"));
        }
    }
}

TEST_F(FrameFile, ANonSetupFileIsNamedBeforeThePickerComesBack)
{
    // Random bytes with the setup-file extension, and a file too short for
    // a header.
    const std::string junk = dir.File("notes.mro");
    PutText(junk, std::string(300, 'x'));
    const std::string stub = dir.File("stub.mro");
    PutText(stub, "MEROedit");
    EditAlpha(2, "KEEP");
    ModalScript script;
    script.Pick(junk).Pick(stub).CancelPicker();
    frame->Mode().appMode = kAppModeFile;
    frame->SetPickerTitle("Merge");
    EXPECT_FALSE(frame->OpenSetupFile(0));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.titles.size(), 3u);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, junk + "\n\nThis file is not a valid setup file.");
    EXPECT_EQ(prompt.asked[1].text, stub + "\n\nThis file is not a valid setup file.");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
    EXPECT_EQ(Alpha(2), "KEEP");
}

// A named pipe chosen in the picker is refused at once with the message for
// a file that cannot be used; nothing waits for a writer, and the setup held
// with its pending change stays as it was.
TEST_F(FrameFile, OpenAndMergeOfANamedPipeAnswerAtOnce)
{
    const std::string held = SavedFile("held.mro");
    EditAlpha(2, "MINE");
    const std::string pipe = dir.File("pipe.mro");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Lets an open that waits on the pipe go, so the test fails, not hangs.
    const PipeReaderWatch watch(pipe);
    // The program's own message boxes, answered as the operator does.
    MessageBoxPrompt boxes(frame.get());
    struct PromptBack {
        UserPrompt* previous;
        ~PromptBack() { SetCurrentPrompt(previous); }
    } const back{SetCurrentPrompt(&boxes)};

    struct Route {
        const char* name;
        int command;
        const char* question;
    };
    const Route routes[] = {
        {"File > Open", kCmdFileOpen,
         "There are changes that have not been saved to file; they will be lost if you continue."},
        {"File > Merge", kCmdMerge,
         "You are about to merge an existing file with the current setup, however, there are changes that have "
         "not yet been saved to file; they may be lost if you continue and the new file overlays your changes."},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        std::vector<std::string> shown;
        const auto answerOk = [&shown](QWidget* w) {
            auto* box = qobject_cast<CMessageBoxEx*>(w);
            if (!box)
                return false;
            shown.push_back(box->TextLabel()->text().toStdString());
            box->Button(MsgBox::kIdOk)->click();
            return true;
        };
        ModalScript script;
        script.Then(answerOk).Pick(pipe).Then(answerOk).CancelPicker();
        QAction* action = MenuAction(*frame, route.command);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.titles.size(), 2u) << "the picker comes back after the message";
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], route.question);
        EXPECT_EQ(shown[1], "Could not open file:\n" + pipe + "\nThe file could not be accessed.");
        EXPECT_FALSE(watch.ReaderSeen()) << "the pipe was opened and waited on";
        EXPECT_EQ(Alpha(2), "MINE");
        EXPECT_TRUE(doc.HasPendingChanges());
        EXPECT_EQ(frame->FilePath(), held);
        EXPECT_EQ(frame->Mode().appMode, kAppModeFile);
    }
}

// A setup file header followed by zero bytes up to size, a sparse file: every
// 10 zero bytes are an empty block of the first kind.
static std::string EmptyBlocksFile(const std::string& path, uint64_t size)
{
    SetupFileWriter file;
    EXPECT_TRUE(file.Open(path) && WriteSetupFileHeader(file, false) && file.Close());
    EXPECT_EQ(::truncate(path.c_str(), off_t(size)), 0);
    return path;
}

// File > Open and File > Merge from the menu bar over a header and 200 MB of
// zero bytes (20 million empty blocks): a timer of the window keeps firing
// while the file is scanned and while its progress window reads it, and the
// command ends with the file read. A file longer than any the program writes
// is refused with the read error before anything walks it, and the setup
// held stays.
TEST_F(FrameFile, OpenAndMergeOfAFileOfEmptyBlocksKeepTheWindowAnswering)
{
    const std::string held = SavedFile("held.mro");
    EditAlpha(2, "MINE");
    const CIntercom heldDescription = CIntercom::Current();
    const std::string zeros = EmptyBlocksFile(dir.File("zeros.mro"), kSetupFileHeaderSize + 200'000'000);
    const std::string tooLong = EmptyBlocksFile(dir.File("long.mro"), kMaxSetupFileBytes + 1);
    QAction* open = MenuAction(*frame, kCmdFileOpen);
    QAction* merge = MenuAction(*frame, kCmdMerge);
    ASSERT_TRUE(open && merge);

    // The timer's ticks while the file is scanned (the command's wait
    // cursor and no window of its own) and while the read pass's progress
    // window is up.
    int scanTicks = 0;
    int readTicks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        const QCursor* cursor = QApplication::overrideCursor();
        if (!modal && cursor && cursor->shape() == Qt::WaitCursor)
            ++scanTicks;
        if (qobject_cast<CDlgFileReadProgress*>(modal))
            ++readTicks;
    });
    timer.start();

    // Refused: the message, then the picker again, which is cancelled.
    const std::string refusal = "Could not read from file:\n" + tooLong +
                                "\nThe file is longer than any setup file this program writes.";
    for (QAction* command : {open, merge}) {
        SCOPED_TRACE(command->text().toStdString());
        prompt.asked.clear();
        prompt.Answer(AnswerOk);
        ModalScript script;
        script.Pick(tooLong).CancelPicker();
        command->trigger();
        EXPECT_TRUE(script.Done());
        ASSERT_EQ(prompt.asked.size(), 2u);
        EXPECT_EQ(prompt.asked[1].text, refusal);
        EXPECT_EQ(Alpha(2), "MINE");
        EXPECT_TRUE(doc.HasPendingChanges());
        EXPECT_EQ(frame->FilePath(), held);
        EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), heldDescription));
    }

    // Read: Merge adds nothing from empty blocks and keeps the change; Open
    // replaces the setup with the file's, which has no GPI inputs.
    struct Route {
        QAction* command;
        bool opens;
    };
    for (const Route& route : {Route{merge, false}, Route{open, true}}) {
        SCOPED_TRACE(route.command->text().toStdString());
        scanTicks = 0;
        readTicks = 0;
        prompt.Answer(AnswerOk);
        ModalScript script;
        script.Pick(zeros);
        // Merge shows the file's description, for another intercom size.
        if (!route.opens)
            script.Accept<CDlgFileDescription>();
        route.command->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_GT(scanTicks, 0) << "the window was not answering while the file was scanned";
        EXPECT_GT(readTicks, 0) << "nor while it was read";
        EXPECT_EQ(frame->FilePath(), route.opens ? zeros : held);
        EXPECT_EQ(Alpha(2) == "MINE", !route.opens);
        EXPECT_EQ(doc.HasPendingChanges(), !route.opens);
    }
    EXPECT_EQ(CIntercom::Current().numGPIInputs, 0);
}

TEST_F(FrameFile, AFailedWriteLeavesTheOriginalFile)
{
    // A name near the file system's limit: the temporary file and the
    // backup's temporary link get shortened names and still work.
    const std::string path = SavedFile("orig.mro");
    const std::string longName = dir.File(std::string(246, 'n') + ".mro");
    {
        std::ofstream copy(longName, std::ios::binary);
        const std::vector<uint8_t> bytes = FileBytes(path);
        copy.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::vector<uint8_t> original = FileBytes(longName);
    EditAlpha(2, "LOST");
    {
        // The new file cannot be written: no file may grow past 1 KB.
        const FileSizeLimit disk(1024);
        ASSERT_TRUE(disk.Armed());
        ModalScript script;
        script.Pick(longName);
        frame->SaveCommand(false, true);
        EXPECT_TRUE(script.Done());
    }
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("Could not write to file:\n" + longName, 0), 0u) << prompt.asked[0].text;
    EXPECT_EQ(FileBytes(longName), original);
    // The frame still edits the file it had; the edit is still pending.
    EXPECT_EQ(frame->FilePath(), path);
    EXPECT_TRUE(doc.HasPendingChanges());
    // No temporary file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

    // With room to grow, the same name saves.
    ModalScript again;
    again.Pick(longName);
    frame->SaveCommand(false, true);
    EXPECT_TRUE(again.Done());
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(frame->FilePath(), longName);
    EXPECT_FALSE(doc.HasPendingChanges());
}

// The operator's save on a disk that fills up part-way through the file:
// port 001's alpha edited in its view, Ctrl+S, Yes. The file stays as it
// was, the row stays marked changed, Undo still takes the edit back and Exit
// warns of the unsaved change.
TEST(FrameFileSaveOnAFullDisk, TheEditStaysChangedAndExitWarns)
{
    constexpr int kCmdExit = 57665;
    constexpr int kViewPortAlphas = 12;
    constexpr uint16_t kSigPortAlphas = 18;
    FileFrame f;
    ScriptedPrompt prompt;
    TempDir dir;
    WriteProfileBool(kStartup, "ConfirmExit", true);
    const std::string path = dir.File("show.mro");
    ModalScript saveAs;
    saveAs.Pick(path);
    f.frame->SaveCommand(false, true);
    ASSERT_TRUE(saveAs.Done());
    ASSERT_FALSE(f.doc.HasPendingChanges());
    const std::vector<uint8_t> saved = FileBytes(path);
    const std::vector<FileBlock> blocks = ListBlocks(saved);
    const FileBlock* portAlphas = FindBlock(blocks, kSigPortAlphas);
    ASSERT_NE(portAlphas, nullptr);
    ASSERT_NE(portAlphas, &blocks.back()) << "the disk fills in a later block";

    f.frame->OpenView(kViewPortAlphas, 0);
    Pump();
    auto* view = qobject_cast<CAlphasView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    const auto alpha = [&] { return f.doc.FindAlphaObject(0, 1, 0, 0)->GetText(4, 0).RawBytes(); };
    const std::string before = alpha();
    ASSERT_NE(before, "EDIT");
    EditListRow<CDlgAlphaDescEdit>(list, 1, [](CDlgAlphaDescEdit& dialog) {
        CAlphaEdit* alpha = dialog.FieldEdit(0);
        alpha->setFocus();
        alpha->selectAll();
        QTest::keyClicks(alpha, QStringLiteral("EDIT"));
        dialog.DoneButton()->click();
    });
    ASSERT_EQ(ListMarkerAt(list, 1, 0), ListMarker::Pending);

    auto save = [&] {
        prompt.Answer(AnswerYes);
        ASSERT_EQ(AcceleratorCommand("Ctrl+S"), 32821);
        f.frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
        QTest::keyClick(f.frame.get(), Qt::Key_S, Qt::ControlModifier);
        Pump();
    };
    {
        // The disk takes the records up to port 001's alpha and a little more.
        const FileSizeLimit disk(portAlphas->offset + portAlphas->size + 3);
        ASSERT_TRUE(disk.Armed());
        save();
    }
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, "Are you sure you want to save this setup as:\n" + path +
                                        "?\n\nTo save using a different file name, choose No.");
    EXPECT_EQ(prompt.asked[1].text, "Could not write to file:\n" + path + "\nFile too large");
    EXPECT_EQ(FileBytes(path), saved);
    EXPECT_EQ(ListMarkerAt(list, 1, 0), ListMarker::Pending) << "the row is still changed";
    EXPECT_EQ(alpha(), "EDIT");

    // Undo and Redo are as they were: Edit > Undo takes the edit back, and
    // Redo puts it in again.
    QAction* undo = MenuAction(*f.frame, kCmdUndo);
    QAction* redo = MenuAction(*f.frame, kCmdRedo);
    ASSERT_TRUE(undo && redo);
    EXPECT_TRUE(undo->isEnabled()) << "the failed save emptied Undo";
    undo->trigger();
    Pump();
    EXPECT_EQ(alpha(), before);
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    Pump();
    EXPECT_EQ(alpha(), "EDIT");
    EXPECT_EQ(ListMarkerAt(list, 1, 0), ListMarker::Pending);

    // File > Exit warns of the change; Cancel keeps the program running.
    prompt.Answer(AnswerCancel);
    f.frame->Action(kCmdExit)->trigger();
    Pump();
    ASSERT_EQ(prompt.asked.size(), 3u);
    EXPECT_EQ(prompt.asked[2].text,
              "There are changes that have not yet been saved to file; they will be lost if you exit.");
    EXPECT_TRUE(f.frame->isVisible());

    // With room on the disk the same keys save it, and the mark goes.
    save();
    ASSERT_EQ(prompt.asked.size(), 4u);
    EXPECT_NE(FileBytes(path), saved);
    EXPECT_EQ(ListMarkerAt(list, 1, 0), 0);
    EXPECT_FALSE(f.doc.HasPendingChanges());
    EXPECT_FALSE(undo->isEnabled()) << "the file is in place; Undo starts again from it";
    EXPECT_FALSE(redo->isEnabled());
    prompt.Answer(AnswerCancel);
    f.frame->Action(kCmdExit)->trigger();
    Pump();
    ASSERT_EQ(prompt.asked.size(), 5u);
    EXPECT_EQ(prompt.asked[4].text, "You are about to exit this application.");
}

TEST_F(FrameFile, SavingOverAReadOnlyFileFails)
{
    const std::string path = SavedFile("locked.mro");
    const std::vector<uint8_t> before = FileBytes(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EditAlpha(2, "LOCK");
    CurrentPreferences().general.ConfirmSaveFileName = false;
    frame->SaveCommand(false, false);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("Could not write to file:\n" + path, 0), 0u) << prompt.asked[0].text;
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_FALSE(Exists(dir.File("locked.BAK")));
    EXPECT_TRUE(doc.HasPendingChanges());
}

TEST_F(FrameFile, PartialFileSaveOffersToStayPartial)
{
    const std::string path = SavedFile("part.mro");
    const size_t fullSize = FileBytes(path).size();
    doc.m_partialFile = 1;
    EditAlpha(3, "CHG3");
    CurrentPreferences().general.ConfirmSaveFileName = false;
    // Yes: the partial choice (changed and archived items preselected).
    prompt.Answer(AnswerYes);
    ModalScript script;
    script.Then([](QWidget* w) {
        auto* choice = qobject_cast<CDlgPartialSave*>(w);
        if (choice)
            choice->OnOK();
        return choice != nullptr;
    });
    frame->SaveCommand(false, false);
    EXPECT_TRUE(script.Done());
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked[0].text.rfind("This file was created via a Partial Save.", 0), 0u);
    CFileContents contents(CIntercom::Current());
    ASSERT_EQ(ScanSetupFile(path, contents), 1);
    EXPECT_TRUE(contents.header.partial);
    // The changed item only, not the whole setup.
    EXPECT_LT(FileBytes(path).size(), fullSize);

    // No: a full file under a new name.
    doc.m_partialFile = 1;
    prompt.Answer(AnswerNo);
    ModalScript full;
    full.Pick(dir.File("full.mro"));
    frame->SaveCommand(false, false);
    EXPECT_TRUE(full.Done());
    EXPECT_EQ(full.titles, std::vector<QString>{QStringLiteral("Save As")});
    CFileContents fullContents(CIntercom::Current());
    ASSERT_EQ(ScanSetupFile(dir.File("full.mro"), fullContents), 1);
    EXPECT_FALSE(fullContents.header.partial);
}

TEST_F(FrameFile, NewAndMergeByMode)
{
    // New in FILE mode without changes asks nothing and resets the name.
    SavedFile("named.mro");
    frame->OnFileNew();
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(frame->FilePath(), "Untitled");
    EXPECT_FALSE(frame->IsFileNamed());

    // With a change it asks; Cancel keeps the change.
    EditAlpha(2, "PEND");
    prompt.Answer(AnswerCancel);
    frame->OnFileNew();
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(Alpha(2), "PEND");

    // Merge outside FILE and ONLINE does nothing at all.
    prompt.asked.clear();
    const std::string file = SavedFile("merge.mro");
    frame->Mode().appMode = kAppModeLaunching;
    {
        ModalScript none;
        none.CancelPicker();
        frame->OnMergeOrLoad();
        QApplication::processEvents();
        EXPECT_FALSE(none.Done());
        EXPECT_TRUE(prompt.asked.empty());
    }

    // In FILE mode the file's items arrive as pending changes.
    frame->Mode().appMode = kAppModeFile;
    EditAlpha(2, "OVER");
    doc.ClearAllChanges();
    prompt.asked.clear();
    ModalScript merge;
    merge.Pick(file);
    frame->OnMergeOrLoad();
    EXPECT_TRUE(merge.Done());
    EXPECT_EQ(merge.titles, std::vector<QString>{QStringLiteral("Merge")});
    EXPECT_EQ(Alpha(2), "SAVD");
    EXPECT_TRUE(doc.HasPendingChanges());
}

// The menu bar's item as the operator reads it, e.g. "&File", "&Merge\tCtrl+M".
static QAction* MenuBarItem(QMainWindow& frame, const QString& menu, const QString& item)
{
    for (QAction* top : frame.menuBar()->actions())
        if (top->text() == menu && top->menu())
            for (QAction* action : top->menu()->actions())
                if (action->text() == item)
                    return action;
    return nullptr;
}

// What the help tells of Merge: the file's items become changes that Save
// writes; Undo cannot take a Merge back, and opening the edited file again
// without saving does.
TEST_F(FrameFile, MergeFromTheMenuEmptiesUndoAndReopeningTakesItBack)
{
    const auto saveAs = [&](const char* alpha, const char* name) {
        EditAlpha(2, alpha);
        ModalScript script;
        script.Pick(dir.File(name));
        frame->SaveCommand(false, true);
        return script.Done();
    };
    ASSERT_TRUE(saveAs("MRGD", "merge.mro"));
    ASSERT_TRUE(saveAs("BASE", "base.mro"));
    ASSERT_FALSE(doc.HasPendingChanges());
    CSystemAlpha* partyLine = doc.FindAlphaObject(ItemKind::PartyLine, 1, 0, 0);
    ASSERT_NE(partyLine, nullptr);
    const std::string partyLineSaved = partyLine->GetText(4, 0).RawBytes();

    // An edit that Undo could take back, recorded as a view records it.
    frame->PushUndo(1, ItemKind::PartyLine, 1);
    partyLine->SetText("UNDO", 4, 0, 1);
    frame->UpdateCommands();
    QAction* undo = MenuBarItem(*frame, QStringLiteral("&Edit"), QStringLiteral("&Undo\tCtrl+Z"));
    QAction* merge = MenuBarItem(*frame, QStringLiteral("&File"), QStringLiteral("&Merge\tCtrl+M"));
    QAction* open = MenuBarItem(*frame, QStringLiteral("&File"), QStringLiteral("&Open...\tCtrl+O"));
    ASSERT_TRUE(undo && merge && open);
    ASSERT_TRUE(undo->isEnabled());

    // The command from the menu bar, its question answered OK and the file
    // picked; answers the picker's title.
    const auto choose = [&](QAction* command, const char* name) {
        prompt.asked.clear();
        prompt.Answer(AnswerOk);
        ModalScript script;
        script.Pick(dir.File(name));
        command->trigger();
        EXPECT_TRUE(script.Done());
        return script.titles;
    };
    EXPECT_EQ(choose(merge, "merge.mro"), std::vector<QString>{QStringLiteral("Merge")});
    ASSERT_EQ(prompt.asked.size(), 1u) << "unsaved changes are asked for first";
    EXPECT_EQ(Alpha(2), "MRGD");
    EXPECT_TRUE(doc.m_ifbAlphas.Get(2)->TestFlags(kStatusModified)) << "the merged item is a change";
    EXPECT_EQ(frame->UndoCount(), 0);
    EXPECT_EQ(frame->RedoCount(), 0);
    EXPECT_FALSE(undo->isEnabled()) << "Undo cannot take the Merge back";
    EXPECT_EQ(frame->FilePath(), dir.File("base.mro")) << "Merge keeps the file being edited";

    // Reopening the edited file without saving gives up the Merge and every
    // other unsaved change.
    EXPECT_EQ(choose(open, "base.mro"), std::vector<QString>{QStringLiteral("Open")});
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "There are changes that have not been saved to file; they will be lost if you continue.");
    EXPECT_EQ(Alpha(2), "BASE");
    EXPECT_EQ(doc.FindAlphaObject(ItemKind::PartyLine, 1, 0, 0)->GetText(4, 0).RawBytes(), partyLineSaved);
    EXPECT_FALSE(doc.HasPendingChanges());
}

TEST_F(FrameFile, AFailedOpenKeepsDocumentDescriptionAndMode)
{
    const std::string path = SavedFile("fail.mro");
    CMEROComm link;
    frame->SetFileCommandLink(&link);
    frame->Mode().appMode = kAppModeOnline;
    EditAlpha(2, "MINE");
    CIntercom& icom = CIntercom::Current();
    const CIntercom before = icom;
    // The scratch document runs out of memory while it is built.
    CMEROeditDoc::SetObjectLimitForTest(10);
    prompt.Answer(AnswerOk);
    ModalScript script;
    script.Pick(path);
    frame->OnFileOpen();
    CMEROeditDoc::SetObjectLimitForTest(-1);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(frame->Mode().appMode, kAppModeOnline);
    EXPECT_TRUE(CIntercom::IsSameAs(icom, before));
    EXPECT_EQ(Alpha(2), "MINE");
    EXPECT_TRUE(doc.HasPendingChanges());
    EXPECT_EQ(frame->FilePath(), path);
    frame->SetFileCommandLink(nullptr);
}

TEST_F(FrameFile, ResetToFileModeClearsTheLinksRequests)
{
    CMEROComm link;
    frame->SetFileCommandLink(&link);
    frame->Mode().appMode = kAppModeOnline;
    const std::vector<int> cleared = {0, 21, 4, 3, 20, 6, 34};
    for (int slot : cleared)
        link.SetControlRequest(slot, 1, true);
    link.SetControlRequest(5, 1, true);
    link.SetLoginQueued(true);
    EXPECT_FALSE(frame->ResetToFileMode(false, false, 0, false));
    for (int slot : cleared) {
        EXPECT_FALSE(link.IsControlPending(slot)) << slot;
    }
    EXPECT_TRUE(link.IsControlPending(5));
    EXPECT_FALSE(link.IsLoginQueued());
    EXPECT_EQ(frame->Mode().appMode, kAppModeFile);
    EXPECT_EQ(frame->FilePath(), "Untitled");
    frame->SetFileCommandLink(nullptr);
}

TEST_F(FrameFile, ADifferentProfileConfigurationIsAskedFor)
{
    // The profile's description has fewer IFBs than the one in use.
    CIntercom profile = CIntercom::Current();
    profile.numIFBs = 32;
    profile.SaveToRegistry();
    struct Case {
        const char* name;
        int choice;
        int ifbsAfter;
    };
    for (const Case& c : {Case{"keep current", CDlgIcomSizeConfirm::kUseCurrent, 64},
                          Case{"use default", CDlgIcomSizeConfirm::kUseDefault, 32}}) {
        SCOPED_TRACE(c.name);
        CIntercom::Current().numIFBs = 64;
        profile.SaveToRegistry();
        ModalScript script;
        script.Accept<CDlgIcomSizeConfirm>([&c](CDlgIcomSizeConfirm& d) {
            SaveScreenshot(d, QStringLiteral("icom-size-confirm"));
            EXPECT_TRUE(d.MakeDefaultBox()->isVisible());
            (c.choice ? d.UseCurrentButton() : d.UseDefaultButton())->setChecked(true);
            d.MakeDefaultBox()->setChecked(false);
        });
        frame->OnFileNew();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(CIntercom::Current().numIFBs, c.ifbsAfter);
    }
}

TEST_F(FrameFile, NewAndOpenWaitForAPumpingWait)
{
    EditAlpha(2, "WAIT");
    frame->UpdateCommands();
    {
        const CMainFrame::PumpingWait wait(*frame);
        frame->OnCommand(kCmdFileNew);
        EXPECT_TRUE(prompt.asked.empty()) << "held back";
    }
    prompt.Answer(AnswerCancel);
    QElapsedTimer clock;
    clock.start();
    while (prompt.asked.empty() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(Alpha(2), "WAIT");
}

TEST_F(FrameFile, OpeningUplStatementsOnOneOutputWarnsOnce)
{
    // The document reaches the frame as the program's start-up wires it.
    class FrameShell : public DocumentShell {
    public:
        explicit FrameShell(CMainFrame& frame) : m_frame(frame) {}
        int GetAppMode() const override { return kAppModeFile; }
        MessageTarget* MainWindow() override { return &m_frame.Target(); }
        MessageTarget* ProgressWindow() override { return nullptr; }
        void PushUndoRecord(std::unique_ptr<CUndoEntry> record) override
        {
            m_frame.PushUndoRecord(std::move(record));
        }

    private:
        CMainFrame& m_frame;
    } shell(*frame);
    doc.SetShell(&shell);
    CIntercom::Current().SetCapability(Capability::UserProgrammableLogic, true);
    doc.CreateDocumentData(1);
    const std::string warning = "Warning: At least one UPL Statement is attempting\nto perform the same output "
                                "operation as another\nUPL statement.  See the Help file for details.";
    const auto warnings = [&] {
        return std::count_if(prompt.asked.begin(), prompt.asked.end(),
                             [&](const ScriptedPrompt::Question& q) { return q.text == warning; });
    };
    // Statement 4 and, in the second file, statement 11 close the crosspoint
    // from input 2 to output 6.
    const auto save = [&](const char* name, std::initializer_list<int> statements) {
        for (int n : statements) {
            CUPLStatement& s = *doc.m_uplStatements.Get(n);
            s.SetOutputType(UPLOutputType::CloseCrosspoint);
            s.SetOutputWord(0, 1);
            s.SetOutputWord(1, 5);
        }
        ModalScript script;
        script.Pick(dir.File(name));
        frame->SaveCommand(false, true);
        EXPECT_TRUE(script.Done());
        return dir.File(name);
    };
    const std::string clean = save("clean.mro", {4});
    const std::string paired = save("paired.mro", {11});
    // Open reads the file and posts any warning before it returns:
    // delivering what is posted shows it.
    for (const std::string& path : {clean, paired}) {
        ModalScript script;
        script.Pick(path);
        frame->OnFileOpen();
        EXPECT_TRUE(script.Done());
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(warnings(), path == clean ? 0 : 1) << path;
    }
    const auto shown = std::find_if(prompt.asked.begin(), prompt.asked.end(),
                                    [&](const ScriptedPrompt::Question& q) { return q.text == warning; });
    EXPECT_TRUE(shown != prompt.asked.end() && shown->icon == PromptIcon::Information);
    EXPECT_EQ(doc.IsUPLStatementBitSet(4), 1);
    EXPECT_EQ(doc.IsUPLStatementBitSet(11), 1);
    doc.SetShell(nullptr);
}
