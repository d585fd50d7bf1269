// The force and inhibit map of one port: its operations, its record, and a
// paste under the user's rights.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "icom/ItemKind.h"
#include "resources/XptFIMap.h"
#include "icom/Intercom.h"

namespace {

// Checks a map that keeps a forced, an inhibited and a changed bit for each element, numbered from
// 1. Records are built bit by bit with SetRecordBit, sent through Decode and Encode, and compared
// with the sets. The last argument of the setters and the sixth of Decode separate the intercom's
// own values (0), which leave no marks, from the user's changes (1), which do. A paste also
// depends on the FakeRights object alive at that moment. Throughout, no element may be forced and
// inhibited at once, and a refused record must leave the map as it was.
constexpr int kPorts = 136;

// Counts the marked elements, which is separate from the modified state; the tests check that the
// two agree.
int ChangedCount(const CXptFIMap& map) { return map.changed.GetCount(); }

// Element n of a record half.
void SetRecordBit(Bytes& record, size_t half, int element)
{
    // half is a byte offset, 0 for forces and 128 for inhibits. Element 10 gives 9 / 8 = 1 and 9 %
    // 8 = 1, so it is bit 0x02 of the second byte in that half.
    record[half + size_t((element - 1) / 8)] |= uint8_t(1u << ((element - 1) % 8));
}

} // namespace

TEST(XptFIMap, RecordOf136Elements)
{
    CXptFIMap map(kPorts);
    map.SetForced(1, 0);
    map.SetForced(136, 0);
    map.SetInhibited(2, 0);
    map.SetInhibited(135, 0);
    // The expected bytes are built without the map's own code, so an error in Encode cannot hide
    // in both sides of the comparison.
    Bytes expected(CXptFIMap::kRecordSize, 0);
    SetRecordBit(expected, 0, 1);
    SetRecordBit(expected, 0, 136);
    SetRecordBit(expected, 128, 2);
    SetRecordBit(expected, 128, 135);
    EXPECT_EQ(Encoded(map), expected);
    EXPECT_EQ(expected[16], 0x80) << "element 136 is the top bit of byte 16";

    CXptFIMap back(kPorts);
    EXPECT_EQ(back.Decode(expected, 0, ItemKind::ForcesInhibits, 5, 0, 0, CIntercom()), 1);
    EXPECT_TRUE(back.IsForced(136));
    EXPECT_TRUE(back.IsInhibited(135));
    EXPECT_EQ(Encoded(back), expected);
    EXPECT_EQ(back.IsModified(0), 0);
    EXPECT_EQ(ChangedCount(back), 0);
}

TEST(XptFIMap, DecodeKeepsTheMapsOwnShape)
{
    // The first two lists are the bits put into the record, the last two what the map should hold
    // afterwards.
    struct Case { const char* name; std::vector<int> forced, inhibited; std::vector<int> isForced, isInhibited; };
    // Element 1024 is the last bit of a 128-byte half. It is valid in the record but lies beyond a
    // map of 136 elements, so it must be dropped without a write outside the sets.
    const Case cases[] = {
        {"both bits of one element: forced wins", {7}, {7}, {7}, {}},
        {"bits beyond the map are ignored", {137, 1024}, {200}, {}, {}},
        {"plain", {3}, {4}, {3}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes record(CXptFIMap::kRecordSize, 0);
        for (int e : c.forced)
            SetRecordBit(record, 0, e);
        for (int e : c.inhibited)
            SetRecordBit(record, 128, e);
        record[259] = 0xFF; // the reserved bytes are not read
        CXptFIMap map(kPorts);
        ASSERT_EQ(map.Decode(record, 0, ItemKind::ForcesInhibits, 1, 0, 0, CIntercom()), 1);
        // The counts prove that nothing else was set; the loops below only confirm the expected
        // elements.
        EXPECT_EQ(map.forced.GetCount(), int(c.isForced.size()));
        EXPECT_EQ(map.inhibited.GetCount(), int(c.isInhibited.size()));
        for (int e : c.isForced)
            EXPECT_TRUE(map.IsForced(e));
        for (int e : c.isInhibited)
            EXPECT_TRUE(map.IsInhibited(e));
        for (int e = 1; e <= kPorts; ++e)
            EXPECT_FALSE(map.IsForced(e) && map.IsInhibited(e)) << e;
    }
}

TEST(XptFIMap, Operations)
{
    CXptFIMap map(kPorts);
    map.SetInhibited(5, 0);
    EXPECT_EQ(map.IsModified(0), 0) << "the intercom's values mark nothing";

    // Forcing an inhibited element also lifts the inhibit, which keeps the two sets apart.
    map.SetForced(5, 1);
    EXPECT_TRUE(map.IsForced(5));
    EXPECT_FALSE(map.IsInhibited(5));
    EXPECT_TRUE(map.IsChanged(5));
    EXPECT_NE(map.IsModified(0), 0);

    CXptFIMap quiet(kPorts);
    quiet.SetForced(9, 0);
    // Only a real change is marked. The element is forced already, so this call has no effect.
    quiet.SetForced(9, 1);
    EXPECT_FALSE(quiet.IsChanged(9)) << "already forced";
    EXPECT_EQ(quiet.IsModified(0), 0);
    quiet.Release(10, 1);
    EXPECT_FALSE(quiet.IsChanged(10)) << "neither forced nor inhibited";
    EXPECT_EQ(quiet.IsModified(0), 0);
    quiet.Release(9, 1);
    EXPECT_FALSE(quiet.IsForced(9));
    EXPECT_TRUE(quiet.IsChanged(9));

    // Outside the map nothing is touched.
    for (int element : {0, -1, kPorts + 1, 5000}) {
        SCOPED_TRACE(element);
        // A new map for each number, so a stray mark is traced to the element that caused it.
        CXptFIMap small(kPorts);
        small.SetForced(element, 1);
        small.SetInhibited(element, 1);
        small.MarkChanged(element);
        EXPECT_FALSE(small.IsForced(element));
        EXPECT_EQ(small.IsModified(0), 0);
        EXPECT_EQ(ChangedCount(small), 0);
    }

    // The modified status goes with the last changed element.
    map.SetInhibited(6, 1);
    // Element 5 is still marked from the start of the test and 6 was marked just now. Clearing one
    // must not drop the modified state while the other remains.
    map.ClearChanged(5);
    EXPECT_NE(map.IsModified(0), 0);
    map.ClearChanged(6);
    EXPECT_EQ(map.IsModified(0), 0);

    map.SetForced(7, 1);
    Bytes out(CXptFIMap::kRecordSize);
    // The third argument clears the marks once the record is written. The settings themselves
    // stay.
    EXPECT_TRUE(map.Encode(out, 0, 1, CIntercom()));
    EXPECT_EQ(ChangedCount(map), 0);
    EXPECT_EQ(map.IsModified(0), 0);
    EXPECT_TRUE(map.IsForced(7));
}

TEST(XptFIMap, CopyTakesTheSetsAndTheModifiedState)
{
    CXptFIMap source(kPorts);
    source.SetForced(3, 1);
    // The different size shows that assignment takes over the source's size and not just the bits
    // that fit.
    CXptFIMap copy(10);
    copy = source;
    EXPECT_EQ(copy.GetSize(), kPorts);
    EXPECT_TRUE(copy.IsForced(3));
    EXPECT_TRUE(copy.IsChanged(3));
    EXPECT_NE(copy.IsModified(0), 0);

    CXptFIMap clean(kPorts);
    copy = clean;
    EXPECT_EQ(copy.IsModified(0), 0);
    EXPECT_FALSE(copy.IsForced(3));

    // Assigning a map to itself must not empty the sets before they are copied.
    source = static_cast<const CXptFIMap&>(source);
    EXPECT_TRUE(source.IsForced(3));
}

TEST(XptFIMap, PasteUnderTheUsersRights)
{
    Bytes record(CXptFIMap::kRecordSize, 0);
    SetRecordBit(record, 0, 1);  // force 1
    SetRecordBit(record, 128, 2); // inhibit 2
    struct Case {
        const char* name;
        void (*setup)(FakeRights&);
        int result;
        bool forced1, inhibited2, forced3; // after the paste
        int changed;
        bool modified;
    };
    // The map belongs to port 4 and starts with element 3 forced. An accepted paste replaces all
    // permitted elements, so 3 is released because the record does not name it. Restricting port 1
    // protects one element and leaves 135 marked; restricting port 4 refuses the whole map.
    const Case cases[] = {
        {"every port allowed: all elements marked, equal or not", [](FakeRights&) {}, 1, true, true, false, kPorts,
         true},
        {"without the right nothing changes", [](FakeRights& r) { r.Withhold("Port.XPT.Force.Inhibit"); }, 0, false,
         false, true, 0, false},
        {"port 1 restricted: its element stays", [](FakeRights& r) { r.RestrictItem(0, 1); }, 1, false, true, false,
         kPorts - 1, true},
        {"the map of a port the user may not use", [](FakeRights& r) { r.RestrictItem(0, 4); }, 0, false, false,
         true, 0, false},
        {"no profile loaded: no port allowed", [](FakeRights& r) { r.loaded = false; }, 0, false, false, true, 0,
         false},
        {"restrictions off", [](FakeRights& r) { r.enabled = false; }, 1, true, true, false, kPorts, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        c.setup(rights);
        CXptFIMap map(kPorts);
        // Set as the intercom's value, so that marks counted afterwards come from the paste alone.
        map.SetForced(3, 0);
        EXPECT_EQ(map.Decode(record, 0, ItemKind::ForcesInhibits, 4, 0, 1, CIntercom()), c.result);
        EXPECT_EQ(map.IsForced(1), c.forced1);
        EXPECT_EQ(map.IsInhibited(2), c.inhibited2);
        EXPECT_EQ(map.IsForced(3), c.forced3);
        EXPECT_EQ(ChangedCount(map), c.changed);
        EXPECT_EQ(map.IsModified(0) != 0, c.modified);
    }
}

TEST(XptFIMap, MalformedRecordsChangeNothing)
{
    CXptFIMap map(kPorts);
    // The single mark must survive every refusal, which is why the loop expects a count of 1.
    map.SetForced(4, 1);
    const Bytes before = Encoded(map);
    // With all bits set, even one byte taken from a short record would alter the map.
    Bytes full(CXptFIMap::kRecordSize, 0xFF);
    // The lengths 128 and 256 end exactly after the first and the second half. Both sets are
    // complete at 256, yet the record is still refused, since the reserved bytes are missing.
    for (size_t size : {size_t(0), size_t(1), size_t(128), size_t(256), CXptFIMap::kRecordSize - 1}) {
        SCOPED_TRACE(size);
        const Bytes shortRecord(full.begin(), full.begin() + std::ptrdiff_t(size));
        EXPECT_EQ(map.Decode(shortRecord, 0, ItemKind::ForcesInhibits, 1, 0, 0, CIntercom()), kDecodeShortRecord);
        EXPECT_EQ(map.Decode(shortRecord, 0, ItemKind::ForcesInhibits, 1, 0, 1, CIntercom()), kDecodeShortRecord);
        EXPECT_EQ(Encoded(map), before);
        EXPECT_EQ(ChangedCount(map), 1);
    }
    Bytes small(CXptFIMap::kRecordSize - 1, 0x5A);
    EXPECT_FALSE(map.Encode(small, 0, 0, CIntercom()));
    EXPECT_EQ(small, Bytes(CXptFIMap::kRecordSize - 1, 0x5A));

    // A map without elements reads any record as nothing.
    CXptFIMap empty;
    EXPECT_EQ(empty.Decode(full, 0, ItemKind::ForcesInhibits, 1, 0, 0, CIntercom()), 1);
    // Encoding needs no elements: the record has its full size and contains only zeros.
    EXPECT_EQ(Encoded(empty), Bytes(CXptFIMap::kRecordSize, 0));
}

TEST(XptFIMap, RandomRecordsStayInsideTheirBytes)
{
    std::mt19937 random(34);
    FakeRights rights;
    // The restriction stays in force for all rounds but can only affect those that decode as an
    // edit.
    rights.RestrictItem(0, 2);
    for (int round = 0; round < 2000; ++round) {
        // Odd rounds use 136 elements and even rounds 1024, the most a 128-byte half can hold, so
        // the last byte of each half is used as well.
        CXptFIMap map(round % 2 ? kPorts : 1024);
        map.SetInhibited(2, 0);
        const Bytes before = Encoded(map);
        // Lengths range from 0 to 19 bytes more than a record, so both refused and accepted input
        // occurs.
        Bytes record(random() % (CXptFIMap::kRecordSize + 20));
        for (uint8_t& b : record)
            b = uint8_t(random());
        // Every third round is an edit; the others store the bytes as the intercom's data.
        const int result = map.Decode(record, 0, ItemKind::ForcesInhibits, 1, 0, round % 3 == 0, CIntercom());
        if (result != 1) {
            EXPECT_EQ(Encoded(map), before) << "round " << round;
            continue;
        }
        for (int e = 1; e <= map.GetSize(); ++e)
            ASSERT_FALSE(map.IsForced(e) && map.IsInhibited(e)) << "round " << round << " element " << e;
        // Only edits respect the restriction. In the other rounds the random bytes may change
        // element 2 freely.
        if (round % 3 == 0) {
            EXPECT_TRUE(map.IsInhibited(2)) << "a restricted port keeps its setting";
        }
    }
}
