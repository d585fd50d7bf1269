#include "ui/ItemBrowseRules.h"

int BrowseStepByNumber(int current, int count, int step)
{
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
        if (isMember)
            return 0;
        return refused ? -1 : 1;
    }
    return -1;
}
