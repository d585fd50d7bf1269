/*
 * Computes how far an insert's shift may run and which page and key a number of steps leads to.
 */
#include "keypanel/InsertDropRules.h"

#include <algorithm>

namespace {

constexpr int kKeysPerPage = 16;
// A keypanel has at most 15 setup pages; 15 names none.
constexpr int kMaxPages = 15;

} // namespace

int InsertRangeEnd(bool viewByPanelType, bool right, int keyCount, int keyOffset, int firstVisible)
{
    if (!viewByPanelType)
        return right ? kKeysPerPage : -1;
    return right ? keyCount - keyOffset + firstVisible : firstVisible - 1 - keyOffset;
}

std::optional<PageKey> StepKey(PageKey from, int steps, int pageCount)
{
    const int pages = std::clamp(pageCount, 0, kMaxPages);
    if (from.page < 0 || from.page >= pages || from.key < 0 || from.key >= kKeysPerPage)
        return std::nullopt;
    const long index = long(from.page) * kKeysPerPage + from.key + steps;
    // Tested before dividing, since -1 / 16 truncates to page 0. One step back from page 1, key 0
    // gives index 15: page 0, key 15.
    if (index < 0 || index >= long(pages) * kKeysPerPage)
        return std::nullopt;
    return PageKey{int(index / kKeysPerPage), int(index % kKeysPerPage)};
}
