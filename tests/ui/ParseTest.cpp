/*
 * Checks the conversions between dialog text and values (padded numbers, hex, dates, times, IPv4
 * addresses), two-bit packing, and the CRC that closes a data block. The parse functions report
 * success as a bool and write through a reference, so the tests preload that variable with a
 * marker such as 777 and expect to find it again after a refusal. The DDX_ functions take a
 * direction first: false turns the value into text, true reads the text back. Refusals there raise
 * a warning, which a ScriptedPrompt created at the start of the test records in asked.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "ScriptedPrompt.h"
#include "ui/Crc16.h"
#include "ui/Utilities.h"

TEST(Utilities, FormatZeroPadded)
{
    struct Case { int width; unsigned value; const char* text; };
    // The width is a minimum, so 123 in width 2 stays whole, and a zero or negative width adds
    // nothing. Zero is shown as blanks: width 3 gives three spaces, not "000".
    const Case cases[] = {{3, 7, "007"}, {3, 0, "   "}, {2, 123, "123"}, {0, 5, "5"}, {1, 0, " "}, {-4, 9, "9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatZeroPadded(c.width, c.value), c.text);
    }
}

TEST(Utilities, TwoBitPacking)
{
    const uint8_t values[] = {1, 2, 3, 0, 2, 7};
    // Filled with 0xAA so that leftover bits would show: packing that only ORed into the buffer
    // would give 0xBB instead of 0x39.
    uint8_t packed[2] = {0xAA, 0xAA};
    ASSERT_TRUE(Pack2Bit(packed, values));
    EXPECT_EQ(packed[0], 0x39); // 00 11 10 01: the first value in the lowest bits
    // 2 + (3 << 2) = 0x0E; the four bits that have no value are written as zero.
    EXPECT_EQ(packed[1], 0x0E); // 2, then 7 kept to its two low bits
    uint8_t back[6] = {};
    ASSERT_TRUE(Unpack2Bit(back, packed));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), (std::vector<uint8_t>{1, 2, 3, 0, 2, 3}));

    // Six values need 12 bits and so two bytes. One byte is refused in both directions, and
    // packing must not write a first part before it fails.
    uint8_t small[1] = {0x55};
    EXPECT_FALSE(Pack2Bit(small, values));
    EXPECT_EQ(small[0], 0x55);
    EXPECT_FALSE(Unpack2Bit(back, small));
}

TEST(Utilities, ParseHexText)
{
    struct Case { const char* text; bool ok; uint32_t value; };
    // Blanks around the number and a 0x prefix are accepted, but the whole text must be one
    // number. Nine digits exceed 32 bits and are refused, not cut down to the low bits.
    const Case cases[] = {
        {" 1A ", true, 0x1A},  {"0", true, 0},         {"\t0\t", true, 0},   {"ffffffff", true, 0xFFFFFFFF},
        {"0x1f", true, 0x1F},  {"", false, 0},         {"x", false, 0},      {"1A 2", false, 0},
        {"  ", false, 0},      {"100000000", false, 0}, {"-1", false, 0},    {"1g", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A marker that differs from the zero listed for refused cases, so a parser that clears
        // its output before failing is noticed.
        uint32_t value = 12345;
        EXPECT_EQ(ParseHexText(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 12345u);
    }
}

TEST(Utilities, HexExchangeWarnsAndKeepsTheValue)
{
    ScriptedPrompt prompt;
    uint32_t value = 0xBEEF;
    std::string text;
    EXPECT_TRUE(DDX_HexText(false, text, value));
    EXPECT_EQ(text, "beef");
    text = "12 zz";
    // The leading 12 would be a valid number by itself; the rest of the text makes the whole field
    // fail, and the old value stays.
    EXPECT_FALSE(DDX_HexText(true, text, value));
    EXPECT_EQ(value, 0xBEEFu);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Please enter an integer.");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
    text = "7f";
    EXPECT_TRUE(DDX_HexText(true, text, value));
    EXPECT_EQ(value, 0x7Fu);
}

namespace {

struct Ymd { int year, month, day; };

// Turns a parsed date back into local calendar fields and checks on the way that it means local
// midnight. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
Ymd LocalDate(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_hour, 0);
    EXPECT_EQ(tm.tm_min, 0);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

} // namespace

TEST(Utilities, DateFieldsAreReadExactly)
{
    struct Case { const char* text; bool ok; Ymd date; };
    // Two-digit years fall into 1970 to 2037: 70 reads as 1970 and 37 as 2037, while 38 and 69 are
    // refused. Blanks may stand before a number, but nothing may follow the day, not even a blank.
    const Case cases[] = {
        {"05/02/28", true, {2005, 2, 28}},
        {" 5 / 2 / 28", true, {2005, 2, 28}},
        {"04/02/29", true, {2004, 2, 29}},  // leap year
        {"00/02/29", true, {2000, 2, 29}},
        {"70/01/01", true, {1970, 1, 1}},
        {"37/12/31", true, {2037, 12, 31}},
        {"05/02/29", false, {}},            // not a leap year
        {"05/02/31", false, {}},            // 31 February is refused, not rolled over
        {"05/04/31", false, {}},
        {"45/01/01", false, {}},            // years 38 to 69 are outside the range
        {"38/01/01", false, {}},
        {"69/12/31", false, {}},
        {"05/13/01", false, {}},
        {"05/00/01", false, {}},
        {"05/01/00", false, {}},
        {"05/01/02x", false, {}},
        {"05/01/02 ", false, {}},
        {"05/01", false, {}},
        {"2005/01/02", false, {}},
        {"-1/01/02", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::time_t value = 777;
        EXPECT_EQ(ParseDateText(c.text, value), c.ok);
        if (c.ok) {
            // Comparing calendar fields instead of a fixed time_t keeps the cases independent of
            // the machine's time zone.
            const Ymd d = LocalDate(value);
            EXPECT_EQ(d.year, c.date.year);
            EXPECT_EQ(d.month, c.date.month);
            EXPECT_EQ(d.day, c.date.day);
        } else {
            EXPECT_EQ(value, 777);
        }
    }
    std::time_t value = 777;
    // An empty field and the untouched placeholder both succeed and store 0, the value for "no
    // date". The marker 777 must be overwritten here, unlike after a refusal.
    EXPECT_TRUE(ParseDateText("", value));
    EXPECT_EQ(value, 0);
    value = 777;
    EXPECT_TRUE(ParseDateText("YY/MM/DD", value));
    EXPECT_EQ(value, 0);
}

TEST(Utilities, TimeFieldsAreReadExactly)
{
    struct Case { const char* text; bool ok; int h, m, s; };
    const Case cases[] = {
        {"13:05:59", true, 13, 5, 59}, {" 0 : 0 : 0", true, 0, 0, 0}, {"23:59:59", true, 23, 59, 59},
        {"24:00:00", false, 0, 0, 0},  {"12:60:00", false, 0, 0, 0}, {"12:00:60", false, 0, 0, 0},
        {"12:00", false, 0, 0, 0},     {"12:00:00pm", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::time_t value = 777;
        EXPECT_EQ(ParseTimeText(c.text, value), c.ok);
        if (!c.ok) {
            EXPECT_EQ(value, 777);
            // After a refusal the value is still 777, which has no time fields worth comparing.
            continue;
        }
        std::tm tm{};
        localtime_r(&value, &tm);
        // A time is placed on 1 January 2001, local time. Midnight therefore differs from 0, the
        // value that the exchange shows as the placeholder HH:MM:SS.
        EXPECT_EQ(tm.tm_year + 1900, 2001);
        EXPECT_EQ(tm.tm_mon, 0);
        EXPECT_EQ(tm.tm_mday, 1);
        EXPECT_EQ(tm.tm_hour, c.h);
        EXPECT_EQ(tm.tm_min, c.m);
        EXPECT_EQ(tm.tm_sec, c.s);
    }
}

TEST(Utilities, DateTimeExchange)
{
    ScriptedPrompt prompt;
    std::string text;
    std::time_t value = 0;
    // The second flag selects the kind of field: true for a date, false for a time.
    EXPECT_TRUE(DDX_DateTimeText(false, true, text, value));
    EXPECT_EQ(text, "YY/MM/DD");
    EXPECT_TRUE(DDX_DateTimeText(false, false, text, value));
    EXPECT_EQ(text, "HH:MM:SS");

    text = "05/02/28";
    ASSERT_TRUE(DDX_DateTimeText(true, true, text, value));
    EXPECT_TRUE(DDX_DateTimeText(false, true, text, value));
    EXPECT_EQ(text, "05/02/28");

    text = "05/02/31";
    const std::time_t before = value;
    EXPECT_FALSE(DDX_DateTimeText(true, true, text, value));
    EXPECT_EQ(value, before);
    text = "25:00:00";
    EXPECT_FALSE(DDX_DateTimeText(true, false, text, value));
    // Just the two refused texts asked anything; the successful exchanges before them stayed
    // silent.
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, kTextInvalidDate);
    EXPECT_EQ(prompt.asked[1].text, "Please enter a valid time using the 24-hour format HH:MM:SS.");

    text = "07:08:09";
    ASSERT_TRUE(DDX_DateTimeText(true, false, text, value));
    EXPECT_TRUE(DDX_DateTimeText(false, false, text, value));
    EXPECT_EQ(text, "07:08:09");
}

TEST(Utilities, FailExchangeShowsTheValue)
{
    ScriptedPrompt prompt;
    // While filling the dialog the call does nothing and succeeds; while reading it back it fails,
    // with the text put in place of %1.
    EXPECT_TRUE(DDX_Fail(false, "12", "Value %1 is too large."));
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_FALSE(DDX_Fail(true, "12", "Value %1 is too large."));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Value 12 is too large.");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
}

TEST(Utilities, IPv4Texts)
{
    // The first number sits in the top byte: C0, A8, 0A, 01 are 192, 168, 10, 1.
    EXPECT_EQ(IPAddressToString(0xC0A80A01), "192.168.10.1");
    EXPECT_EQ(IPAddressToString(0), "0.0.0.0");
    struct Case { const char* in; uint32_t address; const char* after; };
    const Case cases[] = {
        {"192.168.10.1", 0xC0A80A01, "192.168.10.1"},
        {"", 0, "0.0.0.0"},
        {"10.0.0", kInvalidIPAddress, "10.0.0"},     // two dots
        {"10.0.0.", kInvalidIPAddress, "10.0.0."},   // nothing after the third dot
        {"10..0.1", kInvalidIPAddress, "10..0.1"},
        {"10.0.0.300", kInvalidIPAddress, "10.0.0.300"},
        {"a.b.c.d", kInvalidIPAddress, "a.b.c.d"},
        {"255.255.255.255", kInvalidIPAddress, "255.255.255.255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        EXPECT_EQ(StringToIPAddress(text), c.address);
        EXPECT_EQ(text, c.after);
    }
}

TEST(Crc16, KnownValueAndRoundTrip)
{
    const std::string check = "123456789";
    // The table is the Modbus one; from 0xFFFF it gives the Modbus check value.
    EXPECT_EQ(Crc16(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())), 0x4B37);

    // Five data bytes, then two spare ones that the call with true fills with the CRC. That call
    // still returns 1, because the block did not check out when it came in.
    std::vector<uint8_t> block = {0x10, 0x20, 0x30, 0x40, 0x55, 0, 0};
    EXPECT_EQ(CRC16Check(block, 5, false), 1);
    EXPECT_EQ(CRC16Check(block, 5, true), 1);
    const uint16_t crc = Crc16(std::span<const uint8_t>(block.data(), 5));
    EXPECT_EQ(block[5], crc & 0xFF); // low byte first
    EXPECT_EQ(block[6], crc >> 8);
    EXPECT_EQ(CRC16Check(block, 7, false), 0);
    EXPECT_EQ(CRC16Check(std::span<const uint8_t>(block)), 0);
    // The same call again finds the CRC already there.
    EXPECT_EQ(CRC16Check(block, 7, true), 0);

    // Flips each of the 56 bits in turn, CRC bytes included: bit 42 is bit 2 of byte 5, the low
    // CRC byte.
    for (size_t bit = 0; bit < 7 * 8; ++bit) {
        std::vector<uint8_t> flipped = block;
        flipped[bit / 8] ^= uint8_t(1 << (bit % 8));
        EXPECT_EQ(CRC16Check(flipped, 7, false), 1) << bit;
    }
}

TEST(Crc16, RefusesWhatLiesOutsideTheBuffer)
{
    std::vector<uint8_t> empty;
    EXPECT_EQ(CRC16Check(empty, 0, false), 1); // an empty block never counts as checked
    std::vector<uint8_t> tight = {1, 2, 3, 4};
    EXPECT_EQ(CRC16Check(tight, 3, true), -1); // no room for two bytes
    // One of the two CRC bytes would still have fitted at index 3, but a refused call writes
    // neither.
    EXPECT_EQ(tight, (std::vector<uint8_t>{1, 2, 3, 4}));
    // A count beyond the buffer is an error even when nothing is to be written.
    EXPECT_EQ(CRC16Check(tight, 9, false), -1);
    EXPECT_EQ(kCrc16Start, 0xFFFF);
}
