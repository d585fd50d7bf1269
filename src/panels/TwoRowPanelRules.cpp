/*
 * Holds the two families' fixed values and the rules their views share, as functions without state
 * of their own. The page rules centre on a set's list of four entries, one for each physical
 * panel, holding a page 0..7 or 255 for none. PanelShowingPage searches that list backwards from
 * page to panel; the combo texts and the menu are built on it. ApplyPageMapChoice rebuilds the
 * same menu to judge a choice, then returns a changed copy for the caller to store.
 */
#include "panels/TwoRowPanelRules.h"

#include "icom/ItemKind.h"
#include "ui/UiStrings.h"

namespace {

constexpr StringEntry kTwoRowStrings[] = {
    {TwoRowStr::RwsTitle, "RWS-32s"},
    {TwoRowStr::RwsCancel, "Please confirm that you wish to cancel any changes to this RWS-32 that have not been "
                           "sent to the intercom."},
    {TwoRowStr::RwsCancelAll, "Cancel changes to &ALL RWS-32s"},
    {TwoRowStr::MflTitle, "MFL-32s"},
    {TwoRowStr::MflCancel, "Please confirm that you wish to cancel any changes to this MFL-32 that have not been "
                           "sent to the intercom."},
    {TwoRowStr::MflCancelAll, "Cancel changes to &ALL MFL-32s"},
};
// Nothing reads this object: it exists for its constructor, which receives the table during static
// initialisation.
const StringTableRegistration kTwoRowStringsAtStartUp(kTwoRowStrings);

const char* const kPanelNames[4] = {"Main", "Exp1", "Exp2", "Exp3"};
// Serves both as the list entry of a panel that shows no page and as the menu value of "None"; it
// lies clear of pages 0..7 and of menu values 1..8.
constexpr int kNone = 255;
constexpr int kPages = 8;

std::string PageText(int page) { return "Page " + std::to_string(page + 1); }

} // namespace

const TwoRowFamily& RwsFamily()
{
    // Values are matched to TwoRowFamily's fields by position, so a field added or moved there
    // must be added or moved in both families.
    static const TwoRowFamily family{PanelFamily::RWS32, 37, ItemKind::RWS32, 15, 70, "RWS-32", "Program Inputs",
                                     "IFBs", "RWS-32 #", "Intercom RWS-32", 28, 35, TwoRowStr::RwsTitle,
                                     TwoRowStr::RwsCancel, TwoRowStr::RwsCancelAll, "RWS.Key.Assigns",
                                     "RWS.Key.Restricts", "RWS.Setup.Restricts", "RWS.Setup.Page.Map"};
    return family;
}

const TwoRowFamily& MflFamily()
{
    static const TwoRowFamily family{PanelFamily::MFL32, 39, ItemKind::MFL32, 16, 95, "MFL-32", "Inputs",
                                     "Outputs", "MFL-32 #", "Intercom MFL-32", 36, 37, TwoRowStr::MflTitle,
                                     TwoRowStr::MflCancel, TwoRowStr::MflCancelAll, "MFL.Key.Assigns",
                                     "MFL.Key.Restricts", "MFL.Setup.Restricts", "MFL.Setup.Page.Map"};
    return family;
}

int TwoRowNameKind(const TwoRowFamily& family, bool withFrames)
{
    return family.family == PanelFamily::MFL32 && withFrames ? ItemKind::MFL32 : ItemKind::RWS;
}

std::string TwoRowDefaultName(const TwoRowFamily& family, int i, int n, int frames, bool withFrames)
{
    return family.namePrefix + PanelNumberText(i, n, frames, withFrames);
}

TwoRowLocks LocksOfRights(const TwoRowRights& rights)
{
    TwoRowLocks locks;
    locks.keys = !rights.panelAllowed || !rights.keyAssigns;
    // Restrict buttons follow the key lock: without keyAssigns they are locked even when
    // keyRestricts is granted. The two page locks below do not depend on keyAssigns.
    locks.restrictButtons = locks.keys || !rights.keyRestricts;
    locks.pageLocks = !rights.panelAllowed || !rights.setupRestricts;
    locks.pageMap = !rights.panelAllowed || !rights.setupPageMap;
    return locks;
}

KeyRange RestrictRange(int key, bool shift, bool alt)
{
    // Key 12 lies in the row 9..16, so Shift gives 12..16 and Alt 9..12. With both held, Shift
    // wins because it is tested first.
    const int rowStart = key <= 8 ? 1 : 9;
    if (shift)
        return {key, rowStart + 7};
    if (alt)
        return {rowStart, key};
    return {key, key};
}

int PanelShowingPage(const std::array<uint32_t, 4>& panelPages, int page)
{
    for (int i = 0; i < 4; ++i)
        if (panelPages[size_t(i)] == uint32_t(page))
            return i;
    return 4;
}

std::vector<PageComboItem> PageComboItems(const std::array<uint32_t, 4>& panelPages)
{
    std::vector<PageComboItem> items;
    for (int page = 0; page < kPages; ++page) {
        const int panel = PanelShowingPage(panelPages, page);
        // A page that no panel shows carries panel index 4 in its data. With the list {0, 2, 255,
        // 255}, page index 2 reads "Page 3: Exp1" with data 0x10002, and page index 1 reads "Page
        // 2: ----" with data 0x40001.
        items.push_back({PageText(page) + ": " + (panel < 4 ? kPanelNames[panel] : "----"), PageItemData(panel, page)});
    }
    return items;
}

std::vector<PageMapItem> PageMapMenu(const std::array<uint32_t, 4>& panelPages, bool byPanel, int physicalPanel,
                                     int currentPage)
{
    std::vector<PageMapItem> menu;
    menu.push_back({byPanel ? "Select Page" : "Select Panel", 0, false, true, false});
    menu.push_back({"", 0, false, false, true});
    if (byPanel) {
        const uint32_t shown = physicalPanel >= 0 && physicalPanel < 4 ? panelPages[size_t(physicalPanel)] : kNone;
        menu.push_back({"&None", kNone, shown > 7, physicalPanel == 0, false});
        for (int page = 0; page < kPages; ++page) {
            PageMapItem item{PageText(page), page + 1, shown == uint32_t(page), false, false};
            const int panel = PanelShowingPage(panelPages, page);
            if (panel < 4)
                item.text += std::string(" : ") + kPanelNames[panel];
            // Taking the main panel's page for another panel would leave the main panel without
            // one, so that entry is greyed. A page on an expansion panel stays selectable, since
            // applying the choice clears its old place.
            item.greyed = panel == 0 && physicalPanel != 0;
            menu.push_back(item);
        }
        return menu;
    }
    const int showing = PanelShowingPage(panelPages, currentPage);
    // When the main panel shows this page, "None" and the other panels are greyed for the same
    // reason; the main panel's own entry is merely checked.
    menu.push_back({"&None", kNone, showing == 4, showing == 0, false});
    for (int panel = 0; panel < 4; ++panel) {
        PageMapItem item{kPanelNames[panel], panel + 1, showing == panel, showing == 0 && panel != 0, false};
        if (panelPages[size_t(panel)] < uint32_t(kPages))
            item.text += " : " + PageText(int(panelPages[size_t(panel)]));
        menu.push_back(item);
    }
    return menu;
}

std::optional<std::array<uint32_t, 4>> ApplyPageMapChoice(const std::array<uint32_t, 4>& panelPages, bool byPanel,
                                                          int physicalPanel, int currentPage, int value)
{
    // Looking the value up in the menu keeps the greying rules in one place. Title and separator
    // have value 0, which is never accepted as a choice.
    for (const PageMapItem& item : PageMapMenu(panelPages, byPanel, physicalPanel, currentPage))
        if (!item.separator && item.value == value && value != 0) {
            if (item.greyed)
                return std::nullopt;
            std::array<uint32_t, 4> pages = panelPages;
            if (byPanel) {
                const uint32_t chosen = value == kNone ? uint32_t(kNone) : uint32_t(value - 1);
                if (physicalPanel < 0 || physicalPanel > 3 || pages[size_t(physicalPanel)] == chosen)
                    return std::nullopt;
                // Clearing the page's former panel keeps a page on one panel at most: {0, 1, 255,
                // 255} with page index 1 chosen for panel 2 becomes {0, 255, 1, 255}. Choosing
                // none clears no other panel, as several may show nothing.
                for (int i = 0; i < 4; ++i)
                    if (i != physicalPanel && chosen != uint32_t(kNone) && pages[size_t(i)] == chosen)
                        pages[size_t(i)] = kNone;
                pages[size_t(physicalPanel)] = chosen;
                return pages;
            }
            if (currentPage < 0 || currentPage >= kPages)
                return std::nullopt;
            const int showing = PanelShowingPage(panelPages, currentPage);
            const int chosen = value == kNone ? 4 : value - 1;
            if (chosen == showing)
                return std::nullopt;
            // Giving page index 1 to the main panel turns {0, 1, 255, 255} into {1, 255, 255,
            // 255}: the old panel is cleared first, and the main panel's former page is then shown
            // nowhere.
            if (showing < 4)
                pages[size_t(showing)] = kNone;
            if (chosen < 4)
                pages[size_t(chosen)] = uint32_t(currentPage);
            return pages;
        }
    return std::nullopt;
}

bool TwoRowDropClassAllowed(PanelFamily family, bool firstSet, int assnClass)
{
    if (family == PanelFamily::MFL32)
        return assnClass == ItemKind::Port;
    // Each RWS-32 set excludes a single class, so a class that is neither port nor IFB passes on
    // both.
    return firstSet ? assnClass != ItemKind::IFB : assnClass != ItemKind::Port;
}

std::optional<SetKey> TwoRowArrowTarget(SetKey from, int direction)
{
    const int k = from.key;
    if (k < 1 || k > 16)
        return std::nullopt;
    const bool upper = k > 8;
    const int column = upper ? k - 8 : k; // 1..8
    switch (direction) {
    case 1: return upper ? std::nullopt : std::optional<SetKey>({from.firstSet, k + 8});
    case 2: return upper ? std::optional<SetKey>({from.firstSet, k - 8}) : std::nullopt;
    case 4:
        if (column > 1)
            return SetKey{from.firstSet, k - 1};
        // Crossing between sets stays in the same row: left from key 9 of set 2 lands on key 16 of
        // set 1, and right from key 8 of set 1 on key 1 of set 2.
        if (!from.firstSet)
            return SetKey{true, k + 7};
        return std::nullopt;
    case 8:
        if (column < 8)
            return SetKey{from.firstSet, k + 1};
        if (from.firstSet)
            return SetKey{false, k - 7};
        return std::nullopt;
    default: return std::nullopt;
    }
}

bool LampLit(const TwoRowFamily& family, int status)
{
    // Bit 7 marks presence and the low seven bits hold the type: 0x9C is type 28 and lights the
    // RWS-32 lamp, while 0x1C lights neither.
    const int type = status & 0x7F;
    return (status & 0x80) != 0 && type >= family.firstDeviceType && type <= family.lastDeviceType;
}
