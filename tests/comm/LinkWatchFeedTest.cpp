/*
 * Checks the link statistics rows and the message sniffer on a test device, first with no link
 * started and then over a running fake wire. Link losses are counted outside the device, so both
 * tests reset that counter before they begin and read it back as the last of the eleven rows. In
 * the second test the wire answers with a NAK mark and three data bytes, so one request moves
 * several counters at once.
 */
#include <gtest/gtest.h>

#include "TestDevice.h"
#include "comm/LinkWatchFeed.h"
#include "devices/LinkLossCount.h"

namespace {

// The array size has to grow with the table, since the loop writes one entry per row.
std::array<uint32_t, 11> Counts(TestDevice& link)
{
    std::array<uint32_t, 11> out{};
    const auto rows = CurrentLinkStatisticsRows(link);
    for (size_t i = 0; i < rows.size(); ++i)
        out[i] = rows[i].count;
    return out;
}

} // namespace

TEST(LinkWatchFeed, WithoutALinkEverythingIsZeroAndKept)
{
    ResetLinkLossCount();
    TestDevice link;
    AddLinkLoss();
    AddLinkLoss();
    const auto rows = CurrentLinkStatisticsRows(link);
    EXPECT_EQ(Counts(link), (std::array<uint32_t, 11>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(rows[0].code, kStatBad);
    EXPECT_EQ(rows[10].code, kStatBad);

    // Non-zero marks make an unwanted overwrite visible.
    SniffedHeader sent{9, 1, 0, 0, 0, 2}, received{9, 1, 1, 0, 0, 0};
    EXPECT_FALSE(SniffLastMessages(link, sent, received));
    EXPECT_EQ(sent.code, 9) << "the copies stay as they were";
    EXPECT_EQ(received.nak, 1);

    ClearLinkStatistics(link);
    EXPECT_EQ(LinkLossCount(), 0u);
}

TEST(LinkWatchFeed, CountsAndSniffsTheRunningLink)
{
    ResetLinkLossCount();
    TestDevice link;
    auto wire = link.Start(nullptr, kStateOnline);
    {
        // The link already runs here, so the responder is swapped under the wire's lock.
        std::lock_guard guard(wire->lock);
        wire->responder = [](const CMessage& m, bool raw) {
            auto a = FakeWire::Echo(m, raw);
            a[0].reply.nak = 1;
            a[0].reply.SetData(std::vector<uint8_t>{1, 2, 3});
            return a;
        };
    }
    SniffedHeader sent, received;
    ASSERT_TRUE(SniffLastMessages(link, sent, received));
    EXPECT_EQ(SniffedHeaderLines(sent), SniffedHeaderLines(SniffedHeader{})) << "zeros before any reply";

    link.AddDataRequest(Framed(9, {7, 8}));
    // The reply arrives asynchronously; reading the counters before it would race.
    ASSERT_TRUE(WaitUntil([&] { return link.ReceivedCount() == 1; }));
    AddLinkLoss();
    const auto counts = Counts(link);
    EXPECT_EQ(counts[0], 1u); // TX OK
    EXPECT_EQ(counts[1], 1u); // RX OK
    EXPECT_EQ(counts[7], 1u); // NAKs
    EXPECT_EQ(counts[10], 1u);
    const auto rows = CurrentLinkStatisticsRows(link);
    EXPECT_EQ(rows[0].code, kStatGood);
    EXPECT_EQ(rows[7].code, kStatBad);

    ASSERT_TRUE(SniffLastMessages(link, sent, received));
    EXPECT_EQ(sent.code, 9);
    EXPECT_EQ(sent.length, 2u);
    EXPECT_EQ(received.code, 9);
    EXPECT_EQ(received.nak, 1);
    EXPECT_EQ(received.length, 3u);

    ClearLinkStatistics(link);
    EXPECT_EQ(Counts(link), (std::array<uint32_t, 11>{}));
}
