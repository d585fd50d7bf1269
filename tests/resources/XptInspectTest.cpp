// The crosspoint inspection answer as the dialog lists it, and the level
// rules of the gain, trim and VOX views.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordTestHelpers.h"
#include "icom/Intercom.h"
#include "resources/GainViewRules.h"
#include "resources/XptInspect.h"

namespace {

// An answer as the link keeps it: the length (low byte first), the header,
// then the records.
Bytes Answer(uint8_t closed, uint16_t mixer, Bytes records, int claimedExtra = 0)
{
    Bytes payload = {closed, uint8_t(mixer >> 8), uint8_t(mixer), 194, 0, 190, 0, 0};
    payload.insert(payload.end(), records.begin(), records.end());
    const size_t length = payload.size() + size_t(claimedExtra);
    Bytes block = {uint8_t(length), uint8_t(length >> 8)};
    block.insert(block.end(), payload.begin(), payload.end());
    return block;
}

} // namespace

TEST(XptInspect, GainTexts)
{
    CIntercom icom; // unity trims 192
    struct Case {
        double value;
        int type;
        const char* text;
    };
    const Case cases[] = {
        {4096, 1, "+0.0 dB"}, {0, 1, "Mute"},       {2048, 1, "-6.0 dB"}, {192, 2, "+0.0 dB"},
        {193, 2, "+0.5 dB"},  {180, 3, "-6.0 dB"},  {4096, 7, "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XptInspect::FormatGain(c.value, c.type, icom), c.text);
    }
    // Both trims not applicable: the path gain is the crosspoint's own.
    EXPECT_DOUBLE_EQ(XptInspect::ComputePathGain(2048, 200, 1, 170, 1, icom), 2048);
    EXPECT_EQ(XptInspect::FormatGain(XptInspect::ComputePathGain(4096, 204, 0, 192, 0, icom), 1, icom), "+6.0 dB");
}

TEST(XptInspect, ReasonLines)
{
    struct Case {
        Bytes record;
        Bytes next;
        const char* line; // nullptr: no line
    };
    const Case cases[] = {
        {{0x83, 0, 0x25, 0x03}, {}, "Closed via IFB 1284, talk key..."},
        {{0x01, 0, 0, 0}, {}, "Crosspoint is forced"},
        {{0x05, 2, 0x10, 0x04}, {}, "Closed via Mtx 2 Party Line 5"},
        {{0x06, 0, 0xF1, 0x00}, {}, "Closed via ??? 257 definition"},
        {{0x09, 0, 0x01, 0x00}, {}, "Inhibited via block inhibit #257"},
        {{0x0D, 0, 0x00, 0x06}, {0x0E, 0, 0x20, 0x01}, "Closed via auto-table (IFB 2 listening to Point-to-Point 7)"},
        {{0x0D, 0, 0x00, 0x06}, {}, "Closed via auto-table (??? listening to Point-to-Point 7)"},
        {{0x0E, 0, 0x20, 0x01}, {}, nullptr},
        {{0x10, 0, 0x00, 0x02}, {}, "Closed via private converstation, Point-to-Point 3"},
        {{0xA5, 0, 0, 0}, {}, "Unknown status 25..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "none");
        std::string line;
        EXPECT_EQ(XptInspect::FormatReason(c.record, c.next, line), c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(line, c.line);
        }
    }
}

TEST(XptInspect, RowsOfAnAnswer)
{
    CIntercom icom;
    std::vector<std::string> rows;
    ASSERT_TRUE(XptInspect::BuildRows(Answer(1, 2048, {0x83, 0, 0x25, 0x03}), 6, 2, icom, rows));
    const std::vector<std::string> expected = {
        "Crosspoint Status:\t\x01" "CLOSED",
        "",
        "Current Gain:\t-6.0 dB",
        "Port 7  input gain:\t+1.0 dB",
        "Port 3 output gain:\t-1.0 dB",
        "Overall path gain:\t-6.0 dB",
        "",
        "Closed via IFB 1284, talk key...",
    };
    EXPECT_EQ(rows, expected);

    ASSERT_TRUE(XptInspect::BuildRows(Answer(0, 4096, {}), 0, 0, icom, rows));
    EXPECT_EQ(rows.front(), "Crosspoint Status:\t\x02OPEN");
}

// The answer is outside input: neither its length field nor a cut-off
// transfer may make the rows read past what arrived.
TEST(XptInspect, ShortAnswersAreBounded)
{
    CIntercom icom;
    std::vector<std::string> rows;
    Bytes tooShort = Answer(1, 4096, {});
    tooShort[0] = 7; // claims less than the header
    EXPECT_FALSE(XptInspect::BuildRows(tooShort, 0, 0, icom, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(XptInspect::BuildRows(Bytes{8, 0, 1, 2}, 0, 0, icom, rows)) << "header cut off";
    EXPECT_FALSE(XptInspect::BuildRows(Bytes{}, 0, 0, icom, rows));

    // A record cut in half, and a length that claims a record never sent.
    ASSERT_TRUE(XptInspect::BuildRows(Answer(1, 4096, {0x01, 0, 0, 0, 0x02, 0}), 0, 0, icom, rows));
    EXPECT_EQ(rows.back(), "Crosspoint is forced");
    ASSERT_TRUE(XptInspect::BuildRows(Answer(1, 4096, {0x01, 0, 0, 0}, 4), 0, 0, icom, rows));
    EXPECT_EQ(rows.back(), "Crosspoint is forced");
}

TEST(GainViewRules, StepsHoldAtTheEnds)
{
    using namespace GainViewRules;
    // The upper half is louder: a lower index for gains (sense 1), a higher
    // value for trims (sense 0).
    EXPECT_EQ(SpinnerStep(true, 1), -1);
    EXPECT_EQ(SpinnerStep(false, 1), +1);
    EXPECT_EQ(SpinnerStep(true, 0), +1);
    struct Case {
        int current, value;
        bool relative;
        int min, max, expected;
    };
    const Case cases[] = {
        {0, -1, true, 0, 27, 0},        {27, 1, true, 0, 27, 27},   {232, 1, true, 152, 232, 232},
        {152, -1, true, 152, 232, 152}, {10, 40, false, 0, 27, 27}, {5, -3, false, 0, 27, 0},
        {7, 1, true, 0, 27, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewLevel(c.current, c.value, c.relative, c.min, c.max), c.expected)
            << c.current << " " << c.value;
}

TEST(GainViewRules, TrimAndVoxTexts)
{
    using namespace GainViewRules;
    EXPECT_EQ(TrimCell(200, 192), "\x01 +4.0 dB");
    EXPECT_EQ(TrimCell(180, 192), "\x02 -6.0 dB");
    EXPECT_EQ(TrimCell(192, 192), " +0.0 dB");
    EXPECT_EQ(FormatVoxThreshold(195), "-30.0 dB");
    EXPECT_EQ(FormatVoxThreshold(255), " +0.0 dB");
    EXPECT_EQ(FormatVoxHold(5), "0.5 s");
    EXPECT_EQ(FormatVoxHold(125), "12.5 s");
    EXPECT_EQ(ClampVoxThreshold(2), 3);
    EXPECT_EQ(ClampVoxThreshold(256), 255);
    EXPECT_EQ(ClampVoxHold(1), 2);
    EXPECT_EQ(ClampVoxHold(126), 125);
    CIntercom icom;
    EXPECT_EQ(NominalTrimUnity(icom), 192);
    icom.SetCapability(20, true);
    EXPECT_EQ(NominalTrimUnity(icom), 195);
}
