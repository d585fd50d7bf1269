/*
 * Shows the live status of one kind of intercom equipment as a list with one row per item, and
 * queues the requests that read or clear its figures. The columns are built once from the view
 * kind and the intercom's capabilities; GetRowText then formats rows from the document, while the
 * request methods only ask the link for fresh data. Clearing works through m_clear: a command
 * fills it, runs the normal refresh path, which queues the clears ahead of the reads, and resets
 * it. Items are numbered from 1, while row keys and request indexes start at 0, so conversions by
 * one occur throughout. For ports the four counter columns can switch to port information, and
 * m_showPortInfo decides both what is shown and what is requested.
 */
#include "diagnostics/gui/StatusView.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "diagnostics/LUMOCard.h"
#include "diagnostics/gui/DlgPortClearConfirm.h"
#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "model/DocViewSupport.h"
#include "model/Keypanel.h"
#include "model/Port.h"
#include "model/SystemDesc.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DiagViewMenus.h"
#include "shell/ErrorReport.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/ListRowBook.h"
#include "ui/ListViewFrame.h"
#include "ui/ListViewStrings.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// The kinds' titles: the place captions' numbers; "Machine Status" has a
// number of its own that no other text uses.
constexpr int kStrTitleControllers = 4045;
constexpr int kStrTitleCards = 4044;
constexpr int kStrTitlePorts = 4043;
constexpr int kStrTitleRWS = 4046;
constexpr int kStrTitleStandby = 4049;
constexpr int kStrTitleTrunkMasters = 4048;
constexpr int kStrTitleKYB = 4047;
constexpr int kStrTitleRWSAndDMT = 4054;
constexpr int kStrTitleCrosspointControllers = 4055;
constexpr int kStrTitleOther = 4849;
const StringEntry kStatusStrings[] = {
    {kStrTitleControllers, "Master Controller Status"},
    {kStrTitleCards, "I/O Card Status"},
    {kStrTitlePorts, "Port Status"},
    {kStrTitleRWS, "RWS Status"},
    {kStrTitleStandby, "Standby Master Controller Status"},
    {kStrTitleTrunkMasters, "Trunk Master Status"},
    {kStrTitleKYB, "KYB Status"},
    {kStrTitleRWSAndDMT, "RWS and DMT Status"},
    {kStrTitleCrosspointControllers, "Crosspoint Controller Status"},
    {kStrTitleOther, "Machine Status"},
    {4735, "View Error Rates/Counters\tCtrl+Tab"},
    {4736, "View Port Information\tCtrl+Tab"},
    {4737, "Clear..."},
};
// Stands after the table because objects in one source file are constructed in the order of their
// definition.
const StringTableRegistration kStatusStringsAtStartUp(kStatusStrings);
constexpr int kStrViewCounters = 4735;
constexpr int kStrViewPortInfo = 4736;
constexpr int kStrClearDots = 4737;
constexpr const char* kTextTrunkPortRefused = "Cannot remove \"Trunk Port\" status while connected to a Trunk Master!";

// Error kinds of the restricted-operation reports.
constexpr int kErrorKindClearComm = 2;
constexpr int kErrorKindTrunkPort = 13;
constexpr const char* kRightClearComm = "Clear.Comm.Errors";
constexpr const char* kRightTrunkPort = "Clear.Trunk.Ports";

// Capabilities the view looks at.
constexpr int kCapFramesAsControllers = 0;
constexpr int kCapSecondAddress = 1;
constexpr int kCapCode111 = 15;
constexpr int kCapKYBCounters = 23;
constexpr int kCapPortInfo = 25;
constexpr int kCapPortClears = 32;
constexpr int kCapKeypanelTypes = 39;
constexpr int kCapSeparateControllers = 46;
constexpr int kCapTrunkMasters = 47;
constexpr int kCapKeyClosures = 48;
constexpr int kCapLUMOCards = 63;
constexpr int kCapCardTypes = 64;
constexpr int kCapAllCounters = 65;
constexpr int kCapControllerCounters = 70;
constexpr int kCapCardChannels = 79;
constexpr int kCapTrunkPortStatus = 80;

// Request manager slots.
constexpr int kSlotCommClear = 244;   // code 37
constexpr int kSlotStatus = 245;      // code 35
constexpr int kSlotCounters = 247;    // code 36
constexpr int kSlotParams1 = 249;     // code 135
constexpr int kSlotClear1 = 250;
constexpr int kSlotParams0 = 251;     // code 135
constexpr int kSlotClear0 = 252;
constexpr int kSlotClearBadCut = 253;
constexpr int kSlotClearErrors = 254;
constexpr int kSlotClearKeys = 255;
constexpr int kSlotClearTrunkPort = 256;
constexpr int kSlotCode111 = 57;
constexpr int kSlotPanelTypeA = 59;   // code 182
constexpr int kSlotPanelTypeB = 60;   // code 181
constexpr int kSlotCardTypes = 263;   // code 214
// Control slots: the active controller query, the trunk port set, the card channels.
constexpr int kControlActiveMC = 2;
constexpr int kControlTrunkPorts = 21;
constexpr int kControlCardChannels = 29;

constexpr int kKindControllers = 0;
constexpr int kKindCards = 1;
constexpr int kKindPorts = 2;
constexpr int kKindStandby = 5;
constexpr int kKindTrunkMasters = 8;
constexpr int kKindKYB = 9;
constexpr int kCardTypeLUMO = 5;
// Tested as a bit mask on the status byte. The start value 127 (0x7F) has this bit clear, so a row
// that still waits for its reply does not count as OK.
constexpr uint8_t kMachineOk = 0x80;
// Stands in for a zero number or a missing keypanel type. The hex escape ends at the dash, which
// is not a hex digit, so the text is two characters long.
constexpr const char* kDash = "\x06-";

// What a view kind needs before any data arrives: its title, the kind under which its descriptions
// are looked up, and the heading of the first column.
struct KindInfo {
    int titleId;
    int itemKind; // of the descriptions; -1 none
    const char* heading;
};

// Several kinds share a description kind: 0 and 5 both use 58, 3 and 10 both use 55. An unlisted
// kind gets -1, which leaves out the description column.
KindInfo InfoOf(int kind)
{
    switch (kind) {
    case 0: return {kStrTitleControllers, 58, "MC"};
    case 1: return {kStrTitleCards, 59, "Slot"};
    case 2: return {kStrTitlePorts, 0, "Port"};
    case 3: return {kStrTitleRWS, 55, "RWS"};
    case 5: return {kStrTitleStandby, 58, "Stdby MC"};
    case 8: return {kStrTitleTrunkMasters, 57, "TM"};
    case 9: return {kStrTitleKYB, 56, "KYB"};
    case 10: return {kStrTitleRWSAndDMT, 55, "RWS / DMT"};
    case 12: return {kStrTitleCrosspointControllers, 48, "XC"};
    default: return {kStrTitleOther, -1, CStatusView::kOtherKindHeading};
    }
}

// Override cursors form a stack, so each set needs exactly one restore. Tying the pair to a scope
// ensures that on early exits too, and copying is barred because a copy would restore twice.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Whether the list shows the row of key on screen now.
bool IsRowInSight(CZunListCtrl& list, int key)
{
    // The key is the 0-based item index, which need not be the row's position in the list, so it
    // has to be looked up first.
    const int row = list.FindRowByKey(key);
    if (row < 0)
        return false;
    // Intersecting rather than containing, so a row cut off at the top or bottom edge still counts
    // as in sight.
    return list.viewport()->rect().intersects(list.visualRect(list.model()->index(row, 0)));
}

// Zero becomes the dash, so quiet rows stand back: 0 gives the dash, 12 gives "12".
std::string NumberCell(uint32_t value)
{
    if (value == 0)
        return kDash;
    return std::to_string(value);
}

} // namespace

// The link comes as a function and is asked for at each use, because it may be absent; callers of
// Link() must test for null. The port information box starts hidden and appears in OnInitialUpdate
// if the intercom offers that data.
CStatusView::CStatusView(CMEROeditDoc& doc, int statusKind, std::function<CMEROComm*()> link, QWidget* parent)
    : CMultiListView(kFormId, doc, statusKind, parent), m_link(std::move(link))
{
    const KindInfo info = InfoOf(statusKind);
    m_titleStringId = info.titleId;
    m_itemKind = info.itemKind;
    m_clearButton = new QPushButton(tr("&Clear Errors"), this);
    SetControlId(m_clearButton, kIdClear);
    connect(m_clearButton, &QPushButton::clicked, this, &CStatusView::ClearErrors);
    m_portInfoBox = new QCheckBox(tr(" Sho&w Enhanced Status"), this);
    SetControlId(m_portInfoBox, kIdOption);
    m_portInfoBox->setVisible(false);
    connect(m_portInfoBox, &QCheckBox::clicked, this, [this] { TogglePortInfo(); });
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
}

// The added menu entries sit in the main window's menu, not in this view, so they would outlast it
// if they were not removed here.
CStatusView::~CStatusView() { RemoveViewMenuItems(); }

void CStatusView::OnDestroy()
{
    RemoveViewMenuItems();
    CMultiListView::OnDestroy();
}

std::string CStatusView::Title() const { return StringText(m_titleStringId); }

// Application mode 0 is the online one; the clearing commands do nothing in other modes.
bool CStatusView::IsOnline() const { return Frame().AppMode() == 0; }

bool CStatusView::HasPortInfo() const
{
    return m_viewKind == kKindPorts && CIntercom::Current().HasCapability(kCapPortInfo);
}

// Gives the number of rows. Controllers and standby controllers may be counted by frames instead
// of by their own count: capability 0 must be held, and capability 46 must be out of range or not
// held, or else 70 must be held. With a set of 46 bits, for example, 46 is out of range and the
// frames count; with 46 held and 70 not, GetCountOf decides.
int CStatusView::GetItemCount()
{
    const CIntercom& icom = CIntercom::Current();
    if (m_viewKind == kKindControllers || m_viewKind == kKindStandby) {
        // The size is compared before the later capabilities are looked up, so a short capability
        // set takes the frame count without asking for bits it does not have.
        const int bits = icom.capabilities.GetSize();
        const bool framesAreControllers =
            bits < kCapSeparateControllers + 1 || !icom.HasCapability(kCapSeparateControllers) ||
            (bits > kCapControllerCounters && icom.HasCapability(kCapControllerCounters));
        if (icom.HasCapability(kCapFramesAsControllers) && framesAreControllers)
            return icom.FrameCount();
    }
    return icom.GetCountOf(m_viewKind);
}

void CStatusView::OnInitialUpdate()
{
    const CIntercom& icom = CIntercom::Current();
    CMEROeditDoc& doc = Document();
    // Opening the view starts from nothing: every row waits for its reply.
    const int count = GetItemCount();
    // Items start at 1, so entry 0 is left alone, and the second test keeps the loop inside the
    // table when the intercom reports more items than it has entries.
    for (int item = 1; item <= count && item < doc.m_liveStatusCount; ++item) {
        LiveStatusEntry& entry = doc.m_liveStatus[item];
        // The entry has its own lock, held for one entry at a time, so status and commStatus
        // change together for anyone else who takes it.
        std::lock_guard guard(entry.lock);
        entry.status = 127;
        entry.commStatus = {};
    }
    if (m_viewKind == kKindTrunkMasters && icom.HasCapability(kCapTrunkMasters))
        if (CMEROComm* link = Link())
            link->SetControlRequest(kControlTrunkPorts, 0, true);

    // The second column depends on the kind: card and port views have it in any case, controller
    // views only with capability 1. GetRowText passes the same flag to the address formatter, so
    // cells and headings stay in step.
    m_hasSecondColumn = m_viewKind == kKindCards || m_viewKind == kKindPorts ||
                        ((m_viewKind == kKindControllers || m_viewKind == kKindStandby) &&
                         icom.HasCapability(kCapSecondAddress));
    // The kind must also be one that has descriptions; otherwise -1 drops both the column here and
    // the cell in GetRowText.
    m_descriptionKind = m_itemKind >= 0 && CIntercom::IsDescriptionType(m_itemKind) ? m_itemKind : -1;
    struct Column {
        QString heading;
        uint32_t flags;
    };
    std::vector<Column> columns;
    columns.push_back({QString::fromLatin1(InfoOf(m_viewKind).heading), ColumnFlag::Centre});
    if (m_hasSecondColumn)
        columns.push_back({m_viewKind == kKindPorts ? tr("Alpha") : m_viewKind == kKindCards ? tr("Ports") : tr("Slot"), 0});
    if (m_viewKind == kKindCards) {
        if (icom.HasCapability(kCapCardChannels))
            columns.push_back({tr("Ports"), 0});
        columns.push_back({tr("Card Type"), 0});
    }
    columns.push_back({tr("Comm"), ColumnFlag::Centre});
    columns.push_back({tr("Status"), ColumnFlag::Centre});
    // The position varies with the columns before it, so it is taken from the list built so far. A
    // port view has Port, Alpha, Comm and Status, which gives 4; a card view with capability 79
    // has six columns first, which gives 6.
    m_firstCounterColumn = int(columns.size());
    // Only placeholders: SetCounterHeadings writes the texts, as they change with the display
    // mode.
    for (int i = 0; i < 4; ++i)
        columns.push_back({QString(), ColumnFlag::Right});
    if (m_descriptionKind >= 0)
        columns.push_back({tr("Description"), 0});
    CZunListCtrl* list = List();
    list->SetColumnCount(int(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        list->SetColumnFormat(int(i), columns[i].flags, 0, columns[i].heading);
    // Must follow the column set-up, because it writes to the four columns starting at
    // m_firstCounterColumn.
    SetCounterHeadings();
    AddViewMenuItems();

    CMultiListView::OnInitialUpdate();
    m_portInfoBox->setVisible(HasPortInfo());
    // With this capability ClearErrors opens a dialog first, hence the caption with dots. The
    // ampersand is added here because the shared string has no keyboard shortcut.
    if (m_viewKind == kKindPorts && icom.HasCapability(kCapPortClears))
        m_clearButton->setText(QStringLiteral("&") + QString::fromStdString(StringText(kStrClearDots)));
    RecalcLayout(0, 0, width(), height(), 0);
    LoadItems();
}

void CStatusView::OnUpdate(int hint, int hintObject)
{
    CMultiListView::OnUpdate(hint, hintObject);
    m_clearButton->setEnabled(!IsViewOrServerState());
}

// Rewrites the headings of the four shared columns for the current mode. The order of both tables
// must match the order in which GetRowText appends its cells.
void CStatusView::SetCounterHeadings()
{
    static const char* const kCounters[] = {"Errors To", "BER To", "Errors From", "BER From"};
    static const char* const kPortInfo[] = {"Poll Delay", "Requests", "Power Ups", "KP Type"};
    CZunListCtrl* list = List();
    for (int i = 0; i < 4; ++i)
        list->SetColumnFormat(m_firstCounterColumn + i, ColumnFlag::Right, 0,
                              QString::fromLatin1(m_showPortInfo ? kPortInfo[i] : kCounters[i]));
}

// Builds one row as tab-separated cells in column order. Every branch must therefore yield the
// same number of cells, or the description would land under the wrong heading. An item outside 1
// to GetItemCount() gives false and leaves the text untouched.
bool CStatusView::GetRowText(int item, std::string& text)
{
    if (item < 1 || item > GetItemCount())
        return false;
    CMEROeditDoc& doc = Document();
    const CIntercom& icom = CIntercom::Current();
    // Takes the place of a table entry when the table is missing or too short, so the code below
    // needs no separate path for that case.
    LiveStatusEntry unknown;
    LiveStatusEntry& entry = doc.m_liveStatus && item < doc.m_liveStatusCount ? doc.m_liveStatus[item] : unknown;
    uint8_t status = 0;
    {
        // The lock covers only the copy of the status byte and is released before the entry is
        // handed to the formatting functions.
        std::lock_guard guard(entry.lock);
        status = entry.status;
    }
    // The mask turns the status into a flag: 0x80 gives 1, the start value 127 gives 0.
    doc.FormatItemAddress(item, m_viewKind, text, (status & kMachineOk) ? 1 : 0, m_hasSecondColumn ? 1 : 0);
    FormatPortStatus(entry, text, m_viewKind);

    if (m_showPortInfo) {
        const CPort* port = doc.m_ports.Get(item);
        const CKeypanel* keypanel = port ? port->GetKeypanel() : nullptr;
        // The tables are indexed by item number, so slot 0 belongs to no port. A port beyond the
        // end of a table reads as 0 and shows the dash.
        const auto param = [item](const std::vector<int32_t>& values) {
            return size_t(item) < values.size() ? uint32_t(values[size_t(item)]) : 0u;
        };
        text += NumberCell(keypanel ? keypanel->pollDelay : 0) + "\t";
        text += NumberCell(param(doc.m_portParams1)) + "\t";
        text += NumberCell(param(doc.m_portParams2)) + "\t";
        const std::string type = DisplaySafeText(doc.FormatKeypanelType(item, 0));
        text += type.empty() ? std::string(kDash) : type;
    } else if (item != 1 &&
               (m_viewKind == kKindControllers || (m_viewKind == kKindKYB && !icom.HasCapability(kCapKYBCounters))) &&
               !icom.HasCapability(kCapAllCounters)) {
        // Three tabs separate four empty cells, which keeps the description in its own column.
        // Item 1 never comes here, as it has counters of its own to show.
        text += "\t\t\t";
    } else {
        FormatPortCounters(entry, text);
    }
    if (m_descriptionKind >= 0) {
        CSystemDesc description;
        doc.GetItemDescription(m_descriptionKind, item, description);
        const std::string shown = DisplayCodePageText(description.GetText());
        text += "\t";
        text += shown.empty() ? std::string("\x06") : shown;
    }
    return true;
}

// Turns selected rows into item numbers through their keys: key 4 is item 5. INT_MAX means that
// the selection is not cut short.
std::vector<int> CStatusView::SelectedItems() const
{
    std::vector<int> items;
    if (CZunListCtrl* list = List())
        for (int row : list->GetSelectedItems(INT_MAX))
            items.push_back(list->GetRowKey(row) + 1);
    return items;
}

// Queues the clears for a single item as chosen in m_clear. Views other than ports know one clear
// only and ignore the choices. For ports, each choice also needs its capability, so an intercom
// without it is not sent the request.
void CStatusView::QueueClears(CMEROComm& link, int index)
{
    const CIntercom& icom = CIntercom::Current();
    if (m_viewKind != kKindPorts) {
        link.RequestItem(uint32_t(index), kSlotCommClear);
        return;
    }
    // The index counts from 0 but the port clear calls take the item number, so index 4 becomes
    // port 5.
    const int n = index + 1;
    if (m_clear.messageCounters && icom.HasCapability(kCapPortInfo)) {
        link.QueuePortClear1(n);
        link.QueuePortClear0(n);
    }
    if (m_clear.badCut && icom.HasCapability(kCapPortClears))
        link.QueuePortClear2(n);
    if (m_clear.keyClosures && icom.HasCapability(kCapKeyClosures))
        link.QueuePortClear4(n);
    // Error counters can be cleared either way: without the port clears the general communication
    // clear takes over, so this choice is never dropped.
    if (m_clear.errorCounters) {
        if (icom.HasCapability(kCapPortClears))
            link.QueuePortClear3(n);
        else
            link.QueueCommErrorClear(n);
    }
    if (m_clear.trunkPort && icom.HasCapability(kCapTrunkPortStatus))
        link.QueuePortClear5(n);
}

// Requests fresh data for one item, numbered from 1, and queues its clears first when a clear is
// under way. Without a link, or before its managers are built, it does nothing. That also leaves
// m_portInfoFirstLoad set, so the full first load still happens once the link is ready.
void CStatusView::RequestItemRefresh(int item)
{
    CMEROComm* link = Link();
    if (!link || !link->AreManagersBuilt())
        return;
    const CIntercom& icom = CIntercom::Current();
    const uint32_t index = uint32_t(item - 1);
    // Asked again only after an earlier answer and while none is pending, so refreshing many rows
    // in turn does not restart the query for each of them.
    if (icom.HasCapability(kCapSecondAddress) && (m_viewKind == kKindControllers || m_viewKind == kKindStandby) &&
        link->IsAnswered(kControlActiveMC) && !link->IsControlPending(kControlActiveMC))
        link->SetControlRequest(kControlActiveMC, 0, true);
    if (m_clear.clearing) {
        // In a port view only the selected ports are cleared unless all were chosen. This matters
        // because the method also serves ordinary refreshes of single rows.
        const std::vector<int> selected = SelectedItems();
        if (m_viewKind != kKindPorts || m_clear.clearAll ||
            std::find(selected.begin(), selected.end(), item) != selected.end())
            QueueClears(*link, int(index));
    }
    link->RequestItem(index, kSlotStatus);
    if (m_viewKind == kKindCards && icom.HasCapability(kCapCardTypes)) {
        link->RequestItem(index, kSlotCardTypes);
        CMEROeditDoc& doc = Document();
        // The card type is the one the document holds now, not the one just requested. The size
        // test guards against a table that does not reach this item yet.
        if (icom.HasCapability(kCapLUMOCards) && size_t(item) < doc.m_cardTable.size() &&
            doc.m_cardTable[size_t(item)].cardType == kCardTypeLUMO)
            link->QueueNetCardRecord(item);
    }
    if (icom.HasCapability(kCapCardChannels))
        link->SetControlRequest(kControlCardChannels, 0, true);
    if (m_showPortInfo) {
        if (m_portInfoFirstLoad) {
            // The first load after the view was built reads every port's
            // figures in one pass; afterwards only the rows in sight.
            const uint32_t count = uint32_t(GetItemCount());
            if (icom.HasCapability(kCapPortInfo)) {
                link->RequestItemsUpTo(count, kSlotParams1);
                link->RequestItemsUpTo(count, kSlotParams0);
            }
            if (icom.HasCapability(kCapCode111))
                link->RequestItemsUpTo(count, kSlotCode111);
            if (icom.HasCapability(kCapKeypanelTypes)) {
                link->RequestItemsUpTo(count, kSlotPanelTypeA);
                link->RequestItemsUpTo(count, kSlotPanelTypeB);
            }
            link->SetReloadWanted();
            // Reset only after the bulk requests are queued; from then on, rows out of sight cost
            // no port information traffic.
            m_portInfoFirstLoad = false;
        } else if (CZunListCtrl* list = List(); list && IsRowInSight(*list, int(index))) {
            if (icom.HasCapability(kCapPortInfo)) {
                link->QueuePortParams1(item);
                link->QueuePortParams0(item);
            }
            if (icom.HasCapability(kCapCode111))
                link->QueueCode111(item);
            if (icom.HasCapability(kCapKeypanelTypes)) {
                link->QueueKeypanelTypeA(item);
                link->QueueKeypanelTypeB(item);
            }
        }
    } else if (m_viewKind != kKindControllers || item == 1 || icom.HasCapability(kCapControllerCounters)) {
        // Counters are requested only when they are the figures on display. In a controller view
        // just item 1 has them, unless capability 70 extends them to the others.
        link->RequestItem(index, kSlotCounters);
    }
}

// The bulk counterpart of QueueClears: one call covers the first count items instead of one
// request per item. Both must apply the same capabilities to the same choices, so a change to one
// belongs in the other too.
void CStatusView::QueueAllClears(CMEROComm& link, uint32_t count)
{
    const CIntercom& icom = CIntercom::Current();
    if (m_viewKind != kKindPorts) {
        link.RequestItemsUpTo(count, kSlotCommClear);
        return;
    }
    // A clear limited to the selection cannot use the bulk calls, which start from the first item,
    // so it goes through the selected ports one by one.
    if (!m_clear.clearAll) {
        for (int item : SelectedItems())
            QueueClears(link, item - 1);
        return;
    }
    if (m_clear.messageCounters && icom.HasCapability(kCapPortInfo)) {
        link.RequestItemsUpTo(count, kSlotClear1);
        link.RequestItemsUpTo(count, kSlotClear0);
    }
    if (m_clear.badCut && icom.HasCapability(kCapPortClears))
        link.RequestItemsUpTo(count, kSlotClearBadCut);
    if (m_clear.keyClosures && icom.HasCapability(kCapKeyClosures))
        link.RequestItemsUpTo(count, kSlotClearKeys);
    if (m_clear.errorCounters)
        link.RequestItemsUpTo(count, icom.HasCapability(kCapPortClears) ? kSlotClearErrors : kSlotCommClear);
    if (m_clear.trunkPort && icom.HasCapability(kCapTrunkPortStatus))
        link.RequestItemsUpTo(count, kSlotClearTrunkPort);
}

void CStatusView::RequestAll()
{
    CMEROComm* link = Link();
    if (!link || !link->AreManagersBuilt())
        return;
    const CIntercom& icom = CIntercom::Current();
    const uint32_t count = uint32_t(GetItemCount());
    if (icom.HasCapability(kCapSecondAddress) && (m_viewKind == kKindControllers || m_viewKind == kKindStandby) &&
        link->IsAnswered(kControlActiveMC) && !link->IsControlPending(kControlActiveMC))
        link->SetControlRequest(kControlActiveMC, 0, true);
    // The clears are queued before the reads below, so that the figures requested afterwards can
    // reflect them.
    if (m_clear.clearing)
        QueueAllClears(*link, count);
    link->RequestItemsUpTo(count, kSlotStatus);
    if (icom.HasCapability(kCapPortInfo)) {
        link->RequestItemsUpTo(count, kSlotParams1);
        link->RequestItemsUpTo(count, kSlotParams0);
    }
    if (icom.HasCapability(kCapCode111))
        link->RequestItemsUpTo(count, kSlotCode111);
    if (icom.HasCapability(kCapKeypanelTypes)) {
        link->RequestItemsUpTo(count, kSlotPanelTypeA);
        link->RequestItemsUpTo(count, kSlotPanelTypeB);
    }
    const CRequestMgr* counters = link->GetManager(kSlotCounters);
    // The counter slot may hold fewer entries than there are rows, so the request is capped. With
    // 200 rows and 128 entries, 128 are asked for; with no manager, none.
    const uint32_t slotSize = counters ? uint32_t(counters->GetCount()) : 0;
    link->RequestItemsUpTo(std::min(count, slotSize), kSlotCounters);
}

// Works out what to clear, then lets the refresh methods queue it. The settings live in m_clear
// only for the length of this call, and cancelling the dialog leaves them empty, so nothing is
// cleared.
void CStatusView::ClearErrors()
{
    if (IsViewOrServerState() || !IsOnline())
        return;
    const CIntercom& icom = CIntercom::Current();
    m_clear = ClearState{};
    if (m_viewKind == kKindPorts && icom.HasCapability(kCapPortClears)) {
        CDlgPortClearConfirm dialog(window());
        // The dialog opens on the selection (scope 1) with the counters now on display ticked;
        // scope 0 in its answer means all ports.
        dialog.scope = 1;
        dialog.messageCounters = m_showPortInfo;
        dialog.errorCounters = !m_showPortInfo;
        if (dialog.DoModal() != QDialog::Accepted)
            return;
        m_clear.errorCounters = dialog.errorCounters;
        m_clear.messageCounters = dialog.messageCounters;
        m_clear.badCut = dialog.badCut;
        m_clear.keyClosures = dialog.keyClosures;
        m_clear.clearAll = dialog.scope == 0;
    } else {
        if (!CurrentRights().IsRightHeld(kRightClearComm)) {
            Frame().ReportError(kErrorKindClearComm, RestrictedErrorText(kErrorKindClearComm));
            return;
        }
        // Without the dialog there is no choice of scope: the clear covers the whole view and the
        // counters of the current mode.
        m_clear.clearAll = true;
        m_clear.messageCounters = m_showPortInfo;
        m_clear.errorCounters = !m_showPortInfo;
    }
    m_clear.clearing = true;
    if (m_clear.clearAll)
        RequestAll();
    else
        for (int item : SelectedItems())
            RequestItemRefresh(item);
    // The refresh methods read m_clear while they run. If it stayed set, the next periodic refresh
    // would queue the same clears again.
    m_clear = ClearState{};
    if (CMEROComm* link = Link())
        link->WakeThread();
}

// Clears the trunk port status of the selected ports only. clearAll stays false, so
// RequestItemRefresh checks the selection itself, and each item passes because it was taken from
// there. Lacking the right is reported to the user, while the other unmet conditions end the call
// silently.
void CStatusView::RemoveTrunkPortStatus()
{
    if (!IsOnline() || IsViewOrServerState() || m_viewKind != kKindPorts ||
        !CIntercom::Current().HasCapability(kCapTrunkPortStatus))
        return;
    if (!CurrentRights().IsRightHeld(kRightTrunkPort)) {
        Frame().ReportError(kErrorKindTrunkPort, RestrictedErrorText(kErrorKindTrunkPort));
        return;
    }
    m_clear = ClearState{};
    m_clear.clearing = true;
    m_clear.trunkPort = true;
    for (int item : SelectedItems())
        RequestItemRefresh(item);
    m_clear = ClearState{};
    if (CMEROComm* link = Link())
        link->WakeThread();
}

// Reached from the check box and from the menu command. The flag is flipped first because the
// headings, the row texts and the requests all read it.
void CStatusView::TogglePortInfo()
{
    m_showPortInfo = !m_showPortInfo;
    SetCounterHeadings();
    {
        WaitCursor wait;
        ReloadAll(false);
    }
    // The menu command does not touch the box, so it is brought into line here. setChecked does
    // not emit clicked, so this cannot toggle the mode a second time.
    m_portInfoBox->setChecked(m_showPortInfo);
    // The entry names the view it leads to, not the one on display.
    if (m_menuItem)
        m_menuItem->setText(QString::fromStdString(StringText(m_showPortInfo ? kStrViewCounters : kStrViewPortInfo)));
}

// Adds the toggle to an existing menu of the main window, and at most once, since an entry already
// there ends the call. Without a menu bar, or with too few menus, the view simply does without it,
// and the check box still works.
void CStatusView::AddViewMenuItems()
{
    if (!HasPortInfo() || m_menuItem)
        return;
    auto* frame = qobject_cast<QMainWindow*>(window());
    if (!frame || !frame->menuBar())
        return;
    const QList<QAction*> menus = frame->menuBar()->actions();
    if (menus.size() <= kPortInfoMenuIndex || !menus[kPortInfoMenuIndex]->menu())
        return;
    QMenu* menu = menus[kPortInfoMenuIndex]->menu();
    m_menuSeparator = menu->addSeparator();
    m_menuItem = menu->addAction(QString::fromStdString(StringText(m_showPortInfo ? kStrViewCounters : kStrViewPortInfo)));
    m_menuItem->setData(kCmdPortInfo);
    // Posts the command to the frame instead of toggling directly, so the menu takes the same path
    // through OnCommand as other commands.
    connect(m_menuItem, &QAction::triggered, this, [] { CurrentListViewFrame().PostCommand(kCmdPortInfo); });
}

// Both pointers are null in a view that added nothing, and deleting null has no effect. Deleting a
// QAction also takes it out of its menu.
void CStatusView::RemoveViewMenuItems()
{
    delete m_menuItem.data();
    delete m_menuSeparator.data();
}

int CStatusView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    const int answer = CMultiListView::RecalcLayout(previousWidth, previousHeight, width, height, state);
    constexpr int kMargin = 16;
    const QSize button = m_clearButton->sizeHint();
    m_clearButton->setGeometry(width - kMargin - button.width(), height - kMargin - button.height(), button.width(),
                               button.height());
    const QSize box = m_portInfoBox->sizeHint();
    m_portInfoBox->setGeometry(kMargin, height - kMargin - box.height(), box.width(), box.height());
    if (CZunListCtrl* list = List()) {
        // The list ends above the button row.
        QRect area = list->geometry();
        // Only ever shortens the list the base class laid out. With a height of 600 and a button
        // 24 high, the list ends at 544 at most and the button starts at 560, which leaves a gap
        // of 16.
        area.setBottom(std::min(area.bottom(), height - 2 * kMargin - button.height()));
        list->setGeometry(area);
    }
    return answer;
}

intptr_t CStatusView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // A refresh meant for the active view is dropped before the base class sees it, so a view in
    // the background neither reloads nor shows the warning below.
    if (msg == Msg::Refresh && !Frame().IsActiveView(this))
        return 0;
    // The base class handles the message first, so the refresh is done before the warning box
    // waits for the user.
    const intptr_t answer = CMultiListView::OnPrivateMessage(msg, wParam, lParam);
    if (msg == Msg::Refresh && wParam == 136 && lParam == 1)
        ShowMessage(kTextTrunkPortRefused, PromptButtons::Ok, PromptIcon::Warning);
    return answer;
}

// Has to list the same commands as the switch in OnCommand; a command handled there but missing
// here would not be claimed by this view.
bool CStatusView::ClaimsCommand(int commandId) const
{
    return commandId == kIdClear || commandId == kCmdRemoveTrunkPort || commandId == kCmdPortInfo ||
           CMultiListView::ClaimsCommand(commandId);
}

bool CStatusView::OnCommand(int commandId)
{
    switch (commandId) {
    case kIdClear:
        ClearErrors();
        return true;
    case kCmdRemoveTrunkPort:
        RemoveTrunkPortStatus();
        return true;
    case kCmdPortInfo:
        if (HasPortInfo())
            TogglePortInfo();
        // Counts as handled even if the view has no port information, so the command does not go
        // on to the base class.
        return true;
    default:
        return CMultiListView::OnCommand(commandId);
    }
}

CListView::CommandState CStatusView::UpdateCommand(int commandId)
{
    switch (commandId) {
    case kIdClear:
        return CommandState{true, !IsViewOrServerState()};
    case kCmdRemoveTrunkPort:
        // The same conditions that RemoveTrunkPortStatus tests, except for the user's right, which
        // is checked only when the command runs so that its lack can be reported.
        return CommandState{true, IsOnline() && !IsViewOrServerState() && m_viewKind == kKindPorts &&
                                      CIntercom::Current().HasCapability(kCapTrunkPortStatus)};
    case kCmdPortInfo:
        return CommandState{true, HasPortInfo()};
    default:
        return CMultiListView::UpdateCommand(commandId);
    }
}

QMenu* CStatusView::CreateContextMenu()
{
    // The menu is built anew for each call, so it follows the mode the view is in at that moment.
    MultiListMenuOwner owner(*this, TheList(), ViewKind(), m_showPortInfo);
    CStatusViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}
