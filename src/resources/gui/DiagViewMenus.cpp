/*
 * Chooses the menu items of the diagnostic views from the owner's page, selection and detail box,
 * together with the intercom's capabilities and the user's preferences. Each BuildMenu reads that
 * state afresh and appends through the shared CDiagListMenu helpers, which hold the conditions for
 * firmware and LUMO items. Two ways of counting meet here: row keys and ports start at 0, while
 * ItemNumber and the document's card slots start at 1.
 */
#include "resources/gui/DiagViewMenus.h"

#include <algorithm>
#include <climits>

#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "model/MEROeditDoc.h"
#include "resources/ResourceStrings.h"
#include "ui/gui/ListView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kCapLUMOCards = 63;
constexpr int kCapLUMOCardSlots = 65;
constexpr int kCapTrunkPortStatus = 80;

// The page of the multi-page views that lists card slots, and the one that
// lists ports.
constexpr int kPageCards = 1;
constexpr int kPagePorts = 2;

// LUMO channel settings A: the device a channel talks to.
constexpr int kChannelLUMO1 = 1;
constexpr int kChannelLUMOIO = 2;

bool AllowsFirmwareDownload() { return CurrentPreferences().advanced.AllowFirmwareDownload; }

// The document's card slot (1-based) of a port; 0 when the port is off the table.
int CardSlotOfPort(int port)
{
    const CIntercom& icom = CIntercom::Current();
    // The negative test must come before the cast, which would turn -1 into a huge index. A
    // portSlot entry of 2 gives card slot 3.
    return port >= 0 && size_t(port) < icom.portSlot.size() ? icom.portSlot[size_t(port)] + 1 : 0;
}

int PanelIdOfPort(int port)
{
    const CIntercom& icom = CIntercom::Current();
    // Where isVirn is set, channels repeat every eight ports, so port 13 is channel 5. Otherwise
    // the intercom works out the channel.
    return icom.isVirn ? port % 8 : icom.ChannelOfPort(port);
}

// Page 1 of an intercom with LUMO card slots lets the firmware download
// reach only LUMO cards: every selected card slot must hold one.
bool FirmwareDownloadAllowed(const DiagMenuOwner& owner)
{
    const CIntercom& icom = CIntercom::Current();
    const std::vector<int> rows = owner.SelectedRowKeys();
    // Outside this one case the download is not restricted, and an empty selection does not hide
    // it either.
    if (owner.CurrentPage() != kPageCards || !icom.HasCapability(kCapLUMOCardSlots) ||
        !icom.HasCapability(kCapLUMOCards) || rows.empty())
        return true;
    const CMEROeditDoc& doc = owner.Document();
    // Row key 4 stands for card slot 5. A single selected slot without a LUMO card is enough to
    // drop the item.
    return std::all_of(rows.begin(), rows.end(), [&doc](int row) { return doc.IsLUMOSlot(row + 1); });
}

} // namespace

// Gives the one kind all the ports share. Setting A of 1 counts only when setting B is 0, while 2
// counts alone. Ports with A values 1 and 1 (B 0) give LUMO1, but 1 and 2 give None, as does any
// port that is not on a LUMO card.
LUMOChannelKind TestLUMOChannels(const CMEROeditDoc& doc, const std::vector<int>& ports)
{
    int common = 0;
    for (int port : ports) {
        const int slot = CardSlotOfPort(port);
        if (!doc.IsLUMOSlot(slot))
            return LUMOChannelKind::None;
        const int channel = PanelIdOfPort(port);
        const int a = doc.GetLUMOChannelSettingA(slot, channel);
        const bool lumo = a == kChannelLUMOIO || (a == kChannelLUMO1 && doc.GetLUMOChannelSettingB(slot, channel) == 0);
        // A common value of 0 means no port has been accepted yet, so the first one sets the kind
        // for the rest. An empty list leaves it 0 and ends as None.
        if (!lumo || (common != 0 && a != common))
            return LUMOChannelKind::None;
        common = a;
    }
    return common == kChannelLUMO1 ? LUMOChannelKind::LUMO1
           : common == kChannelLUMOIO ? LUMOChannelKind::LUMOIO
                                      : LUMOChannelKind::None;
}

void CDiagListMenu::AppendPortInfo()
{
    // The lines must be in changesMenu before it is appended, because AppendPopup copies it.
    // ItemNumber less one is the zero-based port.
    AppendPortCardLines(changesMenu, ItemNumber() - 1);
    AppendPopup(ResourceText(4187), changesMenu);
}

void CDiagListMenu::AppendFirmwareDownload()
{
    if (FirmwareDownloadAllowed(m_diag))
        AppendItem(ResourceText(4286), DiagMenuCmd::kDownloadFirmware);
}

bool CDiagListMenu::IsOneLUMOCardRow() const
{
    return OneSelected() && m_diag.CurrentPage() == kPageCards && CIntercom::Current().HasCapability(kCapLUMOCards) &&
           m_diag.Document().IsLUMOSlot(ItemNumber());
}

void CDiagListMenu::AppendLUMOCardItems()
{
    AppendItem(ResourceText(4984), DiagMenuCmd::kLUMOConfiguration);
    AppendItem(ResourceText(5036), DiagMenuCmd::kLUMOConnectionStatus);
}

void CStatusViewMenu::BuildMenu()
{
    CreatePopup();
    changesMenu.CreatePopup();
    const CIntercom& icom = CIntercom::Current();
    const int page = m_diag.CurrentPage();
    if (OneSelected() && page == kPagePorts) {
        AppendPortInfo();
        AppendSeparator();
    }
    AppendItem(ResourceText(4285), DiagMenuCmd::kClearErrors);
    // Pages of other devices than cards and ports take no firmware.
    static constexpr int kNoDownloadPages[] = {3, 5, 8, 9, 10, 12};
    if (AllowsFirmwareDownload() && std::find(std::begin(kNoDownloadPages), std::end(kNoDownloadPages), page) ==
                                        std::end(kNoDownloadPages)) {
        AppendFirmwareDownload();
        const std::vector<int> rows = m_diag.SelectedRowKeys();
        // On this view the LUMO download is offered beside the firmware download, and LUMOIO does
        // not depend on the AllowLUMOIODownload preference.
        if (page == kPagePorts && icom.HasCapability(kCapLUMOCards) && !rows.empty())
            AppendLUMODownload(TestLUMOChannels(m_diag.Document(), rows), true);
    }
    if (icom.HasCapability(kCapTrunkPortStatus) && page == kPagePorts && m_diag.IsDetailBoxTicked()) {
        AppendSeparator();
        AppendItem(ResourceText(5307), DiagMenuCmd::kRemoveTrunkPort);
    }
    if (IsOneLUMOCardRow()) {
        AppendSeparator();
        AppendLUMOCardItems();
    }
}

// allowIO holds back only LUMOIO. The kind None appends nothing.
void CDiagListMenu::AppendLUMODownload(LUMOChannelKind kind, bool allowIO)
{
    if (kind == LUMOChannelKind::LUMO1)
        AppendItem(ResourceText(4968), DiagMenuCmd::kDownloadLUMO1);
    else if (kind == LUMOChannelKind::LUMOIO && allowIO)
        AppendItem(ResourceText(5180), DiagMenuCmd::kDownloadLUMOIO);
}

void CVersionViewMenu::BuildMenu()
{
    CreatePopup();
    changesMenu.CreatePopup();
    const int page = m_diag.CurrentPage();
    if (OneSelected() && page == kPagePorts)
        AppendPortInfo();
    // A group is set off from an earlier one only when both have items.
    if (AllowsFirmwareDownload()) {
        // The group is a scratch menu of the same class, used only for its append helpers; its
        // BuildMenu is not called. Collecting the items first shows whether any passed their
        // conditions before a separator is placed.
        CVersionViewMenu group(m_diag);
        // Here the LUMO download replaces the firmware download instead of joining it, so channels
        // of mixed kinds leave the group empty.
        if (page == kPagePorts && m_diag.IsDetailBoxTicked() && CIntercom::Current().HasCapability(kCapLUMOCards))
            group.AppendLUMODownload(TestLUMOChannels(m_diag.Document(), m_diag.SelectedRowKeys()),
                                     CurrentPreferences().advanced.AllowLUMOIODownload);
        else
            group.AppendFirmwareDownload();
        AppendGroup(group);
    }
    if (IsOneLUMOCardRow()) {
        CVersionViewMenu group(m_diag);
        group.AppendLUMOCardItems();
        AppendGroup(group);
    }
}

// Carries over only text and id. That is enough for plain commands, which are all the groups here
// hold; check marks, greying, popups and separators would be lost.
void CDiagListMenu::AppendGroup(const CContextMenu& group)
{
    if (group.IsEmpty())
        return;
    if (!IsEmpty())
        AppendSeparator();
    for (const ContextMenuItem& item : group.Items())
        AppendItem(item.text, item.id);
}

void CKLBViewMenu::BuildMenu()
{
    // Returning before CreatePopup leaves HasPopup false, so no menu is shown rather than an empty
    // one.
    if (!AllowsFirmwareDownload())
        return;
    CreatePopup();
    AppendItem(ResourceText(4286), DiagMenuCmd::kDownloadFirmware);
}

void CTrunkInspectViewMenu::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    // Matrix 0 marks the row as a local item, so its description line is added too.
    AppendItemInfoLines(m_owner.Document(), infoMenu, 4179, 4180, 0, ItemNumber(), 0);
    AppendPopup(ResourceText(4187), infoMenu);
    AppendSeparator();
    AppendItem(ResourceText(4156), ListViewCmd::kGoKeypanels);
    AppendItem(ResourceText(4207), ListViewCmd::kGoXptView);
}

// The assignment must be set before this runs. It supplies kind, number and matrix, so the
// description line appears only when its intercom is 0. The two commands differ from those of the
// trunk inspect menu, though their texts are the same.
void CTrunkPortMenu::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    AppendItemInfoLines(m_doc, infoMenu, 4179, 4180, assignment.assnClass, assignment.number, assignment.intercom);
    AppendPopup(ResourceText(4187), infoMenu);
    AppendSeparator();
    AppendItem(ResourceText(4156), DiagMenuCmd::kTrunkPortKeypanel);
    AppendItem(ResourceText(4207), DiagMenuCmd::kTrunkPortXptView);
}

std::vector<int> MultiListMenuOwner::SelectedRowKeys() const
{
    std::vector<int> keys;
    // Without a list the selection counts as empty. INT_MAX lifts the limit on how many rows are
    // returned, and each row is then turned into its key.
    if (m_rows)
        for (int row : m_rows->GetSelectedItems(INT_MAX))
            keys.push_back(m_rows->GetRowKey(row));
    return keys;
}
