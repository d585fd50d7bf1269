// Special lists and their functions: records, the one-list rule and edits
// under the user's rights.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "icom/ItemKind.h"
#include "resources/SLFunction.h"
#include "resources/SpecialList.h"
#include "icom/Intercom.h"

namespace {

// The four bytes a slot without an assignment encodes to. A new function writes them, and a paste
// of them must read back as KeyAssn::Empty().
const Bytes kEmptySlot{0x06, 0x00, 0x01, 0x00};

// Joins the given number of copies of part; zero times gives an empty result.
Bytes Repeat(const Bytes& part, int times)
{
    Bytes r;
    for (int i = 0; i < times; ++i)
        r.insert(r.end(), part.begin(), part.end());
    return r;
}

// Builds a list record by hand, so that the tests do not lean on Encode for their input. Port p
// goes to byte 1 + (p - 1) / 8, bit (p - 1) % 8: port 10 is bit 1 (0x02) of byte 2. Ports must lie
// in 1 to 1024, since port 0 would give a negative shift and port 1025 lands behind the member
// bytes.
Bytes ListRecord(uint8_t scroll, std::initializer_list<int> ports)
{
    Bytes r(CSpecialList::kRecordSize, 0);
    r[0] = scroll;
    for (int p : ports)
        r[size_t(1 + (p - 1) / 8)] |= uint8_t(1u << ((p - 1) % 8));
    return r;
}

// Builds a function record of a big-endian count, the entries and zeros up to size. The count is
// written as given and never compared with the entries, which lets the tests build records whose
// count and length disagree.
Bytes FunctionRecord(uint16_t count, std::initializer_list<Bytes> entries, size_t size)
{
    Bytes r{uint8_t(count >> 8), uint8_t(count)};
    for (const Bytes& e : entries)
        r.insert(r.end(), e.begin(), e.end());
    // Besides padding, this also cuts entries that do not fit, so size must be at least 2 plus the
    // bytes of the entries to keep them whole.
    r.resize(size, 0);
    return r;
}

// The encoded form of KeyAssn{4, number, 0}, with the number high byte first: relay 9 is 04 00 09
// 00.
Bytes Relay(uint16_t number) { return {0x04, uint8_t(number >> 8), uint8_t(number), 0x00}; }

} // namespace

TEST(SpecialList, NewListAndMemberBits)
{
    const CIntercom icom;
    CSpecialList list;
    // A new list is 1 + 128 + 4 = 133 bytes: the scroll byte, which starts as 0x06, one bit for
    // each of 1024 ports, and four reserved bytes.
    EXPECT_EQ(Encoded(list, icom), Join({{0x06}, Bytes(128, 0), Bytes(4, 0)}));

    list.SetMember(1, 1, 0, icom, {});
    list.SetMember(1024, 1, 0, icom, {});
    const Bytes record = Encoded(list, icom);
    EXPECT_EQ(record[1], 0x01) << "port 1 is bit 0 of byte 1";
    EXPECT_EQ(record[128], 0x80) << "port 1024 is bit 7 of byte 128";

    Bytes withReserved = record;
    // Bytes 129 and 132 are the first and last of the reserved four, so the comparison below
    // catches a Decode that keeps either end.
    withReserved[129] = 0xAA;
    withReserved[132] = 0x55;
    CSpecialList back;
    // The argument before icom is 0, so this is not an edit: the members are taken over but no
    // port is marked changed and the list stays unmodified.
    EXPECT_EQ(back.Decode(withReserved, 0, ItemKind::SpecialList, 2, 0, 0, icom), 1);
    EXPECT_EQ(Encoded(back, icom), record) << "reserved bytes are ignored and written as zero";
    EXPECT_TRUE(back.IsMember(1024));
    EXPECT_FALSE(back.IsMemberChanged(1024));
    EXPECT_EQ(back.IsModified(0), 0);
}

TEST(SpecialList, ShortRecordsChangeNothing)
{
    const CIntercom icom;
    CSpecialList list;
    // Adds port 9 with a change mark, so that a failing Decode or Encode which touches the marks
    // is noticed as well as one which touches the data.
    list.SetMember(9, 1, 1, icom, {});
    const Bytes before = Encoded(list, icom);
    // Differs from the list in both the scroll byte and the members, so even a partly applied
    // record would show.
    const Bytes full = ListRecord(0x01, {1, 2, 3});
    // The last size lacks just one reserved byte. Such a record holds every value the list uses
    // and is still refused, with the same result whether or not it is an edit.
    for (size_t size : {size_t(0), size_t(1), size_t(128), CSpecialList::kRecordSize - 1}) {
        for (int asEdit = 0; asEdit < 2; ++asEdit) {
            SCOPED_TRACE(std::to_string(size) + (asEdit ? " as an edit" : ""));
            const Bytes record(full.begin(), full.begin() + std::ptrdiff_t(size));
            EXPECT_EQ(list.Decode(record, 0, ItemKind::SpecialList, 1, 0, asEdit, icom), kDecodeShortRecord);
            EXPECT_EQ(Encoded(list, icom), before);
            EXPECT_EQ(list.membersChanged.GetCount(), 1);
            EXPECT_EQ(list.scrollChanged, 0);
        }
    }
    // The 0x5A filling is there to reveal a partial write: Encode has to check the room before it
    // stores its first byte.
    Bytes small(CSpecialList::kRecordSize - 1, 0x5A);
    // The third argument asks Encode to clear the change marks, which must happen only after a
    // successful write; otherwise the user's change would be lost unsent.
    EXPECT_FALSE(list.Encode(small, 0, 1, icom));
    EXPECT_EQ(small, Bytes(CSpecialList::kRecordSize - 1, 0x5A));
    EXPECT_TRUE(list.IsMemberChanged(9)) << "nothing written, nothing cleared";
}

TEST(SpecialList, OneListPerPort)
{
    // Port 7 is in another list, port 8 in this one already.
    const std::set<int> elsewhere{7};
    // Holds elsewhere by reference, so the set must outlive every SetMember call that is given
    // this test.
    const CSpecialList::OtherListTest inOther = [&elsewhere](int port) { return elsewhere.count(port) > 0; };
    // notify is 1 for a user's edit and 0 for a value from the intercom. changed is what SetMember
    // returns; the marks follow it only when notify is set. refused is the expected addRefused,
    // which counts one-list refusals and not ports out of range.
    struct Case {
        const char* name;
        bool oneListRule;
        int port;
        int add;
        int notify;
        bool member;
        bool changed;
        int refused;
    };
    const Case cases[] = {
        {"user adds a port of another list", true, 7, 1, 1, false, false, 1},
        {"user adds a port already in this list", true, 8, 1, 1, true, false, 0},
        {"user adds a free port", true, 9, 1, 1, true, true, 0},
        {"the intercom's value is never refused", true, 7, 1, 0, true, true, 0},
        {"without the rule", false, 7, 1, 1, true, true, 0},
        {"user removes", true, 8, 0, 1, false, true, 0},
        {"removing a non-member", true, 9, 0, 1, false, false, 0},
        {"port 0", true, 0, 1, 1, false, false, 0},
        {"port 1025", true, 1025, 1, 1, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom;
        // Capability 62 switches the one-list rule on; without it the OtherListTest has no effect
        // on the result.
        icom.SetCapability(62, c.oneListRule);
        CSpecialList list;
        // Puts port 8 in the list without a mark, so that the marks checked below can come only
        // from the call under test.
        list.SetMember(8, 1, 0, icom, inOther);
        const bool result = list.SetMember(c.port, c.add, c.notify, icom, inOther);
        EXPECT_EQ(list.IsMember(c.port), c.member);
        EXPECT_EQ(result, c.changed);
        EXPECT_EQ(list.addRefused, c.refused);
        // For ports 0 and 1025 this also checks that the queries themselves accept a number out of
        // range and answer false.
        EXPECT_EQ(list.IsMemberChanged(c.port), c.changed && c.notify);
        EXPECT_EQ(list.IsModified(0) != 0, c.changed && c.notify);
    }
}

TEST(SpecialList, PasteUnderTheUsersRights)
{
    const CIntercom icom;
    const Bytes record = ListRecord(0x00, {1, 2});
    // result is what Decode returns: 1 if some part of the paste was taken, 0 if nothing was.
    // changed counts the marked ports, which is 1024 for a full paste because equal values are
    // marked too, and 1023 when one port is withheld.
    struct Case {
        const char* name;
        void (*setup)(FakeRights&);
        int result;
        bool port1, port2, port3; // members after the paste (3 was a member before)
        int changed;
        uint8_t scroll;
    };
    // Item kind 18 restricts a port and kind 4 a list; RestrictItem(4, 5) matches the list number
    // 5 given to Decode below. In the trunk scroll row the list starts at 0x06 and the record says
    // 0x00: bit 0x02 needs the withheld right and stays, bit 0x04 is cleared, which leaves 0x02.
    const Case cases[] = {
        {"every right: all ports marked, equal or not", [](FakeRights&) {}, 1, true, true, false, 1024, 0x00},
        {"port 2 not assignable: kept", [](FakeRights& r) { r.RestrictItem(18, 2); }, 1, true, false, false, 1023,
         0x00},
        {"without the membership right only the scroll byte",
         [](FakeRights& r) { r.Withhold("SL.Membership"); }, 1, false, false, true, 0, 0x00},
        {"without the trunk scroll right", [](FakeRights& r) { r.Withhold("SL.Trunk.Scroll"); }, 1, true, true,
         false, 1024, 0x02},
        {"a list the user may not use", [](FakeRights& r) { r.RestrictItem(4, 5); }, 0, false, false, true, 0, 0x06},
        {"no profile loaded", [](FakeRights& r) { r.loaded = false; }, 0, false, false, true, 0, 0x06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rights are not passed to Decode, so this object has to stay alive until the paste is
        // done. Each row gets a new one, so no restriction carries over to the next.
        FakeRights rights;
        c.setup(rights);
        CSpecialList list;
        // Port 3 is absent from the record, so a permitted paste removes it. This shows that a
        // paste replaces the members and does not merely add to them.
        list.SetMember(3, 1, 0, icom, {});
        EXPECT_EQ(list.Decode(record, 0, ItemKind::SpecialList, 5, 0, 1, icom), c.result);
        EXPECT_EQ(list.IsMember(1), c.port1);
        EXPECT_EQ(list.IsMember(2), c.port2);
        EXPECT_EQ(list.IsMember(3), c.port3);
        EXPECT_EQ(list.membersChanged.GetCount(), c.changed);
        EXPECT_EQ(list.scrollFlags, c.scroll);
        // Follows the result and not the count of ports: without the membership right no port is
        // marked, yet the pasted scroll byte makes the list modified.
        EXPECT_EQ(list.IsModified(0) != 0, c.result == 1);
    }

    // A paste refuses nobody by the one-list rule.
    CIntercom oneList;
    oneList.SetCapability(62, true);
    CSpecialList list;
    EXPECT_EQ(list.Decode(record, 0, ItemKind::SpecialList, 5, 0, 1, oneList), 1);
    EXPECT_TRUE(list.IsMember(1));
    EXPECT_EQ(list.addRefused, 0);

    Bytes out(CSpecialList::kRecordSize);
    // Writing with the clear argument set ends the edit: port marks, scroll mark and modified
    // state all go together.
    list.Encode(out, 0, 1, icom);
    EXPECT_EQ(list.membersChanged.GetCount(), 0);
    EXPECT_EQ(list.scrollChanged, 0);
    EXPECT_EQ(list.IsModified(0), 0);
}

TEST(SLFunction, NewFunctionAndCounts)
{
    struct Case { const char* name; uint16_t functions; Bytes record; };
    // The size follows the intercom, 6 + 4 * functions, but the count is capped at the four slots.
    // For six functions that is 2 + 16 bytes of count and slots, then 8 zeros for the two
    // functions without a slot and 4 closing bytes, 30 in all.
    const Case cases[] = {
        {"four functions", 4, Join({{0x00, 0x04}, Repeat(kEmptySlot, 4), Bytes(4, 0)})},
        {"six: the two beyond the slots are zeros", 6, Join({{0x00, 0x04}, Repeat(kEmptySlot, 4), Bytes(12, 0)})},
        {"two: the record has room for two", 2, Join({{0x00, 0x02}, Repeat(kEmptySlot, 2), Bytes(4, 0)})},
        {"none", 0, Join({{0x00, 0x00}, Bytes(4, 0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom;
        icom.numSLFunctions = c.functions;
        CSLFunction function;
        EXPECT_EQ(function.RecordSize(0, icom), 6u + 4u * c.functions);
        EXPECT_EQ(Encoded(function, icom), c.record);
        Bytes small(c.record.size() - 1, 0x5A);
        EXPECT_FALSE(function.Encode(small, 0, 0, icom));
        EXPECT_EQ(small, Bytes(c.record.size() - 1, 0x5A));
    }
}

TEST(SLFunction, DecodeReadsOnlyItsEntries)
{
    CIntercom icom;
    icom.numSLFunctions = 6;
    // In relays, 0 stands for the empty assignment and 90 for a slot that Decode left alone, since
    // each slot is filled with relay 90 first.
    struct Case { const char* name; Bytes record; int result; std::vector<uint16_t> relays; };
    // The entries read are the fewest of the count, the slots and the whole entries that fit
    // behind the count. With 13 bytes, (13 - 2) / 4 = 2 fit, so a count of 6 yields two, and the
    // closing four bytes need not be present. Slots past that number keep their value, while a
    // zero-filled entry within it becomes the empty assignment.
    const Case cases[] = {
        {"count 6: the first four are kept",
         FunctionRecord(6, {Relay(1), Relay(2), Relay(3), Relay(4), Relay(5), Relay(6)}, 30), 1, {1, 2, 3, 4}},
        {"a 22-byte record of four entries on an intercom of six", FunctionRecord(4, {Relay(9)}, 22), 1,
         {9, 0, 0, 0}},
        {"count 2: the other slots stay", FunctionRecord(2, {Relay(7), Relay(8)}, 14), 1, {7, 8, 90, 90}},
        {"count 6 in the 22 bytes of four entries: the first four",
         FunctionRecord(6, {Relay(1), Relay(2), Relay(3), Relay(4)}, 22), 1, {1, 2, 3, 4}},
        {"count 6 in a record with room for two: the two", FunctionRecord(6, {Relay(1), Relay(2), {0x04}}, 13), 1,
         {1, 2, 90, 90}},
        {"count 0xFFFF", FunctionRecord(0xFFFF, {Relay(1)}, 30), 1, {1, 0, 0, 0}},
        {"the count alone", {0x00, 0x04}, 1, {90, 90, 90, 90}},
        {"one byte", {0x00}, kDecodeShortRecord, {90, 90, 90, 90}},
        {"empty", {}, kDecodeShortRecord, {90, 90, 90, 90}},
        {"an invalid entry is the empty assignment", FunctionRecord(1, {{0x04, 0x10, 0x00, 0x00}}, 10), 1,
         {0, 90, 90, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSLFunction function;
        for (int s = 0; s < CSLFunction::kSlots; ++s)
            function.SetAssignment(s, KeyAssn{4, 90, 0}, 0, icom);
        EXPECT_EQ(function.Decode(c.record, 0, ItemKind::SpecialListFunction, 1, 0, 0, icom), c.result);
        for (int s = 0; s < CSLFunction::kSlots; ++s) {
            const KeyAssn& slot = function.slots[size_t(s)];
            const KeyAssn want = c.relays[size_t(s)] == 0 ? KeyAssn::Empty() : KeyAssn{4, c.relays[size_t(s)], 0};
            EXPECT_EQ(slot, want) << s;
        }
        EXPECT_EQ(function.IsModified(0), 0);
    }

    // An intercom with two functions per list keeps two slots of a record
    // of four.
    CIntercom two;
    // The intercom's own number of functions is a further limit: slots 2 and 3 are not read
    // although the record holds them.
    two.numSLFunctions = 2;
    CSLFunction function;
    EXPECT_EQ(function.Decode(FunctionRecord(4, {Relay(1), Relay(2), Relay(3), Relay(4)}, 22), 0,
                              ItemKind::SpecialListFunction, 1, 0, 0, two),
              1);
    EXPECT_EQ(function.slots[1], (KeyAssn{4, 2, 0}));
    EXPECT_EQ(function.slots[2], KeyAssn::Empty());
}

TEST(SLFunction, SetAssignment)
{
    const CIntercom icom;
    CSLFunction function;
    // A new slot is already empty, so setting it to empty is no change and leaves no mark even
    // with notify set.
    EXPECT_FALSE(function.SetAssignment(0, KeyAssn::Empty(), 1, icom)) << "unchanged";
    EXPECT_EQ(function.IsModified(0), 0);
    EXPECT_TRUE(function.SetAssignment(2, KeyAssn{4, 5, 0}, 1, icom));
    EXPECT_TRUE(function.IsSlotChanged(2));
    EXPECT_NE(function.IsModified(0), 0);
    // Relay number 0 is stored as Cleared instead of as given. That still counts as a change, but
    // with notify 0 it is not marked.
    EXPECT_TRUE(function.SetAssignment(1, KeyAssn{4, 0, 0}, 0, icom));
    EXPECT_EQ(function.slots[1], KeyAssn::Cleared()) << "an unusable assignment";
    EXPECT_FALSE(function.IsSlotChanged(1));
    // Slots run from 0 to 3, so -1 and 4 are the nearest numbers outside; they are turned down
    // without touching a slot.
    for (int slot : {-1, 4, 100})
        EXPECT_FALSE(function.SetAssignment(slot, KeyAssn{4, 5, 0}, 1, icom)) << slot;

    Bytes out(function.RecordSize(0, icom));
    function.Encode(out, 0, 1, icom);
    EXPECT_FALSE(function.IsSlotChanged(2));
    EXPECT_EQ(function.IsModified(0), 0);
    // Slot 2 begins at byte 2 + 2 * 4 = 10, behind the two count bytes and slots 0 and 1.
    EXPECT_EQ(Bytes(out.begin() + 10, out.begin() + 14), Relay(5));
}

TEST(SLFunction, PasteUnderTheUsersRights)
{
    const CIntercom icom;
    const Bytes record = FunctionRecord(4, {Relay(3), kEmptySlot, kEmptySlot, Relay(4)}, 22);
    // checkRelays is handed to Decode and decides whether restrictions on single relays count. The
    // right to the list and the relays right are needed in any case.
    struct Case {
        const char* name;
        void (*setup)(FakeRights&);
        int checkRelays;
        int result;
        std::vector<uint16_t> relays; // 0: the empty assignment, 90: kept
        int changed;
    };
    // Item kind 5 restricts a relay. An empty slot carries 00 01 where a relay has its number, so
    // a check that ignored the first byte would take it for relay 1; the relay 1 row guards
    // against that. A restricted relay costs only its own slot, and the other three are still
    // pasted and marked.
    const Case cases[] = {
        {"every right: every slot marked, equal or not", [](FakeRights&) {}, 1, 1, {3, 0, 0, 4}, 4},
        {"relay 3 restricted, checked", [](FakeRights& r) { r.RestrictItem(5, 3); }, 1, 1, {90, 0, 0, 4}, 3},
        {"relay 3 restricted, not checked", [](FakeRights& r) { r.RestrictItem(5, 3); }, 0, 1, {3, 0, 0, 4}, 4},
        {"relay 1 restricted: empty slots are no relay", [](FakeRights& r) { r.RestrictItem(5, 1); }, 1, 1,
         {3, 0, 0, 4}, 4},
        {"without the relays right", [](FakeRights& r) { r.Withhold("SL.Relays"); }, 1, 0, {90, 90, 90, 90}, 0},
        {"a list the user may not use", [](FakeRights& r) { r.RestrictItem(4, 6); }, 1, 0, {90, 90, 90, 90}, 0},
        {"no profile loaded", [](FakeRights& r) { r.loaded = false; }, 1, 0, {90, 90, 90, 90}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        c.setup(rights);
        CSLFunction function;
        for (int s = 0; s < CSLFunction::kSlots; ++s)
            function.SetAssignment(s, KeyAssn{4, 90, 0}, 0, icom);
        EXPECT_EQ(function.Decode(record, 0, ItemKind::SpecialListFunction, 6, c.checkRelays, 1, icom), c.result);
        for (int s = 0; s < CSLFunction::kSlots; ++s) {
            const uint16_t want = c.relays[size_t(s)];
            EXPECT_EQ(function.slots[size_t(s)], (want == 0 ? KeyAssn::Empty() : KeyAssn{4, want, 0})) << s;
        }
        EXPECT_EQ(function.slotChanged.GetCount(), c.changed);
        // A function has nothing besides its slots to paste, so it is modified exactly when a slot
        // was marked.
        EXPECT_EQ(function.IsModified(0) != 0, c.changed > 0);
    }
}

TEST(SpecialListRecords, RandomBytesStayInsideTheirBytes)
{
    // The fixed seed gives the same records on every run, so a round number in a failure message
    // can be reproduced.
    std::mt19937 random(3);
    FakeRights rights;
    rights.RestrictItem(18, 4);
    CIntercom icom;
    icom.numSLFunctions = 6;
    for (int round = 0; round < 2000; ++round) {
        const int asEdit = round % 3 == 0;
        // Even rounds give 0 to 39 bytes, around the 30 of a function record for six. Odd rounds
        // give 113 to 152, on both sides of the 133 a list needs.
        Bytes record(random() % 40 + (round % 2 ? CSpecialList::kRecordSize - 20 : 0));
        for (uint8_t& b : record)
            b = uint8_t(random());
        if (record.size() >= 2 && round % 4 == 1)
            record[0] = 0; // plausible counts for the function

        CSpecialList list;
        list.SetMember(4, 1, 0, icom, {});
        const Bytes listBefore = Encoded(list, icom);
        // Any result but 1, whether too short or not permitted, must leave the list as it was.
        if (list.Decode(record, 0, ItemKind::SpecialList, 1, 0, asEdit, icom) != 1) {
            EXPECT_EQ(Encoded(list, icom), listBefore) << "round " << round;
        } else if (asEdit) {
            // Holds whatever the random bit for port 4 says, as the port is restricted above.
            // Outside an edit the record may remove it, so that case is not checked.
            EXPECT_TRUE(list.IsMember(4)) << "a port the user may not assign stays";
        }

        CSLFunction function;
        const Bytes functionBefore = Encoded(function, icom);
        // round % 2 turns the check of single relays on and off, independently of whether the
        // round is an edit.
        if (function.Decode(record, 0, ItemKind::SpecialListFunction, 1, round % 2, asEdit, icom) != 1) {
            EXPECT_EQ(Encoded(function, icom), functionBefore) << "round " << round;
        }
    }
}
