// Which key slots and bands a rubber band over the keypanel view selects.

#include <gtest/gtest.h>

#include "keypanel/KeyBlockSelection.h"

namespace {

// Builds the full slot array from the few slots a case names; the rest keep a default hit and
// count as untouched.
std::array<SlotBlockHit, kKeySlots> Hits(std::initializer_list<std::pair<int, SlotBlockHit>> touched)
{
    std::array<SlotBlockHit, kKeySlots> hits{};
    for (const auto& [slot, hit] : touched)
        hits[size_t(slot)] = hit;
    return hits;
}

} // namespace

TEST(KeyBlockSelection, SlotsAndBandsTakenByTheRectangle)
{
    // The fields are listen touched, talk touched, the listen band's page and the talk band's
    // page. The two pages differ in the listen and both hits, so a result that took the wrong
    // band's page shows.
    const SlotBlockHit talk{false, true, 2, 2}, listen{true, false, 7, 3}, both{true, true, 7, 3};
    struct Case {
        const char* name;
        bool layout32;
        std::array<SlotBlockHit, kKeySlots> hits;
        bool active;
        unsigned first, last;
        int pageA, pageB;
        bool twoPages;
        bool slotListen, slotTalk; // the bands of the first touched slot
    };
    // With no hit the block is the inverted range 16 to 0 with page 15 twice, meaning no page.
    // Slots 3 and 5 give the range 3 to 5 although slot 4 was not touched. In the 16-key layout a
    // listen hit still reports page 3, the talk band's page, because the slot is taken whole; in
    // the 32-key layout it reports 7. With both bands, the lower page 3 goes to pageA and the
    // upper page 7 to pageB.
    const Case cases[] = {
        {"nothing", false, Hits({}), false, 16, 0, 15, 15, false, false, false},
        {"16 keys: a talk key takes its whole slot", false, Hits({{3, talk}, {5, talk}}), true, 3, 5, 2, 15, false,
         true, true},
        {"16 keys: a listen key too", false, Hits({{0, listen}}), true, 0, 0, 3, 15, false, true, true},
        {"32 keys: the lower band only", true, Hits({{4, talk}}), true, 4, 4, 2, 15, false, false, true},
        {"32 keys: the upper band only takes its page", true, Hits({{9, listen}}), true, 9, 9, 7, 15, false, true,
         false},
        {"32 keys: both bands are two pages", true, Hits({{1, both}, {2, both}}), true, 1, 2, 3, 7, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<SlotBlockBands, kKeySlots> bands{};
        const KeyBlockSelection block = SelectKeyBlock(c.hits, c.layout32, bands);
        EXPECT_EQ(block.active, c.active);
        EXPECT_EQ(block.firstRow, c.first);
        EXPECT_EQ(block.lastRow, c.last);
        EXPECT_EQ(block.pageA, c.pageA);
        EXPECT_EQ(block.pageB, c.pageB);
        EXPECT_EQ(block.twoPages, c.twoPages);
        EXPECT_EQ(block.latch && block.restrict && block.talk && block.listen && block.labels, c.active);
        // An inactive block has firstRow 16, one past the last slot, so slot 0 stands in to keep
        // the index inside the array.
        const size_t slot = c.active ? c.first : 0;
        EXPECT_EQ(bands[slot].listen, c.slotListen);
        EXPECT_EQ(bands[slot].talk, c.slotTalk);
    }
    // The drag starts once either axis has moved 5 units in either direction; 4 on both axes at
    // once is still a click.
    EXPECT_FALSE(StartsRubberBand(4, -4));
    EXPECT_TRUE(StartsRubberBand(5, 0));
    EXPECT_TRUE(StartsRubberBand(0, -5));
}
