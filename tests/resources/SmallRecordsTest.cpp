// GPI inputs, DIM tables, ISOs, GPI outputs, the keypanel screen saver,
// trims and VOX settings: their records and corrections, what a paste may
// change under the user's rights; and, for every record of this folder,
// malformed and random input.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "icom/ItemKind.h"
#include "resources/AsgnGroup.h"
#include "resources/DigitalInput.h"
#include "resources/DimTable.h"
#include "resources/IFB.h"
#include "resources/IFBSpecialList.h"
#include "resources/ISO.h"
#include "resources/KPScreenSaver.h"
#include "resources/Relay.h"
#include "resources/Trim.h"
#include "resources/VoxSettings.h"

namespace {

// Checks the smaller resource records by decoding bytes, reading the fields and encoding again,
// often from a start state chosen so that a kept value and a corrected one look different. The
// edit tests create a FakeRights object first, because Decode takes no rights argument. The result
// of Decode tells outcomes apart: kDecodeShortRecord for too few bytes, 0 for a refused record,
// and 1 for an accepted one, even where the rights leave its fields as they were. The tests at the
// end work from tables of factories and reach the classes through CIcomObject alone.
constexpr int kItem = 6;

// High byte first, as the records store their 16-bit fields: 137 becomes 00 89.
Bytes U16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

// The right that refuses a whole item of this kind. Tests that restrict a port use table 0
// directly instead.
int EditTableRight(int kind) { return EditRightOfTable(ResourceTypeToRestrictionTable(kind)); }

} // namespace

// ---- GPI inputs ----

TEST(DigitalInput, RecordCorrections)
{
    const CIntercom icom = RecordIntercom();
    struct Case {
        const char* name;
        Bytes record;
        int port, key, type;
    };
    // The highest accepted values are port 136, key 64 and type 2. One more in each field (137,
    // 65, 3) gives 0, as does 0xFFFF. The last case also fills the four reserved bytes, which must
    // come back as zeros.
    const Case cases[] = {
        {"in range", Join({U16(136), U16(64), U16(2), Zeros(4)}), 136, 64, 2},
        {"talk key", Join({U16(1), U16(0), U16(1), Zeros(4)}), 1, 0, 1},
        {"out of range is none", Join({U16(0xFFFF), U16(65), U16(3), Zeros(4)}), 0, 0, 0},
        {"one port too many", Join({U16(137), U16(0xFFFF), U16(0xFFFF), {1, 2, 3, 4}}), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDigitalInput input;
        // Starts at a port other than 0, so that a corrected port of 0 is known to have been
        // written by Decode.
        input.port = 5;
        EXPECT_EQ(input.Decode(c.record, 0, ItemKind::GPIInput, kItem, 0, 0, icom), 1);
        EXPECT_EQ(input.port, c.port);
        EXPECT_EQ(input.keyNumber, c.key);
        EXPECT_EQ(input.keyType, c.type);
        EXPECT_EQ(input.IsModified(0), 0);
        EXPECT_EQ(EncodeAll(input, icom), Join({U16(uint16_t(c.port)), U16(uint16_t(c.key)), U16(uint16_t(c.type)), Zeros(4)}));
    }
}

TEST(DigitalInput, EditRules)
{
    const CIntercom icom = RecordIntercom();
    const Bytes record = Join({U16(40), U16(3), U16(1), Zeros(4)});
    {
        SCOPED_TRACE("every field marked, equal or not");
        FakeRights rights;
        CDigitalInput input;
        // The record also holds type 1, so this field is equal before and after the paste and must
        // be marked all the same.
        input.keyType = 1;
        EXPECT_EQ(input.Decode(record, 0, ItemKind::GPIInput, kItem, 0, 1, icom), 1);
        EXPECT_EQ(input.port, 40);
        // Each mark counts as 1, so a sum of 3 means that none of the three is missing.
        EXPECT_EQ(input.portChanged + input.keyNumberChanged + input.keyTypeChanged, 3);
        EXPECT_NE(input.IsModified(0), 0);
    }
    {
        SCOPED_TRACE("without the definition right nothing is applied");
        FakeRights rights;
        rights.Withhold("DI.Definition");
        CDigitalInput input;
        // A value with a mark from an earlier edit. The paste that may not be applied has to leave
        // both alone, neither overwriting the 9 nor dropping its mark.
        input.keyNumber = 9;
        input.keyNumberChanged = 1;
        // Without the field right the record still counts as accepted, with result 1. Only the
        // restriction on the item itself, tested further down, gives 0.
        EXPECT_EQ(input.Decode(record, 0, ItemKind::GPIInput, kItem, 0, 1, icom), 1);
        EXPECT_EQ(input.port, 0);
        EXPECT_EQ(input.keyNumber, 9);
        EXPECT_EQ(input.keyNumberChanged, 1);
        EXPECT_EQ(input.portChanged, 0);
        // The modified state is kept apart from the field marks: setting keyNumberChanged by hand
        // above did not turn it on.
        EXPECT_EQ(input.IsModified(0), 0);
    }
    {
        SCOPED_TRACE("a validated paste keeps a port the user may not use");
        FakeRights rights;
        // Port 40 is the one in the record. The paste below has validate set to 1, so the port
        // stays 2 while key number and type are still taken.
        rights.RestrictItem(EditRightOfTable(0), 40);
        CDigitalInput input;
        input.port = 2;
        EXPECT_EQ(input.Decode(record, 0, ItemKind::GPIInput, kItem, 1, 1, icom), 1);
        EXPECT_EQ(input.port, 2);
        EXPECT_EQ(input.portChanged, 0);
        EXPECT_EQ(input.keyNumber, 3);
        EXPECT_EQ(input.keyNumberChanged, 1);
    }
    {
        SCOPED_TRACE("a GPI input the user may not use changes nothing");
        FakeRights rights;
        rights.RestrictItem(EditTableRight(ItemKind::GPIInput), kItem);
        CDigitalInput input;
        // Refused although validate is 0: that argument matters for the ports named inside a
        // record, not for the item being pasted onto.
        EXPECT_EQ(input.Decode(record, 0, ItemKind::GPIInput, kItem, 0, 1, icom), 0);
        EXPECT_EQ(input.port, 0);
        EXPECT_EQ(input.TestFlags(0xFF), 0);
    }
}

// ---- DIM tables ----

namespace {

// Bytes 0 to 127 are the member bits, port p at bit (p-1)%8 of byte (p-1)/8; then come eight name
// characters, the level high byte first at 136, and four zeros, 142 in all. Port 1024 is bit 7 of
// byte 127. The name must have at least eight characters, as the loop copies eight without looking
// for its end.
Bytes DimRecord(std::initializer_list<int> ports, const char* name, uint16_t level)
{
    Bytes r(CDimTable::kRecordSize, 0);
    for (int p : ports)
        r[size_t(p - 1) / 8] |= uint8_t(1 << ((p - 1) % 8));
    for (size_t i = 0; i < 8; ++i)
        r[128 + i] = uint8_t(name[i]);
    r[136] = uint8_t(level >> 8);
    r[137] = uint8_t(level);
    return r;
}

} // namespace

TEST(DimTable, NewTableAndRecordLayout)
{
    const CIntercom icom = RecordIntercom();
    CDimTable table;
    // A new table has no members, a name of eight blanks and level 12.
    EXPECT_EQ(EncodeAll(table, icom), DimRecord({}, "        ", 12));

    const Bytes record = DimRecord({1, 9, 1024}, "Dim 01  ", 30);
    EXPECT_EQ(record[0], 0x01);
    EXPECT_EQ(record[1], 0x01);
    EXPECT_EQ(record[127], 0x80);
    EXPECT_EQ(table.Decode(record, 0, ItemKind::InterPanelDim, kItem, 0, 0, icom), 1);
    EXPECT_TRUE(table.IsMember(1));
    EXPECT_TRUE(table.IsMember(9));
    // Port 1024 is kept although the intercom has 136 ports. Members are not corrected against the
    // port count as the single port fields of other records are.
    EXPECT_TRUE(table.IsMember(1024));
    EXPECT_FALSE(table.IsMember(2));
    EXPECT_EQ(table.name, "Dim 01  ");
    EXPECT_EQ(table.level, 30);
    EXPECT_EQ(table.IsModified(0), 0);
    EXPECT_EQ(table.changedMembers.GetCount(), 0);
    EXPECT_EQ(EncodeAll(table, icom), record);
}

TEST(DimTable, LevelOutsideTheRangeIsTheRangeStart)
{
    const CIntercom icom = RecordIntercom(); // levels 1..200
    // Pairs of the level in the record and the level stored. 200 is still kept, while 201 and
    // 0xFFFF fall back to 1, not to the nearest limit.
    const std::pair<int, int> levels[] = {{0, 1}, {1, 1}, {200, 200}, {201, 1}, {0xFFFF, 1}};
    for (const auto& [given, stored] : levels) {
        SCOPED_TRACE(given);
        CDimTable table;
        table.Decode(DimRecord({}, "        ", uint16_t(given)), 0, ItemKind::InterPanelDim, kItem, 0, 0, icom);
        EXPECT_EQ(table.level, stored);
    }
}

TEST(DimTable, EditRightsPerPart)
{
    const CIntercom icom = RecordIntercom();
    // Against the paste below, port 2 leaves, 3 stays and 4 joins, and name and level differ too.
    // Each part that a right holds back can be read off the encoded result.
    const Bytes start = DimRecord({2, 3}, "OLD NAME", 20);
    const Bytes paste = DimRecord({3, 4}, "NEW NAME", 40);
    // Membership is ruled by the assign right of the port table, which is not the edit right that
    // the validated port fields use.
    const int portAssign = AssignRightOfTable(0);
    struct Case {
        const char* name;
        std::function<void(FakeRights&)> setUp;
        Bytes result;
        int changedMembers;
        bool nameChanged, levelChanged, modified;
    };
    // The member marks count ports that may be assigned, changed or not, up to 1024 and not just
    // to the intercom's 136. With ports 2 and 4 restricted, 1022 are marked although the members
    // end up as they began: 2 may not leave and 4 may not join.
    const Case cases[] = {
        {"every right", [](FakeRights&) {}, paste, 1024, true, true, true},
        {"without membership", [](FakeRights& r) { r.Withhold("DIM.Membership"); },
         DimRecord({2, 3}, "NEW NAME", 40), 0, true, true, true},
        {"without the name", [](FakeRights& r) { r.Withhold("DIM.Name"); }, DimRecord({3, 4}, "OLD NAME", 40),
         1024, false, true, true},
        {"without the gain", [](FakeRights& r) { r.Withhold("DIM.Gain"); }, DimRecord({3, 4}, "NEW NAME", 20),
         1024, true, false, true},
        {"ports 2 and 4 not usable",
         [portAssign](FakeRights& r) {
             r.RestrictItem(portAssign, 2);
             r.RestrictItem(portAssign, 4);
         },
         DimRecord({2, 3}, "NEW NAME", 40), 1022, true, true, true},
        {"no port usable and nothing else",
         [portAssign](FakeRights& r) {
             // Runs to 1024 and not to the port count of 136, because a single port left
             // unrestricted would be marked and would make the table modified.
             for (int p = 1; p <= 1024; ++p)
                 r.RestrictItem(portAssign, p);
             r.Withhold("DIM.Name");
             r.Withhold("DIM.Gain");
         },
         start, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New rights for each case, so that nothing withheld earlier carries over. They must be
        // set up before the paste; the loading decode with asEdit 0 does not depend on them.
        FakeRights rights;
        c.setUp(rights);
        CDimTable table;
        table.Decode(start, 0, ItemKind::InterPanelDim, kItem, 0, 0, icom);
        // Accepted with 1 in the last case too, where no part of the paste may be applied.
        EXPECT_EQ(table.Decode(paste, 0, ItemKind::InterPanelDim, kItem, 0, 1, icom), 1);
        EXPECT_EQ(EncodeAll(table, icom), c.result);
        EXPECT_EQ(table.changedMembers.GetCount(), c.changedMembers);
        EXPECT_EQ(table.nameChanged != 0, c.nameChanged);
        EXPECT_EQ(table.levelChanged != 0, c.levelChanged);
        EXPECT_EQ(table.IsModified(0) != 0, c.modified);
    }
    {
        SCOPED_TRACE("a table the user may not use changes nothing");
        FakeRights rights;
        rights.RestrictItem(EditTableRight(ItemKind::InterPanelDim), kItem);
        CDimTable table;
        // No start record was loaded, so the refused table must still encode like a new one.
        EXPECT_EQ(table.Decode(paste, 0, ItemKind::InterPanelDim, kItem, 0, 1, icom), 0);
        EXPECT_EQ(EncodeAll(table, icom), DimRecord({}, "        ", 12));
    }
}

TEST(DimTable, SettersCopyAndClear)
{
    const CIntercom icom = RecordIntercom();
    CDimTable table;
    // A name that is too long is refused as a whole and not cut, so the old name stays. A shorter
    // one is filled up with blanks to eight characters.
    table.SetName("ABCDEFGHI");
    EXPECT_EQ(table.name, "        ") << "nine characters are refused";
    table.SetName("AB");
    EXPECT_EQ(table.name, "AB      ");
    EXPECT_EQ(table.IsModified(0), 0) << "a name marks nothing";

    // The last argument asks for a mark, but port 5 is already no member. A mark needs a real
    // change here, unlike in a paste.
    table.SetMember(5, 0, 1);
    EXPECT_FALSE(table.IsMemberChanged(5)) << "no change, no mark";
    table.SetMember(5, 1, 0);
    EXPECT_FALSE(table.IsMemberChanged(5));
    table.SetMember(6, 1, 1);
    EXPECT_TRUE(table.IsMemberChanged(6));
    EXPECT_NE(table.IsModified(0), 0);
    table.SetMember(1025, 1, 1);
    // Ports 5 and 6 are the two members; 1025 lies beyond the table and is ignored.
    EXPECT_EQ(table.members.GetCount(), 2);

    CDimTable copy;
    copy = table;
    EXPECT_EQ(EncodeAll(copy, icom), DimRecord({5, 6}, "AB      ", 12));
    EXPECT_TRUE(copy.IsMemberChanged(6));
    EXPECT_NE(copy.IsModified(0), 0);

    Bytes out(CDimTable::kRecordSize);
    // The 1 is clearChanges: after the record is written, the member marks and the modified state
    // are gone, while the copy made before keeps its own.
    EXPECT_TRUE(table.Encode(out, 0, 1, icom));
    EXPECT_EQ(table.changedMembers.GetCount(), 0);
    EXPECT_EQ(table.IsModified(0), 0);
}

// ---- ISOs ----

TEST(ISO, RecordKeepsTheOptionByteAsIs)
{
    const CIntercom icom = RecordIntercom();
    struct Case {
        const char* name;
        Bytes record;
        Bytes stored;
    };
    // An empty record stands for an ISO that is not decoded at all. The option byte comes back
    // unchanged even as 0x80 or 0xFF, while port 137 is corrected to 0 and the reserved bytes are
    // written as zeros.
    const Case cases[] = {
        {"new", Bytes{}, Join({{0x07}, Zeros(7)})},
        {"option 0x80, port 5", Join({{0x07, 0x80}, U16(5), Zeros(4)}), Join({{0x07, 0x80}, U16(5), Zeros(4)})},
        {"option 1, last port", Join({{0x01, 0x01}, U16(136), Zeros(4)}), Join({{0x01, 0x01}, U16(136), Zeros(4)})},
        {"port beyond the count, reserved bytes set", Join({{0x00, 0xFF}, U16(137), {9, 9, 9, 9}}),
         Join({{0x00, 0xFF}, U16(0), Zeros(4)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CISO iso;
        if (!c.record.empty()) {
            EXPECT_EQ(iso.Decode(c.record, 0, ItemKind::ISO, kItem, 0, 0, icom), 1);
        }
        EXPECT_EQ(EncodeAll(iso, icom), c.stored);
        EXPECT_EQ(iso.IsModified(0), 0);
    }
    CISO iso;
    iso.Decode(Join({{0x07, 0x80}, U16(5), Zeros(4)}), 0, ItemKind::ISO, kItem, 0, 0, icom);
    EXPECT_EQ(iso.isoSelf, 128) << "on, and written back as it came";
}

TEST(ISO, EditRules)
{
    const CIntercom icom = RecordIntercom();
    const Bytes record = Join({{0x07, 0x01}, U16(30), Zeros(4)});
    struct Case {
        const char* name;
        std::function<void(FakeRights&)> setUp;
        int validate;
        int isoSelf, outputPort, selfChanged, portChanged;
    };
    // A restricted port matters only with validate 1: then the old port 7 stays unmarked, and with
    // validate 0 the 30 is taken and marked.
    const Case cases[] = {
        {"every right", [](FakeRights&) {}, 1, 1, 30, 1, 1},
        {"without ISO.Self", [](FakeRights& r) { r.Withhold("ISO.Self"); }, 1, 0, 30, 0, 1},
        {"without ISO.Output", [](FakeRights& r) { r.Withhold("ISO.Output"); }, 1, 1, 7, 1, 0},
        {"restricted port, validated", [](FakeRights& r) { r.RestrictItem(EditRightOfTable(0), 30); }, 1, 1, 7, 1,
         0},
        {"restricted port, not validated", [](FakeRights& r) { r.RestrictItem(EditRightOfTable(0), 30); }, 0, 1, 30,
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        c.setUp(rights);
        CISO iso;
        // An old port that is neither 0 nor the record's 30, so a kept port can be told from a
        // cleared one.
        iso.outputPort = 7;
        EXPECT_EQ(iso.Decode(record, 0, ItemKind::ISO, kItem, c.validate, 1, icom), 1);
        EXPECT_EQ(iso.isoSelf, c.isoSelf);
        EXPECT_EQ(iso.outputPort, c.outputPort);
        EXPECT_EQ(iso.isoSelfChanged, c.selfChanged);
        EXPECT_EQ(iso.outputPortChanged, c.portChanged);
        EXPECT_EQ(iso.scrollChanged, 0x07) << "scroll flags marked even when equal";
    }
    // Declared after the loop, when the rights objects of the cases have gone out of scope, so
    // only this restriction is in force.
    FakeRights rights;
    rights.RestrictItem(EditTableRight(ItemKind::ISO), kItem);
    CISO iso;
    EXPECT_EQ(iso.Decode(record, 0, ItemKind::ISO, kItem, 0, 1, icom), 0);
    EXPECT_EQ(iso.TestFlags(0xFF), 0);
    EXPECT_EQ(iso.outputPort, 0);
}

// ---- GPI outputs ----

TEST(Relay, RecordKeepsAnyInput)
{
    const CIntercom icom = RecordIntercom();
    struct Case {
        const char* name;
        Bytes record;
        uint32_t input, output;
    };
    // 0xFFFF has a meaning as input, where it becomes kAnyPort, but as output it is corrected to
    // 0. The neighbouring value 0xFFFE gets no such treatment and is out of range like 137.
    const Case cases[] = {
        {"any input, no output", Join({{0x07}, U16(0xFFFF), U16(0xFFFF), Zeros(4)}), CRelay::kAnyPort, 0},
        {"ports in range", Join({{0x02}, U16(1), U16(136), Zeros(4)}), 1, 136},
        {"ports one too many", Join({{0x02}, U16(137), U16(137), {1, 2, 3, 4}}), 0, 0},
        {"0xFFFE is no port", Join({{0x02}, U16(0xFFFE), U16(3), Zeros(4)}), 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRelay relay;
        EXPECT_EQ(relay.Decode(c.record, 0, ItemKind::GPIOutput, kItem, 0, 0, icom), 1);
        EXPECT_EQ(relay.input, c.input);
        EXPECT_EQ(relay.output, c.output);
        // The fields are 32 bits wide and the record has 16 for each, hence the casts. For
        // kAnyPort the low 16 bits are 0xFFFF, so the value survives decoding and encoding.
        EXPECT_EQ(EncodeAll(relay, icom),
                  Join({{c.record[0]}, U16(uint16_t(c.input)), U16(uint16_t(c.output)), Zeros(4)}));
    }
    CRelay relay;
    EXPECT_EQ(EncodeAll(relay, icom), Join({{0x07}, Zeros(8)}));
}

TEST(Relay, EditRules)
{
    const CIntercom icom = RecordIntercom();
    const Bytes record = Join({{0x00}, U16(0xFFFF), U16(9), Zeros(4)});
    for (const char* withheld : {"RY.Input", "RY.Output"}) {
        SCOPED_TRACE(withheld);
        FakeRights rights;
        rights.Withhold(withheld);
        CRelay relay;
        EXPECT_EQ(relay.Decode(record, 0, ItemKind::GPIOutput, kItem, 0, 1, icom), 1);
        // True when the input right is granted, which means that the output right is the one
        // withheld. The text is compared as a std::string, because comparing the pointers would
        // not compare the characters.
        const bool input = std::string(withheld) != "RY.Input";
        EXPECT_EQ(relay.input, input ? CRelay::kAnyPort : 0u);
        EXPECT_EQ(relay.inputChanged, input ? 1 : 0);
        EXPECT_EQ(relay.output, input ? 0u : 9u);
        EXPECT_EQ(relay.outputChanged, input ? 0 : 1);
        // Taken from the record in both rounds, as neither of the two field rights covers the
        // scroll flags. This alone is enough to mark the relay as modified.
        EXPECT_EQ(relay.scrollFlags, 0x00);
        EXPECT_NE(relay.IsModified(0), 0);
    }
    FakeRights rights;
    rights.RestrictItem(EditTableRight(ItemKind::GPIOutput), kItem);
    CRelay relay;
    EXPECT_EQ(relay.Decode(record, 0, ItemKind::GPIOutput, kItem, 0, 1, icom), 0);
    EXPECT_EQ(relay.scrollFlags, 0x07);
    EXPECT_EQ(relay.TestFlags(0xFF), 0);
}

// ---- Keypanel screen saver ----

namespace {

// Text starts at byte 2 and stops before byte 82, which leaves room for two lines of 40. Longer
// text is cut, and the last two of the 84 bytes stay zero.
Bytes SaverRecord(uint8_t lines, uint8_t width, const std::string& text)
{
    Bytes r(CKPScreenSaver::kRecordSize, 0);
    r[0] = lines;
    r[1] = width;
    for (size_t i = 0; i < text.size() && 2 + i < 82; ++i)
        r[2 + i] = uint8_t(text[i]);
    return r;
}

// Text must not be longer than 40 characters: the subtraction is unsigned and would wrap to a huge
// length.
std::string Pad(const std::string& s) { return s + std::string(40 - s.size(), ' '); }

} // namespace

TEST(KPScreenSaver, RecordLines)
{
    const CIntercom icom = RecordIntercom();
    // Letters that run on through the alphabet show where a line was cut. In the 80-character
    // text, position 40 holds 'o' (40 % 26 is 14), so a second line read from the wrong place
    // would differ.
    std::string forty, eighty;
    for (int i = 0; i < 40; ++i)
        forty += char('A' + i % 26);
    for (int i = 0; i < 80; ++i)
        eighty += char('a' + i % 26);
    struct Case {
        const char* name;
        Bytes record;
        std::string line1, line2;
    };
    // The second line starts right after the first: at byte 7 for a width of 5, and at byte 42 for
    // a width of 50, which counts as 40. Text beyond the stated lines, such as the four X, is
    // ignored, and zero lines or zero width give blank lines.
    const Case cases[] = {
        {"two full lines", SaverRecord(2, 40, forty + forty), forty, forty},
        {"one line of ten", SaverRecord(1, 10, "0123456789XXXX"), Pad("0123456789"), Pad("")},
        // Lines are cut to 40 and the second starts at byte 42.
        {"three lines of fifty", SaverRecord(3, 50, eighty), eighty.substr(0, 40), eighty.substr(40, 40)},
        {"two lines of five", SaverRecord(2, 5, "abcdeFGHIJ"), Pad("abcde"), Pad("FGHIJ")},
        {"no lines", SaverRecord(0, 40, forty), Pad(""), Pad("")},
        {"lines of no characters", SaverRecord(2, 0, forty), Pad(""), Pad("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKPScreenSaver saver;
        // Both lines get text first, so the blanks expected for missing lines prove that Decode
        // overwrites them.
        saver.SetText("old", 0, 0);
        saver.SetText("old", 1, 0);
        EXPECT_EQ(saver.Decode(c.record, 0, ItemKind::KeypanelScreenSaver, 1, 0, 0, icom), 1);
        EXPECT_EQ(saver.GetText(0), c.line1);
        EXPECT_EQ(saver.GetText(1), c.line2);
        EXPECT_EQ(saver.IsModified(0), 0);
        // Written back as two lines of 40 whatever shape the record had, so one line of ten does
        // not return as the same bytes.
        EXPECT_EQ(EncodeAll(saver, icom), SaverRecord(2, 40, c.line1 + c.line2));
    }
}

TEST(KPScreenSaver, WideForm)
{
    constexpr int kWideForm = int(CKPScreenSaver::kWideRecordSize); // the form code is the size
    const CIntercom icom = RecordIntercom();
    CKPScreenSaver saver;
    saver.SetText("A\xE9", 0, 0);
    saver.SetText("z", 1, 0);
    // Two bytes for lines and width, 80 characters of two bytes each and two closing zeros: 2 +
    // 160 + 2 = 164.
    EXPECT_EQ(saver.RecordSize(kWideForm, icom), 164u);
    const Bytes wide = EncodeAll(saver, icom, kWideForm);
    // An ASSERT, since the iterator ranges below would run past the end of a shorter result.
    ASSERT_EQ(wide.size(), 164u);
    // Each character takes two bytes, high byte first. 'A' gets a high byte of 0, but 0xE9 gets
    // 0xFF, the value that widening a signed char produces.
    EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 6), (Bytes{2, 40, 0x00, 'A', 0xFF, 0xE9}));
    EXPECT_EQ(Bytes(wide.begin() + 6, wide.begin() + 8), (Bytes{0x00, ' '}));
    // Line two starts after the two header bytes and 40 characters of two bytes: 2 + 80 = 82.
    EXPECT_EQ(Bytes(wide.begin() + 82, wide.begin() + 84), (Bytes{0x00, 'z'}));
    EXPECT_EQ(Bytes(wide.end() - 4, wide.end()), (Bytes{0x00, ' ', 0, 0}));

    // One byte less than the wide form needs. The fill pattern shows that Encode refuses before it
    // writes anything, not after a partial record.
    Bytes small(163, 0x5A);
    EXPECT_FALSE(saver.Encode(small, kWideForm, 0, icom));
    EXPECT_EQ(small, Bytes(163, 0x5A));
}

TEST(KPScreenSaver, SetTextAndEdits)
{
    const CIntercom icom = RecordIntercom();
    CKPScreenSaver saver;
    saver.SetText("HELLO", 0, 1);
    EXPECT_EQ(saver.GetText(0), Pad("HELLO"));
    EXPECT_TRUE(saver.IsLineChanged(0));
    EXPECT_FALSE(saver.IsLineChanged(1));
    EXPECT_NE(saver.IsModified(0), 0);

    saver.ClearChanges();
    // The stored line is already padded, so this text equals it character by character. The marks
    // have to be cleared first, or the one set by the earlier SetText would still show.
    saver.SetText(Pad("HELLO"), 0, 1);
    EXPECT_FALSE(saver.IsLineChanged(0)) << "the same text changes nothing";
    // The explicit length is needed, because a plain literal would end at the zero and never pass
    // the characters behind it.
    saver.SetText(std::string("AB\0CD", 5), 1, 0);
    EXPECT_EQ(saver.GetText(1), Pad("AB")) << "up to the first zero";
    saver.SetText(std::string(60, 'x'), 1, 0);
    EXPECT_EQ(saver.GetText(1), std::string(40, 'x'));
    EXPECT_FALSE(saver.IsLineChanged(1));
    saver.SetText("ignored", 2, 1);
    EXPECT_EQ(saver.IsModified(0), 0);

    {
        SCOPED_TRACE("a paste marks both lines");
        FakeRights rights;
        CKPScreenSaver pasted;
        EXPECT_EQ(pasted.Decode(SaverRecord(1, 3, "abc"), 0, ItemKind::KeypanelScreenSaver, 1, 0, 1, icom), 1);
        EXPECT_TRUE(pasted.IsLineChanged(0));
        EXPECT_TRUE(pasted.IsLineChanged(1));
        EXPECT_NE(pasted.IsModified(0), 0);
        CKPScreenSaver copy;
        copy = pasted;
        EXPECT_EQ(copy.GetText(0), Pad("abc"));
        EXPECT_TRUE(copy.IsLineChanged(1));
    }
    {
        SCOPED_TRACE("without the right a paste changes nothing");
        FakeRights rights;
        rights.Withhold("KP.Screen.Saver");
        CKPScreenSaver pasted;
        // The missing right refuses the whole record here and gives 0, unlike the GPI input, which
        // gives 1 without its definition right.
        EXPECT_EQ(pasted.Decode(SaverRecord(1, 3, "abc"), 0, ItemKind::KeypanelScreenSaver, 1, 0, 1, icom), 0);
        EXPECT_EQ(pasted.GetText(0), Pad(""));
        EXPECT_EQ(pasted.IsModified(0), 0);
    }
}

// ---- Trims ----

TEST(Trim, StartsAtTheIntercomsUnityTrims)
{
    CIntercom icom = RecordIntercom();
    // The unity values must be set before the trim is built, because the constructor takes them
    // from the intercom. They differ from each other, so swapped input and output would be
    // noticed.
    icom.unityInputTrim = 195;
    icom.unityOutputTrim = 196;
    CTrim trim(icom);
    EXPECT_EQ(EncodeAll(trim, icom), (Bytes{195, 196}));
    CTrim plain;
    EXPECT_EQ(EncodeAll(plain, icom), (Bytes{192, 192}));

    // Two bytes make the record; the third is ignored and does not come back in the encoding.
    EXPECT_EQ(trim.Decode(Bytes{160, 232, 7}, 0, ItemKind::InputOutputGains, kItem, 0, 0, icom), 1);
    EXPECT_EQ(EncodeAll(trim, icom), (Bytes{160, 232}));
    EXPECT_EQ(trim.IsModified(0), 0);
}

TEST(Trim, EditRules)
{
    const CIntercom icom = RecordIntercom();
    struct Case {
        const char* name;
        std::function<void(FakeRights&)> setUp;
        int result;
        Bytes stored;
    };
    // The item number of a trim is a port, so the edit right of the port table applies. Both
    // refusals hold for the whole record, with validate 0 too, and leave the default of 192 in
    // both bytes.
    const Case cases[] = {
        {"every right", [](FakeRights&) {}, 1, {170, 180}},
        {"without analog gains", [](FakeRights& r) { r.Withhold("Port.Analog.Gains"); }, 0, {192, 192}},
        {"a restricted port", [](FakeRights& r) { r.RestrictItem(EditRightOfTable(0), kItem); }, 0, {192, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        c.setUp(rights);
        CTrim trim;
        EXPECT_EQ(trim.Decode(Bytes{170, 180}, 0, ItemKind::InputOutputGains, kItem, 0, 1, icom), c.result);
        EXPECT_EQ(EncodeAll(trim, icom), c.stored);
        // Result 1 and the modified state go together in these cases, so the expected result
        // serves for both checks.
        EXPECT_EQ(trim.IsModified(0) != 0, c.result == 1);
    }
    CTrim copy;
    FakeRights rights;
    CTrim edited;
    // Pastes the values a plain trim already has. The modified state must come from the paste
    // itself and then pass through the assignment.
    edited.Decode(Bytes{192, 192}, 0, ItemKind::InputOutputGains, kItem, 0, 1, icom);
    copy = edited;
    EXPECT_NE(copy.IsModified(0), 0) << "an equal value pasted still counts";
}

// ---- VOX settings ----

TEST(VoxSettings, RecordOfThreeBytesInABlockOfFour)
{
    const CIntercom icom = RecordIntercom();
    CVoxSettings vox;
    EXPECT_EQ(vox.RecordSize(0, icom), 4u);
    EXPECT_EQ(EncodeAll(vox, icom), (Bytes{195, 5, 0, 0}));

    struct Case {
        const char* name;
        Bytes record;
        uint8_t threshold, hold;
        int enabled;
    };
    // The second byte holds the enabled flag in its top bit and the hold time in tenths of a
    // second in the other seven: 0x85 is 0x80 + 5, enabled with 0.5 s. 0xFF gives the longest
    // hold, 127, and 125 has the top bit clear and is off.
    const Case cases[] = {
        {"0x85: enabled, 0.5 s", {200, 0x85, 0}, 200, 5, 1},
        {"hold 12.5 s, off", {255, 125, 0}, 255, 125, 0},
        {"block of four", {3, 0xFF, 0, 0}, 3, 127, 1},
        {"the third byte is not kept", {100, 0x02, 0x77}, 100, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVoxSettings v;
        EXPECT_EQ(v.Decode(c.record, 0, ItemKind::VoxSettings, kItem, 0, 0, icom), 1);
        EXPECT_EQ(v.threshold, c.threshold);
        EXPECT_EQ(v.holdTime, c.hold);
        EXPECT_EQ(v.enabled, c.enabled);
        const uint8_t second = uint8_t(c.hold | (c.enabled ? 0x80 : 0));
        EXPECT_EQ(EncodeAll(v, icom), (Bytes{c.threshold, second, 0, 0}));
        // Filled with 0xEE, so the zero expected in the third byte shows that Encode writes it.
        // RecordSize gives 4, but the fourth byte is written only when there is room.
        Bytes message(3, 0xEE);
        EXPECT_TRUE(v.Encode(message, 0, 0, icom)) << "three bytes suffice for the record";
        EXPECT_EQ(message, (Bytes{c.threshold, second, 0}));
    }

    CVoxSettings v;
    // Two bytes hold both stored values but are still too few, and the threshold keeps its default
    // of 195.
    EXPECT_EQ(v.Decode(Bytes{200, 0x85}, 0, ItemKind::VoxSettings, kItem, 0, 0, icom), kDecodeShortRecord);
    EXPECT_EQ(v.threshold, 195);
    Bytes two(2, 0x5A);
    EXPECT_FALSE(v.Encode(two, 0, 0, icom));
    EXPECT_EQ(two, Bytes(2, 0x5A));
}

TEST(VoxSettings, NothingStoredWithoutVoxSupport)
{
    CIntercom icom = RecordIntercom();
    // The helper's intercom supports VOX, and turning off capability 83 takes that away. The
    // record below is valid and no right is withheld, so the refusal rests on the capability
    // alone.
    icom.SetCapability(83, false);
    for (int asEdit : {0, 1}) {
        SCOPED_TRACE(asEdit);
        FakeRights rights;
        CVoxSettings vox;
        EXPECT_EQ(vox.Decode(Bytes{200, 0x85, 0}, 0, ItemKind::VoxSettings, kItem, 0, asEdit, icom), 0);
        // Encoding still works without the support and gives the defaults, which shows that
        // neither way of decoding stored the record.
        EXPECT_EQ(EncodeAll(vox, icom), (Bytes{195, 5, 0, 0}));
        EXPECT_EQ(vox.IsModified(0), 0);
    }
}

TEST(VoxSettings, EditRules)
{
    const CIntercom icom = RecordIntercom();
    {
        FakeRights rights;
        CVoxSettings vox;
        // The bytes are the defaults of a new object: threshold 195, hold 5, not enabled.
        EXPECT_EQ(vox.Decode(Bytes{195, 5, 0}, 0, ItemKind::VoxSettings, kItem, 0, 1, icom), 1);
        EXPECT_EQ(vox.thresholdChanged + vox.holdTimeChanged + vox.enabledChanged, 3) << "marked even when equal";
        CVoxSettings copy;
        copy = vox;
        EXPECT_EQ(copy.thresholdChanged + copy.holdTimeChanged + copy.enabledChanged, 3);
        EXPECT_NE(copy.IsModified(0), 0);
        Bytes out(4);
        vox.Encode(out, 0, 1, icom);
        EXPECT_EQ(vox.thresholdChanged + vox.holdTimeChanged + vox.enabledChanged, 0);
        EXPECT_EQ(vox.IsModified(0), 0);
    }
    // Two grounds that refuse the whole record: the missing right, or a restriction on the port
    // that the item number names. The latter holds although validate is 0.
    for (const char* name : {"without the right", "restricted port"}) {
        SCOPED_TRACE(name);
        FakeRights rights;
        if (std::string(name) == "without the right")
            rights.Withhold("KP.Vox.Settings");
        else
            rights.RestrictItem(EditRightOfTable(0), kItem);
        CVoxSettings vox;
        EXPECT_EQ(vox.Decode(Bytes{10, 0x81, 0}, 0, ItemKind::VoxSettings, kItem, 0, 1, icom), 0);
        EXPECT_EQ(EncodeAll(vox, icom), (Bytes{195, 5, 0, 0}));
        EXPECT_EQ(vox.IsModified(0), 0);
    }
}

// ---- Every record of the folder: malformed and random input ----

namespace {

// What the general tests need to handle a class without knowing it: a factory for new objects, the
// kind to pass to Decode and the shortest length accepted.
struct RecordClass {
    const char* name;
    int kind;
    std::function<std::unique_ptr<CIcomObject>()> make;
    size_t minimum; // the fewest bytes Decode takes
};

// A class takes part in the short-record and random tests only through its row here. The minimum
// equals the encoded size except for VOX settings, which accept 3 bytes but encode to 4.
std::vector<RecordClass> RecordClasses()
{
    return {
        {"IFB", ItemKind::IFB, [] { return std::make_unique<CIFB>(uint16_t(0x1B)); }, 14},
        {"IFB special list", ItemKind::IFBSpecialList, [] { return std::make_unique<CIFBSpecialList>(); }, 73},
        {"assignment group", ItemKind::AssignmentGroup, [] { return std::make_unique<CAsgnGroup>(); }, 811},
        {"GPI input", ItemKind::GPIInput, [] { return std::make_unique<CDigitalInput>(); }, 10},
        {"DIM table", ItemKind::InterPanelDim, [] { return std::make_unique<CDimTable>(); }, 142},
        {"ISO", ItemKind::ISO, [] { return std::make_unique<CISO>(); }, 8},
        {"GPI output", ItemKind::GPIOutput, [] { return std::make_unique<CRelay>(); }, 9},
        {"screen saver", ItemKind::KeypanelScreenSaver, [] { return std::make_unique<CKPScreenSaver>(); }, 84},
        {"trims", ItemKind::InputOutputGains, [] { return std::make_unique<CTrim>(); }, 2},
        {"VOX settings", ItemKind::VoxSettings, [] { return std::make_unique<CVoxSettings>(); }, 3},
    };
}

} // namespace

TEST(ResourceRecords, ShortRecordsChangeNothingAndShortBuffersReceiveNothing)
{
    const CIntercom icom = RecordIntercom();
    for (const RecordClass& c : RecordClasses()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CIcomObject> object = c.make();
        const Bytes before = EncodeAll(*object, icom);
        // A nonzero pattern, so that a field taken from a record that is too short would alter the
        // encoding compared below.
        const Bytes filled(c.minimum, 0x5C);
        for (int asEdit : {0, 1}) {
            for (size_t n = 0; n < c.minimum; ++n) {
                // Tried as a load and as a paste with validate on. The length decides first in
                // both, so the answer is the short-record code and not 0 or 1.
                EXPECT_EQ(object->Decode(std::span(filled).first(n), 0, c.kind, kItem, 1, asEdit, icom),
                          kDecodeShortRecord)
                    << n << " bytes";
            }
        }
        // An empty span with no data behind it, where the one in the loop still points at the
        // buffer.
        EXPECT_EQ(object->Decode(std::span<const uint8_t>(), 0, c.kind, kItem, 0, 0, icom), kDecodeShortRecord);
        EXPECT_EQ(EncodeAll(*object, icom), before);
        EXPECT_EQ(object->TestFlags(0xFF), 0);

        for (size_t n = 0; n < c.minimum; ++n) {
            Bytes small(n, 0x5A);
            // Called with clearChanges set, and the buffer must keep its pattern. The loop ends
            // below the minimum, because VOX settings do encode into three bytes.
            EXPECT_FALSE(object->Encode(small, 0, 1, icom)) << n << " bytes";
            EXPECT_EQ(small, Bytes(n, 0x5A));
        }
    }
}

TEST(ResourceRecords, OutOfRangeValuesAreCorrected)
{
    // Every byte 0xFF: what each record makes of the largest values.
    const CIntercom icom = RecordIntercom();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CIcomObject>()> make;
        int kind;
        size_t size;
        Bytes stored;
    };
    // Only the first byte of a group survives; the slots are dropped and written as zeros.
    Bytes group(811, 0);
    group[0] = 0xFF; // 0xFF 0xFF... slots: class 255 is no assignment
    // The 128 member bytes and the eight name bytes keep 0xFF. Level 0xFFFF is out of range and
    // becomes 1, and the last four bytes are written as zeros.
    Bytes dim(142, 0xFF);
    dim[136] = 0x00;
    dim[137] = 0x01; // the range start
    std::fill(dim.end() - 4, dim.end(), uint8_t(0));
    // 255 lines of width 255 come back as two lines of 40, with the characters kept and the last
    // two bytes zero.
    Bytes saver = Join({{2, 40}, Bytes(80, 0xFF), {0, 0}});
    // Bytes with no limit keep 0xFF, such as scroll flags, trims and the ISO option. Ports become
    // 0, except for the input of a GPI output, where 0xFFFF names any port and is kept.
    const Case cases[] = {
        {"IFB", [] { return std::make_unique<CIFB>(uint16_t(0x1B)); }, ItemKind::IFB, 14,
         Join({{0xFF, 0xFF, 0x00, 0x01}, Zeros(10)})},
        {"IFB special list", [] { return std::make_unique<CIFBSpecialList>(); }, ItemKind::IFBSpecialList, 73,
         Join({Bytes(65, 0xFF), Zeros(8)})},
        {"assignment group", [] { return std::make_unique<CAsgnGroup>(); }, ItemKind::AssignmentGroup, 811, group},
        {"GPI input", [] { return std::make_unique<CDigitalInput>(); }, ItemKind::GPIInput, 10, Zeros(10)},
        {"DIM table", [] { return std::make_unique<CDimTable>(); }, ItemKind::InterPanelDim, 142, dim},
        {"ISO", [] { return std::make_unique<CISO>(); }, ItemKind::ISO, 8, Join({{0xFF, 0xFF}, Zeros(6)})},
        {"GPI output", [] { return std::make_unique<CRelay>(); }, ItemKind::GPIOutput, 9,
         Join({{0xFF, 0xFF, 0xFF}, Zeros(6)})},
        {"screen saver", [] { return std::make_unique<CKPScreenSaver>(); }, ItemKind::KeypanelScreenSaver, 84,
         saver},
        {"trims", [] { return std::make_unique<CTrim>(); }, ItemKind::InputOutputGains, 2, {0xFF, 0xFF}},
        {"VOX settings", [] { return std::make_unique<CVoxSettings>(); }, ItemKind::VoxSettings, 4,
         {0xFF, 0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CIcomObject> object = c.make();
        EXPECT_EQ(object->Decode(Bytes(c.size, 0xFF), 0, c.kind, kItem, 0, 0, icom), 1);
        EXPECT_EQ(EncodeAll(*object, icom), c.stored);
    }
}

TEST(ResourceRecords, RandomBytesDecodeSafelyAndSettle)
{
    // Whatever a clipboard or file holds: decoding never reads or writes out
    // of bounds (the sanitizers watch), and what was decoded encodes to a
    // record that decodes to itself.
    const CIntercom icom = RecordIntercom();
    // A fixed seed, so that a failing round turns up again when the same build is run.
    std::mt19937 random(20240611);
    // Draws int and is cast where a byte is needed, since the standard does not allow uint8_t as
    // the type of this distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> coin(0, 1);
    for (const RecordClass& c : RecordClasses()) {
        SCOPED_TRACE(c.name);
        // Kept through all 300 rounds, so records are decoded over whatever earlier rounds left
        // behind and not just into a new object.
        std::unique_ptr<CIcomObject> object = c.make();
        const size_t size = object->RecordSize(0, icom);
        // From an empty record up to 16 bytes more than needed, so short, exact and overlong input
        // all occur.
        std::uniform_int_distribution<size_t> length(0, size + 16);
        for (int round = 0; round < 300; ++round) {
            FakeRights rights;
            rights.enabled = coin(random) != 0;
            if (coin(random)) {
                // The remainder lies between 0 and 135, so the restricted port is 1 to 136, one
                // the intercom really has.
                rights.RestrictItem(EditRightOfTable(0), 1 + byte(random) % 136);
                rights.RestrictItem(AssignRightOfTable(0), 1 + byte(random) % 136);
            }
            Bytes record(length(random));
            for (uint8_t& b : record)
                b = uint8_t(byte(random));
            // The item is 6 or 0, the number that names no item, and validate and asEdit are drawn
            // too. The result may be 0 or 1 depending on the rights; only the short-record code is
            // predictable.
            const int result = object->Decode(record, 0, c.kind, coin(random) ? kItem : 0, coin(random),
                                              coin(random), icom);
            // Checks both directions: a short record gives the code whatever the rights say, and a
            // record of sufficient length never does.
            EXPECT_EQ(result == kDecodeShortRecord, record.size() < c.minimum);

            const Bytes encoded = EncodeAll(*object, icom);
            // The second decode goes into a new object as a plain load, so neither old contents
            // nor the random rights can affect whether the encoding is reproduced.
            std::unique_ptr<CIcomObject> again = c.make();
            EXPECT_EQ(again->Decode(encoded, 0, c.kind, kItem, 0, 0, icom), 1);
            // An ASSERT, so the first record that does not settle ends the test and is not
            // followed by the same failure from later rounds.
            ASSERT_EQ(EncodeAll(*again, icom), encoded) << "round " << round;
        }
    }
}
