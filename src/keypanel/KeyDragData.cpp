/*
 * Packs a dragged key into a fixed 152-byte block and unpacks it again, both through the same
 * table of offsets. MakeAssignmentDragBlock signs a block with the current intercom profile's key,
 * and ReadProfileDragBlock takes a dropped block only when that signature matches. The last
 * function maps drop effects to cursor numbers and does not touch the block.
 */
#include "keypanel/KeyDragData.h"

#include <algorithm>

#include "icom/Intercom.h"
#include "platform/Profile.h"

namespace {
// The offsets include the structure's alignment gaps: the 6-byte assignment at 64 ends at 70, yet
// the 4-byte flag after it starts at 72. Encoding and decoding share them, so moving one changes
// the format for both.
constexpr size_t kAssignmentOffset = 64;
constexpr size_t kWholeKeyOffset = 72;
// Four assignments of 6 bytes fill 76 to 99, so the listen levels start at 100, and their two end
// at 112.
constexpr size_t kTalkLevelsOffset = 76;
constexpr size_t kListenLevelsOffset = 100;
constexpr size_t kTalkRestrictOffset = 112;
constexpr size_t kTalkLatchOffset = 116;
constexpr size_t kListenRestrictOffset = 120;
constexpr size_t kListenLatchOffset = 124;
constexpr size_t kIsLabelOffset = 128;
constexpr size_t kLabelOffset = 132;
constexpr size_t kLabelField = 9; // 8 characters and the terminating zero
constexpr size_t kKeyIndexOffset = 144;
constexpr size_t kSetupPageOffset = 148;
constexpr size_t kAssnSize = 6; // class, number, intercom, one unused byte

void PutLE(std::array<uint8_t, kKeyDragDataSize>& out, size_t at, uint32_t value, size_t bytes)
{
    // Shifting the value out low byte first makes the layout independent of the host's byte order.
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

void PutAssn(std::array<uint8_t, kKeyDragDataSize>& out, size_t at, const KeyAssn& assn)
{
    // Only five of the six bytes are written; the last keeps the zero the block was filled with.
    PutLE(out, at, assn.assnClass, 2);
    PutLE(out, at + 2, assn.number, 2);
    out[at + 4] = assn.intercom;
}

KeyAssn GetAssn(std::span<const uint8_t> in, size_t at)
{
    return KeyAssn{uint16_t(GetLE(in, at, 2)), uint16_t(GetLE(in, at + 2, 2)), in[at + 4]};
}

// A zero-terminated text within its field; false when the field has no zero.
bool GetText(std::span<const uint8_t> in, size_t at, size_t field, std::string& out)
{
    const auto begin = in.begin() + std::ptrdiff_t(at);
    // The search stops at the field's end, so a text without a zero never runs into the next
    // field.
    const auto end = std::find(begin, begin + std::ptrdiff_t(field), uint8_t(0));
    if (end == begin + std::ptrdiff_t(field))
        return false;
    out.assign(begin, end);
    return true;
}
} // namespace

std::array<uint8_t, kKeyDragDataSize> EncodeKeyDragData(const KeyDragData& data)
{
    // The zero fill supplies the alignment gaps, the unused bytes and the terminating zeros of
    // both texts, none of which is written later.
    std::array<uint8_t, kKeyDragDataSize> out{};
    // A longer signature is cut to 63 characters, which keeps byte 63 as its terminating zero.
    const size_t length = std::min(data.signature.size(), kKeyDragSignatureSize - 1);
    std::copy_n(data.signature.begin(), length, out.begin());
    PutAssn(out, kAssignmentOffset, data.assignment);
    PutLE(out, kWholeKeyOffset, data.wholeKey, 4);
    for (size_t i = 0; i < data.talkLevels.size(); ++i)
        PutAssn(out, kTalkLevelsOffset + i * kAssnSize, data.talkLevels[i]);
    for (size_t i = 0; i < data.listenLevels.size(); ++i)
        PutAssn(out, kListenLevelsOffset + i * kAssnSize, data.listenLevels[i]);
    PutLE(out, kTalkRestrictOffset, data.talkRestrict, 4);
    PutLE(out, kTalkLatchOffset, data.talkLatchDisable, 4);
    PutLE(out, kListenRestrictOffset, data.listenRestrict, 4);
    PutLE(out, kListenLatchOffset, data.listenLatchDisable, 4);
    PutLE(out, kIsLabelOffset, data.isLabel, 4);
    std::copy_n(data.label.begin(), std::min(data.label.size(), KeyDragData::kLabelLength), out.begin() + kLabelOffset);
    PutLE(out, kKeyIndexOffset, data.keyIndex, 4);
    PutLE(out, kSetupPageOffset, data.setupPage, 4);
    return out;
}

bool DecodeKeyDragData(std::span<const uint8_t> block, KeyDragData& out)
{
    // The exact size check must come first: the reads below use fixed offsets with no bounds
    // checks of their own.
    if (block.size() != kKeyDragDataSize)
        return false;
    // Decoding fills a local copy, so the caller's data is left unchanged when a block is refused.
    KeyDragData d;
    if (!GetText(block, 0, kKeyDragSignatureSize, d.signature) || !GetText(block, kLabelOffset, kLabelField, d.label))
        return false;
    d.assignment = GetAssn(block, kAssignmentOffset);
    d.wholeKey = GetLE(block, kWholeKeyOffset, 4);
    for (size_t i = 0; i < d.talkLevels.size(); ++i)
        d.talkLevels[i] = GetAssn(block, kTalkLevelsOffset + i * kAssnSize);
    for (size_t i = 0; i < d.listenLevels.size(); ++i)
        d.listenLevels[i] = GetAssn(block, kListenLevelsOffset + i * kAssnSize);
    d.talkRestrict = GetLE(block, kTalkRestrictOffset, 4);
    d.talkLatchDisable = GetLE(block, kTalkLatchOffset, 4);
    d.listenRestrict = GetLE(block, kListenRestrictOffset, 4);
    d.listenLatchDisable = GetLE(block, kListenLatchOffset, 4);
    d.isLabel = GetLE(block, kIsLabelOffset, 4);
    d.keyIndex = GetLE(block, kKeyIndexOffset, 4);
    d.setupPage = GetLE(block, kSetupPageOffset, 4);
    out = std::move(d);
    return true;
}

bool ReadProfileDragBlock(std::span<const uint8_t> block, KeyDragData& out)
{
    KeyDragData data;
    if (!DecodeKeyDragData(block, data) || data.signature != CurrentIntercomKey())
        return false;
    // A label or the empty assignment skips the validity check, which asks whether the current
    // intercom has the item.
    if (!data.isLabel && !data.assignment.IsEmpty() && !data.assignment.IsValid(CIntercom::Current()))
        return false;
    out = std::move(data);
    return true;
}

std::array<uint8_t, kKeyDragDataSize> MakeAssignmentDragBlock(const KeyAssn& assignment, bool isLabel)
{
    KeyDragData data;
    data.signature = CurrentIntercomKey();
    data.assignment = assignment;
    data.isLabel = isLabel ? 1 : 0;
    return EncodeKeyDragData(data);
}

int DropFeedbackCursor(uint32_t effect, bool keyEdit)
{
    using namespace DropEffect;
    const bool scroll = (effect & kScroll) != 0;
    // Key edits show 367 or 365 while the target scrolls, where the base table gives 364 or 363. A
    // link effect, or scrolling with neither copy nor move, falls through to the base table.
    if (keyEdit && scroll && !(effect & kLink)) {
        if (effect & kCopy)
            return 367;
        if (effect & kMove)
            return 365;
    }
    // A link must come with move or copy to get a picture: link, move and scroll together give
    // 371, a link alone gives 0.
    if (effect & kLink) {
        if (effect & kMove)
            return scroll ? 371 : 362;
        if (effect & kCopy)
            return scroll ? 370 : 361;
        return 0;
    }
    if (effect & kMove)
        return 363;
    if (effect & kCopy)
        return 364;
    return 0;
}
