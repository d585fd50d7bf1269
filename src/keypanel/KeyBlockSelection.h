#pragma once
// The block of key slots the operator selects on the keypanel view with a
// rubber band: which slots and bands a dragged rectangle takes, decided from
// what the rectangle touches in each slot. Cut, copy, drag and paste
// special work on the block.

#include <array>
#include <cstdlib>

#include "keypanel/KeySlotRules.h"

struct KeyBlockSelection {
    bool active = false;
    bool latch = false;
    bool restrict = false;
    bool talk = false;
    bool listen = false;
    bool labels = false;
    bool twoPages = false; // 32-key layout: both bands, so two setup pages
    int pageA = 15;        // the lower band's page (32-key layout)
    int pageB = 15;        // the upper band's page when twoPages
    unsigned firstRow = 0;
    unsigned lastRow = 0;
};

// A press on the view background becomes a rubber band once the mouse has
// moved this far in either direction.
constexpr int kRubberBandThreshold = 5;
inline bool StartsRubberBand(int dx, int dy)
{
    return std::abs(dx) >= kRubberBandThreshold || std::abs(dy) >= kRubberBandThreshold;
}

// What the rectangle touches of one slot: its listen (32-key layout: upper
// band) and talk (lower band) sides, and the setup pages of their edits.
struct SlotBlockHit {
    bool listen = false;
    bool talk = false;
    int listenPage = 15;
    int talkPage = 15;
};

struct SlotBlockBands {
    bool listen = false;
    bool talk = false;
};

// The bands each slot is highlighted in and the block they make. In the
// 16-key layout a touched slot is taken whole (both sides).
KeyBlockSelection SelectKeyBlock(const std::array<SlotBlockHit, kKeySlots>& hits, bool layout32Key,
                                 std::array<SlotBlockBands, kKeySlots>& bands);
