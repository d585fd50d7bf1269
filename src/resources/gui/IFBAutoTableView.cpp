/*
 * Shows one row per port with the output its IFB listening goes to, and lets the selected rows be
 * given another output or reset to their own port. Both buttons arrive through OnCommand and end
 * in SetListenDestination, which writes the CPort and raises listenDestinationChanged. GetRowText
 * and IsItemModified read that flag back, and ReloadCurrentItem has it cleared. A stored
 * destination of 0 stands for the port itself wherever it is read.
 */
#include "resources/gui/IFBAutoTableView.h"

#include <QPushButton>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "resources/EditRules.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/ViewMenus.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 4056;
constexpr int kStrCancelOne = 4125;
constexpr int kStrCancelAll = 4126;
const StringEntry kAutoTableStrings[] = {
    {kStrTitle, "IFB Listen Destinations"},
    {kStrCancelOne, "Please confirm that you wish to cancel any changes to the selected IFB Listen Destinations that "
                    "have not been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL IFB Listen Destinations"},
};
const StringTableRegistration kAutoTableStringsAtStartUp(kAutoTableStrings);

// Passed to GetItemAlpha to choose which side's name of a port is read: 1 for the listener, 0 for
// the destination.
constexpr int kInputAlpha = 1;
constexpr int kOutputAlpha = 0;

// The request manager of the destinations is slot 62 (code 192), one item
// per port.
const CPortColumnView::Setup kSetup = {CIFBAutoTableView::kFormId,
                                       "IFB Listen Destination",
                                       "Port",
                                       nullptr,
                                       CIFBAutoTableView::kPortEdit,
                                       CIFBAutoTableView::kPortCombo,
                                       CIFBAutoTableView::kDescription,
                                       "KP.IFB.Listen.Destination",
                                       62};

} // namespace

CIFBAutoTableView::CIFBAutoTableView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CPortColumnView(kSetup, doc, std::move(link), parent)
{
    m_itemKind = ItemKind::IFBListenDestinations;
    m_titleStringId = kStrTitle;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    // A button's id has to be known to both ClaimsCommand and OnCommand; a new button needs an
    // entry in each.
    AddActionButton(new QPushButton(tr("Set Listen Output"), this), kSetOutput);
    AddActionButton(new QPushButton(tr("Reset"), this), kReset);
}

void CIFBAutoTableView::OnInitialUpdate()
{
    InitialUpdateWithColumns(tr("Listener"), 386, tr("Output"), 2058);
}

bool CIFBAutoTableView::IsItemModified(int item)
{
    const CPort* port = PortOf(item);
    return port && port->listenDestinationChanged;
}

bool CIFBAutoTableView::IsRowRestricted(int item)
{
    const CPort* port = PortOf(item);
    // The destination is what is tested, not the listener: row 7 storing 12 tests port 12, and
    // storing 0 tests port 7.
    return port && IsPortRestrictedForUser(port->listenDestination ? port->listenDestination : uint16_t(item));
}

bool CIFBAutoTableView::IsChoiceRefused(int port) { return IsPortRestrictedForUser(uint16_t(port)); }

bool CIFBAutoTableView::IsChoiceLocked()
{
    // Adds a refused port to the base's own reasons for a lock; it never lifts one of those.
    return IsChoiceRefused(ChosenPort()) || CPortColumnView::IsChoiceLocked();
}

QMenu* CIFBAutoTableView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CIFBAutoTableViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

// Builds four tab-separated columns: listener number, listener name, output number, output name.
// Without a port it returns false and leaves the text as it was.
bool CIFBAutoTableView::GetRowText(int item, std::string& text)
{
    const CPort* port = PortOf(item);
    if (!port)
        return false;
    const CMEROeditDoc& doc = Document();
    text.clear();
    // At most one marker leads the row, and the order decides which: a locked row with a pending
    // change shows only the lock.
    if (IsItemLocked(item) || IsMembershipLocked())
        text += char(ListMarker::Locked);
    else if (port->listenDestinationChanged)
        text += char(ListMarker::Pending);
    else if (IsRowRestricted(item))
        text += char(ListMarker::Restricted);
    CSystemAlpha listener;
    doc.GetItemAlpha(0, item, ItemKind::Port, kInputAlpha, listener);
    text += DisplayCodePageText(listener.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    text += DisplayCodePageText(listener.GetText(m_alphaSize, 0)) + '\t';
    // The port itself is the default destination.
    const int destination = port->listenDestination ? port->listenDestination : item;
    // Tells rows that listen on their own port from redirected ones; it leads both output columns,
    // so the two carry the same marker.
    const char mark = char(destination == item ? ListMarker::SortLast : ListMarker::Negative);
    CSystemAlpha output;
    doc.GetItemAlpha(0, destination, ItemKind::Port, kOutputAlpha, output);
    text += mark + DisplayCodePageText(output.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    text += mark + DisplayCodePageText(output.GetText(m_alphaSize, 0));
    return true;
}

void CIFBAutoTableView::SetListenDestination(int value)
{
    // Nothing is changed, and no undo step is made, in a view or server state or under a
    // membership lock.
    if (IsViewOrServerState() || IsMembershipLocked())
        return;
    const std::vector<int> items = SelectedItemsLastFirst();
    if (items.empty())
        return;
    // Pushed before the first write so that it can hold the old values; one step covers the whole
    // selection.
    PushColumnUndo();
    for (int item : items) {
        CPort* port = PortOf(item);
        if (!port || IsItemLocked(item))
            continue;
        // Reset stores the port's own number, the default made explicit.
        const uint16_t destination = uint16_t(value == 0 ? item : value);
        // Only a differing stored number raises the flag. Resetting port 7 while it holds 0 stores
        // 7 and marks it pending, though it listened on itself before; a second reset changes
        // nothing.
        if (port->listenDestination != destination) {
            port->listenDestination = destination;
            // The flag alone marks the port pending: a cancel clears it.
            port->listenDestinationChanged = 1;
        }
        RefreshRow(item);
    }
}

// Only the flag's member is handed to the base here, not listenDestination.
void CIFBAutoTableView::ReloadCurrentItem(bool all) { ClearPortChanges(all, &CPort::listenDestinationChanged); }

// 0 picks the text for the selected rows, any other value the one for all.
int CIFBAutoTableView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelOne : kStrCancelAll; }

bool CIFBAutoTableView::ClaimsCommand(int commandId) const
{
    // Must accept the same ids that OnCommand handles, and falls back to the same base class.
    return commandId == kSetOutput || commandId == kReset || CItemView::ClaimsCommand(commandId);
}

bool CIFBAutoTableView::OnCommand(int commandId)
{
    if (commandId == kSetOutput) {
        SetListenDestination(ChosenPort());
        // The command counts as handled even when locks or an empty selection left every row
        // unchanged.
        return true;
    }
    if (commandId == kReset) {
        // 0 is the reset value: each selected row gets its own number, not one shared port.
        SetListenDestination(0);
        return true;
    }
    return CItemView::OnCommand(commandId);
}
