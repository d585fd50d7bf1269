/*
 * Checks the binary sizing record of an intercom description by encoding descriptions, inspecting
 * or patching the bytes, and decoding them again. The record is a fixed part of 126 bytes, three
 * counted parts for frame ports, reserved slots and capability bits, and 386 bytes of link
 * settings. The link settings come from the profile and not from the description, so the tests
 * need the profile of the fixture even for a plain encode. Decoding must either take a whole
 * record or change nothing, and it derives the slot layout from the stored frames and reserved
 * slots. ExpectLayoutWithinBounds then checks that odd input has not led the layout outside its
 * tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RecordWords.h"
#include "SetupFixture.h"
#include "platform/ByteIO.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A description in which every stored field has a value of its own.
CIntercom Distinct()
{
    CIntercom icom;
    icom.statusFlags = 0x0102;
    icom.configVersion = 0x0304;
    icom.reservedA = 0x0506;
    // The frame ports set further down, 96 + 88 + 72, add up to this count, which keeps the
    // description consistent.
    icom.SetPortCount(256);
    uint16_t v = 11;
    // Consecutive values from 11 to 25 make two swapped fields visible. The record stores them in
    // this order, with two zero words between the sixth and the seventh.
    for (uint16_t* f : {&icom.numPartyLines, &icom.numIFBs, &icom.numSpecialLists, &icom.numGPIOutputs,
                        &icom.numISOs, &icom.numUPLResources, &icom.numGroups, &icom.numIFBSpecialLists,
                        &icom.numSpecialFunctions, &icom.numGPIInputs, &icom.numBI, &icom.numUPLStatements,
                        &icom.numDims, &icom.numSLFunctions, &icom.reservedB})
        *f = v++;
    icom.numFrames = 3;
    icom.numCardSlots = 51;
    icom.numPanels = 60;
    icom.numPXB16Units = 2;
    icom.panelsPerPort = 5;
    icom.pagesPerPort = 6;
    icom.keysPerPage = 24;
    icom.talkLevels = 3;
    icom.listenLevels = 2;
    icom.reservedC = 0x0C0C;
    icom.alphaSize = 8;
    icom.options = 0xA123;
    icom.portsWithKeyLabels = 40;
    icom.keyLabelsPerPort = 96;
    icom.numKind53 = 0x5353;
    icom.reservedD = 0x0D0D;
    icom.maxMatrices = 25;
    icom.numCWWs = 2;
    // The twelve levels get 0x81 to 0x8C, values with the high bit set. Each is stored as a word
    // with a zero high byte, so a sign extension would show up as 0xFF81.
    uint8_t g = 0x81;
    for (uint8_t* f : {&icom.maxIFBPriority, &icom.minIFBPriority, &icom.maxTrunkIFBPriority,
                       &icom.minTrunkIFBPriority, &icom.maxTrunkPriority, &icom.minTrunkPriority,
                       &icom.unityInputTrim, &icom.unityOutputTrim, &icom.maxTrim, &icom.minTrim,
                       &icom.maxCrosspointLevel, &icom.minCrosspointLevel})
        *f = g++;
    icom.isMero = 7; // stored as 1
    icom.isRn9x = 1;
    icom.framePorts = {96, 88, 72, 0, 0, 0, 0, 0};
    // A reserved-slot pattern no rule of the program would choose.
    for (int slot : {3, 20, 40})
        icom.slotReserved[size_t(slot)] = 1;
    // This has to agree with the three slots marked above, because decoding counts the marked
    // slots itself; another number would not survive the round trip.
    icom.reservedSlotCount = 3;
    icom.reservedSlotsPerFrame = 2;
    icom.usableSlotsPerFrame = 15;
    icom.firstReservedSlot = 7;
    // The bits are chosen at the edges: first and last of byte 0, first of byte 1, and 100 as the
    // last of the 101 known ones.
    for (int bit : {0, 7, 8, 50, 93, 100})
        icom.SetCapability(bit, true);
    icom.name = "NOT STORED";
    return icom;
}

Bytes Encode(const CIntercom& icom)
{
    Bytes out(icom.SizingRecordSize());
    // A helper that returns a value can use EXPECT but not ASSERT, which needs a void function.
    // After a failed encode the test therefore goes on with the buffer as it is.
    EXPECT_TRUE(icom.EncodeSizing(out));
    return out;
}

// A record of the given frame-word, slot-word and capability-bit counts, built
// from a stored record: the fixed part, the counted parts, the link settings.
Bytes Reshape(const Bytes& stored, uint16_t frames, uint16_t slots, uint16_t bits,
              uint16_t frameValue = 0, uint8_t bitByte = 0)
{
    // Entries up to the usual 8 frames, 136 slots and 13 capability bytes are copied from the
    // stored record. Those beyond get filler that would be noticed if it were taken for real data:
    // frameValue, a set slot mark, or bitByte.
    ByteWriter w;
    w.bytes(stored.data(), 126);
    w.u16be(frames);
    for (int i = 0; i < frames; ++i)
        w.u16be(i < 8 ? WordAt(stored, 128 + 2 * size_t(i)) : frameValue);
    w.u16be(slots);
    for (int i = 0; i < slots; ++i)
        w.u16be(i < 136 ? WordAt(stored, 146 + 2 * size_t(i)) : 1);
    w.u16be(bits);
    // Bits are rounded up to whole bytes: 101 bits take 13 bytes and 130 take 17.
    for (int i = 0; i < (bits + 7) / 8; ++i)
        w.u8(i < 13 ? stored[420 + size_t(i)] : bitByte);
    // The link settings follow directly after the last capability byte, so their place moves with
    // the three counts. They start at 433 only for the usual ones.
    w.bytes(stored.data() + 433, 386);
    return w.take();
}

} // namespace

using SizingRecord = SetupFixture;

TEST_F(SizingRecord, FreshDescription)
{
    const CIntercom icom;
    const Bytes record = Encode(icom);
    // The total is 126 fixed bytes, three count words, 8 frame words, 136 slot words, 13
    // capability bytes and 386 bytes of link settings: 126 + 6 + 16 + 272 + 13 + 386 = 819.
    ASSERT_EQ(record.size(), 819u);
    EXPECT_EQ(WordAt(record, 126), 8);
    EXPECT_EQ(WordAt(record, 144), 136);
    EXPECT_EQ(WordAt(record, 418), 101);
    // A buffer one byte too short is refused.
    Bytes small(818);
    EXPECT_FALSE(icom.EncodeSizing(small));
}

TEST_F(SizingRecord, FieldsAtTheirOffsets)
{
    SetString("qorvix", "ConnectionType", "NET");
    SetString("qorvix", "NetAddress", "10.1.2.3");
    SetString("qorvix", "ConnectToPartner", "y");
    // At 200 characters this is longer than its field of 128 bytes, which tests the cut to 127
    // characters and the closing zero.
    SetString("qorvix", "PartnerAddress", std::string(200, 'p').c_str());
    const Bytes r = Encode(Distinct());
    ASSERT_EQ(r.size(), 819u);
    struct Case { size_t offset; uint16_t word; };
    // Slot marks start at 146 with one word each, so slot 3 is at 152, slot 20 at 186, slot 40 at
    // 226 and the last slot, 135, at 416. The port count appears three times, at 6, 42 and 46.
    const Case cases[] = {
        {0, 0x0102},  {2, 0x0304},   {4, 0x0506},  {6, 256},   {8, 11},     {18, 16},   {20, 0},      {22, 0},
        {24, 17},     {38, 24},      {40, 25},     {42, 256},  {46, 256},   {48, 3},    {50, 51},     {52, 60},
        {54, 2},      {56, 5},       {62, 3},      {66, 0x0C0C}, {68, 8},   {70, 0xA123}, {74, 96},   {76, 0x5353},
        {78, 0x0D0D}, {80, 25},      {82, 2},      {84, 0x81}, {106, 0x8C}, {108, 0},   {110, 1},     {112, 1},
        {114, 0},     {116, 0},      {118, 3},     {120, 2},   {122, 15},   {124, 7},  {126, 8},     {128, 96},
        {132, 72},    {142, 0},      {144, 136},   {146, 0},   {152, 1},    {186, 1},   {226, 1},     {416, 0},
        {418, 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(WordAt(r, c.offset), c.word);
    }
    // Capability bits 0, 7, 8, 50, 93 and 100, least significant bit first.
    EXPECT_EQ(r[420], 0x81);
    // A bit's byte is 420 plus the bit divided by 8: bit 50 is bit 2 of byte 426, or 0x04, and bit
    // 93 is bit 5 of byte 431, or 0x20.
    EXPECT_EQ(r[421], 0x01);
    EXPECT_EQ(r[426], 0x04);
    EXPECT_EQ(r[431], 0x20);
    EXPECT_EQ(r[432], 0x10);
    // The link settings of the profile: zero padded, at most 127 characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[433]), 4), std::string("NET\0", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[561]), 9), std::string("10.1.2.3\0", 9));
    EXPECT_EQ(r[689 + 126], 'p');
    EXPECT_EQ(r[689 + 127], 0);
    EXPECT_EQ(r[817], 0);
    EXPECT_EQ(r[818], 1);
    // ConnectToPartner is read with its default written back.
    Reg().DeleteValue(Path("qorvix"), "ConnectToPartner");
    // Encoding can change the profile: with the value missing, the flag is encoded as 0 and "N" is
    // stored in the settings.
    EXPECT_EQ(Encode(Distinct())[818], 0);
    EXPECT_EQ(Reg().GetString(Path("qorvix"), "ConnectToPartner"), "N");
}

TEST_F(SizingRecord, DecodeTakesTheRecordAsStored)
{
    const CIntercom original = Distinct();
    const Bytes record = Encode(original);
    CIntercom icom;
    std::string error;
    ASSERT_TRUE(icom.DecodeSizing(record, &error)) << error;
    EXPECT_TRUE(CIntercom::IsSameAs(icom, [&] {
        CIntercom expected = original;
        expected.name = ""; // the name is not in the record
        return expected;
    }()));
    EXPECT_EQ(icom.statusFlags, 0x0102);
    EXPECT_EQ(icom.configVersion, 0x0304);
    EXPECT_EQ(icom.isMero, 1);
    EXPECT_EQ(icom.isRn9x, 1);
    EXPECT_EQ(icom.numCardSlots, 51);
    EXPECT_EQ(icom.numPXB16Units, 2);
    EXPECT_EQ(icom.framePorts, original.framePorts);

    // The stored reserved slots stand; the layout derives from them.
    EXPECT_EQ(icom.reservedSlotCount, 3);
    EXPECT_EQ(icom.reservedSlotList[0], 3);
    EXPECT_EQ(icom.reservedSlotList[2], 40);
    EXPECT_EQ(icom.reservedSlotsPerFrame, 2);
    EXPECT_EQ(icom.firstReservedSlot, 7);
    EXPECT_EQ(icom.frameFirstPort[1], 96);
    // Cards carry 8 ports here, so ports 0 to 23 fill slots 0 to 2 and port 24 would go to slot 3.
    // Since that slot is reserved, it moves on to 4. Port 96 is the first of the second frame,
    // which begins at slot 17.
    EXPECT_EQ(icom.portSlot[24], 4); // slot 3 is skipped
    EXPECT_EQ(icom.portSlot[96], 17);
    ExpectLayoutWithinBounds(icom);

    // Saved again, the record is the same to the byte.
    EXPECT_EQ(Encode(icom), record);
}

TEST_F(SizingRecord, DecodeOfAFreshRecordRebuildsTheLayout)
{
    CIntercom written;
    written.isMero = 1;
    written.numFrames = 2;
    written.SetPortCount(136);
    // The counts are set first, then the ports are spread over the frames, then the layout is
    // built from the result. The layout tables themselves are not in the record, so the decoder
    // has to arrive at the same ones from frame ports and slot marks.
    written.DistributePortsOverFrames();
    written.RecalcSlotLayout();
    CIntercom read;
    ASSERT_TRUE(read.DecodeSizing(Encode(written)));
    EXPECT_EQ(read.portSlot, written.portSlot);
    EXPECT_EQ(read.portChannel, written.portChannel);
    EXPECT_EQ(read.reservedSlotList, written.reservedSlotList);
    EXPECT_EQ(read.frameFirstPort, written.frameFirstPort);
}

TEST_F(SizingRecord, CountsDeclaredByTheRecord)
{
    // The fixed part still says 3 frames in each case; only the number of words that follow
    // varies. Extra entries must be skipped by their declared count, or the parts after them would
    // be read from the wrong place.
    const Bytes stored = Encode(Distinct());
    struct Case {
        const char* name; uint16_t frames; uint16_t slots; uint16_t bits; uint8_t bitByte;
        std::function<void(const CIntercom&)> check;
    };
    const Case cases[] = {
        {"the usual counts", 8, 136, 101, 0, [](const CIntercom& i) { EXPECT_EQ(i.framePorts[2], 72); }},
        {"more frame words than frames", 11, 136, 101, 0,
         [](const CIntercom& i) {
             EXPECT_EQ(i.framePorts[2], 72);
             EXPECT_EQ(i.framePorts[7], 0);
             EXPECT_TRUE(i.HasCapability(100)); // later fields still line up
         }},
        {"fewer frame words", 2, 136, 101, 0,
         [](const CIntercom& i) {
             EXPECT_EQ(i.framePorts[1], 88);
             EXPECT_EQ(i.framePorts[2], 0);
         }},
        {"more slot words than slots", 8, 200, 101, 0,
         [](const CIntercom& i) {
             EXPECT_EQ(i.reservedSlotCount, 3);
             EXPECT_TRUE(i.HasCapability(93));
         }},
        {"fewer slot words", 8, 21, 101, 0,
         [](const CIntercom& i) {
             EXPECT_EQ(i.reservedSlotCount, 2);
             EXPECT_EQ(i.slotReserved[40], 0);
         }},
        {"more capability bits than known", 8, 136, 130, 0xFF,
         [](const CIntercom& i) {
             EXPECT_TRUE(i.HasCapability(100));
             EXPECT_FALSE(i.HasCapability(99));
             EXPECT_EQ(i.capabilities.GetSize(), 101);
         }},
        {"fewer capability bits: the rest keep their values", 8, 136, 40, 0,
         [](const CIntercom& i) {
             EXPECT_TRUE(i.HasCapability(0));
             EXPECT_TRUE(i.HasCapability(8));
             EXPECT_FALSE(i.HasCapability(50)); // as before the read
             EXPECT_TRUE(i.HasCapability(60));  // as before the read
         }},
        {"no capability bits", 8, 136, 0, 0,
         [](const CIntercom& i) {
             EXPECT_FALSE(i.HasCapability(0));
             EXPECT_TRUE(i.HasCapability(60));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes record = Reshape(stored, c.frames, c.slots, c.bits, 500, c.bitByte);
        // 518 is what does not depend on the counts: 126 + 386 bytes and the three count words.
        EXPECT_EQ(record.size(), 518u + 2 * c.frames + 2 * c.slots + (c.bits + 7u) / 8);
        CIntercom icom;
        // Bit 60 is not set in the stored record. Setting it beforehand shows whether a record
        // with too few bits leaves the later ones alone or clears them.
        icom.SetCapability(60, true);
        std::string error;
        ASSERT_TRUE(icom.DecodeSizing(record, &error)) << error;
        c.check(icom);
        ExpectLayoutWithinBounds(icom);
    }
}

TEST_F(SizingRecord, BadRecordsChangeNothing)
{
    const Bytes good = Encode(Distinct());
    struct Case { const char* name; Bytes record; };
    // The cuts fall in the middle of the frame count, within the frame words, and just after the
    // capability count. The length must match exactly, so a surplus byte is refused like a missing
    // one.
    std::vector<Case> cases = {
        {"empty", {}},
        {"cut before the frame count", Bytes(good.begin(), good.begin() + 127)},
        {"cut inside the frame words", Bytes(good.begin(), good.begin() + 140)},
        {"cut before the capability bits", Bytes(good.begin(), good.begin() + 420)},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"one byte more", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"frame words beyond the record", [&] { Bytes b = good; PutWord(b, 126, 65535); return b; }()},
        {"capability bits beyond the record", [&] { Bytes b = good; PutWord(b, 418, 65535); return b; }()},
        {"9 frames", [&] { Bytes b = good; PutWord(b, 48, 9); return b; }()},
        {"65535 frames", [&] { Bytes b = good; PutWord(b, 48, 65535); return b; }()},
        {"1025 ports", [&] { Bytes b = good; PutWord(b, 6, 1025); return b; }()},
        {"frames holding more than 1024 ports",
         [&] { Bytes b = good; PutWord(b, 128, 1000); PutWord(b, 130, 32); return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom;
        icom.name = "KEEP";
        icom.isVirn = 1;
        icom.RecalcSlotLayout();
        // Comparing the encoded form before and after covers the stored fields in one step. The
        // name is not part of the record and is checked by itself. To pass, a decoder must not
        // leave early fields changed when it finds a fault further on.
        const Bytes before = Encode(icom);
        std::string error;
        EXPECT_FALSE(icom.DecodeSizing(c.record, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Encode(icom), before);
        EXPECT_EQ(icom.name, "KEEP");
    }
}

// Hostile records the program accepts: the description stays in its tables.
TEST_F(SizingRecord, AcceptedOddRecordsStayInBounds)
{
    const Bytes good = Encode(Distinct());
    struct Case { const char* name; std::function<void(Bytes&)> change; std::function<void(const CIntercom&)> check; };
    // Each change patches one aspect of a record that is otherwise good. The 60000 ports belong to
    // frame 8 while only one frame is in use, so they are kept as stored and do not count towards
    // the limit of 1024.
    const Case cases[] = {
        {"0 frames are one", [](Bytes& b) { PutWord(b, 48, 0); },
         [](const CIntercom& i) { EXPECT_EQ(i.numFrames, 1); }},
        {"ports of frames not in use", [](Bytes& b) { PutWord(b, 48, 1); PutWord(b, 142, 60000); },
         [](const CIntercom& i) { EXPECT_EQ(i.framePorts[7], 60000); }},
        {"every slot reserved",
         [](Bytes& b) {
             for (size_t s = 0; s < 136; ++s)
                 PutWord(b, 146 + 2 * s, 0xFFFF);
         },
         [](const CIntercom& i) {
             EXPECT_EQ(i.reservedSlotCount, 136);
             EXPECT_EQ(i.slotChannels[0], 0);
         }},
        {"every family at once", [](Bytes& b) { for (size_t o = 108; o < 118; o += 2) PutWord(b, o, 1); },
         [](const CIntercom& i) { EXPECT_EQ(i.SlotsPerFrame(), 4); }},
        {"reserved-slot figures beyond any frame",
         [](Bytes& b) { for (size_t o = 118; o < 126; o += 2) PutWord(b, o, 65535); },
         [](const CIntercom& i) {
             // The stored count of 65535 gives way to the number of marked slots. The other three
             // figures are held within the 17 slots of a frame.
             EXPECT_EQ(i.reservedSlotCount, 3);
             EXPECT_LE(i.firstReservedSlot + i.reservedSlotsPerFrame, 17);
             EXPECT_LE(i.usableSlotsPerFrame, 17);
         }},
        {"8 frames of 128 ports", [](Bytes& b) { PutWord(b, 48, 8); for (size_t o = 128; o < 144; o += 2) PutWord(b, o, 128); },
         [](const CIntercom& i) { EXPECT_EQ(i.portSlot[1023], 134); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes record = good;
        c.change(record);
        CIntercom icom;
        std::string error;
        ASSERT_TRUE(icom.DecodeSizing(record, &error)) << error;
        c.check(icom);
        ExpectLayoutWithinBounds(icom);
        // The layout is checked once as decoded and once rebuilt, because an odd figure left in a
        // field might do its harm only at the next recalculation.
        icom.RecalcSlotLayout();
        ExpectLayoutWithinBounds(icom);
    }
}
