/*
 * Checks how a keypanel and its panel type configuration are turned into records and back, and how
 * edits, rights and clearing act on their change marks. Helpers set up an intercom with a given
 * geometry, fill a keypanel with varied programming, encode it and describe its contents as text
 * for comparison. Most tests follow one path: fill, encode, decode into a second object, then
 * compare values and marks separately. Decoding works in two ways: as setup data it stores
 * everything and marks nothing, as an edit it stores and marks what the rights allow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decode and the restriction table lookup take these kinds, and the intercom's RecordSize takes
// the first; the value must match the object being decoded.
constexpr int kKindKeypanel = 35;
constexpr int kKindKeypanelType = 43;

// Sets the length of a variable page: 4 bytes per assignment plus bits and options, so 16 keys
// with 2 talk and 1 listen level give 4 * 16 * 3 + 8 + 2 = 202.
struct Geometry {
    int keys, talk, listen;
};

// Pages and panels per port are fixed at four, so only the page length differs between geometries.
CIntercom IntercomOf(Geometry g)
{
    CIntercom icom;
    icom.keysPerPage = uint16_t(g.keys);
    icom.talkLevels = uint16_t(g.talk);
    icom.listenLevels = uint16_t(g.listen);
    icom.pagesPerPort = 4;
    icom.panelsPerPort = 4;
    icom.SetCapability(62, true);
    return icom;
}

// Valid, gap-free programming on every page, key and level the description
// uses, a valid page map and every option set one way or the other.
void Fill(CKeypanel& kp, const CIntercom& icom)
{
    for (int page = 0; page < kp.GetPageCount(); ++page) {
        for (int k = 0; k < icom.keysPerPage && k < CSetupPage::kKeys; ++k) {
            // Varies how many levels a key uses and fills them from 0 upwards, which keeps them
            // free of gaps. With 2 talk levels, keys 0 to 3 of page 0 use 0, 1, 2 and 0 levels.
            const int talkUsed = (k + page) % (icom.talkLevels + 1);
            // The second argument picks the side, 1 for talk and 0 for listen, and the third is
            // notify, 0 throughout so that filling marks nothing. Page 1, key 1, level 0 becomes
            // port 1 + 17 + 0 = 18.
            for (int level = 0; level < talkUsed; ++level)
                kp.SetKeyAssn(page, 1, 0, Port(uint16_t(1 + (page * 16 + k) % 100 + level)), k, level, icom);
            const int listenUsed = (k + 2 * page) % (icom.listenLevels + 1);
            for (int level = 0; level < listenUsed; ++level)
                kp.SetKeyAssn(page, 0, 0, Ifb(uint16_t(1 + (page + k) % 50 + level)), k, level, icom);
            kp.SetRestrictBit(page, (k + page) % 3 == 0, k, 1, 0);
            kp.SetRestrictBit(page, k % 5 == page, k, 0, 0);
            kp.SetLatchDisableBit(page, k % 4 == 1, k, 1, 0);
            kp.SetLatchDisableBit(page, (k + page) % 2, k, 0, 0);
        }
        kp.SetPageOptions(page, page % 2, 0);
    }
    // 15 stands for no page. The main panel has a page and the others are below four or 15, so
    // decoding has nothing to correct and the map survives a round trip.
    kp.pageMap = {2, 0, 15, 3};
    // The two bytes differ, so a swapped byte order would show up.
    kp.pollDelay = 0x1234;
    kp.busySignalMode = 2;
    kp.cwwMode = 3;
    kp.doNotInterrupt = 1;
    kp.toneEnable = 1;
    kp.keypanelPrivacy = 1;
    kp.portIsBHV = 1;
    kp.portIsActiveDevice = 1;
}

Bytes EncodedPanel(CKeypanel& kp, int form, const CIntercom& icom)
{
    // The fill byte makes any position that Encode skips visible in comparisons with expected
    // bytes. The 0 passed to Encode leaves the change marks alone.
    Bytes out(kp.RecordSize(form, icom), 0xEE);
    EXPECT_TRUE(kp.Encode(out, form, 0, icom));
    return out;
}

// Everything the record carries, as text, to compare two keypanels.
std::string Describe(const CKeypanel& kp, int pages, int keys, int talk, int listen)
{
    std::string s;
    // The comma after each number keeps neighbours apart, so 1 and 23 do not read like 12 and 3.
    // Marks, key states and label texts are not part of the description and need their own checks.
    auto add = [&](int v) { s += std::to_string(v) + ","; };
    for (int page = 0; page < pages; ++page) {
        for (int k = 0; k < keys; ++k) {
            for (int level = 0; level < talk; ++level) {
                // The getter takes key, level, page and side, while SetKeyAssn takes page, side,
                // notify, assignment, key and level; mixing them up still compiles for the plain
                // numbers.
                const KeyAssn a = kp.GetKeyAssn(k, level, page, 1);
                add(a.assnClass), add(a.number);
            }
            for (int level = 0; level < listen; ++level) {
                const KeyAssn a = kp.GetKeyAssn(k, level, page, 0);
                add(a.assnClass), add(a.number);
            }
            for (int talkSide = 0; talkSide < 2; ++talkSide)
                add(kp.TestRestrictBit(page, talkSide, k)), add(kp.TestLatchDisableBit(page, talkSide, k));
        }
        add(kp.GetPageOptions(page));
    }
    for (int m : kp.pageMap)
        add(m);
    add(kp.pollDelay), add(kp.busySignalMode), add(kp.cwwMode);
    add(kp.doNotInterrupt), add(kp.setupRestrict), add(kp.toneEnable), add(kp.bhvDialoutRestrict);
    add(kp.keypanelPrivacy), add(kp.keyLabelsEnabled), add(kp.portIsBHV), add(kp.portIsActiveDevice);
    return s;
}

// A sum of 0 means that no flag of the keypanel itself is set. Marks on pages are not included;
// AnyPageModified looks at those.
int ChangeFlags(const CKeypanel& kp)
{
    return kp.doNotInterruptChanged + kp.pageMapChanged + kp.setupRestrictChanged + kp.toneEnableChanged +
           kp.bhvDialoutRestrictChanged + kp.keypanelPrivacyChanged + kp.pollDelayChanged +
           kp.busySignalModeChanged + kp.cwwModeChanged + kp.portIsBHVChanged + kp.portIsActiveDeviceChanged +
           kp.keyLabelsChanged;
}

// The leave-listen-active flag is tested beside the page's IsModified, so a page that has just its
// option marked is found as well.
bool AnyPageModified(const CKeypanel& kp)
{
    for (int page = 0; page < kp.GetPageCount(); ++page)
        if (kp.GetSetupPage(page)->IsModified() || kp.GetSetupPage(page)->leaveListenActiveChanged)
            return true;
    return false;
}

// A variable record built by hand: header, pages of zeros, map, tail.
Bytes VariableRecord(int pages, int panels, Geometry g, const std::vector<uint16_t>& map, uint16_t pollDelay)
{
    // The header order is pages, panels, talk, listen, keys, which is not the order of Geometry's
    // members.
    Bytes r{uint8_t(pages), uint8_t(panels), uint8_t(g.talk), uint8_t(g.listen), uint8_t(g.keys)};
    r.resize(r.size() + size_t(pages) * CSetupPage::PageRecordSize(g.keys, g.talk, g.listen), 0);
    // The map is written as long as it is given, so callers must pass as many entries as panels or
    // the header will not fit the bytes.
    for (uint16_t m : map) {
        r.push_back(uint8_t(m >> 8));
        r.push_back(uint8_t(m));
    }
    // The eight tail bytes are the poll delay, the two modes, one byte of flags with every bit
    // set, and three zeros.
    for (uint8_t b : {uint8_t(pollDelay >> 8), uint8_t(pollDelay), uint8_t(0), uint8_t(0), uint8_t(0xFF), uint8_t(0),
                      uint8_t(0), uint8_t(0)})
        r.push_back(b);
    return r;
}

} // namespace

TEST(KeypanelRecord, Sizes)
{
    const CIntercom icom = IntercomOf({16, 2, 1});
    CKeypanel kp(icom.pagesPerPort);
    // Four pages of 202 bytes, a map of four two-byte entries and a tail of 8: 808 + 8 + 8 = 824.
    // The variable form adds its five header bytes.
    EXPECT_EQ(kp.RecordSize(kKeypanelFixedForm, icom), 824u);
    EXPECT_EQ(kp.RecordSize(kKeypanelVariableForm, icom), 829u);
    EXPECT_EQ(EncodedPanel(kp, kKeypanelVariableForm, icom).size(), 829u);
    // The intercom works out the record size for this kind by itself, and the two must agree.
    EXPECT_EQ(kp.RecordSize(kKeypanelVariableForm, icom), icom.RecordSize(kKindKeypanel));

    const CIntercom big = IntercomOf({12, 4, 2});
    // 298 is 4 * 12 * 6 + 8 + 2; the fixed form below keeps its size whatever the geometry.
    EXPECT_EQ(kp.RecordSize(kKeypanelVariableForm, big), 5u + 4 * 298 + 8 + 8);
    EXPECT_EQ(kp.RecordSize(kKeypanelFixedForm, big), 824u);
}

TEST(KeypanelRecord, FixedFormLayout)
{
    const CIntercom icom = IntercomOf({16, 2, 1});
    CKeypanel kp(icom.pagesPerPort);
    Fill(kp, icom);
    const Bytes r = EncodedPanel(kp, kKeypanelFixedForm, icom);
    ASSERT_EQ(r.size(), 824u);
    // No header: the first page starts at byte 0, the map after four pages.
    CSetupPage first = *kp.GetSetupPage(0);
    // The page is encoded from a copy, so the keypanel stays as it was, and 202 is the length of a
    // fixed page.
    Bytes page(202);
    first.Encode(page, kSetupPageFixedForm, 0, icom);
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 202), page);
    // Map entries take two bytes each, high byte first. In the flag byte five bits are set for the
    // five options Fill turns on, and three are clear for setup restrict, dialout restrict and key
    // labels, which it leaves off.
    EXPECT_EQ(Bytes(r.begin() + 808, r.end()),
              (Bytes{0, 2, 0, 0, 0, 15, 0, 3, 0x12, 0x34, 2, 3, 0b11010101, 0, 0, 0}));
}

// Encode, decode, encode gives the same bytes in both forms for every
// geometry, and the decoded keypanel holds what the first one held.
TEST(KeypanelRecord, RoundTrip)
{
    // The first geometry is the one the fixed form holds completely. Two others have variable
    // pages of 202 bytes too, and the last has more levels than the fixed form can carry.
    for (const Geometry g : {Geometry{16, 2, 1}, Geometry{12, 2, 2}, Geometry{12, 3, 1}, Geometry{16, 1, 2},
                             Geometry{16, 4, 2}}) {
        for (const int form : {kKeypanelVariableForm, kKeypanelFixedForm}) {
            SCOPED_TRACE(testing::Message() << g.keys << " keys, " << g.talk << " talk, " << g.listen << " listen, form "
                                            << form);
            const CIntercom icom = IntercomOf(g);
            CKeypanel original(icom.pagesPerPort);
            Fill(original, icom);
            const Bytes first = EncodedPanel(original, form, icom);
            EXPECT_EQ(first.size(), form == kKeypanelFixedForm ? 824u : 5 + 4 * CSetupPage::RecordSize(0, icom) + 16);

            CKeypanel copy(icom.pagesPerPort);
            // The 1 after the kind is the item number and the last 0 before the intercom is
            // asEdit, so this reads setup data and the marks checked below must all be absent.
            ASSERT_EQ(copy.Decode(first, form, kKindKeypanel, 1, 0, 0, icom), 1);
            EXPECT_EQ(EncodedPanel(copy, form, icom), first);
            EXPECT_FALSE(copy.IsModified(0));
            EXPECT_EQ(ChangeFlags(copy), 0);
            EXPECT_FALSE(AnyPageModified(copy));
            // The variable form carries the whole geometry. The fixed form carries 16 keys, two
            // talk levels and one listen level, so only that part is compared: for 4 talk and 2
            // listen levels the upper ones are lost.
            if (form == kKeypanelVariableForm)
                EXPECT_EQ(Describe(copy, 4, g.keys, g.talk, g.listen), Describe(original, 4, g.keys, g.talk, g.listen));
            else
                EXPECT_EQ(Describe(copy, 4, 16, std::min(g.talk, 2), 1), Describe(original, 4, 16, std::min(g.talk, 2), 1));
        }
    }
}

// Descriptions whose variable page is 202 bytes long, like the fixed page:
// the variable record still carries variable pages.
TEST(KeypanelRecord, VariablePagesOf202BytesAreNotTakenForTheFixedForm)
{
    for (const Geometry g : {Geometry{16, 1, 2}, Geometry{12, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << g.keys << "/" << g.talk << "/" << g.listen);
        const CIntercom icom = IntercomOf(g);
        // 4 * 16 * 3 + 10 and 4 * 12 * 4 + 10 both come to 202, so the page length alone cannot
        // tell the two forms apart.
        ASSERT_EQ(CSetupPage::RecordSize(kSetupPageVariableForm, icom), 202u);
        CKeypanel kp(icom.pagesPerPort);
        Fill(kp, icom);
        const Bytes r = EncodedPanel(kp, kKeypanelVariableForm, icom);
        CSetupPage page = *kp.GetSetupPage(1);
        Bytes expected(202);
        page.Encode(expected, kSetupPageVariableForm, 0, icom);
        // Page 1 starts after the header and one page, and must hold the bytes of the variable
        // page form.
        EXPECT_EQ(Bytes(r.begin() + 5 + 202, r.begin() + 5 + 404), expected);
    }
}

TEST(KeypanelRecord, FormComesFromTheArgumentNotTheSize)
{
    // A variable record never comes to 824 bytes by itself (its pages are an
    // even number of bytes); padded to that size it is still read by its header.
    const Geometry g{16, 8, 4}; // 4 * 16 * 12 + 8 + 2 = 778 bytes per page
    Bytes r = VariableRecord(1, 4, g, {0, 15, 15, 15}, 0x0101);
    // 5 + 778 + 8 + 8 = 799 bytes before padding.
    ASSERT_LT(r.size(), 824u);
    r.resize(824, 0); // the rest is not read
    const CIntercom icom = IntercomOf({16, 2, 1});
    CKeypanel kp(4);
    ASSERT_EQ(kp.Decode(r, kKeypanelVariableForm, kKindKeypanel, 0, 0, 0, icom), 1);
    // Read as the fixed form, the map and tail would be taken from byte 808 on, which is padding,
    // and both the delay and this map entry would be 0.
    EXPECT_EQ(kp.pollDelay, 0x0101);
    EXPECT_EQ(kp.pageMap[1], 15);
}

TEST(KeypanelRecord, HeaderIsCheckedAgainstTheRecordBeforeReading)
{
    const CIntercom icom = IntercomOf({16, 2, 1});
    struct Case {
        const char* name;
        Bytes record;
        int form;
        int result;
    };
    // This record is 829 bytes. Each altered copy keeps that length while one header byte asks for
    // more: 200 panels alone would need a map of 400 bytes.
    const Bytes good = VariableRecord(4, 4, {16, 2, 1}, {1, 2, 3, 0}, 7);
    Bytes lying = good;
    lying[0] = 255; // claims 255 pages
    Bytes manyKeys = good;
    manyKeys[4] = 64;
    Bytes manyPanels = good;
    manyPanels[1] = 200;
    const Case cases[] = {
        {"one byte short", Bytes(good.begin(), good.end() - 1), kKeypanelVariableForm, kDecodeShortRecord},
        {"more pages than bytes", lying, kKeypanelVariableForm, kDecodeShortRecord},
        {"more keys than bytes", manyKeys, kKeypanelVariableForm, kDecodeShortRecord},
        {"more panels than bytes", manyPanels, kKeypanelVariableForm, kDecodeShortRecord},
        {"no header", Bytes{4, 4, 2, 1}, kKeypanelVariableForm, kDecodeShortRecord},
        {"nothing", Bytes{}, kKeypanelVariableForm, kDecodeShortRecord},
        {"fixed form one byte short", Bytes(823, 0), kKeypanelFixedForm, kDecodeShortRecord},
        {"the good record", good, kKeypanelVariableForm, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoding setup data normally drops the labels, so the keypanel gets one here to show
        // that a refused record changes neither the programming nor the labels.
        CKeypanel kp(4);
        Fill(kp, icom);
        kp.EnableKeyLabels(1, 0);
        kp.SetKeyLabel("KEEP", 0, 0, 0, 0, icom);
        const std::string before = Describe(kp, 4, 16, 2, 1);
        EXPECT_EQ(kp.Decode(c.record, c.form, kKindKeypanel, 3, 0, 0, icom), c.result);
        if (c.result == kDecodeShortRecord) {
            EXPECT_EQ(Describe(kp, 4, 16, 2, 1), before);
            EXPECT_EQ(kp.Labels().GetCount(), 1);
        }
    }
}

TEST(KeypanelRecord, ForeignGeometryIsReadSafely)
{
    // A writer with more keys, levels, pages and panels than this keypanel has.
    const Geometry g{64, 6, 3};
    Bytes r = VariableRecord(16, 8, g, {1, 2, 3, 0, 9, 9, 9, 9}, 0x0203);
    const size_t pageSize = CSetupPage::PageRecordSize(64, 6, 3);
    // Page 0, key 0: talk records 1..6 are ports 1..6; key 20 is beyond 16.
    for (int level = 0; level < 6; ++level) {
        // Page 0 starts after the five header bytes and each assignment takes four. Setting the
        // third of them, with the rest zero, gives a port with that number.
        r[5 + size_t(4 * level) + 2] = uint8_t(level + 1);
    }
    // Talk level 0 of key 20: each key has six talk records of four bytes, which puts this byte at
    // 5 + 480 + 2 = 487.
    r[5 + size_t(4 * 6 * 20) + 2] = 50;
    const CIntercom icom = IntercomOf({16, 4, 2});
    CKeypanel kp(4);
    ASSERT_EQ(kp.Decode(r, kKeypanelVariableForm, kKindKeypanel, 0, 0, 0, icom), 1);
    // Of the six talk levels in the record the four that the intercom has are kept. Levels 5 and 6
    // and the keys past 16 must be stepped over, or everything after them would be read from the
    // wrong place.
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(kp.GetKeyAssn(0, level, 0, 1), Port(uint16_t(level + 1)));
    EXPECT_FALSE(kp.Contains(Port(50)));
    EXPECT_EQ(kp.pageMap, (std::array<int, 4>{1, 2, 3, 0})) << "map entries beyond the fourth are read over";
    EXPECT_EQ(kp.pollDelay, 0x0203) << "the tail follows the last map entry";
    EXPECT_EQ(kp.portIsActiveDevice, 1);
    // Header, sixteen pages, eight map entries of two bytes and the tail: the reader has to use
    // the record's own counts to find the map.
    EXPECT_EQ(r.size(), 5 + 16 * pageSize + 16 + 8);
}

TEST(KeypanelPageMap, Rules)
{
    struct Case {
        const char* name;
        int pagesPerPort;
        int panels;
        std::vector<uint16_t> map;
        std::array<int, 4> stored;
    };
    // Pages out of range become none first, and then a main panel without a page gets the lowest
    // page no other panel in the record uses. In the first case 9 and 4 turn into none, pages 1
    // and 3 are used, so the main panel gets 0. Panels the record does not have end up with none.
    const Case cases[] = {
        {"a page beyond the pages per port is none", 4, 4, {9, 1, 4, 3}, {0, 1, 15, 3}},
        {"none on the main panel takes the first free page", 4, 3, {15, 0, 1}, {2, 0, 1, 15}},
        {"only the record's panels count as used", 4, 2, {15, 0}, {1, 0, 15, 15}},
        {"every page used: the main panel shows none", 3, 4, {15, 0, 1, 2}, {15, 0, 1, 2}},
        {"first free page", 4, 4, {15, 15, 15, 15}, {0, 15, 15, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom = IntercomOf({16, 2, 1});
        // The limit for valid pages comes from the intercom and not from the record, which has
        // four pages in every case.
        icom.pagesPerPort = uint16_t(c.pagesPerPort);
        CKeypanel kp(4);
        ASSERT_EQ(kp.Decode(VariableRecord(4, c.panels, {16, 2, 1}, c.map, 0), kKeypanelVariableForm, kKindKeypanel,
                            0, 0, 0, icom),
                  1);
        EXPECT_EQ(kp.pageMap, c.stored);
    }
}

TEST(KeypanelChanges, ClearChangesKeepsLabelChangesOnce)
{
    const CIntercom icom = IntercomOf({16, 2, 1});
    CKeypanel kp(4);
    kp.EnableKeyLabels(1, 0);
    kp.SetKeyLabel("LBL", 1, 3, 1, 0, icom);
    // Puts a mark on an assignment next to the label mark, and the line after sets a keypanel
    // flag, so the test sees which of the three kinds are kept.
    kp.SetKeyAssn(0, 1, 1, Port(3), 0, 0, icom);
    kp.pollDelayChanged = 1;
    ASSERT_TRUE(kp.IsModified(0));

    // Holds for one clear: ClearChanges resets it while keeping the label marks, so the second
    // call below drops them.
    kp.keepLabelChanges = 1;
    kp.ClearChanges();
    EXPECT_TRUE(kp.IsModified(0));
    EXPECT_EQ(kp.keepLabelChanges, 0);
    EXPECT_EQ(kp.keyLabelsChanged, 1);
    EXPECT_TRUE(kp.TestSetupPageBit(1, 3));
    EXPECT_FALSE(kp.TestKeyLevelBit(0, 0, 0, 1));
    EXPECT_EQ(kp.pollDelayChanged, 0);

    // With keepLabelChanges back at 0, the label marks go like all others.
    kp.ClearChanges();
    EXPECT_FALSE(kp.IsModified(0));
    EXPECT_EQ(kp.keyLabelsChanged, 0);
    EXPECT_FALSE(kp.TestSetupPageBit(1, 3));
}

TEST(KeypanelChanges, KeptLabelMarksSurviveEncodeWithClearChanges)
{
    const CIntercom icom = IntercomOf({16, 2, 1});
    for (const int form : {kKeypanelVariableForm, kKeypanelFixedForm}) {
        SCOPED_TRACE(form);
        CKeypanel kp(4);
        kp.EnableKeyLabels(1, 0);
        kp.SetKeyLabel("LBL", 2, 9, 1, 0, icom);
        // This mark is not about labels, so the first encoding must clear it while the label mark
        // stays.
        kp.SetRestrictBit(0, 1, 4, 1, 1);
        kp.keepLabelChanges = 1;
        Bytes out(kp.RecordSize(form, icom));
        // The 1 asks Encode to clear changes after writing, which has to follow the same rule as
        // ClearChanges: the first record uses up keepLabelChanges and the second clears the label
        // marks.
        ASSERT_TRUE(kp.Encode(out, form, 1, icom));
        EXPECT_TRUE(kp.TestSetupPageBit(2, 9));
        EXPECT_FALSE(kp.HasRestrictChanges());
        EXPECT_TRUE(kp.IsModified(0));

        ASSERT_TRUE(kp.Encode(out, form, 1, icom));
        EXPECT_FALSE(kp.TestSetupPageBit(2, 9));
        EXPECT_FALSE(kp.IsModified(0));
    }
}

TEST(KeypanelChanges, LabelsOnlyRemainWhenKept)
{
    // A page with label marks but keepLabelChanges 0: everything goes.
    const CIntercom icom = IntercomOf({16, 2, 1});
    CKeypanel kp(4);
    kp.EnableKeyLabels(1, 0);
    kp.SetKeyLabel("LBL", 0, 0, 1, 0, icom);
    kp.ClearChanges();
    EXPECT_FALSE(kp.IsModified(0));
    EXPECT_FALSE(kp.TestSetupPageBit(0, 0));
}

TEST(KeypanelEdits, SettersMarkTheKeypanel)
{
    const CIntercom icom = IntercomOf({16, 4, 2});
    CKeypanel kp(4);
    EXPECT_TRUE(kp.SetKeyAssn(3, 0, 1, Ifb(2), 15, 1, icom));
    // The test takes level, page, key and side, again in another order than the setter: this is
    // level 1 of key 15 on page 3, listen side.
    EXPECT_TRUE(kp.TestKeyLevelBit(1, 3, 15, 0));
    EXPECT_TRUE(kp.IsModified(0));
    kp.ClearChanges();
    EXPECT_FALSE(kp.SetKeyAssn(4, 1, 1, Port(1), 0, 0, icom)) << "no page 4";
    // The result follows notify here: false for this unmarked bit, true for the latch bit set with
    // notify 1 below.
    EXPECT_FALSE(kp.SetRestrictBit(0, 1, 2, 1, 0));
    EXPECT_FALSE(kp.IsModified(0)) << "notify 0 marks nothing";
    EXPECT_TRUE(kp.SetLatchDisableBit(0, 1, 2, 0, 1));
    // Restrict and latch-disable marks are kept apart, so a change to one must not report the
    // other.
    EXPECT_TRUE(kp.HasLatchDisableChanges());
    EXPECT_FALSE(kp.HasRestrictChanges());
    EXPECT_TRUE(kp.IsModified(0));
    kp.ClearChanges();
    // The option has its own flag on the page and marks the keypanel too.
    kp.SetPageOptions(2, 1, 1);
    EXPECT_EQ(kp.GetPageOptions(2), 1);
    EXPECT_EQ(kp.GetSetupPage(2)->leaveListenActiveChanged, 1);
    EXPECT_TRUE(kp.IsModified(0));

    // Key 63 is the last one, 4 * 16 - 1. The second argument is the side, which has its own
    // state, and a key out of range reads as not set.
    kp.SetKeyState(63, 1, 1);
    EXPECT_TRUE(kp.TestKeyState(63, 1));
    EXPECT_FALSE(kp.TestKeyState(63, 0));
    EXPECT_FALSE(kp.TestKeyState(64, 1));
}

TEST(KeypanelEdits, ReplaceAssignment)
{
    const CIntercom icom = IntercomOf({16, 2, 1});
    CKeypanel kp(4);
    // This slot is stored without a mark and the next one with a mark, and that difference decides
    // what the replacement may touch.
    kp.SetKeyAssn(0, 1, 0, Port(7), 0, 0, icom);
    kp.SetKeyAssn(3, 0, 1, Port(7), 5, 0, icom);
    // Resets the keypanel's own modified state but leaves the mark on the slot of page 3, which
    // the online case depends on.
    kp.ClearModified();

    CKeypanel online = kp;
    // With false as the last argument only slots already marked are replaced, and the result is
    // their number: 1 of the 2 that hold port 7.
    EXPECT_EQ(online.ReplaceAssignment(Port(7), Port(8), false), 1);
    EXPECT_EQ(online.GetKeyAssn(0, 0, 0, 1), Port(7)) << "the intercom holds the unchanged slot";
    EXPECT_EQ(online.GetKeyAssn(5, 0, 3, 0), Port(8));
    EXPECT_TRUE(online.IsModified(0));

    CKeypanel file = kp;
    // With true every slot holding the port is replaced, and slots that had no mark get one.
    EXPECT_EQ(file.ReplaceAssignment(Port(7), Port(8), true), 2);
    EXPECT_TRUE(file.TestKeyLevelBit(0, 0, 0, 1));
    EXPECT_FALSE(file.Contains(Port(7)));

    CKeypanel none = kp;
    EXPECT_EQ(none.ReplaceAssignment(Port(9), Port(8), true), 0);
    EXPECT_FALSE(none.IsModified(0));
    // Without pages there is nothing to search, so even the empty assignment finds no slot.
    CKeypanel noPages(0);
    EXPECT_EQ(noPages.ReplaceAssignment(KeyAssn::Empty(), Port(1), true), 0);
}

TEST(KeypanelEdits, AssignmentCopiesAllButKeyStates)
{
    const CIntercom icom = IntercomOf({16, 2, 1});
    CKeypanel source(4);
    Fill(source, icom);
    source.EnableKeyLabels(1, 1);
    source.SetKeyLabel("L", 1, 1, 1, 0, icom);
    source.keepLabelChanges = 1;
    source.SetKeyState(5, 1, 1);

    CKeypanel target(4);
    // A state of the target's own, which has to survive the assignment, while the source's state
    // for key 5 must not come over.
    target.SetKeyState(6, 0, 1);
    target = source;
    EXPECT_EQ(Describe(target, 4, 16, 2, 1), Describe(source, 4, 16, 2, 1));
    EXPECT_EQ(target.keyLabelsChanged, 1);
    EXPECT_EQ(target.keepLabelChanges, 1);
    EXPECT_TRUE(target.TestSetupPageBit(1, 1));
    EXPECT_TRUE(target.IsModified(0));
    std::string text;
    EXPECT_TRUE(target.GetKeyLabel(1, 1, text));
    EXPECT_FALSE(target.TestKeyState(5, 1));
    EXPECT_TRUE(target.TestKeyState(6, 0));

    // Assignment does not change the number of pages a keypanel has, while the copy constructor
    // below takes over all four.
    CKeypanel smaller(2);
    smaller = source; // only the pages both have
    EXPECT_EQ(Describe(smaller, 2, 16, 2, 1), Describe(source, 2, 16, 2, 1));
    const CKeypanel clone(source);
    EXPECT_EQ(clone.GetPageCount(), 4);
    EXPECT_EQ(Describe(clone, 4, 16, 2, 1), Describe(source, 4, 16, 2, 1));
}

class KeypanelDecodeAsEdit : public testing::Test {
protected:
    KeypanelDecodeAsEdit() : icom(IntercomOf({16, 2, 1}))
    {
        CKeypanel source(4);
        Fill(source, icom);
        // Fill leaves these three options off. They are turned on so that each recorded value
        // differs from that of a new keypanel; otherwise a withheld field could not be told from a
        // stored one.
        source.keyLabelsEnabled = 1;
        source.setupRestrict = 1;
        source.bhvDialoutRestrict = 1;
        record = EncodedPanel(source, kKeypanelVariableForm, icom);
    }

    CIntercom icom;
    Bytes record;
};

// Each tail field and the page map only under its own right, marked even
// when the value stays; asEdit 0 stores all and marks nothing.
TEST_F(KeypanelDecodeAsEdit, EachFieldUnderItsRight)
{
    // Pairs a right with readers for the value and the mark it controls, and with the value the
    // record holds.
    struct Field {
        const char* right;
        std::function<int(const CKeypanel&)> value;
        std::function<int(const CKeypanel&)> changed;
        int recorded;
    };
    // The page map is folded into one number from its first and last entries: 2 * 16 + 3 = 35.
    const std::vector<Field> fields = {
        {"KP.Setup.Page.Map", [](const CKeypanel& k) { return k.pageMap[0] * 16 + k.pageMap[3]; },
         [](const CKeypanel& k) { return k.pageMapChanged; }, 2 * 16 + 3},
        {"KP.Poll.Delay", [](const CKeypanel& k) { return int(k.pollDelay); },
         [](const CKeypanel& k) { return k.pollDelayChanged; }, 0x1234},
        {"KP.Busy.Signal.Mode", [](const CKeypanel& k) { return int(k.busySignalMode); },
         [](const CKeypanel& k) { return k.busySignalModeChanged; }, 2},
        {"KP.CWW.Mode", [](const CKeypanel& k) { return int(k.cwwMode); },
         [](const CKeypanel& k) { return k.cwwModeChanged; }, 3},
        {"KP.Do.Not.Interrupt", [](const CKeypanel& k) { return k.doNotInterrupt; },
         [](const CKeypanel& k) { return k.doNotInterruptChanged; }, 1},
        {"KP.Setup.Restrict", [](const CKeypanel& k) { return k.setupRestrict; },
         [](const CKeypanel& k) { return k.setupRestrictChanged; }, 1},
        {"KP.Tone.Enable", [](const CKeypanel& k) { return k.toneEnable; },
         [](const CKeypanel& k) { return k.toneEnableChanged; }, 1},
        {"KP.BHV.Dialout.Restrict", [](const CKeypanel& k) { return k.bhvDialoutRestrict; },
         [](const CKeypanel& k) { return k.bhvDialoutRestrictChanged; }, 1},
        {"KP.Keypanel.Privacy", [](const CKeypanel& k) { return k.keypanelPrivacy; },
         [](const CKeypanel& k) { return k.keypanelPrivacyChanged; }, 1},
        {"KP.Key.Labels", [](const CKeypanel& k) { return k.keyLabelsEnabled; },
         [](const CKeypanel& k) { return k.keyLabelsChanged; }, 1},
        {"KP.Port.Is.BHV", [](const CKeypanel& k) { return k.portIsBHV; },
         [](const CKeypanel& k) { return k.portIsBHVChanged; }, 1},
        {"KP.Port.Is.Active.Device", [](const CKeypanel& k) { return k.portIsActiveDevice; },
         [](const CKeypanel& k) { return k.portIsActiveDeviceChanged; }, 1},
    };
    const CKeypanel fresh(4);
    // Each round withholds a single right: that field must stay as in a new keypanel and unmarked,
    // while the other eleven are stored and marked. A right tied to the wrong field would fail in
    // two places.
    for (const Field& withheld : fields) {
        SCOPED_TRACE(withheld.right);
        FakeRights rights;
        rights.Withhold(withheld.right);
        CKeypanel kp(4);
        ASSERT_EQ(kp.Decode(record, kKeypanelVariableForm, kKindKeypanel, 5, 0, 1, icom), 1);
        EXPECT_TRUE(kp.IsModified(0));
        for (const Field& f : fields) {
            SCOPED_TRACE(f.right);
            // Both references point into the same vector, so comparing addresses tells whether
            // this is the withheld entry.
            const bool stored = &f != &withheld;
            EXPECT_EQ(f.value(kp), stored ? f.recorded : f.value(fresh));
            EXPECT_EQ(f.changed(kp), stored ? 1 : 0);
        }
    }

    // A record equal to what the keypanel holds is still marked.
    FakeRights rights;
    CKeypanel same(4);
    // The first decoding brings the keypanel to the record's values without marks, so the second
    // changes no value and the marks come from asEdit alone.
    ASSERT_EQ(same.Decode(record, kKeypanelVariableForm, kKindKeypanel, 5, 0, 0, icom), 1);
    ASSERT_EQ(same.Decode(record, kKeypanelVariableForm, kKindKeypanel, 5, 0, 1, icom), 1);
    for (const Field& f : fields)
        EXPECT_EQ(f.changed(same), 1) << f.right;
    // Fill uses no talk level on key 0 of page 0, so even a slot that is empty before and after is
    // marked.
    EXPECT_TRUE(same.TestKeyLevelBit(0, 0, 0, 1));

    // Setup data: everything stored, nothing marked, not modified.
    CKeypanel plain(4);
    ASSERT_EQ(plain.Decode(record, kKeypanelVariableForm, kKindKeypanel, 5, 0, 0, icom), 1);
    for (const Field& f : fields) {
        EXPECT_EQ(f.value(plain), f.recorded) << f.right;
        EXPECT_EQ(f.changed(plain), 0) << f.right;
    }
    EXPECT_FALSE(plain.IsModified(0));
    EXPECT_FALSE(AnyPageModified(plain));
}

TEST_F(KeypanelDecodeAsEdit, PagesMarkTheKeypanelOnlyWithAnAssignRight)
{
    const char* everything[] = {"KP.Talk.Assigns", "KP.Listen.Assigns", "KP.Setup.Page.Map", "KP.Poll.Delay",
                                "KP.Busy.Signal.Mode", "KP.CWW.Mode", "KP.Do.Not.Interrupt", "KP.Setup.Restrict",
                                "KP.Tone.Enable", "KP.BHV.Dialout.Restrict", "KP.Keypanel.Privacy", "KP.Key.Labels",
                                "KP.Port.Is.BHV", "KP.Port.Is.Active.Device"};
    // With the keypanel's own field rights all withheld, the pages are the one thing left that can
    // mark it, and either assign right is enough.
    for (const char* granted : {"", "KP.Talk.Assigns", "KP.Listen.Assigns"}) {
        SCOPED_TRACE(granted);
        FakeRights rights;
        for (const char* r : everything)
            rights.Withhold(r);
        rights.Grant(granted);
        CKeypanel kp(4);
        kp.Decode(record, kKeypanelVariableForm, kKindKeypanel, 5, 0, 1, icom);
        EXPECT_EQ(kp.IsModified(0) != 0, *granted != 0);
        // The keypanel can be modified while none of its own flags is set, so these flags alone do
        // not show whether something changed.
        EXPECT_EQ(ChangeFlags(kp), 0);
    }
}

TEST_F(KeypanelDecodeAsEdit, RestrictedPortIsRefused)
{
    FakeRights rights;
    // The restriction is for item 5, the number passed to Decode below.
    rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(kKindKeypanel)), 5);
    CKeypanel kp(4);
    kp.EnableKeyLabels(1, 0);
    kp.SetKeyLabel("MINE", 0, 0, 0, 0, icom);
    const std::string before = Describe(kp, 4, 16, 2, 1);
    // A refusal gives 0, which is different from the result for a short record, and the labels
    // must survive it.
    EXPECT_EQ(kp.Decode(record, kKeypanelVariableForm, kKindKeypanel, 5, 0, 1, icom), 0);
    EXPECT_EQ(Describe(kp, 4, 16, 2, 1), before);
    EXPECT_FALSE(kp.IsModified(0));
    EXPECT_EQ(kp.Labels().GetCount(), 1);
    // Number 0 names no item: only the field rights apply.
    EXPECT_EQ(kp.Decode(record, kKeypanelVariableForm, kKindKeypanel, 0, 0, 1, icom), 1);
    EXPECT_TRUE(kp.IsModified(0));
}

TEST_F(KeypanelDecodeAsEdit, PasteKeepsTheLabelsSetupDataDropsThem)
{
    FakeRights rights;
    // Both get the same label and the same record, so asEdit is the only difference between them.
    CKeypanel pasted(4), read(4);
    for (CKeypanel* kp : {&pasted, &read}) {
        kp->EnableKeyLabels(1, 0);
        kp->SetKeyLabel("LABEL", 1, 2, 0, 0, icom);
    }
    pasted.Decode(record, kKeypanelVariableForm, kKindKeypanel, 5, 0, 1, icom);
    read.Decode(record, kKeypanelVariableForm, kKindKeypanel, 5, 0, 0, icom);
    std::string text;
    EXPECT_TRUE(pasted.GetKeyLabel(1, 2, text));
    EXPECT_EQ(read.Labels().GetCount(), 0) << "the setup's own labels follow in their own record";
}

TEST(KeypanelConfiguration, Record)
{
    const CIntercom icom;
    CKeypanelConfiguration c;
    // The lowest byte belongs to the first panel: 0x04030211 is stored as 0x11, 2, 3, 4.
    c.SetPanelTypes(0x04030211, 0);
    c.SetReportedPanelTypes(0x08070605);
    c.defaultView = 1;
    Bytes out(16, 0xEE);
    ASSERT_TRUE(c.Encode(out, 0, 0, icom));
    // User types are at bytes 0 to 3, reported types at 6 to 9 and the default view at 12; the
    // bytes between are written as 0 over the fill.
    EXPECT_EQ(out, (Bytes{0x11, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0, 1, 0, 0, 0}));
    Bytes small(15, 0);
    EXPECT_FALSE(c.Encode(small, 0, 0, icom));

    CKeypanelConfiguration back;
    // The record is full of ones, so a user type still at 0 shows that the length is checked
    // before anything is stored.
    EXPECT_EQ(back.Decode(Bytes(15, 1), 0, kKindKeypanelType, 1, 0, 0, icom), kDecodeShortRecord);
    EXPECT_EQ(back.userType[0], 0);
    ASSERT_EQ(back.Decode(out, 0, kKindKeypanelType, 1, 0, 0, icom), 1);
    Bytes again(16);
    back.Encode(again, 0, 0, icom);
    EXPECT_EQ(again, out);
    EXPECT_FALSE(back.IsModified(0));
}

TEST(KeypanelConfiguration, SetPanelTypes)
{
    CKeypanelConfiguration c;
    c.SetPanelTypes(0x01010106, 1);
    EXPECT_EQ(c.userType, (std::array<uint8_t, 4>{6, 1, 1, 1}));
    EXPECT_EQ(c.typesChanged, 1);
    EXPECT_TRUE(c.IsModified(0));
    c.ClearChanges();
    // The same types again: the setter compares before it marks, so notify 1 alone does not set
    // the flag.
    c.SetPanelTypes(0x01010106, 1);
    EXPECT_EQ(c.typesChanged, 0) << "no change";
    // Reported types have no notify argument, and storing them does not make the object modified.
    c.SetReportedPanelTypes(0x00000011);
    EXPECT_EQ(c.reportedType[0], 0x11);
    EXPECT_FALSE(c.IsModified(0));
}

// Replaces the online mode query for its lifetime and puts the previous one back when destroyed.
// The query captures nothing, so its answer lives in a static member shared by all instances; a
// nested instance would change the outer one's answer for good, so use one at a time.
class OnlineMode {
public:
    explicit OnlineMode(bool on)
    {
        s_on = on;
        m_previous = CKeypanelConfiguration::SetOnlineModeQuery([] { return s_on; });
    }
    // Without this, a query still answering true would make later decodes keep their old reported
    // types, and tests that expect them from the record would fail.
    ~OnlineMode() { CKeypanelConfiguration::SetOnlineModeQuery(m_previous); }

private:
    static inline bool s_on = false;
    CKeypanelConfiguration::OnlineModeQuery m_previous;
};

TEST(KeypanelConfiguration, ReportedTypesStayInOnlineMode)
{
    const CIntercom icom;
    const Bytes record{0x11, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0, 1, 0, 0, 0};
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "ONLINE" : "FILE");
        OnlineMode mode(online);
        CKeypanelConfiguration c;
        c.SetReportedPanelTypes(0x09090909);
        c.Decode(record, 0, kKindKeypanelType, 1, 0, 0, icom);
        EXPECT_EQ(c.userType[0], 0x11);
        // Online, the reported type already held wins over the record; the user type is read in
        // both modes.
        EXPECT_EQ(c.reportedType[0], online ? 9 : 5);

        CKeypanelConfiguration copy;
        copy.SetReportedPanelTypes(0x0A0A0A0A);
        copy = c;
        EXPECT_EQ(copy.userType[0], 0x11);
        // Assignment follows the same rule: online the target keeps its own 0x0A rather than
        // taking the source's 9.
        EXPECT_EQ(copy.reportedType[0], online ? 0x0A : 5);
    }
}

TEST(KeypanelConfiguration, DecodeAsEdit)
{
    const CIntercom icom;
    const Bytes record{0x11, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0, 1, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<const char*> withheld;
        int asEdit;
        bool types, view, marked;
    };
    // User and reported types share one right, and the default view has its own. Either of them is
    // enough to mark the object, and setup data stores both without asking for a right and marks
    // nothing.
    const Case cases[] = {
        {"every right", {}, 1, true, true, true},
        {"no type right", {"KP.Keypanel.Type"}, 1, false, true, true},
        {"no default view right", {"KP.Default.View"}, 1, true, false, true},
        {"neither", {"KP.Keypanel.Type", "KP.Default.View"}, 1, false, false, false},
        {"setup data", {"KP.Keypanel.Type", "KP.Default.View"}, 0, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        for (const char* r : c.withheld)
            rights.Withhold(r);
        CKeypanelConfiguration kc;
        ASSERT_EQ(kc.Decode(record, 0, kKindKeypanelType, 2, 0, c.asEdit, icom), 1);
        EXPECT_EQ(kc.userType[0], c.types ? 0x11 : 0);
        // The last panel's reported type is byte 9 of the record, 8. It is stored because these
        // cases run outside online mode.
        EXPECT_EQ(kc.reportedType[3], c.types ? 8 : 0);
        EXPECT_EQ(kc.defaultView, c.view ? 1 : 0);
        EXPECT_EQ(kc.typesChanged, c.asEdit && c.types ? 1 : 0);
        EXPECT_EQ(kc.changed, c.marked ? 1 : 0);
        EXPECT_EQ(kc.IsModified(0) != 0, c.marked);
    }

    FakeRights rights;
    // Restricting the item overrides the field rights, none of which is withheld here: the result
    // is 0 and nothing is stored or marked.
    rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(kKindKeypanelType)), 2);
    CKeypanelConfiguration kc;
    EXPECT_EQ(kc.Decode(record, 0, kKindKeypanelType, 2, 0, 1, icom), 0);
    EXPECT_EQ(kc.userType[0], 0);
    EXPECT_EQ(kc.changed, 0);
    EXPECT_FALSE(kc.IsModified(0));
}
