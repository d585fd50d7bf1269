/*
 * Checks the intercom description: how many items of a numbered kind it allows, how its ports
 * spread over frames, card slots and channels, which capabilities it has, and when two
 * descriptions count as the same. Most tests walk a table of cases and name the failing row
 * through SCOPED_TRACE. The layout runs in one direction: frame, port and slot counts give
 * framePorts, then the reserved slots, then the map from port to slot and channel, so the inputs
 * must be set before a recalculation. Some rules read the shared CIntercom::Current(), the alpha
 * preferences or the gain table instead of the object under test, so tests set those first.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "SetupFixture.h"
#include "icom/Intercom.h"

namespace {

// A MERO description of the given frames and ports, spread evenly.
CIntercom Mero(int frames, int ports, uint16_t options = 0)
{
    // framePorts and numCardSlots keep their constructor values here. A test that needs a certain
    // layout sets the slot count and fills framePorts itself before it recalculates.
    CIntercom icom;
    icom.isMero = 1;
    icom.numFrames = uint16_t(frames);
    icom.numPorts = uint16_t(ports);
    icom.options = options;
    return icom;
}

// Only the first reservedSlotCount entries of the fixed-size list count, so the count must be
// known to be right before this is called.
std::vector<uint16_t> ReservedList(const CIntercom& icom)
{
    return {icom.reservedSlotList.begin(), icom.reservedSlotList.begin() + icom.reservedSlotCount};
}

} // namespace

using IntercomModel = SetupFixture;

// Kinds 64 to 71 read one entry of framePorts each, at kind − 64: 64 gives 48, 65 gives 40, 66
// gives 0 and 71 gives 7. Kinds without a count, among them 8, 37, 77 and −1, give 0.
TEST_F(IntercomModel, MaxCountByKind)
{
    CIntercom icom;
    icom.framePorts = {48, 40, 0, 0, 0, 0, 0, 7};
    struct Case { int kind; uint16_t count; };
    const Case cases[] = {
        {0, 136}, {34, 136}, {63, 136}, {1, 96}, {2, 64}, {3, 64}, {44, 64}, {4, 96}, {5, 64}, {6, 10},
        {7, 21}, {9, 120}, {13, 32}, {14, 32}, {32, 32}, {33, 96}, {39, 136}, {41, 15}, {74, 15},
        {42, 256}, {45, 1}, {72, 1}, {46, 2}, {51, 1}, {53, 16}, {56, 6}, {75, 6}, {59, 17}, {60, 64},
        {64, 48}, {65, 40}, {66, 0}, {71, 7}, {73, 250}, {76, 137}, {8, 0}, {37, 0}, {77, 0}, {-1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(icom.GetMaxCount(c.kind), c.count);
    }
    // Kind 39 follows numPartyLines, so clearing that field takes its count from 136 to 0.
    icom.numPartyLines = 0;
    EXPECT_EQ(icom.GetMaxCount(39), 0);
}

// SetMaxCount returns the count it was asked for, even when it stores something else: 2000 for
// kind 71 returns 2000 but reads back as 1024, and 99 for kind 6 leaves the 10 in place. Some rows
// read back through another kind, because two kinds can lead to the same count: 74 is set and 41
// shows the 22.
TEST_F(IntercomModel, SetMaxCountStoresOnlySettableKinds)
{
    CIntercom icom;
    struct Case { int kind; uint16_t count; int readKind; uint16_t read; };
    const Case cases[] = {
        {1, 12, 1, 12}, {2, 13, 2, 13}, {3, 14, 3, 14}, {5, 15, 5, 15}, {9, 16, 9, 16}, {13, 17, 13, 17},
        {14, 18, 14, 18}, {32, 19, 32, 19}, {42, 20, 42, 20}, {41, 21, 47, 21}, {74, 22, 41, 22},
        {66, 64, 66, 64}, {71, 2000, 71, 1024}, {6, 99, 6, 10}, {60, 99, 60, 64},
    };
    // One object serves all rows, so a value set by an earlier row is still there for the later
    // ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(icom.SetMaxCount(c.count, c.kind), c.count);
        EXPECT_EQ(icom.GetMaxCount(c.readKind), c.read);
    }
    // GPI counts bring the PXB-16 units along: ceil(max / 16).
    icom.SetMaxCount(40, 4);
    // The larger of kinds 4 and 33 decides: max(40, 17) = 40, and 40 / 16 rounds up to 3.
    icom.SetMaxCount(17, 33);
    EXPECT_EQ(icom.numPXB16Units, 3);
    // With kind 4 at 0 the 17 of kind 33 is the larger, and 17 / 16 rounds up to 2. The unit count
    // therefore goes down as well as up.
    icom.SetMaxCount(0, 4);
    EXPECT_EQ(icom.numPXB16Units, 2);
}

// A single frame gets one slot for 8 ports, so 64 ports give 8 slots. With several frames the
// slots follow the frames: 3 × 17 = 51, although 400 ports would fill only 50. DALVEX counts 2 × 4
// = 8, and VIRN ends at 0 whatever was stored before.
TEST_F(IntercomModel, SetPortCountByFamily)
{
    struct Case {
        const char* name; int dalvex; int virn; uint16_t frames; uint16_t slotsBefore; uint16_t ports;
        uint16_t storedPorts; uint16_t slots;
    };
    const Case cases[] = {
        {"MERO of 64 ports", 0, 0, 1, 17, 64, 64, 8},
        {"one frame of 17 slots", 0, 0, 1, 17, 136, 136, 17},
        {"three frames", 0, 0, 3, 17, 400, 400, 51},
        {"DALVEX: 4 slots a frame", 1, 0, 2, 17, 64, 64, 8},
        {"VIRN has no slots", 0, 1, 1, 17, 24, 24, 0},
        {"no more than 1024 ports", 0, 0, 8, 136, 5000, 1024, 136},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The family is the current intercom's.
        CIntercom::Current().isDalvex = c.dalvex;
        CIntercom::Current().isVirn = c.virn;
        CIntercom icom;
        icom.numFrames = c.frames;
        icom.numCardSlots = c.slotsBefore;
        icom.SetPortCount(c.ports);
        // The port count lives in four fields that must stay equal. The limit applies before they
        // are written, so 5000 puts 1024 in all four.
        EXPECT_EQ(icom.numPorts, c.storedPorts);
        EXPECT_EQ(icom.numPortsCopy1, c.storedPorts);
        EXPECT_EQ(icom.numPortsCopy2, c.storedPorts);
        EXPECT_EQ(icom.numPortsCopy3, c.storedPorts);
        EXPECT_EQ(icom.numCardSlots, c.slots);
    }
}

// Out-of-range counts are moved to the nearest limit and not refused: 0 becomes 1, and 65535
// becomes 8.
TEST_F(IntercomModel, FrameCountStaysBetweenOneAndEight)
{
    CIntercom icom;
    struct Case { uint16_t frames; uint16_t stored; };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{8, 8}, Case{9, 8}, Case{65535, 8}}) {
        SCOPED_TRACE(c.frames);
        icom.SetFrameCount(c.frames);
        EXPECT_EQ(icom.numFrames, c.stored);
    }
    // With slave RWS panels the panel count follows the frames.
    EXPECT_EQ(icom.numPanels, 15);
    // The capability is read from the current intercom, so setting it on icom would not do here.
    // Without it, the five calls above left numPanels at 15 even with 8 frames.
    CIntercom::Current().SetCapability(Capability::SlaveRWSS, true);
    icom.SetFrameCount(3);
    EXPECT_EQ(icom.numPanels, 60);
}

// Ports are dealt out in blocks of 8, rounded up, and the first frames take the surplus blocks.
// 136 ports are 17 blocks, so two frames get 9 and 8, which is 72 and 64. 140 ports are 18 blocks,
// 6 for each of three frames, so the split adds up to 144 and can exceed numPorts.
TEST_F(IntercomModel, DistributePortsOverFrames)
{
    struct Case { const char* name; uint16_t frames; uint16_t ports; std::array<uint16_t, 8> split; };
    const Case cases[] = {
        {"one frame", 1, 136, {136}},
        {"blocks of 8 to the first frames", 2, 136, {72, 64}},
        {"140 over 3: the last partial block counts whole", 3, 140, {48, 48, 48}},
        {"1024 over 8", 8, 1024, {128, 128, 128, 128, 128, 128, 128, 128}},
        {"1020 in one frame", 1, 1020, {1024}},
        {"no ports", 4, 0, {0, 0, 0, 0}},
        {"0 frames is one", 0, 100, {104}},
        {"more than 8 frames is 8", 12, 64, {8, 8, 8, 8, 8, 8, 8, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom;
        // Stale values in all eight entries show that the frames beyond the used ones are set to
        // 0, since the expected split is zero there.
        icom.framePorts.fill(99);
        // The field is written directly, past the limits of SetFrameCount, so the distribution has
        // to bring 0 and 12 into the range 1 to 8 itself.
        icom.numFrames = c.frames;
        icom.numPorts = c.ports;
        icom.DistributePortsOverFrames();
        EXPECT_EQ(icom.framePorts, c.split);
    }
}

// The kept slots sit in the middle of the frame: of 17 slots, 1 starts at 8, 2 at 7, 4 at 6 and 14
// at 1, which is (17 − n) / 2 rounded down. The total is the number per frame times the frames, so
// 14 × 8 = 112. For five KLB frames, redundant audio raises the number from 2 to 4, and KLC links
// bring it back to 2.
TEST_F(IntercomModel, ReservedSlotsByFamily)
{
    const uint16_t redundant = IntercomOption::UseRedundantAudio;
    const uint16_t dense = IntercomOption::UseHighDensity;
    const uint16_t klc = IntercomOption::KLCLinks;
    struct Case {
        const char* name; int mero; uint16_t frames; uint16_t cardSlots; bool klb; bool klcCap; bool hd;
        uint16_t options; uint16_t perFrame; uint16_t first; uint16_t count;
    };
    const Case cases[] = {
        {"not MERO", 0, 4, 68, false, false, false, 0, 0, 8, 0},
        {"one frame", 1, 1, 17, false, false, false, 0, 0, 8, 0},
        {"two frames keep one centre slot", 1, 2, 34, false, false, false, 0, 1, 8, 2},
        {"five frames keep two", 1, 5, 85, false, false, false, 0, 2, 7, 10},
        {"KLC links", 1, 4, 68, false, true, false, klc, 1, 8, 4},
        {"KLC bit without the option", 1, 4, 68, false, true, false, 0, 2, 7, 8},
        {"high density", 1, 3, 51, false, false, true, dense, 2, 7, 6},
        {"KLB with redundant audio, at least 2", 1, 2, 34, true, false, false, redundant, 2, 7, 4},
        {"KLB with redundant audio", 1, 5, 85, true, false, false, redundant, 4, 6, 20},
        {"KLB, redundant audio and KLC", 1, 5, 85, true, true, false, redundant | klc, 2, 7, 10},
        {"KLB without redundant audio", 1, 2, 34, true, false, false, 0, 1, 8, 2},
        {"8 high-density frames, KLB, redundant: 112 slots", 1, 8, 136, true, false, true, redundant | dense, 14,
         1, 112},
        {"8-slot frames cannot keep 14", 1, 8, 8, true, false, true, redundant | dense, 8, 0, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom;
        icom.isMero = c.mero;
        icom.numFrames = c.frames;
        icom.numCardSlots = c.cardSlots;
        icom.options = c.options;
        icom.SetCapability(Capability::KLBSystem, c.klb);
        icom.SetCapability(Capability::KLCSupport, c.klcCap);
        icom.SetCapability(Capability::VAC16Support, c.hd);
        icom.RecalcReservedSlots();
        EXPECT_EQ(icom.reservedSlotsPerFrame, c.perFrame);
        EXPECT_EQ(icom.usableSlotsPerFrame, icom.SlotsPerFrame() - c.perFrame);
        // Nothing is kept in the rows with 0 per frame, so the 8 they give as first slot is not
        // compared.
        if (c.perFrame) {
            EXPECT_EQ(icom.firstReservedSlot, c.first);
        }
        // ASSERT stops the test on a wrong count, because ReservedList below reads as many entries
        // as this count says.
        ASSERT_EQ(icom.reservedSlotCount, c.count);
        // The list and the per-slot marks agree, frame by frame.
        const int perFrame = icom.SlotsPerFrame();
        // Slot numbers run on across frames. Five frames of 17 slots that keep 2 from slot 7 give
        // 7, 8, 24, 25, 41, 42 and so on up to 75, 76.
        std::vector<uint16_t> expected;
        for (int f = 0; f < c.frames && c.perFrame; ++f)
            for (int j = 0; j < c.perFrame; ++j)
                expected.push_back(uint16_t(f * perFrame + icom.firstReservedSlot + j));
        EXPECT_EQ(ReservedList(icom), expected);
        // The marks are summed as numbers, so a slot marked without being in the list, or listed
        // without a mark, makes the total differ.
        EXPECT_EQ(std::accumulate(icom.slotReserved.begin(), icom.slotReserved.end(), 0), c.count);
        // The port map goes around the reserved slots, so it is recalculated after them.
        icom.RecalcPortMap();
        ExpectLayoutWithinBounds(icom);
    }
}

// Within a frame each usable slot first receives one block of 8, and only then does a second pass
// add channels 8 to 15. In the last row the final frame starts at slot 119 with 10 usable slots,
// so ports 896 to 975 fill the first pass up to slot 135. The 6 blocks left start again at slot
// 119 and end at slot 131.
TEST_F(IntercomModel, PortMapFillsEveryUsableSlotWithEightFirst)
{
    struct Case {
        const char* name; uint16_t frames; uint16_t ports; uint16_t options; bool hd;
        uint16_t firstFramePorts; // 0: the ports spread over the frames
        std::vector<std::array<int, 3>> portSlotChannel; // port, slot, channel
        int placed;
    };
    const Case cases[] = {
        {"136 ports in one frame", 1, 136, 0, false, 0, {{0, 0, 0}, {7, 0, 7}, {8, 1, 0}, {135, 16, 7}}, 136},
        {"a partial block gets no slot", 1, 20, 0, false, 20, {{15, 1, 7}}, 16},
        {"second pass after every slot has 8", 1, 144, 0, false, 0, {{135, 16, 7}, {136, 0, 8}, {143, 0, 15}},
         144},
        {"two frames around the reserved centre slot", 2, 136, 0, false, 0,
         {{63, 7, 7}, {64, 9, 0}, {71, 9, 7}, {72, 17, 0}, {135, 24, 7}}, 136},
        // Slots 5 to 11 of each frame are kept; the last frame starts at port 896.
        {"8 high-density frames of 128 ports", 8, 1024, IntercomOption::UseHighDensity, true, 0,
         {{0, 0, 0}, {975, 135, 7}, {976, 119, 8}, {1023, 131, 15}}, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom = Mero(c.frames, c.ports, c.options);
        icom.numCardSlots = uint16_t(17 * c.frames);
        icom.SetCapability(Capability::VAC16Support, c.hd);
        icom.DistributePortsOverFrames();
        // The distribution would round 20 ports up to 24, so the entry is overwritten afterwards
        // to get a partial block. Ports 0 to 15 are placed and the last 4 are not.
        if (c.firstFramePorts)
            icom.framePorts[0] = c.firstFramePorts;
        icom.RecalcSlotLayout();
        ExpectLayoutWithinBounds(icom);
        for (const auto& [port, slot, channel] : c.portSlotChannel) {
            SCOPED_TRACE(port);
            EXPECT_EQ(icom.portSlot[size_t(port)], slot);
            EXPECT_EQ(icom.ChannelOfPort(port), channel);
        }
        // slotChannels holds the number of channels used in a slot, so its sum is the number of
        // ports that found a place.
        int placed = 0;
        for (uint16_t n : icom.slotChannels)
            placed += n;
        EXPECT_EQ(placed, c.placed);
        for (int slot = 0; slot < kMaxSlots; ++slot) {
            if (icom.slotReserved[size_t(slot)]) {
                EXPECT_EQ(icom.slotChannels[size_t(slot)], 0) << slot;
            }
        }
    }
}

// A frame's first port is the sum of the frames before it: 0, 64, then 64 + 96 = 160. The 500
// belongs to a fourth entry while only three frames are in use, so it must not affect the result.
TEST_F(IntercomModel, FrameOffsetsFollowTheFramePorts)
{
    CIntercom icom = Mero(3, 200);
    icom.framePorts = {64, 96, 40, 500, 0, 0, 0, 0};
    icom.RecalcSlotOffsets();
    EXPECT_EQ(icom.frameFirstPort, (std::array<uint16_t, 8>{0, 64, 160, 0, 0, 0, 0, 0}));
}

TEST_F(IntercomModel, PortMapNeverLeavesItsTables)
{
    // Fields set directly, past anything a source may give: the map still
    // keeps within its tables.
    CIntercom icom = Mero(8, 1024, IntercomOption::UseHighDensity);
    icom.SetCapability(Capability::VAC16Support, true);
    icom.numCardSlots = 136;
    icom.framePorts.fill(1000);
    icom.RecalcSlotLayout();
    ExpectLayoutWithinBounds(icom);
    // The per-frame tables have eight entries, so the layout must limit the frame count itself and
    // not trust the field.
    icom.numFrames = 60000;
    icom.RecalcSlotLayout();
    ExpectLayoutWithinBounds(icom);
    // Frame 2 starts at port 1000: three blocks fit below 1024.
    EXPECT_EQ(icom.portSlot[1023], 19);
    // Ports 1000 to 1007 go to slot 17, 1008 to 1015 to slot 18 and 1016 to 1023 to slot 19. The
    // frame asks for more, but the port table ends there, so slot 20 stays empty.
    EXPECT_EQ(icom.slotChannels[20], 0);
}

// With 0 slots per frame there is nothing to divide by, so SlotInFrame returns the slot unchanged
// and FrameOfSlot returns 0. Channels do not depend on slots: port 13 is channel 13 mod 8 = 5.
TEST_F(IntercomModel, VirnHasNoSlots)
{
    CIntercom icom;
    icom.isVirn = 1;
    icom.numCardSlots = 0;
    EXPECT_EQ(icom.SlotsPerFrame(), 0);
    EXPECT_EQ(icom.ChannelOfPort(13), 5);
    EXPECT_EQ(icom.SlotInFrame(5), 5);
    EXPECT_EQ(icom.FrameOfSlot(5), 0);
    icom.RecalcSlotLayout();
    EXPECT_EQ(icom.reservedSlotCount, 0);
    ExpectLayoutWithinBounds(icom);

    // Here the family is the object's own flag, unlike in SetPortCount. With 4 slots per frame,
    // slot 6 is slot 2 of frame 1.
    CIntercom dalvex;
    dalvex.isDalvex = 1;
    EXPECT_EQ(dalvex.SlotsPerFrame(), 4);
    EXPECT_EQ(dalvex.SlotInFrame(6), 2);
    EXPECT_EQ(dalvex.FrameOfSlot(6), 1);
    CIntercom small;
    small.numCardSlots = 8;
    EXPECT_EQ(small.SlotsPerFrame(), 8);
}

// −1 means that no capability bit belongs to the kind, as 0 is a possible bit number. Several
// kinds may share a bit: 9 and 42 both give 22, and 38 and 39 both give 3.
TEST_F(IntercomModel, CapabilityOfType)
{
    struct Case { int kind; int bit; };
    const Case cases[] = {
        {0, -1}, {9, 22}, {42, 22}, {13, 73}, {14, 75}, {38, 3}, {39, 3}, {40, 83}, {41, 18}, {43, 39},
        {45, 50}, {46, 55}, {47, 74}, {72, 84}, {74, 94}, {75, 99}, {76, 100}, {16380, 13}, {36, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(CIntercom::CapabilityOfType(c.kind), c.bit);
    }
}

TEST_F(IntercomModel, ResetCapabilities)
{
    CIntercom icom;
    // Set before the reset to show that ResetCapabilities(1) adds the defaults to what is there
    // and does not replace it.
    icom.SetCapability(Capability::KLCSupport, true);
    icom.ResetCapabilities(1);
    for (int bit = 0; bit < kCapabilityCount; ++bit) {
        SCOPED_TRACE(bit);
        // Bits already set stay set; bit 63 brings 64.
        const bool expected = IsCapabilityPresentByDefault(bit) || bit == Capability::KLCSupport ||
                              bit == Capability::CardTypes;
        EXPECT_EQ(icom.HasCapability(bit), expected);
    }
    // An argument of 0 clears everything, including the bit set by hand. Asking for bit −1, which
    // CapabilityOfType can return, gives false.
    icom.ResetCapabilities(0);
    EXPECT_EQ(icom.capabilities.GetCount(), 0);
    EXPECT_FALSE(icom.HasCapability(-1));
    EXPECT_FALSE(icom.HasCapability(101));
}

// Each row changes one thing in a copy, so the result depends on that field alone. Settings count,
// while status, version, family flags and the computed layout do not. The option rows flip their
// bit with XOR, so the two sides differ whatever the default is.
TEST_F(IntercomModel, IsSameAs)
{
    struct Case { const char* name; void (*change)(CIntercom&); bool currentSplitTallies; bool same; };
    const Case cases[] = {
        {"identical", [](CIntercom&) {}, false, true},
        {"status and version are not compared", [](CIntercom& i) { i.statusFlags = 3; i.configVersion = 9; },
         false, true},
        {"family flags are not compared", [](CIntercom& i) { i.isMero = 1; }, false, true},
        {"layout is not compared", [](CIntercom& i) { i.framePorts[3] = 8; i.reservedSlotCount = 4; }, false, true},
        {"port count", [](CIntercom& i) { i.numPorts = 64; }, false, false},
        {"reserved word C", [](CIntercom& i) { i.reservedC = 5; }, false, false},
        {"alpha size", [](CIntercom& i) { i.alphaSize = 8; }, false, false},
        {"tally option without split tallies", [](CIntercom& i) { i.options ^= 0x0800; }, false, true},
        {"tally option with split tallies", [](CIntercom& i) { i.options ^= 0x0800; }, true, false},
        {"other option", [](CIntercom& i) { i.options ^= 0x0002; }, false, false},
        {"trunk priority", [](CIntercom& i) { i.maxTrunkPriority = 5; }, false, false},
        {"gain byte", [](CIntercom& i) { i.minCrosspointLevel = 1; }, false, false},
        {"name letter case", [](CIntercom& i) { i.name = "studio"; }, false, false},
        {"capability", [](CIntercom& i) { i.SetCapability(40, true); }, false, false},
        {"maximum matrices", [](CIntercom& i) { i.maxMatrices = 25; }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whether option bit 0x0800 counts is decided by the current intercom and not by either of
        // the two compared, so it is set again for every row.
        CIntercom::Current().SetCapability(Capability::SplitTallies, c.currentSplitTallies);
        CIntercom a;
        a.name = "STUDIO";
        CIntercom b = a;
        c.change(b);
        EXPECT_EQ(CIntercom::IsSameAs(a, b), c.same);
    }

    // The alpha size of a multi-size intercom is the user's; trunk
    // priorities of a VIRN without trunk inspection are not its own.
    CIntercom a;
    a.SetCapability(Capability::KeypanelMultipleAlphaSizes, true);
    a.isVirn = 1;
    CIntercom b = a;
    // Both differences are made at once, and the pair must still count as the same.
    b.alphaSize = 8;
    b.minTrunkPriority = 4;
    EXPECT_TRUE(CIntercom::IsSameAs(a, b));
    // Both sides get the capability, because a difference in capabilities alone would already make
    // them unequal. What remains to tell them apart is minTrunkPriority.
    a.SetCapability(Capability::TrunkInspect, true);
    b.SetCapability(Capability::TrunkInspect, true);
    EXPECT_FALSE(CIntercom::IsSameAs(a, b));
}

// Only sizes 4, 6 and 8 come out. With the multi-size capability the shared preference wins over
// the object's own size, otherwise the own size is used and the preference is ignored.
TEST_F(IntercomModel, AlphaSizeIsAlwaysOneTheTextsHave)
{
    struct Case { const char* name; bool multi; int preferred; uint16_t own; int size; int preferredAfter; };
    const Case cases[] = {
        {"own size", false, 8, 6, 6, 8},
        {"own size of 5 is used as 4", false, 8, 5, 4, 8},
        {"preference", true, 8, 4, 8, 8},
        {"stored preference 5 is used as 4 and kept", true, 5, 8, 4, 5},
        {"preference above 8 is set back to 4", true, 12, 8, 4, 4},
        {"negative preference", true, -6, 8, 4, -6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // GetAlphaSize can write to this shared preference: 12 is replaced by 4, while 5 and −6
        // also yield 4 but stay stored. It is therefore set anew for each row and checked after
        // the call.
        CurrentAlphaPreferences().PreferredAlphaSize = c.preferred;
        CIntercom icom;
        icom.SetCapability(Capability::KeypanelMultipleAlphaSizes, c.multi);
        icom.alphaSize = c.own;
        EXPECT_EQ(icom.GetAlphaSize(), c.size);
        EXPECT_EQ(CurrentAlphaPreferences().PreferredAlphaSize, c.preferredAfter);
    }
    // Index 0 is the answer for a size without its own index, such as 5.
    EXPECT_EQ(CIntercom::AlphaSizeIndex(4), 1);
    EXPECT_EQ(CIntercom::AlphaSizeIndex(6), 2);
    EXPECT_EQ(CIntercom::AlphaSizeIndex(8), 3);
    EXPECT_EQ(CIntercom::AlphaSizeIndex(5), 0);
}

TEST_F(IntercomModel, KindsAndAvailability)
{
    CIntercom icom;
    // Clears what the constructor may have set, so that each capability added below is the reason
    // for the change that follows it.
    icom.capabilities.SetAll(false);
    EXPECT_TRUE(icom.IsTypeAvailable(3, 9));
    EXPECT_TRUE(icom.IsTypeAvailable(0, 7));
    EXPECT_FALSE(icom.IsTypeAvailable(1, 7));
    EXPECT_FALSE(icom.IsTypeAvailable(0, 10));
    EXPECT_FALSE(icom.IsTypeAvailable(0, 13));
    EXPECT_FALSE(icom.IsTypeAvailable(0, 42));
    EXPECT_FALSE(icom.IsTypeAvailable(0, 36));
    icom.SetCapability(Capability::InputAlphas, true);
    // The capability alone is not enough: kind 11 stays unavailable until its option bit is set as
    // well, while kind 10 has both from here on.
    icom.SetCapability(Capability::LookupAlphas, true);
    icom.options = IntercomOption::UseInputAlphas;
    EXPECT_TRUE(icom.IsTypeAvailable(0, 10));
    EXPECT_FALSE(icom.IsTypeAvailable(0, 11));
    icom.options |= IntercomOption::UseLookupAlphas;
    EXPECT_TRUE(icom.IsTypeAvailable(0, 11));
    // Availability also depends on the first argument: kind 13 is now available for 0 but still
    // not for 2.
    icom.SetCapability(Capability::AssignmentGroups, true);
    EXPECT_TRUE(icom.IsTypeAvailable(0, 13));
    EXPECT_FALSE(icom.IsTypeAvailable(2, 13));

    EXPECT_TRUE(CIntercom::IsAlphaType(6));
    EXPECT_FALSE(CIntercom::IsAlphaType(32));
    EXPECT_TRUE(CIntercom::IsDescriptionType(59));
    EXPECT_FALSE(CIntercom::IsDescriptionType(6));
    EXPECT_FALSE(CIntercom::IsBasicListType(6));
    EXPECT_EQ(MapAlphaItemKind(38), 0);
    EXPECT_EQ(MapAlphaItemKind(76), 0);
    EXPECT_EQ(MapAlphaItemKind(36), 36);
}

// For kind 35 the defaults give 202 × 4 + 8 + 13 = 829. A kind without a record, such as 0, has
// size 0.
TEST_F(IntercomModel, RecordSizesAndCountsOfViews)
{
    CIntercom icom;
    // (16 × 3 + 2) × 4 + 2 = 202 per page, 4 pages, 4 map words, 13 more.
    EXPECT_EQ(icom.RecordSize(35), 202u * 4 + 8 + 13);
    EXPECT_EQ(icom.RecordSize(44), 22u);
    EXPECT_EQ(icom.RecordSize(0), 0u);
    // Far past anything real, still computed without overflow.
    icom.keysPerPage = icom.talkLevels = icom.listenLevels = icom.pagesPerPort = 65535;
    // uint16_t values multiply as int, and 65535 × 65535 does not fit 32 bits, so the size has to
    // be computed in a wider type. The shift by 40 likewise needs a 64-bit size_t.
    EXPECT_GT(icom.RecordSize(35), size_t(1) << 40);

    CIntercom views;
    views.numFrames = 3;
    struct Case { int code; bool slave; int dalvex; uint16_t count; };
    const Case cases[] = {
        {0, false, 0, 1}, {0, true, 0, 3}, {5, true, 0, 3}, {5, true, 1, 0}, {1, false, 0, 17},
        {2, false, 0, 136}, {3, false, 0, 15}, {10, false, 0, 15}, {8, false, 0, 1}, {9, false, 0, 6},
        {12, false, 1, 6}, {12, false, 0, 0}, {4, false, 0, 0},
    };
    // The same object is used for all rows, so both inputs are written each time. Codes 0 and 5
    // give the 3 frames with slave panels, but code 5 gives 0 on DALVEX, and code 12 gives a count
    // only there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        views.SetCapability(Capability::SlaveRWSS, c.slave);
        views.isDalvex = c.dalvex;
        EXPECT_EQ(views.GetCountOf(c.code), c.count);
    }
}

// Kind 36 takes its end and current value from the trim fields, and kinds 37 and 39 end at
// maxCrosspointLevel. The current value of kind 38 is the unity index of the shared gain table,
// which is why that is set first. Kinds outside the range, 35 and 40 here, give 0.
TEST_F(IntercomModel, GainRanges)
{
    CXptGainTable::Current().unityIndex = 6;
    CIntercom icom;
    icom.maxTrim = 230;
    icom.unityInputTrim = 190;
    icom.maxCrosspointLevel = 27;
    EXPECT_EQ(icom.GetGainRangeEnd(36), 230);
    EXPECT_EQ(icom.GetGainRangeEnd(37), 27);
    EXPECT_EQ(icom.GetGainRangeEnd(39), 27);
    EXPECT_EQ(icom.GetGainRangeEnd(40), 0);
    EXPECT_EQ(icom.GetGainRangeCurrent(36), 190);
    EXPECT_EQ(icom.GetGainRangeCurrent(38), 6);
    EXPECT_EQ(icom.GetGainRangeCurrent(35), 0);
}

TEST_F(IntercomModel, CopyTakesEveryField)
{
    CIntercom a = Mero(2, 136, IntercomOption::UseHighDensity);
    a.name = "MAIN";
    a.SetCapability(90, true);
    // Run before the copy so that the slot tables hold computed values.
    a.RecalcSlotLayout();
    CIntercom b;
    b = a;
    EXPECT_TRUE(CIntercom::IsSameAs(a, b));
    // IsSameAs leaves out the layout and the family flags, so a copy that lost them would still
    // pass the check above. They are compared one by one.
    EXPECT_EQ(b.portSlot, a.portSlot);
    EXPECT_EQ(b.reservedSlotList, a.reservedSlotList);
    EXPECT_EQ(b.isMero, 1);
    // Assigning an object to itself must not destroy its contents, the name above all.
    b = b;
    EXPECT_EQ(b.name, "MAIN");
}
