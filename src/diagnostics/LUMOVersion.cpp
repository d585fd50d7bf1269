/*
 * Encodes a version request for an item and decodes a reply into the item number and a printable
 * text ending in the sender's address. The caller's reply is written after the checks have passed,
 * so a refused datagram leaves it unchanged.
 */
#include "diagnostics/LUMOVersion.h"

#include <cstdio>

namespace {
constexpr uint8_t kVersionRequest = 4;
constexpr uint8_t kVersionReply = 5;
constexpr uint8_t kVersionForm = 2;
constexpr size_t kTextOffset = 6;
} // namespace

std::array<uint8_t, kLUMOVersionRequestSize> BuildLUMOVersionRequest(int item)
{
    // The item goes high byte first and is cut to 16 bits: 258 is sent as 1, 2.
    return {kVersionRequest, kVersionForm, uint8_t(item >> 8), uint8_t(item), 0, 1, 0};
}

bool ParseLUMOVersionReply(std::span<const uint8_t> datagram, uint32_t sender, LUMOVersionReply& reply)
{
    // Six bytes are enough; the version part is then empty.
    if (datagram.size() < kTextOffset || datagram[0] != kVersionReply || datagram[1] != kVersionForm ||
        datagram[4] != 0)
        return false;
    const int item = datagram[2] << 8 | datagram[3];
    if (item < 1 || item > kLUMOVersionMaxItem)
        return false;
    std::string text;
    // The limit applies before the address is appended, so a long version cannot push the address
    // out.
    for (size_t i = kTextOffset; i < datagram.size() && datagram[i] != 0 && text.size() < kLUMOVersionTextLimit; ++i)
        text += datagram[i] < 0x20 || datagram[i] == 0x7F ? ' ' : char(datagram[i]);
    char address[32];
    std::snprintf(address, sizeof address, ", IP=%u.%u.%u.%u", sender >> 24, (sender >> 16) & 0xFF,
                  (sender >> 8) & 0xFF, sender & 0xFF);
    reply.item = item;
    reply.text = text + address;
    return true;
}
