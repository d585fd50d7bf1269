#pragma once
// Where the shift of an insert drop may run along a row of key edits.
// Positions 0-15 are the row's edits; in the view by panel type a panel of
// more keys than the row shows continues past it: after key 16 of a setup
// page comes key 1 of the next page, before key 1 key 16 of the previous.

#include <optional>

struct PageKey {
    int page = 0;
    int key = 0; // 0-based
    friend bool operator==(const PageKey&, const PageKey&) = default;
};

// The position (exclusive) at which a shift to the right (or the left)
// ends: 16 (or -1) in the view by setup page; by panel type the panel's
// keys past the window, counted from the row's first visible edit.
int InsertRangeEnd(bool viewByPanelType, bool right, int keyCount, int keyOffset, int firstVisible);

// The key steps keys after from (before it for a negative count), across
// setup pages; none when that leaves the port's pages 0..pageCount - 1.
std::optional<PageKey> StepKey(PageKey from, int steps, int pageCount);
