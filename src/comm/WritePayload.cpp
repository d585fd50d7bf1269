/*
 * Turns item writes into the byte layout of an intercom message. A builder asks the two rights
 * rules which items may go, opens a writer on the message with StartPayload, appends headers,
 * bitmaps and values in wire order, and closes with FinishPayload. Writer failures are not
 * reported step by step: they are checked once at the end, where a payload that did not fit gets
 * length 0.
 */
#include "comm/WritePayload.h"

#include <algorithm>

#include "comm/Message.h"
#include "comm/MsgCatalogue.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"

namespace {
// The intercom takes 16-bit item numbers and the four-byte range header.
constexpr int kCapExtendedResourceMessages = 26;
} // namespace

bool IsWriteRightHeld(std::string_view right)
{
    return CurrentRights().IsRightHeld(right);
}

bool IsWriteItemRestricted(int kind, int number)
{
    if (number == 0)
        return false;
    return CurrentRights().IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind));
}

bool UsesExtendedWrites(const CIntercom* icom)
{
    return icom && icom->HasCapability(kCapExtendedResourceMessages);
}

int WriteCodeOf(int baseCode, const CIntercom* icom)
{
    return ResourceCode(baseCode, UsesExtendedWrites(icom));
}

ByteWriter StartPayload(CMEROMsg& message)
{
    return ByteWriter(message.data.data(), message.data.size());
}

bool FinishPayload(CMEROMsg& message, int code, const ByteWriter& writer)
{
    // The code is set even on failure, so callers must go by the return value or the zero length.
    message.code = code;
    if (!writer.ok()) {
        message.length = 0;
        return false;
    }
    message.length = uint32_t(writer.position());
    return true;
}

void PutRangeHeader(ByteWriter& out, int first, int count)
{
    // Example: first 300 and count 5 go out as 01 2B 00 05.
    out.u16be(uint16_t(first - 1));
    out.u16be(uint16_t(count));
}

void PutBaseOrExtendedHeader(ByteWriter& out, int first, int count, bool extended)
{
    if (extended) {
        PutRangeHeader(out, first, count);
        return;
    }
    out.u8(uint8_t(first - 1));
    out.u8(uint8_t(count));
}

void PutAllPortsHeader(ByteWriter& out, int portCount)
{
    out.u16be(0);
    out.u16be(uint16_t(portCount));
}

size_t BitmapBytes(int bits)
{
    // Nine bits need (9+7)/8 = 2 bytes. The test comes before the cast because a negative count
    // would become a huge size_t.
    return bits > 0 ? (size_t(bits) + 7) / 8 : 0;
}

PresenceBitmap PutPresenceBitmap(ByteWriter& out, int count)
{
    // The offset is taken before the zeros advance the writer. It also indexes message.data,
    // because the writer starts at byte 0.
    PresenceBitmap bitmap{out.position(), std::max(count, 0)};
    out.zeros(BitmapBytes(count));
    if (!out.ok())
        bitmap.bits = 0; // nothing placed: MarkPresent must not write
    return bitmap;
}

void MarkPresent(CMEROMsg& message, const PresenceBitmap& bitmap, int k)
{
    if (k < 0 || k >= bitmap.bits)
        return;
    // Example: k = 10 sets mask 0x04 in the bitmap's second byte.
    const size_t at = bitmap.offset + size_t(k) / 8;
    if (at < message.data.size())
        message.data[at] |= uint8_t(1u << (k % 8));
}

void PutBits(ByteWriter& out, const std::vector<bool>& bits)
{
    uint8_t byte = 0;
    for (size_t j = 0; j < bits.size(); ++j) {
        if (bits[j])
            byte |= uint8_t(1u << (j % 8));
        if (j % 8 == 7) {
            out.u8(byte);
            byte = 0;
        }
    }
    // Ten bits leave two for a last byte; a multiple of 8 was already flushed in the loop.
    if (bits.size() % 8 != 0)
        out.u8(byte);
}

void PutAssignment(ByteWriter& out, const KeyAssn& assignment)
{
    const auto packed = assignment.PackWire();
    out.bytes(packed.data(), packed.size());
}

void PutNibbles(ByteWriter& out, std::span<const uint8_t> values)
{
    // Example: the values 1, 2, 3 become 0x21, 0x03.
    for (size_t i = 0; i < values.size(); i += 2) {
        uint8_t byte = values[i] & 0x0F;
        if (i + 1 < values.size())
            byte |= uint8_t((values[i + 1] & 0x0F) << 4);
        out.u8(byte);
    }
}

void PutZeroPadded(ByteWriter& out, std::string_view text, size_t width)
{
    // n never exceeds width, so width - n below cannot wrap around.
    const size_t n = std::min(text.size(), width);
    out.bytes(reinterpret_cast<const uint8_t*>(text.data()), n);
    out.zeros(width - n);
}
