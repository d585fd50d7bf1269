#pragma once
// What the membership views decide: which item a browse step leads to, when
// a membership command acts at all, and what it makes of each selected row.

#include <cstdint>
#include <vector>

// A membership command changes at most this many selected rows.
constexpr int kMaxMembershipRows = 1024;

// Browsing by number: the item after (step +1) or before (step -1) current
// among 1..count; 0 at the ends, where nothing happens.
int BrowseStepByNumber(int current, int count, int step);

// Browsing in the pick list's order: the entry index after (before) the
// selected one; -1 when nothing is selected or at the ends.
int BrowseStepInList(int selectedIndex, int entryCount, int step);

// The Ctrl+Page Down / Up commands follow the pick-list order preference;
// with Shift they take the other order. Answers whether the step goes by
// number.
bool BrowseStepsByNumber(bool orderIsByNumber, bool otherOrder);

// A typed browse number: inside 1..count it is taken; outside it is refused
// and the browsed number goes back into the field.
bool IsBrowseNumberInRange(int64_t value, int count);

enum class MembershipOp { Make = 0, Remove = 1, Invert = 2 };

// Whether a membership command goes ahead. Nothing happens in VIEW or SERVER
// state, while the membership is locked, or with no row selected. Make and
// invert also stop when every selected row is one the user may not assign;
// remove does not, since removing an item the user may not assign is
// allowed.
bool MembershipCommandActs(MembershipOp op, bool viewOrServer, bool membershipLocked, int selectedRows,
                           bool everySelectedRefused);

// What one selected row's membership becomes: -1 left alone, 0 cleared,
// 1 set. refused: the user may not assign the row's item.
int MembershipAfter(MembershipOp op, bool isMember, bool refused);

// The horizontal places of a membership view's member lists and button
// column beside the browse controls' frame. Lists are given in the order
// they stand from the left.
struct MemberListPlaces {
    std::vector<int> lefts;  // left edge of each list
    std::vector<int> widths; // width of each list
    int buttonLeft = 0;      // left edge of the button column
};
// viewRight: the view's right edge; frameRight: the right edge of the
// browse frame; minWidth: the lists' minimum width (20 times the view's
// point size, 0 for the template's own font); currentWidths: the lists'
// widths now (kept when the view is too narrow to share out more);
// buttonWidth: the width of Select All, or 0 when the view has no button
// column. A list never gets narrower than minWidth.
MemberListPlaces PlaceMemberLists(int viewRight, int frameRight, int minWidth, const std::vector<int>& currentWidths,
                                  int buttonWidth);
