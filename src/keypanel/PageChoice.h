#pragma once
// The entries of the keypanel view's page chooser: the panel positions that
// show a setup page ("Main: Page 3") when a port is viewed by panel type, or
// every setup page with the first position showing it ("Page 3: Exp1",
// "Page 4: ----") when viewed by setup page; and which entry is current.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The position of an entry that no panel position shows.
constexpr int kNoPanelPosition = 4;

struct PageChoiceEntry {
    std::string text;
    uint32_t data = 0; // position << 16 | setup page
};

struct PageChoice {
    std::vector<PageChoiceEntry> entries;
    int position = kNoPanelPosition; // the shown panel position
    int setupPage = -1;              // the shown page (chosen here when none was)
    int selected = 0;                // the current entry
};

// types and pageMap: the panel type and the setup page (15 none) of each
// position; setupPage the page shown so far, -1 when none was chosen.
PageChoice BuildPageChoice(bool viewByPanelType, const std::array<int, 4>& types, const std::array<int, 4>& pageMap,
                           int pagesPerPort, int setupPage);

// The name the page chooser gives a setup page viewed by setup page: the
// first panel position that shows it ("Main", "Exp1", ...), "----" for none.
std::string SetupPageName(const std::array<int, 4>& pageMap, int page);
