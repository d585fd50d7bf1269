/*
 * Checks the byte reader, the byte writer and the placeholder formatter on small literal inputs.
 * Reader and writer follow the same rule: an access that does not fit leaves the position alone
 * and sets a failure mark, so a caller can do several and ask once afterwards. The formatter is
 * driven from a table of patterns, arguments and expected texts.
 */
#include <gtest/gtest.h>

#include "platform/ByteIO.h"
#include "platform/TextFormat.h"

TEST(ByteReader, ReadsBigEndianAndStopsAtTheEnd)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteReader in(bytes, sizeof bytes);
    EXPECT_EQ(in.u16be(), 0x1234);
    EXPECT_EQ(in.remaining(), 3u);
    // The first read took 0x12 0x34; 0x56 0x78 taken low byte first give 0x7856. That leaves one
    // byte, too few for the four-byte read below.
    EXPECT_EQ(in.u16le(), 0x7856);
    EXPECT_TRUE(in.ok());
    // A read past the end returns zero, moves nothing and marks the failure.
    EXPECT_EQ(in.u32be(), 0u);
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.position(), 4u);
    uint8_t out[3] = {1, 2, 3};
    EXPECT_FALSE(in.bytes(out, 3));
    // A refused copy still touches its destination: out[0] held 1 and is now zero.
    EXPECT_EQ(out[0], 0);
}

TEST(ByteReader, SubReaderSeesOnlyItsBytes)
{
    const uint8_t bytes[] = {1, 2, 3, 4};
    ByteReader in(bytes, sizeof bytes);
    ByteReader part = in.sub(2);
    EXPECT_EQ(part.size(), 2u);
    EXPECT_EQ(part.u16be(), 0x0102);
    EXPECT_EQ(part.u8(), 0);
    EXPECT_TRUE(part.failed());
    // Taking the part moved the parent past bytes 1 and 2, and the part's failure does not spread
    // to it.
    EXPECT_EQ(in.u8(), 3);
    EXPECT_TRUE(ByteReader(nullptr, 10).sub(1).failed() || ByteReader(nullptr, 10).size() == 0);
}

TEST(ByteWriter, FixedBufferRefusesOverflow)
{
    uint8_t out[5] = {};
    ByteWriter w(out, sizeof out);
    w.u32be(0xDEADBEEF);
    w.u16be(0x1234); // does not fit: nothing of it is written
    EXPECT_TRUE(w.failed());
    EXPECT_EQ(w.position(), 4u);
    EXPECT_EQ(out[3], 0xEF);
    EXPECT_EQ(out[4], 0x00);
}

TEST(ByteWriter, TextIsCutOrPadded)
{
    ByteWriter w;
    w.text("ABCDEFG", 4);
    w.text("AB", 4);
    w.text("x", 3, '\0');
    // Seven letters are cut to four, two are padded with the default blank, and the last field is
    // padded with the zero it was given: 4 + 4 + 3 = 11 bytes.
    const std::vector<uint8_t> expected = {'A', 'B', 'C', 'D', 'A', 'B', ' ', ' ', 'x', 0, 0};
    EXPECT_EQ(w.buffer(), expected);
    EXPECT_TRUE(w.patchU16be(0, 0x4142));
    // Offset 10 is the last byte, so a two-byte patch there would run past the end.
    EXPECT_FALSE(w.patchU16be(10, 1));
}

TEST(FormatText, Placeholders)
{
    struct Case { const char* pattern; std::initializer_list<std::string_view> args; const char* expected; };
    const Case cases[] = {
        {"%1 of %2", {"3", "7"}, "3 of 7"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"100%% done", {}, "100% done"},
        {"missing %3", {"a"}, "missing %3"},
        {"trailing %", {"a"}, "trailing %"},
        {"%1%1", {"x"}, "xx"},
        {"%1", {"%2"}, "%2"}, // an argument is never expanded again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatText(c.pattern, c.args), c.expected);
    }
}
