/*
 * Shows and edits the source port heard from each programmed listen input. Buttons and commands
 * arrive in OnCommand, which hands GiveSelected a port number, 0 for none or 0xFFFF for no change.
 * GiveSelected writes that value into the document's entries and marks them changed, and
 * GetRowText turns entries and marks back into list text. Cancelling goes the other way: it clears
 * the marks and requests the items again.
 */
#include "resources/gui/PGMLstnSrcView.h"

#include <QPushButton>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/PgmLstnSrc.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/ViewMenus.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 5536;
constexpr int kStrCancelOne = 5537;
constexpr int kStrCancelAll = 5538;
constexpr int kStrNone = 4729;
const StringEntry kPgmStrings[] = {
    {kStrTitle, "PGM Listen Sources"},
    {kStrCancelOne, "Please confirm that you wish to cancel any changes to the selected PGM Listen Sources that have "
                    "not been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL PGM Listen Sources"},
    {kStrNone, "none"},
};
const StringTableRegistration kPgmStringsAtStartUp(kPgmStrings);

// The view browses nothing: the browse commands do nothing here.
constexpr int kBrowseCommands[] = {32895, 32896, 32938, 32939};

// The request manager of the sources is slot 63 (code 278), one item per
// entry.
const CPortColumnView::Setup kSetup = {CPGMLstnSrcView::kFormId,    "PGM Listen Source",
                                       "Port",                       "Alpha",
                                       CPGMLstnSrcView::kPortEdit,   CPGMLstnSrcView::kPortCombo,
                                       CPGMLstnSrcView::kDescription, "KP.PGM.Listen.Source",
                                       63};

std::string NoneText() { return "- " + StringText(kStrNone) + " -"; }

} // namespace

CPGMLstnSrcView::CPGMLstnSrcView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CPortColumnView(kSetup, doc, std::move(link), parent)
{
    m_itemKind = ItemKind::PGMListenSources;
    m_titleStringId = kStrTitle;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    AddActionButton(new QPushButton(tr("Set Listen Source"), this), kSetSource);
    AddActionButton(new QPushButton(tr("&None"), this), kNone);
    AddActionButton(new QPushButton(tr("No &Change"), this), kNoChange);
}

void CPGMLstnSrcView::OnInitialUpdate()
{
    InitialUpdateWithColumns(tr("Input"), 0x182, tr("Listen"), 0x802);
}

// Row 1 is the row for no input and row n + 1 belongs to port n, so 128 ports give 129 rows.
int CPGMLstnSrcView::GetItemCount() { return CIntercom::Current().numPorts + 1; }

// An item outside 1 to numPorts + 1 gives null, so callers test the result: such a row has no
// change mark and edits pass over it.
CPgmLstnSrc* CPGMLstnSrcView::EntryOf(int item) const
{
    return item >= 1 && item <= CIntercom::Current().numPorts + 1 ? Document().m_pgmListenSources.Get(item) : nullptr;
}

bool CPGMLstnSrcView::IsItemModified(int item)
{
    const CPgmLstnSrc* entry = EntryOf(item);
    return entry && entry->sourceChanged;
}

QMenu* CPGMLstnSrcView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CPGMLstnSrcViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

// Adds two cells, number text and alpha, each closed by a tab. GetRowText uses it for the input's
// pair of columns and again for the source's pair.
void CPGMLstnSrcView::AppendPortCells(int port, std::string& text) const
{
    const CIntercom& icom = CIntercom::Current();
    CSystemAlpha alpha;
    Document().GetItemAlpha(0, port, ItemKind::Port, icom.UsesInputAlphas() ? 1 : 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0)) + '\t';
}

bool CPGMLstnSrcView::GetRowText(int item, std::string& text)
{
    if (item < 1 || item > GetItemCount())
        return false;
    const CPgmLstnSrc* entry = EntryOf(item);
    text.clear();
    // At most one mark leads the row, and a lock hides a pending change.
    if (IsMembershipLocked())
        text += char(ListMarker::Locked);
    else if (entry && entry->sourceChanged)
        text += char(ListMarker::Pending);
    // Row 5, for example, describes the input of port 4.
    if (item < 2)
        text += NoneText() + "\t-\t";
    else
        AppendPortCells(item - 1, text);
    // A row without an entry reads as no change. That value shows bare dashes while 0 shows the
    // none text, so the two must be kept apart.
    const uint16_t value = entry ? entry->source : kNoChangeValue;
    if (value == kNoChangeValue) {
        text += char(ListMarker::SortLast);
        text += "-\t";
        text += char(ListMarker::SortLast);
        text += "-\t";
    } else if (value == 0) {
        text += NoneText() + "\t-\t";
    } else {
        AppendPortCells(value, text);
    }
    return true;
}

void CPGMLstnSrcView::GiveSelected(uint16_t value)
{
    // The refusals and the empty selection are dealt with before the undo step, so they leave no
    // undo entry behind.
    if (IsViewOrServerState() || IsMembershipLocked())
        return;
    const std::vector<int> items = SelectedItemsLastFirst();
    if (items.empty())
        return;
    // Taken once, ahead of the first write, so that the old values of all the rows are still in
    // place.
    PushColumnUndo();
    for (int item : items) {
        CPgmLstnSrc* entry = EntryOf(item);
        // A row that already has the value keeps its mark as it is: giving port 7 to a row that
        // hears port 7 creates no pending change.
        if (!entry || entry->source == value)
            continue;
        entry->source = value;
        entry->sourceChanged = 1;
        entry->SetModified();
        RefreshRow(item);
    }
}

void CPGMLstnSrcView::ReloadCurrentItem(bool all)
{
    // Only the marks go: the values stay until the intercom answers.
    std::vector<int> items;
    if (all) {
        for (int item = 1; item <= GetItemCount(); ++item)
            items.push_back(item);
    } else {
        items = SelectedItemsLastFirst();
    }
    for (int item : items) {
        if (CPgmLstnSrc* entry = EntryOf(item)) {
            entry->ClearChanges();
            RequestItemRefresh(item);
        }
    }
    ReloadAll(true);
}

int CPGMLstnSrcView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelOne : kStrCancelAll; }

bool CPGMLstnSrcView::ClaimsCommand(int commandId) const
{
    // These three ids must match the cases handled in OnCommand.
    return commandId == kSetSource || commandId == kNone || commandId == kNoChange ||
           CItemView::ClaimsCommand(commandId);
}

bool CPGMLstnSrcView::OnCommand(int commandId)
{
    switch (commandId) {
    case kSetSource: GiveSelected(uint16_t(ChosenPort())); return true;
    case kNone: GiveSelected(0); return true;
    case kNoChange: GiveSelected(kNoChangeValue); return true;
    default: break;
    }
    // Answering true counts the browse commands as handled and keeps them from reaching
    // CItemView::OnCommand.
    for (int browse : kBrowseCommands)
        if (commandId == browse)
            return true;
    return CItemView::OnCommand(commandId);
}
