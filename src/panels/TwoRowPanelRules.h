#pragma once
// What the MFL-32 and RWS-32 views decide without widgets: the family's
// values, the locks the user's rights put on the screen, the restrict
// button ranges, the page combo items, the page map menu and what a choice
// in it changes, the drop class rule, arrow moves across the two sets and
// the lamp's device types.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panels/PanelKeyRules.h"

// String numbers of the two-row views, with their texts in one table.
namespace TwoRowStr {
constexpr int RwsTitle = 5290, RwsCancel = 5291, RwsCancelAll = 5292;
constexpr int MflTitle = 5499, MflCancel = 5500, MflCancelAll = 5501;
} // namespace TwoRowStr

// The values one family's view differs by.
struct TwoRowFamily {
    PanelFamily family;
    int viewKind;
    int itemKind;
    int restrictionTable;
    int framesCapability;
    const char* groupTitle;   // "RWS-32"
    const char* set1Title;    // "Program Inputs"
    const char* set2Title;    // "IFBs"
    const char* namePrefix;   // "RWS-32 #"
    const char* clipboardFormat;
    int firstDeviceType, lastDeviceType; // the lamp's device types
    int titleId, cancelId, cancelAllId;
    const char* keyAssigns;
    const char* keyRestricts;
    const char* setupRestricts;
    const char* setupPageMap;
};
const TwoRowFamily& RwsFamily();
const TwoRowFamily& MflFamily();

// The names the panel name combo takes descriptions from: RWS-32 panels and
// MFL-32 panels without frame numbering use the RWS kind's descriptions.
int TwoRowNameKind(const TwoRowFamily& family, bool withFrames);
// The name combo's text for a panel without a description.
std::string TwoRowDefaultName(const TwoRowFamily& family, int i, int n, int frames, bool withFrames);

// What the user's rights lock on the screen.
struct TwoRowRights {
    bool panelAllowed = true;
    bool keyAssigns = true;
    bool keyRestricts = true;
    bool setupRestricts = true;
    bool setupPageMap = true;
};
struct TwoRowLocks {
    bool keys = false;
    bool restrictButtons = false;
    bool pageLocks = false;
    bool pageMap = false; // the "..." buttons hidden
    friend bool operator==(const TwoRowLocks&, const TwoRowLocks&) = default;
};
TwoRowLocks LocksOfRights(const TwoRowRights& rights);

// The keys (1..16) a click on restrict button `key` covers: Shift to the end
// of its row (8 or 16), Alt from the start of its row (1 or 9), else itself.
struct KeyRange {
    int first = 0, last = 0;
    friend bool operator==(const KeyRange&, const KeyRange&) = default;
};
KeyRange RestrictRange(int key, bool shift, bool alt);

// Item data of a page combo entry and of the physical panel combo: the
// panel index in the high word, the page in the low word.
constexpr uint32_t PageItemData(int panelIndex, int page) { return (uint32_t(panelIndex) << 16) | uint32_t(page); }

// The physical panel (0..3) that shows page in a set's page list, or 4.
int PanelShowingPage(const std::array<uint32_t, 4>& panelPages, int page);

struct PageComboItem {
    std::string text;
    uint32_t data = 0;
};
// "Page %1: Main" .. or "Page %1: ----" for the eight pages of a set.
std::vector<PageComboItem> PageComboItems(const std::array<uint32_t, 4>& panelPages);

// The page map menu of a set: by panel it chooses the page physicalPanel
// shows, by setup page the physical panel that shows currentPage.
struct PageMapItem {
    std::string text;
    int value = 0; // 255 none; by panel page + 1, by setup page index + 1; 0 title and separator
    bool checked = false;
    bool greyed = false;
    bool separator = false;
};
std::vector<PageMapItem> PageMapMenu(const std::array<uint32_t, 4>& panelPages, bool byPanel, int physicalPanel,
                                     int currentPage);
// The page list after choosing value in that menu, or nothing when the
// choice changes nothing or is not allowed. The main panel keeps a page, and
// a page is shown by at most one physical panel.
std::optional<std::array<uint32_t, 4>> ApplyPageMapChoice(const std::array<uint32_t, 4>& panelPages, bool byPanel,
                                                          int physicalPanel, int currentPage, int value);

// Whether a dragged assignment of class assnClass may land on a key of the
// set: MFL-32 ports only; RWS-32 no IFB on set 1 and no port on set 2.
bool TwoRowDropClassAllowed(PanelFamily family, bool firstSet, int assnClass);

// Where an arrow (1 up, 2 down, 4 left, 8 right) moves from key 1..16 of a
// set: keys 9-16 sit over keys 1-8, and left and right cross between the
// sets' rows. Nothing at the edges.
struct SetKey {
    bool firstSet = true;
    int key = 1;
    friend bool operator==(const SetKey&, const SetKey&) = default;
};
std::optional<SetKey> TwoRowArrowTarget(SetKey from, int direction);

// A device status byte lights the family's lamp: present and of its types.
bool LampLit(const TwoRowFamily& family, int status);
