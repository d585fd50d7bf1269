/*
 * Lists the IFBs, one row each, with columns that depend on the intercom's capabilities and one
 * preference. OnInitialUpdate reads these into m_singleScroll, m_hasDim, m_hasListen and m_hasTone
 * and builds the columns from them. GetRowText later reads the same flags to write one
 * tab-separated cell per column, so the two must change together. Records come from the document
 * through IFBOf, which the row methods test for null. RequestItemRefresh asks the link for the
 * data behind a single row, and OpenItemEditor runs the modal dialog for it.
 */
#include "resources/gui/IFBView.h"

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "icom/XptGainTable.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "resources/EditRules.h"
#include "resources/GainViewRules.h"
#include "resources/IFB.h"
#include "resources/ResourceStrings.h"
#include "resources/ScrollCells.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DlgIFBEdit.h"
#include "resources/IFBRules.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kIFBRestrictionTable = 2; // the IFB kind's own table
constexpr int kOutputAlpha = 0;
constexpr int kInputAlpha = 1;

// Request managers the view marks for one IFB: the IFB record (code 13, or
// 139 on intercoms with extended messages, the manager picks), its scroll
// flags (23), dim level (127), listen source (190) and its output's trim (71).
constexpr int kSlotIFBs = 86;
constexpr int kSlotIFBScroll = 173;
constexpr int kSlotIFBDim = 87;
constexpr int kSlotListenSource = 88;
constexpr int kSlotTrims = 154;

// Writes two cells, the port's number text and then its alpha, each closed by a tab, so every call
// needs two columns. The variant selects the input or the output alpha.
void AppendPort(const CMEROeditDoc& doc, int port, int variant, int alphaSize, std::string& text)
{
    // No port sorts last in both of its cells.
    const std::string mark = port == 0 ? std::string(1, char(ListMarker::SortLast)) : std::string();
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, port, ItemKind::Port, variant, alpha);
    text += mark + DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    text += mark + DisplayCodePageText(alpha.GetText(alphaSize, 0)) + '\t';
}

} // namespace

CIFBView::CIFBView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CListView(kFormId, doc, parent), m_link(std::move(link))
{
    m_itemKind = ItemKind::IFB;
    m_titleStringId = IFBStr::kTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
}

void CIFBView::OnInitialUpdate()
{
    const CIntercom& icom = CIntercom::Current();
    const AppPreferences& prefs = CurrentPreferences();
    const UserRights& rights = CurrentRights();
    // These flags are fixed here for the life of the columns. GetRowText uses them instead of
    // asking again, so a row cannot gain or lose cells against the header.
    m_singleScroll = IFBRules::SingleScrollBox(icom);
    m_hasDim = icom.HasCapability(IFBRules::kCapDim);
    m_hasListen = icom.HasCapability(IFBRules::kCapListenSource);
    m_hasTone = prefs.advanced.EnableIFBToneSupport;

    bool anyScroll = false;
    for (int access = 0; access < 3; ++access)
        anyScroll = anyScroll || rights.IsResourceAccessAllowed(ItemKind::IFB, access);
    // When rights are not enabled, editing is open. Otherwise any one of these rights, or one
    // allowed scroll access from 0 to 2, is enough to unlock the view; with none of them
    // IsItemLocked locks every row.
    m_editsAllowed = !rights.IsEnabled() || rights.IsRightHeld("IFB.Input") || rights.IsRightHeld("IFB.Output") ||
                     rights.IsRightHeld("IFB.Dim") || anyScroll || rights.IsRightHeld("IFB.Listen.Source") ||
                     rights.IsRightHeld("IFB.Tone.Override");

    struct Column {
        int title;
        uint32_t flags;
    };
    // The order here is the cell order of GetRowText. The shortest form has 3 + 1 + 4 + 1 = 9
    // columns (single scroll box, no listen source, no tone); the longest has 3 + 3 + 4 + 2 + 2 +
    // 1 = 15.
    std::vector<Column> columns = {{4401, 386}, {4422, 2}, {IFBStr::kDim, 3082}};
    if (m_singleScroll)
        columns.push_back({IFBStr::kLocal, 10});
    else
        columns.insert(columns.end(), {{IFBStr::kLocal, 10}, {IFBStr::kTrunk, 10}, {IFBStr::kProgram, 10}});
    columns.insert(columns.end(), {{4617, 2050}, {4422, 2050}, {4618, 2050}, {4422, 2050}});
    if (m_hasListen)
        columns.insert(columns.end(), {{IFBStr::kListen, 2050}, {4422, 2050}});
    if (m_hasTone)
        columns.insert(columns.end(), {{IFBStr::kTone, 2050}, {4422, 2050}});
    columns.push_back({IFBStr::kGain, 3082});
    CZunListCtrl* list = List();
    list->SetColumnCount(int(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        list->SetColumnFormat(int(i), columns[i].flags, 0, QString::fromStdString(ResourceText(columns[i].title)));

    // The columns are complete before the base's initial update and LoadItems, because the row
    // text is split by position.
    CListView::OnInitialUpdate();
    LoadItems();
}

void CIFBView::OnUpdate(int hint, int hintObject)
{
    // Hint 4 is the gain tables' own: nothing in the rows follows it.
    if (hint != 4)
        CListView::OnUpdate(hint, hintObject);
}

int CIFBView::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom IFB") : 0;
}

// Must agree with GetClipboardFormat: only index 0 has a format, and its size is one IFB record.
size_t CIFBView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? CIFB::kRecordSize : 0; }

QMenu* CIFBView::CreateContextMenu()
{
    ListViewMenuOwner owner(*this);
    CIFBViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

CIFB* CIFBView::IFBOf(int item) const { return Document().m_ifbs.Get(item); }

bool CIFBView::IsRowRestricted(int item)
{
    const CIFB* ifb = IFBOf(item);
    // The output port alone decides this; the input, listen and tone ports are not looked at. An
    // item with no record counts as unrestricted.
    return ifb && IsPortRestrictedForUser(ifb->outputPort);
}

bool CIFBView::IsItemLocked(int item)
{
    if (!m_editsAllowed)
        return true;
    // Item 0 is no IFB and is not looked up in the table, so it is locked only when the whole view
    // is.
    return item != 0 && CurrentRights().IsItemRestrictedInTable(item, kIFBRestrictionTable);
}

bool CIFBView::GetRowText(int item, std::string& text)
{
    const CIFB* ifb = IFBOf(item);
    if (!ifb)
        return false;
    const CMEROeditDoc& doc = Document();
    text.clear();
    // The marker stands before the first cell without a tab of its own; a zero marker must not be
    // appended, as it would put a null character in the text.
    if (const char marker = RowMarker(item, ifb->IsModified(0)))
        text += marker;

    CSystemAlpha alpha;
    doc.GetItemAlpha(0, item, ItemKind::IFB, 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    text += '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0));
    text += '\t';

    if (m_hasDim) {
        const CXptGainTable& gains = CXptGainTable::Current();
        // The level is compared with the gain table's mute index, so the mute level gets a
        // different marker from all other levels. The marker shares the cell with the level's
        // text.
        text += char(ifb->dimLevel == gains.muteIndex ? ListMarker::Negative : ListMarker::Positive);
        CSystemAlpha level;
        gains.GetGainAlpha(ifb->dimLevel, level);
        text += DisplayCodePageText(level.GetText(8, 0));
    } else {
        // The dim column is there even without the capability, so a dash fills it and the cells
        // after it keep their places.
        text += '-';
    }
    text += '\t';

    // No tab is added after this call, so the returned text must close its own cells, in the
    // number m_singleScroll gave the header.
    text += ScrollFlagCells(ifb->scrollFlags, m_singleScroll);

    AppendPort(doc, ifb->inputPort, kInputAlpha, m_alphaSize, text);
    AppendPort(doc, ifb->outputPort, kOutputAlpha, m_alphaSize, text);
    if (m_hasListen)
        AppendPort(doc, ifb->listenSourcePort, kInputAlpha, m_alphaSize, text);
    if (m_hasTone)
        AppendPort(doc, ifb->tonePort, kInputAlpha, m_alphaSize, text);

    // The gain shown is the trim of the output port, not a value of the IFB. Without an output
    // port there is no trim to read, and a dash marked to sort last stands in the cell. This is
    // the last cell, so no tab follows.
    if (ifb->outputPort != 0) {
        text += IFBRules::OutputGainCell(doc.GetTrimOut(ifb->outputPort));
    } else {
        text += char(ListMarker::SortLast);
        text += '-';
    }
    return true;
}

void CIFBView::ClearItemChanged(int item)
{
    if (CIFB* ifb = IFBOf(item))
        ifb->ClearChanges();
}

void CIFBView::OpenItemEditor(int item)
{
    CDlgIFBEdit dialog(Document(), this, this);
    dialog.SetItem(ItemKind::IFB, item);
    dialog.DoModal();
}

int CIFBView::GetCancelChangesStringId(int which) { return which == 0 ? IFBStr::kCancelOne : IFBStr::kCancelAll; }

void CIFBView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    // IFBs count from 1 and the managers from 0, so IFB 5 is requested as index 4. An item below 1
    // would wrap to a huge unsigned index.
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    const CIntercom& icom = CIntercom::Current();
    const uint32_t index = uint32_t(item - 1);
    comm->RequestItem(index, kSlotIFBs);
    comm->RequestItem(index, kSlotIFBScroll);
    // Asks the intercom as it is now, not m_hasDim, which keeps the answer from the initial
    // update.
    if (icom.HasCapability(IFBRules::kCapDim))
        comm->RequestItem(index, kSlotIFBDim);
    if (icom.HasCapability(IFBRules::kCapListenSource))
        comm->RequestItem(index, kSlotListenSource);
    // Trims are indexed by port, not by IFB: an IFB with output port 12 requests trim 11. Port 0
    // has no trim, and subtracting 1 from it would wrap.
    if (const CIFB* ifb = IFBOf(item); ifb && ifb->outputPort != 0)
        comm->RequestItem(uint32_t(ifb->outputPort - 1), kSlotTrims);
}
