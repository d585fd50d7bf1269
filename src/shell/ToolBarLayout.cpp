/*
 * Holds the button ids that the tool bars keep and works out what a bar shows. The two kept lists
 * of a pair are joined into one set with a 0 between groups; a bar then filters that set down to
 * its own ids and prunes the separators. The joined sets are built at the first request and handed
 * out by reference, while the filtered list is a new vector the caller may change. An unknown bar
 * id gives an empty list.
 */
#include "shell/ToolBarLayout.h"

#include <algorithm>

namespace {
// The order here is the order on the bar, and groups are cut by position, so an id inserted near
// the front moves the later ones across group borders.
const std::vector<int> kKeptStandard = {57600, 57601, 32888, 32821, 32889, 32822, 32900, 32898, 32825,
                                        32824, 57643, 57644, 32875, 57635, 57634, 57637, 32773, 33018,
                                        33015, 32877, 32878, 57667, 57669, 32951, 57664};
const std::vector<int> kKeptStandard2 = {32823, 32827, 57609, 57606, 32897, 33031, 33033, 33039, 33036, 33030, 33032,
                                         57639, 32949, 32950, 32941, 32942, 59393, 32944, 32852, 32853, 32873,
                                         32903, 32909, 32911, 32793, 32796, 32826, 32984, 33051, 33067, 32953};
const std::vector<int> kKeptNavigation = {32772, 32775, 33026, 32988, 32777, 32778, 32779, 32780, 32892, 32893,
                                          32990, 32815, 32937, 33027, 32881, 33011, 32783, 32862, 32828};
const std::vector<int> kKeptNavigation2 = {32890, 33005, 33006, 32776, 32808, 32931, 32932, 33068, 32854, 32934, 32861,
                                           32872, 32867, 32868, 32803, 32797, 32798, 32998, 32799, 32800, 32801,
                                           32891, 32856, 32994, 32933, 32870, 32871, 33047, 33045, 32784, 32982,
                                           32935, 32786, 32787, 32785, 32912, 32913, 32980, 32849, 32885, 32886,
                                           32887, 33074, 32835};

// The two resources: each bar's kept buttons in groups, a separator between
// groups, and the twin's buttons in between the same way.
std::vector<int> Resource(const std::vector<int>& first, const std::vector<int>& second)
{
    std::vector<int> set;
    for (size_t i = 0; i < first.size(); ++i) {
        // A separator goes in before a button, never before the first: with 25 buttons it stands
        // before indexes 6, 12, 18 and 24, which leaves one button in the last group.
        if (i && i % 6 == 0)
            set.push_back(0);
        set.push_back(first[i]);
    }
    set.push_back(0);
    for (size_t i = 0; i < second.size(); ++i) {
        if (i && i % 6 == 0)
            set.push_back(0);
        set.push_back(second[i]);
    }
    return set;
}
} // namespace

const std::vector<int>& ToolBarResourceButtons(int barId)
{
    static const std::vector<int> standard = Resource(kKeptStandard, kKeptStandard2);
    static const std::vector<int> navigation = Resource(kKeptNavigation, kKeptNavigation2);
    static const std::vector<int> none;
    if (barId == kBarStandard || barId == kBarStandard2)
        return standard;
    if (barId == kBarNavigation || barId == kBarNavigation2)
        return navigation;
    return none;
}

const std::vector<int>& ToolBarKeptButtons(int barId)
{
    static const std::vector<int> none;
    switch (barId) {
    case kBarStandard: return kKeptStandard;
    case kBarStandard2: return kKeptStandard2;
    case kBarNavigation: return kKeptNavigation;
    case kBarNavigation2: return kKeptNavigation2;
    default: return none;
    }
}

// The zeros of the twin's half pass the filter too. For kBarStandard six of them trail the 25 own
// buttons, and PruneSeparators takes them off one by one, as each in turn becomes the last entry.
std::vector<int> ToolBarButtonsOf(int barId)
{
    const std::vector<int>& kept = ToolBarKeptButtons(barId);
    std::vector<int> buttons;
    for (int id : ToolBarResourceButtons(barId))
        if (id == 0 || std::find(kept.begin(), kept.end(), id) != kept.end())
            buttons.push_back(id);
    PruneSeparators(buttons);
    return buttons;
}

void PruneSeparators(std::vector<int>& buttons)
{
    // Going backwards keeps the indexes still to be visited valid after an erase. {5, 0, 0, 7, 0}
    // loses its last 0, then the 0 at index 1 because another follows, and ends as {5, 0, 7}.
    for (size_t n = buttons.size(); n-- > 0;) {
        if (buttons[n] != 0 || n >= buttons.size())
            continue;
        const bool last = n + 1 == buttons.size();
        const bool nextIsSeparator = !last && buttons[n + 1] == 0;
        const bool firstBeforeButton = n == 0 && !last && buttons[n + 1] != 0;
        if (last || nextIsSeparator || firstBeforeButton)
            buttons.erase(buttons.begin() + std::ptrdiff_t(n));
    }
}

const std::vector<int>& UnofferedNavigationCommands()
{
    // These four ids are also in kKeptNavigation2, so ToolBarButtonsOf still returns them for that
    // bar and the caller has to take them off.
    static const std::vector<int> ids = {32854, 32856, 32934, 32933};
    return ids;
}
