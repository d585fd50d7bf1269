/*
 * Checks, one table per rule, where a run of inserted keys ends on the panel row and how a step of
 * several keys moves across setup pages. Both rules depend on their arguments alone, so no
 * document or fixture is needed. Slots count from 0 and a range end is exclusive, so a leftward
 * run can end below zero.
 */
#include <gtest/gtest.h>

#include <optional>

#include "keypanel/InsertDropRules.h"

TEST(InsertDropRules, RangeEndByViewAndDirection)
{
    struct Case {
        const char* name;
        bool byType, right;
        int keyCount, keyOffset, firstVisible, end;
    };
    // By panel type the rightward end is firstVisible + keyCount - keyOffset, so 20 keys scrolled
    // by 4 give 16. The leftward end is firstVisible - 1 - keyOffset, here -5.
    const Case cases[] = {
        {"by setup page, right: the row's end", false, true, 20, 4, 3, 16},
        {"by setup page, left", false, false, 20, 4, 3, -1},
        {"20 keys, right, unscrolled: four past the row", true, true, 20, 0, 0, 20},
        {"20 keys, right, scrolled by 4", true, true, 20, 4, 0, 16},
        {"20 keys, left, scrolled by 4: four before the row", true, false, 20, 4, 0, -5},
        {"12 keys from slot 5, right", true, true, 12, 0, 4, 16},
        {"12 keys from slot 5, left", true, false, 12, 0, 4, 3},
        {"8 keys from slot 1, right", true, true, 8, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InsertRangeEnd(c.byType, c.right, c.keyCount, c.keyOffset, c.firstVisible), c.end);
    }
}

TEST(InsertDropRules, StepKeyCrossesPagesAndStopsAtThePortsPages)
{
    struct Case {
        const char* name;
        PageKey from;
        int steps, pages;
        std::optional<PageKey> to;
    };
    // Page and key act as one number, page * 16 + key: {1, 15} plus 1 is 32, which is {2, 0}. The
    // start is checked even for zero steps.
    const Case cases[] = {
        {"within the page", {1, 3}, 4, 4, PageKey{1, 7}},
        {"past key 16: key 1 of the next page", {1, 15}, 1, 4, PageKey{2, 0}},
        {"before key 1: key 16 of the previous page", {1, 0}, -1, 4, PageKey{0, 15}},
        {"past the last page", {3, 15}, 1, 4, std::nullopt},
        {"before the first page", {0, 2}, -3, 4, std::nullopt},
        {"a page that names none", {15, 0}, 1, 15, std::nullopt},
        {"a key out of range", {0, 16}, 0, 4, std::nullopt},
        {"a page count beyond the format is bounded", {14, 15}, 1, 40, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StepKey(c.from, c.steps, c.pages), c.to);
    }
}
