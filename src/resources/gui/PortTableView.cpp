/*
 * Shows a per-port table as plain list rows inside an item view that browses nothing. Updates,
 * loading and the refresh message therefore go past CItemView to CListView, while other messages
 * keep the item view's handling. Items are numbered from 1 here, but row keys and link requests
 * count from 0, so the conversions in this code matter.
 */
#include "resources/gui/PortTableView.h"

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "platform/WindowMessages.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
constexpr int kMaxSelected = 1024;
// The undo specifier class of a per-port column of values.
constexpr int kSpecColumn = 3;
} // namespace

CPortTableView::CPortTableView(uint32_t formId, const char* right, int requestSlot, CMEROeditDoc& doc,
                               ResourceViewLink link, QWidget* parent)
    : CItemView(formId, doc, parent), m_right(right), m_link(std::move(link)), m_requestSlot(requestSlot)
{
    m_memberKind = ItemKind::Port;
    m_browsedItem = 0;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);
}

void CPortTableView::OnUpdate(int hint, int hintObject) { CListView::OnUpdate(hint, hintObject); }

void CPortTableView::LoadItems() { CListView::LoadItems(); }

void CPortTableView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    // There may be no link, or one whose managers are not built yet; the request is then dropped.
    // Port 5 is asked for as index 4.
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // The manager refuses an item beyond its count and wakes the link thread.
    comm->RequestItem(uint32_t(item - 1), m_requestSlot);
}

std::vector<int> CPortTableView::SelectedItemsLastFirst()
{
    std::vector<int> items;
    // Inserting at the front reverses the list's order: selected rows with keys 2, 5 and 7 come
    // back as items 8, 6 and 3.
    for (int row : List()->GetSelectedItems(kMaxSelected))
        items.insert(items.begin(), List()->GetRowKey(row) + 1);
    return items;
}

void CPortTableView::PushColumnUndo()
{
    CItemSpec spec;
    spec.specClass = kSpecColumn;
    spec.kind = m_itemKind;
    spec.number = 0;
    Frame().PushUndoRecord(std::make_unique<CUndoObject>(Document(), spec, nullptr, Frame().GetUndoFrame()));
}

void CPortTableView::RefreshRow(int item)
{
    std::string text;
    if (GetRowText(item, text))
        List()->SetRowTextByKey(item, text);
}

CPort* CPortTableView::PortOf(int port) const
{
    return port >= 1 && port <= CIntercom::Current().numPorts ? Document().m_ports.Get(port) : nullptr;
}

// The member pointer says which change flag of CPort to clear, so views of different columns can
// share this code.
void CPortTableView::ClearPortChanges(bool all, int32_t CPort::*changed)
{
    std::vector<int> items;
    if (all) {
        for (int item = 1; item <= CIntercom::Current().numPorts; ++item)
            items.push_back(item);
    } else {
        items = SelectedItemsLastFirst();
    }
    for (int item : items)
        if (CPort* port = PortOf(item))
            port->*changed = 0;
    ReloadAll(true);
}

intptr_t CPortTableView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Rows are the table's entries, refreshed as a list view's rows.
    if (msg == Msg::Refresh)
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    // Answers 1 at the first selected row with a change, and 0 when there is none or nothing is
    // selected.
    if (msg == ListViewMsg::kHasChanges) {
        for (int item : SelectedItemsLastFirst())
            if (IsItemModified(item))
                return 1;
        return 0;
    }
    return CItemView::OnPrivateMessage(msg, wParam, lParam);
}
