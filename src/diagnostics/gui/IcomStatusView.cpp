/*
 * Lists the remote intercoms with name and status and starts the clearing of panel assignments
 * that refer to them. LoadItems queues the requests, GetRowText formats what the document holds,
 * and OnPrivateMessage reloads the rows on a timer tick or a status refresh. Intercom 0 is the
 * local one and remote ones count from 1, while row keys count from 0, so the selected key plus 1
 * is the intercom number. Clear checks rights and mode, then passes the chosen target to a runner
 * registered from outside.
 */
#include "diagnostics/gui/IcomStatusView.h"

#include <utility>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "diagnostics/gui/ListBesidePanel.h"
#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "model/DocViewSupport.h"
#include "platform/TextFormat.h"
#include "platform/WindowMessages.h"
#include "shell/ErrorReport.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/ListRowBook.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

const StringEntry kIcomStatusStrings[] = {
    {4041, "Remote Intercom Status"},
    {4919, "Clear all assignments on panels in this intercom%1,\r\n that refer to resources..."},
    {4920, " in the selected intercom%1, if the intercom status is not OK"},
    {4921, " in the selected intercom%1, which are now scroll restricted "},
};
const StringTableRegistration kIcomStatusStringsAtStartUp(kIcomStatusStrings);
constexpr int kStrTitle = 4041;
constexpr int kStrText = 4919;
constexpr int kStrSelectedFailed = 4920;
constexpr int kStrSelectedRestricted = 4921;
constexpr int kErrorKindTrunkAssigns = 1;
constexpr const char* kRightTrunkAssigns = "Clear.Trunk.Assigns";
// Several alpha sizes: the intercom names come with the other alphas.
constexpr int kCapMultipleAlphaSizes = 57;
// Control slots: the alpha request (intercom names from item 1) and the
// remote intercom status bits (code 199).
constexpr int kControlAlphas = 5;
constexpr uint32_t kIntercomNamesRequest = 0x70001;
constexpr int kControlIcomStatus = 23;
constexpr uintptr_t kCodeIcomStatus = 199;
// The frame's timer message and its id that sends queued requests at once.
constexpr uint32_t kMsgFrameTick = 0x0113;
constexpr uintptr_t kTickSendNow = 50;
constexpr const char* kDash = "\x06-";

// One runner serves all views. It is empty until SetClearRunner is called, which is why Clear
// tests it before the call.
CIcomStatusView::ClearRunner& Runner()
{
    static CIcomStatusView::ClearRunner runner; // window thread only
    return runner;
}

} // namespace

CIcomStatusView::ClearRunner CIcomStatusView::SetClearRunner(ClearRunner runner)
{
    // Hands back the previous runner, so a caller can restore it later.
    return std::exchange(Runner(), std::move(runner));
}

CIcomStatusView::CIcomStatusView(CMEROeditDoc& doc, std::function<CMEROComm*()> link, QWidget* parent)
    : CListView(kFormId, doc, parent), m_link(std::move(link))
{
    m_titleStringId = kStrTitle;
    m_itemKind = kItemKindIntercoms;
    m_group = new QGroupBox(tr("Select an operation..."), this);
    auto* layout = new QVBoxLayout(m_group);
    m_text = new QLabel(m_group);
    m_text->setTextFormat(Qt::PlainText);
    SetControlId(m_text, kIdText);
    layout->addWidget(m_text);
    // The order carries meaning that Clear decodes: odd entries act on all intercoms, and entries
    // 2 and 3 are the scroll restricted ones. Entries 0 and 2 start empty because they name the
    // selected intercom, which UpdateOperationTexts fills in.
    const char* const texts[4] = {"", " in all intercoms for which the status is not OK", "",
                                  " in all intercoms, which are now scroll restricted"};
    for (int i = 0; i < 4; ++i) {
        m_operations[i] = new QRadioButton(QString::fromLatin1(texts[i]), m_group);
        SetControlId(m_operations[i], kIdOperation[i]);
        layout->addWidget(m_operations[i]);
        // Connected to clicked and not toggled, because setChecked doesn't emit clicked. The
        // preset after the loop would otherwise run UpdateOperationTexts before m_clear exists.
        connect(m_operations[i], &QRadioButton::clicked, this, &CIcomStatusView::UpdateOperationTexts);
    }
    m_operations[0]->setChecked(true);
    m_clear = new QPushButton(tr("Clear"), m_group);
    SetControlId(m_clear, kIdClear);
    layout->addWidget(m_clear, 0, Qt::AlignLeft);
    connect(m_clear, &QPushButton::clicked, this, &CIcomStatusView::Clear);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
}

int CIcomStatusView::ChosenOperation() const
{
    for (int i = 0; i < 4; ++i)
        if (m_operations[i]->isChecked())
            return i;
    return 0;
}

void CIcomStatusView::OnInitialUpdate()
{
    CZunListCtrl* list = List();
    list->SetColumnCount(2);
    list->SetColumnFormat(0, 0x800 | ColumnFlag::Centre, 0, tr("Name"));
    list->SetColumnFormat(1, 0x800 | ColumnFlag::Centre, 0, tr("Status"));
    CListView::OnInitialUpdate();
    UpdateOperationTexts();
    list->setFocus();
    LoadItems();
}

void CIcomStatusView::OnUpdate(int hint, int hintObject)
{
    CListView::OnUpdate(hint, hintObject);
    UpdateOperationTexts();
}

// Leaves out the local intercom, so a maximum of 32 gives 31 rows. The cast precedes the
// subtraction, so a maximum of 0 becomes -1 and is raised to 0.
int CIcomStatusView::GetItemCount() { return std::max(int(CIntercom::Current().GetMaxCount(kItemKindIntercoms)) - 1, 0); }

std::string CIcomStatusView::NameOf(int intercom) const
{
    CodePageText name;
    Document().FormatMatrixAlpha(intercom, name, 0, 1);
    // Trimming turns a name of blanks into an empty one, which the callers' empty() tests rely on.
    return TrimWhiteSpace(DisplayCodePageText(name));
}

// The document keeps the reported status of matrix m in bit m; remote
// intercom n is matrix n.
bool CIcomStatusView::IsIntercomOk(int intercom) const
{
    // An intercom beyond the end of the bit array counts as not OK.
    const CBitArray& set = Document().m_trunkedIntercoms;
    return intercom >= 0 && intercom < set.GetSize() && set.GetAt(intercom);
}

bool CIcomStatusView::GetRowText(int item, std::string& text)
{
    // Item is the intercom number, from 1. The dash in the second cell covers both a reported
    // failure and a status that has not arrived.
    const std::string name = NameOf(item);
    text += name.empty() ? std::string(kDash) : name;
    text += '\t';
    text += IsIntercomOk(item) ? StringText(4695, "OK") : std::string(kDash);
    return true;
}

int CIcomStatusView::SelectedKey() const
{
    // With no list or no current row this falls back to key 0, so the texts and "Clear" then refer
    // to intercom 1.
    const int key = List() ? List()->GetCurrentRowKey() : -1;
    return key >= 0 ? key : 0;
}

void CIcomStatusView::UpdateOperationTexts()
{
    std::string local = NameOf(0);
    // The leading blank belongs to the name, so the text reads "this intercom (X)," with a name
    // and "this intercom," without one.
    if (!local.empty())
        local = " (" + local + ")";
    m_text->setText(QString::fromStdString(FormatText(StringText(kStrText), {local})));
    const int selected = SelectedKey();
    std::string name = NameOf(selected + 1);
    // The radio buttons read "&" as a mnemonic; the static above does not.
    if (!name.empty())
        name = " (" + EscapeAmpersands(name) + ")";
    m_operations[0]->setText(QString::fromStdString(FormatText(StringText(kStrSelectedFailed), {name})));
    m_operations[2]->setText(QString::fromStdString(FormatText(StringText(kStrSelectedRestricted), {name})));
    // Only operation 0 looks at the status: if the selected intercom is OK, "Clear" is disabled
    // there, but stays enabled for operations 1 to 3 while online.
    const bool online = Frame().AppMode() == 0;
    // With the first operation a working intercom has nothing to clear.
    m_clear->setEnabled(online && !(ChosenOperation() == 0 && IsIntercomOk(selected + 1)));
}

void CIcomStatusView::LoadItems()
{
    ListViewFrame& frame = Frame();
    // Stops repeated calls from queuing the same requests again; MarkItemsRequested below sets the
    // mark, with or without a link.
    if (frame.AreItemsRequested() || frame.AreRequestsSuspended())
        return;
    if (CMEROComm* link = m_link ? m_link() : nullptr) {
        if (!CIntercom::Current().HasCapability(kCapMultipleAlphaSizes))
            link->SetControlRequest(kControlAlphas, kIntercomNamesRequest, true);
        link->SetControlRequest(kControlIcomStatus, 0, true);
    }
    MarkItemsRequested();
    PostToWidget(window(), kMsgFrameTick, kTickSendNow, 0);
}

void CIcomStatusView::AnnounceSelection()
{
    // The selection is the intercom (1-based; the first with no row), which
    // the status bar names by its number and intercom byte.
    const int intercom = SelectedKey() + 1;
    if (CContext* context = CurrentContext())
        context->item = intercom;
    Frame().ShowItemStatus(KeyAssn{uint16_t(kItemKindIntercoms), uint16_t(intercom), uint8_t(intercom)});
    // Two of the texts and the state of "Clear" depend on the selected intercom, so they must
    // follow every change of selection.
    UpdateOperationTexts();
}

intptr_t CIcomStatusView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case Msg::Refresh:
        // Of the refresh codes only the periodic tick and the intercom status matter here, and
        // only while this view is the active one.
        if (!Frame().IsActiveView(this) || (wParam != kRefreshCodeTick && wParam != kCodeIcomStatus))
            return 0;
        // Set before the mode test, so the mark is made even when print preview or offline work
        // prevents the reload.
        SetRefreshPending(true);
        if (!InPrintPreview() && Frame().AppMode() == 0) {
            UpdateOperationTexts();
            ReloadAll(false);
        }
        return 0;
    // The view holds no edits, so there is nothing to cancel and no change to report.
    case ListViewMsg::kCancelChanges:
    case ListViewMsg::kHasChanges:
        return 0;
    default:
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    }
}

bool CIcomStatusView::ClaimsCommand(int commandId) const
{
    return commandId == kIdClear || CListView::ClaimsCommand(commandId);
}

bool CIcomStatusView::OnCommand(int commandId)
{
    if (commandId != kIdClear)
        return CListView::OnCommand(commandId);
    Clear();
    return true;
}

void CIcomStatusView::Clear()
{
    const UserRights& rights = CurrentRights();
    // Checked before the mode, so a user without the right gets the error text even offline, while
    // a wrong mode ends silently.
    if (rights.IsEnabled() && !rights.IsRightHeld(kRightTrunkAssigns)) {
        Frame().ReportError(kErrorKindTrunkAssigns, RestrictedErrorText(kErrorKindTrunkAssigns));
        return;
    }
    if (Frame().AppMode() != 0 || IsViewOrServerState())
        return;
    const int operation = ChosenOperation();
    // The runner takes the 0-based key, or -1 for all. Operation 2 on the third row passes 2 and
    // true; operation 1 passes -1 and false, since 1 / 2 is 0.
    const int target = operation == 1 || operation == 3 ? -1 : SelectedKey();
    // Calling an empty std::function would throw, so without a runner nothing happens.
    if (const ClearRunner& runner = Runner())
        runner(target, operation / 2 == 1, window());
}

int CIcomStatusView::RecalcLayout(int, int, int width, int height, int)
{
    CZunListCtrl* list = List();
    if (!list)
        return 0;
    LayOutListBesidePanel(*list, *m_group, 220, width, height);
    return 1;
}
