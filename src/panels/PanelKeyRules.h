#pragma once
// What the panel families' key edits and views decide without the document:
// which items a key of each family may hold, the DMT-102's key values, drop
// effects and insert drops over a row of keys, arrow moves between the
// DMT-102 view's page rows, panel names and the printed report's geometry.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "icom/KeyAssn.h"

enum class PanelFamily { DMT102, RWS32, MFL32 };

// String numbers of the panel keys and views, with their texts in one table.
namespace PanelStr {
constexpr int NotValidIfb = 4572;
constexpr int NotValidPort = 4573;
constexpr int MultipleDropsDenied = 4330;
// Texts the program gives no string number keep a number of this table's
// own, above every numbered string.
constexpr int ShiftRightLoses = 90001;
constexpr int ShiftLeftLoses = 90002;
constexpr int CancelDmt = 90003;
constexpr int CancelAllDmts = 90004;
constexpr int DmtTitle = 90005;
} // namespace PanelStr
const char* PanelString(int id);

// What one key may hold: the alpha types searched for typed text (1 port
// alphas, 2 input alphas, 3 lookup alphas, 5 IFBs), the item kind of a
// match, and the message when nothing is found.
struct PanelKeyKinds {
    int firstAlphaType = 1;
    int lastAlphaType = 3;
    int itemKind = 0;
    int messageId = PanelStr::NotValidPort;
};
// DMT-102: unitOrSet is the shown mode (1 holds IFBs); RWS-32: 1 for the
// first set (ports), 0 for the second (IFBs); MFL-32: ports.
PanelKeyKinds KindsOfPanelKey(PanelFamily family, int unitOrSet);
// The items sharing a typed alpha that the key may hold, in their order:
// the choice pop-up offers only these, so nothing of another kind is stored.
std::vector<KeyAssn> CandidatesForPanelKey(const std::vector<KeyAssn>& matches, const PanelKeyKinds& kinds);

// A DMT-102 key value as an assignment: 0xFFFF (and 0, which names nothing)
// is the empty assignment, any other value a port (modes 0, 2) or an IFB
// (mode 1) of the local intercom.
KeyAssn DMTKeyValueToAssn(uint32_t value, int mode);
// The value a key stores: 0xFFFF for a special function, else the number.
uint32_t DMTAssnToKeyValue(const KeyAssn& assignment);

// Drop effects as the drag source offers them.
namespace PanelDrop {
constexpr int None = 0, Copy = 1, Move = 2, Link = 4;
}
// Ctrl copies; Shift moves and links (insert, shift right); Alt copies and
// links (insert, shift left); no modifier moves.
int PanelDropEffect(bool ctrl, bool shift, bool alt);

// An insert drop on key `target` of a row: the keys between the target and
// the key that gives way take their neighbours' assignments. The walk stops
// before a key that may not be written (disabled or read-only), as the
// keypanel's insert does; the first empty key on the way gives way, else the
// last writable one, after the user agrees to lose it (askToLose).
struct InsertDropPlan {
    bool possible = false; // the target itself is writable
    int endKey = -1;       // the key that gives way
    bool askToLose = false;
};
InsertDropPlan PlanInsertDrop(std::span<const KeyAssn> row, std::span<const bool> writable, int target,
                              bool shiftRight);
// The row after the drop: keys from endKey back to the target's neighbour
// take their neighbour's assignment, the target the dragged one.
std::vector<KeyAssn> ApplyInsertDrop(std::span<const KeyAssn> row, int target, int endKey, bool shiftRight,
                                     const KeyAssn& dragged);

// The DMT-102 view's 64 key edits (page row index / 16, key index % 16): the
// edit an arrow moves to (1 up, 2 down, 4 left, 8 right); -1 at the ends.
int DMTArrowTarget(int index, int direction);
// Title of a page row's group box: "Setup Page %1", " - Active" after it for
// the active page.
std::string DMTPageTitle(int page, bool active);

// Panel i of n as the panel combos show it: with frames, "frame:panel" with
// the panels spread evenly over the frames (at least one per frame, so fewer
// panels than frames still number sensibly), else the two-digit number.
std::string PanelNumberText(int i, int n, int frames, bool withFrames);
// The DMT-102 name combo's text for a panel without a description.
std::string DMTDefaultName(int i, int n, int frames, bool withFrames);
// The DMT-102 name combo's text: the panel's description without its
// padding, or the default name when the description is blank.
std::string DMTPanelName(const std::string& description, int i, int n, int frames, bool withFrames);

// The panel title of a family's printed report: "DMT-102 #", "MFL-32 #" or
// "RWS-32 #" and the number as the panel combos give it; with frames the
// DMT-102 report's title reads "DMT-120 #" as that report always printed it.
std::string ReportPanelTitle(PanelFamily family, int i, int n, int frames, bool withFrames);
