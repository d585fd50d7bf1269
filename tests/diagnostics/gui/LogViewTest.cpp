// The log viewer through the frame: the masks it takes, the day files it
// reads (written by the program's own log writer), following, copying,
// printing to PDF and the log folder it lets the operator choose.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "FrameMenu.h"
#include "../../shell/gui/ModalHelper.h"
#include "FakeRights.h"
#include "PipeReaderWatch.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "comm/IntercomLog.h"
#include "diagnostics/gui/LogView.h"
#include "gui/Screenshot.h"
#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/ServerLog.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

constexpr int kCmdViewLog = 32835;

std::tm When(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

class LogViewer : public ::testing::Test {
protected:
    LogViewer() : m_savedIcom(CIntercom::Current()), m_savedAlphas(CurrentAlphaPreferences())
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        CurrentPreferences() = AppPreferences();
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        // The frame has read the preferences; the logs go to a folder of the test.
        CurrentPreferences().logging.LogFilesDirectory = logs.Path();
        frame->Mode().appMode = kAppModeFile;
        frame->resize(900, 600);
        frame->show();
    }
    ~LogViewer() override
    {
        frame.reset();
        CurrentPreferences() = AppPreferences();
        CurrentAlphaPreferences() = m_savedAlphas;
        CIntercom::Current() = m_savedIcom;
        SetProfileRegistry(nullptr);
    }
    // The viewer as View Log opens it, on the day and kind given.
    CLogView* Open(LogKind kind, const QDate& date)
    {
        frame->OnViewCommand(32772);
        // The event loop runs between two commands of the operator: a
        // re-creation the first view posted is done before the viewer opens.
        QApplication::processEvents();
        frame->OnCommand(kCmdViewLog);
        auto* view = qobject_cast<CLogView*>(frame->ActiveView());
        if (!view)
            return nullptr;
        view->DatePicker()->setDate(date);
        view->KindCombo()->setCurrentIndex(int(kind));
        emit view->KindCombo()->activated(int(kind));
        return view;
    }
    // Server log lines of one day through the program's writer.
    void WriteServerLines(int count, const std::tm& when)
    {
        CIntercomLog writer(logs.Path(), kServerLogExtension);
        for (int i = 0; i < count; ++i) {
            const std::string line = FormatServerLogLine("1,line " + std::to_string(i), when);
            ASSERT_TRUE(writer.Append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()),
                                                               line.size()), when));
        }
    }
    static QString Row(CLogView& view, int row)
    {
        return view.List()->model()->index(row, 0).data().toString();
    }

    Registry registry;
    ScriptedPrompt prompt;
    TempDir logs;
    CIntercom m_savedIcom;
    AlphaPreferences m_savedAlphas;
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(LogViewer, MaskByCapabilityAndAlphaSize)
{
    const std::string tooLong(256, 'x');
    struct Case {
        const char* name;
        bool cap67, cap57;
        int preference, icomSize;
        const char* storedName; // a value stored before, or nullptr
        const std::string* stored;
        const char* expected;
    };
    const Case cases[] = {
        {"4-character records", false, true, 8, 8, nullptr, nullptr, LogMask::kIntercomDefault},
        {"preferred 6", true, true, 6, 8, nullptr, nullptr, LogMask::kIntercom6Default},
        {"preferred 9 reads as 4", true, true, 9, 8, nullptr, nullptr, LogMask::kIntercom4Default},
        {"the intercom's own 8", true, false, 6, 8, nullptr, nullptr, LogMask::kIntercom8Default},
        {"a mask of 256 characters is replaced", true, false, 4, 4, "DefaultLogMask4", &tooLong,
         LogMask::kIntercom4Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom::Current().SetCapability(67, c.cap67);
        CIntercom::Current().SetCapability(57, c.cap57);
        CIntercom::Current().alphaSize = uint16_t(c.icomSize);
        CurrentAlphaPreferences().PreferredAlphaSize = c.preference;
        if (c.storedName)
            WriteProfileString(IntercomSection("Settings"), c.storedName, *c.stored);
        CLogView* view = Open(LogKind::Intercom, QDate::currentDate());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Mask(), c.expected);
    }
    // The server log's mask, and a mask of the user's own kept.
    WriteProfileString(IntercomSection("Settings"), "ServerLogMask", "xxxxxx \\x");
    CLogView* view = Open(LogKind::Server, QDate::currentDate());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Mask(), "xxxxxx \\x");
}

// View Log from the menu bar (Status, Logging) names the viewer in the
// frame's title, as every other view is named.
TEST_F(LogViewer, TheFrameTitleNamesTheViewerTheMenuOpened)
{
    QAction* viewLog = MenuAction(*frame, kCmdViewLog);
    ASSERT_NE(viewLog, nullptr);
    frame->UpdateCommands();
    ASSERT_TRUE(viewLog->isEnabled());
    viewLog->trigger();
    QApplication::processEvents();
    ASSERT_NE(qobject_cast<CLogView*>(frame->ActiveView()), nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Qorvix - [Untitled] - Log Viewer");
}

// A named pipe at the name of the log folder check's file: View Log asks
// at once for another folder, as for a folder that cannot be written, and
// leaves the pipe where it is; No keeps the working folder for the run.
TEST_F(LogViewer, APipeAtTheFolderCheckAsksForAnotherFolder)
{
    const std::string probe = logs.File(kLogProbeFileName);
    ASSERT_EQ(::mkfifo(probe.c_str(), 0600), 0);
    // Lets a writer that waits in open() go, so the test fails, not hangs.
    const PipeWriterWatch watch(probe);
    QAction* viewLog = MenuAction(*frame, kCmdViewLog);
    ASSERT_NE(viewLog, nullptr);
    frame->UpdateCommands();
    ASSERT_TRUE(viewLog->isEnabled());
    prompt.Answer(AnswerNo);
    viewLog->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(watch.WriterSeen()) << "the pipe was opened to write and waited on";
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, "The logging directory is invalid. Would you like to specify another one?");
    EXPECT_EQ(prompt.asked[1].text,
              "The logging directory has been set to the current working directory for this session.");
    struct stat st {};
    ASSERT_EQ(::lstat(probe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(frame->LogDirectory(), std::filesystem::current_path().string());
    EXPECT_NE(qobject_cast<CLogView*>(frame->ActiveView()), nullptr);
}

TEST_F(LogViewer, ServerRecordsMissingDayAndShortFile)
{
    const std::tm day = When(2025, 3, 14, 14, 25, 1);
    const std::string line = FormatServerLogLine("1,Entering SERVER mode.", day);
    CIntercomLog writer(logs.Path(), kServerLogExtension);
    ASSERT_TRUE(writer.Append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()), day));

    CLogView* view = Open(LogKind::Server, QDate(2025, 3, 14));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->FilePath(), logs.File("20250314.srv"));
    ASSERT_EQ(view->List()->model()->rowCount(), 1);
    EXPECT_EQ(Row(*view, 0), QStringLiteral("[14:25:01] [1] - Entering SERVER mode."));

    // A day without a file says so, with the file's path.
    view->DatePicker()->setDate(QDate(2025, 3, 15));
    ASSERT_EQ(view->List()->model()->rowCount(), 2);
    EXPECT_EQ(Row(*view, 0), QStringLiteral("< -- >"));
    EXPECT_EQ(Row(*view, 1), QString::fromStdString("  No log entries in " + logs.File("20250315.srv")));

    // 100 bytes hold one whole record: one line, the partial one ignored.
    {
        std::ofstream out(logs.File("20250316.log"), std::ios::binary);
        out << std::string(100, '1');
    }
    view->KindCombo()->setCurrentIndex(0);
    emit view->KindCombo()->activated(0);
    view->DatePicker()->setDate(QDate(2025, 3, 16));
    ASSERT_EQ(view->List()->model()->rowCount(), 1);
    EXPECT_EQ(Row(*view, 0), QStringLiteral("[11:11:11.11] [111-1111] [11-11-111-1111] [11]"));
    QApplication::processEvents();
    SaveScreenshot(*frame, QStringLiteral("diagnostics_log_view_short_file"));
}

// The open view follows the day's file as the server log writes it, keeps
// only a window of lines, copies the selected lines and prints to PDF.
TEST_F(LogViewer, FollowsCopiesAndPrints)
{
    CurrentPreferences().logging.EnableServerModeLogging = true;
    const QDate today = QDate::currentDate();
    CLogView* view = Open(LogKind::Server, today);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->List()->model()->rowCount(), 2) << "no file yet";
    for (int i = 0; i < 3; ++i)
        frame->WriteServerLog(("1,written " + std::to_string(i)).c_str());
    ASSERT_EQ(view->List()->model()->rowCount(), 3);
    EXPECT_TRUE(Row(*view, 2).endsWith(QStringLiteral("] [1] - written 2")));

    // Copy of three selected lines: each ends in CR LF.
    view->List()->selectAll();
    ASSERT_TRUE(frame->IsCommandAvailable(57634));
    frame->OnCommand(57634);
    const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(copied.size(), 4);
    EXPECT_TRUE(copied[0].endsWith(QStringLiteral("written 0")));
    EXPECT_TRUE(copied[2].endsWith(QStringLiteral("written 2")));
    EXPECT_EQ(copied[3], QString());

    // A day of 600 lines: the list asks only for what it shows.
    const std::tm day = When(2024, 2, 29, 9, 0, 0);
    WriteServerLines(600, day);
    view->DatePicker()->setDate(QDate(2024, 2, 29));
    ASSERT_EQ(view->List()->model()->rowCount(), 600);
    view->List()->scrollTo(view->List()->model()->index(500, 0));
    QApplication::processEvents();
    EXPECT_EQ(Row(*view, 500), QStringLiteral("[09:00:00] [1] - line 500"));
    EXPECT_LE(view->Cache().Cached(), CLogLineCache::kLoadLines);
    EXPECT_GT(view->Cache().Base(), 0u);
    SaveScreenshot(*frame, QStringLiteral("diagnostics_log_view"));

    // Next and Prev page through the day and select the last or the first
    // line in sight.
    QListView& list = *view->List();
    const auto selected = [&] {
        const QModelIndexList rows = list.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows[0].row() : -1;
    };
    const auto top = [&] { return list.indexAt(QPoint(1, 1)).row(); };
    list.scrollToTop();
    frame->OnCommand(1473);
    const int firstPageTop = top();
    EXPECT_GT(firstPageTop, 0);
    const int lastInSight = list.indexAt(QPoint(1, list.viewport()->height() - 2)).row();
    const bool lastCut = !list.viewport()->rect().contains(list.visualRect(list.model()->index(lastInSight, 0)));
    EXPECT_EQ(selected(), lastCut ? lastInSight - 1 : lastInSight);
    frame->OnCommand(1474);
    EXPECT_EQ(top(), 0);
    EXPECT_EQ(selected(), 0);

    // Print through the frame's Print command to a PDF file.
    TempDir out;
    const QString pdf = QString::fromStdString(out.File("log.pdf"));
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPrintRange(QPrinter::AllPages);
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<QPrintDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintSelection) == false);
        dialog->accept();
    });
    view->List()->clearSelection();
    frame->OnCommand(32889);
    const LogPrintLayout& layout = view->PrintLayout();
    ASSERT_GT(layout.linesPerPage, 1);
    const int pages = (600 + layout.linesPerPage - 1) / layout.linesPerPage;
    EXPECT_EQ(layout.pageCount, pages);
    EXPECT_EQ(PdfPageCount(pdf), pages);
    printer.setOutputFileName(QString());
}

TEST_F(LogViewer, LocationIsRestrictedOrMovesTheLogs)
{
    CLogView* view = Open(LogKind::Server, QDate::currentDate());
    ASSERT_NE(view, nullptr);
    {
        FakeRights rights;
        rights.WithholdFeature(FindFeature("App.Prefs.Logging"));
        view->LocationButton()->click();
        EXPECT_EQ(frame->CurrentErrorKind(), 14);
        std::string shown;
        frame->Errors().ShowErrorInformation([&shown](const std::string& text, bool) {
            shown = text;
            return false;
        });
        EXPECT_EQ(shown, "Changes to the logging directory are restricted.");
    }

    TempDir moved;
    QString title;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->setDirectory(QString::fromStdString(moved.Path()));
        dialog->selectFile(QString::fromStdString(moved.Path()));
        static_cast<QDialog*>(dialog)->accept();
    });
    view->LocationButton()->click();
    EXPECT_EQ(title, QStringLiteral("Choose the default directory for log files."));
    EXPECT_EQ(CurrentPreferences().logging.LogFilesDirectory, moved.Path());
    EXPECT_EQ(ReadProfileString(CurrentUserKey() + "\\directories", "LogFilesDirectory", ""), moved.Path());
    EXPECT_EQ(frame->LogDirectory(), moved.Path());
    EXPECT_EQ(view->FilePath().rfind(moved.Path() + "/", 0), 0u) << "the view reloads from the new folder";
    // The server log writer follows.
    CurrentPreferences().logging.EnableServerModeLogging = true;
    frame->WriteServerLog("1,moved");
    EXPECT_EQ(frame->LastServerLogFile().rfind(moved.Path() + "/", 0), 0u);
    EXPECT_EQ(view->List()->model()->rowCount(), 1);

    // The frame's check of an unusable folder offers the same picker.
    CurrentPreferences().logging.LogFilesDirectory = logs.File("missing");
    prompt.Answer(AnswerYes);
    title.clear();
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->setDirectory(QString::fromStdString(logs.Path()));
        dialog->selectFile(QString::fromStdString(logs.Path()));
        static_cast<QDialog*>(dialog)->accept();
    });
    frame->CheckLogDirectory();
    EXPECT_EQ(title, QStringLiteral("Choose the default directory for log files."));
    EXPECT_EQ(frame->LogDirectory(), logs.Path());
}

} // namespace
