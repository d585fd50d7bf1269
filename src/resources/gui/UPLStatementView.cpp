/*
 * Lists the UPL statements, keeps them current by polling the intercom and lets the user switch
 * one on or off. The constructor arms a first-pass flag shared through callbacks; the first
 * LoadItems that gets through clears it and asks for every record and state, and later ones ask
 * for all states but just the visible records. GetRowText formats what the document holds at that
 * moment. When a refresh message arrives, the duplicate-output marks are compared with the last
 * snapshot to decide whether all rows need rebuilding. ToggleEnabled changes the document
 * directly, after saving an undo step.
 */
#include "resources/gui/UPLStatementView.h"

#include <algorithm>
#include <cstdio>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "icom/XptGainTable.h"
#include "model/DocViewSupport.h"
#include "platform/WindowMessages.h"
#include "resources/UPLEditRules.h"
#include "resources/UPLSentence.h"
#include "resources/UPLStatement.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DlgUPLEdit.h"
#include "resources/gui/MemberViewParts.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 4038;
constexpr int kStrCancelChanges = 4121;
constexpr int kStrCancelAll = 4122;
const StringEntry kStatementViewStrings[] = {
    {kStrTitle, "User Programmable Logic Statements"},
    {kStrCancelChanges, "Please confirm that you wish to cancel any changes to this UPL statement that have not "
                        "been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL UPL Statements"},
};
const StringTableRegistration kStatementViewStringsAtStartUp(kStatementViewStrings);

constexpr int kCapUPL = 22;
constexpr int kStatementTable = 12;
// Request manager slots: statement states (code 131), statement records
// (129); control slot 20 asks for the duplicate-output list (170).
constexpr int kStateSlot = 235;
constexpr int kRecordSlot = 198;
constexpr int kListControlSlot = 20;
// Four digits once the intercom has this many statements.
constexpr int kFourDigitCount = 1000;

// Strips spaces at both ends, but no tabs or other white space. For "  ab " the first kept index
// is 2 and the last is 3, so 3 - 2 + 1 = 2 characters remain.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    // Text that is empty or all spaces has to leave here, because substr throws when its start is
    // npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

CUPLStatementView::CUPLStatementView(CMEROeditDoc& doc, ResourceViewLink link, UPLViewFirstPass firstPass,
                                     QWidget* parent)
    : CListView(kFormId, doc, parent), m_link(std::move(link)), m_firstPass(std::move(firstPass))
{
    m_itemKind = ItemKind::UPLStatement;
    m_titleStringId = kStrTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    // A new view reads every statement once more and may warn again.
    if (m_firstPass.arm)
        m_firstPass.arm();
}

void CUPLStatementView::OnInitialUpdate()
{
    // A single named right governs editing here, where the resource view accepts one of several
    // access kinds.
    m_editsAllowed = CurrentRights().IsRightHeld("UPL.Definition");
    CZunListCtrl* list = List();
    list->SetColumnCount(8);
    // The order must match the cells GetRowText appends: eight columns, hence seven tabs. A new
    // column needs an entry here, a new count in SetColumnCount and in the loop, and a cell at the
    // same place in the row text.
    const struct {
        uint32_t flags;
        const char* heading;
    } columns[] = {{386, "UPL Statement"}, {530, "Enabled"}, {2058, "Input A"}, {2058, "Operation"},
                   {2058, "Input B"},      {2058, "Output"},   {4618, "State"},  {2049, "Description"}};
    for (int c = 0; c < 8; ++c)
        list->SetColumnFormat(c, columns[c].flags, 0, QString::fromLatin1(columns[c].heading));
    // Taken before the base class goes on, so a later refresh rebuilds all rows only if the marks
    // have changed since.
    m_shownMarks = Document().m_uplDuplicateMarks;
    CListView::OnInitialUpdate();
}

UPLTextSource UPLTextSourceOf(const CMEROeditDoc& doc, int width)
{
    UPLTextSource source;
    // The lambda keeps this pointer, not a copy of the document, so the returned source must not
    // be used after the document is gone.
    const CMEROeditDoc* d = &doc;
    source.itemAlpha = [d](int kind, int number, bool inputAlpha, int alphaWidth) {
        CSystemAlpha alpha;
        d->GetItemAlpha(0, number, kind, inputAlpha ? 1 : 0, alpha);
        return DisplayCodePageText(alpha.GetText(alphaWidth, 0));
    };
    // Captures nothing and looks up the current gain table on each call. Gain texts are 8 wide
    // whatever width the caller asked for.
    source.gainAlpha = [](int index) {
        CSystemAlpha alpha;
        CXptGainTable::Current().GetGainAlpha(index, alpha);
        return DisplayCodePageText(alpha.GetText(8, 0));
    };
    source.alphaWidth = width;
    return source;
}

UPLTextSource CUPLStatementView::TextSource() const { return UPLTextSourceOf(Document(), m_alphaSize); }

bool CUPLStatementView::IsItemLocked(int item)
{
    // Rights are looked up on each call, so a change shows the next time a row is built or a
    // toggle is tried.
    const UserRights& rights = CurrentRights();
    return rights.IsItemRestrictedInTable(item, kStatementTable) || !rights.IsRightHeld("UPL.Definition");
}

bool CUPLStatementView::IsOutputTargetRestricted(int item)
{
    const CUPLStatement* s = Document().m_uplStatements.Get(item);
    // An item without a statement counts as not restricted.
    return s && UPLEditRules::IsOutputTargetRestricted(*s, CurrentRights());
}

bool CUPLStatementView::GetRowText(int item, std::string& text)
{
    const CMEROeditDoc& doc = Document();
    const int count = CIntercom::Current().numUPLStatements;
    // Out-of-range items give null, and the method returns false before it touches the caller's
    // text.
    const CUPLStatement* s = item >= 1 && item <= count ? doc.m_uplStatements.Get(item) : nullptr;
    if (!s)
        return false;
    text.clear();
    // At most one marker is shown, by priority: Locked hides Pending, and Pending hides
    // Restricted.
    if (IsItemLocked(item))
        text += char(ListMarker::Locked);
    else if (s->IsModified(0))
        text += char(ListMarker::Pending);
    else if (IsOutputTargetRestricted(item))
        text += char(ListMarker::Restricted);
    char number[16];
    // The width follows the number of statements, not the item: item 7 is "007" among 999
    // statements and "0007" among 1000.
    std::snprintf(number, sizeof number, count >= kFourDigitCount ? "%04d" : "%03d", item);
    text += number;

    text += '\t';
    // Disabled is tested first, so a switched-off statement shows No even if its duplicate mark is
    // set. The ERROR literal is split in two because E is a hex digit and would otherwise be read
    // as part of the \x03 escape.
    if (!s->IsEnabled())
        text += std::string(1, UPLCellCode::Off) + StringText(UiStr::No, "No");
    else if (doc.IsUPLStatementBitSet(item))
        text += "\x03" "ERROR";
    else
        text += std::string(1, UPLCellCode::On) + StringText(UiStr::Yes, "Yes");

    const UPLTextSource source = TextSource();
    // The invert bits are honoured for logic statements alone; in a comparison neither input is
    // shown as inverted.
    const bool logicMode = !s->IsComparison();
    text += '\t';
    FormatUPLInput(s->inputs[0], text, true, false, logicMode && (s->logic & UPLLogic::InvertA), source);
    text += '\t';
    FormatUPLOperator(s->logic, false, true, text);
    text += '\t';
    FormatUPLInput(s->inputs[1], text, true, false, logicMode && (s->logic & UPLLogic::InvertB), source);
    text += '\t';
    FormatUPLOutput(s->output, text, true, false, source);

    text += '\t';
    // The reported state is shown when online and the statement has no unsent changes. Otherwise a
    // dash appears, since the intercom's answer would not describe the edited statement.
    if (Frame().AppMode() != kAppModeOnline || s->IsModified(0)) {
        text += '-';
    } else {
        const bool on = doc.IsUPLStatementBitSetB(item) != 0;
        text += on ? UPLCellCode::On : UPLCellCode::Off;
        text += on ? "True" : "False";
    }
    text += '\t';
    // A comment of nothing but spaces trims to an empty string and gets the Empty code, like a
    // missing one.
    const std::string comment = DisplayCodePageText(Trimmed(s->comment));
    if (comment.empty())
        text += UPLCellCode::Empty;
    text += comment;
    return true;
}

void CUPLStatementView::LoadItems()
{
    ListViewFrame& frame = Frame();
    CMEROComm* comm = m_link.Comm();
    // Leaving here touches neither the first-pass flag nor the countdown, so a poll that comes too
    // early does not use up the full read.
    if (frame.AreItemsRequested() || frame.AreRequestsSuspended() || !comm || !comm->AreManagersBuilt())
        return;
    const int count = CIntercom::Current().numUPLStatements;
    // A negative count becomes 0; cast directly, -1 would ask for 4294967295 items.
    const uint32_t n = uint32_t(std::max(0, count));
    if (m_firstPass.isArmed && m_firstPass.isArmed()) {
        // The first pass reads every statement and its state. It takes the
        // frame's warning flag, which would otherwise be gone before any
        // answer could warn: pairs already known warn now, once.
        m_firstPass.clear();
        if (Document().m_uplDuplicateMarks.GetCount() > 0 && m_firstPass.warn)
            m_firstPass.warn();
        comm->RequestItemsUpTo(n, kStateSlot);
        comm->WakeThread();
        comm->RequestItemsUpTo(n, kRecordSlot);
        comm->WakeThread();
    } else {
        // The countdown starts at 1, so the first poll after the full read brings it to 0 and
        // reaches the list query check. It is then reset to 5, and the check comes round on every
        // fifth such poll.
        --m_countdown;
        comm->RequestItemsUpTo(n, kStateSlot);
        comm->WakeThread();
        // Later passes re-read the records of the rows in sight.
        CZunListCtrl* list = List();
        // The end row is exclusive and capped by the row count. With top row 10, 20 rows a page
        // and 25 rows in all, the loop covers rows 10 to 24.
        const int rows = list->GetRowCount();
        const int last = std::min(list->TopRow() + list->RowsPerPage(), rows);
        for (int row = std::max(list->TopRow(), 0); row < last; ++row) {
            comm->RequestItem(uint32_t(list->GetRowKey(row)), kRecordSlot);
            comm->WakeThread();
        }
        if (m_countdown <= 0) {
            // Reset before the conditions below are tested, so if the query cannot go out now, the
            // next try is five polls away.
            m_countdown = kListQueryEvery;
            // Every fifth cycle, while the list query's answered mark is set,
            // the view sets the mark again and queues the query. Nothing
            // clears the mark, so once one answer has come the query goes
            // every fifth cycle, answered or not.
            if (frame.AppMode() == kAppModeOnline && count > 0 && comm->IsAnswered(kListControlSlot)) {
                comm->MarkAnswered(kListControlSlot);
                comm->SetControlRequest(kListControlSlot, 0, true);
            }
        }
    }
    MarkItemsRequested();
}

void CUPLStatementView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    if (!CIntercom::Current().HasCapability(kCapUPL) || !comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // Asks for the state alone, not the record, with the item turned into an index from 0.
    comm->RequestItem(uint32_t(item - 1), kStateSlot);
    comm->WakeThread();
    MarkItemsRequested();
}

void CUPLStatementView::OpenItemEditor(int item)
{
    CDlgUPLEdit dialog(Document(), this, this);
    // The statement must be chosen before the modal loop starts.
    dialog.SetStatement(item);
    dialog.DoModal();
}

void CUPLStatementView::ToggleEnabled()
{
    const int item = CurrentRowItem();
    CUPLStatement* s = Document().m_uplStatements.Get(item);
    // Every refusal comes before the undo step, so a toggle that is not allowed leaves no empty
    // entry to undo.
    if (!s || IsViewOrServerState() || IsItemLocked(item))
        return;
    // Saved before the flip, so that undo brings back the old enabled state.
    PushUndo(ItemKind::UPLStatement, item);
    // Any nonzero value counts as enabled and becomes 0, so the field holds 0 or 1 afterwards.
    s->enabled = s->enabled == 0 ? 1 : 0;
    s->enabledChanged = 1;
    s->SetModified();
    std::string text;
    // The row is redrawn at once from the changed statement, so the new Enabled cell and the dash
    // for its state do not wait for a poll.
    if (GetRowText(item, text))
        List()->SetRowTextByKey(item, text);
}

intptr_t CUPLStatementView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // One answer can change the marks of statements other than the one it is about, so a
    // difference marks every row as changed. This happens before the base class handles the
    // message, which it gets in either case.
    if (msg == Msg::Refresh && !(Document().m_uplDuplicateMarks == m_shownMarks)) {
        m_shownMarks = Document().m_uplDuplicateMarks;
        const int count = GetItemCount();
        for (int item = 1; item <= count; ++item)
            MarkRowChanged(item);
    }
    return CListView::OnPrivateMessage(msg, wParam, lParam);
}

bool CUPLStatementView::ClaimsCommand(int commandId) const
{
    // Must name the same command as OnCommand, or the view would claim a command it does not
    // handle.
    return commandId == ListViewCmd::kUplEnable || CListView::ClaimsCommand(commandId);
}

bool CUPLStatementView::OnCommand(int commandId)
{
    if (commandId == ListViewCmd::kUplEnable) {
        // The command counts as handled even when ToggleEnabled refuses, so it is not passed on to
        // the base class.
        ToggleEnabled();
        return true;
    }
    return CListView::OnCommand(commandId);
}

int CUPLStatementView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelChanges : kStrCancelAll; }

int CUPLStatementView::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom UPL Statement") : 0;
}

size_t CUPLStatementView::GetCopyDataSize(int formatIndex)
{
    // Pairs with GetClipboardFormat: index 0 has a format and a record size, and other indexes
    // give 0 in both.
    return formatIndex == 0 ? CUPLStatement::kRecordSize : 0;
}

QMenu* CUPLStatementView::CreateContextMenu()
{
    ListViewMenuOwner owner(*this);
    CUPLStatementViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}
