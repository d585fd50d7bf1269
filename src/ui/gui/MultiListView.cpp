/*
 * Shows one page of cards, slots or ports in a list and starts firmware downloads for the selected
 * rows. Page buttons and their commands lead to ShowPage, which stores the page and reloads
 * through LoadItems; that tells the frame what to poll before the base class loads the list.
 * Refresh ticks arrive in OnPrivateMessage and also end the first pass of a two-pass view. A
 * download goes from the selected row keys through DecideFirmwareDownload to
 * PickAndDownloadFirmware, which hands a job to the registered downloader. The picker and the
 * downloader are shared by all instances and belong to the window thread.
 */
#include "ui/gui/MultiListView.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <utility>

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "ui/AppState.h"
#include "ui/FirmwareGate.h"
#include "ui/ListRowBook.h"
#include "ui/ListViewFrame.h"
#include "ui/ListViewStrings.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// The program's filter form "name|patterns|name|patterns||" as Qt's
// "name (patterns);;name (patterns)".
QString QtFilterOf(const std::string& filter)
{
    // "Code (*.bin)|*.bin;*.hex|All|*.*||" splits into six parts, the last two empty. Pairs 0 and
    // 2 give "Code (*.bin *.hex);;All (*)", and the empty name at index 4 ends the loop. A last
    // name without patterns is left out.
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString name = parts[i];
        const int paren = name.indexOf(QLatin1Char('('));
        // Patterns already written in the name are cut off, since they are added again below. A
        // name that begins with the parenthesis is kept whole, as cutting it would leave nothing.
        if (paren > 0)
            name = name.left(paren).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes "*.*" literally and would hide files without a dot in their names.
        if (patterns == QStringLiteral("*.*"))
            patterns = QStringLiteral("*");
        // The two-argument form fills both places at once, so a "%2" inside the name is not
        // replaced by the patterns.
        filters << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

// The file dialog with the "&Save Directory" box under it.
CMultiListView::FirmwarePick PickWithFileDialog(const CMultiListView::FirmwarePickRequest& request, QWidget* parent)
{
    CMultiListView::FirmwarePick pick;
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* files = new QFileDialog(&dialog, QString::fromStdString(request.title),
                                  QString::fromStdString(request.startDirectory), QtFilterOf(request.filter));
    // A QFileDialog is a window of its own by default; as a plain widget it can sit in the layout
    // above the check box. This also needs Qt's own dialog, because a native one cannot be
    // embedded.
    files->setWindowFlags(Qt::Widget);
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setFileMode(QFileDialog::ExistingFile);
    files->setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    layout->addWidget(files);
    // Stays null when the box is not offered, and the result then reports it as not ticked.
    QCheckBox* save = nullptr;
    if (request.offerSaveDirectory) {
        save = new QCheckBox(QStringLiteral("&Save Directory"), &dialog);
        layout->addWidget(save);
    }
    // The embedded dialog's buttons end only that dialog, so both outcomes are passed on to the
    // outer one that exec() waits for.
    QObject::connect(files, &QFileDialog::accepted, &dialog, &QDialog::accept);
    QObject::connect(files, &QFileDialog::rejected, &dialog, &QDialog::reject);
    // A cancelled dialog returns the pick as built, with ok false and empty paths.
    if (dialog.exec() != QDialog::Accepted || files->selectedFiles().isEmpty())
        return pick;
    pick.ok = true;
    pick.path = files->selectedFiles().front().toStdString();
    pick.directory = files->directory().absolutePath().toStdString();
    pick.saveDirectory = save && save->isChecked();
    return pick;
}

// Empty until SetFirmwarePicker fills it; while it is empty, PickAndDownloadFirmware opens the Qt
// file dialog.
CMultiListView::FirmwarePicker& Picker()
{
    static CMultiListView::FirmwarePicker picker; // window thread only
    return picker;
}

// Empty until a downloader is registered; a chosen file then starts nothing.
CMultiListView::FirmwareDownloader& Downloader()
{
    static CMultiListView::FirmwareDownloader downloader; // window thread only
    return downloader;
}

// Holds the wait cursor for the length of a scope, early returns included. Qt stacks override
// cursors, so each set needs exactly one restore; a copy would restore twice.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void CMultiListView::SetFirmwarePicker(FirmwarePicker picker) { Picker() = std::move(picker); }
CMultiListView::FirmwareDownloader CMultiListView::SetFirmwareDownloader(FirmwareDownloader downloader)
{
    // Returns the previous downloader, so a caller that replaces it for a while can put it back.
    return std::exchange(Downloader(), std::move(downloader));
}

CMultiListView::CMultiListView(uint32_t viewId, CMEROeditDoc& doc, int viewKind, QWidget* parent)
    : CListView(viewId, doc, parent), m_viewKind(viewKind)
{
    const char* captions[4] = {" &Main ID", " Sub-ID &2", " Sub-ID &3", " Sub-ID &4"};
    for (int page = 0; page < 4; ++page) {
        auto* button = new QPushButton(QString::fromLatin1(captions[page]), this);
        button->setCheckable(true);
        // Makes the four buttons, which share this parent, behave as one group with a single
        // button down.
        button->setAutoExclusive(true);
        // The control ids are consecutive: page 2 gets 1578 + 2 = 1580. OnCommand relies on this
        // when it turns an id back into a page.
        SetControlId(button, kIdMainId + page);
        // The clicked signal comes from a press or click(), not from setChecked(), so marking the
        // first button in OnInitialUpdate loads no page.
        connect(button, &QPushButton::clicked, this, [this, page] { ShowPage(0, page); });
        m_pageButtons[page] = button;
    }
}

// Returns null for a page outside 0 to 3.
QPushButton* CMultiListView::PageButton(int page) const
{
    return page >= 0 && page < 4 ? m_pageButtons[page] : nullptr;
}

void CMultiListView::OnInitialUpdate()
{
    CListView::OnInitialUpdate();
    m_kindNameId = MultiListKindNameId(m_viewKind);
    if (m_viewKind == kTwoPassViewKind)
        m_twoPass = true;
    // The page buttons start hidden and disabled, with the main ID marked. Code that wants them
    // must both show and enable them, which it can do through PageButton.
    if (m_pageButtons[0]) {
        m_pageButtons[0]->setChecked(true);
        for (QPushButton* button : m_pageButtons) {
            button->setVisible(false);
            button->setEnabled(false);
        }
    }
    FocusMainControl();
}

// Looks through direct children only and returns null when the view has no option check box, which
// RecalcLayout allows for.
QWidget* CMultiListView::OptionControl() const
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ControlIdOf(child) == kIdOption)
            return child;
    }
    return nullptr;
}

int CMultiListView::RecalcLayout(int, int, int width, int height, int)
{
    CZunListCtrl* list = List();
    if (!list)
        return 0;
    const QWidget* option = OptionControl();
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. With a view of 500 by
    // 400 and an option box ending at pixel 599 and 20 high, the list gets 600 - 32 = 568 by 400 -
    // 40 - 32 = 328. Without the box it gets 468 by 368. Both sizes stop at 0 in a very small
    // view.
    const int optionRight = option ? option->geometry().right() + 1 : width;
    const int optionHeight = option ? option->height() : 0;
    list->setGeometry(16, 16, std::max(std::max(width, optionRight) - 32, 0),
                      std::max(height - 2 * optionHeight - 32, 0));
    list->ApplyColumnRatios();
    return 1;
}

void CMultiListView::FocusMainControl()
{
    if (CZunListCtrl* list = List())
        list->setFocus();
}

CZunListCtrl* CMultiListView::GetListCtrl(int) { return List(); }

void CMultiListView::LoadItems()
{
    // After the first pass the polled page follows the shown one. Before that, the counter kept in
    // OnPrivateMessage stands and must not be overwritten here.
    if (m_firstPassDone)
        m_requestPage = m_shownPage;
    Frame().SetStatusPort(m_viewKind);
    Frame().SetPolledPage(m_requestPage);
    CListView::LoadItems();
}

void CMultiListView::PrintPageHeader(QPainter& painter, int page) { CListView::PrintPageHeader(painter, page); }

// The list index stays 0 here: it is the sub-ID index a download gets.
void CMultiListView::ActivateList1678() { StoreSelectionInContext(); }
void CMultiListView::ActivateList1679() { StoreSelectionInContext(); }
void CMultiListView::ActivateList1680() { StoreSelectionInContext(); }
void CMultiListView::ActivateList1681() { StoreSelectionInContext(); }

void CMultiListView::ClearItemChanged(int) {}
void CMultiListView::OpenItemEditor(int) {}
int CMultiListView::GetCancelChangesStringId(int) { return 0; }

void CMultiListView::ShowPage(int, int page)
{
    // Choosing the page that is already shown causes no reload.
    if (page == m_shownPage)
        return;
    // Must be set before LoadItems, which copies it into the request page once the first pass is
    // done.
    m_shownPage = page;
    {
        WaitCursor wait;
        ReloadAll(false);
        LoadItems();
    }
    FocusMainControl();
}

// Returns the row keys, not the row numbers, of at most max selected rows; the result is empty
// while there is no list.
std::vector<int> CMultiListView::SelectedKeys(int max)
{
    std::vector<int> keys;
    if (CZunListCtrl* list = List()) {
        for (int row : list->GetSelectedItems(max))
            keys.push_back(list->GetRowKey(row));
    }
    return keys;
}

intptr_t CMultiListView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case Msg::Refresh: {
        // The base class handles the refresh first, and its answer is returned whatever this view
        // does afterwards.
        const intptr_t answer = CListView::OnPrivateMessage(msg, wParam, lParam);
        // Only the periodic tick goes on, and only in the active view, so a view in the background
        // does not advance its pass or refresh its rows here.
        if (wParam != kRefreshCodeTick || !Frame().IsActiveView(this))
            return answer;
        if (m_twoPass && !m_firstPassDone) {
            // A request page of -1 steps to 0 and loads the first page; the next tick steps to 1
            // and ends the first pass, after which the shown page is requested. Starting from 0,
            // the member's default, the pass ends at the first tick.
            ++m_requestPage;
            if (m_requestPage == 0) {
                m_firstLoad = true;
                LoadItems();
            } else {
                m_firstPassDone = true;
                m_requestPage = m_shownPage;
            }
        }
        SetRefreshPending(true);
        WaitCursor wait;
        RefreshChangedRows();
        return answer;
    }
    case ListViewMsg::kFirmwareDownload:
        StartFirmwareDownload(long(lParam));
        return 0;
    // Nothing is edited here, so there are no changes to cancel or to report.
    case ListViewMsg::kCancelChanges:
    case ListViewMsg::kHasChanges:
        return 0;
    case ListViewMsg::kCardOfSelection:
    case ListViewMsg::kChannelOfSelection: {
        // Asking for two rows is enough to tell a single selection from a multiple one. A single
        // key goes in the upper 16 bits, so key 5 gives 5 << 16 = 327680; no selection or several
        // rows give 0.
        const std::vector<int> keys = SelectedKeys(2);
        return keys.size() == 1 ? intptr_t(keys.front()) << 16 : 0;
    }
    default:
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    }
}

bool CMultiListView::ClaimsCommand(int commandId) const
{
    // Must cover the same id range as OnCommand.
    return (commandId >= kIdMainId && commandId <= kIdSubId4) || CListView::ClaimsCommand(commandId);
}

bool CMultiListView::OnCommand(int commandId)
{
    if (commandId >= kIdMainId && commandId <= kIdSubId4) {
        ShowPage(0, commandId - kIdMainId);
        return true;
    }
    return CListView::OnCommand(commandId);
}

CListView::CommandState CMultiListView::UpdateCommand(int commandId)
{
    // These commands do not depend on the selection or the rights; StartFirmwareDownload checks
    // both when the command runs.
    if (commandId == kCmdDownload1 || commandId == kCmdDownload2 || commandId == kCmdDownload3)
        return CommandState{true, true};
    return CListView::UpdateCommand(commandId);
}

// Collects rights, intercom capabilities and the selected slots into one input, and leaves the
// decision to DecideFirmwareDownload. Only the PickFile step, or a Yes to the AskKla question,
// reaches the file picker.
void CMultiListView::StartFirmwareDownload(long variant)
{
    const UserRights& rights = CurrentRights();
    const CIntercom& icom = CIntercom::Current();
    // The whole selection goes to the gate, so its checks also see rows beyond the download limit.
    const std::vector<int> keys = SelectedKeys(INT_MAX);

    FirmwareGateInput input;
    input.restrictionsOn = rights.IsEnabled();
    input.restrictionsLoaded = rights.IsLoaded();
    input.downloadFeatureAllowed = rights.IsFeatureAllowed(kFeatureFirmwareDownload);
    input.viewOrServer = IsViewOrServerState();
    input.selectedRows = int(keys.size());
    input.viewKind = m_viewKind;
    input.variant = variant;
    input.familyFlag = icom.isVirn != 0;
    input.hasNewBusExpanderCode = icom.HasCapability(kCapNewBusExpanderCode);
    input.hasBusExpanderDownload = icom.HasCapability(kCapBusExpanderDownload);
    const CMEROeditDoc& doc = Document();
    for (int key : keys) {
        // Row key n stands for card slot n + 1.
        const int slot = key + 1;
        FirmwareSlot entry;
        // The two tables count differently: slotReserved starts at slot 1, while m_cardTable is
        // indexed by the slot itself. Key 0 is slot 1 and reads slotReserved[0] and
        // m_cardTable[1].
        entry.busExpander = slot >= 1 && slot <= kMaxSlots && icom.slotReserved[size_t(slot - 1)] != 0;
        if (slot >= 0 && size_t(slot) < doc.m_cardTable.size())
            entry.cardType = doc.m_cardTable[size_t(slot)].cardType;
        // A slot outside the tables is still added, with its default values, so the entries match
        // the count in selectedRows.
        input.selectedSlots.push_back(entry);
    }

    const FirmwareGateResult gate = DecideFirmwareDownload(input);
    switch (gate.step) {
    case FirmwareGateStep::Restricted:
        Frame().ReportError(0, StringText(ListStr::FirmwareRestricted, kTextFirmwareRestricted));
        return;
    // Ends without a message, unlike the restricted and mixed cases.
    case FirmwareGateStep::Nothing:
        return;
    case FirmwareGateStep::MixedTypes:
        ShowMessage(kTextMixedCardTypes, PromptButtons::Ok, PromptIcon::Error);
        return;
    case FirmwareGateStep::AskKla:
        if (ShowMessage(kTextKlaWarning, PromptButtons::YesNo, PromptIcon::Warning) != PromptAnswer::AnswerYes)
            return;
        break;
    case FirmwareGateStep::PickFile:
        break;
    }

    FirmwareDownloadJob job;
    job.viewKind = m_viewKind;
    job.cardCode = gate.cardCode;
    job.subIdIndex = CurrentListIndex();
    // With 1500 rows selected, the first 1024 keys go into the job.
    job.keys.assign(keys.begin(), keys.begin() + std::min<long>(long(keys.size()), kMaxDownloadTargets));
    job.targetListMode = true;
    PickAndDownloadFirmware(kFirmwareFilter, std::move(job), window());
}

bool CMultiListView::PickAndDownloadFirmware(const std::string& filter, FirmwareDownloadJob job, QWidget* parent)
{
    const UserRights& rights = CurrentRights();
    FirmwarePickRequest request;
    request.title = StringText(ListStr::FirmwareDownload, kTextFirmwareDownload);
    request.filter = filter;
    request.defaultExtension = kFirmwareDefaultExtension;
    request.startDirectory = CurrentPreferences().advanced.FirmwareFilesDirectory;
    request.offerSaveDirectory = rights.IsFeatureAllowed(kFeatureSaveFirmwareDir);
    const FirmwarePicker& picker = Picker();
    // The registered picker gets the same request as the built-in dialog and must set ok for its
    // answer to count.
    const FirmwarePick pick = picker ? picker(request, parent) : PickWithFileDialog(request, parent);
    if (!pick.ok)
        return false;
    // The folder is stored only if the box was offered, so a picker cannot save it without the
    // right. It must also be readable; access() returns 0 on success.
    if (request.offerSaveDirectory && pick.saveDirectory && !pick.directory.empty() &&
        access(pick.directory.c_str(), R_OK) == 0) {
        // The preference serves the next pick in this run, and the profile entry keeps the folder
        // beyond it.
        CurrentPreferences().advanced.FirmwareFilesDirectory = pick.directory;
        WriteProfileString(kFirmwareDirSection, kFirmwareDirEntry, pick.directory);
    }
    job.path = pick.path;
    job.fileTitle = QFileInfo(QString::fromStdString(pick.path)).fileName().toStdString();
    // Applies the limit again for callers that build the job themselves.
    if (job.keys.size() > size_t(kMaxDownloadTargets))
        job.keys.resize(size_t(kMaxDownloadTargets));
    if (const FirmwareDownloader& downloader = Downloader())
        downloader(job, parent);
    // True means that a file was chosen, even when no downloader is registered.
    return true;
}
