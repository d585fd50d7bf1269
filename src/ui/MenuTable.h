#pragma once
// The program's own (untranslated) main menu as one table: the frame builds
// its menu bar from it, trims it by the intercom's capabilities, and the
// user rights turn its entries into keys such as "Menu.File.SaveAs".

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct MenuItem {
    enum class Kind : uint8_t { Command, SubMenu, Separator };
    Kind kind = Kind::Separator;
    // Command id; 0 for a separator and -1 for a sub-menu, as menus report them.
    int id = 0;
    // Text with its "&" mnemonic and, after a tab, its shortcut.
    const char* text = "";
    std::span<const MenuItem> items;
    // A sub-menu with a row of its own in the command table: that row's id,
    // which enables it; 0 for any other.
    int row = 0;
};

// The whole main menu: a sub-menu whose items are the menu bar's menus.
const MenuItem& MainMenuTable();

// The key part of a menu text: its letters and digits before the first tab
// ("Save &As...\tCtrl+A" -> "SaveAs").
std::string MenuTextToKey(std::string_view text);

// A menu as core code walks and greys it. The frame implements it over the
// menu it shows (which may be translated); MenuModel implements it over a
// copy of a table.
class MenuAccess {
public:
    virtual ~MenuAccess() = default;
    virtual int GetItemCount() const = 0;
    virtual MenuItem::Kind GetItemKind(int pos) const = 0;
    virtual int GetItemId(int pos) const = 0;
    virtual std::string GetItemText(int pos) const = 0;
    // The sub-menu at pos; nullptr for commands and separators.
    virtual MenuAccess* GetSubMenu(int pos) = 0;
    // Enabled, or greyed and disabled.
    virtual void EnableItem(int pos, bool enabled) = 0;
};

// A working copy of a menu table with an enabled state per entry.
class MenuModel : public MenuAccess {
public:
    struct Entry {
        MenuItem::Kind kind = MenuItem::Kind::Separator;
        int id = 0;
        std::string text;
        bool enabled = true;
        std::unique_ptr<MenuModel> subMenu;
        int row = 0; // the sub-menu's row in the command table, or 0
    };

    MenuModel() = default;
    explicit MenuModel(const MenuItem& menu);

    int GetItemCount() const override { return int(m_entries.size()); }
    MenuItem::Kind GetItemKind(int pos) const override;
    int GetItemId(int pos) const override;
    std::string GetItemText(int pos) const override;
    MenuAccess* GetSubMenu(int pos) override;
    void EnableItem(int pos, bool enabled) override;

    const std::vector<Entry>& Entries() const { return m_entries; }
    std::vector<Entry>& Entries() { return m_entries; }
    // The entry of a command anywhere below this menu; nullptr when absent.
    const Entry* FindCommand(int id) const;

private:
    std::vector<Entry> m_entries;
};
