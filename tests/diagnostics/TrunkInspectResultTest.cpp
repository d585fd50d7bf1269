/*
 * Feeds trunk inspection replies to CTrunkInspectResult::Decode and compares the decoded fields.
 * InspectReply() builds a reply from a head, optionally extended by cascade fields, followed by a
 * counted start-side list and a counted end-side list made by Entries(). Since the end side comes
 * after a list of variable length, the decoder must step over every start-side entry to find it.
 * Cut replies and a result filled in beforehand show what a failed decode leaves behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "diagnostics/TrunkInspectResult.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each entry takes five bytes. The low bit put into the second byte becomes the upper part of the
// entry's number, so odd entries test that both bytes are combined.
Bytes Entries(int count, uint8_t firstNumber)
{
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const Bytes e = {uint8_t(i), uint8_t(0x70 | (i & 1)), uint8_t(firstNumber + i), 0x02, 0x01};
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

Bytes InspectReply(Bytes head, int fromCount, int toCount)
{
    head.push_back(uint8_t(fromCount));
    const Bytes a = Entries(fromCount, 0x10);
    head.insert(head.end(), a.begin(), a.end());
    head.push_back(uint8_t(toCount));
    const Bytes b = Entries(toCount, 0x40);
    head.insert(head.end(), b.begin(), b.end());
    return head;
}

// The last two bytes, at index 10 and 11, hold the cascade trunk. Left at 0xFF they decode to
// cascadeTrunk 0, and the lists follow directly.
const Bytes kNoCascade = {0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x0F, 0x02, 0x00, 0x1F, 0xFF, 0xFF};

} // namespace

TEST(TrunkInspectResult, OneEntryWithTalkAndListen)
{
    const Bytes reply = {0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x0F, 0x02, 0x00, 0x1F,
                         0xFF, 0xFF, 0x01, 0x00, 0x10, 0x04, 0x03, 0x00, 0x00};
    CTrunkInspectResult r;
    ASSERT_TRUE(CTrunkInspectResult::Decode(reply, r));
    EXPECT_EQ(r.reference, 1u);
    EXPECT_EQ(r.trunkNumber, 5u);
    EXPECT_EQ(r.fromIntercom, 0u);
    EXPECT_EQ(r.fromPort, 16u);
    EXPECT_EQ(r.toIntercom, 2u);
    EXPECT_EQ(r.toPort, 32u);
    EXPECT_EQ(r.cascadeTrunk, 0u);
    EXPECT_EQ(r.fromCount, 1u);
    EXPECT_EQ(r.toCount, 0u);
    // The second entry byte 0x10 gives class 1 from its upper half, and the number byte 4 becomes
    // 5.
    EXPECT_EQ(r.fromAssns[0], (KeyAssn{1, 5, 0})) << "class code as received, number one more";
    EXPECT_EQ(r.fromOwnFlags[0], 0x03);
    EXPECT_EQ(r.fromOtherFlags[0], 0x00);
    EXPECT_EQ(r.fromAssns[1], KeyAssn::Empty());
    EXPECT_EQ(r.toAssns[0], KeyAssn::Empty());
}

TEST(TrunkInspectResult, Replies)
{
    Bytes cascade = kNoCascade;
    cascade[10] = 0x00;
    cascade[11] = 0x06; // cascaded trunk 7
    // A present cascade adds these six bytes between the head and the first count. Its ports are
    // sent one lower than shown: 0x0100 becomes 257 and 0x63 becomes 100.
    const Bytes cascadeEnds = {0x03, 0x01, 0x00, 0x04, 0x00, 0x63};
    cascade.insert(cascade.end(), cascadeEnds.begin(), cascadeEnds.end());

    struct Case {
        const char* name;
        Bytes reply;
        bool ok;
        uint32_t trunk, cascadeTrunk, cascadeFromPort, cascadeToPort, fromCount, toCount;
    };
    // A reply that fails after some bytes were read leaves a cleared result, while the empty reply
    // keeps the old trunk number 99. With ten start-side entries the count still reads 10,
    // although eight are stored.
    const Case cases[] = {
        {"trunk 0 stops", {0x12, 0x34, 0x00, 0x00, 0xAA, 0xBB}, false, 0, 0, 0, 0, 0, 0},
        {"no bytes: the held result is left alone", {}, false, 99, 0, 0, 0, 0, 0},
        {"a cascade", InspectReply(cascade, 2, 1), true, 5, 7, 257, 100, 2, 1},
        {"3 and 5 entries", InspectReply(kNoCascade, 3, 5), true, 5, 0, 0, 0, 3, 5},
        {"cut inside the end-side list", [] {
             Bytes b = InspectReply(kNoCascade, 3, 5);
             b.pop_back();
             return b;
         }(), false, 0, 0, 0, 0, 0, 0},
        {"cut inside the cascade", Bytes(cascade.begin(), cascade.end() - 2), false, 0, 0, 0, 0, 0, 0},
        {"cut before the end-side count", [] {
             Bytes b = kNoCascade;
             b.push_back(0);
             return b;
         }(), false, 0, 0, 0, 0, 0, 0},
        {"10 start-side entries", InspectReply(kNoCascade, 10, 2), true, 5, 0, 0, 0, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrunkInspectResult r;
        // The preset value tells a cleared result (0) from an untouched one (99).
        r.trunkNumber = 99; // a result held before
        EXPECT_EQ(CTrunkInspectResult::Decode(c.reply, r), c.ok);
        EXPECT_EQ(r.trunkNumber, c.trunk);
        EXPECT_EQ(r.cascadeTrunk, c.cascadeTrunk);
        EXPECT_EQ(r.cascadeFromPort, c.cascadeFromPort);
        EXPECT_EQ(r.cascadeToPort, c.cascadeToPort);
        EXPECT_EQ(r.fromCount, c.fromCount);
        EXPECT_EQ(r.toCount, c.toCount);
        if (!c.ok) {
            EXPECT_EQ(r.fromAssns[0], KeyAssn::Empty()) << "no partial result";
            continue;
        }
        // The lists hold at most eight; the end side is found after skipped entries.
        for (uint32_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            // For i = 1 the bytes 0x71 and 0x11 give 0x111, and one more is 0x112, which equals
            // 0x11 + 1 + 256.
            const KeyAssn from{uint16_t(7), uint16_t(0x11 + i + (i & 1) * 256), uint8_t(i)};
            const KeyAssn to{uint16_t(7), uint16_t(0x41 + i + (i & 1) * 256), uint8_t(i)};
            EXPECT_EQ(r.fromAssns[i], i < c.fromCount ? from : KeyAssn::Empty());
            EXPECT_EQ(r.toAssns[i], i < c.toCount ? to : KeyAssn::Empty());
        }
    }
}
