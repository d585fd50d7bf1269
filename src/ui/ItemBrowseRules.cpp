/*
 * Holds the arithmetic and decisions behind browsing items, changing memberships and placing the
 * member lists. The functions depend on their arguments alone, so a view asks first and then acts
 * on the answer.
 */
#include "ui/ItemBrowseRules.h"

#include <algorithm>

int BrowseStepByNumber(int current, int count, int step)
{
    // Only the sign of step counts, and 0 steps back. From 5 of 5, a forward step gives 6 and so
    // returns 0.
    const int next = current + (step > 0 ? 1 : -1);
    if (next < 1 || next > count)
        return 0;
    return next;
}

int BrowseStepInList(int selectedIndex, int entryCount, int step)
{
    if (selectedIndex < 0 || selectedIndex >= entryCount)
        return -1;
    const int next = selectedIndex + (step > 0 ? 1 : -1);
    if (next < 0 || next >= entryCount)
        return -1;
    return next;
}

// The two flags act as an exclusive or: a by-number preference with the other order asked for
// steps through the list.
bool BrowseStepsByNumber(bool orderIsByNumber, bool otherOrder) { return orderIsByNumber != otherOrder; }

bool IsBrowseNumberInRange(int64_t value, int count) { return value >= 1 && value <= count; }

bool MembershipCommandActs(MembershipOp op, bool viewOrServer, bool membershipLocked, int selectedRows,
                           bool everySelectedRefused)
{
    if (viewOrServer || membershipLocked || selectedRows <= 0)
        return false;
    if (everySelectedRefused && op != MembershipOp::Remove)
        return false;
    return true;
}

int MembershipAfter(MembershipOp op, bool isMember, bool refused)
{
    switch (op) {
    case MembershipOp::Make:
        return refused ? -1 : 1;
    case MembershipOp::Remove:
        return 0;
    case MembershipOp::Invert:
        // Clearing comes before the refusal test, so a member the user may not assign can still be
        // inverted out.
        if (isMember)
            return 0;
        return refused ? -1 : 1;
    }
    return -1;
}

MemberListPlaces PlaceMemberLists(int viewRight, int frameRight, int minWidth, const std::vector<int>& currentWidths,
                                  int buttonWidth)
{
    // The margin right of the last window, and the part of the free width
    // that is left as gaps once the lists have taken their share.
    constexpr int kRightMargin = 16;
    constexpr int kGapShare = 32;
    MemberListPlaces places;
    const int n = int(currentWidths.size());
    if (n == 0)
        return places;
    const int b = buttonWidth > 0 ? 1 : 0;
    for (int width : currentWidths)
        places.widths.push_back(std::max(width, minWidth));
    // With viewRight 800, frameRight 200, two lists of minimum 100 and a button of 80, free is
    // 384.
    int free = viewRight - n * minWidth - frameRight - kRightMargin;
    // Leaves a gap of one when there is no room at all.
    if (free <= 0)
        free = n + b;
    if (free > kGapShare) {
        const int share = (free - kGapShare - buttonWidth) / n;
        // For the example above the share is 136, so both lists become 236 wide. A negative share,
        // when the button takes up the rest, falls back to minWidth.
        if (share != 0)
            for (int& width : places.widths)
                width = std::max(minWidth + share, minWidth);
        free = kGapShare;
    }
    // Here 32 / 3 gives a gap of 10, placing the lists at 210 and 456 and the button at 702.
    const int gap = free / (n + b);
    int left = frameRight + gap;
    for (int width : places.widths) {
        places.lefts.push_back(left);
        left += width + gap;
    }
    places.buttonLeft = left;
    return places;
}
