/*
 * Shows the document's GPI inputs as list rows and keeps them current by asking the intercom for
 * them again. Construction sets the item kind, title and refresh timer; the first update then
 * defines the columns and the edit permission before the rows are loaded. Each row is built on
 * demand from the input's record as tab-separated cells in column order, so the cells and the
 * column list must change together. Items count from 1 here, while the state array and the link
 * requests count from 0, hence the item - 1 conversions.
 */
#include "resources/gui/DigitalInputsView.h"

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "resources/DigitalInput.h"
#include "resources/EditRules.h"
#include "resources/GPIInputRules.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DlgDIEdit.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/Utilities.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kNumberWidth = 3;
constexpr int kOutputAlpha = 0;
constexpr int kInputAlpha = 1;

// Request manager slots of a GPI input: its record (code 65, or 151 on
// intercoms with extended messages; the manager picks) and its state (106).
constexpr int kSlotRecord = 150;
constexpr int kSlotState = 231;

} // namespace

CDigitalInputsView::CDigitalInputsView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CListView(kViewId, doc, parent), m_link(std::move(link))
{
    m_itemKind = ItemKind::GPIInput;
    m_titleStringId = GPIInputStr::kTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
}

void CDigitalInputsView::OnInitialUpdate()
{
    CZunListCtrl* list = List();
    list->SetColumnCount(6);
    list->SetColumnFormat(0, 0x182, 0, QStringLiteral("GPI Input"));
    list->SetColumnFormat(1, 0x802, 0, QStringLiteral("Keypanel"));
    list->SetColumnFormat(2, 0x802, 0, QStringLiteral("Keypanel Alpha"));
    list->SetColumnFormat(3, 0x802, 0, QStringLiteral("Key"));
    list->SetColumnFormat(4, 0x802, 0, QStringLiteral("Key Type"));
    list->SetColumnFormat(5, 0x20A, 0, QStringLiteral("Status"));

    const UserRights& rights = CurrentRights();
    bool anyAccess = false;
    for (int access = 0; access < 3; ++access)
        anyAccess = anyAccess || rights.IsResourceAccessAllowed(ItemKind::GPIInput, access);
    // With the rights system off everyone may edit. Otherwise the definition right is enough, and
    // so is being allowed one of the access levels 0 to 2 on GPI inputs.
    m_editsAllowed = !rights.IsEnabled() || rights.IsRightHeld(GPIInputRules::kDefinitionRight) || anyAccess;
    CListView::OnInitialUpdate();
    LoadItems();
}

int CDigitalInputsView::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom GPI Input") : 0;
}

size_t CDigitalInputsView::GetCopyDataSize(int formatIndex)
{
    return formatIndex == 0 ? CDigitalInput::kRecordSize : 0;
}

QMenu* CDigitalInputsView::CreateContextMenu()
{
    ListViewMenuOwner owner(*this);
    CGPIInputViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

// Answers null for a number outside 1 to numGPIInputs, so callers must test the result. With 8
// inputs, 0 and 9 both give null.
CDigitalInput* CDigitalInputsView::InputOf(int item) const
{
    return item >= 1 && item <= CIntercom::Current().numGPIInputs ? Document().m_gpiInputs.Get(item) : nullptr;
}

// The restriction follows the port the input is assigned to, not the input's own number. A row
// without a record counts as unrestricted.
bool CDigitalInputsView::IsRowRestricted(int item)
{
    const CDigitalInput* input = InputOf(item);
    return input && IsPortRestrictedForUser(uint16_t(input->port));
}

bool CDigitalInputsView::GetRowText(int item, std::string& text)
{
    const CDigitalInput* input = InputOf(item);
    if (!input)
        return false;
    const CMEROeditDoc& doc = Document();
    const CIntercom& icom = CIntercom::Current();
    text.clear();
    if (const char marker = RowMarker(item, input->IsModified(0)))
        text += marker;
    text += FormatZeroPadded(kNumberWidth, unsigned(item));
    text += '\t';

    // Port 0 stands for no assignment. Its port, alpha and key cells then start with the sort-last
    // marker; for an assigned port the prefix is empty.
    const std::string none = input->port == 0 ? std::string(1, char(ListMarker::SortLast)) : std::string();
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, input->port, ItemKind::Port, m_showInputAlphas ? kInputAlpha : kOutputAlpha, alpha);
    text += none + DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    text += none + DisplayCodePageText(alpha.GetText(m_alphaSize, 0)) + '\t';
    // Both branches fill two columns, Key and Key Type, with the tab between them included. Only
    // the tab that leads to Status is added afterwards.
    if (input->port != 0)
        text += GPIInputRules::KeyCells(input->keyNumber, input->keyType);
    else
        text += none + '\t' + none;
    text += '\t';

    // A state is shown only online and on an intercom that reports input states; otherwise the
    // cell is a dash. Item 1 reads state index 0.
    if (icom.HasCapability(GPIInputRules::kCapInputStates) && Frame().AppMode() == kAppModeOnline) {
        const bool on = doc.m_gpiInputStates.GetAt(item - 1);
        text += char(on ? ListMarker::Positive : ListMarker::Negative);
        text += StringText(on ? GPIInputStr::kOn : GPIInputStr::kOff);
    } else {
        text += '-';
    }
    return true;
}

// The dialog names ports by input or output alphas as the list does at that moment.
void CDigitalInputsView::OpenItemEditor(int item)
{
    CDlgDIEdit dialog(Document(), this, this);
    dialog.SetInputAlphas(m_showInputAlphas);
    dialog.SetItem(ItemKind::GPIInput, item);
    dialog.DoModal();
}

int CDigitalInputsView::GetCancelChangesStringId(int which)
{
    return which == 0 ? GPIInputStr::kCancelOne : GPIInputStr::kCancelAll;
}

void CDigitalInputsView::RequestItemRefresh(int item)
{
    // Without a link, before its managers are built, or for an item below 1 the request is dropped
    // silently.
    CMEROComm* comm = m_link.Comm();
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // Each manager refuses an item beyond its own count and wakes the link
    // thread for one it takes.
    comm->RequestItem(uint32_t(item - 1), kSlotRecord);
    // The record is requested in every case, the state only where the intercom has the capability.
    if (CIntercom::Current().HasCapability(GPIInputRules::kCapInputStates))
        comm->RequestItem(uint32_t(item - 1), kSlotState);
}
