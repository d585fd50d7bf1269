/*
 * Checks two kinds of text record: CSystemAlpha, with a number text and alphas and aliases of 4, 6
 * and 8 characters, and CSystemDesc, with one text of 24. Helpers build raw records, read back all
 * seven texts and fold the change marks into bits, so that tests compare whole states. Texts go in
 * through SetText or Decode and out through Encode. As an edit, Decode follows the rights held by
 * FakeRights and marks what it stores; otherwise it stores everything and adds no mark. SetText
 * can also depend on program-wide preferences, which must be put back after a test changes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeRights.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The texts of one record in wire order. The a fields are the alphas, set 0, the s fields the
// aliases, set 1, and the digit is the size.
struct AlphaTexts {
    std::string number, a4, a6, a8, s4, s6, s8;
};

// What a new CSystemAlpha holds. Tests compare with it to show that a text was not taken.
const AlphaTexts kDefaults{"000", "N000", "N00000", "N0000000", "N000", "N00000", "N0000000"};

// Joins the texts without padding, so each must have its exact width or those after it shift. They
// take 3 + 4 + 6 + 8 + 4 + 6 + 8 = 39 bytes, and the rest of the record is 0.
Bytes AlphaRecord(const AlphaTexts& t)
{
    Bytes r;
    for (const std::string* s : {&t.number, &t.a4, &t.a6, &t.a8, &t.s4, &t.s6, &t.s8})
        r.insert(r.end(), s->begin(), s->end());
    r.resize(CSystemAlpha::kRecordSize, 0);
    return r;
}

// The size given for the number text is of no account, since GetText does not look at it for set
// 2.
AlphaTexts TextsOf(const CSystemAlpha& a)
{
    return {a.GetText(0, 2).RawBytes(), a.GetText(4, 0).RawBytes(), a.GetText(6, 0).RawBytes(),
            a.GetText(8, 0).RawBytes(), a.GetText(4, 1).RawBytes(), a.GetText(6, 1).RawBytes(),
            a.GetText(8, 1).RawBytes()};
}

void ExpectTexts(const CSystemAlpha& a, const AlphaTexts& t)
{
    const AlphaTexts got = TextsOf(a);
    EXPECT_EQ(got.number, t.number);
    EXPECT_EQ(got.a4, t.a4);
    EXPECT_EQ(got.a6, t.a6);
    EXPECT_EQ(got.a8, t.a8);
    EXPECT_EQ(got.s4, t.s4);
    EXPECT_EQ(got.s6, t.s6);
    EXPECT_EQ(got.s8, t.s8);
}

// Bits 0 to 2 are the alphas of 4, 6 and 8, and bits 3 to 5 the aliases. The alias of 8 is 1 << (1
// * 3 + 2), or 0x20; the three alphas together are 0x07 and the three aliases 0x38. The number
// text has no bit, so a change to it shows only in IsModified.
int ChangedBits(const CSystemAlpha& a)
{
    int bits = 0;
    const int sizes[] = {4, 6, 8};
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 3; ++i)
            if (a.IsTextChanged(sizes[i], set))
                bits |= 1 << (set * 3 + i);
    return bits;
}

// The alpha preferences are program-wide; every test leaves them as found.
class AlphaPrefsGuard {
public:
    AlphaPrefsGuard() : m_saved(CurrentAlphaPreferences()) {}
    // Runs however the scope is left, also when a failed ASSERT returns from the test, so changed
    // preferences do not reach the next one.
    ~AlphaPrefsGuard() { CurrentAlphaPreferences() = m_saved; }

private:
    AlphaPreferences m_saved;
};

// The texts differ from one another and from the defaults, so a wrong size or set shows up. The
// first alias needs its trailing space to fill four bytes.
const AlphaTexts kRecordTexts{"042", "CAM1", "CAMERA", "CAMERA 1", "cm1 ", "camera", "camera 1"};

} // namespace

TEST(FitToWidth, CutsOrPads)
{
    struct Case { const char* text; int width; const char* fitted; };
    // A negative width is treated like 0 and gives an empty text.
    const Case cases[] = {{"AB", 4, "AB  "}, {"ABCDEFGHI", 6, "ABCDEF"}, {"ABCD", 4, "ABCD"}, {"", 3, "   "},
                          {"AB", 0, ""}, {"AB", -2, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FitToWidth(c.text, c.width), c.fitted);
    }
}

TEST(SystemAlpha, GetTextBySizeAndSet)
{
    CSystemAlpha a;
    a.Decode(AlphaRecord(kRecordTexts), 0, 0, 42, 0, 0, CIntercom());
    struct Case { int size; int set; const char* text; };
    // Sizes 6 and 8 have their own text, and the others tried, 5, 7, 0 and 16, get the text of 4.
    // A set other than 0 or 1, here 2 and -1, gives the number text whatever the size.
    const Case cases[] = {
        {4, 0, "CAM1"}, {6, 0, "CAMERA"}, {8, 0, "CAMERA 1"}, {5, 0, "CAM1"}, {0, 0, "CAM1"}, {16, 0, "CAM1"},
        {4, 1, "cm1 "}, {6, 1, "camera"}, {8, 1, "camera 1"}, {7, 1, "cm1 "},
        {0, 2, "042"},  {8, 2, "042"},    {4, -1, "042"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " set " << c.set);
        EXPECT_EQ(a.GetText(c.size, c.set), c.text);
    }
    ExpectTexts(CSystemAlpha(), kDefaults);
}

TEST(SystemAlpha, SetText)
{
    // A row holds the arguments of SetText, then the preference and intercom state it may consult,
    // then which text to read back and what to find. The values of changedBits follow the bit
    // order of ChangedBits.
    struct Case {
        const char* name;
        const char* text; int size; int set; int mark;
        bool multiSize; int preferred; uint16_t alphaSize;
        int readSize; int readSet; const char* stored;
        int changedBits; bool modified;
    };
    // With size 0, SetText takes the preferred size if capability 57 is on and the intercom's
    // alpha size if not; a preferred 9 falls back to 4. Alphas and aliases are stored only at 4, 6
    // and 8. The number text takes other widths too, but no more than 8 characters: ten letters at
    // size 16 leave ABCDEFGH.
    const Case cases[] = {
        {"short text padded and marked", "AB", 4, 0, 1, false, 4, 4, 4, 0, "AB  ", 0x01, true},
        {"long text cut, no mark asked", "ABCDEFGHI", 6, 1, 0, false, 4, 4, 6, 1, "ABCDEF", 0, false},
        {"alias 8 marked", "X", 8, 1, 1, false, 4, 4, 8, 1, "X       ", 0x20, true},
        {"the same text is no change", "N00000", 6, 0, 1, false, 4, 4, 6, 0, "N00000", 0, false},
        {"size 0: the intercom's alpha size", "AB", 0, 0, 1, false, 8, 6, 6, 0, "AB    ", 0x02, true},
        {"size 0: the preferred size", "AB", 0, 1, 1, true, 8, 6, 8, 1, "AB      ", 0x20, true},
        {"size 0: a preferred size above 8 counts as 4", "AB", 0, 0, 1, true, 9, 6, 4, 0, "AB  ", 0x01, true},
        {"size 16 stores no alpha", "ABCDEFGHIJ", 16, 0, 1, false, 4, 4, 8, 0, "N0000000", 0, false},
        {"size 16 stores no alias", "ABCDEFGHIJ", 16, 1, 1, false, 4, 4, 8, 1, "N0000000", 0, false},
        {"size 16 cuts the number text to 8", "ABCDEFGHIJ", 16, 2, 0, false, 4, 4, 0, 2, "ABCDEFGH", 0, false},
        {"other sizes store no alpha", "AB", 5, 0, 1, false, 4, 4, 4, 0, "N000", 0, false},
        {"number text at the preferred size", "7", 0, 2, 0, true, 6, 4, 0, 2, "7     ", 0, false},
        {"number text has no change bit but marks", "123", 3, 2, 1, false, 4, 4, 0, 2, "123", 0, true},
        {"any other set is the number text", "12", 4, 3, 0, false, 4, 4, 0, 2, "12  ", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the assignment below, or it would save the changed value. Being inside
        // the loop, it restores the preferences after each case.
        AlphaPrefsGuard prefs;
        CurrentAlphaPreferences().PreferredAlphaSize = c.preferred;
        CIntercom icom;
        icom.alphaSize = c.alphaSize;
        icom.SetCapability(57, c.multiSize);

        CSystemAlpha a;
        a.SetText(c.text, c.size, c.set, c.mark, icom);
        EXPECT_EQ(a.GetText(c.readSize, c.readSet), c.stored);
        EXPECT_EQ(ChangedBits(a), c.changedBits);
        // Checked apart from the bits, because a marked number text makes the object modified with
        // no bit set.
        EXPECT_EQ(a.IsModified(0) != 0, c.modified);
    }
}

TEST(SystemAlpha, SetTextMarksOnlyARealChange)
{
    const CIntercom icom;
    CSystemAlpha a;
    a.SetText("AB", 4, 0, 1, icom);
    // Removes the marks of the first call, so any mark found afterwards comes from a later one.
    a.ClearChanges();
    a.SetText("AB", 4, 0, 1, icom);
    EXPECT_FALSE(a.IsTextChanged(0, 0));
    EXPECT_FALSE(a.IsModified(0));
    a.SetText("AB  ", 4, 0, 1, icom);
    EXPECT_FALSE(a.IsModified(0)) << "padding makes the same text";
}

// The stored text is compared with the new one as cut or padded to the size.
TEST(SystemAlpha, SetTextComparesTheFittedText)
{
    const CIntercom icom;
    struct Case { const char* before; const char* text; const char* stored; bool changed; };
    // Both texts are compared at four characters. ABCDE is cut to the stored ABCD and changes
    // nothing, while A after A B does. An empty text becomes four spaces, which is a change from
    // AB but not from an earlier empty text.
    const Case cases[] = {
        {"AB", "AB C", "AB C", true},
        {"ABCD", "ABCDE", "ABCD", false},
        {"ABC", "ABC ", "ABC ", false},
        {"A B", "A", "A   ", true},
        {"AB", "", "    ", true},
        {"", "    ", "    ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.text);
        CSystemAlpha a;
        a.SetText(c.before, 4, 0, 1, icom);
        a.ClearChanges();
        a.SetText(c.text, 4, 0, 1, icom);
        EXPECT_EQ(a.GetText(4, 0), c.stored);
        EXPECT_EQ(a.IsTextChanged(4, 0), c.changed);
    }
    // The number text set from itself at another size.
    CSystemAlpha a;
    a.SetText("12345", 5, 2, 0, icom);
    // The input is the text the object itself holds. 12345 cut to 3 leaves 123, and padding that
    // to 6 adds spaces; the digits lost in the cut do not come back.
    a.SetText(a.GetText(0, 2).RawBytes(), 3, 2, 0, icom);
    EXPECT_EQ(a.GetText(0, 2), "123");
    a.SetText(a.GetText(0, 2).RawBytes(), 6, 2, 0, icom);
    EXPECT_EQ(a.GetText(0, 2), "123   ");
}

TEST(SystemAlpha, IsTextChanged)
{
    const CIntercom icom;
    struct Case { int size; int set; bool alpha6Marked; bool alias4Marked; };
    // Size 0 asks whether any size of the set is marked, whereas in GetText it means the text of
    // 4. Set 2 answers for the aliases here, although GetText and SetText take it as the number
    // text. Sizes 5 and 16 have no text and are reported as unchanged.
    const Case cases[] = {
        {0, 0, true, false}, {4, 0, false, false}, {6, 0, true, false}, {8, 0, false, false},
        {0, 1, false, true}, {4, 1, false, true},  {6, 1, false, false}, {0, 2, false, true},
        {5, 0, false, false}, {16, 1, false, false},
    };
    CSystemAlpha alpha6;
    alpha6.SetText("X", 6, 0, 1, icom);
    CSystemAlpha alias4;
    alias4.SetText("X", 4, 1, 1, icom);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " set " << c.set);
        EXPECT_EQ(alpha6.IsTextChanged(c.size, c.set), c.alpha6Marked);
        EXPECT_EQ(alias4.IsTextChanged(c.size, c.set), c.alias4Marked);
    }
}

TEST(SystemAlpha, DecodeOwnDataStoresEverythingAndMarksNothing)
{
    FakeRights rights;
    // Takes away what an edit would need: item 42, decoded below, is restricted, and both text
    // rights are withheld. A Decode of the program's own data must succeed regardless.
    rights.RestrictItem(EditRightOfTable(0), 42);
    rights.Withhold("KP.Alphas");
    rights.Withhold("KP.Aliases");

    // Any byte values, not only printable ones.
    using namespace std::string_literals;
    // The first literal is split before the 9 because a hex escape takes in every hex digit that
    // follows it. The s suffix keeps the BC behind the zero byte, where a plain literal would end
    // at the zero. Each text still has its exact width.
    const AlphaTexts odd{"\x01\xFF" "9", "A\0BC"s, "CAMERA", "CAMERA 1", "\x7F" "m1 ", "camera", "camera 1"};
    for (bool modifiedBefore : {false, true}) {
        SCOPED_TRACE(modifiedBefore);
        CSystemAlpha a;
        if (modifiedBefore)
            a.SetText("Q", 4, 1, 1, CIntercom());
        // In the second round SetText has marked the alias of 4, so this is 0x08. Decode replaces
        // that very text and must still keep the mark, as it neither adds nor clears marks here.
        const int changedBefore = ChangedBits(a);
        EXPECT_EQ(a.Decode(AlphaRecord(odd), 0, 0, 42, 0, 0, CIntercom()), 1);
        ExpectTexts(a, odd);
        EXPECT_EQ(ChangedBits(a), changedBefore);
        EXPECT_EQ(a.IsModified(0) != 0, modifiedBefore);
    }
}

TEST(SystemAlpha, DecodeAsEditFollowsTheRights)
{
    struct Case {
        const char* name;
        int kind; int number;
        std::vector<std::string> withheld;
        int restrictedRight; // -1 for none; the item restricted is number 5
        bool loaded;
        int result; bool numberStored; bool alphasStored; bool aliasesStored;
    };
    // The item right of ports, which is also used for the items of kinds 10 and 11. Party lines
    // have their own, so restricting this one does not affect them.
    const int port = EditRightOfTable(0);
    // The item check comes first, and if it fails not even the number text is stored. After it the
    // alpha and alias rights act separately, and the number text is stored whatever they say. The
    // result follows the aliases alone: withheld alphas still give 1, withheld aliases give 0.
    // Number 0 skips the item check but not the two field rights.
    const Case cases[] = {
        {"every right", 0, 5, {}, -1, true, 1, true, true, true},
        {"aliases but not alphas", 0, 5, {"KP.Alphas"}, -1, true, 1, true, false, true},
        {"alphas but not aliases", 0, 5, {"KP.Aliases"}, -1, true, 0, true, true, false},
        {"restricted item: nothing at all", 0, 5, {}, port, true, 0, false, false, false},
        {"number 0 skips the item check", 0, 0, {}, port, true, 1, true, true, true},
        {"number 0 keeps the field rights", 0, 0, {"KP.Aliases"}, port, true, 0, true, true, false},
        {"rights not loaded restrict every item", 0, 5, {}, -1, false, 0, false, false, false},
        {"input alphas have their own alpha right", 10, 5, {"KP.Input.Alphas"}, -1, true, 1, true, false, true},
        {"input alphas ignore the port alpha right", 10, 5, {"KP.Alphas"}, -1, true, 1, true, true, true},
        {"input alphas take the port alias right", 10, 5, {"KP.Aliases"}, -1, true, 0, true, true, false},
        {"input alphas are checked as port items", 10, 5, {}, port, true, 0, false, false, false},
        {"lookup alphas take the port alpha right", 11, 5, {"KP.Alphas"}, -1, true, 1, true, false, true},
        {"lookup alphas are checked as port items", 11, 5, {}, port, true, 0, false, false, false},
        {"party line alias right", 1, 5, {"PL.Aliases"}, -1, true, 0, true, true, false},
        {"party line item", 1, 5, {}, EditRightOfTable(1), true, 0, false, false, false},
        {"a port restriction is not a party line one", 1, 5, {}, port, true, 1, true, true, true},
        {"a kind without alpha rights edits neither", 6, 5, {}, -1, true, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a right withheld in one row does not reach the next. Decode
        // is not handed this object, yet it follows it, so it must exist while Decode runs.
        FakeRights rights;
        rights.loaded = c.loaded;
        for (const auto& name : c.withheld)
            rights.Withhold(name);
        if (c.restrictedRight >= 0)
            rights.RestrictItem(c.restrictedRight, 5);

        CSystemAlpha a;
        EXPECT_EQ(a.Decode(AlphaRecord(kRecordTexts), 0, c.kind, c.number, 0, 1, CIntercom()), c.result);
        const AlphaTexts& alphas = c.alphasStored ? kRecordTexts : kDefaults;
        const AlphaTexts& aliases = c.aliasesStored ? kRecordTexts : kDefaults;
        // Each group of texts is expected from the record if its right allowed it, and from the
        // defaults if not.
        ExpectTexts(a, {c.numberStored ? kRecordTexts.number : kDefaults.number, alphas.a4, alphas.a6, alphas.a8,
                        aliases.s4, aliases.s6, aliases.s8});
        // An allowed edit marks the three sizes of a group together: 0x07 for the alphas, 0x38 for
        // the aliases and 0x3F for both.
        EXPECT_EQ(ChangedBits(a), (c.alphasStored ? 0x07 : 0) | (c.aliasesStored ? 0x38 : 0));
        EXPECT_EQ(a.IsModified(0) != 0, c.alphasStored || c.aliasesStored);
    }
}

TEST(SystemAlpha, DecodeAsEditMarksEvenAnEqualText)
{
    CSystemAlpha a;
    EXPECT_EQ(a.Decode(AlphaRecord(kDefaults), 0, 0, 3, 0, 1, CIntercom()), 1);
    ExpectTexts(a, kDefaults);
    // All six marks are set although no text differs. Decode marks what it was allowed to store,
    // where SetText compares first.
    EXPECT_EQ(ChangedBits(a), 0x3F);
    EXPECT_TRUE(a.IsModified(0));
}

TEST(SystemAlpha, ShortRecordChangesNothing)
{
    Bytes record = AlphaRecord(kRecordTexts);
    record.pop_back();
    // A record one byte short must leave texts and marks alone in both modes, and an empty one
    // gets the same answer.
    for (int asEdit : {0, 1}) {
        SCOPED_TRACE(asEdit);
        CSystemAlpha a;
        EXPECT_EQ(a.Decode(record, 0, 0, 5, 0, asEdit, CIntercom()), kDecodeShortRecord);
        ExpectTexts(a, kDefaults);
        EXPECT_EQ(ChangedBits(a), 0);
        EXPECT_FALSE(a.IsModified(0));
        EXPECT_EQ(a.Decode({}, 0, 0, 5, 0, asEdit, CIntercom()), kDecodeShortRecord);
    }
}

TEST(SystemAlpha, EncodeWritesTheRecord)
{
    const CIntercom icom;
    CSystemAlpha a;
    a.Decode(AlphaRecord(kRecordTexts), 0, 0, 42, 0, 0, icom);
    // The filling checks two things at once: the three bytes past the record must keep it, and the
    // reserved bytes inside must lose it.
    Bytes out(CSystemAlpha::kRecordSize + 3, 0xEE);
    ASSERT_TRUE(a.Encode(out, 0, 0, icom));
    Bytes expected = AlphaRecord(kRecordTexts);
    expected.insert(expected.end(), 3, 0xEE);
    EXPECT_EQ(out, expected) << "reserved bytes zero, nothing past the record";

    // A number text set at a longer size keeps its first three characters.
    a.SetText("1234", 4, 2, 0, icom);
    ASSERT_TRUE(a.Encode(out, 0, 0, icom));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "123");
    // The number field of the record is three wide whatever size SetText was given, so a text of
    // one character is padded with two spaces.
    a.SetText("7", 1, 2, 0, icom);
    ASSERT_TRUE(a.Encode(out, 0, 0, icom));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "7  ");

    CSystemAlpha copy;
    copy.Decode(out, 0, 0, 42, 0, 0, icom);
    // IsEqual leaves the number text out, so this covers the alphas and aliases only. The buffer
    // is three bytes longer than a record, which Decode accepts.
    EXPECT_TRUE(copy.IsEqual(a));
}

TEST(SystemAlpha, EncodeClearsChanges)
{
    const CIntercom icom;
    struct Case { const char* name; int clearChanges; bool marked; };
    // Marks are cleared only on request, and then in both sets together with the modified state.
    const Case cases[] = {{"keeps marks", 0, true}, {"clears marks", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemAlpha a;
        a.SetText("AB", 6, 0, 1, icom);
        a.SetText("CD", 8, 1, 1, icom);
        Bytes out(CSystemAlpha::kRecordSize);
        ASSERT_TRUE(a.Encode(out, 0, c.clearChanges, icom));
        EXPECT_EQ(a.IsTextChanged(0, 0), c.marked);
        EXPECT_EQ(a.IsTextChanged(0, 1), c.marked);
        EXPECT_EQ(a.IsModified(0) != 0, c.marked);
    }

    // Modified without a text mark (the number text): cleared as well.
    CSystemAlpha a;
    // Leaves the object modified with no text marked. Clearing only when some text mark is set
    // would miss this state.
    a.SetText("9", 3, 2, 1, icom);
    Bytes out(CSystemAlpha::kRecordSize);
    ASSERT_TRUE(a.Encode(out, 0, 1, icom));
    EXPECT_FALSE(a.IsModified(0));
}

TEST(SystemAlpha, EncodeIntoASmallBufferWritesNothing)
{
    const CIntercom icom;
    CSystemAlpha a;
    a.SetText("AB", 4, 0, 1, icom);
    Bytes out(CSystemAlpha::kRecordSize - 1, 0xEE);
    // Clearing is requested here, so the marks checked below survive only because the encoding
    // failed.
    EXPECT_FALSE(a.Encode(out, 0, 1, icom));
    EXPECT_EQ(out, Bytes(CSystemAlpha::kRecordSize - 1, 0xEE));
    EXPECT_TRUE(a.IsTextChanged(4, 0)) << "a refused encode clears nothing";
    EXPECT_TRUE(a.IsModified(0));
}

TEST(SystemAlpha, CopyAndCompare)
{
    const CIntercom icom;
    CSystemAlpha source;
    source.Decode(AlphaRecord(kRecordTexts), 0, 0, 42, 0, 0, icom);
    // Decode left no marks, so the alias of 4 is the only one the copy has to carry, bit 3 or
    // 0x08.
    source.SetText("NEW", 4, 1, 1, icom);

    CSystemAlpha target;
    target = source;
    EXPECT_TRUE(target.IsEqual(source));
    EXPECT_EQ(target.GetText(0, 2), "042");
    EXPECT_EQ(ChangedBits(target), 0x08);
    EXPECT_TRUE(target.IsModified(0));

    source.ClearChanges();
    // Assignment takes over the absence of marks too: the target had one, and the source now has
    // none.
    target = source;
    EXPECT_EQ(ChangedBits(target), 0);
    EXPECT_FALSE(target.IsModified(0));

    // The number text is not part of the alpha's identity.
    target.SetText("999", 3, 2, 0, icom);
    EXPECT_TRUE(target.IsEqual(source));
    // CompareText takes the set before the size, the other way round from GetText. Here 2 is the
    // number text, and 1 with 8 below is the alias of 8.
    EXPECT_FALSE(CSystemAlpha::CompareText(target, source, 2, 0));
    EXPECT_TRUE(CSystemAlpha::CompareText(target, source, 0, 6));
    // Changes the alias of 8 alone, which is enough to make the objects unequal while the alias of
    // 6 still matches.
    target.SetText("x", 8, 1, 0, icom);
    EXPECT_FALSE(target.IsEqual(source));
    EXPECT_FALSE(CSystemAlpha::CompareText(target, source, 1, 8));
    EXPECT_TRUE(CSystemAlpha::CompareText(target, source, 1, 6));
}

TEST(SystemDesc, SetText)
{
    struct Case { const char* name; std::string text; std::string stored; };
    // Has the full 24 characters and is stored first, so that an ignored text can be told from one
    // stored as blank.
    const std::string old = "OLD DESCRIPTION         ";
    // A text that is too long is dropped whole, not cut as an alpha would be. An empty text is
    // valid: it is padded to 24 spaces and replaces the old one.
    const Case cases[] = {
        {"padded to 24", "Studio A", "Studio A                "},
        {"exactly 24", std::string(24, 'x'), std::string(24, 'x')},
        {"25 characters ignored", std::string(25, 'y'), old},
        {"empty becomes blank", "", std::string(24, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemDesc d;
        d.SetText(old);
        d.SetText(c.text);
        EXPECT_EQ(d.GetText(), c.stored);
        EXPECT_FALSE(d.IsModified(0)) << "the document's setters mark, not SetText";
    }
}

TEST(SystemDesc, BlankUnknownAndEmpty)
{
    struct Case { const char* name; std::string text; bool empty; };
    // Empty means nothing but spaces, so one letter at either end is enough to make it false. A
    // new description counts as empty, one filled with question marks does not.
    const Case cases[] = {
        {"24 spaces", std::string(24, ' '), true},
        {"one letter then spaces", "A" + std::string(23, ' '), false},
        {"a letter at the end", std::string(23, ' ') + "Z", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemDesc d;
        d.SetText(c.text);
        EXPECT_EQ(d.IsEmpty(), c.empty);
    }
    CSystemDesc d;
    EXPECT_TRUE(d.IsEmpty());
    d.SetUnknown();
    EXPECT_EQ(d.GetText(), std::string(24, '?'));
    EXPECT_FALSE(d.IsEmpty());
    d.SetBlank();
    EXPECT_EQ(d.GetText(), std::string(24, ' '));
}

TEST(SystemDesc, DecodeFollowsTheRights)
{
    struct Case {
        const char* name; int kind; int number; int asEdit;
        const char* withheld; int restrictedRight;
        int result; bool stored; bool modified;
    };
    const int port = EditRightOfTable(0);
    // An edit needs the item and the description right of its kind; without either it returns 0
    // and stores nothing. Number 0 skips only the item check. Kind 33 does not depend on
    // KP.Descriptions, so withholding that has no effect on it, while kind 42 has no such right
    // and cannot be edited at all.
    const Case cases[] = {
        {"own data ignores every right", 0, 5, 0, "KP.Descriptions", port, 1, true, false},
        {"edit with the right", 0, 5, 1, nullptr, -1, 1, true, true},
        {"edit on a restricted item", 0, 5, 1, nullptr, port, 0, false, false},
        {"edit without the description right", 0, 5, 1, "KP.Descriptions", -1, 0, false, false},
        {"number 0 skips the item check", 0, 0, 1, nullptr, port, 1, true, true},
        {"number 0 keeps the right", 0, 0, 1, "KP.Descriptions", -1, 0, false, false},
        {"GPI inputs have a description right", 33, 5, 1, "KP.Descriptions", -1, 1, true, true},
        {"a table without a description right", 42, 5, 1, nullptr, -1, 0, false, false},
    };
    // 20 characters, two spaces and two bytes that are not printable make exactly the 24 of a
    // record. The bytes must come back unchanged.
    const std::string text = "Main studio talkback  \x01\xFF";
    const Bytes record(text.begin(), text.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        if (c.withheld)
            rights.Withhold(c.withheld);
        if (c.restrictedRight >= 0)
            rights.RestrictItem(c.restrictedRight, 5);
        CSystemDesc d;
        EXPECT_EQ(d.Decode(record, 0, c.kind, c.number, 0, c.asEdit, CIntercom()), c.result);
        EXPECT_EQ(d.GetText(), c.stored ? text : std::string(24, ' '));
        EXPECT_EQ(d.IsModified(0) != 0, c.modified);
    }

    // An edit marks the description even when the text stays the same.
    CSystemDesc d;
    EXPECT_EQ(d.Decode(Bytes(24, ' '), 0, 0, 5, 0, 1, CIntercom()), 1);
    EXPECT_TRUE(d.IsModified(0));
}

TEST(SystemDesc, ShortRecordChangesNothing)
{
    for (int asEdit : {0, 1}) {
        SCOPED_TRACE(asEdit);
        CSystemDesc d;
        d.SetText("keep");
        // 23 bytes are one too few. The earlier text stays as SetText padded it.
        EXPECT_EQ(d.Decode(Bytes(23, 'x'), 0, 0, 5, 0, asEdit, CIntercom()), kDecodeShortRecord);
        EXPECT_EQ(d.GetText(), "keep" + std::string(20, ' '));
        EXPECT_FALSE(d.IsModified(0));
    }
}

TEST(SystemDesc, Encode)
{
    const CIntercom icom;
    CSystemDesc d;
    d.SetText("Studio A");
    // Needed because SetText does not mark, and the checks below are about when Encode clears the
    // mark.
    d.SetModified();

    Bytes small(23, 0xEE);
    EXPECT_FALSE(d.Encode(small, 0, 1, icom));
    EXPECT_EQ(small, Bytes(23, 0xEE));
    EXPECT_TRUE(d.IsModified(0));

    Bytes out(26, 0xEE);
    // The first call does not ask for clearing and the second does, so the same text is written
    // twice but only the second resets the modified state.
    ASSERT_TRUE(d.Encode(out, 0, 0, icom));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 24), d.GetText());
    EXPECT_EQ(out[24], 0xEE);
    EXPECT_TRUE(d.IsModified(0));
    ASSERT_TRUE(d.Encode(out, 0, 1, icom));
    EXPECT_FALSE(d.IsModified(0));

    CSystemDesc copy;
    // Marked before the assignment, which must bring over the unmodified state of d along with its
    // text.
    copy.SetModified();
    copy = d;
    EXPECT_EQ(copy.GetText(), d.GetText());
    EXPECT_FALSE(copy.IsModified(0));
}
