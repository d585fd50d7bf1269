/*
 * Shows the log file of one day and lets the user page through, copy and print it. A new kind,
 * date or folder ends in OnUpdate with kHintReload, which opens the file in m_cache and resets the
 * model; a kHintLogLine only takes in what has changed in the open file. List, clipboard and
 * printer all read their lines from m_cache, while the model's own row count says how many of them
 * the list knows. Kind, date and mask lie in Choice, outside the view, so the next view opens with
 * them.
 */
#include "diagnostics/gui/LogView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "platform/WindowMessages.h"
#include "ui/AppState.h"
#include "shell/ServerLog.h"
#include "ui/ControlMessages.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

const StringEntry kLogViewStrings[] = {
    {CLogView::kTitleStringId, "Log Viewer"},
};
const StringTableRegistration kLogViewStringsAtStartUp(kLogViewStrings);

constexpr int kViewKindLog = 33;
constexpr int kKindComboId = 2215;
constexpr int kDatePickerId = 2413;
constexpr int kLocationId = 2423;
constexpr int kListId = 1678;
// Private messages the frame sends: copy (wParam 0 asks, 1 copies), and
// the previous and next page.
constexpr uint32_t kMsgCopy = 0x8414;
constexpr int kCmdSelectAll = 57642;
constexpr int kCmdPrint = 57607;
constexpr int kCmdPrintDirect = 32889;
// Capabilities the intercom log's mask follows: several alpha sizes, and
// 8-character alphas in the log records.
constexpr int kCapAlphaSizes = 57;
constexpr int kCapEightCharacterLog = 67;
// Print layout in line heights: the header line, the rule, the first line,
// and the height kept free of lines on each page.
constexpr double kHeaderLine = 2.0;
constexpr double kRuleLine = 3.5;
// Lines are placed by their bottom edge. The header fills heights 1 to 2, the rule lies at 3.5 and
// the first line fills 4 to 5. Of the 7 reserved heights, 4 are thus above the lines and 3 below.
constexpr int kFirstLine = 5;
constexpr int kReservedLines = 7;
constexpr const char* kFolderPickerTitle = "Choose the default directory for log files.";
constexpr const char* kFeatureLoggingPrefs = "App.Prefs.Logging";

// What the viewer keeps for the rest of the run.
struct LogViewChoice {
    QDate date;         // today at the first opening
    LogKind kind = LogKind::Intercom;
    std::string mask;   // the display mask of the kind shown
};
// Created at first use and shared by every log view, so a choice made in one view also changes
// what another reads at its next reload.
LogViewChoice& Choice()
{
    static LogViewChoice choice;
    return choice;
}

LogFolderHooks& Hooks()
{
    static LogFolderHooks hooks;
    return hooks;
}

// Keeps the size of the view's font but asks for a fixed pitch, so that the columns of the log
// line up. The style hint guides Qt to a similar font if the family is not installed.
QFont LogFont(const QFont& viewFont)
{
    QFont font(viewFont);
    font.setFamily(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    return font;
}

// Latin-1 turns each byte into one character, so no byte sequence can fail to decode. The length
// is passed along so that a zero byte does not end the text early.
QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// The mask must suit the way the records were written, so both the alpha size and the 8-character
// capability go into the choice.
std::string IntercomLogMask()
{
    const CIntercom& icom = CIntercom::Current();
    const int size = LogAlphaSize(icom.HasCapability(kCapAlphaSizes), CurrentAlphaPreferences().PreferredAlphaSize,
                                  icom.alphaSize);
    return LoadLogMask(IntercomLogMaskChoice(icom.HasCapability(kCapEightCharacterLog), size));
}

} // namespace

// Returns the hooks that were set before, so a caller can put them back afterwards.
LogFolderHooks SetLogFolderHooks(LogFolderHooks hooks) { return std::exchange(Hooks(), std::move(hooks)); }

std::string CurrentLogFolder()
{
    // A hook, when set, takes the place of the preference altogether.
    if (Hooks().current)
        return Hooks().current();
    return LogFolderOrCurrent(CurrentPreferences().logging.LogFilesDirectory);
}

bool ChooseLogDirectory(QWidget* parent)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, QString::fromLatin1(kFolderPickerTitle),
                                                             QString::fromStdString(CurrentLogFolder()));
    // An empty path means the dialog was cancelled; the preference stays as it was and no hook is
    // called.
    if (chosen.isEmpty())
        return false;
    // The preference is set and saved before the hook runs, so the hook already finds the new
    // folder.
    CurrentPreferences().logging.LogFilesDirectory = chosen.toStdString();
    CurrentPreferences().SaveLoggingPreferences();
    if (Hooks().chosen)
        Hooks().chosen();
    return true;
}

// ---------------------------------------------------------------- the list

int CLogLineModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant CLogLineModel::data(const QModelIndex& index, int role) const
{
    // Checked against m_rows, the count the list was told of, and not the cache's count, which may
    // already be higher between Load and Follow.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows)
        return {};
    // Records may hold anything: the list shows them as safe plain text.
    return Latin1(LogDisplayText(m_cache.Line(size_t(index.row()))));
}

// Brings the list in step with the cache after it was opened or loaded. A file that only grew
// keeps selection and scroll position; anything else resets the model and loses both.
void CLogLineModel::Follow(bool sameFile)
{
    const int rows = int(std::min<size_t>(m_cache.LineCount(), size_t(INT32_MAX)));
    // Rows are added in place only if the same file was open before, is open now and has not
    // become shorter.
    if (sameFile && m_opened && m_cache.Opened() && rows >= m_rows) {
        if (rows > m_rows) {
            // The range is inclusive: going from 100 to 103 rows announces 100 to 102. The count
            // has to change between the begin and end calls, as Qt's model rules demand.
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
        // Rows already listed are announced too, since their text may read differently after the
        // load.
        if (m_rows > 0)
            emit dataChanged(index(0), index(m_rows - 1));
        return;
    }
    beginResetModel();
    m_rows = rows;
    m_opened = m_cache.Opened();
    endResetModel();
}

// ---------------------------------------------------------------- the view

CLogView::CLogView(CMEROeditDoc& doc, QWidget* parent) : CZunFormView(kViewId, parent), m_doc(doc)
{
    m_titleStringId = kTitleStringId;
    m_kindCombo = new QComboBox(this);
    SetControlId(m_kindCombo, kKindComboId);
    m_datePicker = new QDateEdit(this);
    SetControlId(m_datePicker, kDatePickerId);
    m_datePicker->setCalendarPopup(true);
    m_location = new QPushButton(QStringLiteral("Location..."), this);
    SetControlId(m_location, kLocationId);
    m_list = new QListView(this);
    SetControlId(m_list, kListId);
    m_model = new CLogLineModel(m_cache, this);
    m_list->setModel(m_model);
    // Lets the list measure one row and use that height for all, instead of asking for the text of
    // every line in a long file.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* top = new QHBoxLayout;
    top->addWidget(m_kindCombo);
    top->addSpacing(16);
    top->addWidget(m_location);
    top->addStretch(1);
    top->addWidget(m_datePicker);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 0);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    // The activated signal comes from the user's choice and not from setCurrentIndex, so the
    // selection set in OnInitialUpdate does not load the file. Choosing the same entry again
    // reloads it.
    connect(m_kindCombo, qOverload<int>(&QComboBox::activated), this, &CLogView::OnKindChosen);
    connect(m_datePicker, &QDateEdit::dateChanged, this, &CLogView::OnDateChanged);
    connect(m_location, &QPushButton::clicked, this, &CLogView::OnLocation);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &CLogView::HintVisibleRows);
    m_doc.AddObserver(this);
}

// Ends the registration made in the constructor; otherwise the document would go on notifying a
// destroyed view.
CLogView::~CLogView() { m_doc.RemoveObserver(this); }

const std::string& CLogView::Mask() const { return Choice().mask; }

void CLogView::OnInitialUpdate()
{
    CZunFormView::OnInitialUpdate();
    m_screenFont = LogFont(font());
    LogViewChoice& choice = Choice();
    if (!choice.date.isValid())
        choice.date = QDate::currentDate();
    // The order of the two items must agree with the values of LogKind, which set the current
    // index below, and with the test for index 1 in OnKindChosen.
    m_kindCombo->addItem(QStringLiteral("Log Files"));
    m_kindCombo->addItem(QStringLiteral("SERVER Mode Log Files"));
    m_kindCombo->setCurrentIndex(int(choice.kind));
    m_list->setFont(m_screenFont);
    {
        // Without the blocker, setting the date could fire OnDateChanged and load the file once
        // before the mask is known. OnKindChosen does the one load.
        const QSignalBlocker quiet(m_datePicker);
        m_datePicker->setDate(choice.date);
    }
    OnKindChosen(int(choice.kind));
}

// The mask is settled before the update, because the reload passes it to the cache together with
// the path.
void CLogView::OnKindChosen(int index)
{
    LogViewChoice& choice = Choice();
    choice.kind = index == 1 ? LogKind::Server : LogKind::Intercom;
    choice.mask = choice.kind == LogKind::Server ? LoadLogMask(ServerLogMaskChoice()) : IntercomLogMask();
    OnUpdate(kHintReload, 0);
}

void CLogView::OnDateChanged(const QDate& date)
{
    if (!date.isValid())
        return;
    Choice().date = date;
    OnUpdate(kHintReload, 0);
}

void CLogView::OnUpdate(int hint, int)
{
    const LogViewChoice& choice = Choice();
    if (hint == kHintReload) {
        // The path is put together anew on each reload from folder, kind and date, so a change to
        // any of them takes effect here.
        m_cache.Open(LogFilePath(CurrentLogFolder(), choice.kind, choice.date.year(), choice.date.month(),
                                 choice.date.day()),
                     choice.mask);
        // Passing false forces a reset, even if the new file happens to have the same number of
        // lines.
        m_model->Follow(false);
    } else if (hint == kHintLogLine) {
        // A line was written somewhere: one look at the file's length.
        if (!m_cache.CountChanged())
            return;
        // Load comes before Follow, which takes its row count from the cache.
        m_cache.Load();
        m_model->Follow(true);
    }
}

void CLogView::OnUpdate(DocumentObserver*, int hint, int) { OnUpdate(hint, 0); }

// Tells the cache which rows are in view each time the list scrolls. They are found by the items
// at two points just inside the top and bottom edges.
void CLogView::HintVisibleRows()
{
    const QModelIndex first = m_list->indexAt(QPoint(1, 1));
    const QModelIndex last = m_list->indexAt(QPoint(1, m_list->viewport()->height() - 2));
    if (!first.isValid())
        return;
    // When the lines do not fill the list there is no item at the bottom point, and the last row
    // is used.
    const int to = last.isValid() ? last.row() : m_model->rowCount() - 1;
    m_cache.Hint(size_t(first.row()), size_t(std::max(to, first.row())));
}

// The Qt layout from the constructor places the controls, so nothing is moved here and the state
// goes back unchanged.
int CLogView::RecalcLayout(int, int, int, int, int state) { return state; }

CContext* CLogView::GetViewContext() { return CurrentListViewFrame().ViewContext(kViewKindLog); }

void CLogView::OnLocation()
{
    const UserRights& rights = CurrentRights();
    const int feature = FindFeature(kFeatureLoggingPrefs);
    // While rights are in force, the folder may be changed only once they are loaded and allow the
    // feature; rights not loaded yet count as a refusal.
    if (rights.IsEnabled() && (!rights.IsLoaded() || !rights.IsFeatureAllowed(feature))) {
        CurrentListViewFrame().ReportError(kRestrictedErrorKind, kRestrictedText);
        return;
    }
    ChooseLogDirectory(this);
    // Runs after a cancel as well, which just opens the same file again.
    OnUpdate(kHintReload, 0);
}

std::vector<int> CLogView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise an order for the selected rows; sorting puts copied and printed lines in
    // file order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Copies the lines as the cache holds them, without LogDisplayText, and ends each one with CR LF,
// the last included. With nothing selected the clipboard is left alone.
bool CLogView::CopySelection()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string text;
    for (const int row : rows) {
        text += m_cache.Line(size_t(row));
        text += "\r\n";
    }
    QGuiApplication::clipboard()->setText(Latin1(text));
    QApplication::restoreOverrideCursor();
    return true;
}

void CLogView::SelectAll()
{
    m_list->selectAll();
    m_list->viewport()->update();
}

// Moves by one page less one row, then selects a row at the edge reached. A list 400 high with
// rows of 20 shows 20, so Next takes the top row from 50 to 69 and the old bottom row stays in
// sight.
void CLogView::PageRows(bool next)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    m_list->clearSelection();
    const int rowHeight = std::max(m_list->sizeHintForRow(0), 1);
    const int perPage = std::max(m_list->viewport()->height() / rowHeight, 1);
    const QModelIndex top = m_list->indexAt(QPoint(1, 1));
    const int topRow = top.isValid() ? top.row() : 0;
    // Held within the rows there are, so paging past either end stops at the first or last row.
    const int newTop = std::clamp(topRow + (next ? 1 : -1) * (perPage - 1), 0, rows - 1);
    m_list->scrollTo(m_model->index(newTop), QAbstractItemView::PositionAtTop);
    // The first row in full sight after Prev, the last after Next (a row
    // cut by the edge would scroll the list again when selected).
    const QRect sight = m_list->viewport()->rect();
    // Looked up after the scroll, since the list may not be able to put newTop at the very top
    // near the end of the file.
    QModelIndex target = m_list->indexAt(QPoint(1, next ? sight.bottom() - 1 : 1));
    if (!target.isValid())
        target = m_model->index(next ? rows - 1 : 0);
    // A row cut by the edge gives way to its neighbour further in: the one above after Next, the
    // one below after Prev.
    if (!sight.contains(m_list->visualRect(target))) {
        const int row = target.row() + (next ? -1 : 1);
        if (row >= 0 && row < rows)
            target = m_model->index(row);
    }
    m_list->setCurrentIndex(target);
    m_list->selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
}

intptr_t CLogView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case kMsgCopy:
        // Asking only tests for a selection and copies nothing; both forms answer 1 or 0.
        if (wParam == 0)
            return m_list->selectionModel()->hasSelection() ? 1 : 0;
        return CopySelection() ? 1 : 0;
    case CtlMsg::ScrollPageUp: PageRows(false); return 0;
    case CtlMsg::ScrollPageDown: PageRows(true); return 0;
    default: return CZunFormView::OnPrivateMessage(msg, wParam, lParam);
    }
}

bool CLogView::ClaimsCommand(int commandId) const
{
    return commandId == kCmdSelectAll || CZunFormView::ClaimsCommand(commandId);
}

CZunFormView::CommandState CLogView::UpdateCommand(int commandId)
{
    if (commandId == kCmdSelectAll)
        return {true, m_model->rowCount() > 0};
    return CZunFormView::UpdateCommand(commandId);
}

bool CLogView::OnCommand(int commandId)
{
    switch (commandId) {
    case kCmdSelectAll: SelectAll(); return true;
    case kCmdPrint:
    case kCmdPrintDirect: {
        // In server state no dialog is opened, but the command still counts as handled.
        if (IsServerState())
            return true;
        // All pages or the selected lines.
        QPrinter& printer = ProgramPrinter();
        CZunPrintDialog dialog(&printer, window());
        // The dialog offers to print the selection only if lines are selected.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, m_list->selectionModel()->hasSelection());
        dialog.setMinMax(1, kReportMaxPage);
        if (dialog.exec() == QDialog::Accepted)
            PrintLines(printer);
        return true;
    }
    default: return CZunFormView::OnCommand(commandId);
    }
}

void CLogView::PrintView(QPrinter& printer) { PrintLines(printer); }

// Works out the page measures in m_print that OnPrint relies on, so it must run first and with the
// same printer.
void CLogView::OnBeginPrinting(QPrinter& printer, QPainter& painter, int lines)
{
    // The screen font at the printer's resolution.
    QFont printerFont(m_screenFont, &printer);
    painter.setFont(printerFont);
    const QFontMetrics metrics(printerFont, &printer);
    m_print.lineHeight = std::max(metrics.height() + metrics.leading(), 1);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // With a page 6000 high and lines of 100, (6000 - 700) / 100 gives 53 lines. A very low page
    // still gets one, which also keeps the division below from dividing by zero.
    m_print.linesPerPage = std::max((page.height() - kReservedLines * m_print.lineHeight) / m_print.lineHeight, 1);
    // Rounds up: 120 lines at 53 a page give (120 + 52) / 53 = 3 pages. An empty log still makes
    // one page, with just the header.
    m_print.pageCount = std::max((lines + m_print.linesPerPage - 1) / m_print.linesPerPage, 1);
    // A quarter of the dots per inch, so a quarter inch on each side.
    m_print.leftMargin = printer.logicalDpiX() / 4;
    m_print.printWidth = page.width() - 2 * m_print.leftMargin;
}

void CLogView::OnPrint(QPainter& painter, int page, const std::vector<int>& selection, int lines)
{
    const int h = m_print.lineHeight;
    const int left = m_print.leftMargin;
    const QRect header(left, int(kHeaderLine * h) - h, m_print.printWidth, h);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignBottom, Latin1(LogDisplayText(m_cache.Path())));
    painter.drawText(header, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Page %1").arg(page));
    painter.drawLine(left, int(kRuleLine * h), left + m_print.printWidth, int(kRuleLine * h));
    const int first = (page - 1) * m_print.linesPerPage;
    const int end = std::min(first + m_print.linesPerPage, lines);
    for (int k = 0; first + k < end; ++k) {
        // With a selection, the position counts through the selected rows and is turned into a row
        // of the file here.
        const int line = selection.empty() ? first + k : selection[size_t(first + k)];
        const QRect box(left, (kFirstLine + k) * h - h, m_print.printWidth, h);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom, Latin1(LogDisplayText(m_cache.Line(size_t(line)))));
    }
}

// Prints all lines, the selection or a range of pages, and returns how many pages were drawn; 0 if
// the printer could not be started.
int CLogView::PrintLines(QPrinter& printer)
{
    std::vector<int> selection;
    if (printer.printRange() == QPrinter::Selection)
        selection = SelectedRows();
    // If the selection was asked for but no row is selected, the whole log is printed.
    const int lines = selection.empty() ? m_model->rowCount() : int(selection.size());
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    OnBeginPrinting(printer, painter, lines);
    int from = 1;
    int to = m_print.pageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(printer.fromPage(), 1);
        // An end page of 0 means up to the last one. Pages 2 to 9 of a log with 3 print 2 and 3; a
        // start past the end prints none.
        to = std::min(printer.toPage() > 0 ? printer.toPage() : to, m_print.pageCount);
    }
    int printed = 0;
    for (int page = from; page <= to; ++page) {
        // The painter's begin has already opened the first sheet, so a new one is asked for only
        // between pages.
        if (printed > 0)
            printer.newPage();
        OnPrint(painter, page, selection, lines);
        ++printed;
    }
    painter.end();
    // A preview leaves the view as it was; lay it out and draw it again.
    m_list->viewport()->update();
    return printed;
}
