/*
 * Holds the main menu as nested constant tables and turns such a table into a model whose entries
 * can be greyed. The tables are built at compile time from the leaves up, ending in one root whose
 * items are the menu bar. MenuModel copies the level it is given and builds a further model for
 * each sub-menu, so changes to a model never reach the tables. Positions count within one level,
 * separators included, while FindCommand searches by command id through the levels below.
 * MenuTextToKey works on the text alone and needs no model.
 */
#include "ui/MenuTable.h"

#include <cctype>

namespace {

// The text pointer is stored as it is, so it must outlive the item; the string literals used here
// last for the whole run.
constexpr MenuItem Cmd(int id, const char* text) { return MenuItem{MenuItem::Kind::Command, id, text, {}}; }
constexpr MenuItem Sep() { return MenuItem{MenuItem::Kind::Separator, 0, "", {}}; }
constexpr MenuItem Sub(const char* text, std::span<const MenuItem> items, int row = 0)
{
    // The span refers to the child array without copying it. A child array therefore has to be
    // defined above its parent and have static storage, as the namespace-scope arrays here do.
    return MenuItem{MenuItem::Kind::SubMenu, -1, text, items, row};
}

constexpr MenuItem kFileMenu[] = {
    Cmd(57600, "&New\tCtrl+N"),
    Cmd(57601, "&Open...\tCtrl+O"),
    Cmd(32821, "&Save\tCtrl+S"),
    Cmd(32823, "Save &As...\tCtrl+A"),
    Cmd(32827, "&Partial Save...\tCtrl+P"),
    Sep(),
    Cmd(32888, "&Merge\tCtrl+M"),
    Sep(),
    // The print texts are the program's own: their letters are ones no
    // other item of this menu has.
    Cmd(32889, "Print &Report..."),
    Cmd(57607, "Pr&int..."),
    Cmd(57609, "Print Pre&view"),
    Cmd(57606, "Print Set&up..."),
    Sep(),
    Cmd(57665, "E&xit"),
};

constexpr MenuItem kOnlineMenu[] = {
    Cmd(32822, "&Connect\tCtrl+G"),
    Cmd(32897, "&Server Mode"),
    Sep(),
    Cmd(32825, "Sen&d Changes...\tF10"),
    Cmd(32898, "Send &File\tF12"),
    Cmd(32900, "&Load File\tCtrl+L"),
    Cmd(32824, "A&bort Changes"),
    Sep(),
    Cmd(32873, "&Refresh"),
    Cmd(32911, "Refresh &Alphas\tCtrl+Shift+F12"),
    Sep(),
    Cmd(32796, "&Communications..."),
};

constexpr MenuItem kToolbarsMenu[] = {
    Cmd(32949, "&Standard"),
    Cmd(32950, "Standard &2"),
    Cmd(32941, "&Navigation"),
    Cmd(32942, "Navigation 2"),
    Cmd(59393, "Status &Bar"),
};

constexpr MenuItem kCustomizeToolbarsMenu[] = {
    Cmd(33020, "&Standard..."),
    Cmd(33021, "Standard &2..."),
    Cmd(33023, "&Navigation..."),
    Cmd(33024, "Navigation 2..."),
};

constexpr MenuItem kFontSizeMenu[] = {
    Cmd(32852, "&Increase Font Size"),
    Cmd(32853, "&Decrease Font Size"),
    Sep(),
    Cmd(32905, "&Extra Large"),
    Cmd(32906, "&Large"),
    Cmd(32907, "&Medium"),
    Cmd(32908, "&Small"),
};

constexpr MenuItem kViewMenu[] = {
    Sub("&Toolbars", kToolbarsMenu),
    Sub("&Customize Toolbars", kCustomizeToolbarsMenu),
    Cmd(32944, "Key &Assignment Grid"),
    Sep(),
    Sub("&Font Size", kFontSizeMenu),
};

// The fourth menu: the keypanel views append their own entry to it.
constexpr MenuItem kEditMenu[] = {
    Cmd(57643, "&Undo\tCtrl+Z"),
    Cmd(57644, "&Redo\tCtrl+Shift+Z"),
    Sep(),
    Cmd(57635, "Cu&t\tCtrl+X"),
    Cmd(57634, "&Copy\tCtrl+C"),
    Cmd(57637, "&Paste\tCtrl+V"),
    Cmd(57639, "Past&e Special..."),
    Sep(),
    Cmd(32875, "Cancel C&hanges..."),
    Sep(),
    Cmd(32773, "&Search for key assignment...\tCtrl+F"),
    Sep(),
    Cmd(32877, "Go &Back"),
    Cmd(32878, "Go &Forward"),
};

constexpr MenuItem kGainsMenu[] = {
    Cmd(32868, "Input / Output &Gains"),
    Cmd(32872, "&Crosspoint Gains"),
    Cmd(32867, "&Party Line Gains"),
};

constexpr MenuItem kConfigureMenu[] = {
    Cmd(32772, "&Keypanel Assignment\tF2"),
    Cmd(32890, "&DMT-102 Assignment\tCtrl+F2"),
    Cmd(33005, "RWS-32 Assignment\tCtrl+Shift+F2"),
    Cmd(33006, "MFL-32 Assignment\tAlt+Shift+F2"),
    Sep(),
    Cmd(32775, "&Party Line\tF3"),
    Cmd(32776, "IF&B\tF4"),
    Cmd(32808, "I&FB Priority\tCtrl+Alt+F4"),
    Cmd(32931, "PGM Listen Source\tCtrl+F4"),
    Cmd(32932, "IFB Listen Destination\tCtrl+Shift+F4"),
    Cmd(32777, "&Special List\tF5"),
    Cmd(32988, "IFB Special Lists\tAlt+F5"),
    Cmd(32778, "GPI &Output\tF6"),
    Cmd(33068, "PXB-16\tCtrl+F6"),
    Cmd(32779, "&ISO\tF7"),
    Cmd(32780, "GPI I&nput\tF8"),
    Cmd(32892, "UPL &Statements     \tAlt+F8"),
    Cmd(32893, "UPL &Resources\tCtrl+F8"),
    Cmd(32854, "&Group"),
    Cmd(32990, "Assignment Groups\tCtrl+F9"),
    Cmd(32934, "Au&to Dial"),
    Cmd(32861, "&Dim Table\tAlt+F10"),
    Sep(),
    Cmd(32815, "&Crosspoint\tF11"),
    Cmd(33027, "&Vox\tCtrl+F11"),
    Sub("&Gains", kGainsMenu),
};

constexpr MenuItem kOtherAlphasMenu[] = {
    Cmd(32797, "&Party Line"),
    Cmd(32798, "IF&B"),
    Cmd(32998, "IFB Special List"),
    Cmd(32799, "&Special List"),
    Cmd(32800, "GPI &Output"),
    Cmd(32801, "&ISO"),
    Cmd(32809, "Special &Function"),
    Cmd(32856, "&Group"),
    Cmd(32994, "Assignment Groups"),
    Cmd(32933, "Au&to Dial"),
    Cmd(32871, "&Dim Table"),
    Cmd(32870, "GPI I&nput"),
    Cmd(32891, "&UPL Resource"),
    Cmd(33047, "RWS and DMT-102"),
    Cmd(33045, "I/O Card"),
};

// The sub-menu entry below still reports id -1 like other sub-menus; 25 is its row in the command
// table and is kept apart in the row field.
constexpr MenuItem kAlphasMenu[] = {
    Cmd(32803, "Po&rt\tShift+F2"),
    Sub("&Other System Alphas", kOtherAlphasMenu, 25),
    Sep(),
    Cmd(32903, "&Check for duplicate alphas..."),
    Cmd(32909, "Ad&vanced copy utility..."),
};

constexpr MenuItem kVersionsMenu[] = {
    Cmd(32885, "&Master Controllers"),
    Cmd(32886, "&I/O Cards"),
    Cmd(32887, "&Keypanels"),
    Cmd(33074, "&PXB-16"),
};

constexpr MenuItem kLoggingMenu[] = {
    Cmd(32829, "&Disable Logging"),
    Cmd(32830, "Log to &File"),
    Cmd(32831, "Log to &Serial Port"),
    Sep(),
    Cmd(33066, "&Configure Logging..."),
    Cmd(32835, "&View Log..."),
};

constexpr MenuItem kStatusMenu[] = {
    Cmd(32862, "&Master Controller"),
    Cmd(32784, "&Standby Controller"),
    Cmd(32982, "&Crosspoint Controller"),
    Cmd(32828, "&I/O Cards"),
    Cmd(32783, "P&ort"),
    Cmd(32786, "RWS and &DMT-102"),
    Cmd(32787, "&KYB-256"),
    Cmd(32785, "&Trunk Master"),
    Cmd(32935, "KL&B Links"),
    Sep(),
    Cmd(32912, "Trunk &Ports"),
    Cmd(32913, "&Remote Intercoms"),
    Sep(),
    Sub("Software &Versions", kVersionsMenu, 32849),
    Sep(),
    Cmd(32980, "L&UMO Connections"),
    Cmd(32937, "LUMO Configuration"),
    Sep(),
    Sub("&Logging", kLoggingMenu),
};

constexpr MenuItem kOptionsMenu[] = {
    Cmd(32793, "&Preferences..."),
    Cmd(32826, "&Intercom Configuration..."),
    Cmd(32882, "Reset &Capabilities"),
    Sep(),
    Cmd(32936, "Keypanel &Screen Saver"),
    Cmd(32940, "Keypanel &Menu Password"),
    Cmd(33028, "Dalvex Password"),
    Sep(),
    Cmd(32984, "&Ethernet Setup..."),
    Cmd(33051, "&SNMP Configuration..."),
    Cmd(33067, "PXB-16 Configuration..."),
};

// Who works with which intercom: the program's messages send the operator
// here for Change Intercom, and the menu is never empty, whatever the
// intercom can do.
constexpr MenuItem kAuthenticationMenu[] = {
    Cmd(33031, "Change &Intercom..."),
    Cmd(33033, "Change &User..."),
    Cmd(33032, "C&reate Shortcut..."),
    Sep(),
    Cmd(33030, "&Configuration..."),
    Cmd(33039, "Change &Password..."),
    Cmd(33036, "&Show Connected Users..."),
};

constexpr MenuItem kHelpMenu[] = {
    Cmd(57667, "&Help Topics"),
    Cmd(57669, "&What's This?"),
    Cmd(57668, "&Using Help"),
    Sep(),
    Cmd(32953, "&Error Information...\tCtrl+F1"),
    Cmd(32951, "&Release Notes"),
    Sep(),
    Cmd(57664, "&About Qorvix..."),
};

constexpr MenuItem kMenuBar[] = {
    Sub("&File", kFileMenu),
    Sub("&Online", kOnlineMenu),
    Sub("&View", kViewMenu),
    Sub("&Edit", kEditMenu),
    Sub("&Configure", kConfigureMenu),
    Sub("&Alphas", kAlphasMenu),
    Sub("&Status", kStatusMenu),
    Sub("O&ptions", kOptionsMenu),
    Sub("Au&thentication", kAuthenticationMenu),
    Sub("&Help", kHelpMenu),
};

// The root has neither a title nor a row. MenuModel reads just its items, so a model of it starts
// with File at position 0 and ends with Help at position 9.
constexpr MenuItem kMainMenu = Sub("", kMenuBar);

} // namespace

// The table has static storage, so the reference stays valid for the whole run.
const MenuItem& MainMenuTable() { return kMainMenu; }

// Spaces, dots, slashes, hyphens and the mnemonic sign are dropped and letter case is kept:
// "RWS-32 Assignment\tCtrl+Shift+F2" gives "RWS32Assignment". Moving a mnemonic or changing a
// shortcut leaves the key alone, but rewording an item changes it, and with it whatever is stored
// under that key. The result is not unique by itself: "&Party Line" gives "PartyLine" in both the
// Configure and the alphas menus. Empty text gives an empty key.
std::string MenuTextToKey(std::string_view text)
{
    std::string key;
    for (char c : text) {
        if (c == '\t')
            break;
        // The cast matters for letters beyond ASCII: where char is signed they are negative, and
        // passing such a value to isalnum is undefined.
        if (std::isalnum(static_cast<unsigned char>(c)))
            key.push_back(c);
    }
    return key;
}

// Copies the items in table order, so a position in the model equals the position in the table.
// Entries start enabled, whatever row or id they carry.
MenuModel::MenuModel(const MenuItem& menu)
{
    m_entries.reserve(menu.items.size());
    for (const MenuItem& item : menu.items) {
        Entry e;
        e.kind = item.kind;
        e.id = item.id;
        // A std::string must not be built from a null pointer, so a null text becomes an empty
        // one.
        e.text = item.text ? item.text : "";
        e.row = item.row;
        // The constructor calls itself for the nested level. The child sits behind a pointer, so
        // its address stays the same when the entry is moved within the vector. An empty sub-menu
        // still gets a model, which keeps GetSubMenu non-null for it.
        if (item.kind == MenuItem::Kind::SubMenu)
            e.subMenu = std::make_unique<MenuModel>(item);
        m_entries.push_back(std::move(e));
    }
}

// A position out of range reads as a separator, matching the id 0 that GetItemId returns for it,
// so a caller sees an entry with nothing to run.
MenuItem::Kind MenuModel::GetItemKind(int pos) const
{
    return pos >= 0 && pos < GetItemCount() ? m_entries[size_t(pos)].kind : MenuItem::Kind::Separator;
}

int MenuModel::GetItemId(int pos) const { return pos >= 0 && pos < GetItemCount() ? m_entries[size_t(pos)].id : 0; }

std::string MenuModel::GetItemText(int pos) const
{
    return pos >= 0 && pos < GetItemCount() ? m_entries[size_t(pos)].text : std::string();
}

// The model keeps ownership; the pointer is good until the entry or the model is destroyed.
MenuAccess* MenuModel::GetSubMenu(int pos)
{
    return pos >= 0 && pos < GetItemCount() ? m_entries[size_t(pos)].subMenu.get() : nullptr;
}

// Changes the one entry and ignores a position out of range. Greying a sub-menu leaves the states
// of the entries inside it as they were.
void MenuModel::EnableItem(int pos, bool enabled)
{
    if (pos >= 0 && pos < GetItemCount())
        m_entries[size_t(pos)].enabled = enabled;
}

// Searches depth first in menu order and returns the first match. For 32797 it passes File to
// Configure, enters Alphas, then its sub-menu, and finds "&Party Line" there. Sub-menu rows are
// not compared, so 25 finds nothing. The pointer refers into the entry vector of some level, and
// adding or removing entries there can invalidate it.
const MenuModel::Entry* MenuModel::FindCommand(int id) const
{
    for (const Entry& e : m_entries) {
        if (e.kind == MenuItem::Kind::Command && e.id == id)
            return &e;
        if (e.subMenu)
            if (const Entry* found = e.subMenu->FindCommand(id))
                return found;
    }
    return nullptr;
}
