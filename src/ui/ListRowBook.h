#pragma once
// Row bookkeeping of the list views: what a refresh message asks for, the
// set of rows marked changed (bit n - 1 for item n), and which row gets the
// focus when a view is opened again on a remembered item.

#include <cstdint>
#include <vector>

#include "platform/BitArray.h"

// Codes of the refresh message (0x8401) to a list view.
constexpr uintptr_t kRefreshCodeRow = 1028;  // lParam the changed item, 0 every item
constexpr uintptr_t kRefreshCodeTick = 1025; // rebuild the rows marked changed

enum class RefreshAction {
    Ignore,        // a code the views do not know
    MarkRow,       // mark one item changed
    MarkAll,       // mark every item changed (rebuild all when the count moved)
    RefreshMarked, // rebuild the marked rows now
};

struct RefreshRequest {
    RefreshAction action = RefreshAction::Ignore;
    int item = 0; // for MarkRow, 1-based
};

// The item travels in the low 16 bits of lParam.
RefreshRequest DecodeRefresh(uintptr_t wParam, intptr_t lParam);

// Marks item changed. An item outside 1..count is ignored (false). When the
// set is not sized for count it is resized and every row marked.
bool MarkChangedRow(CBitArray& rows, int item, int count);
// Sizes the set for count and marks every row.
void MarkAllChangedRows(CBitArray& rows, int count);
// The marked items in increasing order, cleared as they are taken. A set not
// sized for count is first resized with every row marked.
std::vector<int> TakeChangedRows(CBitArray& rows, int count);

// The row key that gets the focus when a view opens on the remembered
// second item: that item's key when it is one of the rows (the last row
// included), else key 0.
int RestoredFocusKey(int rememberedItem, int rowCount);
