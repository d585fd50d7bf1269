/*
 * Tests the text lines made from a sniffed packet header and the statistics rows made from a
 * link's counters, where the colour code of a row depends on whether its count is zero.
 */
#include <gtest/gtest.h>

#include "diagnostics/LinkWatch.h"

TEST(LinkWatch, SnifferLines)
{
    EXPECT_EQ(SniffedHeaderLines(SniffedHeader{}),
              (std::vector<std::string>{"Type:0", "Num:0", "NAK:0", "CTRL:0", "AUTH:0", "Data#:0"}));
    EXPECT_EQ(SniffedHeaderLines({217, 1023, 1, 0, 1, 12}),
              (std::vector<std::string>{"Type:217", "Num:1023", "NAK:1", "CTRL:0", "AUTH:1", "Data#:12"}));
}

TEST(LinkWatch, StatisticsRowsAndColours)
{
    const char* labels[] = {"TX OK", "RX OK", "Timeouts", "Overflow", "Framing", "Checksum",
                            "Misc",  "NAKs",  "CTRLs",    "AUTHs",    "Disconnects"};
    struct Case {
        const char* name;
        LinkCounters counters;
        uint32_t disconnects;
        std::array<char, 11> codes;
    };
    // Code 1 is green and 2 is red. The first two rows count good traffic, so zero is red there;
    // in the other rows any count above zero is red.
    const Case cases[] = {
        {"all zero: traffic red, failures green", {}, 0, {2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"a link that never answers", {7, 0, 7, 0, 0, 0, 0, 0, 0, 0}, 0, {1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"everything counted", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11, {1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = LinkStatisticsRows(c.counters, c.disconnects);
        for (size_t i = 0; i < rows.size(); ++i) {
            // The ten link counters fill the first rows; the disconnects come from a separate
            // argument and make the eleventh.
            const uint32_t count = i < 10 ? c.counters[i] : c.disconnects;
            const char code = c.codes[i];
            EXPECT_EQ(rows[i].key, int(i) + 1);
            EXPECT_STREQ(rows[i].label, labels[i]);
            EXPECT_EQ(rows[i].code, code) << labels[i];
            // The code goes in as a raw byte between the tab and the number, not as a digit.
            EXPECT_EQ(rows[i].Text(), std::string(labels[i]) + '\t' + code + std::to_string(count));
        }
    }
}
