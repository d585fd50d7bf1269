/*
 * Checks the functions that turn a block of memory into dump text, from choosing the address unit
 * and byte count to parsing and formatting addresses. BuildMemoryDump returns three texts
 * (addresses, hex and characters), which Lines() splits so that the same index picks the same dump
 * row in each. Counting() fills the buffer with each byte's own offset, so an expected cell
 * follows from its position. The later tests cover bytes that were requested but not received and
 * a buffer shorter than both counts.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "diagnostics/MemoryDump.h"

namespace {

// A text that ends in a line break yields one more, empty element, so a count of exactly 16 lines
// also shows that the dump has no trailing break. When no break is left, end is npos and substr
// takes the rest of the text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return out;
        start = end + 2;
    }
}

std::vector<uint8_t> Counting()
{
    std::vector<uint8_t> bytes(kMemDumpBytes);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    return bytes;
}

} // namespace

TEST(MemoryDump, AddressUnitAndByteCount)
{
    struct Case {
        const char* name;
        bool fourSlots;
        uint32_t type;
        int cardType;
        int unit;
    };
    // The unit of 4 needs all three conditions together. The first row meets them, and each later
    // row changes one of them and falls back to 1.
    const Case units[] = {
        {"I/O card, four slots per frame: words", true, kMemIOCard, 2, 4},
        {"network audio card: bytes", true, kMemIOCard, kMemByteAddressedCardType, 1},
        {"I/O card elsewhere: bytes", false, kMemIOCard, 2, 1},
        {"master controller: bytes", true, kMemMasterController, 2, 1},
        {"standby controller: bytes", true, kMemStandbyController, 2, 1},
    };
    for (const auto& c : units) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MemoryAddressUnit(c.fourSlots, c.type, c.cardType), c.unit);
    }

    struct Count {
        uint32_t type;
        bool multiple;
        uint32_t instance;
        int count;
    };
    // The instance number counts only for a master controller with the multiple flag set: instance
    // 1 then gives 240 where instance 0 gives 255. Type 7, outside the named types, gets 128.
    const Count counts[] = {
        {kMemIOCard, false, 3, 240},           {kMemStandbyController, false, 0, 192},
        {kMemMasterController, false, 1, 255}, {kMemMasterController, true, 0, 255},
        {kMemMasterController, true, 1, 240},  {7, false, 0, 128},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.multiple << "/" << c.instance);
        EXPECT_EQ(MemoryByteCount(c.type, c.multiple, c.instance), c.count);
    }
}

TEST(MemoryDump, AddressEntry)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> value;
    };
    // Digits are read as hex with or without a prefix, so "40" is 64. Blanks around the number are
    // accepted, but one bad digit refuses the whole entry instead of giving the part before it.
    const Case cases[] = {
        {"40", 0x40},         {"ffffFFFF", 0xFFFFFFFFu}, {" 1a2 ", 0x1A2}, {"0x10", 0x10},
        {"", std::nullopt},   {"12g", std::nullopt},     {"-1", std::nullopt},
        {"100000000", std::nullopt}, // beyond 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseMemoryAddress(c.text), c.value);
    }
    EXPECT_EQ(FormatMemoryAddress(0x1AB), "1ab");
    EXPECT_EQ(FormatMemoryAddress(0), "0");
    EXPECT_EQ(FormatMemoryAddressFirst(0x1A), "001A");
    EXPECT_EQ(FormatMemoryAddressFirst(0x12345), "12345");
}

TEST(MemoryDump, FullDumpInBytesAndWords)
{
    const auto bytes = Counting();
    const MemoryDumpText bytesDump = BuildMemoryDump(bytes, 0x100, 1, 256, 256);
    const auto addr = Lines(bytesDump.addresses);
    const auto hex = Lines(bytesDump.hex);
    const auto chars = Lines(bytesDump.chars);
    ASSERT_EQ(addr.size(), 16u);
    ASSERT_EQ(hex.size(), 16u);
    ASSERT_EQ(chars.size(), 16u);
    EXPECT_EQ(addr[0], "0100");
    EXPECT_EQ(addr[1], "0110");
    EXPECT_EQ(hex[0], "00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F");
    // Sixteen cells of two digits, fifteen separators and one extra blank in the middle make 32 +
    // 15 + 1 = 48, so the line has no trailing blank.
    EXPECT_EQ(hex[0].size(), 48u);
    EXPECT_EQ(chars[0], "........ ........");
    // The first blank is byte 0x20 itself; the one before the parenthesis is the gap between the
    // two groups of eight.
    EXPECT_EQ(chars[2], " !\"#$%&' ()*+,-./");
    EXPECT_EQ(chars[7], "pqrstuvw xyz{|}~.") << "0x7F is not printable";
    EXPECT_EQ(chars[15], "........ ........") << "bytes above 7 bits are not shown";

    // Word-addressed card: base 0x100 bytes is word 0x40, a line 4 words.
    const auto words = Lines(BuildMemoryDump(bytes, 0x100, 4, 240, 240).addresses);
    EXPECT_EQ(words[0], "0040");
    EXPECT_EQ(words[1], "0044");
    EXPECT_EQ(words[15], "007C");
}

TEST(MemoryDump, BytesBeyondCountOrReply)
{
    const auto bytes = Counting();
    struct Case {
        const char* name;
        size_t requested, received;
        size_t firstMissing;
    };
    // firstMissing is the smaller of requested and received in each row.
    const Case cases[] = {
        {"master controller asks 255: the last byte is missing", 255, 255, 255},
        {"short reply: missing from its first absent byte", 255, 20, 20},
        {"refused/empty reply after a request", 240, 0, 0},
        {"reply longer than the request", 128, 256, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryDumpText dump = BuildMemoryDump(bytes, 0, 1, c.requested, c.received);
        const auto hex = Lines(dump.hex);
        const auto chars = Lines(dump.chars);
        for (size_t at = 0; at < size_t(kMemDumpBytes); ++at) {
            const size_t line = at / 16, j = at % 16;
            // Cells are three characters apart, and the second group is shifted by one: byte 9
            // starts at 9 * 3 + 1 = 28. The character column has the same shift with a step of
            // one.
            const std::string cell = hex[line].substr(j * 3 + (j >= 8 ? 1 : 0), 2);
            const char ch = chars[line][j + (j >= 8 ? 1 : 0)];
            // For bytes that are present only the hex cell is checked, because byte 0x20 also
            // shows as a blank in the character column.
            if (at < c.firstMissing) {
                EXPECT_NE(cell, "--") << at;
            } else {
                EXPECT_EQ(cell, "--") << at;
                EXPECT_EQ(ch, ' ') << at;
            }
        }
    }
}

TEST(MemoryDump, ShortBufferNeverRead)
{
    const std::vector<uint8_t> few = {'A', 'B'};
    // Both counts claim 255 bytes while the buffer holds two, so its own size must limit what is
    // read.
    const MemoryDumpText dump = BuildMemoryDump(few, 0, 1, 255, 255);
    EXPECT_EQ(Lines(dump.hex)[0], "41 42 -- -- -- -- -- --  -- -- -- -- -- -- -- --");
    EXPECT_EQ(Lines(dump.chars)[0], "AB               ");
}
