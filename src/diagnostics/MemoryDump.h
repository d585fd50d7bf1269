#pragma once
// The rules of the memory view: how a device's memory is addressed, how many
// bytes one request asks for, how the view's address entry reads and shows an
// address, and the three texts of the dump (addresses, bytes, characters).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Device types of the memory request (the item data of the type combo).
constexpr uint32_t kMemMasterController = 0;
constexpr uint32_t kMemIOCard = 1;
constexpr uint32_t kMemStandbyController = 5;

// The card type of the network audio card, whose memory is byte-addressed
// even where other I/O cards count 32-bit words.
constexpr int kMemByteAddressedCardType = 5;

// Lines of one dump and bytes per line: a dump shows at most 256 bytes.
constexpr int kMemDumpLines = 16;
constexpr int kMemDumpBytesPerLine = 16;
constexpr int kMemDumpBytes = kMemDumpLines * kMemDumpBytesPerLine;

// Byte deltas of the view's scroll messages: a line, and a whole dump.
constexpr int32_t kMemScrollLine = kMemDumpBytesPerLine;
constexpr int32_t kMemScrollPage = kMemDumpBytes;

// Bytes per address step: 4 for an I/O card other than a network audio card
// on an intercom with four card slots per frame (such cards count 32-bit
// words), else 1.
int MemoryAddressUnit(bool fourSlotsPerFrame, uint32_t memType, int cardType);

// Bytes one request asks for: I/O card 240, standby controller 192, master
// controller 240 on an intercom with several controllers (capability 65 or
// 70) for an instance other than 0, else 255; any other type 128.
uint8_t MemoryByteCount(uint32_t memType, bool multipleControllers, uint32_t instance);

// The address entry holds hexadecimal text. The value entered (up to 32
// bits), or nothing for text that is not a hexadecimal number.
std::optional<uint32_t> ParseMemoryAddress(std::string_view text);
// The address written back into the entry: lower-case, no leading zeros.
std::string FormatMemoryAddress(uint32_t value);
// The entry's text on the view's first display: at least four upper-case
// digits.
std::string FormatMemoryAddressFirst(uint32_t value);

// The three texts of a dump, lines joined by CR LF.
struct MemoryDumpText {
    std::string addresses;
    std::string hex;
    std::string chars;
};

// Builds the dump of the bytes from base (in bytes) on. Bytes at or beyond
// the requested count, and bytes the last reply did not carry
// (receivedCount), show "--" and a space: a short reply never shows the
// bytes of an earlier one as current. Addresses count in units of `unit`.
MemoryDumpText BuildMemoryDump(std::span<const uint8_t> buffer, uint32_t base, int unit, size_t requestedCount,
                               size_t receivedCount);
