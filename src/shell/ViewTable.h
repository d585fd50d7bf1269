#pragma once
// What the view factory knows of each view kind without building a view:
// whether a second request for the kind shown re-creates or only updates
// it, over which kinds the key assignment palette may be shown, and how a
// selected key assignment chooses the item of the next view (the
// selection-follow map).

#include <optional>

class CContext;

// A switch to the kind already shown re-creates the view (else the views
// are only told to update).
bool IsRecreatedOnSameKind(int viewKind);
// The key assignment palette belongs to these views.
bool IsPaletteKind(int viewKind);
// Kinds whose static context takes the switched-to item as its kind field
// (the alpha, status, version and gain views).
bool StoresItemAsKind(int viewKind);
// The kind of item a list view of this kind lists, which its place names
// from the start so the follow rules match before the view is first built;
// -1 for the kinds that list no one kind (or store the item as the kind).
int ListedItemKindOf(int viewKind);

// The follow rule from the current view kind to the target kind: 0 the
// assignment's number becomes the item, 1 it becomes the second item, 2
// it becomes the second item for a few kinds only; none when the two kinds
// have no entry (23 entries).
std::optional<int> SelectionFollowRule(int targetViewKind, int currentViewKind);
// Applies a rule to the target's static context from the current one.
void ApplySelectionFollow(int rule, const CContext& current, CContext& target);
