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
    std::string signature; // the current intercom profile's registry key
    KeyAssn assignment = KeyAssn::Empty();
    uint32_t wholeKey = 0;
    uint32_t isLabel = 0;
};

std::array<uint8_t, kKeyDragDataSize> EncodeKeyDragData(const KeyDragData& data);
// False for a block of another size.
bool DecodeKeyDragData(std::span<const uint8_t> block, KeyDragData& out);
