#pragma once
// The main menu offers only what the current intercom can do: commands of
// features the intercom lacks are removed from the menu, and the separators
// that the removal leaves side by side or at the end of a menu go too.

#include <vector>

#include "ui/MenuTable.h"

class CBitArray;

// What the trimming looks at.
struct MenuTrimFacts {
    // The intercom's capability bits; null when there is none (every bit
    // then counts as absent).
    const CBitArray* capabilities = nullptr;
    bool virnFamily = false;
    int ioCards = 0;
    // The preference "EnableTrunkingSupport".
    bool trunkingSupport = false;

    // Present only when the array holds more than bit bits and bit is set.
    bool Has(int bit) const;
};

// The commands the facts remove, each once, in table order.
std::vector<int> TrimmedCommands(const MenuTrimFacts& facts);

// Deletes the trimmed commands wherever they are in the menu, then prunes
// the separators.
void TrimMenu(MenuModel& menu, const MenuTrimFacts& facts);
// Deletes each command of ids anywhere in the menu.
void DeleteMenuCommands(MenuModel& menu, const std::vector<int>& ids);

// In every sub-menu: a separator right after another one goes, and so do
// separators left at the end of a menu. A separator in the first position
// stays.
void PruneMenuSeparators(MenuModel& menu);
