#include "resources/gui/ViewMenus.h"

#include <climits>

#include "icom/Intercom.h"
#include "platform/TextFormat.h"
#include "resources/ResourceStrings.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ListView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

CZunListCtrl* CurrentList(CListView& view) { return view.GetListCtrl(view.CurrentListIndex()); }

std::string Text(int id, int value) { return FormatText(ResourceText(id), {std::to_string(value)}); }

} // namespace

// ---------------------------------------------------------------- owner over a list view

const CMEROeditDoc& ListViewMenuOwner::Document() const { return m_view.Document(); }
int ListViewMenuOwner::ViewItemKind() const { return m_view.GetViewItemKind(); }

int ListViewMenuOwner::SelectedRowCount() const
{
    CZunListCtrl* list = CurrentList(m_view);
    return list ? int(list->GetSelectedItems(INT_MAX).size()) : 0;
}

int ListViewMenuOwner::CurrentRowKey() const
{
    CZunListCtrl* list = CurrentList(m_view);
    return list ? list->GetCurrentRowKey() : -1;
}

std::string ListViewMenuOwner::CurrentRowText(int column) const
{
    CZunListCtrl* list = CurrentList(m_view);
    const int row = list ? list->GetCurrentItem() : -1;
    return row >= 0 ? list->GetCellText(row, column) : std::string();
}

bool ListViewMenuOwner::ShowsInputAlphas() const { return m_view.ShowsInputAlphas(); }

bool ListViewMenuOwner::HasUnsentChanges() const
{
    return m_view.OnPrivateMessage(ListViewMsg::kHasChanges, 0, 0) != 0;
}

// ---------------------------------------------------------------- list view menus

int CListViewMenu::ItemNumber() const
{
    const int key = m_owner.CurrentRowKey();
    return key >= 0 ? key + 1 : 1;
}

void CListViewMenu::AppendChanges(int textId)
{
    if (!m_owner.HasUnsentChanges())
        return;
    changesMenu.AppendItem(ResourceText(textId), 32875);
    AppendPopup(ResourceText(4193), changesMenu);
}

void CListViewMenu::AppendInputAlphaToggle()
{
    if (!CIntercom::Current().UsesInputAlphas())
        return;
    AppendSeparator();
    if (m_owner.ShowsInputAlphas())
        AppendItem(ResourceText(4970), 20066);
    else
        AppendItem(ResourceText(4969), 20065);
}

void CAlphaViewMenu::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    navigationMenu.CreatePopup();
    changesMenu.CreatePopup();
    const int kind = m_owner.ViewItemKind();
    if (m_owner.SelectedRowCount() == 1 && kind == 0) {
        const CIntercom& icom = CIntercom::Current();
        const int port = ItemNumber() - 1;
        // The slotless family numbers its panels by eight per card.
        const int panelId = icom.isVirn ? port % 8 : icom.ChannelOfPort(port);
        infoMenu.AppendInfoLine(Text(4397, panelId + 1));
        if (!icom.isVirn && port >= 0 && size_t(port) < icom.portSlot.size()) {
            const int slot = icom.portSlot[size_t(port)];
            infoMenu.AppendInfoLine(Text(4398, icom.FrameOfSlot(slot) + 1));
            infoMenu.AppendInfoLine(Text(4399, icom.SlotInFrame(slot) + 1));
        }
        AppendPopup(ResourceText(4187), infoMenu);
        AppendSeparator();
    }
    AppendNavigationItems(kind, kNavNoAlphaViews, navigationMenu);
    AppendPopup(ResourceText(4192), navigationMenu);
    AppendChanges(4289);
}
