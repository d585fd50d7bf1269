/*
 * Lists the GPI outputs, one row each, with their scroll flags, input and output ports and on/off
 * state. SetUpColumns fixes the column layout at construction, and GetRowText must then build
 * exactly as many tab-separated cells, some led by a code byte that carries the cell's state.
 * RequestItemRefresh asks the intercom for the data behind a row, and OpenItemEditor edits one
 * output in a dialog. Item numbers start at 1, while requests and output states are indexed from
 * 0.
 */
#include "resources/gui/RelayView.h"

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "resources/Relay.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DlgRYEdit.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/EditDialogRules.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 4455;
constexpr int kStrCancelChanges = 5640;
constexpr int kStrCancelAll = 5641;
const StringEntry kRelayViewStrings[] = {
    {kStrCancelChanges, "Please confirm that you wish to cancel any changes to the selected GPI output that have "
                        "not been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL GPI Outputs"},
};
// Registers the texts during static initialization, before a view can ask for them by number.
const StringTableRegistration kRelayViewStringsAtStartUp(kRelayViewStrings);

// Request manager slots of a GPI output: its record (11 or 137), its
// resource functions (23) and its on/off state (107).
constexpr int kRecordSlot = 116;
constexpr int kFunctionSlot = 178;
constexpr int kStateSlot = 232;
// Intercoms that report GPI output states.
constexpr int kCapabilityOutputStates = 11;
constexpr int kCapabilityAltAlphas = 47;

// A cell that has a state to show starts with one of these bytes, placed before its text.
constexpr char kCodeOn = '\x01';
constexpr char kCodeOff = '\x02';
constexpr char kCodePending = '\x04';
constexpr char kCodeDim = '\x06';
constexpr char kCodeLocked = '\x08';

// A scroll column: its heading in the on state, or in the off state when the
// flag keeps the item out of that list.
void AppendScrollCell(std::string& text, bool flagSet, const char* shown)
{
    text += '\t';
    text += flagSet ? kCodeOff : kCodeOn;
    text += shown;
}

// A port's number text (blank for no port, which is dimmed).
void AppendPortCell(std::string& text, int port, const CSystemAlpha& alpha)
{
    text += '\t';
    if (port == 0)
        text += kCodeDim;
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
}

} // namespace

CRelayView::CRelayView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CListView(kViewId, doc, parent), m_link(std::move(link))
{
    m_itemKind = ItemKind::GPIOutput;
    m_titleStringId = kStrTitle;
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    // Needed before any row is built, since it also sets m_singleScrollColumn, which GetRowText
    // reads.
    SetUpColumns();
}

void CRelayView::SetUpColumns()
{
    const CIntercom& icom = CIntercom::Current();
    // Kept in a member so that headings and rows follow the same choice, even if the current
    // intercom changes later.
    m_singleScrollColumn = icom.isVirn && !icom.HasCapability(kCapabilityAltAlphas);
    CZunListCtrl* list = List();
    // One scroll column in place of LC, TK and QV makes 8 columns instead of 10. Adding a column
    // means changing this count, the headings below and the cells in GetRowText together.
    const int count = m_singleScrollColumn ? 8 : 10;
    list->SetColumnCount(count);
    int column = 0;
    list->SetColumnFormat(column++, 386, 0, QStringLiteral("RY"));
    list->SetColumnFormat(column++, 2, 0, QStringLiteral("Alpha"));
    list->SetColumnFormat(column++, 10, 0, QStringLiteral("LC"));
    if (!m_singleScrollColumn) {
        list->SetColumnFormat(column++, 10, 0, QStringLiteral("TK"));
        list->SetColumnFormat(column++, 10, 0, QStringLiteral("QV"));
    }
    list->SetColumnFormat(column++, 386, 0, QStringLiteral("Input"));
    list->SetColumnFormat(column++, 2, 0, QStringLiteral("Alpha"));
    list->SetColumnFormat(column++, 386, 0, QStringLiteral("Output"));
    list->SetColumnFormat(column++, 2, 0, QStringLiteral("Alpha"));
    list->SetColumnFormat(column, 10, 0, QStringLiteral("Status"));
}

void CRelayView::OnInitialUpdate()
{
    const UserRights& rights = CurrentRights();
    bool scrollAllowed = false;
    for (int access = 0; access < 3; ++access)
        scrollAllowed = scrollAllowed || rights.IsResourceAccessAllowed(ItemKind::GPIOutput, access);
    // Editing is open when rights are not enabled at all, or when the user holds the input right,
    // the output right or at least one of the three scroll accesses. Set before the base's update,
    // so that the flag is already valid while it runs.
    m_editsAllowed = !rights.IsEnabled() || rights.IsRightHeld("RY.Input") || rights.IsRightHeld("RY.Output") ||
                     scrollAllowed;
    CListView::OnInitialUpdate();
}

bool CRelayView::GetRowText(int item, std::string& text)
{
    const CMEROeditDoc& doc = Document();
    // The range is checked before the lookup, and an item outside it or without a record yields no
    // row.
    const auto* relay = item >= 1 && item <= CIntercom::Current().numGPIOutputs ? doc.m_gpiOutputs.Get(item) : nullptr;
    if (!relay)
        return false;
    const CIntercom& icom = CIntercom::Current();
    // At most one mark leads the row, and a lock hides the pending mark of an item that is also
    // modified.
    if (IsItemLocked(item))
        text += kCodeLocked;
    else if (relay->IsModified(0))
        text += kCodePending;
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, item, ItemKind::GPIOutput, 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    text += '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0));

    if (m_singleScrollColumn) {
        const bool off = relay->scrollFlags & 0x01;
        text += '\t';
        text += off ? kCodeOff : kCodeOn;
        text += off ? StringText(UiStr::No, "No") : StringText(UiStr::Yes, "Yes");
    } else {
        // A set bit means off. With flags 5 (binary 101), LC and QV get the off code and TK the on
        // code.
        AppendScrollCell(text, relay->scrollFlags & 0x01, "LC");
        AppendScrollCell(text, relay->scrollFlags & 0x02, "TK");
        AppendScrollCell(text, relay->scrollFlags & 0x04, "QV");
    }

    // ANY is no real port and has no alpha to look up, but it must still fill two cells or the
    // output columns would shift left.
    if (relay->input == CRelay::kAnyPort) {
        text += '\t';
        text += StringText(EditStr::Any, "ANY");
        text += "\t ";
    } else {
        CSystemAlpha inputAlpha;
        // An input port is named from alpha set 1 when the intercom uses input alphas; the output
        // port below takes set 0.
        doc.GetItemAlpha(0, int(relay->input), ItemKind::Port, icom.UsesInputAlphas() ? 1 : 0, inputAlpha);
        AppendPortCell(text, int(relay->input), inputAlpha);
        text += '\t';
        // No port, number 0, gives a single blank as its alpha, beside the dimmed number cell.
        text += relay->input == 0 ? std::string(" ") : DisplayCodePageText(inputAlpha.GetText(m_alphaSize, 0));
    }
    CSystemAlpha outputAlpha;
    doc.GetItemAlpha(0, int(relay->output), ItemKind::Port, 0, outputAlpha);
    AppendPortCell(text, int(relay->output), outputAlpha);
    text += '\t';
    text += relay->output == 0 ? std::string(" ") : DisplayCodePageText(outputAlpha.GetText(m_alphaSize, 0));

    text += '\t';
    // A state is shown only while online with an intercom that reports it; otherwise the cell is a
    // dimmed dash.
    if (Frame().AppMode() == kAppModeOnline && icom.HasCapability(kCapabilityOutputStates)) {
        // States are indexed from 0, unlike the records fetched with Get(item) above: output 1 is
        // state 0.
        const bool on = doc.m_gpiOutputStates.GetAt(item - 1);
        text += on ? kCodeOn : kCodeOff;
        text += on ? "On" : "Off";
    } else {
        text += kCodeDim;
        text += '-';
    }
    return true;
}

void CRelayView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // The record and the functions are separate requests, and the state is added only where the
    // intercom reports it. Output 3 is asked for as index 2 in each slot.
    comm->RequestItem(uint32_t(item - 1), kRecordSlot);
    comm->RequestItem(uint32_t(item - 1), kFunctionSlot);
    if (CIntercom::Current().HasCapability(kCapabilityOutputStates))
        comm->RequestItem(uint32_t(item - 1), kStateSlot);
    // One wake after the requests are queued serves them together.
    comm->WakeThread();
}

void CRelayView::OpenItemEditor(int item)
{
    CDlgRYEdit dialog(Document(), this, this);
    dialog.SetItem(ItemKind::GPIOutput, item);
    dialog.DoModal();
}

// 0 stands for the selected outputs; any other value gets the text for all of them.
int CRelayView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelChanges : kStrCancelAll; }

QMenu* CRelayView::CreateContextMenu()
{
    ListViewMenuOwner owner(*this);
    CGPIOutputViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

int CRelayView::GetClipboardFormat(int formatIndex)
{
    // The format is found by its registered name. Index 0 is the only one offered, and 0 is
    // returned for the rest.
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom GPI Output") : 0;
}

// Must offer the same index as GetClipboardFormat; a size of 0 goes with an index that has no
// format.
size_t CRelayView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? CRelay::kRecordSize : 0; }
