/*
 * Builds the entries of a page chooser and finds the current one in the same pass. Both views add
 * entries through one lambda, which records the first entry whose page equals the shown page;
 * later entries with that page leave the selection alone. Page numbers are 0-based in the data and
 * become 1-based only in the text.
 */
#include "keypanel/PageChoice.h"

#include <algorithm>

#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelStrings.h"
#include "model/PanelTypeTable.h"
#include "platform/TextFormat.h"
#include "ui/ListViewStrings.h"
#include "ui/UiStrings.h"

namespace {

constexpr int kPositionNames[kPanelPositionCount] = {KpStr::PositionMain, KpStr::PositionExp1, KpStr::PositionExp2,
                                                     KpStr::PositionExp3};

std::string PageText(int page)
{
    return FormatText(StringText(ListStr::PageNumber, "Page %1"), {std::to_string(page + 1)});
}

// Positions that show no page of their own: an upper row, or no panel.
bool ShowsOwnPage(int type, int page)
{
    if (type == 1 || type == 108 || page == kNoSetupPage)
        return false;
    // A type missing from the table is judged by row 0.
    const PanelTypeRow* row = GetPanelTypeRow(std::max(FindPanelTypeIndex(type), 0));
    return !(row->flags & kPanelUpperRow);
}

} // namespace

PageChoice BuildPageChoice(bool viewByPanelType, const std::array<int, 4>& types, const std::array<int, 4>& pageMap,
                           int pagesPerPort, int setupPage)
{
    PageChoice choice;
    choice.setupPage = setupPage < 0 ? pageMap[0] : setupPage;
    bool matched = false;
    const auto add = [&](int position, int page, std::string text) {
        if (page == choice.setupPage && !matched) {
            matched = true;
            choice.position = position;
            choice.selected = int(choice.entries.size());
        }
        // Page 2 at position 1 packs to 0x10002; a page that no position shows carries position 4,
        // giving 0x40002.
        choice.entries.push_back({std::move(text), uint32_t(position) << 16 | uint32_t(page)});
    };
    if (viewByPanelType) {
        for (int position = 0; position < kPanelPositionCount; ++position) {
            const int page = pageMap[size_t(position)];
            if (ShowsOwnPage(types[size_t(position)], page))
                add(position, page, std::string(KeypanelString(kPositionNames[position])) + ": " + PageText(page));
        }
        // When no listed panel shows the wanted page, the choice falls back to the main panel's
        // page and the first entry, even if the main panel itself got no entry.
        if (!matched) {
            choice.position = 0;
            choice.setupPage = pageMap[0];
            choice.selected = 0;
        }
        return choice;
    }
    for (int page = 0; page < pagesPerPort; ++page) {
        // The search stops at the first position, so a page mapped twice is named after the
        // earlier one.
        const auto* at = std::find(pageMap.begin(), pageMap.end(), page);
        const int position = at == pageMap.end() ? kNoPanelPosition : int(at - pageMap.begin());
        add(position, page, PageText(page) + ": " + SetupPageName(pageMap, page));
    }
    return choice;
}

std::string SetupPageName(const std::array<int, 4>& pageMap, int page)
{
    const auto* at = std::find(pageMap.begin(), pageMap.end(), page);
    return at == pageMap.end() ? "----" : KeypanelString(kPositionNames[at - pageMap.begin()]);
}
