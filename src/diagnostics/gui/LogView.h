#pragma once
// "Log Viewer": one day of the intercom log or of the server log, one line
// per 72-byte record through the kind's display mask. It follows the file
// while lines are written, copies and prints lines, and lets the operator
// choose the log folder. Only a window of decoded lines is held, so days of
// many thousands of lines open at once.

#include <functional>
#include <string>

#include <QAbstractListModel>
#include <QDate>
#include <QFont>

#include "diagnostics/LogRecords.h"
#include "model/MEROeditDoc.h"
#include "ui/gui/ZunFormView.h"

class QComboBox;
class QDateEdit;
class QListView;
class QPainter;
class QPrinter;
class QPushButton;

// Where the log files go. The main window owns the log writers and may use
// a fallback folder for the run; it installs these so that the viewer
// starts its folder picker there and the writers follow a chosen folder.
struct LogFolderHooks {
    std::function<std::string()> current; // the folder the logs go to now
    std::function<void()> chosen;         // a folder was chosen and saved
};
// Installs hooks (empty ones: the preference alone); returns the previous.
LogFolderHooks SetLogFolderHooks(LogFolderHooks hooks);
// The folder the log files go to now.
std::string CurrentLogFolder();

// The one folder picker of the log files ("Choose the default directory for
// log files."), starting at the current folder. A chosen folder becomes the
// "LogFilesDirectory" preference and the log writers move to it; answers
// whether one was chosen.
bool ChooseLogDirectory(QWidget* parent);

// The lines of one day as the list shows them: as many rows as the file has
// records, each decoded from the line cache when it is drawn.
class CLogLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CLogLineModel(CLogLineCache& cache, QObject* parent = nullptr) : QAbstractListModel(parent), m_cache(cache) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The cache was opened or reloaded: rows follow its line count; a day
    // that only grew keeps the list's place and selection.
    void Follow(bool sameFile);

private:
    CLogLineCache& m_cache;
    int m_rows = 0;
    bool m_opened = false;
};

// Print metrics of the log lines, from OnBeginPrinting.
struct LogPrintLayout {
    int lineHeight = 0;
    int linesPerPage = 1;
    int pageCount = 1;
    int leftMargin = 0;
    int printWidth = 0;
};

class CLogView : public CZunFormView, public DocumentObserver {
    Q_OBJECT
public:
    static constexpr uint32_t kViewId = 381;
    static constexpr int kTitleStringId = 4067;
    // Hints: rebuild the file path and reload; a log line was written.
    static constexpr int kHintReload = 1;
    static constexpr int kHintLogLine = 4;
    // The error kind of the restricted folder change and its text.
    static constexpr int kRestrictedErrorKind = 14;
    static constexpr const char* kRestrictedText = "Changes to the logging directory are restricted.";

    explicit CLogView(CMEROeditDoc& doc, QWidget* parent = nullptr);
    ~CLogView() override;

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    void OnUpdate(DocumentObserver* sender, int hint, int hintObject) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    void FocusMainControl() override {}
    CContext* GetViewContext() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool ClaimsCommand(int commandId) const override;
    CommandState UpdateCommand(int commandId) override;
    bool OnCommand(int commandId) override;

    // "Location...": the restriction check, then the folder picker.
    void OnLocation();
    // The selected lines, each followed by CR LF, on the clipboard.
    bool CopySelection();
    void SelectAll();
    // Prints the lines (the selection when the printer asks for it) as the
    // print loop does; answers the pages printed.
    int PrintLines(QPrinter& printer);
    const LogPrintLayout& PrintLayout() const { return m_print; }

    // What the view shows (the tests read them).
    const std::string& FilePath() const { return m_cache.Path(); }
    const CLogLineCache& Cache() const { return m_cache; }
    QListView* List() const { return m_list; }
    QComboBox* KindCombo() const { return m_kindCombo; }
    QDateEdit* DatePicker() const { return m_datePicker; }
    QPushButton* LocationButton() const { return m_location; }
    const std::string& Mask() const;

protected:
    void PrintView(QPrinter& printer) override;

private:
    void OnKindChosen(int index);
    void OnDateChanged(const QDate& date);
    void HintVisibleRows();
    void PageRows(bool next);
    void OnBeginPrinting(QPrinter& printer, QPainter& painter, int lines);
    void OnPrint(QPainter& painter, int page, const std::vector<int>& selection, int lines);
    std::vector<int> SelectedRows() const;

    CMEROeditDoc& m_doc;
    CLogLineCache m_cache;
    CLogLineModel* m_model = nullptr;
    QFont m_screenFont;
    LogPrintLayout m_print;
    QComboBox* m_kindCombo = nullptr;
    QDateEdit* m_datePicker = nullptr;
    QPushButton* m_location = nullptr;
    QListView* m_list = nullptr;
};
