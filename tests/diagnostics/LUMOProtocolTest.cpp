// The network audio card management protocol and the status page texts:
// poll bytes, which replies are taken, what a reply stores, and what the
// pages show of it.

#include <gtest/gtest.h>

#include <vector>

#include "diagnostics/LUMOConfigEdit.h"
#include "diagnostics/LUMOProtocol.h"
#include "diagnostics/LUMOStatusText.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The connected page-4 reply of channel 2: local origination, remote
// termination, CONNECTED, release reason 0, rate index 13, one hour.
const Bytes kConnectedReply = {0x03, 0x02, 0x04, 0x01, 0x00, 0x08, 0x00, 0x0D,
                               0x00, 0x00, 0x0E, 0x10, 0x00, 0x00, 0x00, 0x00};

// Builds a zero-filled reply with its three header bytes: type 3, channel and page. The size is
// given separately so that a test can make a reply too short for its page; it must be at least 3.
Bytes CardPageReply(int channel, int page, size_t size)
{
    Bytes bytes(size, 0);
    bytes[0] = 3;
    bytes[1] = uint8_t(channel);
    bytes[2] = uint8_t(page);
    return bytes;
}

// Writes the value with its high byte first, as the replies carry it: 500 becomes 00 00 01 F4.
// Four bytes must be available from the given offset.
void PutU32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

} // namespace

// In a poll, byte 0 is 2, byte 1 has the bit of the channel, byte 2 the page mask and byte 3 the
// clear mask. The rest stays zero in these cases.
TEST(LUMOProtocol, PollBytes)
{
    struct Case {
        const char* name;
        int channel;
        uint16_t pages, clear;
        std::array<uint8_t, 7> bytes;
    };
    // Bit n of the mask asks for page n: 20 is 4 + 16, pages 2 and 4, and 63 is pages 0 to 5.
    // Channel 2 gives 1 << 2 = 0x04, and channel -1 must give no bit at all.
    const Case cases[] = {
        {"network page, first poll", 2, 20, 0, {0x02, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00}},
        {"network page, later polls", 2, 4, 0, {0x02, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00}},
        {"clear of channel 7", 7, 8, 0x80, {0x02, 0x80, 0x08, 0x80, 0x00, 0x00, 0x00}},
        {"no channel yet", -1, 63, 0, {0x02, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildLUMOPoll(c.channel, c.pages, c.clear), c.bytes);
    }
}

TEST(LUMOProtocol, RepliesTakenAndIgnored)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int channel;
        int page; // -1: ignored
    };
    // Only the type byte differs from a reply that is taken, so nothing else can be the cause of
    // the refusal.
    Bytes otherType = kConnectedReply;
    otherType[0] = 2;
    // A reply must have the right type, a known page, the page's full length and the shown
    // channel. Page 5 is exempt from the channel rule. The 0xFF case matters because -1 cut down
    // to a byte is also 0xFF: with no channel shown, such a reply must still not count as a match.
    const Case cases[] = {
        {"page 4 of the shown channel", kConnectedReply, 2, 4},
        {"page 4 of another channel", kConnectedReply, 3, -1},
        {"page 0 for channel 3 while 2 is shown", CardPageReply(3, 0, 7), 2, -1},
        {"channel byte 0xFF", CardPageReply(0xFF, 0, 7), -1, -1},
        {"page 6", CardPageReply(2, 6, 43), 2, -1},
        {"wrong type", otherType, 2, -1},
        {"page 2 one byte short", CardPageReply(2, 2, 42), 2, -1},
        {"page 2 whole", CardPageReply(2, 2, 43), 2, 2},
        {"page 5 whatever its channel", CardPageReply(0xFF, 5, 43), 2, 5},
        {"page 5 with no channel shown", CardPageReply(9, 5, 43), -1, 5},
        {"three bytes", Bytes{3, 2, 0}, 2, -1},
        {"empty", Bytes{}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckLUMOReply(c.bytes, c.channel), c.page);
    }
}

TEST(LUMOProtocol, ConnectedReplyStoresAndShows)
{
    LUMOCardStatus status;
    LUMOCardConfig config;
    config.rateIndex[2] = 13;
    bool clearPending = false;
    // The check has to precede the store, because StoreLUMOReply is not told which channel is
    // shown and so cannot turn away a reply for another one.
    ASSERT_EQ(CheckLUMOReply(kConnectedReply, 2), 4);
    StoreLUMOReply(status, kConnectedReply, clearPending);
    // From offset 3 on, the reply holds one byte each for origination, termination, call state,
    // release reason and rate index, then the seconds in four bytes: 00 00 0E 10 is 3600.
    EXPECT_EQ(status.localOrigination[2], 1);
    EXPECT_EQ(status.localTermination[2], 0);
    EXPECT_EQ(status.callState[2], 8);
    EXPECT_EQ(status.activeRateIndex[2], 13);
    EXPECT_EQ(status.connectSeconds[2], 3600u);
    EXPECT_EQ(status.pageValid[4], 1);
    EXPECT_FALSE(AreLUMOPagesValid(status, 1u << 0 | 1u << 4)); // the connection page also needs page 0

    const LUMOConnectTexts texts = FormatLUMOConnectPage(status, config, 2);
    EXPECT_EQ(texts.text[1], " CONNECTED");
    // During a connected call the terminating side and the release reason show a dash, although
    // the reply did bring values for both.
    EXPECT_EQ(texts.text[2], " LOCAL / -");
    EXPECT_EQ(texts.text[3], " -");
    EXPECT_EQ(texts.text[4], " 01:00:00");
    EXPECT_EQ(texts.text[5], " G.729A (8kbps)");
    EXPECT_EQ(texts.text[6], " 20ms audio / packet");
    EXPECT_EQ(texts.text[7], " ENABLED");
}

// While a clear is pending, the packet totals of the next page 2 reply stay out of the rings, so
// they cannot serve as the starting point of a rate. The other counters are stored as usual.
TEST(LUMOProtocol, ClearPendingKeepsTheRingsButStoresTheCounters)
{
    LUMOCardStatus status;
    // The reset sets the counts to 0, so a sample that got in by mistake would show up as 1.
    ResetChannelRates(status, 1);
    Bytes reply = CardPageReply(1, 2, 43);
    PutU32(reply, 3, 500); // received
    PutU32(reply, 7, 600); // sent
    PutU32(reply, 23, 7);  // DTMF received
    PutU32(reply, 39, 99); // seconds
    bool clearPending = true;
    StoreLUMOReply(status, reply, clearPending);
    // One reply uses up the flag, which is why it is passed as a variable the function can change.
    EXPECT_FALSE(clearPending);
    EXPECT_EQ(status.rxRingCount[1], 0);
    EXPECT_EQ(status.txRingCount[1], 0);
    EXPECT_EQ(status.rxPacketRing[1][9], 0u);
    EXPECT_EQ(status.dtmfRx[1], 7u);
    EXPECT_EQ(status.countSeconds[1], 99u);
    EXPECT_EQ(status.pageValid[2], 1);

    // The same reply again, now with the flag down, is sampled normally and lands in slot 0.
    StoreLUMOReply(status, reply, clearPending);
    EXPECT_EQ(status.rxRingCount[1], 1);
    EXPECT_EQ(status.rxPacketRing[1][0], 500u);
    EXPECT_EQ(status.txPacketRing[1][0], 600u);
}

TEST(LUMOProtocol, SheetChannelOfTheViewsChannelNumber)
{
    // The view counts channels from 1 and the sheet from 0. Zero and negative numbers mean no
    // channel, -1, while a number above 8 falls back to the first channel.
    const std::pair<int, int> cases[] = {{0, -1}, {1, 0}, {3, 2}, {8, 7}, {9, 0}, {-4, -1}};
    for (const auto& [number, channel] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(LUMOSheetChannel(number), channel);
    }
}

TEST(LUMOStatusText, TablesAndDurations)
{
    EXPECT_STREQ(LUMOCallStateText(12), "LOOPBACK");
    // State 12 and release reason 16 are the last table entries; any code tested beyond them must
    // give a question mark, not read past the table.
    EXPECT_STREQ(LUMOCallStateText(13), "?");
    EXPECT_STREQ(LUMOCallStateText(255), "?");
    EXPECT_STREQ(LUMOReleaseReasonText(16), "CAPABILITY MISMATCH");
    EXPECT_STREQ(LUMOReleaseReasonText(17), "?");
    // The day part appears only from 86400 seconds on, with Day in the singular for exactly one.
    // 90061 is 86400 + 3600 + 60 + 1, hence 1 Day, 01:01:01.
    const std::pair<uint32_t, const char*> durations[] = {
        {0, " 00:00:00"}, {3599, " 00:59:59"}, {86399, " 23:59:59"}, {86400, " 1 Day, 00:00:00"},
        {90061, " 1 Day, 01:01:01"}, {2 * 86400 + 5, " 2 Days, 00:00:05"}};
    for (const auto& [seconds, text] : durations) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(FormatLUMODuration(seconds), text);
    }
}

TEST(LUMOStatusText, CallEndAndUnknownCodes)
{
    LUMOCardStatus status;
    LUMOCardConfig config;
    status.callState[0] = 9; // TEAR DOWN: the call's end is shown
    // 17 is one past the last known reason, so the page shows a question mark for it, not a dash.
    status.releaseReason[0] = 17;
    status.localOrigination[0] = 0;
    status.localTermination[0] = 1;
    LUMOConnectTexts texts = FormatLUMOConnectPage(status, config, 0);
    EXPECT_EQ(texts.text[2], " REMOTE / LOCAL");
    EXPECT_EQ(texts.text[3], " ?");
    EXPECT_EQ(texts.text[5], " -");
    status.callState[0] = 13;
    texts = FormatLUMOConnectPage(status, config, 0);
    EXPECT_EQ(texts.text[1], " ?");
    // Reason 17 is still stored, but in an unknown call state it is not shown.
    EXPECT_EQ(texts.text[3], " -");
}

TEST(LUMOStatusText, RateColoursAgainstTheConfiguration)
{
    struct Case {
        const char* name;
        uint8_t active, configured;
        std::array<const char*, 3> texts;
        std::array<LUMORateColour, 3> colours;
    };
    using C = LUMORateColour;
    // Codec, packet size and VAD are compared one by one, not as a whole index. 13 is codec 2, VAD
    // on, code 1; 17 differs from it only in VAD, while 5 is codec 0, VAD off, code 2 and differs
    // in all three. An unknown configured index still leaves the active texts visible, whereas an
    // unknown active index empties them and keeps the normal colour.
    const Case cases[] = {
        {"VAD on where the configuration has it off", 13, 17,
         {" G.729A (8kbps)", " 20ms audio / packet", " ENABLED"}, {C::System, C::System, C::Differs}},
        {"as configured", 13, 13, {" G.729A (8kbps)", " 20ms audio / packet", " ENABLED"}, {C::System, C::System, C::System}},
        {"other codec and packet size", 13, 5, {" G.729A (8kbps)", " 20ms audio / packet", " ENABLED"},
         {C::Differs, C::Differs, C::Differs}},
        {"configured rate unknown", 13, 200, {" G.729A (8kbps)", " 20ms audio / packet", " ENABLED"},
         {C::Unknown, C::Unknown, C::Unknown}},
        {"active rate unknown", 28, 13, {"", "", ""}, {C::System, C::System, C::System}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LUMOCardStatus status;
        LUMOCardConfig config;
        // 8 is CONNECTED, the state in which the page shows the active rate.
        status.callState[4] = 8;
        status.activeRateIndex[4] = c.active;
        config.rateIndex[4] = c.configured;
        const LUMOConnectTexts texts = FormatLUMOConnectPage(status, config, 4);
        for (size_t i = 0; i < 3; ++i) {
            // Colour i belongs to text 5 + i, so the two arrays have to be kept in step.
            EXPECT_EQ(texts.text[5 + i], c.texts[i]);
            EXPECT_EQ(texts.colour[i], c.colours[i]);
        }
    }
}

TEST(LUMOStatusText, BandwidthFromTheRings)
{
    // G.729A at 20 ms carries 20 payload bytes per packet: 50 packets a
    // second make 8 x (20 + 60) x 50 bits.
    LUMOCardStatus status;
    status.activeRateIndex[3] = 13;
    ResetChannelRates(status, 3);
    // Two samples are the fewest that give a recent rate. The transmit totals are doubled so that
    // swapped directions would show.
    for (uint32_t sample : {1000u, 1050u}) {
        AddRxSample(status, 3, sample);
        AddTxSample(status, 3, sample * 2);
    }
    // 21 seconds makes the overall rate equal the recent one: 1050 * 640 / 21 = 32000 bits
    // received and twice that sent. Both lines put the sent value first.
    status.countSeconds[3] = 21;
    const std::vector<std::string> texts = FormatLUMONetworkPage(status, 3);
    EXPECT_EQ(texts[0], " 2100 / 1050");
    EXPECT_EQ(texts[5], " 64.0 kbps / 32.0 kbps");
    EXPECT_EQ(texts[6], " 64.0 kbps / 32.0 kbps");
}

TEST(LUMOConfigEdit, RateChoices)
{
    // G.723.1 (6.3kbps) offers 30 and 60 ms: a 10 ms choice becomes 30 ms.
    LUMORateChoice choice{0, 1, 0};
    // Changing the codec can leave the packet code without a table row, so the choice is corrected
    // at once and an index can be found for it.
    choice = ChooseLUMOCodec(choice, 3);
    EXPECT_EQ(choice.packetCode, 2);
    // The second argument is the index returned when the choice has no row; here it is not needed,
    // as codec 3 with VAD and code 2 is row 20.
    EXPECT_EQ(LUMORateIndexOf(choice, 0), 20);
    // G.711 a-law 20 ms with VAD (7) without VAD is 10.
    ASSERT_TRUE(SplitLUMORateIndex(7, choice));
    choice.vadFlag = 0;
    // Row 7 is codec 1, VAD on, code 1; the same with VAD off is row 10.
    EXPECT_EQ(LUMORateIndexOf(choice, 7), 10);
    // A packet size the codec lacks keeps the current index.
    choice = {3, 1, 0};
    EXPECT_EQ(LUMORateIndexOf(choice, 20), 20);
    EXPECT_FALSE(SplitLUMORateIndex(28, choice));
    // The list holds packet codes, not positions, so it may have gaps: codec 2 has no code 2 or 4.
    EXPECT_EQ(LUMOPacketCodesOf(2), (std::vector<int>{0, 1, 3, 5}));
}

TEST(LUMOConfigEdit, OnlyRealChangesAreFlagged)
{
    LUMOCardConfig config;
    InitLUMOCardConfig(config);
    LUMOWorkingValues values;
    // Default working values equal a freshly initialised record, so storing them reports no change
    // and raises no flag.
    EXPECT_FALSE(StoreLUMOWorkingValues(config, values, 0, 8));
    EXPECT_FALSE(config.cardChanged);

    values.cardAddress = 0x0A000001;
    values.rateIndex = 10;
    // The last two arguments are the channel and the number of channels on the card. The flags
    // work in levels: a new card address also marks the network group and the card, and a new rate
    // index also marks its channel.
    EXPECT_TRUE(StoreLUMOWorkingValues(config, values, 5, 8));
    EXPECT_TRUE(config.addressChanged && config.networkChanged && config.cardChanged);
    EXPECT_FALSE(config.maskChanged || config.passThroughChanged);
    EXPECT_TRUE(config.rateIndexChanged[5] && config.channelChanged[5]);
    EXPECT_FALSE(config.deviceTypeChanged[5]);
    EXPECT_EQ(config.rateIndex[5], 10);

    // A channel beyond the card's channels takes nothing.
    values.deviceAddress = 0x0A000002;
    // With 6 channels the valid numbers are 0 to 5, so 6 is the first one refused.
    StoreLUMOWorkingValues(config, values, 6, 6);
    EXPECT_EQ(config.deviceAddress[6], 0u);
    EXPECT_FALSE(config.channelChanged[6]);
}

TEST(LUMOStatusText, EachReplyFieldLandsInItsPageField)
{
    // Every 32-bit field of pages 1, 3 and 5 gets its own value (its offset),
    // so a field shown from the wrong place shows the wrong number.
    LUMOCardStatus status;
    LUMOCardConfig config;
    // The serial page takes this address and the baud rate from the configuration, not from the
    // reply; 0xC0A80102 reads 192.168.1.2.
    config.passThroughAddress = 0xC0A80102;
    config.baudRate = 19200;
    bool clearPending = false;
    // Fills the page from its first 32-bit field on in steps of four, writing each offset as the
    // value and stopping before a field that would not fit. Page 1 starts at 5 because a 16-bit
    // field sits at 3.
    const auto filled = [](int page, size_t first) {
        Bytes reply = CardPageReply(6, page, LUMOPageLength(page));
        for (size_t at = first; at + 4 <= reply.size(); at += 4)
            PutU32(reply, at, uint32_t(at));
        return reply;
    };
    // For the two 16-bit fields only the low byte is set, which is the second of the pair.
    Bytes voip = filled(1, 5);
    voip[4] = 33;  // playout delay (16 bits at 3)
    voip[26] = 44; // frame jitter (16 bits at 25)
    for (const Bytes& reply : {voip, filled(3, 3), filled(5, 3)})
        StoreLUMOReply(status, reply, clearPending);
    // The page does not follow the order of the reply: the fields at 13 and 17 are shown before
    // those at 5 and 9.
    status.activeRateIndex[6] = 14; // G.729A 40 ms
    EXPECT_EQ(FormatLUMOVoipPage(status, 6),
              (std::vector<std::string>{" 160ms", " 80ms", " 33ms", " 13", " 17", " 5", " 9", " 44ms"}));
    EXPECT_EQ(FormatLUMOErrorPage(status, 6),
              (std::vector<std::string>{" 3", " 15", " 19", " 23", " 27", " 11", " 7"}));
    // Pass-through values 1 to 10 sit at offsets 3, 7, ... 39; value 8 is an address.
    EXPECT_EQ(FormatLUMOSerialPage(status, config),
              (std::vector<std::string>{" 15", " 39", " 23", " 192.168.1.2", " 19200", " 7", " 35", " 19",
                                        " 0.0.0.31", " 27"}));
}
