/*
 * Checks CSetupPage, a page of 16 keys with up to four talk and two listen assignments each, plus
 * restrict and latch bits and one page option. Assignments travel as four-byte words that the key
 * types read without leaving gaps. A page is written either in a fixed 202-byte form or in a
 * variable form sized by the intercom's description, and Decode has to be told the writer's keys
 * and levels. Applied as an edit, each part needs its right and whatever is stored is marked as
 * pending. Setters take a notify argument that decides whether a change is marked.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "model/SetupPage.h"
#include "platform/ByteIO.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

CIntercom IntercomWithKeys(int keys, int talk, int listen)
{
    CIntercom icom;
    icom.keysPerPage = uint16_t(keys);
    icom.talkLevels = uint16_t(talk);
    icom.listenLevels = uint16_t(listen);
    return icom;
}

void AppendWire(Bytes& out, const KeyAssn& a)
{
    uint8_t w[4];
    a.ToWire(w);
    // An assignment takes four bytes: the class, the number with its high byte first, and one more
    // byte. Port(5) is 0, 0, 5, 0 and Ifb(3) is 2, 0, 3, 0.
    out.insert(out.end(), w, w + 4);
}

// A page with gap-free assignments on every level the description uses,
// some restrict and latch bits and the page option.
CSetupPage FilledPage(const CIntercom& icom)
{
    CSetupPage page;
    for (int k = 0; k < CSetupPage::kKeys; ++k) {
        // The number of levels in use runs from 0 to the maximum and starts over. With four talk
        // levels, key 3 has three assignments, key 4 has four and key 5 none.
        const int talkUsed = k % (icom.talkLevels + 1);
        // Levels are filled from 0 upward because Decode closes gaps; a page with a gap would not
        // come back the same. Each slot gets its own number, such as port 10 for key 2 level 1, so
        // a misplaced assignment is noticed. Notify is 0, so the page has nothing pending.
        for (int level = 0; level < talkUsed; ++level)
            page.SetKeyAssn(Port(uint16_t(1 + k * 4 + level)), k, level, 1, 0, icom);
        const int listenUsed = k % (icom.listenLevels + 1);
        for (int level = 0; level < listenUsed; ++level)
            page.SetKeyAssn(Ifb(uint16_t(1 + k * 2 + level)), k, level, 0, 0, icom);
        // The arguments are key, notify, side (1 talk, 0 listen) and on. Each of the four bit
        // fields follows a different pattern, so fields swapped by mistake would not compare
        // equal.
        page.SetRestrictBit(k, 0, 1, k % 3 == 0);
        page.SetRestrictBit(k, 0, 0, k % 5 == 0);
        page.SetLatchDisableBit(k, 0, 1, k % 4 == 1);
        page.SetLatchDisableBit(k, 0, 0, k % 2 == 1);
    }
    page.leaveListenActive = 1;
    return page;
}

Bytes EncodedPage(CSetupPage& page, int form, const CIntercom& icom)
{
    // The buffer has exactly the size RecordSize promises, and the filler would reveal a byte that
    // Encode leaves out.
    Bytes out(CSetupPage::RecordSize(form, icom), 0xEE);
    EXPECT_TRUE(page.Encode(out, form, 0, icom));
    return out;
}

int SetBits(const CSetupPage::KeyBits& bits) { return bits.GetCount(); }

int PendingLevelBits(const CSetupPage& page)
{
    // Adds up the marks of the talk and listen levels; restrict, latch and label marks are left
    // out.
    int n = 0;
    for (const CSetupPage::KeyBits& b : page.talkLevelChanged)
        n += SetBits(b);
    for (const CSetupPage::KeyBits& b : page.listenLevelChanged)
        n += SetBits(b);
    return n;
}

} // namespace

TEST(TalkKey, ReadFillsLevelsWithoutGaps)
{
    // Two talk levels and one listen level are in use, fewer than the four and two slots that the
    // key types hold.
    const CIntercom icom = IntercomWithKeys(16, 2, 1);
    Bytes wire;
    AppendWire(wire, KeyAssn::Empty());
    AppendWire(wire, Port(3));
    AppendWire(wire, KeyAssn::Empty());
    AppendWire(wire, Ifb(2));
    CTalkKey key;
    key.assignments[3] = Port(9); // beyond the levels in use: left alone
    // Four records are read into two levels: the empty ones are skipped, so port 3 goes to level 0
    // and IFB 2 to level 1. The levels in the description set the limit, not the number of
    // records.
    key.Read(4, wire, false, icom);
    EXPECT_EQ(key.assignments[0], Port(3));
    EXPECT_EQ(key.assignments[1], Ifb(2));
    EXPECT_EQ(key.assignments[2], KeyAssn::Empty());
    EXPECT_EQ(key.assignments[3], Port(9));

    // More records than levels: the surplus is dropped; a count beyond the
    // bytes given reads only what is there.
    CListenKey listen;
    // The count says four, but eight bytes hold two records. The first is empty, so port 3 moves
    // to level 0 and fills the single listen level in use.
    listen.Read(4, std::span<const uint8_t>(wire).first(8), false, icom);
    EXPECT_EQ(listen.assignments[0], Port(3));
    EXPECT_EQ(listen.assignments[1], KeyAssn::Empty());
}

// A record that reads back empty leaves no assignment; which word that is
// follows the numbering of the file the record comes from.
TEST(TalkKey, EmptyRecordsFollowTheFileNumbering)
{
    const CIntercom plain = IntercomWithKeys(16, 2, 1);
    CIntercom older = plain;
    older.olderKeyClassNumbering = 1;
    // The two empty words differ only in the class byte, 6 in a plain file and 7 in an older one.
    const Bytes plainEmpty{6, 0, 1, 0};
    const Bytes olderEmpty{7, 0, 1, 0};
    struct Case {
        const char* name;
        const CIntercom* icom;
        Bytes first, second;
        KeyAssn slot0;
    };
    // Older files number these classes one higher, so a stored 7 reads as the empty 6 and a stored
    // 8 reads as 7. In a plain file 7 is a real class and is kept; as the second record it moves
    // to level 0, because the first one is empty.
    const Case cases[] = {
        {"plain file, empty records", &plain, plainEmpty, plainEmpty, KeyAssn::Empty()},
        {"older file, empty records", &older, olderEmpty, olderEmpty, KeyAssn::Empty()},
        {"older file, stored class 8", &older, Bytes{8, 0, 1, 0}, olderEmpty, KeyAssn{7, 1, 0}},
        {"plain file, class 7", &plain, plainEmpty, olderEmpty, KeyAssn{7, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes wire = c.first;
        wire.insert(wire.end(), c.second.begin(), c.second.end());
        CTalkKey key;
        // Both levels start out assigned, so the test also shows that Read empties the ones it has
        // no assignment for.
        key.assignments[0] = Port(9);
        key.assignments[1] = Port(8);
        key.Read(2, wire, false, *c.icom);
        EXPECT_EQ(key.assignments[0], c.slot0);
        EXPECT_EQ(key.assignments[1], KeyAssn::Empty());
    }
}

TEST(TalkKey, ContainsAndReplaceAt)
{
    CTalkKey empty;
    // Asking for the empty assignment means "is anything assigned", so an empty key answers false
    // and a key with one assignment answers true.
    EXPECT_FALSE(empty.Contains(KeyAssn::Empty()));
    CTalkKey key;
    key.assignments[2] = Port(7);
    EXPECT_TRUE(key.Contains(KeyAssn::Empty()));
    EXPECT_TRUE(key.Contains(Port(7)));
    EXPECT_FALSE(key.Contains(Port(8)));

    // The arguments are level, the assignment to find and its replacement. An empty one to find
    // matches whatever is assigned at that level, but not a free level.
    EXPECT_FALSE(key.ReplaceAt(0, KeyAssn::Empty(), Port(1))) << "an empty slot is not 'anything assigned'";
    EXPECT_FALSE(key.ReplaceAt(2, Port(8), Port(1)));
    EXPECT_TRUE(key.ReplaceAt(2, Port(7), Ifb(1)));
    EXPECT_EQ(key.assignments[2], Ifb(1));
    EXPECT_FALSE(key.ReplaceAt(4, KeyAssn::Empty(), Port(1)));
    CListenKey listen;
    listen.assignments[1] = Port(4);
    EXPECT_FALSE(listen.ReplaceAt(2, KeyAssn::Empty(), Port(1))) << "a listen key has two levels";
    EXPECT_TRUE(listen.ReplaceAt(1, KeyAssn::Empty(), Port(1)));
}

TEST(SetupPageRecord, Sizes)
{
    struct Case { int keys, talk, listen; size_t size; };
    // The size is four bytes for each key and level, then four bit fields of one byte for up to 8
    // keys or two bytes above that, then two bytes for the page option. For 12/4/2 that is 12 * 6
    // * 4 + 8 + 2 = 298, and for 8/2/1 it is 96 + 4 + 2 = 102. Several descriptions reach 202, so
    // the length alone does not tell the layout.
    const Case cases[] = {
        {16, 2, 1, 202}, {12, 4, 2, 298}, {12, 2, 2, 202}, {16, 1, 2, 202}, {12, 3, 1, 202},
        {16, 4, 2, 394}, {8, 2, 1, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << "/" << c.talk << "/" << c.listen);
        const CIntercom icom = IntercomWithKeys(c.keys, c.talk, c.listen);
        EXPECT_EQ(CSetupPage::RecordSize(kSetupPageVariableForm, icom), c.size);
        EXPECT_EQ(CSetupPage::RecordSize(kSetupPageFixedForm, icom), 202u);
    }
}

TEST(SetupPageRecord, FixedFormLayout)
{
    // The description is larger in levels and smaller in keys than the fixed form, which has 16
    // keys with two talk levels and one listen level whatever the description says.
    CIntercom icom = IntercomWithKeys(12, 4, 2);
    icom.SetCapability(62, true);
    CSetupPage page;
    page.SetKeyAssn(Port(5), 0, 0, 1, 0, icom);
    page.SetKeyAssn(Port(6), 0, 1, 1, 0, icom);
    page.SetKeyAssn(Port(7), 0, 2, 1, 0, icom); // not in the fixed form
    // Key 15 is beyond the 12 keys described, yet the fixed form has room for it and writes it.
    page.SetKeyAssn(Ifb(3), 15, 0, 0, 0, icom);
    page.SetRestrictBit(9, 0, 1, 1);
    page.SetLatchDisableBit(0, 0, 0, 1);
    page.leaveListenActive = 1;
    const Bytes r = EncodedPage(page, kSetupPageFixedForm, icom);
    ASSERT_EQ(r.size(), 202u);
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 8), (Bytes{0, 0, 5, 0, 0, 0, 6, 0}));
    // Talk assignments fill 16 * 2 * 4 = 128 bytes. The listen word of key 15 follows at 128 + 15
    // * 4 = 188 and ends where the bit fields begin.
    EXPECT_EQ(Bytes(r.begin() + 128 + 60, r.begin() + 192), (Bytes{2, 0, 3, 0}));
    // The fields are talk restrict, listen restrict, talk latch and listen latch, two bytes each
    // with the low byte first. Talk restrict of key 9 is bit 1 of the second byte, hence 0x00,
    // 0x02. Listen latch of key 0 sets byte 198, and the page option is byte 200.
    EXPECT_EQ(Bytes(r.begin() + 192, r.end()), (Bytes{0x00, 0x02, 0, 0, 0, 0, 0x01, 0, 0x01, 0}));
}

// A variable page can be 202 bytes long as well; its layout still follows the
// description, not the fixed form.
TEST(SetupPageRecord, VariablePageOf202BytesKeepsItsLayout)
{
    struct Case { int keys, talk, listen; };
    for (const Case c : {Case{16, 1, 2}, Case{12, 2, 2}, Case{12, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.keys << "/" << c.talk << "/" << c.listen);
        CIntercom icom = IntercomWithKeys(c.keys, c.talk, c.listen);
        icom.SetCapability(62, true);
        CSetupPage page = FilledPage(icom);
        const Bytes variable = EncodedPage(page, kSetupPageVariableForm, icom);
        ASSERT_EQ(variable.size(), 202u);
        EXPECT_NE(variable, EncodedPage(page, kSetupPageFixedForm, icom));
        // Listen assignments start right after K talk keys of T levels each.
        const size_t listenStart = size_t(4 * c.keys * c.talk);
        // For 16/1/2 the listen part starts at byte 64, and key 1 lies two words further on, at
        // 72.
        EXPECT_EQ(Bytes(variable.begin() + long(listenStart) + 4 * c.listen,
                        variable.begin() + long(listenStart) + 4 * c.listen + 4),
                  (Bytes{2, 0, 3, 0}))
            << "key 1 listen level 0 is IFB 3";

        CSetupPage back;
        // After the record come validate, edit mode, and the writer's keys, talk levels and listen
        // levels, ahead of the intercom that receives the page.
        ASSERT_TRUE(back.Decode(variable, false, 0, c.keys, c.talk, c.listen, icom));
        EXPECT_EQ(EncodedPage(back, kSetupPageVariableForm, icom), variable);
    }
}

TEST(SetupPageRecord, ShortRecordChangesNothing)
{
    const CIntercom icom = IntercomWithKeys(16, 2, 1);
    CSetupPage page = FilledPage(icom);
    const Bytes before = EncodedPage(page, kSetupPageFixedForm, icom);
    // One byte less than the 202 needed. Zeros would read as port assignments and cleared bits, so
    // a partly applied record could not go unnoticed, and edit mode is on to show that no marks
    // are left either.
    Bytes shortRecord(201, 0);
    EXPECT_FALSE(page.Decode(shortRecord, false, 1, 16, 2, 1, icom));
    EXPECT_EQ(EncodedPage(page, kSetupPageFixedForm, icom), before);
    EXPECT_FALSE(page.IsModified());
    Bytes small(10, 0);
    // A buffer that is too small must be refused before the first byte is written.
    EXPECT_FALSE(page.Encode(small, kSetupPageFixedForm, 0, icom));
    EXPECT_EQ(small, Bytes(10, 0));
}

TEST(SetupPageRecord, PageOptionNeedsCapability62)
{
    CIntercom with = IntercomWithKeys(16, 2, 1);
    with.SetCapability(62, true);
    CIntercom without = IntercomWithKeys(16, 2, 1);
    without.SetCapability(62, false);
    CSetupPage page;
    page.leaveListenActive = 1;
    EXPECT_EQ(EncodedPage(page, kSetupPageFixedForm, with)[200], 0x01);
    EXPECT_EQ(EncodedPage(page, kSetupPageFixedForm, without)[200], 0x00);

    // This record does carry the option. The reader without the capability must ignore it and keep
    // 0, so the capability counts on both writing and reading.
    Bytes record = EncodedPage(page, kSetupPageFixedForm, with);
    CSetupPage a, b;
    a.Decode(record, false, 0, 16, 2, 1, with);
    b.Decode(record, false, 0, 16, 2, 1, without);
    EXPECT_EQ(a.leaveListenActive, 1);
    EXPECT_EQ(b.leaveListenActive, 0);
}

TEST(SetupPageRecord, FewKeysUseOneByteBitFields)
{
    CIntercom icom = IntercomWithKeys(8, 2, 1);
    CSetupPage page;
    page.SetRestrictBit(7, 0, 1, 1);
    page.SetRestrictBit(0, 0, 0, 1);
    const Bytes r = EncodedPage(page, kSetupPageVariableForm, icom);
    ASSERT_EQ(r.size(), 102u);
    // With 8 keys the assignments end at byte 96 and each bit field is a single byte: 0x80 is key
    // 7 on the talk side, 0x01 is key 0 on the listen side.
    EXPECT_EQ(Bytes(r.begin() + 96, r.end()), (Bytes{0x80, 0x01, 0, 0, 0, 0}));
    CSetupPage back;
    // Decoding replaces the whole field, so a bit set earlier for a key outside the record is
    // cleared and does not linger.
    back.SetRestrictBit(12, 0, 1, 1); // a key the writer does not have
    ASSERT_TRUE(back.Decode(r, false, 0, 8, 2, 1, icom));
    EXPECT_TRUE(back.TestRestrictBit(7, 1));
    EXPECT_TRUE(back.TestRestrictBit(0, 0));
    EXPECT_FALSE(back.TestRestrictBit(12, 1));
    EXPECT_FALSE(back.TestLatchDisableBit(0, 1)) << "the talk latch field is not read from the next field";
}

TEST(SetupPage, BitSetters)
{
    CSetupPage page;
    EXPECT_FALSE(page.SetRestrictBit(3, 0, 1, 1)) << "notify 0 changes the bit but answers 0";
    EXPECT_TRUE(page.TestRestrictBit(3, 1));
    EXPECT_FALSE(page.IsRestrictChanged(3, 1));
    EXPECT_FALSE(page.SetRestrictBit(3, 1, 1, 1)) << "no change";
    // Turning the bit off is a change like turning it on, and with notify set the setter answers
    // true and marks the talk side of key 3 only.
    EXPECT_TRUE(page.SetRestrictBit(3, 1, 1, 0));
    EXPECT_TRUE(page.IsRestrictChanged(3, 1));
    EXPECT_FALSE(page.IsRestrictChanged(3, 0));
    EXPECT_TRUE(page.SetLatchDisableBit(15, 1, 0, 1));
    EXPECT_TRUE(page.IsLatchDisableChanged(15, 0));
    EXPECT_FALSE(page.SetLatchDisableBit(16, 1, 0, 1)) << "a page has 16 keys";
    EXPECT_TRUE(page.IsModified());
}

TEST(SetupPage, SetKeyAssnMarksItsLevel)
{
    const CIntercom icom;
    CSetupPage page;
    // SetKeyAssn takes key, level, talk and then notify, while TestKeyLevelBit takes the level
    // before the key. Both are plain integers, so swapped arguments would still compile.
    EXPECT_TRUE(page.SetKeyAssn(Port(4), 2, 3, 1, 1, icom));
    EXPECT_TRUE(page.TestKeyLevelBit(3, 2, 1));
    EXPECT_FALSE(page.TestKeyLevelBit(0, 2, 1));
    EXPECT_FALSE(page.SetKeyAssn(Port(4), 2, 3, 1, 1, icom)) << "same value";
    // Unlike the bit setters, SetKeyAssn answers true for a change made without notify; just the
    // mark is missing.
    EXPECT_TRUE(page.SetKeyAssn(Port(5), 2, 1, 0, 0, icom));
    EXPECT_FALSE(page.TestKeyLevelBit(1, 2, 0)) << "notify 0 marks nothing";
    EXPECT_FALSE(page.SetKeyAssn(Port(5), 2, 2, 0, 1, icom)) << "a listen key has two levels";
    EXPECT_EQ(page.GetKeyAssn(2, 3, 1), Port(4));
    EXPECT_EQ(page.GetKeyAssn(2, 1, 0), Port(5));
}

TEST(SetupPage, ClearChangesKeepsLabelMarksOnRequest)
{
    const CIntercom icom;
    CSetupPage page;
    page.MarkLabelChanged(4);
    EXPECT_FALSE(page.IsModified()) << "labels do not count";
    page.leaveListenActiveChanged = 1;
    EXPECT_FALSE(page.IsModified()) << "nor does the page option";
    page.SetKeyAssn(Port(1), 0, 0, 1, 1, icom);
    page.SetRestrictBit(1, 1, 0, 1);
    page.SetLatchDisableBit(2, 1, 1, 1);
    EXPECT_TRUE(page.IsModified());

    // The copy is taken while everything is still pending, so that clearing with labels and
    // without them can be tried from the same state.
    CSetupPage copy = page;
    // With 1 the label marks survive and the answer is true because one is left. With 0 they are
    // cleared too and the answer is false.
    EXPECT_TRUE(page.ClearChanges(1));
    EXPECT_FALSE(page.IsModified());
    EXPECT_TRUE(page.IsLabelChanged(4));
    EXPECT_EQ(page.leaveListenActiveChanged, 0);
    EXPECT_FALSE(page.ClearChanges(0));
    EXPECT_FALSE(page.IsLabelChanged(4));

    EXPECT_FALSE(copy.ClearChanges(0));
    EXPECT_FALSE(copy.IsLabelChanged(4));
}

TEST(SetupPage, ReplaceAssignment)
{
    const CIntercom icom;
    // Port 7 sits in three slots, two of them pending, and port 8 in one slot without a mark. Each
    // case starts from a fresh page because replacing changes both assignments and marks.
    auto build = [&] {
        CSetupPage page;
        page.SetKeyAssn(Port(7), 0, 0, 1, 0, icom);
        page.SetKeyAssn(Port(7), 5, 3, 1, 1, icom); // pending
        page.SetKeyAssn(Port(8), 6, 1, 0, 0, icom);
        page.SetKeyAssn(Port(7), 9, 1, 0, 1, icom); // pending
        return page;
    };
    struct Case {
        const char* name;
        KeyAssn find;
        bool fileMode;
        int count;
        std::vector<std::array<int, 3>> replaced; // key, level, talk
    };
    // File mode looks at assignments alone, online mode also needs the slot's pending mark. Port 7
    // is therefore found three times in a file but twice online, as key 0 was set without notify.
    // An empty one to find matches any assigned slot under the same rule.
    const Case cases[] = {
        {"file mode: every slot holding it", Port(7), true, 3, {{0, 0, 1}, {5, 3, 1}, {9, 1, 0}}},
        {"file mode: empty finds every assigned slot", KeyAssn::Empty(), true, 4,
         {{0, 0, 1}, {5, 3, 1}, {6, 1, 0}, {9, 1, 0}}},
        {"online: only slots with a pending change", Port(7), false, 2, {{5, 3, 1}, {9, 1, 0}}},
        {"online: empty finds only pending slots", KeyAssn::Empty(), false, 2, {{5, 3, 1}, {9, 1, 0}}},
        {"nothing to find", Port(99), true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSetupPage page = build();
        const CSetupPage before = page;
        EXPECT_EQ(page.ReplaceAssignment(c.find, Ifb(1), c.fileMode), c.count);
        // The loops visit unused slots too, four talk and two listen levels per key, so a
        // replacement in a wrong place fails the test as well as a missing one.
        for (int key = 0; key < CSetupPage::kKeys; ++key)
            for (int talk = 0; talk < 2; ++talk)
                for (int level = 0; level < (talk ? 4 : 2); ++level) {
                    bool expected = false;
                    for (const auto& r : c.replaced)
                        expected |= r[0] == key && r[1] == level && r[2] == talk;
                    SCOPED_TRACE(testing::Message() << "key " << key << " level " << level << " talk " << talk);
                    EXPECT_EQ(page.GetKeyAssn(key, level, talk),
                              expected ? Ifb(1) : before.GetKeyAssn(key, level, talk));
                    // A replaced slot ends up marked even if it was not before, as with key 0 in
                    // file mode; other slots keep the mark they had.
                    if (expected)
                        EXPECT_TRUE(page.TestKeyLevelBit(level, key, talk));
                    else
                        EXPECT_EQ(page.TestKeyLevelBit(level, key, talk), before.TestKeyLevelBit(level, key, talk));
                }
    }
}

TEST(SetupPage, ContainsLooksAtBothSides)
{
    const CIntercom icom;
    CSetupPage page;
    EXPECT_FALSE(page.Contains(KeyAssn::Empty()));
    // The single assignment is on the listen side at level 1, so a search that stopped at the talk
    // side or at level 0 would miss it.
    page.SetKeyAssn(Ifb(3), 11, 1, 0, 0, icom);
    EXPECT_TRUE(page.Contains(KeyAssn::Empty()));
    EXPECT_TRUE(page.Contains(Ifb(3)));
    EXPECT_FALSE(page.Contains(Port(3)));
}

TEST(SetupPage, DecodeValidateEmptiesAssignmentsTheUserMayNotUse)
{
    const CIntercom icom = IntercomWithKeys(16, 2, 1);
    CSetupPage source;
    source.SetKeyAssn(Port(4), 0, 0, 1, 0, icom);
    source.SetKeyAssn(Port(5), 0, 1, 1, 0, icom);
    const Bytes record = EncodedPage(source, kSetupPageFixedForm, icom);

    FakeRights rights;
    // The restriction goes to the right to assign port 4, not to the right to edit it, and it
    // matters only where Decode is asked to validate.
    rights.RestrictItem(AssignRightOfTable(0), 4); // port 4 may not be assigned
    CSetupPage kept, validated;
    kept.Decode(record, false, 0, 16, 2, 1, icom);
    // Port 4 is read as empty, and since reading closes gaps, port 5 moves from level 1 to level
    // 0. Edit mode is 0 in both calls, so validation does not depend on it.
    validated.Decode(record, true, 0, 16, 2, 1, icom);
    EXPECT_EQ(kept.GetKeyAssn(0, 0, 1), Port(4));
    EXPECT_EQ(validated.GetKeyAssn(0, 0, 1), Port(5)) << "the refused one leaves no gap";
    EXPECT_EQ(validated.GetKeyAssn(0, 1, 1), KeyAssn::Empty());
}

// A page applied as a user edit: each side and each bit kind only under its
// right, and everything stored is marked, even when equal.
TEST(SetupPage, DecodeAsEditFollowsTheKeyRights)
{
    CIntercom icom = IntercomWithKeys(16, 4, 2);
    icom.SetCapability(62, true);
    // The page has assignments on both sides and bits in each of the four fields. A part that was
    // refused therefore stays different from the source, which the comparisons below rely on.
    CSetupPage source = FilledPage(icom);
    const Bytes record = EncodedPage(source, kSetupPageVariableForm, icom);

    struct Case {
        const char* name;
        std::vector<const char*> withheld;
        int asEdit;
        bool talk, listen, restricts, latches; // stored
    };
    // The assign right of a side also covers its bits: without talk assigns, talk restricts and
    // talk latches are refused even though their own rights are held. The last case withholds
    // rights but loads setup data, so everything is stored.
    const Case cases[] = {
        {"every right", {}, 1, true, true, true, true},
        {"no talk assigns", {"KP.Talk.Assigns"}, 1, false, true, true, true},
        {"no listen assigns", {"KP.Listen.Assigns"}, 1, true, false, true, true},
        {"no key restricts", {"KP.Key.Restricts"}, 1, true, true, false, true},
        {"no latch disables", {"KP.Latch.Disables"}, 1, true, true, true, false},
        {"nothing", {"KP.Talk.Assigns", "KP.Listen.Assigns", "KP.Key.Restricts", "KP.Latch.Disables"}, 1, false,
         false, false, false},
        {"setup data, no rights at all", {"KP.Talk.Assigns", "KP.Listen.Assigns", "KP.Key.Restricts"}, 0, true, true,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        for (const char* r : c.withheld)
            rights.Withhold(r);
        CSetupPage page;
        ASSERT_TRUE(page.Decode(record, false, c.asEdit, 16, 4, 2, icom));
        const bool edit = c.asEdit != 0;

        for (int k = 0; k < 16; ++k) {
            for (int level = 0; level < 4; ++level)
                EXPECT_EQ(page.GetKeyAssn(k, level, 1),
                          c.talk ? source.GetKeyAssn(k, level, 1) : KeyAssn::Empty());
            for (int level = 0; level < 2; ++level)
                EXPECT_EQ(page.GetKeyAssn(k, level, 0),
                          c.listen ? source.GetKeyAssn(k, level, 0) : KeyAssn::Empty());
        }
        // Restricts and latches of a side come with that side's assign right.
        EXPECT_EQ(page.talkRestrict == source.talkRestrict, c.restricts && c.talk);
        EXPECT_EQ(page.listenRestrict == source.listenRestrict, c.restricts && c.listen);
        EXPECT_EQ(page.talkLatchDisable == source.talkLatchDisable, c.latches && c.talk);
        EXPECT_EQ(page.listenLatchDisable == source.listenLatchDisable, c.latches && c.listen);

        // Sixteen marks are expected whenever a field is stored, although only some keys have the
        // bit set, because an edit marks the whole field.
        EXPECT_EQ(SetBits(page.talkRestrictChanged), edit && c.restricts && c.talk ? 16 : 0);
        EXPECT_EQ(SetBits(page.listenRestrictChanged), edit && c.restricts && c.listen ? 16 : 0);
        EXPECT_EQ(SetBits(page.talkLatchChanged), edit && c.latches && c.talk ? 16 : 0);
        EXPECT_EQ(SetBits(page.listenLatchChanged), edit && c.latches && c.listen ? 16 : 0);
        // Marks are kept per level, so each of the four levels must show all 16 keys, including
        // those whose slot stays empty.
        for (int level = 0; level < 4; ++level)
            EXPECT_EQ(SetBits(page.talkLevelChanged[size_t(level)]), edit && c.talk ? 16 : 0);
        for (int level = 0; level < 2; ++level)
            EXPECT_EQ(SetBits(page.listenLevelChanged[size_t(level)]), edit && c.listen ? 16 : 0);
        EXPECT_EQ(page.leaveListenActive, 1) << "the page option needs no right";
        EXPECT_EQ(page.leaveListenActiveChanged, edit ? 1 : 0);
    }
}

TEST(SetupPage, DecodeAsEditMarksOnlyLevelsBothSidesHave)
{
    // A record of two talk levels onto an intercom with four: levels 2 and 3
    // hold nothing from it and stay unmarked.
    const CIntercom writer = IntercomWithKeys(16, 2, 1);
    const CIntercom reader = IntercomWithKeys(16, 4, 2);
    CSetupPage source = FilledPage(writer);
    const Bytes record = EncodedPage(source, kSetupPageVariableForm, writer);
    CSetupPage page;
    // The sizes 16, 2, 1 describe the writer's record, while the last argument is the intercom
    // with four and two levels that receives it. Marks go to the levels that both have.
    ASSERT_TRUE(page.Decode(record, false, 1, 16, 2, 1, reader));
    EXPECT_EQ(SetBits(page.talkLevelChanged[0]), 16);
    EXPECT_EQ(SetBits(page.talkLevelChanged[1]), 16);
    EXPECT_EQ(SetBits(page.talkLevelChanged[2]), 0);
    EXPECT_EQ(SetBits(page.listenLevelChanged[1]), 0);
    // Two talk levels and one listen level of 16 keys each give 48 marks, so no further level can
    // have been marked.
    EXPECT_EQ(PendingLevelBits(page), 48);
}
