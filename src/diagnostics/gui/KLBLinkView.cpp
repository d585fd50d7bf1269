/*
 * Lists the bus expander cards with their state, link reach and audio ranges, and starts firmware
 * downloads to the selected ones. Three numberings meet here: rows count from 1, CardIndexOfRow
 * turns a row into a 0-based card index, and the document's status and link records use the card
 * number, which is that index plus 1. RequestItemRefresh asks for a card's data and GetRowText
 * formats what the document holds. OnInitialUpdate settles whether there are two or three links,
 * and the columns and the cells of each row must both follow that choice.
 */
#include "diagnostics/gui/KLBLinkView.h"

#include <algorithm>
#include <cstdio>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "platform/WindowMessages.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DiagViewMenus.h"
#include "ui/AppState.h"
#include "ui/FirmwareGate.h"
#include "ui/ListRowBook.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/MultiListView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitleKLB = 4886;
constexpr int kStrTitleKLC = 5490;
const StringEntry kLinkStrings[] = {
    {kStrTitleKLB, "KLB Link Status"},
    {kStrTitleKLC, "KLC Link Status"},
};
// The item kind of bus expander cards and the address kind of I/O cards.
constexpr int kItemKindBusExpander = 54;
constexpr int kAddressKindCard = 1;
constexpr uint8_t kCardAnswers = 0x80;
// Audio ports are numbered 1 to this.
constexpr int kMaxAudioPort = 1024;
// A cell with nothing to show.
constexpr const char* kPlaceholder = "\x06-\t";

void RegisterLinkStrings()
{
    // A local static is initialised once, so the table is registered a single time however many
    // views are built.
    static const bool registered = [] {
        RegisterStringTable(kLinkStrings);
        return true;
    }();
    (void)registered;
}

// Writes two cells, link state and reach, for one link; 0 hops means the link is down and gives
// two placeholders, so the later columns stay aligned. "ALL" appears once both directions together
// reach 2 * cards - 2: with 4 cards the limit is 6, so 3 and 3 give "ALL", while 2 with a partner
// of 3 gives "2 hops".
void AppendHops(std::string& text, int hops, int partner, int cards)
{
    if (hops == 0) {
        text += kPlaceholder;
        text += kPlaceholder;
        return;
    }
    text += "OK\t";
    if (hops + partner >= 2 * cards - 2)
        text += "ALL";
    else
        text += std::to_string(hops) + (hops == 1 ? " hop" : " hops");
    text += '\t';
}

// Formats the first and last port, both inclusive: start 65 with count 64 gives "065-128". A start
// of 0 or above the highest port leaves the cell without a range.
void AppendRange(std::string& text, int start, int count)
{
    if (start == 0 || start > kMaxAudioPort) {
        text += kPlaceholder;
        return;
    }
    char cell[32];
    std::snprintf(cell, sizeof cell, "%3.3d-%3.3d\t", start, start + count - 1);
    text += cell;
}

} // namespace

CKLBLinkView::CKLBLinkView(CMEROeditDoc& doc, std::function<CMEROComm*()> link, QWidget* parent)
    : CListView(kFormId, doc, parent), m_link(std::move(link))
{
    RegisterLinkStrings();
    m_itemKind = kItemKindBusExpander;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
}

void CKLBLinkView::OnInitialUpdate()
{
    // Read once when the view opens, and kept so that headings and row cells agree for as long as
    // it is shown.
    m_threeLinks = CIntercom::Current().HasCapability(kCapThreeLinks);
    m_titleStringId = m_threeLinks ? kStrTitleKLC : kStrTitleKLB;
    // Opening the view starts from nothing: every row waits for its reply.
    Document().m_busExpanderLinks.clear();
    CZunListCtrl* list = List();
    struct Column {
        const char* heading;
        uint32_t flags;
        bool thirdLink;
    };
    const Column columns[] = {
        {m_threeLinks ? "KLC" : "KLB", 2, false},
        {"Comm", 0x802, false},
        {"Status", 0x801, false},
        {"(A) Link Up/Dn", 0x802, false},
        {"(A) # Hops", 0x801, false},
        {"(B) Link Up/Dn", 0x802, false},
        {"(B) # Hops", 0x801, false},
        {"(C) Link Up/Dn", 0x802, true},
        {"(C) # Hops", 0x801, true},
        {"Audio A", 0x802, false},
        {"Audio B", 0x802, false},
        {"Audio C", 0x802, true},
    };
    // Twelve columns in the table, less the three marked thirdLink, make nine. This count has to
    // change together with the table.
    list->SetColumnCount(m_threeLinks ? 12 : 9);
    int index = 0;
    for (const Column& column : columns) {
        if (column.thirdLink && !m_threeLinks)
            continue;
        // The index advances only for columns that are kept, so leaving out the third link makes
        // no gaps.
        list->SetColumnFormat(index++, column.flags, 0, QString::fromLatin1(column.heading));
    }
    CListView::OnInitialUpdate();
    LoadItems();
}

int CKLBLinkView::GetItemCount() { return CIntercom::Current().reservedSlotCount; }

int CKLBLinkView::CardIndexOfRow(int row) const
{
    const CIntercom& icom = CIntercom::Current();
    // Rows outside the list give -1, which callers must test. If the list holds 4 and 9, row 2
    // gives index 9, which is card 10.
    if (row < 1 || row > icom.reservedSlotCount)
        return -1;
    return icom.reservedSlotList[size_t(row - 1)];
}

bool CKLBLinkView::GetRowText(int row, std::string& text)
{
    const int index = CardIndexOfRow(row);
    if (index < 0)
        return false;
    const int card = index + 1;
    CMEROeditDoc& doc = Document();
    bool answers = false;
    if (doc.m_liveStatus && card < doc.m_liveStatusCount) {
        LiveStatusEntry& entry = doc.m_liveStatus[card];
        // The lock covers only the reading of the status byte and is released before any text is
        // formatted.
        std::lock_guard guard(entry.lock);
        answers = (entry.status & kCardAnswers) != 0;
    }
    doc.FormatItemAddress(card, kAddressKindCard, text, answers ? 1 : 0, 0);
    const auto found = doc.m_busExpanderLinks.find(uint32_t(card));
    // A card that has stopped answering shows placeholders even if its old link record is still
    // there. The address fills the first cell, so 11 or 8 more complete the row.
    if (found == doc.m_busExpanderLinks.end() || !answers) {
        for (int cell = 0; cell < (m_threeLinks ? 11 : 8); ++cell)
            text += kPlaceholder;
        return true;
    }
    const BusExpanderLinkRecord& r = found->second;
    text += "OK\t";
    if (r.active)
        text += "Active\t";
    else if (r.standby)
        text += "Standby\t";
    else
        text += kPlaceholder;
    const int cards = GetItemCount();
    // The two calls swap the hop counts, so both links test the same sum. With 4 cards, 2 and 4
    // hops show "ALL" for A and for B.
    AppendHops(text, r.hopsA, r.hopsB, cards);
    AppendHops(text, r.hopsB, r.hopsA, cards);
    // The third link has no partner link; the reply's link word stands in.
    if (m_threeLinks)
        AppendHops(text, r.hopsC, r.linkWord, cards);
    AppendRange(text, r.audioFirstA, r.audioCountA);
    AppendRange(text, r.audioFirstB, r.audioCountB);
    if (m_threeLinks)
        AppendRange(text, r.audioFirstC, r.audioCountC);
    return true;
}

void CKLBLinkView::LoadItems()
{
    Frame().SetStatusPort(1);
    Frame().SetPolledPage(0);
    CListView::LoadItems();
}

void CKLBLinkView::RequestItemRefresh(int row)
{
    // The link is fetched anew on each call and may be null; then, or before its managers are
    // built, nothing is requested.
    CMEROComm* link = m_link ? m_link() : nullptr;
    const int index = CardIndexOfRow(row);
    if (!link || !link->AreManagersBuilt() || index < 0)
        return;
    // Requests take the 0-based card index, whereas the refresh message handled below carries the
    // card number.
    link->RequestItem(uint32_t(index), kSlotCardStatus);
    link->RequestItem(uint32_t(index), kSlotLinks);
}

intptr_t CKLBLinkView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case Msg::Refresh:
        // A card's refresh names the card, not the row that shows it.
        if (wParam == kRefreshCodeRow && (lParam & 0xFFFF) != 0) {
            if (!Frame().IsActiveView(this))
                return 0;
            const int card = int(lParam & 0xFFFF);
            // Compares card numbers, so a refresh for card 10 marks the row whose index is 9. A
            // card that isn't listed marks nothing.
            for (int row = 1; row <= GetItemCount(); ++row)
                if (CardIndexOfRow(row) + 1 == card)
                    MarkRowChanged(row);
            return 0;
        }
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    case ListViewMsg::kFirmwareDownload:
        StartFirmwareDownload();
        return 0;
    case ListViewMsg::kCancelChanges:
    case ListViewMsg::kHasChanges:
        return 0;
    default:
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    }
}

CListView::CommandState CKLBLinkView::UpdateCommand(int commandId)
{
    // The answer doesn't depend on rights or selection; StartFirmwareDownload checks both when the
    // command arrives.
    if (commandId == CMultiListView::kCmdDownload1)
        return CommandState{true, true};
    return CListView::UpdateCommand(commandId);
}

QMenu* CKLBLinkView::CreateContextMenu()
{
    ListViewMenuOwner owner(*this);
    CKLBViewMenu menu(owner);
    menu.BuildMenu();
    return menu.IsEmpty() ? nullptr : CreateContextMenuWidget(menu, this);
}

void CKLBLinkView::StartFirmwareDownload()
{
    const UserRights& rights = CurrentRights();
    // While restrictions are in force, rights that are not loaded yet count as denied.
    if (rights.IsEnabled() && (!rights.IsLoaded() || !rights.IsFeatureAllowed(kFeatureFirmwareDownload))) {
        Frame().ReportError(0, kTextFirmwareRestricted);
        return;
    }
    CZunListCtrl* list = List();
    if (IsViewOrServerState() || !list)
        return;
    CMultiListView::FirmwareDownloadJob job;
    for (int shown : list->GetSelectedItems(CMultiListView::kMaxDownloadTargets)) {
        // The selection gives positions in the list. Each is turned into its row key, which counts
        // from 0, and plus 1 into the row that CardIndexOfRow expects.
        const int index = CardIndexOfRow(list->GetRowKey(shown) + 1);
        if (index >= 0)
            job.keys.push_back(index);
    }
    // With no usable card selected, no download dialog opens.
    if (job.keys.empty())
        return;
    job.viewKind = 1; // I/O cards
    job.cardCode = m_threeLinks ? kCardTypeKLC : kCardTypeKLB;
    job.subIdIndex = 0;
    job.targetListMode = true;
    CMultiListView::PickAndDownloadFirmware(kFirmwareFilter, std::move(job), window());
}

uint32_t CKLBLinkView::GetViewId() const
{
    // Asks the intercom and not m_threeLinks, which stays false until OnInitialUpdate has run.
    return CIntercom::Current().HasCapability(kCapThreeLinks) ? kHelpIdKLC : kHelpIdKLB;
}
