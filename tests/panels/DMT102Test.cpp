// The DMT-102 panel: its record with little-endian keys, key limits, the
// mode-disabled byte and a paste under the nine rights of its modes.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "FakeRights.h"
#include "icom/ItemKind.h"
#include "panels/DMT102.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets in the record.
size_t ModeOffset(int mode) { return 1 + 137 * size_t(mode); }
// A mode's block is 137 bytes: one active-page byte, then four pages of 34, each with sixteen
// two-byte keys and two reserved bytes. Mode 0, page 3, key 15 starts at 2 + 102 + 30 = 134, so
// its reserved bytes are 136 and 137 and mode 1 begins at 138.
size_t KeyOffset(int mode, int page, int key) { return 2 + 137 * size_t(mode) + 34 * size_t(page) + 2 * size_t(key); }
// Follows the three mode blocks: 1 + 3 * 137 = 412. One bit per mode, set when the mode is
// disabled.
constexpr size_t kDisabledOffset = 412;

Bytes EncodedDmt102(CDMT102& panel)
{
    // The filler makes a byte that Encode skips show up as 0xEE in the comparisons, where a zeroed
    // buffer would hide it in the reserved bytes.
    Bytes out(CDMT102::kRecordSize, 0xEE);
    EXPECT_TRUE(panel.Encode(out, 0, 0, CIntercom()));
    return out;
}

// Writes straight into the encoded bytes, so a test can give Decode a number above the intercom's
// counts. The low byte goes first: 0x0100 is stored as 00 01.
void PutKey(Bytes& record, int mode, int page, int key, uint16_t value)
{
    record[KeyOffset(mode, page, key)] = uint8_t(value);
    record[KeyOffset(mode, page, key) + 1] = uint8_t(value >> 8);
}

// Page() returns null for a mode above 2 or a page above 3 and the result is not checked here, so
// callers must stay in range.
uint32_t Key(const CDMT102& panel, int mode, int page, int key)
{
    return panel.Page(mode, page)->keys[size_t(key)];
}

// Sums the marks over the mode's four pages, so a fully marked mode gives 64.
int ChangedKeys(const CDMT102& panel, int mode)
{
    int n = 0;
    for (int p = 0; p < CDMT102::kPagesPerMode; ++p)
        n += panel.Page(mode, p)->keyChanged.GetCount();
    return n;
}

// Sets the two counts that Decode checks keys against: ports for modes 0 and 2, IFBs for mode 1.
CIntercom Sized(uint16_t ports, uint16_t ifbs)
{
    CIntercom icom;
    icom.numPorts = ports;
    icom.numIFBs = ifbs;
    return icom;
}

// Everything the panel holds, marks included.
std::string DescribeDmt102(const CDMT102& panel)
{
    // One string lets a test compare the whole state before and after a call with a single check,
    // and a failure prints both states.
    std::string s = std::to_string(panel.shownMode) + ":";
    for (int m = 0; m < CDMT102::kModes; ++m) {
        s += std::to_string(panel.setupPage[size_t(m)]) + std::to_string(panel.setupPageChanged[size_t(m)]) +
             std::to_string(panel.IsModeEnabled(m)) + std::to_string(panel.IsModeEnableChanged(m)) + "[";
        // IsKeyChanged takes the page before the mode, the reverse of Key and Page.
        for (int p = 0; p < CDMT102::kPagesPerMode; ++p)
            for (int k = 0; k < CDMT102::kKeysPerPage; ++k)
                s += std::to_string(Key(panel, m, p, k)) + (panel.IsKeyChanged(p, m, k) ? "*" : "") + ",";
        s += "]";
    }
    return s + (panel.IsModified(0) ? "M" : "-");
}

} // namespace

TEST(DMT102, NewRecord)
{
    // A new panel shows mode 1, has page 0 active in each mode, holds 0xFFFF (no assignment) on
    // its keys and has every mode enabled. The size adds up as 1 + 3 * (1 + 4 * 34) + 4 = 416.
    Bytes expected{0x01};
    for (int m = 0; m < 3; ++m) {
        expected.push_back(0x00);
        for (int p = 0; p < 4; ++p) {
            expected.insert(expected.end(), 32, 0xFF);
            expected.insert(expected.end(), 2, 0x00);
        }
    }
    expected.insert(expected.end(), 4, 0x00);
    ASSERT_EQ(expected.size(), 416u);
    CDMT102 panel;
    EXPECT_EQ(EncodedDmt102(panel), expected);
    // One byte too short: Encode must refuse before it writes anything, which the 0x5A filler
    // proves.
    Bytes small(415, 0x5A);
    EXPECT_FALSE(panel.Encode(small, 0, 0, CIntercom()));
    EXPECT_EQ(small, Bytes(415, 0x5A));
}

TEST(DMT102, RoundTrip)
{
    const CIntercom icom;
    CDMT102 panel;
    // The values differ from a new panel's, so a field that Decode forgets cannot match by
    // accident.
    panel.shownMode = 2;
    panel.setupPage = {3, 1, 2};
    panel.Page(0, 3)->keys[15] = 136;
    panel.Page(1, 0)->keys[0] = 64;
    panel.Page(2, 2)->keys[7] = 1;
    panel.SetModeEnabled(1, 0, 0);
    const Bytes record = EncodedDmt102(panel);
    EXPECT_EQ(record[0], 2);
    EXPECT_EQ(record[ModeOffset(0)], 3);
    EXPECT_EQ(record[KeyOffset(0, 3, 15)], 136);
    EXPECT_EQ(record[KeyOffset(0, 3, 15) + 1], 0);
    EXPECT_EQ(record[KeyOffset(0, 3, 15) + 2], 0) << "reserved";
    // Mode 1 is bit 1, so disabling it alone gives 0x02.
    EXPECT_EQ(record[kDisabledOffset], 0x02);

    CDMT102 back;
    EXPECT_EQ(back.Decode(record, 0, ItemKind::DMT102, 1, 0, 0, icom), 1);
    EXPECT_EQ(back.shownMode, 1u) << "the shown mode is written, not read";
    // Decode left the new panel's 1 in place, so the mode is set by hand before the full
    // descriptions and records can match.
    back.shownMode = 2;
    EXPECT_EQ(DescribeDmt102(back), DescribeDmt102(panel));
    EXPECT_EQ(EncodedDmt102(back), record);
}

TEST(DMT102, KeyValues)
{
    struct Case { const char* name; int mode; uint16_t wire; CIntercom icom; uint32_t stored; };
    // The limits are inclusive: 65 is kept with a count of 65 and becomes 0xFFFF with 64. The
    // 1024-port IFB case shows that mode 1 ignores the port count.
    const Case cases[] = {
        {"0x0041 with 65 ports", 0, 0x0041, Sized(65, 64), 65},
        {"0x0041 with 64 ports", 0, 0x0041, Sized(64, 64), 0xFFFF},
        {"0x0041 as PLV with 64 ports", 2, 0x0041, Sized(64, 64), 0xFFFF},
        {"0x0041 as an IFB with 65 IFBs", 1, 0x0041, Sized(16, 65), 65},
        {"0x0041 as an IFB with 64 IFBs", 1, 0x0041, Sized(1024, 64), 0xFFFF},
        {"low byte first", 0, 0x0100, Sized(1024, 64), 256},
        {"0 names nothing and is kept", 0, 0x0000, Sized(136, 64), 0},
        {"0 as an IFB", 1, 0x0000, Sized(136, 64), 0},
        {"0xFFFF", 0, 0xFFFF, Sized(136, 64), 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDMT102 panel;
        Bytes record = EncodedDmt102(panel);
        PutKey(record, c.mode, 1, 5, c.wire);
        EXPECT_EQ(panel.Decode(record, 0, ItemKind::DMT102, 1, 0, 0, c.icom), 1);
        EXPECT_EQ(Key(panel, c.mode, 1, 5), c.stored);
        // With the edit flag 0 the decode is a plain load and leaves no change marks.
        EXPECT_EQ(panel.IsModified(0), 0);
        // A number over the limit was replaced by 0xFFFF, so the re-encoded record differs from
        // the one read and cannot be compared.
        if (c.stored != 0xFFFF) {
            EXPECT_EQ(EncodedDmt102(panel), record) << "a re-save writes what was read";
        }
    }
}

TEST(DMT102, ModesAndPages)
{
    const CIntercom icom;
    struct Case {
        const char* name;
        uint8_t disabled;
        uint8_t page0;
        std::array<bool, 3> enabled;
        uint32_t setupPage0;
    };
    // A set bit disables its mode: 0x05 has bits 0 and 2, which leaves mode 1. 0xF8 has the low
    // three bits clear, so all modes stay enabled.
    const Case cases[] = {
        {"0x05 leaves only mode 1 enabled", 0x05, 2, {false, true, false}, 2},
        {"high bits ignored", 0xF8, 3, {true, true, true}, 3},
        {"an active page above 3 leaves the page as it was", 0x00, 4, {true, true, true}, 1},
        {"an active page of 255", 0x07, 255, {false, false, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDMT102 panel;
        // Starts at page 1 instead of the default 0, so a refused page byte can be told from one
        // that resets the page.
        panel.setupPage[0] = 1;
        Bytes record = EncodedDmt102(panel);
        record[kDisabledOffset] = c.disabled;
        record[ModeOffset(0)] = c.page0;
        record[413] = 0x77; // reserved, not read
        EXPECT_EQ(panel.Decode(record, 0, ItemKind::DMT102, 1, 0, 0, icom), 1);
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(panel.IsModeEnabled(m), c.enabled[size_t(m)]) << m;
        EXPECT_EQ(panel.setupPage[0], c.setupPage0);
        EXPECT_EQ(EncodedDmt102(panel)[413], 0);
    }

    CDMT102 panel;
    // The result says whether the state changed; setting the state it already has returns false
    // and leaves no mark.
    EXPECT_FALSE(panel.SetModeEnabled(2, 1, 1)) << "already enabled";
    EXPECT_EQ(panel.IsModified(0), 0);
    EXPECT_TRUE(panel.SetModeEnabled(2, 0, 1));
    EXPECT_TRUE(panel.IsModeEnableChanged(2));
    EXPECT_NE(panel.IsModified(0), 0);
    // Indexes out of range give false or null instead of reaching past the arrays.
    EXPECT_FALSE(panel.SetModeEnabled(3, 0, 1));
    EXPECT_FALSE(panel.IsKeyChanged(4, 0, 0));
    EXPECT_FALSE(panel.IsKeyChanged(0, 3, 0));
    EXPECT_EQ(panel.Page(3, 0), nullptr);
    EXPECT_EQ(panel.Page(0, 4), nullptr);

    // The panel now carries a change mark on mode 2, so the comparison also proves that assignment
    // copies marks.
    CDMT102 copy;
    copy = panel;
    EXPECT_EQ(DescribeDmt102(copy), DescribeDmt102(panel));
    Bytes out(CDMT102::kRecordSize);
    // With 1 as the third argument Encode clears the marks once the record is written. Mode 2
    // disabled is bit 2, hence 0x04.
    panel.Encode(out, 0, 1, icom);
    EXPECT_FALSE(panel.IsModeEnableChanged(2));
    EXPECT_EQ(panel.IsModified(0), 0);
    EXPECT_EQ(out[kDisabledOffset], 0x04);
}

TEST(DMT102, PasteUnderTheModeRights)
{
    const CIntercom icom = Sized(136, 64);
    // The record: every mode on page 2, keys port or IFB 5 on page 0 key 0,
    // port 200 (over the count) on page 3 key 1 of mode 0, mode 2 disabled.
    CDMT102 source;
    // Page 2 and the disabled mode differ from a new panel's state, so a part that was refused is
    // visible as the old value.
    source.setupPage = {2, 2, 2};
    for (int m = 0; m < 3; ++m)
        source.Page(m, 0)->keys[0] = 5;
    source.SetModeEnabled(2, 0, 0);
    Bytes record = EncodedDmt102(source);
    PutKey(record, 0, 3, 1, 200);
    PutKey(record, 0, 3, 2, 7); // port 7, restricted in one case

    struct Case {
        const char* name;
        void (*setup)(FakeRights&);
        // Each withheld right turns off a single entry: one kind of data in one mode. RWS is mode
        // 1 and PLV is mode 2.
        std::array<bool, 3> keys, pages, enables; // taken per mode
        bool port7;
    };
    const Case cases[] = {
        {"every right", [](FakeRights&) {}, {true, true, true}, {true, true, true}, {true, true, true}, true},
        {"without the RWS assignments", [](FakeRights& r) { r.Withhold("DMT.RWS.Assigns"); }, {true, false, true},
         {true, true, true}, {true, true, true}, true},
        {"without the PLV setup page", [](FakeRights& r) { r.Withhold("DMT.PLV.Setup.Page"); }, {true, true, true},
         {true, true, false}, {true, true, true}, true},
        {"without the PLV mode enable", [](FakeRights& r) { r.Withhold("DMT.PLV.Mode.Enable"); }, {true, true, true},
         {true, true, true}, {true, true, false}, true},
        {"port 7 restricted: its key stays", [](FakeRights& r) { r.RestrictItem(0, 7); }, {true, true, true},
         {true, true, true}, {true, true, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Decode is not handed the rights, so they must exist and be set up before the call.
        FakeRights rights;
        c.setup(rights);
        CDMT102 panel;
        EXPECT_EQ(panel.Decode(record, 0, ItemKind::DMT102, 3, 0, 1, icom), 1);
        EXPECT_NE(panel.IsModified(0), 0);
        for (int m = 0; m < 3; ++m) {
            SCOPED_TRACE(m);
            // 4 * 16 = 64 marks for an accepted mode, or 63 in mode 0 when port 7 is restricted,
            // because that key is skipped.
            const int pageKeys = CDMT102::kPagesPerMode * CDMT102::kKeysPerPage;
            EXPECT_EQ(Key(panel, m, 0, 0), c.keys[size_t(m)] ? 5u : 0xFFFFu);
            // Every key of an accepted page is marked, equal or not.
            EXPECT_EQ(ChangedKeys(panel, m), c.keys[size_t(m)] ? (m == 0 && !c.port7 ? pageKeys - 1 : pageKeys) : 0);
            EXPECT_EQ(panel.setupPage[size_t(m)], c.pages[size_t(m)] ? 2u : 0u);
            EXPECT_EQ(panel.setupPageChanged[size_t(m)], c.pages[size_t(m)] ? 1u : 0u);
            // The record disables mode 2 alone; without the right to change it the mode stays
            // enabled, as in a new panel.
            EXPECT_EQ(panel.IsModeEnabled(m), c.enables[size_t(m)] ? m != 2 : true);
            // Modes 0 and 1 are marked even though their state is the same as before, unlike
            // SetModeEnabled, which marks nothing when nothing changes.
            EXPECT_EQ(panel.IsModeEnableChanged(m), c.enables[size_t(m)]);
        }
        // A port over the count still replaces the key, with 0xFFFF, and marks it. A restricted
        // port leaves the key alone and unmarked.
        EXPECT_EQ(Key(panel, 0, 3, 1), 0xFFFFu) << "over the port count";
        EXPECT_TRUE(panel.IsKeyChanged(3, 0, 1));
        EXPECT_EQ(Key(panel, 0, 3, 2), c.port7 ? 7u : 0xFFFFu);
    }

    // A panel the user may not change, and no profile at all.
    for (int loaded = 0; loaded < 2; ++loaded) {
        SCOPED_TRACE(loaded ? "restricted panel" : "no profile");
        FakeRights rights;
        rights.loaded = loaded != 0;
        // The 3 is the panel number passed to Decode below; the two must agree for the restriction
        // to apply.
        rights.RestrictItem(14, 3);
        CDMT102 panel;
        const std::string before = DescribeDmt102(panel);
        // A refused paste returns 0, distinct from the 1 of an accepted record, and nothing may be
        // taken in part.
        EXPECT_EQ(panel.Decode(record, 0, ItemKind::DMT102, 3, 0, 1, icom), 0);
        EXPECT_EQ(DescribeDmt102(panel), before);
    }
}

TEST(DMT102, MalformedRecordsChangeNothing)
{
    CDMT102 panel;
    panel.Page(1, 1)->keys[1] = 9;
    const std::string before = DescribeDmt102(panel);
    const Bytes full(CDMT102::kRecordSize, 0x11);
    // Cuts at the layout's borders: nothing, the shown mode alone, one whole mode block (1 + 137),
    // all three blocks without the disabled byte, and one byte short.
    for (size_t size : {size_t(0), size_t(1), size_t(138), size_t(412), CDMT102::kRecordSize - 1}) {
        SCOPED_TRACE(size);
        const Bytes record(full.begin(), full.begin() + std::ptrdiff_t(size));
        EXPECT_EQ(panel.Decode(record, 0, ItemKind::DMT102, 1, 0, 0, CIntercom()), kDecodeShortRecord);
        EXPECT_EQ(DescribeDmt102(panel), before);
    }
}

TEST(DMT102, RandomRecordsStayInsideTheirBytes)
{
    // The fixed seed repeats the same records on each run, so the round number in a failure is
    // enough to find its record again.
    std::mt19937 random(41);
    const CIntercom icom = Sized(100, 40);
    FakeRights rights;
    rights.RestrictItem(2, 3); // IFB 3
    for (int round = 0; round < 1500; ++round) {
        // Even rounds give 0 to 39 bytes, odd rounds 396 to 435, so lengths fall on both sides of
        // the 416 a record needs.
        Bytes record(random() % 40 + (round % 2 ? CDMT102::kRecordSize - 20 : 0));
        for (uint8_t& b : record)
            b = uint8_t(random() % 4 ? random() % 120 : random());
        CDMT102 panel;
        // Puts the restricted IFB on one key beforehand; a paste may leave it there, so the last
        // check skips this key.
        panel.Page(1, 2)->keys[4] = 3;
        const std::string before = DescribeDmt102(panel);
        // Every third round is a paste. Since 3 is odd, pastes meet both the short and the long
        // records.
        const int asEdit = round % 3 == 0;
        if (panel.Decode(record, 0, ItemKind::DMT102, 1, 0, asEdit, icom) != 1) {
            EXPECT_EQ(DescribeDmt102(panel), before) << "round " << round;
            continue;
        }
        for (int m = 0; m < 3; ++m) {
            // Mode 1 holds IFBs and is held to 40; the other modes hold ports and are held to 100.
            const uint32_t limit = m == 1 ? 40 : 100;
            for (int p = 0; p < 4; ++p)
                for (int k = 0; k < 16; ++k) {
                    const uint32_t v = Key(panel, m, p, k);
                    ASSERT_TRUE(v == 0xFFFF || v <= limit) << "round " << round;
                }
            ASSERT_LE(panel.setupPage[size_t(m)], 3u);
        }
        if (asEdit) {
            // A paste never puts IFB 3, which the user may not use, on a key.
            for (int p = 0; p < 4; ++p)
                for (int k = 0; k < 16; ++k)
                    if (p != 2 || k != 4) {
                        ASSERT_NE(Key(panel, 1, p, k), 3u) << "round " << round;
                    }
        }
    }
}
