// IFBs and IFB special lists: their records, the corrections a record gets,
// and what a paste may change under the user's rights.

#include <gtest/gtest.h>

#include <functional>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "icom/ItemKind.h"
#include "resources/IFB.h"
#include "resources/IFBSpecialList.h"
#include "icom/XptGainTable.h"

namespace {

// Drives IFBs and IFB special lists through Decode and reads the outcome back mostly by encoding,
// so that one byte string stands for the whole stored state; the change marks are not part of it
// and are checked separately. The two ints before the intercom argument of Decode are validate and
// asEdit. With asEdit 0 a record is loaded as a setup's own data and marks nothing; with 1 it is
// applied as a user's paste. Decode takes no rights argument, so a FakeRights object has to exist
// before the paste it should govern.
constexpr int kIfbNumber = 5;
constexpr uint8_t kMute = 0x1B;

// scroll, dimAux, dim level, input, output, tone, listen, two zeros
Bytes IFBRecord(uint8_t scroll, uint8_t aux, uint16_t dim, uint16_t input, uint16_t output, uint16_t tone,
                uint16_t listen)
{
    // Two-byte fields go high byte first: a dim level of 200 becomes 00 C8 and port 137 becomes 00
    // 89. With the two zeros at the end the record has 14 bytes.
    return {scroll,
            aux,
            uint8_t(dim >> 8),
            uint8_t(dim),
            uint8_t(input >> 8),
            uint8_t(input),
            uint8_t(output >> 8),
            uint8_t(output),
            uint8_t(tone >> 8),
            uint8_t(tone),
            uint8_t(listen >> 8),
            uint8_t(listen),
            0,
            0};
}

// Takes the record by value, so the caller's bytes stay as they were. The record must have at
// least 14 bytes, because positions 12 and 13 are written directly.
Bytes WithTail(Bytes record, uint8_t a, uint8_t b)
{
    record[12] = a;
    record[13] = b;
    return record;
}

// The marks of the six field groups as one value, so that a case can state them in a single braced
// list. Scroll flags have a mark of their own, scrollChanged, and are checked apart from these.
struct IFBChanges {
    int dimAux, dimLevel, input, output, tone, listen;
};

IFBChanges ChangesOf(const CIFB& ifb)
{
    // The order must match the fields of IFBChanges. The list is filled by position, so two
    // swapped entries would still compile and compare the wrong marks.
    return {ifb.dimAuxChanged, ifb.dimLevelChanged, ifb.inputChanged,
            ifb.outputChanged, ifb.toneChanged,     ifb.listenSourceChanged};
}

// EXPECT_EQ finds this operator by argument-dependent lookup, so it has to stay in the same
// namespace as IFBChanges.
bool operator==(const IFBChanges& a, const IFBChanges& b)
{
    return a.dimAux == b.dimAux && a.dimLevel == b.dimLevel && a.input == b.input && a.output == b.output &&
           a.tone == b.tone && a.listen == b.listen;
}

} // namespace

TEST(IFB, NewIFBIsDimmedToMute)
{
    const CIntercom icom = RecordIntercom();
    CIFB ifb(kMute);
    // Four leading bytes and ten zeros make the 14 of the record. The mute level 0x1B (27) lies
    // inside the range 1 to 200, and it is the only field besides the scroll flags that does not
    // start at zero.
    EXPECT_EQ(EncodeAll(ifb, icom), Join({{0x07, 0x00, 0x00, kMute}, Zeros(10)}));
    EXPECT_EQ(ifb.IsModified(0), 0);

    // The default form asks the program's gain table.
    const uint8_t before = CXptGainTable::Current().muteIndex;
    // Current() gives access to the table shared by the program. The index must be changed before
    // the default constructor reads it, and it is put back before the check so that later tests
    // see the old value.
    CXptGainTable::Current().muteIndex = 0x20;
    CIFB fromTable;
    CXptGainTable::Current().muteIndex = before;
    EXPECT_EQ(fromTable.dimLevel, 0x20);
}

TEST(IFB, RecordCorrections)
{
    const CIntercom icom = RecordIntercom(); // 136 ports, levels 1..200
    struct Case {
        const char* name;
        Bytes record;
        Bytes stored;
    };
    // The limits are tried from both sides: port 136 is kept and 137 becomes 0, level 200 is kept
    // and 201 becomes 1. A level that is too high thus drops to the start of the range and is not
    // clamped to its end.
    const Case cases[] = {
        {"every field in range", IFBRecord(0x05, 0x3C, 200, 1, 136, 17, 99),
         IFBRecord(0x05, 0x3C, 200, 1, 136, 17, 99)},
        {"ports one above the count name none", IFBRecord(0x00, 0, 20, 137, 137, 137, 137),
         IFBRecord(0x00, 0, 20, 0, 0, 0, 0)},
        {"ports 0xFFFF name none", IFBRecord(0x00, 0, 20, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF),
         IFBRecord(0x00, 0, 20, 0, 0, 0, 0)},
        {"a level below the range start is the start", IFBRecord(0x07, 0, 0, 0, 0, 0, 0),
         IFBRecord(0x07, 0, 1, 0, 0, 0, 0)},
        {"a level above the range end is the start", IFBRecord(0x07, 0, 201, 0, 0, 0, 0),
         IFBRecord(0x07, 0, 1, 0, 0, 0, 0)},
        {"a 16-bit level far out is the start", IFBRecord(0x07, 0, 0x0100, 0, 0, 0, 0),
         IFBRecord(0x07, 0, 1, 0, 0, 0, 0)},
        {"the two last bytes are not kept", WithTail(IFBRecord(0x01, 9, 9, 9, 9, 9, 9), 0xAB, 0xCD),
         IFBRecord(0x01, 9, 9, 9, 9, 9, 9)},
        {"bytes beyond the record are ignored", Join({IFBRecord(0x02, 1, 2, 3, 4, 5, 6), {0x77, 0x88}}),
         IFBRecord(0x02, 1, 2, 3, 4, 5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new IFB for each case, starting at level 27. A corrected level of 1 therefore comes
        // from the record's correction and cannot be the level the IFB had before.
        CIFB ifb(kMute);
        EXPECT_EQ(ifb.Decode(c.record, 0, ItemKind::IFB, kIfbNumber, 0, 0, icom), 1);
        EXPECT_EQ(EncodeAll(ifb, icom), c.stored);
        // The parentheses around the braced value are needed, since the preprocessor would
        // otherwise take its commas as separators of macro arguments.
        EXPECT_EQ(ChangesOf(ifb), (IFBChanges{0, 0, 0, 0, 0, 0})) << "a setup's own data marks nothing";
        EXPECT_EQ(ifb.IsModified(0), 0);
        EXPECT_EQ(ifb.scrollChanged, 0);
    }
}

TEST(IFB, EditTakesEachFieldGroupOnlyUnderItsRight)
{
    const CIntercom icom = RecordIntercom();
    // The record sets every field to the value the IFB already has, so every
    // stored field shows its mark although nothing differs.
    const Bytes same = IFBRecord(0x07, 0x11, 40, 10, 20, 30, 50);
    // Differs from the first record in each field but the scroll byte, and stays within the
    // ranges, so no correction can hide whether a field was taken or kept.
    const Bytes other = IFBRecord(0x07, 0x22, 60, 11, 21, 31, 51);
    struct Case {
        const char* withheld;
        IFBChanges marks;
        Bytes result; // of decoding `other` over `same`
    };
    // One right can cover two fields: without IFB.Dim both the auxiliary dim byte and the level
    // keep their old values, 0x11 and 40, while the four port fields move on to 11, 21, 31 and 51.
    const Case cases[] = {
        {nullptr, {1, 1, 1, 1, 1, 1}, other},
        {"IFB.Dim", {0, 0, 1, 1, 1, 1}, IFBRecord(0x07, 0x11, 40, 11, 21, 31, 51)},
        {"IFB.Input", {1, 1, 0, 1, 1, 1}, IFBRecord(0x07, 0x22, 60, 10, 21, 31, 51)},
        {"IFB.Output", {1, 1, 1, 0, 1, 1}, IFBRecord(0x07, 0x22, 60, 11, 20, 31, 51)},
        {"IFB.Tone.Override", {1, 1, 1, 1, 0, 1}, IFBRecord(0x07, 0x22, 60, 11, 21, 30, 51)},
        {"IFB.Listen.Source", {1, 1, 1, 1, 1, 0}, IFBRecord(0x07, 0x22, 60, 11, 21, 31, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withheld ? c.withheld : "every right");
        FakeRights rights;
        if (c.withheld)
            rights.Withhold(c.withheld);

        CIFB equal(kMute);
        // This first decode has asEdit 0, so it fills the fields whatever right is withheld and
        // leaves no marks. The marks checked below come from the second decode alone.
        equal.Decode(same, 0, ItemKind::IFB, kIfbNumber, 0, 0, icom);
        EXPECT_EQ(equal.Decode(same, 0, ItemKind::IFB, kIfbNumber, 0, 1, icom), 1);
        EXPECT_EQ(ChangesOf(equal), c.marks) << "marked even when equal";
        EXPECT_NE(equal.IsModified(0), 0);

        // A second IFB, because the marks of the first would stay set and hide a group that this
        // paste failed to mark.
        CIFB ifb(kMute);
        ifb.Decode(same, 0, ItemKind::IFB, kIfbNumber, 0, 0, icom);
        EXPECT_EQ(ifb.Decode(other, 0, ItemKind::IFB, kIfbNumber, 0, 1, icom), 1);
        EXPECT_EQ(EncodeAll(ifb, icom), c.result);
        EXPECT_EQ(ChangesOf(ifb), c.marks);
    }
}

TEST(IFB, EditRefusals)
{
    const CIntercom icom = RecordIntercom();
    // Scroll byte, dim, input and output all differ from those of a new IFB (0x07, 0 and 27, 0,
    // 0), so anything taken by mistake shows up in the encoding.
    const Bytes record = IFBRecord(0x00, 1, 30, 12, 44, 0, 0);
    {
        SCOPED_TRACE("an IFB the user may not use changes nothing");
        FakeRights rights;
        // The right that guards a whole item is found in two steps: the kind gives its restriction
        // table, and the table gives the edit right. The restriction then holds for the one item
        // number.
        rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(ItemKind::IFB)), kIfbNumber);
        CIFB ifb(kMute);
        EXPECT_EQ(ifb.Decode(record, 0, ItemKind::IFB, kIfbNumber, 1, 1, icom), 0);
        EXPECT_EQ(EncodeAll(ifb, icom), Join({{0x07, 0x00, 0x00, kMute}, Zeros(10)}));
        // The encoding shows values only. Flags and scroll mark are tested as well, because a
        // refused paste must not leave the IFB looking edited.
        EXPECT_EQ(ifb.TestFlags(0xFF), 0);
        EXPECT_EQ(ifb.scrollChanged, 0);
        // Number 0 names no item and is never refused.
        EXPECT_EQ(ifb.Decode(record, 0, ItemKind::IFB, 0, 1, 1, icom), 1);
        EXPECT_EQ(ifb.inputPort, 12);
    }
    {
        SCOPED_TRACE("a validated paste keeps an output port the user may not use, takes the rest");
        FakeRights rights;
        // Table 0 is the one for ports, and 44 is the output port in the record. The IFB itself
        // stays allowed, so only this field is held back.
        rights.RestrictItem(EditRightOfTable(0), 44);
        CIFB ifb(kMute);
        // Set directly, which leaves no mark. With 7 as the old port, keeping it can be told from
        // resetting it to 0.
        ifb.outputPort = 7;
        EXPECT_EQ(ifb.Decode(record, 0, ItemKind::IFB, kIfbNumber, 1, 1, icom), 1);
        EXPECT_EQ(ifb.outputPort, 7);
        EXPECT_EQ(ifb.outputChanged, 0);
        EXPECT_EQ(ifb.inputPort, 12);
        EXPECT_EQ(ifb.dimLevel, 30);
        EXPECT_EQ(ifb.inputChanged, 1);
        // Without validate the port is taken.
        EXPECT_EQ(ifb.Decode(record, 0, ItemKind::IFB, kIfbNumber, 0, 1, icom), 1);
        EXPECT_EQ(ifb.outputPort, 44);
    }
    {
        SCOPED_TRACE("scroll flags follow the user's scroll rights");
        FakeRights rights;
        rights.Withhold("IFB.Trunk.Scroll");
        CIFB ifb(kMute);
        ifb.Decode(record, 0, ItemKind::IFB, kIfbNumber, 0, 1, icom);
        // The record's scroll byte is 0 and a new IFB has the three flags set. Local and program
        // scroll are cleared and marked; trunk scroll, whose right is withheld, stays set and
        // unmarked.
        EXPECT_EQ(ifb.scrollFlags, CScrollableIcomObject::kTrunkScroll);
        EXPECT_EQ(ifb.scrollChanged, CScrollableIcomObject::kLocalScroll | CScrollableIcomObject::kProgramScroll);
    }
}

TEST(IFB, CopyAndClearChanges)
{
    const CIntercom icom = RecordIntercom();
    FakeRights rights;
    CIFB ifb(kMute);
    ifb.Decode(IFBRecord(0x03, 7, 8, 9, 10, 11, 12), 0, ItemKind::IFB, kIfbNumber, 0, 1, icom);

    // Built with level 0, so the 8 in the encoding below can only have come through the
    // assignment.
    CIFB copy(0);
    copy = ifb;
    EXPECT_EQ(EncodeAll(copy, icom), IFBRecord(0x03, 7, 8, 9, 10, 11, 12));
    EXPECT_EQ(ChangesOf(copy), (IFBChanges{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(copy.scrollChanged, 0x07);
    EXPECT_NE(copy.IsModified(0), 0);

    // Encoding with clearChanges writes the values, then drops every mark.
    Bytes out(CIFB::kRecordSize);
    // The third argument is clearChanges. The buffer has exactly the record's size, which is
    // enough for Encode to succeed.
    EXPECT_TRUE(ifb.Encode(out, 0, 1, icom));
    EXPECT_EQ(out, IFBRecord(0x03, 7, 8, 9, 10, 11, 12));
    EXPECT_EQ(ChangesOf(ifb), (IFBChanges{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ifb.scrollChanged, 0);
    EXPECT_EQ(ifb.IsModified(0), 0);

    // A copy of a clean IFB clears the target's modified state.
    copy = ifb;
    EXPECT_EQ(copy.IsModified(0), 0);
}

// ---- IFB special lists ----

namespace {

// Byte 0 holds the scroll flags, and IFB n is bit (n-1)%8 of byte 1+(n-1)/8, lowest bit first. IFB
// 64 is bit 7 of byte 8, and IFB 512 is bit 7 of byte 64. Numbers must be 1 to 512; 0 would turn
// into a huge index through the cast to size_t.
Bytes IFBListRecord(uint8_t scroll, std::initializer_list<int> ifbs)
{
    Bytes r(CIFBSpecialList::kRecordSize, 0);
    r[0] = scroll;
    for (int n : ifbs)
        r[1 + size_t(n - 1) / 8] |= uint8_t(1 << ((n - 1) % 8));
    return r;
}

// Joining or leaving a list depends on the assign right for the IFB concerned, not on the edit
// right that guards the list as an item.
int IFBAssignRight() { return AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::IFB)); }

} // namespace

TEST(IFBSpecialList, RecordLayout)
{
    const CIntercom icom = RecordIntercom();
    CIFBSpecialList list;
    EXPECT_EQ(EncodeAll(list, icom), IFBListRecord(0x07, {}));

    const Bytes record = IFBListRecord(0x02, {1, 9, 64, 512});
    // These four checks pin down the helper's own bit layout, so that a wrong helper cannot agree
    // with an equally wrong decoder.
    EXPECT_EQ(record[1], 0x01);
    EXPECT_EQ(record[2], 0x01);
    EXPECT_EQ(record[8], 0x80);
    EXPECT_EQ(record[64], 0x80);
    EXPECT_EQ(list.Decode(record, 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 0, icom), 1);
    EXPECT_TRUE(list.IsMember(1));
    EXPECT_TRUE(list.IsMember(512));
    EXPECT_FALSE(list.IsMember(2));
    EXPECT_EQ(list.pendingMembers.GetCount(), 0);

    // The eight trailing bytes are neither kept nor written.
    Bytes withTail = record;
    // One flag byte and 64 member bytes precede the tail, 73 in all. The tail is filled with a
    // nonzero pattern so that keeping it would show.
    std::fill(withTail.end() - 8, withTail.end(), uint8_t(0xA5));
    list.Decode(withTail, 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 0, icom);
    EXPECT_EQ(EncodeAll(list, icom), record);
}

TEST(IFBSpecialList, SetMemberMarksRealChangesOnly)
{
    CIFBSpecialList list;
    // The arguments are the IFB, the new membership and whether to mark. Asking for a mark is not
    // enough: the value must also differ from the stored one.
    list.SetMember(3, 0, 1);
    EXPECT_FALSE(list.IsMemberChanged(3)) << "already not a member";
    EXPECT_EQ(list.IsModified(0), 0);

    list.SetMember(3, 1, 0); // a value from the intercom
    EXPECT_TRUE(list.IsMember(3));
    EXPECT_FALSE(list.IsMemberChanged(3));
    EXPECT_EQ(list.IsModified(0), 0);

    list.SetMember(3, 0, 1);
    EXPECT_FALSE(list.IsMember(3));
    EXPECT_TRUE(list.IsMemberChanged(3));
    EXPECT_NE(list.IsModified(0), 0);

    list.SetMember(0, 1, 1);   // no IFB 0
    list.SetMember(513, 1, 1); // beyond the list
    // The count of 0 covers both refused numbers, and also that IFB 3 really left above.
    EXPECT_EQ(list.members.GetCount(), 0);

    CIFBSpecialList copy;
    copy = list;
    EXPECT_TRUE(copy.IsMemberChanged(3));
    EXPECT_NE(copy.IsModified(0), 0);
    list.ClearChanges();
    EXPECT_EQ(list.pendingMembers.GetCount(), 0);
    EXPECT_EQ(list.IsModified(0), 0);
}

TEST(IFBSpecialList, EditPasteChangesOnlyAllowedMembersAndMarksThemAll)
{
    const CIntercom icom = RecordIntercom();
    FakeRights rights;
    for (const char* scroll : {"IFBSL.Local.Scroll", "IFBSL.Trunk.Scroll", "IFBSL.MEROedit.Scroll"})
        rights.Withhold(scroll); // so that only membership can mark the list
    rights.RestrictItem(IFBAssignRight(), 2);
    rights.RestrictItem(IFBAssignRight(), 3);

    CIFBSpecialList list;
    list.Decode(IFBListRecord(0x07, {1, 2}), 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 0, icom);
    // The paste names 3 and 4: 1 leaves, 4 joins; 2 (not allowed) stays a
    // member and 3 (not allowed) stays out.
    EXPECT_EQ(list.Decode(IFBListRecord(0x00, {3, 4}), 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 1, icom), 1);
    // The scroll byte stays 0x07 although the paste carries 0x00, since the three scroll rights
    // are withheld.
    EXPECT_EQ(EncodeAll(list, icom), IFBListRecord(0x07, {2, 4}));
    // A paste marks unchanged members too, unlike SetMember. Of the 512 IFBs only 2 and 3 are left
    // out, which gives 510.
    EXPECT_EQ(list.pendingMembers.GetCount(), CIFBSpecialList::kMaxMembers - 2) << "every allowed IFB is pending";
    EXPECT_FALSE(list.IsMemberChanged(2));
    EXPECT_FALSE(list.IsMemberChanged(3));
    EXPECT_TRUE(list.IsMemberChanged(100)) << "unchanged but allowed";
    EXPECT_NE(list.IsModified(0), 0);
}

TEST(IFBSpecialList, EditRefusals)
{
    const CIntercom icom = RecordIntercom();
    const Bytes start = IFBListRecord(0x07, {5});
    const Bytes paste = IFBListRecord(0x00, {6});
    {
        SCOPED_TRACE("without the membership right only the scroll flags change");
        FakeRights rights;
        rights.Withhold("IFBSL.Membership");
        CIFBSpecialList list;
        list.Decode(start, 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 0, icom);
        EXPECT_EQ(list.Decode(paste, 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 1, icom), 1);
        // The scroll byte comes from the paste and the member from the start record, so the two
        // parts are judged by separate rights.
        EXPECT_EQ(EncodeAll(list, icom), IFBListRecord(0x00, {5}));
        EXPECT_EQ(list.pendingMembers.GetCount(), 0);
    }
    {
        SCOPED_TRACE("a user who may use no IFB keeps the members and marks none");
        FakeRights rights;
        for (const char* scroll : {"IFBSL.Local.Scroll", "IFBSL.Trunk.Scroll", "IFBSL.MEROedit.Scroll"})
            rights.Withhold(scroll);
        for (int n = 1; n <= CIFBSpecialList::kMaxMembers; ++n)
            rights.RestrictItem(IFBAssignRight(), n);
        CIFBSpecialList list;
        list.Decode(start, 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 0, icom);
        // The result is 1 although nothing changes: it says that the list itself was not refused,
        // not that an edit took place.
        EXPECT_EQ(list.Decode(paste, 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 1, icom), 1);
        EXPECT_EQ(EncodeAll(list, icom), start);
        EXPECT_EQ(list.pendingMembers.GetCount(), 0);
        EXPECT_EQ(list.IsModified(0), 0);
    }
    {
        SCOPED_TRACE("a list the user may not use changes nothing");
        FakeRights rights;
        rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(ItemKind::IFBSpecialList)), kIfbNumber);
        CIFBSpecialList list;
        // The restriction is already in force here, yet the load goes through because asEdit is 0.
        // Only the paste below is refused, with result 0.
        list.Decode(start, 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 0, icom);
        EXPECT_EQ(list.Decode(paste, 0, ItemKind::IFBSpecialList, kIfbNumber, 0, 1, icom), 0);
        EXPECT_EQ(EncodeAll(list, icom), start);
        EXPECT_EQ(list.TestFlags(0xFF), 0);
    }
}
