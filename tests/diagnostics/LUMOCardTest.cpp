/*
 * Tests the card's rate table, the running packet totals kept per channel and the bit rates
 * computed from them, the reset of a configuration record, and the tab-separated cells of the port
 * pages. The rate tests share a fixture that gives one channel a known rate index, because a rate
 * is packets times the bits per packet of that table entry. Totals go into a ring one at a time,
 * and both the recent and the overall rate read them back from there, so the order of the calls
 * inside a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/LUMOCard.h"
#include "model/MEROeditDoc.h"
#include "diagnostics/StatusEntries.h"

namespace {

// What a cell holds when there is no value to show: control byte 6, then a minus sign.
const std::string kDash = std::string(1, char(6)) + "-";

} // namespace

// Goes through the table in both directions: the values read for an index must lead the search
// back to that same index, so no two rows may share codec, VAD flag and packet code.
TEST(LUMORateTable, AllEntriesAndMisses)
{
    struct Row {
        int codec, vad, code, bytes;
    };
    // The position of a row is its rate index, which records store as a plain number, so the order
    // must not change. Index 19, for example, is codec 2 without VAD, packet code 5, 60 bytes.
    const Row rows[kRateTableSize] = {
        {0, 1, 0, 80},  {0, 1, 1, 160}, {0, 1, 2, 240}, {0, 0, 0, 80},  {0, 0, 1, 160}, {0, 0, 2, 240},
        {1, 1, 0, 80},  {1, 1, 1, 160}, {1, 1, 2, 240}, {1, 0, 0, 80},  {1, 0, 1, 160}, {1, 0, 2, 240},
        {2, 1, 0, 10},  {2, 1, 1, 20},  {2, 1, 3, 40},  {2, 1, 5, 60},  {2, 0, 0, 10},  {2, 0, 1, 20},
        {2, 0, 3, 40},  {2, 0, 5, 60},  {3, 1, 2, 24},  {3, 1, 5, 48},  {3, 0, 2, 24},  {3, 0, 5, 48},
        {4, 1, 2, 24},  {4, 1, 5, 48},  {4, 0, 2, 24},  {4, 0, 5, 48},
    };
    for (int i = 0; i < kRateTableSize; ++i) {
        SCOPED_TRACE(i);
        int codec = -1, vad = -1, code = -1, bytes = -1, index = -1;
        ASSERT_TRUE(GetRateTableEntry(i, codec, vad, code, bytes));
        EXPECT_EQ(codec, rows[i].codec);
        EXPECT_EQ(vad, rows[i].vad);
        EXPECT_EQ(code, rows[i].code);
        EXPECT_EQ(bytes, rows[i].bytes);
        ASSERT_TRUE(FindRateTableIndex(index, codec, vad, code));
        EXPECT_EQ(index, i);
    }
    // 77 is a marker: a search that fails must leave the caller's index untouched, which is
    // checked after the misses.
    int a, b, c, d, index = 77;
    EXPECT_FALSE(GetRateTableEntry(-1, a, b, c, d));
    // 28 rows make 27 the last valid index.
    EXPECT_FALSE(GetRateTableEntry(28, a, b, c, d));
    for (int codec = 0; codec < 5; ++codec)
        EXPECT_FALSE(FindRateTableIndex(index, codec, 1, 4)) << "packet code 4 is in no list";
    EXPECT_FALSE(FindRateTableIndex(index, 5, 1, 0));
    EXPECT_FALSE(FindRateTableIndex(index, 0, 2, 0));
    EXPECT_EQ(index, 77);
    EXPECT_STREQ(GetCodecText(2), "G.729A (8kbps)");
    EXPECT_STREQ(GetPacketCodeText(5), "60ms audio / packet");
    EXPECT_STREQ(GetDeviceTypeText(1), "LUMO-1 / SNQ");
    EXPECT_EQ(GetDeviceTypeChannels(1), 2);
}

class LUMORates : public ::testing::Test {
protected:
    LUMOCardStatus status;
    static constexpr int kChannel = 3;
    void SetUp() override
    {
        InitLUMOCardStatus(status);
        // The 120 is the 60 payload bytes plus 60 further bytes counted for each packet.
        status.activeRateIndex[kChannel] = 19; // G.729A, 60 bytes: 8 * 120 = 960 bits a packet
    }
};

TEST_F(LUMORates, Rings)
{
    // A count of -1 marks a ring that has had no sample since initialisation; the first one only
    // lifts it to 0.
    EXPECT_EQ(status.rxRingCount[kChannel], -1);
    AddRxSample(status, kChannel, 5);
    EXPECT_EQ(status.rxRingCount[kChannel], 0) << "the first sample after start is not counted";

    ResetChannelRates(status, kChannel);
    // The index names the slot written last, so 9 makes the next sample go to slot 0.
    EXPECT_EQ(status.rxRingIndex[kChannel], 9);
    struct Step {
        uint32_t sample;
        int count;
        uint32_t recent;
    };
    const Step steps[] = {
        {1000, 1, 0},      // count below 2
        {1010, 2, 9600},   // 10 packets in one second
        {1030, 3, 14400},  // 30 over two
    };
    // The recent rate is newest minus oldest sample, divided by the count less one, times 960.
    // After the third step that is (1030 - 1000) / 2 * 960 = 14400.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sample);
        AddRxSample(status, kChannel, s.sample);
        EXPECT_EQ(status.rxRingCount[kChannel], s.count);
        EXPECT_EQ(GetRecentRxRate(status, kChannel), s.recent);
    }
    // From the eleventh sample on the oldest is overwritten.
    for (uint32_t i = 3; i < 12; ++i)
        AddRxSample(status, kChannel, 1030 + 100 * (i - 2));
    EXPECT_EQ(status.rxRingCount[kChannel], 10);
    // Twelve samples have gone in since the reset, so slots 0 and 1 were written twice: 1000 and
    // 1010 gave way to 1830 and 1930.
    EXPECT_EQ(status.rxRingIndex[kChannel], 1);
    // The ring holds the last ten samples, 1030 to 1930: 900 packets over 9 seconds.
    EXPECT_EQ(GetRecentRxRate(status, kChannel), 96000u);
    EXPECT_EQ(GetRecentTxRate(status, kChannel), 0u) << "the transmit ring is its own";
}

TEST_F(LUMORates, WrapAndOverall)
{
    ResetChannelRates(status, kChannel);
    AddTxSample(status, kChannel, 0xFFFFFFF0u);
    AddTxSample(status, kChannel, 0x10u); // wrapped past 2^32: 32 packets
    // Unsigned subtraction carries the difference across the wrap: 0x10 - 0xFFFFFFF0 is 0x20.
    EXPECT_EQ(GetRecentTxRate(status, kChannel), 32u * 960);

    // No elapsed time means rate 0 instead of a division by zero.
    EXPECT_EQ(GetOverallTxRate(status, kChannel), 0u) << "countSeconds 0";
    status.countSeconds[kChannel] = 3;
    AddRxSample(status, kChannel, 100);
    // The overall rate uses the latest total alone, not a difference: 100 * 960 / 3 = 32000.
    EXPECT_EQ(GetOverallRxRate(status, kChannel), 32000u);
    EXPECT_EQ(GetOverallTxRate(status, kChannel), uint32_t(16.0 * 960 / 3));
    // Counts whose rate passes 2^32 bits a second give the largest rate, not
    // a value converted out of range.
    constexpr uint32_t kLargest = 0xFFFFFFFFu;
    AddRxSample(status, kChannel, 0xFFFFFFFFu);
    status.countSeconds[kChannel] = 1;
    EXPECT_EQ(GetOverallRxRate(status, kChannel), kLargest);
    EXPECT_EQ(GetRecentRxRate(status, kChannel), kLargest) << "0xFFFFFFFF - 100 packets in one second";
    status.countSeconds[kChannel] = 961;
    // At 961 seconds the quotient falls just below 2^32, so the computed value must come through
    // without being capped.
    EXPECT_EQ(GetOverallRxRate(status, kChannel), uint32_t(double(0xFFFFFFFFu) * 960 / 961)) << "just inside";

    status.activeRateIndex[kChannel] = 28;
    EXPECT_EQ(GetOverallRxRate(status, kChannel) + GetOverallTxRate(status, kChannel) +
                  GetRecentRxRate(status, kChannel) + GetRecentTxRate(status, kChannel),
              0u)
        << "a rate index beyond the table";
    // Channel numbers just above and just below the range give 0 as well.
    EXPECT_EQ(GetRecentRxRate(status, 8) + GetOverallRxRate(status, -1), 0u);
}

TEST(LUMOCardConfig, InitAndClear)
{
    LUMOCardConfig c;
    c.baudRate = 38400;
    // Values and change flags are set first so that the initialisation has something to undo.
    c.deviceAddress[7] = 9;
    c.rateIndex[2] = 4;
    c.cardChanged = c.channelChanged[2] = c.rateIndexChanged[2] = 1;
    c.passThroughChanged = c.baudRateChanged = 1;
    InitLUMOCardConfig(c);
    EXPECT_EQ(c.baudRate, 9600);
    EXPECT_EQ(c.deviceAddress[7] + c.rateIndex[2], 0u);
    EXPECT_EQ(c.cardChanged + c.channelChanged[2] + c.rateIndexChanged[2] + c.passThroughChanged + c.baudRateChanged, 0);
    LUMOCardConfig fresh;
    EXPECT_EQ(fresh.baudRate, 9600) << "a new record is initialised";
}

TEST(LUMOPortCells, StatusAndType)
{
    struct Case {
        uint8_t status;
        int viewKind;
        const char* cells;
    };
    const std::string d = kDash;
    const struct {
        uint8_t status;
        int viewKind;
        std::string cells;
    } cases[] = {
        {0x80 | 3, 1, "OK\tKP 3\t"},     {0x00 | 3, 1, "Bad\tKP 3\t"},     {0x80 | 8, 1, "OK\tBHV\t"},
        {0x00 | 9, 1, d + "\t" + d + "\t"}, {0x80 | 9, 1, "OK\tRWS\t"},    {0x00 | 16, 1, d + "\t" + d + "\t"},
        {0x00 | 17, 1, "Bad\t" + d + "\t"}, {0x80 | 10, 1, "OK\tCut\t"},   {0x80 | 11, 1, "OK\tXY\t"},
        {0x80 | 12, 1, "OK\tPXLA\t"},    {0x80 | 13, 1, "OK\tCur\t"},      {0x80 | 14, 1, "OK\tOld\t"},
        {0x80 | 15, 0, "OK\tCur\t"},     {0x80 | 15, 5, "OK\tCur\t"},      {0x80 | 15, 1, "OK\t???\t"},
        {0x00 | 15, 0, "Bad\t" + d + "\t"}, {0x80 | 18, 1, "OK\tDMT-102\t"}, {0x80 | 27, 1, "OK\tDMT-102\t"},
        {0x80 | 28, 1, "OK\tRWS-32\t"},  {0x80 | 33, 1, "OK\tRWS-24\t"},   {0x80 | 34, 1, "OK\tRWS-20\t"},
        {0x80 | 37, 1, "OK\tMFL-32\t"},  {0x80 | 38, 1, "OK\t???\t"},      {0x7F, 0, d + "\t" + d + "\t"},
        {0xFF, 5, "OK\tCur\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        LiveStatusEntry entry;
        entry.status = c.status;
        // Text already present must survive, since the cells are appended to a row.
        std::string text = "x\t";
        FormatPortStatus(entry, text, c.viewKind);
        EXPECT_EQ(text, "x\t" + c.cells);
        EXPECT_EQ(IsPortStatusOk(entry), (c.status & 0x80) != 0);
    }
}

TEST(LUMOPortCells, Counters)
{
    LiveStatusEntry entry;
    std::string text;
    FormatPortCounters(entry, text);
    EXPECT_EQ(text, kDash + "\t" + kDash + "\t" + kDash + "\t" + kDash);
    // Non-zero counters are padded with blanks to three characters, and a zero becomes the dash
    // cell. The last cell gets no tab.
    entry.commStatus = {1, 22, 0, 255};
    text = "p\t";
    FormatPortCounters(entry, text);
    EXPECT_EQ(text, "p\t22 \t255\t1  \t" + kDash) << "counters 2, 4, 1, 3";
}

TEST(LUMOBusExpander, SameRecord)
{
    BusExpanderLinkRecord a, b;
    EXPECT_TRUE(IsSameKLBLinkRecord(a, b));
    b.hopsC = 1;
    EXPECT_FALSE(IsSameKLBLinkRecord(a, b));
    a.hopsC = 1;
    // hopsC is equal again here, so only the active field can make the records differ.
    a.active = 2;
    EXPECT_FALSE(IsSameKLBLinkRecord(a, b));
}
