/*
 * Checks the 1006-byte settings block: where texts and address lists lie in it, what Decode
 * refuses and how the change marks move. Blocks are either built by hand with PutWord and closed
 * with Seal, or encoded from Sample, and some go through a real file before they are decoded. The
 * tests rest on one fixed layout: texts from byte 0, five trap targets from 964, five valid hosts
 * from 984 and the CRC in the last two bytes. A hand-built block has to be sealed after its last
 * change, as Decode returns 0 on a wrong CRC.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "TempDir.h"
#include "devices/SNMPSettings.h"
#include "ui/Crc16.h"

namespace {

using Block = std::array<uint8_t, CSNMPSettings::kBlockSize>;

// Stores v with its highest byte first: 0x0A000001 becomes 0A 00 00 01, starting at byte at.
void PutWord(Block& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Works out the CRC over the first 1004 bytes and stores it in the two bytes behind them. A
// failing ASSERT leaves only Seal, so the calling test still runs on.
void Seal(Block& b) { ASSERT_EQ(CRC16Check(b, 1004, true), 1); }

// Written to a file and read back, as an SNMP settings file carries it.
Block ThroughFile(const Block& b)
{
    TempDir dir;
    const std::string path = dir.File("snmp.bin");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    std::ifstream in(path, std::ios::binary);
    Block back{};
    in.read(reinterpret_cast<char*>(back.data()), std::streamsize(back.size()));
    // back starts as zeros, so without this check a short read would pass for a block with empty
    // fields.
    EXPECT_EQ(in.gcount(), std::streamsize(back.size()));
    return back;
}

// Mixes marked and unmarked values on purpose: the name, the read community, the host and the
// second trap target are marked as changed, the others are not.
CSNMPSettings Sample()
{
    CSNMPSettings s;
    s.SetName("studio", true);
    s.SetLocation("rack 3", false);
    s.SetContact("ops", false);
    s.SetReadCommunity("r-comm", true);
    s.SetWriteCommunity("w-comm", false);
    s.SetTrapCommunity("t-comm", false);
    s.m_bUseValidHosts = 1;
    s.AddValidHost(0xC0A80001, true);
    s.AddTrapTarget(0x0A000001, false);
    s.AddTrapTarget(0x0A000002, true);
    return s;
}

} // namespace

TEST(SNMPSettings, TrapTargetsCloseUp)
{
    // The targets sit in the second and fourth of five places and the host in the last. Decode
    // skips the zeros between them, so the targets become entries 0 and 1.
    Block b{};
    PutWord(b, 964 + 4, 0x0A000001);
    PutWord(b, 964 + 12, 0x0A000002);
    PutWord(b, 984 + 16, 0xC0A80009);
    Seal(b);
    CSNMPSettings s;
    ASSERT_EQ(s.Decode(ThroughFile(b), false), 1006u);
    ASSERT_EQ(s.GetTrapTargetCount(), 2);
    EXPECT_EQ(s.GetTrapTarget(0), 0x0A000001u);
    EXPECT_EQ(s.GetTrapTarget(1), 0x0A000002u);
    ASSERT_EQ(s.GetValidHostCount(), 1);
    EXPECT_EQ(s.GetValidHost(0), 0xC0A80009u);
    EXPECT_EQ(s.m_bChanged, 0);

    Block out{};
    ASSERT_EQ(s.Encode(out, false), 1006u);
    // Encode fills the lists from their first place on, so the gaps do not come back and the
    // expected block needs its own CRC.
    Block expected{};
    PutWord(expected, 964, 0x0A000001);
    PutWord(expected, 968, 0x0A000002);
    PutWord(expected, 984, 0xC0A80009);
    Seal(expected);
    EXPECT_EQ(out, expected);
}

TEST(SNMPSettings, TextFields)
{
    // Texts are cut to what their fields carry.
    CSNMPSettings s;
    // One byte of each field is kept for the zero: 300 characters become 255 in a 256-byte field,
    // 80 become 64 in a 65-byte one.
    s.SetName(std::string(300, 'n'), true);
    s.SetReadCommunity(std::string(80, 'c'), true);
    Block out{};
    ASSERT_EQ(s.Encode(out, false), 1006u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 256), std::string(255, 'n') + '\0');
    EXPECT_EQ(std::string(out.begin() + 768, out.begin() + 833), std::string(64, 'c') + '\0');
    EXPECT_EQ(CRC16Check(std::span<const uint8_t>(out)), 0);

    // A field without its zero byte gives as many characters as the field
    // may hold (255 or 64), never the zero's place as well.
    Block b{};
    // The name takes all 256 bytes and the location follows at once, so a read that ran on to the
    // next zero would end in "here".
    std::fill_n(b.begin(), 256, 'x');
    std::copy_n("here", 4, b.begin() + 256);
    std::fill_n(b.begin() + 898, 65, 't'); // the last field too: never past the block
    Seal(b);
    CSNMPSettings d;
    ASSERT_EQ(d.Decode(b, false), 1006u);
    EXPECT_EQ(d.GetName(), std::string(255, 'x'));
    EXPECT_EQ(d.GetLocation(), "here");
    EXPECT_EQ(d.GetTrapCommunity(), std::string(64, 't'));
    // What was decoded encodes to the same fields.
    Block again{};
    ASSERT_EQ(d.Encode(again, false), 1006u);
    EXPECT_EQ(std::string(again.begin(), again.begin() + 256), std::string(255, 'x') + '\0');
}

TEST(SNMPSettings, RefusedBlocksChangeNothing)
{
    CSNMPSettings held = Sample();
    Block good{};
    CSNMPSettings(Sample()).Encode(good, false);

    struct Case {
        const char* name;
        size_t flipByte; // bit 0 of this byte flipped; 1006 = block cut short instead
    };
    const Case cases[] = {{"flipped bit in the name", 3}, {"flipped bit in a host", 990}, {"flipped CRC", 1005},
                          {"short block", 1006}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block bad = good;
        std::span<const uint8_t> in(bad);
        // 1006 lies just past the last byte, so that case flips nothing and hands over 1005
        // unchanged bytes.
        if (c.flipByte < bad.size())
            bad[c.flipByte] ^= 1;
        else
            in = in.first(1005);
        CSNMPSettings s = held;
        EXPECT_EQ(s.Decode(in, false), 0u);
        // Comparing encoded blocks covers the stored values in one go. Marks are not part of the
        // block and are looked at separately below.
        Block again{}, reference{};
        s.Encode(again, false);
        CSNMPSettings(held).Encode(reference, false);
        EXPECT_EQ(again, reference);
        EXPECT_EQ(s.m_bNameChanged, 1);
        EXPECT_EQ(s.m_trapTargetChanged, (std::vector<int32_t>{0, 1}));
    }
}

TEST(SNMPSettings, RoundTripWithMarks)
{
    CSNMPSettings s = Sample();
    Block b{};
    ASSERT_EQ(s.Encode(b, true), 1006u);
    // With true, Encode takes the values as delivered and clears the marks that Sample had set.
    EXPECT_EQ(s.m_bChanged + s.m_bNameChanged + s.m_bReadCommunityChanged, 0);
    EXPECT_EQ(s.m_validHostChanged, (std::vector<int32_t>{0}));
    EXPECT_EQ(s.m_trapTargetChanged, (std::vector<int32_t>{0, 0}));

    CSNMPSettings d;
    ASSERT_EQ(d.Decode(ThroughFile(b), true), 1006u);
    EXPECT_EQ(d.GetName(), "studio");
    EXPECT_EQ(d.GetLocation(), "rack 3");
    EXPECT_EQ(d.GetContact(), "ops");
    EXPECT_EQ(d.GetReadCommunity(), "r-comm");
    EXPECT_EQ(d.GetWriteCommunity(), "w-comm");
    EXPECT_EQ(d.GetTrapCommunity(), "t-comm");
    EXPECT_EQ(d.m_bUseValidHosts, 1);
    EXPECT_EQ(d.m_validHosts, (std::vector<uint32_t>{0xC0A80001}));
    EXPECT_EQ(d.m_trapTargets, (std::vector<uint32_t>{0x0A000001, 0x0A000002}));
    // Decoded as the operator's values: everything marked.
    for (int32_t mark : {d.m_bChanged, d.m_bNameChanged, d.m_bLocationChanged, d.m_bContactChanged,
                         d.m_bReadCommunityChanged, d.m_bWriteCommunityChanged, d.m_bTrapCommunityChanged,
                         d.m_bUseValidHostsChanged})
        EXPECT_EQ(mark, 1);
    EXPECT_EQ(d.m_validHostChanged, (std::vector<int32_t>{1}));
    EXPECT_EQ(d.m_trapTargetChanged, (std::vector<int32_t>{1, 1}));

    // d has everything marked where s had only some values marked, yet both must encode to the
    // same bytes.
    Block again{};
    ASSERT_EQ(d.Encode(again, true), 1006u);
    EXPECT_EQ(again, b);
    for (int32_t mark : {d.m_bChanged, d.m_bNameChanged, d.m_bLocationChanged, d.m_bContactChanged,
                         d.m_bReadCommunityChanged, d.m_bWriteCommunityChanged, d.m_bTrapCommunityChanged,
                         d.m_bUseValidHostsChanged})
        EXPECT_EQ(mark, 0);
    EXPECT_EQ(d.m_trapTargetChanged, (std::vector<int32_t>{0, 0}));
}

TEST(SNMPSettings, AddressLists)
{
    CSNMPSettings s;
    EXPECT_FALSE(s.AddValidHost(0, true)) << "0 is never stored";
    for (uint32_t a = 1; a <= 5; ++a)
        EXPECT_TRUE(s.AddValidHost(a, false));
    EXPECT_FALSE(s.AddValidHost(6, true)) << "a sixth host";
    // The refused calls asked for a mark, so a refusal must not leave one behind.
    EXPECT_EQ(s.m_bChanged, 0);
    EXPECT_EQ(s.FindValidHost(4), 3);
    EXPECT_EQ(s.FindValidHost(9), -1);
    // Removal goes by index, and five entries end at index 4.
    EXPECT_FALSE(s.RemoveValidHost(5, true));
    EXPECT_FALSE(s.RemoveValidHost(-1, true));
    EXPECT_EQ(s.m_bChanged, 0);
    EXPECT_TRUE(s.RemoveValidHost(0, true));
    EXPECT_EQ(s.m_bChanged, 1);
    EXPECT_EQ(s.m_validHosts, (std::vector<uint32_t>{2, 3, 4, 5}));
    // The marks run parallel to the hosts, so removing a host has to remove its mark too.
    EXPECT_EQ(s.m_validHostChanged.size(), 4u);
    EXPECT_TRUE(s.AddTrapTarget(7, true));
    EXPECT_EQ(s.FindTrapTarget(7), 0);
    EXPECT_TRUE(s.RemoveTrapTarget(0, false));
    EXPECT_EQ(s.GetTrapTargetCount(), 0);
    s.Clear();
    EXPECT_EQ(s.GetValidHostCount() + s.m_bChanged, 0);
}
