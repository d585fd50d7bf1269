#pragma once
// The rules of the key assignment chooser and of the search window: which
// categories and items a chooser offers in each of its modes, the type-ahead
// match, the kinds a chosen item is handed back as, the texts that name a
// searched assignment, and the chooser state the callers remember between
// runs. Window thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "icom/KeyAssn.h"

class CMEROeditDoc;

// The chooser's callers: add assignment group members, search and replace,
// a keypanel key, a panel key holding ports (0 and 2) or IFBs (1).
namespace AssnSelectMode {
constexpr int AddMembers = -3;
constexpr int SearchReplace = -2;
constexpr int KeypanelKey = -1;
constexpr int PanelPorts = 0;
constexpr int PanelIfbs = 1;
constexpr int PanelPorts2 = 2;
} // namespace AssnSelectMode

// Not an item kind: it stands for any assignment and has no items.
constexpr int kAnyAssignmentKind = 16382;
constexpr int kPhoneKind = 61;
constexpr int kAssnCategoryCount = 11;
// The chooser remembers the last number of each category (12 words).
constexpr int kRememberedNumbers = 12;

struct AssnCategory {
    int kind;
    int nameId;
    int capability; // -1: none needed
};
extern const std::array<AssnCategory, kAssnCategoryCount> kAssnCategories;

// What one chooser slot keeps for its caller between runs.
struct AssnSelectMemory {
    KeyAssn assignment = KeyAssn::Empty();
    std::array<int, kRememberedNumbers> lastNumbers{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};
// The keypanel view's chooser memory for talk keys and for listen keys, and
// the search command's for its two slots (0 search for, 1 replace with).
AssnSelectMemory& KeypanelChooserMemory(bool talk);
AssnSelectMemory& SearchChooserMemory(int slot);
// The panel views' chooser memory for set 1 keys and for set 2 keys; the
// DMT-102 view shares the set 2 one.
AssnSelectMemory& PanelChooserMemory(bool firstSet);

// The phone kind and the kinds that name ports are handed back as ports.
int AssignableClassOf(int kind);

// Everything the category filter looks at, gathered by the dialog.
struct CategoryOffer {
    int mode = AssnSelectMode::KeypanelKey;
    int slot = 0;
    bool replaceShown = false;
    int matrix = 0;
    bool phoneSupport = false; // the "EnablePhoneSupport" preference
    bool anyPhone = false;     // some port is a phone
};
// Whether category row is listed for the slot (the capability and item
// counts are asked of the current description and the document).
bool IsCategoryOffered(int row, const CategoryOffer& offer, const CMEROeditDoc& doc);

// Everything the special function filter looks at.
struct SpecialFunctionOffer {
    int mode = AssnSelectMode::KeypanelKey;
    int slot = 0;
    KeyAssn slot0 = KeyAssn::Empty(); // what slot 0 holds (mode -2, slot 1)
    bool talk = true;
    int level = 0;
    int key = 0;
    bool levelZeroTalkIsPort = false; // the key's level-0 talk assignment is a port
    bool cap44 = false;
    bool cap78 = false;
};
bool IsSpecialFunctionOffered(int number, const SpecialFunctionOffer& offer);

// The first row whose text begins with typed, letter case aside; -1 none.
int FindTypeAheadRow(const std::vector<std::string>& texts, const std::string& typed);

// The text naming an assignment in the search window and the replace
// dialog: "ALPHA [<intercom alpha>:PP:<number>]"; with anyAllowed the empty
// assignment reads "Any Assignment".
std::string AssignmentSearchText(const CMEROeditDoc& doc, const KeyAssn& assn, bool anyAllowed);

// String numbers of the chooser and the search window.
namespace AssnSelStr {
constexpr int TypeHeading = 4342;
constexpr int AlphaHeading = 4422;
constexpr int PortHeading = 4409;
constexpr int AnyAssignment = 4525;
constexpr int Done = 4788;
constexpr int SearchTitle = 5312;
constexpr int SelectTitle = 5313;
constexpr int Less = 5314;
constexpr int More = 5315;
constexpr int SearchFor = 5316;
constexpr int SelectLabel = 5317;
constexpr int ReplaceWith = 5318;
constexpr int SearchButton = 5319;
constexpr int SelectButton = 5320;
constexpr int AddButton = 5321;
constexpr int Searching = 4838;
constexpr int SearchDone = 4839;
constexpr int SearchFailed = 4840;
constexpr int KeypanelsRestricted = 4362;
} // namespace AssnSelStr
// The text of a string of this table (category names included).
std::string AssnSelectString(int id);
// The error kind of a restricted command's report.
constexpr int kErrorKindCommandRestricted = 8;
