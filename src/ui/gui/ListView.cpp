/*
 * Shows a kind of intercom item as rows in one or two lists and carries the commands, clipboard
 * work and printed report that act on them. A row's key is its item number minus one, and
 * GetRowText supplies the text. LoadItems requests the data; incoming refresh messages then mark
 * rows in m_changedRows, and a later message redraws the marked rows in one pass. The current row
 * is written to the frame's context, from which other views and a reopened view take their item.
 * Edits make their undo record before the item changes. Printing runs OnBeginPrinting, OnPrint for
 * each page, then OnEndPrinting.
 */
#include "ui/gui/ListView.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include "icom/IcomObject.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/ControlMessages.h"
#include "ui/ListModelCore.h"
#include "ui/ListRowBook.h"
#include "ui/ListViewFrame.h"
#include "ui/ListViewStrings.h"
#include "ui/PasteScrollChoice.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/DlgPasteScroll.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/PrinterFont.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// The commands a related-view jump is disabled by when they are restricted.
struct RelatedView {
    int command;
    // UpdateCommand disables the jump when this other command is restricted for the user, so the
    // jump needs no right of its own.
    int restrictedBy;
};
constexpr RelatedView kRelatedViews[] = {
    {ListViewCmd::kGoKeypanels, 32772},      {ListViewCmd::kGoPartyLineGains, 32867},
    {ListViewCmd::kGoXptGains, 32872},       {ListViewCmd::kGoXptView, 32815},
    {ListViewCmd::kGoPartyLines, 32775},
};
// The main menu's search for a key assignment.
constexpr int kSearchCommand = 32773;
// View kinds the jumps open and the item each opening names.
constexpr int kViewKeypanels = 0;
constexpr int kViewPartyLines = 1;
constexpr int kViewXpt = 16;
constexpr int kViewXptGains = 23;
constexpr int kViewPartyLineGains = 24;
constexpr int kPartyLineGainsItem = 39;
constexpr int kXptGainsItem = 38;
constexpr int kPartyLinesItem = 1;

// The list sits this far inside the view on every side.
constexpr int kListInset = 16;

// Per-port kinds that name a port.
int MapPortKinds(int kind)
{
    // GetSelectedResource maps both sides of its comparison through this, so a place of kind 34
    // matches a row of kind 0. Kinds not listed match only themselves.
    switch (kind) {
    case 34: case 38: case 39: case 61: case 76: return 0;
    default: return kind;
    }
}

// Answers 0 for a command that is not a scroll command; a mask tested against that is never set,
// so the command counts as not permitted.
uint8_t ScrollBitOf(int command)
{
    switch (command) {
    case ListViewCmd::kScrollLocal: return CScrollableIcomObject::kLocalScroll;
    case ListViewCmd::kScrollTrunk: return CScrollableIcomObject::kTrunkScroll;
    case ListViewCmd::kScrollProgram: return CScrollableIcomObject::kProgramScroll;
    default: return 0;
    }
}

// Holds the wait cursor for the length of a scope, early returns included. Qt stacks override
// cursors, so each set needs exactly one restore; a copy would restore twice, hence the deleted
// copy operations.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

CResSpec ResSpec(int kind, int item)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = item;
    return spec;
}

} // namespace

// The view registers itself with the document here and unregisters in the destructor, so the
// document must outlive it. The refresh timer is only connected; showEvent starts it.
CListView::CListView(uint32_t viewId, CMEROeditDoc& doc, QWidget* parent)
    : CZunFormView(viewId, parent), m_doc(doc)
{
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    m_firstSortStamp = Now();
    m_list = new CZunListCtrl(this);
    m_list->SetControlId(ListViewIds::kList);
    SetControlId(m_list, ListViewIds::kList);
    ConnectList(m_list, ListViewIds::kList);
    m_refreshTimer.setSingleShot(false);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CListView::OnRefreshTick);
    m_doc.AddObserver(this);
}

// The view leaves the document's observers first, so no update can reach it while the rest is torn
// down.
CListView::~CListView()
{
    m_doc.RemoveObserver(this);
    ClearItemStatusOnce();
    m_refreshTimer.stop();
    if (m_secondTimerId)
        killTimer(m_secondTimerId);
}

// The flag is set before the base class runs, so a second or nested call does nothing. The list
// layouts are written here unless SaveListLayouts has already run.
void CListView::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    CZunFormView::OnDestroy();
    if (!m_layoutsSaved)
        SaveListLayouts();
}

ListViewFrame& CListView::Frame() const { return CurrentListViewFrame(); }

// Wires a list's signals to the view. The control id is captured so that each handler first makes
// its own list current; AnnounceSelection and EditCurrentRow read the row from the current list.
void CListView::ConnectList(CZunListCtrl* list, int controlId)
{
    // The list's notifications are posted: the view reads the selection
    // once the key or click that caused them has been handled, so it sees
    // the row moved to, not the row left.
    connect(
        list, &CZunListCtrl::selectionTouched, this,
        [this, controlId] {
            ActivateListById(controlId);
            AnnounceSelection();
        },
        Qt::QueuedConnection);
    connect(
        list, &CZunListCtrl::focusTaken, this, [this, controlId] { ActivateListById(controlId); },
        Qt::QueuedConnection);
    // Only the main list opens the editor on activation. The list is made current and its row
    // announced first, because EditCurrentRow takes no item and asks CurrentRowItem for it.
    if (controlId == ListViewIds::kList)
        connect(
            list, &CZunListCtrl::rowActivated, this,
            [this] {
                ActivateListById(ListViewIds::kList);
                AnnounceSelection();
                EditCurrentRow();
            },
            Qt::QueuedConnection);
    // Not queued, unlike the signals above: the menu opens while the list's signal is still being
    // handled.
    connect(list, &CZunListCtrl::contextMenuRequested, this,
            [this](const QPoint& globalPos) { ShowListContextMenu(globalPos.x(), globalPos.y()); });
}

void CListView::OnRefreshTick()
{
    // The link reported that the view's last requests went out (0x8401
    // with 1025): the view asks again, so what it shows is read anew every
    // period while the link is up.
    if (!IsRefreshPending())
        return;
    // Cleared before asking, so the next tick asks again only after another RefreshMarked message
    // has set it.
    SetRefreshPending(false);
    LoadItems();
}

CContext* CListView::CurrentContext() const
{
    ListViewFrame& frame = Frame();
    return frame.ViewContext(frame.CurrentViewKind());
}

// Answers 1 both for item 1 and when there is no list or no current row. A caller that must tell
// these apart has to read the row key itself, as ReloadCurrentItem does.
int CListView::CurrentRowItem()
{
    CZunListCtrl* list = GetListCtrl(m_currentList);
    if (!list)
        return 1;
    const int key = list->GetCurrentRowKey();
    return key >= 0 ? key + 1 : 1;
}

int CListView::SelectedRowCount(int listIndex)
{
    CZunListCtrl* list = GetListCtrl(listIndex);
    return list ? int(list->GetSelectedItems(INT_MAX).size()) : 0;
}

// Call this before changing the item, as ToggleScrollFlag does. Where the change may still fail,
// as in a paste, the record is built first and pushed only after success.
void CListView::PushUndo(int kind, int item)
{
    auto record = std::make_unique<CUndoObject>(m_doc, ResSpec(kind, item), nullptr, Frame().GetUndoFrame());
    Frame().PushUndoRecord(std::move(record));
}

// Takes effect only if called before the view is first shown, because showEvent reads both values
// once. An id or a period of 0 leaves the timer off.
void CListView::SetRefreshTimer(int id, int periodMs)
{
    m_refreshTimerId = id;
    m_refreshPeriodMs = periodMs;
}

// The two flags also steer commands: GoToRelatedView needs showSelAlways, and
// ScrollFlagCommandActs lets a view with neither flag toggle without a single selected row.
void CListView::SetListStyles(bool showSelAlways, bool alignLeft)
{
    m_showSelAlways = showSelAlways;
    m_alignLeft = alignLeft;
}

// One clock shared by all list views, created on first use. Replacing it through SetClockForTests
// therefore affects every view until an empty function puts the real clock back.
CListView::ClockFn& CListView::ClockSource()
{
    static ClockFn source = [] { return Clock::now(); };
    return source;
}

void CListView::SetClockForTests(ClockFn clock)
{
    ClockSource() = clock ? std::move(clock) : ClockFn([] { return Clock::now(); });
}

CListView::Clock::time_point CListView::Now() { return ClockSource()(); }

// While this holds, RefreshChangedRows sorts the list after writing the new texts. It closes the
// window at once, so one stamp gives at most one such sort.
bool CListView::InFirstSortWindow() const { return Now() - m_firstSortStamp < kFirstSortWindow; }

void CListView::CloseFirstSortWindow()
{
    // Sets the stamp one millisecond further back than the window is long, so the strict
    // comparison in InFirstSortWindow fails immediately.
    m_firstSortStamp = Now() - kFirstSortWindow - std::chrono::milliseconds(1);
}

// The profile entry is kept per view kind: kind 16 gives "(VIEW 16)(ShowInputAlphas)". It depends
// on the frame's current view, so it must be asked for while this view is the current one.
std::string CListView::ShowInputAlphasEntry() const
{
    return FormatText("(VIEW %1)(ShowInputAlphas)", {std::to_string(Frame().CurrentViewKind())});
}

// ---------------------------------------------------------------- creation and updates

void CListView::showEvent(QShowEvent* event)
{
    CZunFormView::showEvent(event);
    // The rest runs on the first show only; later shows must neither resize the book of changed
    // rows, nor restart the timer.
    if (m_refreshTimerStarted)
        return;
    m_refreshTimerStarted = true;
    m_changedRows.SetSize(std::max(GetItemCount(), 0));
    if (m_refreshTimerId && m_refreshPeriodMs > 0)
        m_refreshTimer.start(m_refreshPeriodMs);
}

void CListView::timerEvent(QTimerEvent* event) { CZunFormView::timerEvent(event); }

void CListView::OnInitialUpdate()
{
    const std::string section = CurrentUserKey() + "\\Preferences";
    m_showInputAlphas = GetProfileInt(section, ShowInputAlphasEntry(), m_showInputAlphas ? 1 : 0) != 0;
    m_firstSortStamp = Now();
    // The first rows announce their selection into the context, so the item
    // to come back to is taken before they are built.
    CContext* context = CurrentContext();
    const int remembered = context ? context->item2 : 1;
    // While this flag is set, MarkItemsRequested records that an update inside the base class call
    // has already asked for the items.
    m_inInitialUpdate = true;
    m_loadedInInitialUpdate = false;
    CZunFormView::OnInitialUpdate();
    m_inInitialUpdate = false;

    if (CZunListCtrl* list = GetListCtrl(m_currentList)) {
        // Goes back to the remembered item's row, then stores the item that really became current,
        // since the remembered one may no longer have a row.
        list->FocusRowByKey(RestoredFocusKey(remembered, list->GetRowCount()));
        const int row = list->GetCurrentItem();
        if (row >= 0)
            list->scrollTo(list->model()->index(row, 0));
        if (context)
            context->item2 = CurrentRowItem();
    }
    // The rows were built by an update that already asked for the items:
    // a fast link may have reported them sent meanwhile, and asking again
    // here would read everything twice.
    if (!m_loadedInInitialUpdate)
        LoadItems();
    AnnounceSelection();
    for (int index = 0; index < 2; ++index) {
        if (CZunListCtrl* list = GetListCtrl(index))
            list->SelectOnly(0);
    }
}

// Hint 3 rewrites the texts without requesting data and hint 4 is ignored; other hints request the
// items and then reload the rows. A view that is not the active one ignores all of them.
void CListView::OnUpdate(int hint, int)
{
    if (!Frame().IsActiveView(this))
        return;
    if (hint == 3) {
        ReloadAll(false);
        update();
        return;
    }
    if (hint == 4)
        return;
    LoadItems();
    ReloadAll(false);
}

void CListView::OnUpdate(DocumentObserver*, int hint, int) { OnUpdate(hint, 0); }

void CListView::UpdateAllViews(int hint, int) { m_doc.UpdateAllViews(this, hint, 0); }

// ---------------------------------------------------------------- rows

CZunListCtrl* CListView::GetListCtrl(int) { return m_list; }

QMenu* CListView::CreateContextMenu() { return nullptr; }

// A negative kind means the view has no item kind of its own. The count is the intercom's maximum
// for the kind, so items for which GetRowText answers false are counted too, though they get no
// row.
int CListView::GetItemCount()
{
    if (m_itemKind < 0)
        return 0;
    return CIntercom::Current().GetMaxCount(m_itemKind);
}

// Asks for the data of every item, in one bulk request or item by item. Nothing is asked while the
// frame has the items marked as requested or has requests suspended, so repeated calls cost
// nothing. The frame's mark is set only after the requests have been made.
void CListView::LoadItems()
{
    ListViewFrame& frame = Frame();
    if (frame.AreItemsRequested() || frame.AreRequestsSuspended())
        return;
    if (UsesBulkLoad()) {
        RequestAllItems();
    } else {
        const int count = GetItemCount();
        for (int item = 1; item <= count; ++item)
            RequestItemRefresh(item);
    }
    frame.WaitForDataUpdates();
    MarkItemsRequested();
}

void CListView::MarkItemsRequested()
{
    Frame().SetItemsRequested();
    if (m_inInitialUpdate)
        m_loadedInInitialUpdate = true;
}

// Fills the loading list from GetRowText, either rewriting rows in place or rebuilding them. Rows
// are kept only when the list is not empty and its row count equals the item count; with 10 items
// and 8 rows, the reload turns into a forced one even if force was false.
void CListView::ReloadAll(bool force)
{
    CZunListCtrl* list = GetListCtrl(m_loadingList);
    if (!list)
        return;
    const int count = GetItemCount();
    if (!force && list->GetRowCount() > 0 && list->GetRowCount() == count) {
        m_firstLoad = false;
    } else {
        if (list->IsOwnerData())
            list->SetRowCount(count);
        force = true;
    }
    list->BeginUpdate();
    if (force)
        list->DeleteAllRows();
    bool skipped = false;
    std::string text;
    for (int item = 1; item <= count; ++item) {
        text.clear();
        if (!GetRowText(item, text)) {
            skipped = true;
            continue;
        }
        // In a rebuild AddRow gets no item number, so it serves only while no item has been left
        // out and position and item still agree. If item 3 has no text, item 4 and those after it
        // go in through InsertRow with their number.
        if (force) {
            if (!skipped)
                list->AddRow(text);
            else
                list->InsertRow(text, item);
        } else if (list->FindRowByKey(item - 1) >= 0) {
            // An in-place reload writes by key and not by position, since sorting may have moved
            // the row.
            list->SetRowTextByKey(item, text);
        } else {
            list->InsertRow(text, item);
        }
    }
    // Runs once, for the first rows the view builds: later reloads leave the column fit, the
    // scroll position and the sort order alone. An in-place reload also ends the first load.
    if (m_firstLoad) {
        list->FitFillerColumn();
        if (list->GetRowCount() > 0) {
            list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
            list->scrollTo(list->model()->index(0, 0));
        }
        if (hasFocus())
            list->setFocus();
        list->Sort();
        m_firstLoad = false;
    }
    list->EndUpdate();
    AnnounceSelection();
    // The argument is true when the rows were rebuilt, whether the caller forced that or the
    // counts differed.
    emit rowsReloaded(force);
}

// Only notes the row; RefreshChangedRows writes it later. Numbers outside 1 to the item count are
// dropped, and a list whose row count no longer fits is rebuilt first.
void CListView::MarkRowChanged(int item)
{
    const int count = GetItemCount();
    if (item < 1 || item > count)
        return;
    CZunListCtrl* list = GetListCtrl(m_currentList);
    if (list && list->GetRowCount() != count)
        ReloadAll(true);
    MarkChangedRow(m_changedRows, item, count);
}

// Writes the texts of the marked rows and signals each one. The marks are taken as item numbers
// and the texts set by key, so the order of the rows on screen does not matter.
void CListView::RefreshChangedRows()
{
    CZunListCtrl* list = GetListCtrl(m_loadingList);
    if (!list)
        return;
    const int count = GetItemCount();
    if (list->GetRowCount() != count)
        ReloadAll(true);
    // With no rows to write, the marks are cleared and sized to the present count, so old marks do
    // not stay for rows that come later.
    if (list->GetRowCount() == 0) {
        m_changedRows.SetSize(std::max(count, 0));
        m_changedRows.SetAll(false);
        return;
    }
    std::string text;
    for (int item : TakeChangedRows(m_changedRows, count)) {
        text.clear();
        if (GetRowText(item, text)) {
            list->SetRowTextByKey(item, text);
            emit rowRefreshed(item);
        }
    }
    // The first real data may arrive after the rows were sorted with their early texts, so they
    // are sorted once more. Closing the window stops later answers from moving rows about while
    // the user works.
    if (InFirstSortWindow()) {
        CloseFirstSortWindow();
        list->Sort();
    }
}

// A view that answers true here must also override RequestAllItems, because LoadItems then makes
// no request per item and the base version of RequestAllItems does nothing.
bool CListView::UsesBulkLoad() { return false; }
void CListView::RequestAllItems() {}

// Hands the selected items to ProcessItem until one call answers false, and reports whether all
// were accepted. An empty selection or a missing list counts as true; as the base ProcessItem
// refuses, a view must override it to act on rows.
bool CListView::ForEachSelected()
{
    CZunListCtrl* list = GetListCtrl(m_loadingList);
    if (!list)
        return true;
    for (int row : list->GetSelectedItems(INT_MAX)) {
        if (!ProcessItem(list->GetRowKey(row) + 1))
            return false;
    }
    return true;
}

// True when no selected item can be edited, which includes an empty selection; one unlocked item
// is enough for false.
bool CListView::AreSelectedLocked()
{
    CZunListCtrl* list = GetListCtrl(m_loadingList);
    if (!list)
        return true;
    for (int row : list->GetSelectedItems(INT_MAX)) {
        if (!IsItemLocked(list->GetRowKey(row) + 1))
            return false;
    }
    return true;
}

bool CListView::ProcessItem(int) { return false; }

// A row has room for one marker, so the order is the priority: an item both locked and modified
// shows Locked. '\0' means no marker.
char CListView::RowMarker(int item, bool modified)
{
    if (IsItemLocked(item))
        return char(ListMarker::Locked);
    if (modified)
        return char(ListMarker::Pending);
    return IsRowRestricted(item) ? char(ListMarker::Restricted) : '\0';
}

// A view that allows no edits locks every item, item 0 included. Otherwise the user's rights
// decide, and item 0 is never locked.
bool CListView::IsItemLocked(int item)
{
    if (!m_editsAllowed)
        return true;
    return item != 0 && !CurrentRights().IsItemOfTypeAllowed(item, m_itemKind);
}

void CListView::SortLists()
{
    CZunListCtrl* first = GetListCtrl(0);
    CZunListCtrl* second = GetListCtrl(1);
    if (first)
        first->Sort();
    // GetListCtrl may answer the same list for both indexes, as the base version does. The
    // comparison keeps that list from being handled twice; the layout methods use the same test.
    if (second && second != first)
        second->Sort();
}

void CListView::ClearItemChanged(int item)
{
    if (m_itemKind < 0)
        return;
    if (CIcomObject* object = m_doc.FindItem(ResSpec(m_itemKind, item)))
        object->ClearChanges();
}

// Puts the current item into the context and the status bar. With no current row it announces item
// 1, because CurrentRowItem answers that.
void CListView::AnnounceSelection()
{
    const int item = CurrentRowItem();
    if (CContext* context = CurrentContext())
        context->item2 = item;
    Frame().ShowItemStatus(KeyAssn{uint16_t(GetItemType(item)), uint16_t(item), 0});
}

int CListView::GetItemType(int) { return m_itemKind; }

void CListView::RefreshVisibleRows(int listIndex)
{
    CZunListCtrl* list = GetListCtrl(listIndex);
    if (!list)
        return;
    const int top = list->TopRow();
    // The last row passed is one beyond a full page, which covers a row cut off at the bottom: top
    // row 20 with 15 rows per page gives rows 20 to 35. RefreshRows trims the range to the rows
    // that exist.
    RefreshRows(listIndex, top, top + list->RowsPerPage());
}

// Rewrites rows by screen position, both ends included. The range is clamped, so a negative start,
// or an end past the last row, is fine, and an empty list runs no pass at all.
void CListView::RefreshRows(int listIndex, int firstRow, int lastRow)
{
    CZunListCtrl* list = GetListCtrl(listIndex);
    if (!list)
        return;
    WaitCursor wait;
    lastRow = std::min(lastRow, list->GetRowCount() - 1);
    std::string text;
    for (int row = std::max(firstRow, 0); row <= lastRow; ++row) {
        const int item = list->GetRowKey(row) + 1;
        text.clear();
        if (item >= 1 && GetRowText(item, text))
            list->SetRowTextByKey(item, text);
    }
}

// Drops local changes and requests the items again, either all of them or only the current one.
// Each item's change marks are cleared before its request goes out.
void CListView::ReloadCurrentItem(bool all)
{
    const int count = GetItemCount();
    if (all) {
        for (int item = 1; item <= count; ++item) {
            ClearItemChanged(item);
            RequestItemRefresh(item);
        }
        return;
    }
    CZunListCtrl* list = GetListCtrl(m_currentList);
    // The key is read directly because CurrentRowItem would turn a missing row into item 1 and the
    // wrong item would lose its changes. Key 4 in a view of 10 items reloads item 5.
    const int key = list ? list->GetCurrentRowKey() : kNoRowKey;
    if (key < 0 || key + 1 > count) {
        ShowMessage(StringText(ListStr::NoRowSelected), PromptButtons::Ok, PromptIcon::Information);
        return;
    }
    ClearItemChanged(key + 1);
    RequestItemRefresh(key + 1);
}

// Answers null and leaves the context alone when the list is empty; otherwise the fallback of
// CurrentRowItem would replace the remembered item with 1.
CContext* CListView::StoreSelectionInContext()
{
    CContext* context = CurrentContext();
    CZunListCtrl* list = GetListCtrl(m_currentList);
    if (!context || !list || list->GetRowCount() == 0)
        return nullptr;
    context->item2 = CurrentRowItem();
    return context;
}

// The main list is index 1 and the other three are index 0. A view with several lists must answer
// GetListCtrl to match, since the commands reach the current list through this index.
void CListView::ActivateList1678()
{
    m_currentList = 1;
    StoreSelectionInContext();
}

void CListView::ActivateList1679()
{
    m_currentList = 0;
    StoreSelectionInContext();
}

void CListView::ActivateList1680()
{
    m_currentList = 0;
    StoreSelectionInContext();
}

void CListView::ActivateList1681()
{
    m_currentList = 0;
    StoreSelectionInContext();
}

void CListView::ActivateListById(int controlId)
{
    switch (controlId) {
    case ListViewIds::kList: ActivateList1678(); break;
    case ListViewIds::kList2: ActivateList1679(); break;
    case ListViewIds::kList3: ActivateList1680(); break;
    case ListViewIds::kList4: ActivateList1681(); break;
    default: break;
    }
}

// The frame carries the selection for as long as the menu runs, and the closing call must follow
// even when no menu was made. exec returns only after the menu has closed, so the menu, which this
// method owns, can be deleted right after it.
void CListView::ShowListContextMenu(int x, int y)
{
    Frame().CarrySelection(true, m_currentList);
    if (QMenu* menu = CreateContextMenu()) {
        if (!menu->isEmpty())
            menu->exec(QPoint(x, y));
        delete menu;
    }
    Frame().CarrySelection(false, 0);
}

int CListView::GetPasteSourceItem() { return CurrentRowItem(); }

// ---------------------------------------------------------------- form view overrides

void CListView::SaveListLayouts()
{
    CZunListCtrl* first = GetListCtrl(0);
    CZunListCtrl* second = GetListCtrl(1);
    if (first)
        first->SaveViewLayout();
    if (second && second != first)
        second->SaveViewLayout();
    // Tells OnDestroy that the layouts are already stored, so it does not write them again.
    m_layoutsSaved = true;
}

void CListView::ReloadListLayouts()
{
    CZunListCtrl* first = GetListCtrl(0);
    CZunListCtrl* second = GetListCtrl(1);
    for (CZunListCtrl* list : {first, second != first ? second : nullptr}) {
        if (!list)
            continue;
        list->BeginUpdate();
        list->LoadViewLayout();
        list->EndUpdate();
    }
}

// Gives the list the whole view less the inset on each side: a width of 400 leaves 368. Sizes too
// small for the insets become 0 instead of negative. The column ratios are applied after the
// geometry because they share out the new width.
int CListView::RecalcLayout(int, int, int width, int height, int)
{
    if (!m_list)
        return 0;
    m_list->setGeometry(kListInset, kListInset, std::max(width - 2 * kListInset, 0),
                        std::max(height - 2 * kListInset, 0));
    m_list->ApplyColumnRatios();
    return 1;
}

// Answers -1 unless the list has a single selection whose kind matches the place's kind. Only the
// low four bits of listIndex choose the list.
int CListView::GetSelectedResource(int listIndex, const CContext& place)
{
    CZunListCtrl* list = GetListCtrl(listIndex & 0xF);
    if (!list || list->GetSingleSelection() < 0)
        return -1;
    const int key = list->GetCurrentRowKey();
    const int item = key >= 0 ? key + 1 : 1;
    if (MapPortKinds(place.kind) != MapPortKinds(GetItemType(item)))
        return -1;
    return item;
}

void CListView::SelectResource(int itemNumber)
{
    CZunListCtrl* first = GetListCtrl(0);
    CZunListCtrl* second = GetListCtrl(1);
    for (CZunListCtrl* list : {first, second != first ? second : nullptr}) {
        if (!list)
            continue;
        const int row = list->FindRowByKey(itemNumber - 1);
        if (row < 0)
            continue;
        const QModelIndex index = list->model()->index(row, 0);
        // The row is added to the selection and other selected rows stay selected. Making it
        // current then uses NoUpdate, so that step leaves the selection as it is.
        list->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        list->scrollTo(index);
    }
    // The place and the status bar follow the row now current.
    AnnounceSelection();
}

void CListView::FocusMainControl()
{
    if (m_list)
        m_list->setFocus();
}

// ---------------------------------------------------------------- clipboard

int CListView::CopyToBuffer(int, std::span<uint8_t> buffer)
{
    if (m_itemKind < 0)
        return 0;
    CIcomObject* object = m_doc.FindItem(ResSpec(m_itemKind, CurrentRowItem()));
    if (!object)
        return 0;
    return object->Encode(buffer, 0, 0, CIntercom::Current()) ? 1 : 0;
}

bool CListView::PasteFromClipboard(int formatIndex, std::span<const uint8_t> data)
{
    if (m_itemKind < 0)
        return false;
    const int item = CurrentRowItem();
    const CResSpec spec = ResSpec(m_itemKind, item);
    // The object is looked up before any undo record is built, so an item the document does not
    // have ends the paste with no trace.
    CIcomObject* object = m_doc.FindItem(spec);
    if (!object)
        return false;
    // The clipboard can hold anything: a block too short for the record is
    // refused before the record is read.
    const size_t size = GetCopyDataSize(formatIndex);
    if (size == 0 || data.size() < size)
        return false;
    // Made before Decode changes the object and pushed only after success; on a failed decode it
    // is simply dropped with the pointer.
    auto record = std::make_unique<CUndoObject>(m_doc, spec, nullptr, Frame().GetUndoFrame());
    // A paste may warn once of UPL statements that drive the same output.
    m_doc.ArmUPLDuplicateWarning();
    // Validated and as a user edit: a pasted record carries no assignment
    // the user may not use.
    if (object->Decode(data.first(size), 0, m_itemKind, item, 1, 1, CIntercom::Current()) <= 0)
        return false; // nothing pasted, nothing to undo
    if (m_itemKind == ItemKind::UPLStatement)
        m_doc.UpdateUPLDuplicateMark(item);
    Frame().PushUndoRecord(std::move(record));
    return true;
}

bool CListView::CanPasteSpecial(int)
{
    if (IsViewOrServerState())
        return false;
    switch (m_itemKind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 9: case 13: case 14: return true;
    default: return false;
    }
}

// Pastes only the chosen scroll-enable flags, and into many items at once. The clipboard record is
// decoded into a copy of the source item, never into the document; then the chosen bits are
// carried to each destination. One undo group covers them all.
bool CListView::PasteSpecial(int formatIndex)
{
    // Asked again here, so a command that arrives while the menu item is disabled changes nothing.
    if (!CanPasteSpecial(formatIndex))
        return false;
    const int source = GetPasteSourceItem();
    CDlgPasteScroll dialog(m_doc, window());
    dialog.SetCurrentItem(source);
    dialog.SetItemKind(m_itemKind);
    if (dialog.DoModal() != CommandId::Ok)
        return false;

    // Read after the dialog has closed, since the clipboard may have changed while it was open.
    // The format and length are checked before any byte is decoded.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString type = ClipboardFormatMimeType(GetClipboardFormat(formatIndex));
    if (!mime || !mime->hasFormat(type))
        return false;
    const QByteArray bytes = mime->data(type);
    const size_t size = GetCopyDataSize(formatIndex);
    if (size == 0 || size_t(bytes.size()) < size)
        return false;

    // The copy gives the decoder an object of the right type to fill. A kind whose object is not
    // scrollable ends here, before anything in the document is touched.
    std::unique_ptr<CItemSnapshot> snapshot = m_doc.CloneItem(ResSpec(m_itemKind, source));
    auto* copy = dynamic_cast<CItemCopy*>(snapshot.get());
    auto* pasted = copy ? dynamic_cast<CScrollableIcomObject*>(copy->object.get()) : nullptr;
    if (!pasted)
        return false;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.constData()), size);
    if (pasted->Decode(data, 0, m_itemKind, source, 0, 0, CIntercom::Current()) < 0)
        return false;

    const PasteScrollChoice& choice = RememberedPasteScroll();
    uint8_t bits = 0;
    if (choice.pasteLocal)
        bits |= CScrollableIcomObject::kLocalScroll;
    if (choice.pasteTrunk)
        bits |= CScrollableIcomObject::kTrunkScroll;
    if (choice.pasteProgram)
        bits |= CScrollableIcomObject::kProgramScroll;

    auto group = std::make_unique<CUndoObList>();
    group->description = StringText(ListStr::UndoPasteSpecial, "Undo Paste Special");
    const UserRights& rights = CurrentRights();
    for (int key : choice.destinationKeys) {
        const int item = key + 1;
        // A destination the user may not edit is skipped and the others are still pasted.
        // Destination keys are item numbers minus one, like row keys.
        if (!rights.IsItemOfTypeAllowed(item, m_itemKind))
            continue;
        const CResSpec spec = ResSpec(m_itemKind, item);
        auto* target = dynamic_cast<CScrollableIcomObject*>(m_doc.FindItem(spec));
        if (!target)
            continue;
        // Taken before the flags change, one record per destination; the group is pushed later as
        // a single undo step.
        group->AddTail(std::make_unique<CUndoObject>(m_doc, spec, nullptr, Frame().GetUndoFrame()));
        for (uint8_t bit : {CScrollableIcomObject::kLocalScroll, CScrollableIcomObject::kTrunkScroll,
                            CScrollableIcomObject::kProgramScroll}) {
            if (!(bits & bit))
                continue;
            // Replaces one flag and keeps the rest. If bit were 2, a target of 7 and a pasted 4
            // would give (7 & ~2) | (4 & 2) = 5: the flag is switched off because the pasted
            // record has it off. The change mark is set even when the value stays the same.
            target->scrollFlags = uint8_t((target->scrollFlags & ~bit) | (pasted->scrollFlags & bit));
            target->scrollChanged |= bit;
            target->SetModified();
        }
    }
    // The group is empty when no destination was permitted or found, and then no undo step
    // appears.
    if (!group->IsEmpty())
        Frame().PushUndoRecord(std::move(group));
    m_doc.UpdateAllViews(this, 1, 1);
    return true;
}

// ---------------------------------------------------------------- messages

intptr_t CListView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case Msg::Refresh:
        OnRefreshMessage(wParam, lParam);
        return 0;
    case ListViewMsg::kCancelChanges: {
        CDlgConfirmUndoChanges dialog(window());
        dialog.SetMessageStringId(GetCancelChangesStringId(0));
        dialog.SetCheckCaptionStringId(GetCancelChangesStringId(1));
        // Any other answer leaves the changes in place and reports 0. After a confirmed reload,
        // OnUpdate(1, 0) rewrites the rows and the message reports 1.
        if (dialog.DoModal() != CDlgConfirmUndoChanges::kIdContinue)
            return 0;
        ReloadCurrentItem(dialog.AllItems());
        OnUpdate(1, 0);
        return 1;
    }
    case ListViewMsg::kHasChanges: {
        if (m_itemKind < 0)
            return 0;
        const CIcomObject* object = m_doc.FindItem(ResSpec(m_itemKind, CurrentRowItem()));
        return object && object->IsModified(0) ? 1 : 0;
    }
    case ListViewMsg::kActivateList:
        ActivateListById(int(wParam));
        return 0;
    case ListViewMsg::kListRightClick:
        ShowListContextMenu(PointX(lParam), PointY(lParam));
        return 0;
    case CtlMsg::Command:
        return OnCommand(int(wParam)) ? 1 : 0;
    default:
        return CZunFormView::OnPrivateMessage(msg, wParam, lParam);
    }
}

// Handles the answers from the intercom in two stages: MarkRow and MarkAll only collect rows, and
// RefreshMarked writes them, so many answers cost one redraw. A view that is not active drops them
// all.
void CListView::OnRefreshMessage(uintptr_t code, intptr_t lParam)
{
    if (!Frame().IsActiveView(this))
        return;
    const RefreshRequest request = DecodeRefresh(code, lParam);
    switch (request.action) {
    case RefreshAction::MarkRow:
        MarkRowChanged(request.item);
        break;
    case RefreshAction::MarkAll: {
        const int count = GetItemCount();
        CZunListCtrl* list = GetListCtrl(m_currentList);
        if (list && list->GetRowCount() != count)
            ReloadAll(true);
        MarkAllChangedRows(m_changedRows, count);
        break;
    }
    case RefreshAction::RefreshMarked:
        // Set even when the redraw below is held back, so the next timer tick can ask for new
        // data.
        SetRefreshPending(true);
        // During a print preview, while an item editor is open or when not online, the rows are
        // not rewritten. Their marks stay and are used up by a later RefreshMarked.
        if (!InPrintPreview() && !m_busy && Frame().AppMode() == kAppModeOnline) {
            WaitCursor wait;
            RefreshChangedRows();
        }
        break;
    case RefreshAction::Ignore:
        break;
    }
}

// ---------------------------------------------------------------- commands

bool CListView::ClaimsCommand(int commandId) const
{
    switch (commandId) {
    case ListViewCmd::kNext:
    case ListViewCmd::kPrev:
    case ListViewCmd::kAutoSizeColumns:
    case ListViewCmd::kSortLists:
    case ListViewCmd::kGoKeypanels:
    case ListViewCmd::kGoPartyLineGains:
    case ListViewCmd::kGoXptGains:
    case ListViewCmd::kGoXptView:
    case ListViewCmd::kGoPartyLines:
    case ListViewCmd::kSearch:
    case ListViewCmd::kScrollLocal:
    case ListViewCmd::kScrollTrunk:
    case ListViewCmd::kScrollProgram:
    case ListViewCmd::kShowInputAlphas:
    case ListViewCmd::kShowInputAlphas2:
        return true;
    default:
        return CZunFormView::ClaimsCommand(commandId);
    }
}

bool CListView::OnCommand(int commandId)
{
    switch (commandId) {
    case ListViewCmd::kNext:
    case ListViewCmd::kPrev: {
        // A list that has the keyboard focus takes the page command, even if it is not the current
        // one. The cast gives null for any other widget or for none, and then the current list is
        // used.
        auto* list = qobject_cast<CZunListCtrl*>(QApplication::focusWidget());
        if (!list)
            list = GetListCtrl(m_currentList);
        if (list) {
            if (commandId == ListViewCmd::kNext)
                list->PageNext();
            else
                list->PagePrev();
        }
        return true;
    }
    case ListViewCmd::kAutoSizeColumns: {
        // Painting is held back until both lists have their new widths, so the steps in between
        // are not drawn.
        setUpdatesEnabled(false);
        CZunListCtrl* first = GetListCtrl(0);
        CZunListCtrl* second = GetListCtrl(1);
        if (first)
            first->AutoSizeColumns();
        if (second && second != first)
            second->AutoSizeColumns();
        setUpdatesEnabled(true);
        return true;
    }
    case ListViewCmd::kSortLists:
        SortLists();
        return true;
    case ListViewCmd::kGoKeypanels:
    case ListViewCmd::kGoPartyLineGains:
    case ListViewCmd::kGoXptGains:
    case ListViewCmd::kGoXptView:
    case ListViewCmd::kGoPartyLines:
        GoToRelatedView(commandId);
        return true;
    case ListViewCmd::kSearch:
        SearchForSelected();
        return true;
    case ListViewCmd::kScrollLocal:
    case ListViewCmd::kScrollTrunk:
    case ListViewCmd::kScrollProgram:
        ToggleScrollFlag(commandId);
        return true;
    case ListViewCmd::kShowInputAlphas:
    case ListViewCmd::kShowInputAlphas2:
        ToggleShowInputAlphas();
        return true;
    default:
        return CZunFormView::OnCommand(commandId);
    }
}

CListView::CommandState CListView::UpdateCommand(int commandId)
{
    CommandState state;
    for (const RelatedView& related : kRelatedViews) {
        if (related.command == commandId) {
            state.decided = true;
            state.enabled = !IsCommandRestricted(related.restrictedBy);
            return state;
        }
    }
    switch (commandId) {
    case ListViewCmd::kSearch:
        state.decided = true;
        state.enabled = !IsCommandRestricted(kSearchCommand);
        return state;
    case ListViewCmd::kScrollLocal:
    case ListViewCmd::kScrollTrunk:
    case ListViewCmd::kScrollProgram: {
        if (IsViewOrServerState()) {
            state.decided = true;
            state.enabled = false;
            return state;
        }
        // The exact opposite of ScrollFlagCommandActs: in a view with either style flag, the state
        // stays undecided unless one row is selected. Change both together, or the menu and the
        // command will disagree.
        if (SelectedRowCount(m_currentList) != 1 && (m_showSelAlways || m_alignLeft))
            return state;
        const int item = CurrentRowItem();
        state.decided = true;
        // Two separate rights are needed: access to this particular scroll flag and permission to
        // edit the item.
        state.enabled = (CurrentRights().GetResourceAccessMask(item, GetItemType(item)) & ScrollBitOf(commandId)) &&
                        !IsItemLocked(item);
        return state;
    }
    case ListViewCmd::kUplEnable:
        state.decided = true;
        state.enabled = !IsViewOrServerState() && !IsItemLocked(CurrentRowItem());
        return state;
    default:
        return CZunFormView::UpdateCommand(commandId);
    }
}

// Opens another view on the selected item. It needs exactly one selected row and a view that
// always shows its selection; otherwise nothing happens.
void CListView::GoToRelatedView(int commandId)
{
    if (SelectedRowCount(m_currentList) != 1 || !m_showSelAlways)
        return;
    ListViewFrame& frame = Frame();
    // The present place goes into the history before any context is changed or a view switched, so
    // the user can come back to it.
    if (CContext* place = CurrentContext())
        frame.PushHistory(*place);
    const int item = CurrentRowItem();
    // The target view opens on the selected item.
    auto showItem = [&frame, item](int viewKind) {
        if (CContext* target = frame.ViewContext(viewKind))
            target->item = item;
    };
    switch (commandId) {
    case ListViewCmd::kGoKeypanels:
        frame.SwitchView(item, kViewKeypanels);
        break;
    case ListViewCmd::kGoPartyLineGains:
        // OpenView takes a fixed item for the view as a whole, so the row's item has to be placed
        // in the target's context beforehand. SwitchView takes the item itself and needs no such
        // step.
        showItem(kViewPartyLineGains);
        frame.OpenView(kViewPartyLineGains, kPartyLineGainsItem);
        break;
    case ListViewCmd::kGoXptGains:
        showItem(kViewXptGains);
        frame.OpenView(kViewXptGains, kXptGainsItem);
        break;
    case ListViewCmd::kGoXptView:
        frame.SwitchView(item, kViewXpt);
        break;
    case ListViewCmd::kGoPartyLines:
        showItem(kViewPartyLines);
        frame.OpenView(kViewPartyLines, kPartyLinesItem);
        break;
    default:
        return;
    }
    frame.PostCommand(ListViewCmd::kRefresh);
}

void CListView::SearchForSelected()
{
    if (SelectedRowCount(m_currentList) != 1)
        return;
    const int item = CurrentRowItem();
    // The kind is mapped first, so a row of a per-port kind such as 38 is searched for as kind 0.
    Frame().SetSearchItem(KeyAssn{uint16_t(MapPortKinds(GetItemType(item))), uint16_t(item), 0});
}

// A view with neither style flag may toggle with no row or several rows selected; the toggle still
// changes only the current row's item.
bool CListView::ScrollFlagCommandActs()
{
    return SelectedRowCount(m_currentList) == 1 || (!m_showSelAlways && !m_alignLeft);
}

void CListView::ToggleScrollFlag(int commandId)
{
    // The menu disables these in VIEW or SERVER state; a command that
    // arrives anyway changes nothing.
    if (IsViewOrServerState() || m_itemKind < 0 || !ScrollFlagCommandActs())
        return;
    const int item = CurrentRowItem();
    const UserRights& rights = CurrentRights();
    const uint8_t bit = ScrollBitOf(commandId);
    // Repeats the checks of the menu state, so the rights hold however the command got here.
    if (!rights.IsItemOfTypeAllowed(item, m_itemKind) || !(rights.GetResourceAccessMask(item, GetItemType(item)) & bit))
        return;
    const CResSpec spec = ResSpec(m_itemKind, item);
    if (!m_doc.FindItem(spec))
        return;
    // Pushed after the last check and before the change: a refused command leaves no undo step,
    // and the record precedes the new value.
    PushUndo(m_itemKind, item);
    const int value = m_doc.IsScrollFlagSet(spec, bit) ? 0 : 1;
    switch (bit) {
    case CScrollableIcomObject::kLocalScroll: m_doc.SetLocalScrollFlag(spec, value, 1); break;
    case CScrollableIcomObject::kTrunkScroll: m_doc.SetTrunkScrollFlag(spec, value, 1); break;
    default: m_doc.SetProgramScrollFlag(spec, value, 1); break;
    }
    std::string text;
    if (GetRowText(item, text)) {
        // Both lists may show the item, so both rows are rewritten. The second is skipped when
        // both indexes answer the same list.
        for (int index = 0; index < 2; ++index) {
            CZunListCtrl* list = GetListCtrl(index);
            if (list && (index == 0 || list != GetListCtrl(0)))
                list->SetRowTextByKey(item, text);
        }
    }
}

void CListView::ToggleShowInputAlphas()
{
    m_showInputAlphas = !m_showInputAlphas;
    WriteProfileInt(CurrentUserKey() + "\\Preferences", ShowInputAlphasEntry(), m_showInputAlphas ? 1 : 0);
    ReloadAll(false);
}

void CListView::EditCurrentRow()
{
    if (IsViewOrServerState())
        return;
    // Closed before editing, so that answers arriving afterwards do not sort the rows away from
    // where the user opened the editor.
    CloseFirstSortWindow();
    const int item = CurrentRowItem();
    // CurrentRowItem answers 1 for an empty list, so the range check is what stops an editor from
    // opening in a view without items.
    if (item < 1 || item > GetItemCount())
        return;
    // Holds back the row updates in OnRefreshMessage until OpenItemEditor returns. An override
    // must therefore return only when editing is finished.
    m_busy = true;
    OpenItemEditor(item);
    m_busy = false;
}

// ---------------------------------------------------------------- the printed report

void CListView::PrintView(QPrinter& printer) { PrintReport(printer); }

// Answers the number of pages printed, 0 in SERVER state or when the painter cannot start on the
// printer.
int CListView::PrintReport(QPrinter& printer)
{
    if (IsServerState())
        return 0;
    OnBeginPrinting(printer);
    int first = 1;
    int last = m_report.pageCount;
    // A chosen range is cut to the pages that exist: pages 2 to 9 of a 5-page report print 2 to 5.
    // A range wholly past the end prints nothing.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    int printed = 0;
    {
        QPainter painter(&printer);
        if (!painter.isActive()) {
            OnEndPrinting();
            return 0;
        }
        for (int page = first; page <= last; ++page) {
            // The printer starts on a fresh page, so a new one is asked for only between pages;
            // asking before the first would put a blank sheet in front.
            if (printed > 0)
                printer.newPage();
            OnPrint(painter, page);
            ++printed;
        }
    }
    OnEndPrinting();
    return printed;
}

QImage CListView::RenderReportPage(QPrinter& printer, int page)
{
    OnBeginPrinting(printer);
    QImage image(std::max(printer.width(), 1), std::max(printer.height(), 1), QImage::Format_RGB32);
    // Gives the image the printer's resolution, converted from dots per inch to dots per metre:
    // 600 dpi becomes 23622. Without it, text measured for the printer would come out at another
    // size.
    image.setDotsPerMeterX(int(printer.logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(int(printer.logicalDpiY() / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        OnPrint(painter, page);
    }
    OnEndPrinting();
    return image;
}

// Prepares the layout in a fixed order: paper and device first, then the fonts, which depend on
// the resolution, and last the rows, because the line heights of both fonts decide how many rows
// fit on a page.
void CListView::OnBeginPrinting(QPrinter& printer)
{
    ReportPaperSettings paper;
    const QPageLayout layout = printer.pageLayout();
    paper.hasOrientation = true;
    paper.landscape = layout.orientation() == QPageLayout::Landscape;
    switch (layout.pageSize().id()) {
    case QPageSize::Letter: paper.paperSize = kPaperLetter; break;
    case QPageSize::Legal: paper.paperSize = kPaperLegal; break;
    case QPageSize::A4: paper.paperSize = kPaperA4; break;
    default: {
        // Another paper: its own length and width.
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        // Qt gives millimetres and the layout wants tenths, so a width of 210 mm is stored as
        // 2100.
        paper.widthTenthsMm = int(mm.width() * 10);
        paper.lengthTenthsMm = int(mm.height() * 10);
        break;
    }
    }
    ReportDevice device;
    device.width = printer.width();
    device.height = printer.height();
    device.dpiX = printer.logicalDpiX();
    device.dpiY = printer.logicalDpiY();
    m_report.SetPage(paper, device);

    const std::string section = CurrentUserKey() + "\\printing";
    const std::string face = GetProfileString(section, kReportFontNameEntry, kReportDefaultFontName);
    const int bodySize = ListReportLayout::BodyFontSize(GetProfileInt(section, kReportFontSizeEntry, kReportDefaultFontSize));
    // Each character half as wide as it is high: a list's report is laid out
    // in those cells, and wider ones run off the page.
    auto makeFont = [&](int pointSize) {
        const double height = std::max(ListReportLayout::FontHeight(pointSize, device.dpiY), 1);
        return PrinterFont(QString::fromStdString(face), height, height / 2, false, &printer);
    };
    m_reportHeadingFont = makeFont(kReportHeadingFontSize);
    m_reportBodyFont = makeFont(bodySize);
    const QFontMetrics heading(m_reportHeadingFont, &printer);
    const QFontMetrics body(m_reportBodyFont, &printer);
    // The width of a "0" in the body font is the cell width for all columns. It is kept at 1 or
    // more so the table never collapses to no width.
    m_report.averageCharWidth = std::max(body.horizontalAdvance(QLatin1Char('0')), 1);

    CZunListCtrl* list = GetListCtrl(m_loadingList);
    m_report.SetRows(list ? list->GetRowCount() : 0, heading.lineSpacing(), body.lineSpacing());
}

// Works out the columns again for each page, but from all rows of the list and not just those of
// the page, so the widths are the same throughout the report. Columns beyond kReportMaxColumns are
// left out.
void CListView::OnPrint(QPainter& painter, int page)
{
    m_reportColumns.clear();
    if (CZunListCtrl* list = GetListCtrl(m_loadingList)) {
        const int columns = std::min(list->GetColumnCount(), kReportMaxColumns);
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column) {
            cells.clear();
            for (int row = 0; row < list->GetRowCount(); ++row)
                cells.push_back(list->GetCellText(row, column));
            ReportColumn entry;
            entry.heading = list->GetColumnHeading(column).toStdString();
            entry.widthChars = ListReportLayout::ColumnWidthChars(entry.heading, cells);
            m_reportColumns.push_back(entry);
        }
    }
    PrintPageHeader(painter, page);
    PrintPage(painter, page, 0);
}

void CListView::OnEndPrinting()
{
    m_reportHeadingFont = QFont();
    m_reportBodyFont = QFont();
}

void CListView::PrintPageHeader(QPainter& painter, int page)
{
    const ListReportLayout& r = m_report;
    painter.setFont(m_reportHeadingFont);
    const QFontMetrics metrics(m_reportHeadingFont, painter.device());
    // A twentieth of an inch below the top margin, at any resolution: 30 dots at 600 dpi.
    const int top = r.topMargin + r.dpiY / 20;
    const QString title = QString::fromStdString(StringText(GetTitleStringId()));
    painter.drawText(QRect(r.leftMargin, top, r.printableWidth, r.headingLineHeight), Qt::AlignLeft | Qt::AlignTop,
                     title);
    const QString pageText =
        QString::fromStdString(FormatText(StringText(ListStr::PageNumber, "Page %1"), {std::to_string(page)}));
    // The title and the page number share one rectangle, aligned to opposite ends of the same
    // line.
    painter.drawText(QRect(r.leftMargin, top, r.printableWidth, r.headingLineHeight), Qt::AlignRight | Qt::AlignTop,
                     pageText);
    const int lineY = top + r.headingLineHeight * 3 / 2;
    painter.drawLine(r.leftMargin, lineY, r.leftMargin + r.printableWidth, lineY);
}

void CListView::PrintPage(QPainter& painter, int page, int)
{
    CZunListCtrl* list = GetListCtrl(m_loadingList);
    ListReportLayout& r = m_report;
    painter.setFont(m_reportBodyFont);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int body = r.bodyLineHeight;
    const int first = r.FirstRowOfPage(page);
    // The last page is usually not full, so its end is cut to the rows that exist. A page without
    // rows still gets its frame and headings.
    const int end = std::min(r.EndRowOfPage(page), list ? list->GetRowCount() : 0);
    const int rows = std::max(end - first, 0);

    const int tableTop = r.topMargin + 4 * r.headingLineHeight + body / 2;
    r.tableWidth = 0;
    for (const ReportColumn& column : m_reportColumns)
        r.tableWidth += column.widthChars * r.averageCharWidth;
    const int left = r.leftMargin;
    // Three extra body lines hold the heading area and the space below the last row. With a body
    // line of 60 and 10 rows the frame is 13 * 60 + 10 = 790 high.
    const int tableHeight = (rows + 3) * body + body / 6;
    painter.drawRect(left, tableTop, r.tableWidth, tableHeight);
    int x = left;
    for (size_t c = 0; c < m_reportColumns.size(); ++c) {
        const int width = m_reportColumns[c].widthChars * r.averageCharWidth;
        // Dividers go between columns only; the frame already draws the left edge.
        if (c > 0)
            painter.drawLine(x, tableTop, x, tableTop + tableHeight);
        painter.drawText(QRect(x, tableTop + body / 2, width, body), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(m_reportColumns[c].heading));
        x += width;
    }
    painter.fillRect(QRect(left, tableTop + 2 * body, r.tableWidth, std::max(body / 6, 1)), Qt::black);

    if (!list)
        return;
    // Starts the rows half a line below the heading bar. With a body line of 60 the bar covers 120
    // to 130 below the table's top and the first row starts at 160; ten rows end at 760, inside
    // the frame height of 790. Change this together with tableHeight.
    int y = tableTop + body * 5 / 2 + body / 6;
    for (int row = first; row < end; ++row, y += body) {
        x = left;
        for (size_t c = 0; c < m_reportColumns.size(); ++c) {
            const int width = m_reportColumns[c].widthChars * r.averageCharWidth;
            const std::string text = ListReportLayout::PrintedCell(list->GetCellText(row, int(c)),
                                                                   list->RecordForPaint(row, int(c)).flags);
            painter.drawText(QRect(x, y, width, body), Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(text));
            x += width;
        }
    }
}
