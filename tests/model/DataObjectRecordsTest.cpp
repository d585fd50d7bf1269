// One table over the data object classes of ports, party lines, levels,
// passwords and listen sources and over the resource, panel and device
// objects whose records are still kept whole: record size, default record,
// round trip, and the three rules of an edit.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "devices/PXB16.h"
#include "icom/ItemKind.h"
#include "model/KPPassword.h"
#include "model/PartyLine.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "model/PortVolumeArray.h"
#include "panels/DMT102.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "resources/AsgnGroup.h"
#include "resources/DigitalInput.h"
#include "resources/DimTable.h"
#include "resources/IFB.h"
#include "resources/IFBSpecialList.h"
#include "resources/ISO.h"
#include "resources/KPScreenSaver.h"
#include "resources/Relay.h"
#include "resources/SLFunction.h"
#include "resources/SpecialList.h"
#include "resources/Trim.h"
#include "resources/UPLResource.h"
#include "resources/UPLStatement.h"
#include "resources/VoxSettings.h"
#include "resources/XptFIMap.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Marks = std::function<bool(const CIcomObject&)>;

// The item number that the table-driven tests pass to Decode. RestrictTheItem restricts this same
// number and ScrollMask asks for its rights, so all three must keep using one constant.
constexpr int kItem = 3;
// Start level of the crosspoint gains row. It serves both as the constructor argument and as the
// expected default byte of each port, so the two cannot drift apart.
constexpr uint8_t kLevel = 30;

// Capability 83 has to be set here because CVoxSettings refuses a record without it. The VOX row
// would otherwise fail its first Decode with 0.
CIntercom TestIntercom()
{
    CIntercom icom;
    icom.SetCapability(83, true); // VOX
    return icom;
}

// Joins copies of part end to end: Repeat({0xFF, 0xFF}, 16) gives 32 bytes, and zero times gives
// an empty record.
Bytes Repeat(const Bytes& part, int times)
{
    Bytes r;
    for (int i = 0; i < times; ++i)
        r.insert(r.end(), part.begin(), part.end());
    return r;
}

// Bytes that no default holds; any scroll byte is a valid one.
Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes r(size);
    // The sum wraps at 256, and since 37 is odd, up to 256 bytes in a row are all different, so a
    // shifted or swapped byte shows. Seed 1 gives 1, 38, 75, 112, 149, 186, 223 and then 260 - 256
    // = 4.
    for (size_t i = 0; i < size; ++i)
        r[i] = uint8_t(seed + i * 37);
    return r;
}

// Text padded with zeros to width, followed by two more zero bytes. Width 32 with "13579" gives 34
// bytes: five digits and 29 zeros. Text longer than width is cut, so the last two bytes stay zero.
Bytes PasswordRecord(size_t width, const char* text)
{
    Bytes r(width + 2, 0);
    for (size_t i = 0; text[i] && i < width; ++i)
        r[i] = uint8_t(text[i]);
    return r;
}

// Reserved bytes a record always carries as zero.
Bytes WithZeros(Bytes record, size_t offset, size_t count)
{
    // There is no bounds check: offset + count must not exceed the record's size.
    // WithZeros(Pattern(73, 4), 65, 8) clears bytes 65 to 72, exactly up to the end.
    std::fill_n(record.begin() + std::ptrdiff_t(offset), count, uint8_t(0));
    return record;
}

// The answer depends on the rights in force at the moment of the call, so the mark checks call
// this when they run and not when the table of cases is built.
uint8_t ScrollMask(int kind) { return uint8_t(CurrentRights().GetResourceAccessMask(kItem, kind)); }

// Every mark of a class that has field marks, and for the others the object's
// own modified state plus, for assignable resources, every scroll change.
template <class T>
Marks All(std::function<bool(const T&)> fields)
{
    // The object's own modified state must be set as well as the field marks. The cast is to a
    // reference, so a row that pairs a class with another class's marks throws std::bad_cast
    // instead of passing quietly.
    return [fields](const CIcomObject& o) { return o.IsModified(1) != 0 && fields(dynamic_cast<const T&>(o)); };
}

// Counterpart of All, meant for expecting false: one leftover mark, either in the object's own
// state or in a field, is enough to make it true.
template <class T>
Marks Any(std::function<bool(const T&)> fields)
{
    return [fields](const CIcomObject& o) { return o.IsModified(1) != 0 || fields(dynamic_cast<const T&>(o)); };
}

// The scroll changes must equal the permitted mask exactly. A missing flag fails, and so does a
// flag marked without the right to change it.
Marks ScrollAll(int kind)
{
    return [kind](const CIcomObject& o) {
        return o.IsModified(1) != 0 &&
               dynamic_cast<const CScrollableIcomObject&>(o).scrollChanged == ScrollMask(kind);
    };
}

// Needs no mask, because after a load, a refused edit or ClearChanges not a single scroll bit may
// remain, whatever the rights are.
Marks ScrollAny()
{
    return [](const CIcomObject& o) {
        return o.IsModified(1) != 0 || dynamic_cast<const CScrollableIcomObject&>(o).scrollChanged != 0;
    };
}

// For classes checked through their own modified state alone. Their rows use it for both allMarked
// and anyMarked, since one flag has no state between all and none.
Marks ModifiedOnly()
{
    return [](const CIcomObject& o) { return o.IsModified(1) != 0; };
}

// One row of the table. It holds a factory and not an object, because the rows are copied out of
// an initializer list and a unique_ptr member could not be copied.
struct ClassCase {
    const char* name;
    int kind;
    // Builds a new object in its default state on each call. The tests rely on this to compare an
    // untouched object with one that has been decoded into.
    std::function<std::unique_ptr<CIcomObject>()> make;
    size_t size;
    // What a newly made object encodes to, byte for byte. It must have exactly size bytes.
    Bytes defaults;
    Bytes sample; // a record that reads back unchanged
    // True when an edit has marked everything the row's class can mark; anyMarked is true as soon
    // as one mark is left.
    Marks allMarked;
    Marks anyMarked;
};

// Some factories capture icom by reference and read it when they are called, so the caller must
// keep the intercom alive as long as the rows. Passing a temporary would leave them dangling.
std::vector<ClassCase> Cases(const CIntercom& icom)
{
    const Bytes emptyKey{0x06, 0x00, 0x01, 0x00};
    // 16 keys of 4 bytes and 4 zero bytes make 68. The RWS-32 and MFL-32 records add up from it:
    // 12 + 16 * 68 + 8 = 1108.
    const Bytes panelPage = Join({Repeat(emptyKey, 16), Bytes(4, 0)});
    // 16 pairs of bytes and two zeros make 34. The DMT-102 record is then 1 + 3 * (1 + 4 * 34) + 4
    // = 416 bytes.
    const Bytes dmtPage = Join({Repeat({0xFF, 0xFF}, 16), {0, 0}});
    // The gains record holds one byte per port, so its size, defaults and sample all follow the
    // intercom and not a fixed number.
    const size_t ports = icom.numPorts;

    // Sized by the class's own constant while the row below states 261. If the two ever differ,
    // the size assertion in the round trip fails.
    Bytes partyLineSample(CPartyLine::kRecordSize, 0);
    partyLineSample[0] = 0x05;
    partyLineSample[1] = 0x81;
    partyLineSample[128] = 0x80;
    partyLineSample[200] = 0x3C;
    partyLineSample[257] = 0x02;

    // Each row lists name, kind, factory, size, defaults, sample, allMarked and anyMarked, in the
    // order of ClassCase. A new row needs a sample that differs from its defaults and has zeros
    // wherever the class encodes zeros.
    return {
        {"port", ItemKind::Port, [] { return std::make_unique<CPort>(); }, 8,
         {0x06, 1, 1, 1, 0, 0, 0, 0}, {0x0D, 3, 2, 9, 0, 136, 0, 0},
         All<CPort>([](const CPort& p) {
             // A fixed mask of four scroll bits works here because allMarked is only checked while
             // every right is held.
             return p.scrollChanged == 0x0F && p.ifbPriorityChanged && p.trunkIfbPriorityChanged &&
                    p.trunkPriorityChanged && p.listenDestinationChanged;
         }),
         Any<CPort>([](const CPort& p) {
             return p.scrollChanged || p.ifbPriorityChanged || p.trunkIfbPriorityChanged ||
                    p.trunkPriorityChanged || p.listenDestinationChanged;
         })},
        {"party line", ItemKind::PartyLine, [] { return std::make_unique<CPartyLine>(); }, 261,
         Join({{0x06}, Bytes(260, 0)}), partyLineSample,
         All<CPartyLine>([](const CPartyLine& l) {
             // Every possible member must be marked, not just the ones set in the record: an edit
             // replaces the whole member list, including those it leaves out.
             return l.scrollChanged == 0x07 && l.memberChanged.GetCount() == CPartyLine::kMaxMembers &&
                    l.localTallyChanged && l.trunkTallyChanged;
         }),
         Any<CPartyLine>([](const CPartyLine& l) {
             return l.scrollChanged || l.memberChanged.GetCount() || l.localTallyChanged || l.trunkTallyChanged;
         })},
        {"crosspoint gains", ItemKind::CrosspointGains,
         [&icom] { return std::make_unique<CPortVolumeArray>(icom.numPorts, kLevel); }, ports, Bytes(ports, kLevel),
         Pattern(ports, 1), All<CPortVolumeArray>([](const CPortVolumeArray& v) {
             // Ports are counted from 1 up to and including GetSize(). One unmarked level is
             // enough to fail the check.
             for (int i = 1; i <= v.GetSize(); ++i)
                 if (!v.IsLevelChanged(i))
                     return false;
             return true;
         }),
         Any<CPortVolumeArray>([](const CPortVolumeArray& v) {
             for (int i = 1; i <= v.GetSize(); ++i)
                 if (v.IsLevelChanged(i))
                     return true;
             return false;
         })},
        {"keypanel password", ItemKind::KeypanelPasswords, [] { return std::make_unique<CKPPassword>(); }, 34,
         Bytes(34, 0), PasswordRecord(32, "13579"), ModifiedOnly(), ModifiedOnly()},
        {"DALVEX password", ItemKind::DalvexPasswords, [] { return std::make_unique<CDalvexPassword>(); }, 22,
         Bytes(22, 0), PasswordRecord(20, "ab12"), ModifiedOnly(), ModifiedOnly()},
        {"programmed listen source", ItemKind::PGMListenSources, [] { return std::make_unique<CPgmLstnSrc>(); }, 8,
         {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {0, 17, 0, 0, 0, 0, 0, 0},
         All<CPgmLstnSrc>([](const CPgmLstnSrc& s) { return s.sourceChanged != 0; }),
         Any<CPgmLstnSrc>([](const CPgmLstnSrc& s) { return s.sourceChanged != 0; })},
        {"VOX settings", ItemKind::VoxSettings, [] { return std::make_unique<CVoxSettings>(); }, 4,
         {195, 5, 0, 0}, {200, 0x85, 0, 0},
         All<CVoxSettings>([](const CVoxSettings& v) {
             // Three marks for two bytes: the second byte carries both the hold time and, in its
             // top bit, the enabled flag.
             return v.thresholdChanged && v.holdTimeChanged && v.enabledChanged;
         }),
         Any<CVoxSettings>([](const CVoxSettings& v) {
             return v.thresholdChanged || v.holdTimeChanged || v.enabledChanged;
         })},
        {"IFB", ItemKind::IFB, [] { return std::make_unique<CIFB>(uint16_t(0)); }, 14, Join({{0x07}, Bytes(13, 0)}),
         {0x05, 0x11, 0x00, 0x20, 0x00, 0x05, 0x00, 0x88, 0x00, 0x07, 0x00, 0x09, 0x00, 0x00},
         ScrollAll(ItemKind::IFB), ScrollAny()},
        {"IFB special list", ItemKind::IFBSpecialList, [] { return std::make_unique<CIFBSpecialList>(); }, 73,
         Join({{0x07}, Bytes(72, 0)}), WithZeros(Pattern(73, 4), 65, 8), ScrollAll(ItemKind::IFBSpecialList),
         ScrollAny()},
        {"ISO", ItemKind::ISO, [] { return std::make_unique<CISO>(); }, 8, Join({{0x07}, Bytes(7, 0)}),
         {0x05, 0x80, 0x00, 0x11, 0, 0, 0, 0}, ScrollAll(ItemKind::ISO), ScrollAny()},
        {"GPI output", ItemKind::GPIOutput, [] { return std::make_unique<CRelay>(); }, 9, Join({{0x07}, Bytes(8, 0)}),
         {0x03, 0xFF, 0xFF, 0x00, 0x22, 0, 0, 0, 0}, ScrollAll(ItemKind::GPIOutput), ScrollAny()},
        {"special list", ItemKind::SpecialList, [] { return std::make_unique<CSpecialList>(); }, 133,
         Join({{0x06}, Bytes(132, 0)}), WithZeros(Pattern(133, 7), 129, 4), ScrollAll(ItemKind::SpecialList),
         ScrollAny()},
        {"UPL resource", ItemKind::UPLResource, [] { return std::make_unique<CUPLResource>(); }, 5,
         Join({{0x07}, Bytes(4, 0)}), {0x02, 0, 0, 0, 0}, ScrollAll(ItemKind::UPLResource), ScrollAny()},
        {"assignment group", ItemKind::AssignmentGroup, [] { return std::make_unique<CAsgnGroup>(); }, 811,
         Join({{0x07}, Bytes(810, 0)}),
         Join({{0x03, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00, 0x02, 0x00, 0x07, 0x00}, Bytes(800, 0)}),
         ScrollAll(ItemKind::AssignmentGroup), ScrollAny()},
        {"GPI input", ItemKind::GPIInput, [] { return std::make_unique<CDigitalInput>(); }, 10, Bytes(10, 0),
         {0x00, 0x10, 0x00, 0x40, 0x00, 0x02, 0, 0, 0, 0}, ModifiedOnly(), ModifiedOnly()},
        {"DIM table", ItemKind::InterPanelDim, [] { return std::make_unique<CDimTable>(); }, 142,
         Join({Bytes(128, 0), Bytes(8, ' '), {0x00, 0x0C}, Bytes(4, 0)}), WithZeros(Pattern(142, 10), 136, 6),
         ModifiedOnly(), ModifiedOnly()},
        {"special list function", ItemKind::SpecialListFunction, [] { return std::make_unique<CSLFunction>(); }, 22,
         Join({{0x00, 0x04}, Repeat(emptyKey, 4), Bytes(4, 0)}),
         Join({{0x00, 0x04}, {0x04, 0x00, 0x01, 0x00}, emptyKey, {0x04, 0x00, 0x60, 0x00}, emptyKey, Bytes(4, 0)}),
         ModifiedOnly(), ModifiedOnly()},
        {"UPL statement", ItemKind::UPLStatement, [] { return std::make_unique<CUPLStatement>(); }, 64,
         Join({{0x01}, Bytes(31, 0), Bytes(32, ' ')}), WithZeros(Pattern(64, 12), 26, 6), ModifiedOnly(),
         ModifiedOnly()},
        {"trims", ItemKind::InputOutputGains, [&icom] { return std::make_unique<CTrim>(icom); }, 2,
         {icom.unityInputTrim, icom.unityOutputTrim}, {160, 200}, ModifiedOnly(), ModifiedOnly()},
        {"forces and inhibits", ItemKind::ForcesInhibits,
         [&icom] { return std::make_unique<CXptFIMap>(icom.numPorts); }, 260, Bytes(260, 0), Join({{0x05}, Bytes(15, 0), {0x80}, Bytes(111, 0), {0x0A, 0x00, 0x01}, Bytes(129, 0)}),
         ModifiedOnly(), ModifiedOnly()},
        {"screen saver", ItemKind::KeypanelScreenSaver, [] { return std::make_unique<CKPScreenSaver>(); }, 84,
         Join({{2, 40}, Bytes(80, ' '), {0, 0}}), Join({{2, 40}, Pattern(80, 14), {0, 0}}), ModifiedOnly(),
         ModifiedOnly()},
        {"DMT-102", ItemKind::DMT102, [] { return std::make_unique<CDMT102>(); }, 416,
         Join({{1}, Repeat(Join({{0}, Repeat(dmtPage, 4)}), 3), Bytes(4, 0)}),
         Join({{1, 3, 0x05, 0x00}, Repeat({0xFF, 0xFF}, 15), {0, 0}, Repeat(dmtPage, 3), {1, 0x40, 0x00},
               Repeat({0xFF, 0xFF}, 15), {0, 0}, Repeat(dmtPage, 3), {2}, Repeat(dmtPage, 4), {0x05, 0, 0, 0}}),
         ModifiedOnly(), ModifiedOnly()},
        {"RWS-32", ItemKind::RWS32, [] { return std::make_unique<CRWS32>(); }, 1108,
         Join({{8, 8, 4, 16, 0, 255, 255, 255, 0, 255, 255, 255}, Repeat(panelPage, 16), Bytes(8, 0)}),
         Join({{8, 8, 4, 16, 3, 1, 255, 255, 2, 255, 255, 7}, {0, 0, 5, 0}, Repeat(emptyKey, 15), {0x81, 0, 1, 0},
               Repeat(panelPage, 15), Bytes(8, 0)}),
         ModifiedOnly(), ModifiedOnly()},
        {"MFL-32", ItemKind::MFL32, [] { return std::make_unique<CMFL32>(); }, 1108,
         Join({{8, 8, 4, 16, 0, 255, 255, 255, 0, 255, 255, 255}, Repeat(panelPage, 16), Bytes(8, 0)}),
         Join({{8, 8, 4, 16, 7, 0, 1, 2, 3, 4, 5, 6}, Repeat(panelPage, 15), {2, 0, 9, 0}, Repeat(emptyKey, 15),
               {0x00, 0x80, 1, 0}, Bytes(8, 0)}),
         ModifiedOnly(), ModifiedOnly()},
        {"PXB-16", ItemKind::PXB16, [] { return std::make_unique<CPXB16>(); }, 8, Bytes(8, 0),
         Bytes{0x01, 0x37, 0x5C, 0x81, 0xA6, 0, 0, 0}, ModifiedOnly(), ModifiedOnly()},
    };
}

// Makes item kItem of the kind unusable for the user.
void RestrictTheItem(FakeRights& rights, int kind)
{
    // The way goes from kind to restriction table to edit right. A negative right means that no
    // right governs the table, which leads to the last branch.
    int table = ResourceTypeToRestrictionTable(kind);
    if (kind == ItemKind::PGMListenSources)
        table = 0; // its items are the ports
    const int right = EditRightOfTable(table);
    if (right >= 0)
        rights.RestrictItem(right, kItem);
    else
        rights.loaded = false; // the only state that restricts items of no table
}

} // namespace

TEST(DataObjectRecords, SizeDefaultsAndRoundTrip)
{
    // Declared before the loop so that it outlives the rows, whose factories refer to it.
    const CIntercom icom = TestIntercom();
    for (const ClassCase& c : Cases(icom)) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CIcomObject> object = c.make();
        EXPECT_EQ(object->RecordSize(0, icom), c.size);
        EXPECT_EQ(Encoded(*object, icom), c.defaults);
        // An assertion and not an expectation, because the steps below cut the sample by length. A
        // sample of the wrong size ends the whole test, not just this row.
        ASSERT_EQ(c.sample.size(), c.size);
        // With a sample equal to the defaults, a Decode that stored nothing would still pass the
        // round trip.
        ASSERT_NE(c.sample, c.defaults);
        // The sixth argument tells a load from an edit: 0 here is the setup's own data and leaves
        // no marks, while the tests of edits pass 1.
        EXPECT_EQ(object->Decode(c.sample, 0, c.kind, kItem, 0, 0, icom), 1);
        EXPECT_EQ(Encoded(*object, icom), c.sample);
        EXPECT_FALSE(c.anyMarked(*object)) << "a setup's own data marks nothing";

        // A short record changes nothing; a short buffer receives nothing.
        // The VOX record is three bytes of its four-byte block. Gains and
        // special-list functions take what a short record holds.
        const size_t shortest = c.kind == ItemKind::VoxSettings ? CVoxSettings::kRecordSize : c.size;
        // These two classes accept a record that is one byte short and return 1, so the check for
        // unchanged defaults further down has to leave them out.
        const bool readsWhatIsThere =
            c.kind == ItemKind::CrosspointGains || c.kind == ItemKind::SpecialListFunction;
        // A new object is needed, since the first one already holds the sample and could not show
        // whether a short record changed anything.
        std::unique_ptr<CIcomObject> fresh = c.make();
        EXPECT_EQ(fresh->Decode(std::span(c.sample).first(shortest - 1), 0, c.kind, kItem, 0, 0, icom),
                  readsWhatIsThere ? 1 : kDecodeShortRecord);
        if (!readsWhatIsThere) {
            EXPECT_EQ(Encoded(*fresh, icom), c.defaults);
        }
        // Filled with 0x5A so that a partial write before Encode returns false would show up. A
        // buffer of zeros would hide the many zero bytes these records contain.
        Bytes small(shortest - 1, 0x5A);
        EXPECT_FALSE(fresh->Encode(small, 0, 0, icom));
        EXPECT_EQ(small, Bytes(shortest - 1, 0x5A));
    }
}

TEST(DataObjectRecords, EditMarksEveryStoredFieldEvenWhenEqual)
{
    const CIntercom icom = TestIntercom();
    FakeRights rights; // every right held
    for (const ClassCase& c : Cases(icom)) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CIcomObject> object = c.make();
        // An edit that carries the very values the object already holds. The marks record that a
        // field was edited, not that its value differs.
        EXPECT_EQ(object->Decode(c.defaults, 0, c.kind, kItem, 0, 1, icom), 1);
        EXPECT_EQ(Encoded(*object, icom), c.defaults);
        EXPECT_TRUE(c.allMarked(*object));

        // The second pass uses values that do differ, so the marks are shown to appear in both
        // cases and the new values to be stored.
        std::unique_ptr<CIcomObject> changed = c.make();
        changed->Decode(c.sample, 0, c.kind, kItem, 0, 1, icom);
        EXPECT_EQ(Encoded(*changed, icom), c.sample);
        EXPECT_TRUE(c.allMarked(*changed));

        // Cleared changes leave the values.
        changed->ClearChanges();
        // ClearChanges has to reset the field marks and scroll changes along with the object's own
        // modified state, since anyMarked looks at each of them.
        EXPECT_FALSE(c.anyMarked(*changed));
        EXPECT_EQ(Encoded(*changed, icom), c.sample);
    }
}

TEST(DataObjectRecords, RestrictedItemRefusesEdits)
{
    const CIntercom icom = TestIntercom();
    for (const ClassCase& c : Cases(icom)) {
        SCOPED_TRACE(c.name);
        // Created anew for each row, so that a restricted item or the cleared loaded flag does not
        // carry over into the next class.
        FakeRights rights;
        RestrictTheItem(rights, c.kind);
        std::unique_ptr<CIcomObject> object = c.make();
        // Refusal is reported as 0, which differs from kDecodeShortRecord: the record was long
        // enough, but the user may not change the item.
        EXPECT_EQ(object->Decode(c.sample, 0, c.kind, kItem, 0, 1, icom), 0);
        EXPECT_EQ(Encoded(*object, icom), c.defaults);
        EXPECT_FALSE(c.anyMarked(*object));
        EXPECT_EQ(object->TestFlags(0xFF), 0) << "the status byte is untouched";
    }
}

TEST(DataObjectRecords, KeptRecordsTakeEditsOnlyUnderEveryRightOfTheirParts)
{
    // Without one right that governs a part of the record, the record stays
    // whole; the scroll byte still follows the scroll rights.
    const CIntercom icom = TestIntercom();
    // withheld names the one right to take away; null leaves every right held.
    struct Case { const char* name; int kind; std::function<std::unique_ptr<CIcomObject>()> make; const char* withheld; };
    const Case cases[] = {
        {"UPL resource: only its scroll byte is ever edited", ItemKind::UPLResource,
         [] { return std::make_unique<CUPLResource>(); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        if (c.withheld)
            rights.Withhold(c.withheld);
        std::unique_ptr<CIcomObject> object = c.make();
        // Taken before the edit, as the baseline from which the expected record is built.
        const Bytes before = Encoded(*object, icom);
        // Bytes 1 to 4 become 77, 114, 151 and 188, none of which may be stored. Byte 0 is then
        // set to zero, which clears the scroll flags that the default 0x07 has set.
        Bytes record = Pattern(before.size(), 40);
        record[0] = 0x00;
        // The result is 1 although only the scroll byte is taken, so the return value alone does
        // not say that the whole record was stored.
        EXPECT_EQ(object->Decode(record, 0, c.kind, kItem, 0, 1, icom), 1);
        Bytes expected = before;
        // The pointer form of the cast gives null for a class without scroll flags, which selects
        // the other branch instead of throwing.
        const auto* scrollable = dynamic_cast<const CScrollableIcomObject*>(object.get());
        if (scrollable) {
            expected[0] = 0x00; // every scroll flag may be changed
            EXPECT_EQ(scrollable->scrollChanged, 0x07);
            EXPECT_NE(object->IsModified(1), 0);
        } else {
            EXPECT_EQ(object->IsModified(1), 0);
        }
        EXPECT_EQ(Encoded(*object, icom), expected);
    }
}

// Starts from the default flags 0x07. The program flag is cleared first, leaving its change
// pending; the edit may then touch only the local flag. Its change must be added to the pending
// one, because overwriting would lose the program change.
TEST(DataObjectRecords, ScrollEditsAddToPendingScrollChanges)
{
    const CIntercom icom = TestIntercom();
    FakeRights rights;
    rights.Withhold("IFB.Trunk.Scroll");
    rights.Withhold("IFB.MEROedit.Scroll");
    CIFB ifb;
    ifb.SetProgramScrollFlag(0, 1);
    ifb.Decode(Join({{0x02}, Bytes(13, 0)}), 0, ItemKind::IFB, kItem, 0, 1, icom);
    EXPECT_EQ(ifb.scrollFlags, 0x02) << "local taken (cleared), trunk kept, program kept cleared";
    EXPECT_EQ(ifb.scrollChanged, CScrollableIcomObject::kProgramScroll | CScrollableIcomObject::kLocalScroll);
    Bytes out(CIFB::kRecordSize);
    // Encoding with 1 as third argument also settles the pending changes, as the next two checks
    // show. The table tests' Encode call passes 0 there.
    ifb.Encode(out, 0, 1, icom);
    EXPECT_EQ(ifb.scrollChanged, 0);
    EXPECT_EQ(ifb.IsModified(0), 0);
}

TEST(DataObjectRecords, VoxNeedsTheIntercomsVoxSupport)
{
    CIntercom icom; // no capability 83
    CVoxSettings vox;
    // A plain load, not an edit, yet it is refused with 0: the capability is checked apart from
    // the user's rights. The defaults 195 and disabled stay.
    EXPECT_EQ(vox.Decode(Bytes{200, 0x85, 0, 0}, 0, ItemKind::VoxSettings, 1, 0, 0, icom), 0);
    EXPECT_EQ(vox.threshold, 195);
    EXPECT_EQ(vox.enabled, 0);

    icom.SetCapability(83, true);
    EXPECT_EQ(vox.Decode(Bytes{200, 0x85, 0, 0}, 0, ItemKind::VoxSettings, 1, 0, 0, icom), 1);
    EXPECT_EQ(vox.threshold, 200);
    // 0x85 splits into the top bit 0x80, enabled, and the remainder 5, the hold time.
    EXPECT_EQ(vox.holdTime, 5) << "0x85: enabled, 0.5 s";
    EXPECT_EQ(vox.enabled, 1);

    FakeRights rights;
    // The intercom supports VOX by now, so the refusal below can only come from this withheld
    // right.
    rights.Withhold("KP.Vox.Settings");
    CVoxSettings edited;
    EXPECT_EQ(edited.Decode(Bytes{210, 0x10, 0, 0}, 0, ItemKind::VoxSettings, 1, 0, 1, icom), 0);
    EXPECT_EQ(edited.threshold, 195);
    EXPECT_EQ(edited.IsModified(0), 0);

    // Constructed first and assigned afterwards, so that the assignment operator is used;
    // initialising it from vox would call the copy constructor instead.
    CVoxSettings copy;
    copy = vox;
    EXPECT_EQ(copy.threshold, 200);
    EXPECT_EQ(copy.enabled, 1);
}

TEST(DataObjectRecords, SpecialListFunctionSizeFollowsTheIntercom)
{
    CIntercom icom;
    icom.numSLFunctions = 6;
    CSLFunction function;
    // Two bytes of count, six slots of 4 bytes and 4 closing bytes make 30. The table's row has 22
    // bytes, which fits four slots: 2 + 16 + 4.
    EXPECT_EQ(function.RecordSize(0, icom), 30u);
    // Four slots behind the count, zeros where the fifth and sixth would be.
    const Bytes record = Join({{0x00, 0x04}, {0x04, 0x00, 0x01, 0x00}, Repeat({0x04, 0x00, 0x02, 0x00}, 3),
                               Bytes(12, 0)});
    // A single byte does not even hold the two-byte count, so here the class does report a short
    // record, although it accepts one that merely ends early.
    EXPECT_EQ(function.Decode(std::span(record).first(1), 0, ItemKind::SpecialListFunction, 1, 0, 0, icom),
              kDecodeShortRecord);
    EXPECT_EQ(function.Decode(record, 0, ItemKind::SpecialListFunction, 1, 0, 0, icom), 1);
    // The last 12 zeros are the two absent slots, 8 bytes, and the 4 closing bytes. Encode must
    // write them all, so the record keeps the intercom's size and not that of the four slots
    // present.
    EXPECT_EQ(Encoded(function, icom), record);
}
