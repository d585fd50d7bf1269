/*
 * Answers questions about view kinds from their numbers alone, without creating a view. Carrying a
 * selection to the next view takes two steps: SelectionFollowRule looks up the pair of kinds, and
 * ApplySelectionFollow writes the item into the target's context. The target's kind field must be
 * set before the second step, because the rules compare it with the class of the selected
 * assignment.
 */
#include "shell/ViewTable.h"

#include <map>

#include "icom/ItemKind.h"
#include "ui/Context.h"

// The list is that of StoresItemAsKind plus kind 2, so look at both when a kind is added.
bool IsRecreatedOnSameKind(int viewKind)
{
    switch (viewKind) {
    case 2: case 12: case 13: case 18: case 19: case 23: case 24:
        return true;
    default:
        return false;
    }
}

bool IsPaletteKind(int viewKind)
{
    return viewKind == 0 || viewKind == 25 || viewKind == 35 || viewKind == 37 || viewKind == 39;
}

bool StoresItemAsKind(int viewKind)
{
    switch (viewKind) {
    case 12: case 13: case 18: case 19: case 23: case 24:
        return true;
    default:
        return false;
    }
}

int ListedItemKindOf(int viewKind)
{
    using namespace ItemKind;
    switch (viewKind) {
    case 1: return PartyLine;
    case 2: return IFB;
    case 3: return IFBPriorities;
    case 4: return SpecialList;
    case 5: return GPIOutput;
    case 7: return ISO;
    case 9: return GPIInput;
    case 10: return InterPanelDim;
    case 16: return ForcesInhibits;
    case 21: return InputOutputGains;
    case 26: return UPLStatement;
    case 27: return UPLResource;
    case 28: return IFBListenDestinations;
    case 30: return BusExpander;
    case 31: return MTX; // the intercoms of the network
    case 32: return Port;
    case 35: return AssignmentGroup;
    case 36: return IFBSpecialList;
    case 38: return VoxSettings;
    case 40: return PXB16;
    case 41: return PGMListenSources;
    default: return -1;
    }
}

namespace {
// Packs a pair into one map key: target 2 from current 25 gives 537. Keys stay distinct while the
// current kind is within 0 to 255.
constexpr int Key(int target, int current) { return target * 256 + current; }

const std::map<int, int>& FollowMap()
{
    static const std::map<int, int> map = [] {
        std::map<int, int> m;
        for (int target : {0, 1, 3, 4, 8, 21, 22, 28, 36, 38})
            m[Key(target, 0)] = 0;
        for (int from : {25, 37, 39})
            m[Key(0, from)] = 0;
        for (int target : {2, 5, 7, 9, 13})
            m[Key(target, 0)] = 1;
        for (int from : {25, 37})
            m[Key(2, from)] = 1;
        for (int target : {16, 23, 24})
            m[Key(target, 0)] = 2;
        return m;
    }();
    return map;
}
} // namespace

// Rule 0 is a real answer, so a missing pair must be nullopt: target 0 from 25 gives 0, target 3
// from 25 gives nothing.
std::optional<int> SelectionFollowRule(int targetViewKind, int currentViewKind)
{
    const auto it = FollowMap().find(Key(targetViewKind, currentViewKind));
    if (it == FollowMap().end())
        return std::nullopt;
    return it->second;
}

void ApplySelectionFollow(int rule, const CContext& current, CContext& target)
{
    // Only an assignment of this intercom (intercom 0) names one of our items.
    const bool localAssignment = current.assnSelected && current.keyB.intercom == 0;
    const bool sameClass = localAssignment && current.keyB.assnClass == target.kind;
    switch (rule) {
    case 0:
        if (sameClass) {
            target.item = current.keyB.number;
            target.subIndex = -1;
        }
        // Done even without a matching assignment. With current item 5 and a matching assignment
        // number 12, the target gets item 12 and item2 5; without a match its item stays as it
        // was.
        target.item2 = current.item;
        break;
    case 1:
        if (sameClass) {
            target.item = 0;
            target.item2 = current.keyB.number;
        }
        break;
    case 2:
        // Kinds 38 and 39 are the items GainViewOf gives for views 23 and 24, which
        // StoresItemAsKind lists as keeping the item in the kind field.
        if (localAssignment && ((current.keyB.assnClass == 0 && (target.kind == 34 || target.kind == 38)) ||
                                (current.keyB.assnClass == 1 && target.kind == 39)))
            target.item2 = current.keyB.number;
        target.item = current.item;
        break;
    default:
        break;
    }
}
