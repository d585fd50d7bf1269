// The keypanel clipboard block: its lengths per type, a block from an
// intercom of other sizes, round trips of every type, and damaged blocks
// that must be refused before anything changes.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "KeypanelFixture.h"
#include "keypanel/KeypanelClipboard.h"
#include "model/Keypanel.h"
#include "model/Port.h"
#include "platform/ByteIO.h"
#include "resources/VoxSettings.h"

// Copies a keypanel of the fixture's document into a clipboard block, then parses and decodes it
// and compares lengths, offsets, bytes and document values. ParseKeypanelBlock comes first: it
// checks the bytes and fills a KeypanelBlockLayout, from which the decoders work. The description
// from Icom() is handed to building and parsing alike. Input comes from the two helpers here or is
// put together byte by byte.
class KeypanelClipboard : public KeypanelFixture {
protected:
    std::vector<uint8_t> Block(int type, int port = 3)
    {
        return BuildKeypanelBlock(type, doc, port, KeyBlockInfo{}, Icom());
    }
    void EnableLabels(int port, int count)
    {
        CKeypanel* keypanel = doc.m_keypanels.Get(port);
        keypanel->keyLabelsEnabled = 1;
        // Each pass labels another key, so count is also the number of label entries in the block.
        for (int i = 0; i < count; ++i)
            keypanel->SetKeyLabel("LABEL" + std::to_string(i), 0, i, 0, 0, Icom());
    }
};

TEST_F(KeypanelClipboard, BlockLengthsPerType)
{
    EnableLabels(3, 2);
    const size_t k = doc.m_keypanels.Get(3)->RecordSize(kKeypanelVariableForm, Icom());
    EXPECT_EQ(k, 829u);
    // Every type starts with 8 header bytes and the 829 byte keypanel record, which gives 837.
    // Another 16 bytes make 853, 128 more make 981, the 4 byte label header makes 985 and 4 bytes
    // of VOX make 989. The two labels add 10 bytes each, hence the 20 in the two types that carry
    // them.
    const size_t expected[] = {989 + 20, 985 + 20, 981, 853, 837};
    for (int type = 0; type < kKeypanelFormatTypes; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Block(type).size(), expected[type]);
        KeypanelBlockLayout layout;
        std::string error;
        ASSERT_TRUE(ParseKeypanelBlock(type, Block(type), Icom(), layout, error)) << error;
        EXPECT_EQ(layout.keypanelSize, 829u);
        EXPECT_EQ(layout.length, expected[type]);
    }
}

TEST_F(KeypanelClipboard, EveryTypeRoundTripsAndTheOwnDestinationIsCopiedAsNone)
{
    Icom().SetCapability(83, true); // VOX
    // Needed again after each Rebuild, which creates the document data anew.
    const auto fill = [&] {
        EnableLabels(3, 3);
        SetKey(3, true, 1, 4, 0, Port(17));
        SetKey(3, false, 2, 9, 0, PartyLine(4));
        doc.m_voxSettings.Get(3)->threshold = 200;
        // The destination is the port's own number, the case in which bytes 4 and 5 of the block
        // must be 0.
        doc.m_ports.Get(3)->listenDestination = 3;
        doc.m_ports.Get(3)->ifbPriority = 2;
    };
    fill();
    for (int type = 0; type < kKeypanelFormatTypes; ++type) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> block = Block(type);
        EXPECT_EQ(block[4], 0);
        EXPECT_EQ(block[5], 0);
        KeypanelBlockLayout layout;
        std::string error;
        ASSERT_TRUE(ParseKeypanelBlock(type, block, Icom(), layout, error)) << error;
        // Into port 5, then copied from there: the same bytes but the port
        // number of the label record.
        doc.m_keypanels.Get(5)->keyLabelsEnabled = 1;
        // Read before decoding, because DecodeKeypanelBlock is given port 5 itself.
        const uint16_t targetDestination = doc.m_ports.Get(5)->listenDestination;
        DecodeKeypanelBlock(layout, block, 5, doc.m_ports.Get(5), doc.m_keypanels.Get(5),
                            doc.m_panelConfigurations.Get(5), doc.m_voxSettings.Get(5), true, Icom());
        std::vector<uint8_t> again = Block(type, 5);
        if (layout.labelOffset)
            again[layout.labelOffset + 1] = 3;
        // Stops on unequal sizes, as the loop indexes both blocks by the size of one.
        ASSERT_EQ(again.size(), block.size());
        for (size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ(again[i], block[i]) << "byte " << i;
        EXPECT_EQ(doc.m_ports.Get(5)->listenDestination, targetDestination) << "a paste keeps the target's destination";
        // The next type needs a port 5 that nothing was pasted into, or values left by this pass
        // could hide a part that the next one fails to copy.
        Rebuild();
        fill();
    }
    EXPECT_EQ(doc.m_ports.Get(3)->listenDestination, 3) << "the copy leaves the port as it was";
}

TEST_F(KeypanelClipboard, ABlockFromAnIntercomOfOtherSizesIsReadByItsOwnHeader)
{
    // Three talk levels, 24 keys a page, two pages, four panels.
    const int pages = 2, panels = 4, talk = 3, listen = 1, keys = 24;
    // One 4 byte entry per key and level, plus a bit per key rounded up to bytes and also times 4:
    // (24 * 4 + 3) * 4 + 2 = 398.
    const size_t pageSize = size_t((keys * (talk + listen) + (keys + 7) / 8) * 4 + 2);
    // 5 size bytes + 796 for the pages + 8 for the panels + 8 = 817.
    const size_t k = 5 + pages * pageSize + 2 * panels + 8;
    std::vector<uint8_t> block(KeypanelBlockLength(0, k, 1), 0);
    // The keypanel record opens at byte 8 with its own sizes. The parser must take them from here
    // and not from the intercom passed in, or the offsets behind the record would be wrong.
    block[8] = pages, block[9] = panels, block[10] = talk, block[11] = listen, block[12] = keys;
    // 8 + 817 + 16 + 128 = 969, so behind the 4 byte label header and one 10 byte label VOX is
    // expected at 983.
    const size_t labels = 8 + k + 16 + 128;
    block[labels + 3] = 1;                  // one label
    block[labels + 4] = 1;                  // page 1
    block[labels + 5] = 7;                  // key 7
    block[labels + 14] = 0xAA;              // VOX threshold right after it
    KeypanelBlockLayout layout;
    std::string error;
    ASSERT_TRUE(ParseKeypanelBlock(0, block, Icom(), layout, error)) << error;
    EXPECT_EQ(layout.keypanelSize, k);
    EXPECT_EQ(layout.voxOffset, labels + 14);
}

TEST_F(KeypanelClipboard, DamagedBlocksAreRefusedWhole)
{
    EnableLabels(3, 1);
    const std::vector<uint8_t> good = Block(0);
    // blockAt is 853 and labelAt 981. Both rest on the 829 byte record of the default sizes.
    const size_t k = 829, blockAt = 8 + k + 16, labelAt = blockAt + 128;
    const auto set32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        ByteWriter w(std::span<uint8_t>(b).subspan(at, 4));
        w.u32be(v);
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // 65535 labels would need far more bytes than the block has, and 255 pages in byte 8 make the
    // keypanel record outgrow it. 0xFFFFFFFF is -1 when read as signed, which a check against the
    // upper limit alone would let through.
    const Case cases[] = {
        {"truncated", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"header only", [](std::vector<uint8_t>& b) { b.erase(b.begin() + 10, b.end()); }},
        {"65535 labels", [&](std::vector<uint8_t>& b) { b[labelAt + 2] = 0xFF, b[labelAt + 3] = 0xFF; }},
        {"label on page 200", [&](std::vector<uint8_t>& b) { b[labelAt + 4] = 200; }},
        {"label on key 40", [&](std::vector<uint8_t>& b) { b[labelAt + 5] = 40; }},
        {"block page 200", [&](std::vector<uint8_t>& b) { set32(b, blockAt + 28, 200); }},
        {"first key above last", [&](std::vector<uint8_t>& b) { set32(b, blockAt + 36, 5), set32(b, blockAt + 40, 3); }},
        {"last key 16", [&](std::vector<uint8_t>& b) { set32(b, blockAt + 40, 16); }},
        {"negative key", [&](std::vector<uint8_t>& b) { set32(b, blockAt + 36, 0xFFFFFFFF); }},
        {"keypanel beyond the block", [](std::vector<uint8_t>& b) { b[8] = 255; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy each time, so a refusal comes from this one change.
        std::vector<uint8_t> block = good;
        c.damage(block);
        KeypanelBlockLayout layout;
        std::string error;
        EXPECT_FALSE(ParseKeypanelBlock(0, block, Icom(), layout, error));
        EXPECT_FALSE(error.empty());
    }
    // Random bytes never read past the block (the sanitizers watch).
    std::mt19937 random(7);
    // The fixed seed repeats the same 500 blocks on each run, with lengths from 0 to 1199.
    for (int i = 0; i < 500; ++i) {
        std::vector<uint8_t> block(random() % 1200);
        for (auto& b : block)
            b = uint8_t(random());
        KeypanelBlockLayout layout;
        std::string error;
        for (int type = 0; type < kKeypanelFormatTypes; ++type)
            if (ParseKeypanelBlock(type, block, Icom(), layout, error)) {
                // An accepted block is decoded into a throwaway keypanel, so the decoder is
                // exercised as well and the document stays out of it.
                CKeypanel scratch(Icom().pagesPerPort);
                DecodeKeypanelBlockSource(layout, block, scratch, Icom());
            }
    }
}
