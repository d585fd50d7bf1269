#pragma once
// Redrawing the rows of a list view that one outside answer touches, for
// views where several items can share what the answer is about (units at
// one network address share its reply).

#include "ui/gui/ListView.h"

// Marks the rows of the items (1 .. GetItemCount()) that picks answers true
// for and redraws them once; nothing is redrawn when no item matches.
template <class Picks>
void RedrawItemsWhere(CListView& view, Picks picks)
{
    bool marked = false;
    const int count = view.GetItemCount();
    for (int item = 1; item <= count; ++item) {
        if (picks(item)) {
            view.MarkRowChanged(item);
            marked = true;
        }
    }
    if (marked)
        view.RefreshChangedRows();
}
