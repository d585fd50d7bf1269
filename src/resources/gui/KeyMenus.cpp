/*
 * Builds the context menus of a keypanel key, of the assignment palette and of a panel view's key,
 * as text and command ids; carrying a command out is left to others. Each BuildMenu reads an owner
 * object or copied state at that moment, so checks and greying hold for the time the menu was
 * built. CKeyAssnMenu refers to four sub-menus that must already be built when its own BuildMenu
 * runs, while the palette and panel menus fill sub-menus they hold as members.
 */
#include "resources/gui/KeyMenus.h"

#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "icom/XptGainTable.h"
#include "model/DocViewSupport.h"
#include "platform/TextFormat.h"
#include "resources/ResourceStrings.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"

namespace {

// The assignment class that is passed on as a flag to AppendItemInfoLines and that gets no
// Navigation sub-menu in CPanelKeyMenu.
constexpr int kSpecialFunctions = 6;
constexpr int kFirstPageNameId = 4863;
constexpr int kNamedPages = 4;
constexpr int kCapKeyState = 9;
constexpr int kOnline = 0;
constexpr int kListenVolumeAlphaSize = 8;
constexpr int kCmdSearchAssignment = 32773;

std::string Text(int id) { return ResourceText(id); }

std::string Text(int id, std::initializer_list<std::string_view> args) { return FormatText(ResourceText(id), args); }

bool Online() { return CurrentListViewFrame().AppMode() == kOnline; }

bool RightHeld(const char* name) { return CurrentRights().IsRightHeld(name); }

// Port 0 counts as unrestricted without a look in the restriction table.
bool PortRestricted(int port)
{
    return port != 0 && CurrentRights().IsItemRestrictedInTable(port, ResourceTypeToRestrictionTable(0));
}

} // namespace

void CKeyNavMenu::BuildMenu()
{
    struct Item {
        int id, command;
    };
    std::vector<Item> items;
    // The assignment's class picks pairs of string id and command: class 3, for instance, offers
    // 4157 with command 32777 and 4158 with 32799.
    switch (m_owner.Assignment().assnClass) {
    case 0: items = {{4156, 32772}, {4000, 32803}, {4001, 32872}}; break;
    case 1: items = {{4160, 32775}, {4159, 32797}, {4161, 32867}}; break;
    case 2: items = {{4002, 32776}, {5216, 32798}, {4003, 32808}, {4004, 32931}, {4005, 32932}}; break;
    case 3: items = {{4157, 32777}, {4158, 32799}}; break;
    case 4: items = {{4168, 32778}, {4169, 32780}, {4170, 32800}, {4171, 32870}}; break;
    case 5: items = {{4172, 32779}, {4173, 32801}}; break;
    case 9: items = {{4174, 32892}, {4175, 32893}, {4176, 32891}}; break;
    case 14: items = {{5217, 32988}, {5218, 32998}}; break;
    default: return; // no popup: the key menu greys its Navigation item
    }
    // Created only once items are known. A class without items has returned by now, and
    // CKeyAssnMenu learns of that through HasPopup.
    CreatePopup();
    for (const Item& item : items)
        AppendItem(Text(item.id), item.command);
}

void CKeySearchMenu::BuildMenu()
{
    CreatePopup();
    // One restriction, that of command 32773, governs both items, although they send 20020 and
    // 20021.
    const bool restricted = IsCommandRestricted(kCmdSearchAssignment);
    const auto add = [this, restricted](int id, int command) {
        if (restricted)
            AppendGreyed(Text(id));
        else
            AppendItem(Text(id), command);
    };
    add(4177, 20020);
    // With an empty assignment the second item is left out, not greyed.
    if (!m_owner.Assignment().IsEmpty())
        add(4178, 20021);
}

void CKeyChangesMenu::BuildMenu()
{
    CreatePopup();
    AppendItem(Text(4186), 32875);
}

void CKeyInfoMenu::BuildMenu()
{
    CreatePopup();
    const CMEROeditDoc& doc = m_owner.Document();
    AppendItemInfoLines(doc, *this, 4179, 4180, 0, m_owner.Port(), 0);
    const int page = m_owner.SetupPage();
    // Pages 0 to 3 have names of their own; a later page is named as the page choice names it.
    const std::string name = page >= 0 && page < kNamedPages ? Text(kFirstPageNameId + page) : m_owner.PageName(page);
    // The owner counts pages, keys and levels from 0 and the menu shows them from 1: page 2 takes
    // its name from string 4865 and appears as 3. Ampersands in the name are escaped, or the menu
    // would take them as mnemonic marks.
    AppendInfoLine(Text(4181) + Text(4730, {std::to_string(page + 1)}) + ": " + EscapeAmpersands(name));
    const std::string key = std::to_string(m_owner.Key() + 1);
    if (m_owner.IsLabelMode())
        AppendInfoLine(Text(5336, {key}));
    else if (m_owner.IsTalk())
        AppendInfoLine(Text(4182, {key, std::to_string(m_owner.Level() + 1)}));
    else
        AppendInfoLine(Text(4183, {key}));
    AppendSeparator();
    const KeyAssn assignment = m_owner.Assignment();
    if (m_owner.IsLabelMode()) {
        const std::string label = m_owner.LabelText();
        AppendInfoLine(label.empty() ? Text(5338) : Text(5337, {EscapeAmpersands(DisplayCodePageText(label))}));
    } else {
        AppendItemInfoLines(doc, *this, 4184, 4180, assignment.assnClass, assignment.number, assignment.intercom,
                            assignment.assnClass == kSpecialFunctions);
    }
    // The listen volume line needs an assignment of class 0 or 1 on intercom 0 and a gain index.
    // Index 0 is a valid gain; the owner's default of -1 drops the line.
    const bool local = assignment.intercom == 0 && (assignment.assnClass == 0 || assignment.assnClass == 1);
    const int gain = m_owner.ListenGainIndex();
    if (local && gain >= 0) {
        CSystemAlpha alpha;
        CXptGainTable::Current().GetGainAlpha(gain, alpha);
        AppendInfoLine(Text(4185, {DisplayCodePageText(alpha.GetText(kListenVolumeAlphaSize, 0))}));
    }
}

void CKeyAssnMenu::BuildMenu()
{
    CreatePopup();
    const bool viewOrServer = IsViewOrServerState();
    const bool portRestricted = PortRestricted(m_owner.Port());
    // The side of the key decides which assign right counts, so a user may be able to edit talk
    // keys and not listen keys, or the reverse.
    const bool sideDenied = !RightHeld(m_owner.IsTalk() ? "KP.Talk.Assigns" : "KP.Listen.Assigns");
    // Any one of these tests is enough to grey an item. The first two and the last are worked out
    // once above; the right named by the caller is looked up per item.
    const auto greyed = [&](const char* right) {
        return portRestricted || sideDenied || m_owner.IsReadOnly() || !RightHeld(right) || viewOrServer;
    };
    // The check mark is passed on in both branches, so a user who may not change a bit can still
    // see whether it is set.
    const auto addState = [this](int id, int command, bool grey, bool checked) {
        if (grey)
            AppendGreyed(Text(id), checked);
        else
            AppendItem(Text(id), command, checked);
    };

    AppendPopup(Text(4187), m_info);
    AppendSeparator();
    addState(4189, 20019, greyed("KP.Latch.Disables"), m_owner.IsLatchDisableBitSet());
    addState(4188, 20018, greyed("KP.Key.Restricts"), m_owner.IsRestrictBitSet());
    AppendSeparator();

    // The key's on/off item and its separator appear only when all four conditions hold; otherwise
    // they are absent, not greyed.
    if (CIntercom::Current().HasCapability(kCapKeyState) && CurrentPreferences().advanced.AllowKeyStateSet &&
        Online() && m_owner.IsPageShown()) {
        const UserRights& rights = CurrentRights();
        // While rights are not enabled the key state right isn't asked for. Once they are enabled,
        // rights that are not loaded deny the item just as a missing right does.
        const bool stateDenied = rights.IsEnabled() && (!rights.IsLoaded() || !rights.IsRightHeld("KP.Key.States"));
        const bool on = m_owner.IsKeyOn();
        // The item offers the opposite of the present state: a key that is on gets string 4352 and
        // command 10136, one that is off gets 4351 and 10135. The side's assign right plays no
        // part here.
        addState(on ? 4352 : 4351, on ? 10136 : 10135, stateDenied || viewOrServer || portRestricted, false);
        AppendSeparator();
    }
    addState(4190, 20024, m_owner.IsLocked() || m_owner.IsReadOnly() || m_owner.IsLabelMode() || viewOrServer, false);
    AppendItem(Text(4191), 1291);
    AppendSeparator();
    if (m_navigation.HasPopup())
        AppendPopup(Text(4192), m_navigation);
    else
        AppendGreyed(Text(4192));
    // Offline the entry is greyed even if the owner reports unsent changes.
    if (Online() && m_owner.HasUnsentChanges())
        AppendPopup(Text(4193), m_changes);
    else
        AppendGreyed(Text(4193));
    AppendPopup(Text(4194), m_search);
}

void CAssnInfoMenu::BuildMenu()
{
    CreatePopup();
    fontMenu.CreatePopup();
    if (m_showInfo) {
        infoMenu.CreatePopup();
        AppendItemInfoLines(m_doc, infoMenu, 4184, 4180, m_assignment.assnClass, m_assignment.number,
                            m_assignment.intercom, m_assignment.assnClass == kSpecialFunctions);
        AppendPopup(Text(4187), infoMenu);
        AppendSeparator();
    }
    // Both check marks come from the one flag, so exactly one of the two sort orders is checked.
    // The input alpha pair below works the same way.
    AppendItem(Text(4195), 1611, m_palette.sortsByAlpha);
    AppendItem(Text(4196), 1610, !m_palette.sortsByAlpha);
    AppendSeparator();
    const AppPreferences& prefs = CurrentPreferences();
    AppendItem(Text(5311), 32945, prefs.startup.AutoFollowGrid);
    AppendItem(Text(5310), 32946, prefs.startup.AutoHideGrid);
    if (CIntercom::Current().UsesInputAlphas()) {
        AppendSeparator();
        AppendItem(Text(4970), 20066, !m_palette.showsInputAlphas);
        AppendItem(Text(4969), 20065, m_palette.showsInputAlphas);
    }
    AppendSeparator();
    const struct {
        int id, command, points;
    } sizes[] = {{4197, 20058, 14}, {4198, 20059, 12}, {4199, 20060, 10}, {4200, 20061, 9}};
    // The size in use is marked by comparing point sizes: 12 checks string 4198, while a size
    // outside the table, such as 11, leaves all four unchecked.
    for (const auto& size : sizes)
        fontMenu.AppendItem(Text(size.id), size.command, m_palette.fontPointSize == size.points);
    AppendPopup(Text(4215), fontMenu);
}

// One build serves the three panel families; m_family supplies the strings, rights and restriction
// table in which they differ.
void CPanelKeyMenu::BuildMenu()
{
    CreatePopup();
    const CMEROeditDoc& doc = m_owner.Document();
    const KeyAssn assignment = m_owner.Assignment();
    const bool viewOrServer = IsViewOrServerState();
    infoMenu.CreatePopup();
    AppendItemInfoLines(doc, infoMenu, m_family.assignmentLabelId, 4180, assignment.assnClass, assignment.number,
                        assignment.intercom, assignment.assnClass == kSpecialFunctions);
    AppendPopup(Text(4187), infoMenu);
    AppendSeparator();
    // This flag must be tested before the right names and the table are used, as a family without
    // key restriction passes null for both names.
    if (m_family.keyRestrict) {
        const int panel = m_owner.Panel();
        const bool grey = (panel != 0 && CurrentRights().IsItemRestrictedInTable(panel, m_family.restrictionTable)) ||
                          !RightHeld(m_family.assignRight) || !RightHeld(m_family.restrictRight) ||
                          m_owner.IsReadOnly() || viewOrServer;
        if (grey)
            AppendGreyed(Text(4188), m_owner.IsKeyRestricted());
        else
            AppendItem(Text(4188), 20018, m_owner.IsKeyRestricted());
        AppendSeparator();
    }
    if (m_owner.IsLocked() || viewOrServer)
        AppendGreyed(Text(4190));
    else
        AppendItem(Text(4190), 20024);
    AppendSeparator();
    // Unlike in the keypanel key's menu, the Navigation, changes and search entries here are left
    // out when they don't apply, and changes are offered without a test for being online.
    if (assignment.assnClass != kSpecialFunctions) {
        navigationMenu.CreatePopup();
        AppendNavigationItems(assignment.assnClass, 0, navigationMenu);
        AppendPopup(Text(4192), navigationMenu);
    }
    if (m_owner.HasUnsentChanges()) {
        changesMenu.CreatePopup();
        changesMenu.AppendItem(Text(m_family.clearChangesId), 32875);
        AppendPopup(Text(4193), changesMenu);
    }
    if (!assignment.IsEmpty()) {
        searchMenu.CreatePopup();
        searchMenu.AppendItem(Text(4178), 20021);
        AppendPopup(Text(4194), searchMenu);
    }
}

CDMT102ViewMenu::CDMT102ViewMenu(const PanelKeyMenuOwner& owner)
    : CPanelKeyMenu(owner, {4201, 4202, false, 0, nullptr, nullptr})
{
}

CRWS32ViewMenu::CRWS32ViewMenu(const PanelKeyMenuOwner& owner)
    : CPanelKeyMenu(owner, {5295, 5296, true, 15, "RWS.Key.Assigns", "RWS.Key.Restricts"})
{
}

CMFL32ViewMenu::CMFL32ViewMenu(const PanelKeyMenuOwner& owner)
    : CPanelKeyMenu(owner, {5502, 5503, true, 16, "MFL.Key.Assigns", "MFL.Key.Restricts"})
{
}
