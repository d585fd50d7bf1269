/*
 * Reduces the slots a dragged rectangle touches to the bands to highlight and one block of rows,
 * filling the caller's bands array in the same pass.
 */
#include "keypanel/KeyBlockSelection.h"

#include <algorithm>

KeyBlockSelection SelectKeyBlock(const std::array<SlotBlockHit, kKeySlots>& hits, bool layout32Key,
                                 std::array<SlotBlockBands, kKeySlots>& bands)
{
    KeyBlockSelection block;
    // Nothing touched leaves the first row past the last slot.
    block.firstRow = unsigned(kKeySlots);
    block.lastRow = 0;
    for (int index = 0; index < kKeySlots; ++index) {
        const unsigned slot = unsigned(index);
        const SlotBlockHit& hit = hits[slot];
        SlotBlockBands& band = bands[slot];
        band.listen = hit.listen;
        band.talk = hit.talk;
        if (!layout32Key)
            band.listen = band.talk = hit.listen || hit.talk;
        if (!band.listen && !band.talk)
            continue;
        block.active = true;
        // The block is one unbroken run of rows: hits on slots 2 and 5 give rows 2 to 5, even if 3
        // and 4 were missed.
        block.firstRow = std::min(block.firstRow, slot);
        block.lastRow = std::max(block.lastRow, slot);
        block.latch = block.restrict = block.talk = block.listen = block.labels = true;
        // Each touched slot overwrites this page, so the last one decides it.
        block.pageA = hit.talkPage;
        if (layout32Key && band.listen && band.talk) {
            block.twoPages = true;
            block.pageB = hit.listenPage;
        } else if (layout32Key && band.listen) {
            block.pageA = hit.listenPage;
        }
    }
    return block;
}
