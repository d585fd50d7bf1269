/*
 * Holds the calculations behind a view of device memory: the address unit, the request size,
 * reading and writing the address entry, and laying out received bytes as three parallel texts.
 * The functions share no state. MemoryAddressUnit and MemoryByteCount yield values that fit the
 * unit and requestedCount of BuildMemoryDump.
 */
#include "diagnostics/MemoryDump.h"

#include <algorithm>
#include <cstdio>

int MemoryAddressUnit(bool fourSlotsPerFrame, uint32_t memType, int cardType)
{
    return fourSlotsPerFrame && memType == kMemIOCard && cardType != kMemByteAddressedCardType ? 4 : 1;
}

uint8_t MemoryByteCount(uint32_t memType, bool multipleControllers, uint32_t instance)
{
    switch (memType) {
    case kMemIOCard:
        return 240;
    case kMemStandbyController:
        return 192;
    case kMemMasterController:
        // 255 is the most a uint8_t can hold, so a dump of such a request shows "--" in the last
        // of its 256 cells.
        return multipleControllers && instance != 0 ? 240 : 255;
    default:
        return 128;
    }
}

std::optional<uint32_t> ParseMemoryAddress(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // A bare "0x" is not stripped, so its "x" fails as a digit and the text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + uint64_t(digit);
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is:
        // "FFFFFFFF" passes, "100000000" does not.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return uint32_t(value);
}

std::string FormatMemoryAddress(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
    return text;
}

std::string FormatMemoryAddressFirst(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04lX", static_cast<unsigned long>(value));
    return text;
}

MemoryDumpText BuildMemoryDump(std::span<const uint8_t> buffer, uint32_t base, int unit, size_t requestedCount,
                               size_t receivedCount)
{
    // Taking the smallest of the three also keeps the index into buffer in range.
    const size_t shown = std::min({requestedCount, receivedCount, buffer.size()});
    // A unit of 0 or less counts as 1, which keeps the division below valid.
    const uint32_t step = unit > 0 ? uint32_t(unit) : 1;
    MemoryDumpText out;
    char cell[16];
    for (int line = 0; line < kMemDumpLines; ++line) {
        if (line > 0) {
            out.addresses += "\r\n";
            out.hex += "\r\n";
            out.chars += "\r\n";
        }
        const uint32_t offset = uint32_t(line * kMemDumpBytesPerLine);
        std::snprintf(cell, sizeof cell, "%04lX", static_cast<unsigned long>((base + offset) / step));
        out.addresses += cell;
        for (int j = 0; j < kMemDumpBytesPerLine; ++j) {
            // A wider gap splits the line after eight bytes. Cells without a byte keep the same
            // width, so the columns align: 48 characters of hex and 17 of text per line.
            if (j == kMemDumpBytesPerLine / 2) {
                out.hex += "  ";
                out.chars += ' ';
            } else if (j > 0) {
                out.hex += ' ';
            }
            const size_t at = offset + size_t(j);
            if (at < shown) {
                const uint8_t b = buffer[at];
                std::snprintf(cell, sizeof cell, "%2.2X", unsigned(b));
                out.hex += cell;
                out.chars += b >= 0x20 && b < 0x7F ? char(b) : '.';
            } else {
                out.hex += "--";
                out.chars += ' ';
            }
        }
    }
    return out;
}
