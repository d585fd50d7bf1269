/*
 * Lists the ISOs, one row each, with the ISO's alpha, its self option, its scroll flags and its
 * output port. OnInitialUpdate chooses between one and three scroll columns and keeps the choice
 * in m_singleScroll, which GetRowText needs to write matching cells. Both row methods fetch their
 * record through ISOOf, which gives null outside the intercom's ISO range. RequestItemRefresh asks
 * the link for the data behind one row, and OpenItemEditor opens the modal dialog on it.
 */
#include "resources/gui/ISOView.h"

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "resources/EditRules.h"
#include "resources/IFBRules.h"
#include "resources/ISO.h"
#include "resources/ISORules.h"
#include "resources/ScrollCells.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DlgISOEdit.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kOutputAlpha = 0;

// Request manager slots of an ISO: its output port (code 15, or 141 on
// intercoms with extended messages; the manager picks) and its "ISO Self?"
// option (59 or 149); its alphas go through the alpha managers.
constexpr int kSlotOutput = 125;
constexpr int kSlotSelf = 126;
// Its scroll flags (code 23 for ISOs): read with the rest, so that the flags
// shown and pasted are the intercom's, and Cancel Changes reads them back.
constexpr int kSlotScroll = 175;

} // namespace

CISOView::CISOView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CListView(kViewId, doc, parent), m_link(std::move(link))
{
    m_itemKind = ItemKind::ISO;
    m_titleStringId = ISOStr::kTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
}

void CISOView::OnInitialUpdate()
{
    m_singleScroll = IFBRules::SingleScrollBox(CIntercom::Current());
    struct Column {
        const char* title;
        uint32_t flags;
    };
    // The order must match the cells of GetRowText. A single scroll box gives 4 + 2 = 6 columns,
    // the three-box form 4 + 2 + 2 = 8.
    std::vector<Column> columns = {{"ISO", 0x182}, {"Alpha", 2}, {"Self?", 0x20A}, {"LC", 0xA}};
    if (!m_singleScroll)
        columns.insert(columns.end(), {{"TK", 0xA}, {"QV", 0xA}});
    columns.insert(columns.end(), {{"Output Port", 0x802}, {"Output Port Alpha", 0x802}});
    CZunListCtrl* list = List();
    list->SetColumnCount(int(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        list->SetColumnFormat(int(i), columns[i].flags, 0, QString::fromLatin1(columns[i].title));

    const UserRights& rights = CurrentRights();
    bool anyAccess = false;
    for (int access = 0; access < 3; ++access)
        anyAccess = anyAccess || rights.IsResourceAccessAllowed(ItemKind::ISO, access);
    // When rights are not enabled, editing is open. Otherwise the output right, the self right or
    // a single allowed access from 0 to 2 is enough.
    m_editsAllowed = !rights.IsEnabled() || rights.IsRightHeld(ISORules::kOutputRight) ||
                     rights.IsRightHeld(ISORules::kSelfRight) || anyAccess;
    // Columns, m_singleScroll and m_editsAllowed are all set before the base's initial update and
    // the loading of rows.
    CListView::OnInitialUpdate();
    LoadItems();
}

int CISOView::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom ISO") : 0;
}

// Must agree with GetClipboardFormat: only index 0 has a format, and its size is one ISO record.
size_t CISOView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? CISO::kRecordSize : 0; }

QMenu* CISOView::CreateContextMenu()
{
    ListViewMenuOwner owner(*this);
    CISOViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

CISO* CISOView::ISOOf(int item) const
{
    // With numISOs at 10, items 1 to 10 reach the document, while 0 and 11 give null. Callers must
    // test the result before using it.
    return item >= 1 && item <= CIntercom::Current().numISOs ? Document().m_isos.Get(item) : nullptr;
}

bool CISOView::IsRowRestricted(int item)
{
    const CISO* iso = ISOOf(item);
    // Restriction follows the output port alone, and an item without a record counts as
    // unrestricted.
    return iso && IsPortRestrictedForUser(uint16_t(iso->outputPort));
}

bool CISOView::GetRowText(int item, std::string& text)
{
    const CISO* iso = ISOOf(item);
    if (!iso)
        return false;
    const CMEROeditDoc& doc = Document();
    text.clear();
    // A zero marker means nothing to show and is left out; otherwise it goes in front of the
    // number in the first cell.
    if (const char marker = RowMarker(item, iso->IsModified(0)))
        text += marker;

    CSystemAlpha alpha;
    doc.GetItemAlpha(0, item, ItemKind::ISO, 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0)) + '\t';
    const bool self = iso->isoSelf != 0;
    // The marker and the word after it form one cell, so no tab goes between them.
    text += char(self ? ListMarker::Positive : ListMarker::Negative);
    text += StringText(self ? ISOStr::kYes : ISOStr::kNo) + '\t';
    // The returned text must close its own cells, because the port number follows at once with no
    // tab added here.
    text += ScrollFlagCells(iso->scrollFlags, m_singleScroll);

    // An ISO without an output port gets the sort-last mark in both port cells, so it goes to the
    // end whichever of the two columns is sorted. For a real port the prefix is empty.
    const std::string none = iso->outputPort == 0 ? std::string(1, char(ListMarker::SortLast)) : std::string();
    CSystemAlpha port;
    doc.GetItemAlpha(0, iso->outputPort, ItemKind::Port, kOutputAlpha, port);
    text += none + DisplayCodePageText(port.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    // The last cell of the row, so it has no closing tab.
    text += none + DisplayCodePageText(port.GetText(m_alphaSize, 0));
    return true;
}

void CISOView::OpenItemEditor(int item)
{
    CDlgISOEdit dialog(Document(), this, this);
    // The item is set before DoModal, so the dialog already knows its ISO when it opens.
    dialog.SetItem(ItemKind::ISO, item);
    dialog.DoModal();
}

int CISOView::GetCancelChangesStringId(int which) { return which == 0 ? ISOStr::kCancelOne : ISOStr::kCancelAll; }

void CISOView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    // An item below 1 must not get past this test: the requests below subtract 1 and cast to
    // unsigned, which would wrap to a huge index.
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // Each manager refuses an item beyond its own count and wakes the link
    // thread for one it takes.
    comm->RequestItem(uint32_t(item - 1), kSlotOutput);
    // The alpha request takes the ISO number itself, the others an index from 0: for ISO 5 this
    // passes 5 and its neighbours pass 4.
    comm->RequestItemAlphas(ItemKind::ISO, item);
    comm->RequestItem(uint32_t(item - 1), kSlotSelf);
    comm->RequestItem(uint32_t(item - 1), kSlotScroll);
}
