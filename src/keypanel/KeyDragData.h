#pragma once
// The block a dragged key assignment travels in between views, the palette
// and panel views ("Intercom Drag-Drop"): the intercom profile it comes
// from, the assignment, and whether the whole key or a label travels.
// Stored as the platform lays the structure out (little-endian).

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "icom/KeyAssn.h"

constexpr size_t kKeyDragDataSize = 152;
constexpr size_t kKeyDragSignatureSize = 64; // text and a terminating zero

struct KeyDragData {
    static constexpr int kTalkLevels = 4;
    static constexpr int kListenLevels = 2;
    static constexpr size_t kLabelLength = 8;

    std::string signature; // the current intercom profile's registry key
    KeyAssn assignment = KeyAssn::Empty();
    uint32_t wholeKey = 0;
    // From here on only with wholeKey: the source key whole.
    std::array<KeyAssn, kTalkLevels> talkLevels{};
    std::array<KeyAssn, kListenLevels> listenLevels{};
    uint32_t talkRestrict = 0;
    uint32_t talkLatchDisable = 0;
    uint32_t listenRestrict = 0;
    uint32_t listenLatchDisable = 0;
    uint32_t isLabel = 0;
    std::string label; // at most 8 characters; empty: the key has none
    uint32_t keyIndex = 0;
    uint32_t setupPage = 0;
};

std::array<uint8_t, kKeyDragDataSize> EncodeKeyDragData(const KeyDragData& data);
// False for a block of another size, or whose signature or label lacks its
// terminating zero.
bool DecodeKeyDragData(std::span<const uint8_t> block, KeyDragData& out);
// A dropped block as a drop target may use it: exactly our size, its texts
// ending within their fields, signed with the current intercom profile's
// key, and carrying a label, the empty assignment or a valid one of the
// current intercom. False for anything else: the block may come from any
// program.
bool ReadProfileDragBlock(std::span<const uint8_t> block, KeyDragData& out);
// The block of one dragged assignment of the current intercom profile (an
// assignment edit's or a palette cell's drag); whole-key data is the owner's
// to add.
std::array<uint8_t, kKeyDragDataSize> MakeAssignmentDragBlock(const KeyAssn& assignment, bool isLabel);

// The feedback a drag's source gives while it runs: the effect the target
// under the mouse offers (copy, move, link, scroll bits as below) picks the
// cursor picture (361 to 371), or 0 for the system's own cursors. Assignment
// edits and palette cells use the base table; the keypanel's key edits
// (keyEdit) show their own two cursors while the target scrolls.
namespace DropEffect {
constexpr uint32_t kCopy = 1;
constexpr uint32_t kMove = 2;
constexpr uint32_t kLink = 4;
constexpr uint32_t kScroll = 0x80000000u;
} // namespace DropEffect
int DropFeedbackCursor(uint32_t effect, bool keyEdit);
