/*
 * Turns refresh messages into marks in a bit set and hands the marks back as item numbers. Items
 * count from 1 and bits from 0, so marking and taking shift by one. A set whose size differs from
 * count is resized with every row marked, so the next take returns all rows.
 */
#include "ui/ListRowBook.h"

RefreshRequest DecodeRefresh(uintptr_t wParam, intptr_t lParam)
{
    RefreshRequest request;
    if (wParam == kRefreshCodeRow) {
        // Higher bits are dropped, so 0x10005 reads as item 5 and 0x10000 as every item.
        const int item = int(uintptr_t(lParam) & 0xFFFF);
        request.action = item != 0 ? RefreshAction::MarkRow : RefreshAction::MarkAll;
        request.item = item;
    } else if (wParam == kRefreshCodeTick) {
        request.action = RefreshAction::RefreshMarked;
    }
    return request;
}

void MarkAllChangedRows(CBitArray& rows, int count)
{
    if (count < 0)
        count = 0;
    if (rows.GetSize() != count)
        rows.SetSize(count);
    rows.SetAll(true);
}

bool MarkChangedRow(CBitArray& rows, int item, int count)
{
    if (item < 1 || item > count)
        return false;
    if (rows.GetSize() != count)
        MarkAllChangedRows(rows, count);
    else
        rows.SetAt(item - 1, true);
    return true;
}

std::vector<int> TakeChangedRows(CBitArray& rows, int count)
{
    if (count < 0)
        count = 0;
    if (rows.GetSize() != count)
        MarkAllChangedRows(rows, count);
    std::vector<int> items;
    // Bits 0 and 4 give items 1 and 5.
    for (int bit = rows.FindNextSet(0); bit >= 0 && bit < count; bit = rows.FindNextSet(bit + 1)) {
        items.push_back(bit + 1);
        rows.SetAt(bit, false);
    }
    return items;
}

int RestoredFocusKey(int rememberedItem, int rowCount)
{
    // Item n is the row of key n - 1, so the last item (n == rowCount) is a row too.
    if (rememberedItem >= 1 && rememberedItem <= rowCount)
        return rememberedItem - 1;
    return 0;
}
