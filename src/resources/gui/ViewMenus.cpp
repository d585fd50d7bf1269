/*
 * Builds the right-click menus of the list and item views of an intercom configuration. A menu
 * asks a ContextMenuOwner about selection, current row and control texts, reads records and names
 * through the const document that owner hands out, and takes model limits from the current
 * CIntercom. BuildMenu fills the sub-popups, which are members of the menu, and attaches them in
 * display order; items carry just a command number, and carrying it out is left to whoever
 * receives it. The shared helpers of CListViewMenu and CItemViewMenu depend on the selection
 * count, so they and the BuildMenu bodies must agree on who adds separators and who attaches a
 * popup.
 */
#include "resources/gui/ViewMenus.h"

#include <climits>

#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "icom/XptGainTable.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "resources/DigitalInput.h"
#include "resources/IFB.h"
#include "resources/ISO.h"
#include "resources/Relay.h"
#include "resources/UPLStatement.h"

#include "icom/Intercom.h"
#include "platform/TextFormat.h"
#include "resources/ResourceStrings.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ItemView.h"
#include "ui/gui/ListView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// The list of the tab or pane now current. The callers below treat null as "no list" and answer
// with zero, -1 or an empty text.
CZunListCtrl* CurrentList(CListView& view) { return view.GetListCtrl(view.CurrentListIndex()); }

// Puts one number into a resource text. Callers pass the number as it should be read, so
// zero-based values are raised by one first.
std::string Text(int id, int value) { return FormatText(ResourceText(id), {std::to_string(value)}); }

} // namespace

// ---------------------------------------------------------------- owner over a list view

const CMEROeditDoc& ListViewMenuOwner::Document() const { return m_view.Document(); }
int ListViewMenuOwner::ViewItemKind() const { return m_view.GetViewItemKind(); }

// Counts by fetching the selected rows, with INT_MAX so that the fetch sets no practical limit.
// The menus tell none, one and several rows apart by this number.
int ListViewMenuOwner::SelectedRowCount() const
{
    CZunListCtrl* list = CurrentList(m_view);
    return list ? int(list->GetSelectedItems(INT_MAX).size()) : 0;
}

// Returns the key stored with the row, not its position in the list. Without a list the answer is
// -1, which ItemNumber turns into item 1 and SelectedMember into 0.
int ListViewMenuOwner::CurrentRowKey() const
{
    CZunListCtrl* list = CurrentList(m_view);
    return list ? list->GetCurrentRowKey() : -1;
}

// Cells are read by row position, so this uses GetCurrentItem and not the key from CurrentRowKey.
// No list or no current row gives an empty text, which the search and quote items then show as an
// empty name.
std::string ListViewMenuOwner::CurrentRowText(int column) const
{
    CZunListCtrl* list = CurrentList(m_view);
    const int row = list ? list->GetCurrentItem() : -1;
    return row >= 0 ? list->GetCellText(row, column) : std::string();
}

bool ListViewMenuOwner::ShowsInputAlphas() const { return m_view.ShowsInputAlphas(); }

// Asks the view itself by its private message; any nonzero answer counts as yes. The "&Changes"
// popup of most menus depends on it.
bool ListViewMenuOwner::HasUnsentChanges() const
{
    return m_view.OnPrivateMessage(ListViewMsg::kHasChanges, 0, 0) != 0;
}

// The same view is kept twice, as a CListView in the base and as a CItemView here. Both are plain
// references, so the view must outlive this owner.
ItemViewMenuOwner::ItemViewMenuOwner(CItemView& view) : ListViewMenuOwner(view), m_itemView(view) {}

int ItemViewMenuOwner::BrowsedItem() const { return m_itemView.BrowsedItem(); }

// List 0 is the first list; the crosspoint table keeps there the ports the
// browsed port listens to.
bool ItemViewMenuOwner::CurrentListIsFirst() const { return m_itemView.CurrentListIndex() == 0; }

// ---------------------------------------------------------------- list view menus

int CListViewMenu::ItemNumber() const
{
    // Keys are zero-based and items one-based: key 4 gives item 5. Key -1 gives item 1, so a
    // caller cannot tell "no current row" from the first item.
    const int key = m_owner.CurrentRowKey();
    return key >= 0 ? key + 1 : 1;
}

void CListViewMenu::AppendChanges(int textId)
{
    // Without unsent changes nothing is appended at all, in contrast to the greyed popup that some
    // item views show.
    if (!m_owner.HasUnsentChanges())
        return;
    changesMenu.AppendItem(ResourceText(textId), 32875);
    AppendPopup(ResourceText(4193), changesMenu);
}

void CListViewMenu::AppendResourcePopups(CContextMenu& info, CContextMenu& scroll, int changesTextId,
                                         int searchTextId)
{
    // Attaches what the caller has already filled. The changes popup may be left out, while the
    // search popup is attached every time, since its one item does not depend on the view's state.
    AppendPopup(ResourceText(4187), info);
    AppendSeparator();
    AppendPopup(ResourceText(4265), scroll);
    AppendSeparator();
    AppendPopup(ResourceText(4192), navigationMenu);
    AppendChanges(changesTextId);
    searchMenu.AppendItem(ResourceText(searchTextId), 20044);
    AppendPopup(ResourceText(4194), searchMenu);
}

void CListViewMenu::AppendInputAlphaToggle()
{
    // Offers the opposite of what is shown: 4970 with 20066 while input alphas are visible,
    // otherwise 4969 with 20065. CItemViewMenu has its own copy with the same numbers, so change
    // both together.
    if (!CIntercom::Current().UsesInputAlphas())
        return;
    AppendSeparator();
    if (m_owner.ShowsInputAlphas())
        AppendItem(ResourceText(4970), 20066);
    else
        AppendItem(ResourceText(4969), 20065);
}

void AppendPortCardLines(CContextMenu& menu, int port)
{
    // The port is zero-based here, and each line adds one for display. In the slotless family port
    // 10 gives 10 % 8 = 2 and is shown as panel 3.
    const CIntercom& icom = CIntercom::Current();
    // The slotless family numbers its panels by eight per card.
    const int panelId = icom.isVirn ? port % 8 : icom.ChannelOfPort(port);
    menu.AppendInfoLine(Text(4397, panelId + 1));
    // The sign is tested before the cast, because a negative port would become a huge size_t. A
    // port without an entry in portSlot gets the panel line alone.
    if (!icom.isVirn && port >= 0 && size_t(port) < icom.portSlot.size()) {
        const int slot = icom.portSlot[size_t(port)];
        menu.AppendInfoLine(Text(4398, icom.FrameOfSlot(slot) + 1));
        menu.AppendInfoLine(Text(4399, icom.SlotInFrame(slot) + 1));
    }
}

void CAlphaViewMenu::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    navigationMenu.CreatePopup();
    changesMenu.CreatePopup();
    const int kind = m_owner.ViewItemKind();
    // Kind 0 is the port kind, the one with a card position. The selection count decides whether
    // the lines appear, but the port comes from the current row; ItemNumber is one-based, hence
    // the minus one.
    if (m_owner.SelectedRowCount() == 1 && kind == 0) {
        AppendPortCardLines(infoMenu, ItemNumber() - 1);
        AppendPopup(ResourceText(4187), infoMenu);
        AppendSeparator();
    }
    // The navigation popup is filled from the view's own kind, so one menu class serves the alphas
    // of different kinds.
    AppendNavigationItems(kind, kNavNoAlphaViews, navigationMenu);
    AppendPopup(ResourceText(4192), navigationMenu);
    AppendChanges(4289);
}

// ---------------------------------------------------------------- list view menus of records

namespace {

constexpr int kMenuDimGainSize = 8;

template <class T>
const T* Record(const CMEROeditDoc& doc, int kind, int number)
{
    // Looks the record up by kind and number. The result is null when nothing is found, and also
    // when the found item is not a T, because dynamic_cast yields null in both cases. Callers must
    // test it before use.
    CResSpec spec;
    spec.kind = kind;
    spec.number = number;
    return dynamic_cast<const T*>(doc.FindItem(spec));
}

// A port's lines in sub, shown as a popup of menu; greyed without a port.
void AppendPortPopup(const CMEROeditDoc& doc, CContextMenu& menu, CContextMenu& sub, int popupTextId, int labelId,
                     int port)
{
    // Port numbers in records are one-based, and 0 stands for no port. The popup's title then
    // still appears, greyed, and sub stays unused.
    if (port == 0) {
        menu.AppendGreyedPopup(ResourceText(popupTextId));
        return;
    }
    sub.CreatePopup();
    AppendItemInfoLines(doc, sub, labelId, 4180, 0, port, 0);
    menu.AppendPopup(ResourceText(popupTextId), sub);
}

// A shown text (a row's cell, a stored text through DisplayCodePageText)
// for a menu item: trailing blanks cut, "&" doubled.
std::string TrimmedEscaped(std::string text)
{
    // The emptiness test comes first because back() on an empty string is undefined; a text of
    // blanks alone ends up empty. "Cam & 1  " becomes "Cam && 1", which a menu draws with a single
    // "&" instead of taking it as a shortcut mark.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return EscapeAmpersands(DisplaySafeText(text));
}

} // namespace

void CIFBViewMenu::BuildMenu()
{
    const CMEROeditDoc& doc = m_owner.Document();
    const int number = ItemNumber();
    // The record is looked up before CreatePopup, so an early return leaves no half-built menu
    // behind.
    const CIFB* ifb = Record<CIFB>(doc, ItemKind::IFB, number);
    if (!ifb)
        return; // an IFB beyond the count: no menu
    CreatePopup();
    // Each view once: the IFB views other than this one, whatever the
    // capabilities (a second pass would list them twice and this view too).
    AppendNavigationItems(ItemKind::IFB, 32776, navigationMenu);

    infoMenu.CreatePopup();
    AppendItemInfoLines(doc, infoMenu, 4401, 4180, ItemKind::IFB, number, 0);
    // Each port gets a popup of its own inside the info popup, backed by a separate member menu.
    // One menu object could not hold the lines of three ports.
    AppendPortPopup(doc, infoMenu, inputMenu, 4260, 4409, ifb->inputPort);
    AppendPortPopup(doc, infoMenu, outputMenu, 4618, 4409, ifb->outputPort);
    AppendPortPopup(doc, infoMenu, listenMenu, 4261, 4409, ifb->listenSourcePort);
    infoMenu.AppendSeparator();
    CSystemAlpha gain;
    // The dim level is stored as a gain value; the table turns it into the text that users see in
    // gain lists.
    CXptGainTable::Current().GetGainAlpha(ifb->dimLevel, gain);
    infoMenu.AppendInfoLine(FormatText(ResourceText(4266), {DisplayCodePageText(gain.GetText(kMenuDimGainSize, 0))}));

    // The scroll and navigation popups have to be filled by the time AppendResourcePopups attaches
    // them; that helper fills just the changes and search popups.
    scrollMenu.CreatePopup();
    AppendScrollItemsOf(doc, scrollMenu, ItemKind::IFB, number);
    AppendResourcePopups(infoMenu, scrollMenu, 4263, 4264);
}

void CGPIOutputViewMenu::BuildMenu()
{
    const CMEROeditDoc& doc = m_owner.Document();
    const int number = ItemNumber();
    const CRelay* relay = Record<CRelay>(doc, ItemKind::GPIOutput, number);
    // As in the IFB menu, the null test stands before CreatePopup and before the record's fields
    // are read.
    if (!relay)
        return; // a GPI output beyond the count: no menu
    CreatePopup();
    infoMenu.CreatePopup();
    AppendItemInfoLines(doc, infoMenu, 4403, 4180, ItemKind::GPIOutput, number, 0);
    infoMenu.AppendSeparator();
    // A relay input has two ways of naming no single port, 0 and kAnyPort. Both are passed on as
    // 0, so both show the greyed popup; without the mapping kAnyPort would be looked up as a port
    // number.
    AppendPortPopup(doc, infoMenu, inputMenu, 4617, 4409, relay->input == CRelay::kAnyPort ? 0 : int(relay->input));
    AppendPortPopup(doc, infoMenu, outputMenu, 4618, 4409, int(relay->output));
    scrollMenu.CreatePopup();
    AppendScrollItemsOf(doc, scrollMenu, ItemKind::GPIOutput, number);
    AppendNavigationItems(ItemKind::GPIOutput, 32778, navigationMenu);
    AppendResourcePopups(infoMenu, scrollMenu, 4267, 4268);
}

void CISOViewMenu::BuildMenu()
{
    const CMEROeditDoc& doc = m_owner.Document();
    const int number = ItemNumber();
    const CISO* iso = Record<CISO>(doc, ItemKind::ISO, number);
    // Same rule as for IFBs: no record, no menu.
    if (!iso)
        return; // an ISO beyond the count: no menu
    CreatePopup();
    infoMenu.CreatePopup();
    AppendItemInfoLines(doc, infoMenu, 4402, 4180, ItemKind::ISO, number, 0);
    infoMenu.AppendSeparator();
    // An ISO shows its output port alone; the info and scroll lines come from the common helpers,
    // given the ISO kind and number.
    AppendPortPopup(doc, infoMenu, outputMenu, 4618, 4409, iso->outputPort);
    scrollMenu.CreatePopup();
    AppendScrollItemsOf(doc, scrollMenu, ItemKind::ISO, number);
    AppendNavigationItems(ItemKind::ISO, 32779, navigationMenu);
    AppendResourcePopups(infoMenu, scrollMenu, 4269, 4270);
}

void CUPLResourceViewMenu::BuildMenu()
{
    // No record is read here, so unlike the IFB, GPI output and ISO menus this one has no early
    // return and is built for any item number.
    CreatePopup();
    const CMEROeditDoc& doc = m_owner.Document();
    const int number = ItemNumber();
    infoMenu.CreatePopup();
    AppendItemInfoLines(doc, infoMenu, 4430, 4180, ItemKind::UPLResource, number, 0);
    scrollMenu.CreatePopup();
    AppendScrollItemsOf(doc, scrollMenu, ItemKind::UPLResource, number);
    AppendNavigationItems(ItemKind::UPLResource, 32893, navigationMenu);
    AppendResourcePopups(infoMenu, scrollMenu, 4283, 4284);
}

// Differs from the record menus above in that a missing record does not suppress the menu; it is
// shown like an input without a port. There is no scroll or search popup, so the popups are
// attached here and not through AppendResourcePopups.
void CGPIInputViewMenu::BuildMenu()
{
    CreatePopup();
    const CMEROeditDoc& doc = m_owner.Document();
    const int number = ItemNumber();
    infoMenu.CreatePopup();
    AppendItemInfoLines(doc, infoMenu, 4406, 4180, ItemKind::GPIInput, number, 0);
    infoMenu.AppendSeparator();
    const CDigitalInput* input = Record<CDigitalInput>(doc, ItemKind::GPIInput, number);
    // Port 0 means that the input is assigned to nothing. Then label 4499 stands alone, and the
    // key number and key type lines, which describe a key on that port, are left out.
    if (input && input->port != 0) {
        AppendItemInfoLines(doc, infoMenu, 4499, 4180, 0, input->port, 0);
        infoMenu.AppendInfoLine(Text(4272, input->keyNumber));
        // Key types 1 and 2 have texts of their own; every other value, 0 included, falls to 4275.
        infoMenu.AppendInfoLine(ResourceText(input->keyType == 1 ? 4273 : input->keyType == 2 ? 4274 : 4275));
    } else {
        infoMenu.AppendInfoLine(ResourceText(4499));
    }
    AppendPopup(ResourceText(4187), infoMenu);
    AppendSeparator();
    AppendNavigationItems(ItemKind::GPIInput, 32780, navigationMenu);
    AppendPopup(ResourceText(4192), navigationMenu);
    AppendChanges(4271);
    AppendInputAlphaToggle();
}

void CUPLStatementViewMenu::BuildMenu()
{
    CreatePopup();
    const CMEROeditDoc& doc = m_owner.Document();
    const int number = ItemNumber();
    infoMenu.CreatePopup();
    infoMenu.AppendInfoLine(Text(4279, number));
    // Starts empty, so the line still appears, with nothing quoted, if no text is delivered for
    // this statement.
    std::string comment;
    doc.GetUPLStatementText(number, comment);
    // The stored text is user input and may contain "&", which has to be doubled to show up in a
    // menu line.
    infoMenu.AppendInfoLine(FormatText(ResourceText(4280), {EscapeAmpersands(DisplayCodePageText(comment))}));
    // The number is checked against 1 to the model's maximum before the bit is asked for; && keeps
    // IsUPLStatementBitSetB from being called with a number outside that range. Such a number
    // reads as 4278.
    const bool inRange = number >= 1 && number <= CIntercom::Current().GetMaxCount(ItemKind::UPLStatement);
    infoMenu.AppendInfoLine(ResourceText(inRange && doc.IsUPLStatementBitSetB(number) ? 4277 : 4278));
    AppendPopup(ResourceText(4187), infoMenu);
    AppendSeparator();
    // A missing statement is treated as not enabled. The caption changes with the state but
    // command 20057 does not, so the receiver has to work out the new state itself.
    const CUPLStatement* statement = Record<CUPLStatement>(doc, ItemKind::UPLStatement, number);
    AppendItem(ResourceText(statement && statement->IsEnabled() ? 4281 : 4282), 20057);
    AppendSeparator();
    // Statements use the navigation of the UPL resource kind, with 32892 marking the statement
    // view as the current one.
    AppendNavigationItems(ItemKind::UPLResource, 32892, navigationMenu);
    AppendPopup(ResourceText(4192), navigationMenu);
    AppendChanges(4276);
}

// ---------------------------------------------------------------- item view menus

void CItemViewMenu::AppendSelectedLines(int labelId, int kind)
{
    // SelectedMember describes a single row, so with none or several selected neither the lines
    // nor their separator are added.
    if (!OneRow())
        return;
    infoMenu.AppendSeparator();
    AppendItemInfoLines(m_owner.Document(), infoMenu, labelId, 4180, kind, m_owner.SelectedMember(), 0);
}

void CItemViewMenu::AppendSelection()
{
    // The three commands are set before BuildMenu so that the popup's items can carry them. They
    // act on the row selection and are distinct from the membership commands that AppendMembership
    // gives to the same menu class.
    selectionMenu.allCommand = 1428;
    selectionMenu.noneCommand = 1429;
    selectionMenu.invertCommand = 1430;
    selectionMenu.BuildMenu();
    AppendSeparator();
    AppendPopup(ResourceText(4226), selectionMenu);
}

// Adds its own leading separator, so a caller must not put one in front. Views that need extra
// navigation items build the popup themselves, because this helper attaches it at once.
void CItemViewMenu::AppendNavigation(int kind, int current, int memberKind)
{
    navigationMenu.CreatePopup();
    AppendNavigationItems(kind, current, navigationMenu);
    // The test is for negative, not for zero: kind 0 is the port kind and a valid member kind.
    // Most membership views pass 0 here to list the port views after their own.
    if (memberKind >= 0) {
        navigationMenu.AppendSeparator();
        AppendNavigationItems(memberKind, 0, navigationMenu);
    }
    AppendSeparator();
    AppendPopup(ResourceText(4192), navigationMenu);
}

// Has two modes. By default the popup exists just while there are unsent changes; with
// greyedOutsideOnline it is present regardless of them and the application mode decides whether it
// can be opened.
void CItemViewMenu::AppendChanges(int textId, bool greyedOutsideOnline)
{
    constexpr int kOnline = 0;
    changesMenu.CreatePopup();
    if (greyedOutsideOnline) {
        changesMenu.AppendItem(ResourceText(textId), 32875);
        // Mode 0 is online. HasUnsentChanges is not asked on this path, so an online view offers
        // the item even with nothing changed.
        if (CurrentListViewFrame().AppMode() == kOnline)
            AppendPopup(ResourceText(4193), changesMenu);
        else
            AppendGreyedPopup(ResourceText(4193));
        return;
    }
    if (!m_owner.HasUnsentChanges())
        return;
    changesMenu.AppendItem(ResourceText(textId), 32875);
    AppendPopup(ResourceText(4193), changesMenu);
}

std::string CItemViewMenu::RowSearchText(int column) const
{
    // Column 1 is the default; the assignment group view passes 0 instead. The cell text is
    // trimmed and escaped because it becomes part of a menu caption.
    return FormatText(ResourceText(4228), {TrimmedEscaped(m_owner.CurrentRowText(column))});
}

std::string CItemViewMenu::BrowsedSearchText(int kind) const
{
    // Stays empty if the browsed item has no alpha object; the caption is then built around an
    // empty name, and not dropped.
    std::string alpha;
    if (const CSystemAlpha* object = m_owner.Document().FindAlphaObject(kind, Browsed(), 0, 0))
        alpha = DisplayCodePageText(object->GetText(CIntercom::Current().GetAlphaSize(), 0));
    return FormatText(ResourceText(4229), {TrimmedEscaped(alpha)});
}

void CItemViewMenu::AppendCrosspointSearch()
{
    if (OneRow()) {
        searchMenu.AppendItem(RowSearchText(), 20044);
        // Searching for the browsed port again is offered only when the row names another one.
        const std::string row = TrimmedEscaped(m_owner.CurrentRowText(1));
        // Both names go through the same trimming and escaping before they are compared, so
        // padding in a stored alpha does not make equal names look different. The comparison is by
        // name and not by port number.
        std::string browsed;
        if (const CSystemAlpha* alpha = m_owner.Document().FindAlphaObject(0, Browsed(), 0, 0))
            browsed = TrimmedEscaped(DisplayCodePageText(alpha->GetText(CIntercom::Current().GetAlphaSize(), 0)));
        if (row != browsed)
            searchMenu.AppendItem(BrowsedSearchText(0), 20045);
    }
    // The popup is attached even without one selected row, when it has no items.
    AppendSearch(true);
}

void CItemViewMenu::AppendMemberSearch(int kind)
{
    // The row search needs one selected row, the search for the browsed item does not. With
    // several rows the popup therefore holds a single item.
    if (OneRow())
        searchMenu.AppendItem(RowSearchText(), 20044);
    searchMenu.AppendItem(BrowsedSearchText(kind), 20045);
    AppendSearch(true);
}

void CItemViewMenu::AppendInfoPopup()
{
    AppendPopup(ResourceText(4187), infoMenu);
    // AppendMembership, which follows, adds nothing when no row is selected, and AppendSelection
    // brings its own separator. An unconditional separator here would give two in a row.
    if (OneRow() || SeveralRows())
        AppendSeparator();
}

void CItemViewMenu::AppendSearch(bool always)
{
    // The emptiness of searchMenu decides, so callers must add their items before calling this.
    // With always set, the popup is attached in any case.
    if (searchMenu.IsEmpty() && !always)
        return;
    searchMenu.CreatePopup();
    AppendPopup(ResourceText(4194), searchMenu);
}

void CItemViewMenu::AppendPortSearch(bool offered)
{
    // When the search is not offered, the popup stays empty and AppendSearch(false) leaves it out
    // of the menu.
    if (offered)
        searchMenu.AppendItem(ResourceText(4236), 20044);
    AppendSearch(false);
}

void CItemViewMenu::AppendInputAlphaToggle()
{
    // Counterpart of CListViewMenu::AppendInputAlphaToggle for item views, with the same texts and
    // commands.
    if (!CIntercom::Current().UsesInputAlphas())
        return;
    AppendSeparator();
    if (m_owner.ShowsInputAlphas())
        AppendItem(ResourceText(4970), 20066);
    else
        AppendItem(ResourceText(4969), 20065);
}

void CItemViewMenu::AppendMembership(int oneTextId, int severalTextId, CMemberSelMenu& popup, int set,
                                     int addCommand, int removeCommand, int invertCommand)
{
    // One row gets a direct toggle: a member is offered the remove command and a non-member the
    // add command, with the state passed along as the item's flag. Several rows may be in mixed
    // states, so they get a popup with add, remove and invert. No selection adds nothing.
    if (OneRow()) {
        const bool member = m_owner.IsSelectedMember(set);
        AppendItem(ResourceText(oneTextId), member ? removeCommand : addCommand, member);
    } else if (SeveralRows()) {
        popup.allCommand = addCommand;
        popup.noneCommand = removeCommand;
        popup.invertCommand = invertCommand;
        popup.BuildMenu();
        AppendPopup(ResourceText(severalTextId), popup);
    }
}

void CSLViewMenu::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    // The info popup starts with the browsed list and its member count; AppendSelectedLines then
    // adds the selected port, if there is one.
    AppendItemInfoLines(m_owner.Document(), infoMenu, 4404, 4180, ItemKind::SpecialList, Browsed(), 0);
    infoMenu.AppendInfoLine(Text(4230, m_owner.MemberCount(0)));
    AppendSelectedLines();
    AppendInfoPopup();
    AppendMembership(4231, 4232, membersMenu, 0, 1496, 1497, 20025);
    AppendSelection();
    // Member kind 0 adds the port views below those of the special list, since the members here
    // are ports.
    AppendNavigation(ItemKind::SpecialList, 32777, 0);
    AppendChanges(4233);
    AppendMemberSearch(ItemKind::SpecialList);
    AppendInputAlphaToggle();
}

void CPLViewMenuSingle::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    AppendItemInfoLines(m_owner.Document(), infoMenu, 4405, 4180, ItemKind::PartyLine, Browsed(), 0);
    // A party line has two sets of members. Set 0 holds the talkers and set 1 the listeners, here
    // and in the AppendMembership calls below.
    infoMenu.AppendInfoLine(Text(4287, m_owner.MemberCount(0)));
    infoMenu.AppendInfoLine(Text(4288, m_owner.MemberCount(1)));
    AppendSelectedLines();
    AppendInfoPopup();
    // Each set has its own command triple and its own popup object; sharing either would make a
    // click on listeners act on talkers.
    AppendMembership(4222, 4224, talkersMenu, 0, 1496, 1497, 20025);
    AppendMembership(4223, 4225, listenersMenu, 1, 1498, 1499, 20026);
    AppendSelection();
    AppendNavigation(ItemKind::PartyLine, 32775, 0);
    AppendChanges(4227);
    AppendMemberSearch(ItemKind::PartyLine);
    AppendInputAlphaToggle();
}

void CDIMViewMenu::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    AppendItemInfoLines(m_owner.Document(), infoMenu, 4407, 4180, ItemKind::InterPanelDim, Browsed(), 0);
    infoMenu.AppendInfoLine(Text(4230, m_owner.MemberCount(0)));
    AppendSelectedLines();
    AppendInfoPopup();
    AppendMembership(4231, 4232, membersMenu, 0, 1496, 1497, 20025);
    AppendSelection();
    // Passes 0 as the current view, so no view command is named as the one already open.
    AppendNavigation(ItemKind::InterPanelDim, 0, 0);
    AppendChanges(4242);
    // This view searches for the selected port itself, not by alpha, and has no search popup
    // unless exactly one row is selected.
    AppendPortSearch(OneRow());
    AppendInputAlphaToggle();
}

void CIFBSLViewMenu::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    AppendItemInfoLines(m_owner.Document(), infoMenu, 5202, 4180, ItemKind::IFBSpecialList, Browsed(), 0);
    infoMenu.AppendInfoLine(Text(4230, m_owner.MemberCount(0)));
    // The members are IFBs, not ports, so the IFB kind goes to the selected lines here and to the
    // member navigation below. The port defaults would look up unrelated items.
    AppendSelectedLines(5229, ItemKind::IFB);
    AppendInfoPopup();
    AppendMembership(4231, 4232, membersMenu, 0, 1496, 1497, 20025);
    AppendSelection();
    AppendNavigation(ItemKind::IFBSpecialList, 32988, ItemKind::IFB);
    AppendChanges(5230);
    AppendMemberSearch(ItemKind::IFBSpecialList);
}

void CAsgnGroupViewMenu::BuildMenu()
{
    CreatePopup();
    const CMEROeditDoc& doc = m_owner.Document();
    infoMenu.CreatePopup();
    AppendItemInfoLines(doc, infoMenu, 5197, 4180, ItemKind::AssignmentGroup, Browsed(), 0);
    infoMenu.AppendInfoLine(Text(4230, m_owner.MemberCount(0)));
    // Declared outside the block because the navigation part further down needs it again. Both
    // uses stand under OneRow, so the empty value is not shown.
    KeyAssn entry = KeyAssn::Empty();
    if (OneRow()) {
        uint16_t flags = 0;
        doc.GetAsgnGroupEntry(Browsed(), m_owner.SelectedMember(), entry, flags);
        infoMenu.AppendSeparator();
        // The entry's assignment class serves as an item kind here and in the navigation, so the
        // lines and views offered follow whatever the selected key assignment points to.
        AppendItemInfoLines(doc, infoMenu, 5238, 4180, entry.assnClass, entry.number, entry.intercom);
    }
    AppendPopup(ResourceText(4187), infoMenu);
    AppendSeparator();
    // Offered whatever the selection is. It uses 1497, the command that the membership menus use
    // for removal.
    AppendItem(ResourceText(5239), 1497);
    AppendSelection();
    navigationMenu.CreatePopup();
    AppendNavigationItems(ItemKind::AssignmentGroup, 32990, navigationMenu);
    if (OneRow()) {
        navigationMenu.AppendSeparator();
        AppendNavigationItems(entry.assnClass, 0, navigationMenu);
    }
    AppendSeparator();
    AppendPopup(ResourceText(4192), navigationMenu);
    AppendChanges(5240);
    // Without one selected row this menu has no search popup at all, where the membership views
    // keep theirs.
    if (OneRow()) {
        searchMenu.AppendItem(RowSearchText(0), 20044);
        AppendSearch(false);
    }
}

void CIFBPriViewMenu::BuildMenu()
{
    const CMEROeditDoc& doc = m_owner.Document();
    // Stands before CreatePopup so that nothing is built for a row outside 1 to the port count.
    // With no row or several rows the test does not apply and the menu appears without port
    // information.
    if (OneRow() && (m_owner.SelectedMember() < 1 || m_owner.SelectedMember() > doc.GetPortCount(0)))
        return; // a priority record beyond the ports: no menu
    CreatePopup();
    if (OneRow()) {
        infoMenu.CreatePopup();
        AppendItemInfoLines(doc, infoMenu, 4221, 4180, 0, m_owner.SelectedMember(), 0);
        infoMenu.AppendInfoLine(Text(4237, doc.GetPortIFBPriority(m_owner.SelectedMember())));
        AppendPopup(ResourceText(4187), infoMenu);
        AppendSeparator();
    }
    const CIntercom& icom = CIntercom::Current();
    const int maximum = icom.maxIFBPriority;
    const int minimum = icom.minIFBPriority;
    priorityMenu.CreatePopup();
    // Lists the priorities from highest to lowest. A model whose limits are equal gets one entry,
    // captioned as the maximum, because that case is tested first.
    for (int value = maximum; value >= minimum; --value) {
        std::string text = value == maximum   ? Text(4238, value)
                           : value == minimum ? Text(4239, value)
                                              : std::to_string(value);
        // Commands count down from 1410 along with the value. With limits 1 to 3, value 3 gets
        // 1410, value 2 gets 1409 and value 1 gets 1408. Whoever handles the command must use the
        // same maximum to get the value back.
        priorityMenu.AppendItem(text, 1410 - (maximum - value));
    }
    AppendPopup(ResourceText(4234), priorityMenu);
    AppendSelection();
    AppendNavigation(ItemKind::IFB, 32808, 0);
    AppendChanges(4235);
    AppendPortSearch(OneRow());
    AppendInputAlphaToggle();
}

void CIFBAutoTableViewMenu::BuildMenu()
{
    CreatePopup();
    const CMEROeditDoc& doc = m_owner.Document();
    if (OneRow()) {
        // The key is zero-based in this table, so key 4 is port 5. The listen source table below
        // counts differently.
        const int port = m_owner.CurrentRowKey() + 1;
        const int destination = m_owner.CurrentRowValue();
        infoMenu.CreatePopup();
        AppendItemInfoLines(doc, infoMenu, 4321, 4180, 0, port, 0);
        infoMenu.AppendSeparator();
        // Destination 0 means that none is set; the port itself is then shown as the destination.
        AppendItemInfoLines(doc, infoMenu, 4304, 4180, 0, destination ? destination : port, 0);
        AppendPopup(ResourceText(4187), infoMenu);
        AppendSeparator();
    }
    // Quotes the port chosen in the view's own control, not a row, and is therefore offered
    // without regard to the selection.
    AppendItem(FormatText(ResourceText(4240), {TrimmedEscaped(m_owner.ControlText(ContextMenuOwner::Control::ChosenPort))}),
               2265);
    AppendItem(ResourceText(4246), 1551);
    AppendSelection();
    AppendNavigation(ItemKind::IFB, 32932, 0);
    AppendChanges(5547);
    AppendPortSearch(OneRow());
}

void CPGMLstnSrcViewMenu::BuildMenu()
{
    CreatePopup();
    const CMEROeditDoc& doc = m_owner.Document();
    // The key is used as the port number without adding one: row 0 is a line of its own with text
    // 5549, and key 5 is port 5. Adding one, as in the table above, would describe the wrong port.
    const int rowKey = m_owner.CurrentRowKey();
    if (OneRow()) {
        constexpr int kUnchanged = 0xFFFF;
        infoMenu.CreatePopup();
        if (rowKey <= 0)
            infoMenu.AppendInfoLine(ResourceText(5549));
        else
            AppendItemInfoLines(doc, infoMenu, 5548, 4180, 0, rowKey, 0);
        infoMenu.AppendSeparator();
        // The value has three meanings: 0xFFFF for unchanged, 0 for no source, and otherwise a
        // port number. 0xFFFF must be caught first, or it would be looked up as a port.
        const int source = m_owner.CurrentRowValue();
        if (source == kUnchanged)
            infoMenu.AppendInfoLine(ResourceText(5550));
        else if (source != 0)
            AppendItemInfoLines(doc, infoMenu, 4261, 4180, 0, source, 0);
        else
            infoMenu.AppendInfoLine(ResourceText(5551));
        AppendPopup(ResourceText(4187), infoMenu);
        AppendSeparator();
    }
    AppendItem(FormatText(ResourceText(5544), {TrimmedEscaped(m_owner.ControlText(ContextMenuOwner::Control::ChosenPort))}),
               3042);
    AppendItem(ResourceText(4219), 3040);
    AppendItem(ResourceText(5545), 3041);
    AppendSelection();
    AppendNavigation(ItemKind::IFB, 32931, 0);
    AppendChanges(5546);
    // Row 0 names no port, so there is nothing to search for even when it is the one selected row.
    AppendPortSearch(OneRow() && rowKey != 0);
}

int LeadingWholeNumber(const std::string& text)
{
    // Works by hand and stops at the first character that does not fit: " -12 dB" gives -12, "+3"
    // gives 3, and "off" or an empty text gives 0. One sign at most is taken, so "+-5" gives 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    int sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        sign = text[i++] == '-' ? -1 : 1;
    long value = 0;
    // The limit is tested before each digit, so at most seven significant digits are taken and the
    // result fits an int: "12345678" gives 1234567.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000)
        value = value * 10 + (text[i++] - '0');
    return int(sign * value);
}

namespace {

// "Set &Gain to:" and "Res&et Gain" of the gain views.
void AppendGainItems(CContextMenu& menu, const ContextMenuOwner& owner)
{
    const std::string entry = owner.ControlText(ContextMenuOwner::Control::GainEntry);
    // The number just decides whether setting is offered; the caption quotes the whole entry, so
    // "-6 dB" appears with its unit. The reset item does not depend on the entry.
    if (LeadingWholeNumber(entry) != 0)
        menu.AppendItem(FormatText(ResourceText(4243), {TrimmedEscaped(entry)}), 4960);
    menu.AppendItem(ResourceText(4244), 4959);
}

} // namespace

void CXPTVolumeViewMenu::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    // The browsed item is a port and the rows are ports as well, so the defaults of
    // AppendSelectedLines fit.
    AppendItemInfoLines(m_owner.Document(), infoMenu, 4409, 4180, 0, Browsed(), 0);
    AppendSelectedLines();
    AppendPopup(ResourceText(4187), infoMenu);
    AppendSeparator();
    // The gain items go straight into the main menu and act on the selected rows, which is why the
    // entry control is read and not the row's own gain.
    AppendGainItems(*this, m_owner);
    AppendSelection();
    AppendNavigation(0, 32872);
    AppendChanges(4245);
    AppendCrosspointSearch();
}

void CPLVolumeViewMenu::BuildMenu()
{
    CreatePopup();
    infoMenu.CreatePopup();
    AppendItemInfoLines(m_owner.Document(), infoMenu, 4409, 4180, 0, Browsed(), 0);
    // The rows are party lines of the browsed port, so the label and kind are passed explicitly;
    // the navigation below adds the party line views for the same reason.
    AppendSelectedLines(4405, ItemKind::PartyLine);
    AppendPopup(ResourceText(4187), infoMenu);
    AppendSeparator();
    AppendGainItems(*this, m_owner);
    AppendSelection();
    AppendNavigation(0, 32867, ItemKind::PartyLine);
    AppendChanges(4227);
    // Row and browsed item are of different kinds here, so both searches are offered without the
    // name comparison that AppendCrosspointSearch makes.
    if (OneRow()) {
        searchMenu.AppendItem(RowSearchText(), 20044);
        searchMenu.AppendItem(BrowsedSearchText(0), 20045);
    }
    AppendSearch(true);
}

void CXPTTableViewMenu::BuildMenu()
{
    CreatePopup();
    const CMEROeditDoc& doc = m_owner.Document();
    infoMenu.CreatePopup();
    AppendItemInfoLines(doc, infoMenu, 4409, 4180, 0, Browsed(), 0);
    AppendSelectedLines();
    if (OneRow()) {
        // The first list holds the browsed port's inputs, the second its outputs.
        const bool first = m_owner.CurrentListIsFirst();
        // The current list decides which side the browsed port is on. With port 5 browsed and port
        // 9 selected, the first list gives output 5 and input 9, the second output 9 and input 5.
        // Swapping them would report the state of the opposite crosspoint.
        const int output = first ? Browsed() : m_owner.SelectedMember();
        const int input = first ? m_owner.SelectedMember() : Browsed();
        // A released crosspoint has no state line.
        if (doc.IsXptForced(output, input))
            infoMenu.AppendInfoLine(ResourceText(4247));
        else if (doc.IsXptInhibited(output, input))
            infoMenu.AppendInfoLine(ResourceText(4248));
    }
    AppendPopup(ResourceText(4187), infoMenu);
    AppendSeparator();
    AppendItem(ResourceText(4249), 4955);
    AppendItem(ResourceText(4250), 4956);
    AppendItem(ResourceText(4251), 4957);
    constexpr int kOnline = 0;
    // Inspecting is offered online, or in other modes if the preference allows it. The selection
    // is not tested, so the row's name may be empty.
    if (CurrentListViewFrame().AppMode() == kOnline || CurrentPreferences().advanced.AllowXptInspectInFileMode) {
        std::string browsed;
        if (const CSystemAlpha* alpha = doc.FindAlphaObject(0, Browsed(), 0, 0))
            browsed = TrimmedEscaped(DisplayCodePageText(alpha->GetText(CIntercom::Current().GetAlphaSize(), 0)));
        const std::string row = TrimmedEscaped(m_owner.CurrentRowText(1));
        const bool rowFirst = m_owner.CurrentListIsFirst();
        // The names are passed as input first and output second, matching the roles worked out for
        // the state line: in the first list the row is the input.
        AppendItem(FormatText(ResourceText(4252), {rowFirst ? row : browsed, rowFirst ? browsed : row}), 4958);
    }
    AppendSelection();
    // Built here and not by AppendNavigation, because the extra item for one selected row has to
    // go in before the popup is attached.
    navigationMenu.CreatePopup();
    AppendNavigationItems(0, 32815, navigationMenu);
    if (OneRow())
        navigationMenu.AppendItem(ResourceText(4206), 20030);
    AppendSeparator();
    AppendPopup(ResourceText(4192), navigationMenu);
    AppendChanges(4245);
    AppendCrosspointSearch();
}

void CTrimViewMenu::BuildMenu()
{
    CreatePopup();
    if (OneRow()) {
        infoMenu.CreatePopup();
        AppendItemInfoLines(m_owner.Document(), infoMenu, 4221, 4180, 0, m_owner.SelectedMember(), 0);
        // Columns 2 and 3 of the current row supply the two gains as shown in the list, so a
        // change to the column order must be carried over here.
        infoMenu.AppendInfoLine(FormatText(ResourceText(4253), {DisplaySafeText(m_owner.CurrentRowText(2))}));
        infoMenu.AppendInfoLine(FormatText(ResourceText(4254), {DisplaySafeText(m_owner.CurrentRowText(3))}));
        AppendPopup(ResourceText(4187), infoMenu);
        AppendSeparator();
    }
    const std::string entry = m_owner.ControlText(ContextMenuOwner::Control::GainEntry);
    // One entry control serves both directions, so it is parsed once and decides for both popups.
    const bool offersSet = LeadingWholeNumber(entry) != 0;
    inputGainMenu.CreatePopup();
    outputGainMenu.CreatePopup();
    if (offersSet) {
        // Both captions are the same; the popup and the command tell the directions apart, 4960
        // for input and 4961 for output. The resets follow as 4959 and 4962.
        inputGainMenu.AppendItem(FormatText(ResourceText(4255), {TrimmedEscaped(entry)}), 4960);
        outputGainMenu.AppendItem(FormatText(ResourceText(4255), {TrimmedEscaped(entry)}), 4961);
    }
    inputGainMenu.AppendItem(ResourceText(4256), 4959);
    outputGainMenu.AppendItem(ResourceText(4256), 4962);
    AppendPopup(ResourceText(4257), inputGainMenu);
    AppendPopup(ResourceText(4258), outputGainMenu);
    AppendSelection();
    AppendNavigation(0, 0);
    // The second argument keeps "&Changes" in the menu and greys it outside online mode.
    AppendChanges(4259, true);
    // Here the search popup is greyed without one selected row, where AppendPortSearch would leave
    // it out. That is why it is put together by hand.
    if (OneRow())
        searchMenu.AppendItem(ResourceText(4236), 20044);
    searchMenu.CreatePopup();
    if (OneRow())
        AppendPopup(ResourceText(4194), searchMenu);
    else
        AppendGreyedPopup(ResourceText(4194));
}

void CVoxViewMenu::BuildMenu()
{
    CreatePopup();
    // Positions of the two controls at which their "set" item is not offered; they are compared
    // with ControlPosition, not with the displayed text.
    constexpr int kThresholdOff = 195;
    constexpr int kHoldTimeOff = 5;
    if (OneRow()) {
        infoMenu.CreatePopup();
        AppendItemInfoLines(m_owner.Document(), infoMenu, 4221, 4180, 0, m_owner.SelectedMember(), 0);
        AppendPopup(ResourceText(4187), infoMenu);
        AppendSeparator();
        // Set 0 stands for the enabled state in this view. The single row is offered the opposite
        // command, as in AppendMembership, but with the same caption 4282 for one row and for
        // several.
        const bool on = m_owner.IsSelectedMember(0);
        AppendItem(ResourceText(4282), on ? 1497 : 1496, on);
    } else if (SeveralRows()) {
        enableMenu.allCommand = 1496;
        enableMenu.noneCommand = 1497;
        enableMenu.invertCommand = 20025;
        enableMenu.BuildMenu();
        AppendPopup(ResourceText(4282), enableMenu);
    }
    // The two popups are filled regardless of the selection. Each has at least its reset item, so
    // neither is empty when its control stands at the off position.
    thresholdMenu.CreatePopup();
    holdTimeMenu.CreatePopup();
    if (m_owner.ControlPosition(ContextMenuOwner::Control::Threshold) != kThresholdOff)
        thresholdMenu.AppendItem(
            FormatText(ResourceText(4255), {TrimmedEscaped(m_owner.ControlText(ContextMenuOwner::Control::Threshold))}),
            2970);
    if (m_owner.ControlPosition(ContextMenuOwner::Control::HoldTime) != kHoldTimeOff)
        holdTimeMenu.AppendItem(
            FormatText(ResourceText(4255), {TrimmedEscaped(m_owner.ControlText(ContextMenuOwner::Control::HoldTime))}),
            2971);
    // 4959 and 4962 are also the input and output resets of the trim menu, so what they reset
    // depends on the view that receives them.
    thresholdMenu.AppendItem(ResourceText(4256), 4959);
    holdTimeMenu.AppendItem(ResourceText(4256), 4962);
    AppendPopup(ResourceText(5374), thresholdMenu);
    AppendPopup(ResourceText(5375), holdTimeMenu);
    AppendSelection();
    AppendNavigation(0, 0);
    // Changes and search behave as in the trim menu: present in every state, and greyed when they
    // cannot be used.
    AppendChanges(5382, true);
    if (OneRow())
        searchMenu.AppendItem(ResourceText(4236), 20044);
    searchMenu.CreatePopup();
    if (OneRow())
        AppendPopup(ResourceText(4194), searchMenu);
    else
        AppendGreyedPopup(ResourceText(4194));
}
