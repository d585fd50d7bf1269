#pragma once
// The frame's four tool bars come from two button sets: "Standard" and
// "Standard 2" share one, "Navigation" and "Navigation 2" the other. Each
// bar loads its whole set, drops the buttons its twin keeps and prunes the
// separators left over.

#include <vector>

constexpr int kBarStandard = 32949;
constexpr int kBarStandard2 = 32950;
constexpr int kBarNavigation = 32941;
constexpr int kBarNavigation2 = 32942;

// The whole button set of a bar's resource, in order (0 a separator).
const std::vector<int>& ToolBarResourceButtons(int barId);
// The commands the bar keeps (the others belong to its twin).
const std::vector<int>& ToolBarKeptButtons(int barId);
// The buttons of the set the bar shows: its own, separators pruned.
std::vector<int> ToolBarButtonsOf(int barId);
// Walking from the last to the first: a separator goes when it is the last
// button, when the next one is a separator too, or when it is the first
// button and a real button follows.
void PruneSeparators(std::vector<int>& buttons);
// Commands the menu never offers: their buttons are taken off the
// navigation bars after the stored layout is loaded.
const std::vector<int>& UnofferedNavigationCommands();
