#include "keypanel/KeyDragData.h"

#include <algorithm>

namespace {
constexpr size_t kAssignmentOffset = 64;
constexpr size_t kWholeKeyOffset = 72;
constexpr size_t kIsLabelOffset = 128;

void PutLE(std::array<uint8_t, kKeyDragDataSize>& out, size_t at, uint32_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

uint32_t GetLE(std::span<const uint8_t> in, size_t at, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value |= uint32_t(in[at + i]) << (8 * i);
    return value;
}
} // namespace

std::array<uint8_t, kKeyDragDataSize> EncodeKeyDragData(const KeyDragData& data)
{
    std::array<uint8_t, kKeyDragDataSize> out{};
    const size_t length = std::min(data.signature.size(), kKeyDragSignatureSize - 1);
    std::copy_n(data.signature.begin(), length, out.begin());
    PutLE(out, kAssignmentOffset, data.assignment.assnClass, 2);
    PutLE(out, kAssignmentOffset + 2, data.assignment.number, 2);
    out[kAssignmentOffset + 4] = data.assignment.intercom;
    PutLE(out, kWholeKeyOffset, data.wholeKey, 4);
    PutLE(out, kIsLabelOffset, data.isLabel, 4);
    return out;
}

bool DecodeKeyDragData(std::span<const uint8_t> block, KeyDragData& out)
{
    if (block.size() != kKeyDragDataSize)
        return false;
    const auto end = std::find(block.begin(), block.begin() + kKeyDragSignatureSize, uint8_t(0));
    out.signature.assign(block.begin(), end);
    out.assignment.assnClass = uint16_t(GetLE(block, kAssignmentOffset, 2));
    out.assignment.number = uint16_t(GetLE(block, kAssignmentOffset + 2, 2));
    out.assignment.intercom = block[kAssignmentOffset + 4];
    out.wholeKey = GetLE(block, kWholeKeyOffset, 4);
    out.isLabel = GetLE(block, kIsLabelOffset, 4);
    return true;
}
