// UPL statements and resources: their records, the edit rules, the editor's
// setters, the target date and time, the same-output rule and the marks of
// statements that drive the same output.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "icom/ItemKind.h"
#include "platform/BitArray.h"
#include "icom/Rights.h"
#include "resources/UPLDuplicateOutputs.h"
#include "resources/UPLResource.h"
#include "resources/UPLStatement.h"
#include "icom/Intercom.h"

namespace {

// Takes statements (64-byte records) and resources (5-byte records) through Decode, Encode, the
// setters and the duplicate search, and compares the results with bytes and values worked out by
// hand. Decode's sixth argument splits the record tests: 0 stores the setup's own data without
// marks, while 1 treats the bytes as a user's edit, subject to rights and marked field by field.
// Rights are never passed in; a FakeRights object that is alive during the call governs it, so it
// has to be built first. The duplicate tests put statements in a numbered list, reach them through
// a lookup function and check a whole-list marking pass against a search for one statement.
constexpr int kNumber = 7;

// A statement record with every field non-default: enabled, input A talk key
// port 3 key 2, input B GPI input 5, AND with input B inverted, output close
// crosspoint 4 -> 7, the reserved bytes 0xA5 and a comment.
Bytes SampleRecord()
{
    // The fill leaves the bytes not set below at zero, among them 9 and 10, the second word of
    // input B.
    Bytes r(CUPLStatement::kRecordSize, 0);
    r[0] = 1;
    r[1] = UPLInputType::TalkKey;
    // Words are stored high byte first and hold the number minus one: 00 02 is port 3 and 00 01 is
    // key 2. The round-trip test therefore expects the words 2 and 1.
    r[2] = 0x00, r[3] = 0x02, r[4] = 0x00, r[5] = 0x01;
    r[6] = UPLInputType::GPIInput;
    r[7] = 0x00, r[8] = 0x04;
    // The logic operation and the inversion of an input share this one byte, so they are combined
    // with OR.
    r[11] = UPLLogic::And | UPLLogic::InvertB;
    r[12] = UPLOutputType::CloseCrosspoint;
    r[13] = 0x00, r[14] = 0x03, r[15] = 0x00, r[16] = 0x06;
    // Bytes 26 to 31 are the reserved range. A non-zero pattern is needed here, because zeros
    // could not show whether Encode drops what it was given.
    std::fill(r.begin() + 26, r.begin() + 32, uint8_t(0xA5));
    // The text is padded to exactly 32 characters, the size of the comment field. A longer one
    // would be copied past the end of the 64-byte record, and a shorter one would leave zero bytes
    // behind it.
    const std::string comment = "Camera 3 talks to the studio    ";
    std::copy(comment.begin(), comment.end(), r.begin() + 32);
    return r;
}

// Turns a record that was decoded into the one Encode should return. The parameter is a copy, so
// the caller's record keeps its reserved bytes and can be used again.
Bytes WithReservedZero(Bytes record)
{
    std::fill(record.begin() + 26, record.begin() + 32, uint8_t(0));
    return record;
}

// Used negated, to prove that none of the seven marks is set. A mark added to the statement has to
// be added here and in AllStatementFlags, or the tests will not notice it.
bool AnyStatementFlag(const CUPLStatement& s)
{
    return s.inputs[0].changed || s.inputs[1].changed || s.outputChanged || s.invertAChanged ||
           s.invertBChanged || s.enabledChanged || s.commentChanged;
}

// Stricter than AnyStatementFlag: a statement with only some marks set fails here but passes
// there. Accepted edits of the sample record are held to this one, since that record differs from
// a new statement in every marked field.
bool AllStatementFlags(const CUPLStatement& s)
{
    return s.inputs[0].changed && s.inputs[1].changed && s.outputChanged && s.invertAChanged &&
           s.invertBChanged && s.enabledChanged && s.commentChanged;
}

// A statement with an output action; words as stored (number - 1).
CUPLStatement Driving(uint8_t type, uint16_t w0, uint16_t w1 = 0, uint16_t w2 = 0, bool enabled = true)
{
    CUPLStatement s;
    s.enabled = enabled ? 1 : 0;
    s.inputs[0].type = UPLInputType::Statement;
    // The type is assigned directly and before the words. SetOutputType would clear words the type
    // has no field for, and the tests need an unknown type such as 40 to keep its words 1 and 1.
    s.output.type = type;
    s.SetOutputWord(0, w0);
    s.SetOutputWord(1, w1);
    s.SetOutputWord(2, w2);
    // SetOutputWord marks the output as changed, so the marks are dropped to hand out a statement
    // that looks untouched.
    s.ClearChanges();
    return s;
}

// The document's statements for the duplicate search, numbered from 1.
struct Statements {
    // The position in the list gives the number: index 0 is statement 1.
    std::vector<CUPLStatement> list;
    // The returned function holds a pointer to this object, not a copy of the list. The object
    // must outlive it, and changes made to the list later are seen through it.
    UPLStatementLookup Lookup() const
    {
        return [this](int number) -> const CUPLStatement* {
            // Numbers outside the list, 0 included, answer null. With five statements, 5 gives the
            // last one and 6 gives null.
            if (number < 1 || number > int(list.size()))
                return nullptr;
            // The pointer leads into the vector's own storage, so identity can be tested by
            // address, but adding to the list may invalidate it.
            return &list[size_t(number - 1)];
        };
    }
};

} // namespace

// ---- Records ----

TEST(UPLRecords, DefaultsAndNewObjects)
{
    const CIntercom icom;
    CUPLStatement statement;
    EXPECT_EQ(statement.RecordSize(0, icom), 64u);
    Bytes expected(64, 0);
    expected[0] = 1;
    // A new comment consists of 32 spaces, not zero bytes; apart from the enabled byte, everything
    // before it is zero.
    std::fill(expected.begin() + 32, expected.end(), uint8_t(' '));
    EXPECT_EQ(Encoded(statement, icom), expected);
    // Each input knows its place in the statement from construction on, and that place is not part
    // of the record.
    EXPECT_EQ(statement.inputs[0].isSecond, 0);
    EXPECT_EQ(statement.inputs[1].isSecond, 1);
    EXPECT_EQ(statement.IsModified(0), 0);

    CUPLResource resource;
    EXPECT_EQ(resource.RecordSize(0, icom), 5u);
    // A new resource has its three scroll flags set, 1 + 2 + 4 = 7, followed by four reserved zero
    // bytes.
    EXPECT_EQ(Encoded(resource, icom), (Bytes{0x07, 0, 0, 0, 0}));
}

TEST(UPLRecords, RoundTripWritesReservedBytesAsZero)
{
    const CIntercom icom;
    CUPLStatement s;
    const Bytes record = SampleRecord();
    // The sixth argument is 0, so the bytes count as the setup's data and must leave neither marks
    // nor a modified state.
    ASSERT_EQ(s.Decode(record, 0, ItemKind::UPLStatement, kNumber, 0, 0, icom), 1);
    EXPECT_EQ(Encoded(s, icom), WithReservedZero(record));
    EXPECT_EQ(s.IsModified(0), 0);
    EXPECT_FALSE(AnyStatementFlag(s)) << "the setup's own data marks nothing";
    EXPECT_EQ(s.inputs[0].type, UPLInputType::TalkKey);
    EXPECT_EQ(s.inputs[0].Word(0), 2);
    EXPECT_EQ(s.inputs[0].Word(1), 1);
    EXPECT_EQ(s.inputs[1].Word(0), 4);
    EXPECT_EQ(s.inputs[1].isSecond, 1) << "a record never changes which input is B";
    EXPECT_EQ(s.GetOutputWord(0), 3);
    EXPECT_EQ(s.GetOutputWord(1), 6);
    // Outputs have the words 0 to 2. Reading index 3 answers 0 instead of running into the bytes
    // behind them.
    EXPECT_EQ(s.GetOutputWord(3), 0);
    EXPECT_EQ(s.comment, "Camera 3 talks to the studio    ");

    // The enabled byte travels whole.
    Bytes odd = record;
    // 0x80 has its lowest bit clear, so a test of that bit alone would call the statement
    // disabled. Encode must also return 0x80 and not a normalized 1.
    odd[0] = 0x80;
    s.Decode(odd, 0, ItemKind::UPLStatement, kNumber, 0, 0, icom);
    EXPECT_TRUE(s.IsEnabled());
    EXPECT_EQ(Encoded(s, icom)[0], 0x80);

    // A longer buffer is read for its first 64 bytes only.
    Bytes longer = record;
    // This makes 65 bytes. Only a buffer that is too short is refused; the surplus byte has no
    // effect on the result.
    longer.push_back(0x55);
    CUPLStatement fromLonger;
    EXPECT_EQ(fromLonger.Decode(longer, 0, ItemKind::UPLStatement, kNumber, 0, 0, icom), 1);
    EXPECT_EQ(Encoded(fromLonger, icom), WithReservedZero(record));
}

TEST(UPLRecords, EncodeWithClearChangesDropsEveryMark)
{
    const CIntercom icom;
    CUPLStatement s;
    // Decoding as an edit sets the marks that the later Encode has to remove. No FakeRights is
    // alive here, and the edit is expected to pass in full.
    s.Decode(SampleRecord(), 0, ItemKind::UPLStatement, kNumber, 0, 1, icom);
    ASSERT_TRUE(AllStatementFlags(s));
    // The last argument asks Encode to clear the changes. The returned bytes are not needed, only
    // the effect on the object.
    Encoded(s, icom, 1);
    EXPECT_FALSE(AnyStatementFlag(s));
    EXPECT_EQ(s.IsModified(0), 0);

    CUPLResource r;
    // A new resource holds 7, so a scroll byte of 0 changes all three flags and guarantees a mark
    // to clear.
    r.Decode(Bytes{0x00, 0, 0, 0, 0}, 0, ItemKind::UPLResource, kNumber, 0, 1, icom);
    ASSERT_NE(r.scrollChanged, 0);
    Encoded(r, icom, 1);
    EXPECT_EQ(r.scrollChanged, 0);
    EXPECT_EQ(r.IsModified(0), 0);
    EXPECT_EQ(r.scrollFlags, 0x00) << "values stay";
}

TEST(UPLRecords, CopyTakesValuesMarksAndModifiedState)
{
    const CIntercom icom;
    CUPLStatement source;
    source.Decode(SampleRecord(), 0, ItemKind::UPLStatement, kNumber, 0, 1, icom);
    CUPLStatement copy;
    // The object is declared first and assigned afterwards so that the assignment operator runs;
    // an initialization would call the copy constructor instead.
    copy = source;
    EXPECT_EQ(Encoded(copy, icom), Encoded(source, icom));
    EXPECT_TRUE(AllStatementFlags(copy));
    EXPECT_NE(copy.IsModified(0), 0);
    EXPECT_EQ(copy.inputs[1].isSecond, 1);

    CUPLStatement clean;
    // Assignment replaces the marks and does not merge them: the copy was fully marked and has to
    // end up as clean as its source.
    copy = clean;
    EXPECT_EQ(copy.IsModified(0), 0);
    EXPECT_FALSE(AnyStatementFlag(copy));
    copy = copy; // nothing on itself
    EXPECT_EQ(Encoded(copy, icom), Encoded(clean, icom));
}

// Short records, short buffers and bytes of every value: nothing changes on
// a refusal and nothing is read or written outside the bytes given.
TEST(UPLRecords, MalformedInput)
{
    const CIntercom icom;
    // Each case carries a factory, not an object, so every pass starts from a new one and nothing
    // carries over between the two modes.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CIcomObject>()> make;
        int kind;
        size_t given;
    };
    // The lengths sit at the field borders: 32 bytes end just before the comment, 63 lack its last
    // character, and a single byte holds a resource's flags without the reserved bytes behind
    // them.
    const Case cases[] = {
        {"statement, nothing", [] { return std::make_unique<CUPLStatement>(); }, ItemKind::UPLStatement, 0},
        {"statement, one byte", [] { return std::make_unique<CUPLStatement>(); }, ItemKind::UPLStatement, 1},
        {"statement, no comment", [] { return std::make_unique<CUPLStatement>(); }, ItemKind::UPLStatement, 32},
        {"statement, one byte short", [] { return std::make_unique<CUPLStatement>(); }, ItemKind::UPLStatement,
         63},
        {"resource, nothing", [] { return std::make_unique<CUPLResource>(); }, ItemKind::UPLResource, 0},
        {"resource, scroll byte only", [] { return std::make_unique<CUPLResource>(); }, ItemKind::UPLResource, 1},
        {"resource, one byte short", [] { return std::make_unique<CUPLResource>(); }, ItemKind::UPLResource, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both modes must give the same refusal, so a record that is too short is reported as such
        // whether or not it is an edit.
        for (int asEdit = 0; asEdit <= 1; ++asEdit) {
            std::unique_ptr<CIcomObject> object = c.make();
            const Bytes before = Encoded(*object, icom);
            // Exactly the bytes given live on the heap, so a read past them is caught.
            auto data = std::make_unique<uint8_t[]>(c.given);
            // Zeros differ from the defaults, where a statement starts with 1 and a resource with
            // 7. If the first byte were taken before the length was checked, the comparison below
            // would show it.
            std::fill_n(data.get(), c.given, uint8_t(0x00));
            EXPECT_EQ(object->Decode(std::span<const uint8_t>(data.get(), c.given), 0, c.kind, kNumber, 0, asEdit,
                                     icom),
                      kDecodeShortRecord);
            EXPECT_EQ(Encoded(*object, icom), before);
            EXPECT_EQ(object->IsModified(0), 0);

            // One byte too few for the record. The 0x5A pattern reveals whether Encode wrote part
            // of the record before it refused.
            Bytes small(object->RecordSize(0, icom) - 1, 0x5A);
            EXPECT_FALSE(object->Encode(small, 0, 1, icom));
            EXPECT_EQ(small, Bytes(small.size(), 0x5A));
        }
    }
}

TEST(UPLRecords, RandomBytesNeverReachBeyondTheRecord)
{
    const CIntercom icom;
    FakeRights rights;
    // The fixed seed repeats the same sequence of random numbers in every run, so a failing round
    // can be reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 79, which covers records that are too short, exactly 64 bytes and
        // longer ones for statements, and the same around 5 bytes for resources.
        const size_t size = random() % 80;
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        const int asEdit = int(random() % 2);

        CUPLStatement s;
        const Bytes before = Encoded(s, icom);
        const int answer = s.Decode(bytes, 0, ItemKind::UPLStatement, 1 + int(random() % 256), 0, asEdit, icom);
        if (size < CUPLStatement::kRecordSize) {
            ASSERT_EQ(answer, kDecodeShortRecord);
            ASSERT_EQ(Encoded(s, icom), before);
        } else {
            ASSERT_EQ(answer, 1);
            // Apart from the reserved range every byte value must survive, even unknown types and
            // logic bits: Decode stores them and does not correct them.
            ASSERT_EQ(Encoded(s, icom), WithReservedZero(Bytes(bytes.begin(), bytes.begin() + 64)));
            // A zero byte inside the comment must not cut it short, so the length stays 32
            // whatever the bytes are.
            ASSERT_EQ(s.comment.size(), CUPLStatement::kCommentSize);
            // Reading every part of what was decoded stays inside the object.
            std::time_t t = 0;
            // The results of these calls are ignored, because random bytes may or may not name a
            // date. They matter as reads that a memory checker can watch.
            s.GetDate(1, t);
            s.GetTime(1, t);
            // A file name may fill the output data without a terminating zero, so its length has
            // to be bounded by the field.
            ASSERT_LE(s.output.FileName().size(), UPLOutput::kDataSize);
            s.SameOutputAs(&s);
            s.IsEventAction();
        }

        CUPLResource r;
        const Bytes rBefore = Encoded(r, icom);
        const int rAnswer = r.Decode(bytes, 0, ItemKind::UPLResource, 1, 0, asEdit, icom);
        if (size < CUPLResource::kRecordSize) {
            ASSERT_EQ(rAnswer, kDecodeShortRecord);
            ASSERT_EQ(Encoded(r, icom), rBefore);
        } else {
            ASSERT_EQ(rAnswer, 1);
            // Every scroll right is held: an edit takes the three scroll
            // bits and keeps the rest of the byte.
            const uint8_t flags = asEdit ? uint8_t(bytes[0] & 0x07) : bytes[0];
            // With a first byte of 0xFA an edit yields 0x02, the three low bits alone, since the
            // other bits of a new resource are zero. The setup's data yields 0xFA unchanged.
            ASSERT_EQ(Encoded(r, icom), (Bytes{flags, 0, 0, 0, 0})) << "reserved bytes always zero";
        }
    }
}

// ---- Edits by the user's rights ----

TEST(UPLRecords, StatementEditsFollowTheRights)
{
    const CIntercom icom;
    // The right is derived from the item kind instead of being written as a number, so the
    // restriction below meets the same table that Decode has to consult.
    const int uplEdit = EditRightOfTable(ResourceTypeToRestrictionTable(ItemKind::UPLStatement));
    struct Case {
        const char* name;
        std::function<void(FakeRights&)> setUp;
        int answer;
    };
    // Restricting number 7 refuses the edit and restricting number 8 does not, so the check goes
    // by item. A missing profile refuses everything while restrictions are on; switching them off
    // permits everything.
    const Case cases[] = {
        {"every right", [](FakeRights&) {}, 1},
        {"statement restricted", [uplEdit](FakeRights& r) { r.RestrictItem(uplEdit, kNumber); }, 0},
        {"another statement restricted", [uplEdit](FakeRights& r) { r.RestrictItem(uplEdit, kNumber + 1); }, 1},
        {"no right to define logic", [](FakeRights& r) { r.Withhold("UPL.Definition"); }, 0},
        {"restrictions on, no profile loaded", [](FakeRights& r) { r.loaded = false; }, 0},
        {"restrictions off", [](FakeRights& r) { r.enabled = false; }, 1},
    };
    const Bytes record = SampleRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New rights for every case, so a restriction from one row cannot leak into the next.
        FakeRights rights;
        c.setUp(rights);
        CUPLStatement s;
        const Bytes before = Encoded(s, icom);
        // The answer is 1 for an accepted edit and 0 for a refused one. Refusal is complete: no
        // field is taken and none is marked.
        EXPECT_EQ(s.Decode(record, 0, ItemKind::UPLStatement, kNumber, 0, 1, icom), c.answer);
        if (c.answer) {
            EXPECT_EQ(Encoded(s, icom), WithReservedZero(record));
            EXPECT_TRUE(AllStatementFlags(s));
            EXPECT_NE(s.IsModified(0), 0);
        } else {
            EXPECT_EQ(Encoded(s, icom), before);
            EXPECT_FALSE(AnyStatementFlag(s));
            // The mask covers all eight bits, so this asks for more than IsModified: a refused
            // edit may not leave any of these flags behind.
            EXPECT_EQ(s.TestFlags(0xFF), 0);
        }
        // The setup's own data is stored whatever the user's rights.
        CUPLStatement fromFile;
        // The same rights are still in force here; only the sixth argument differs, and that alone
        // lets the record through.
        EXPECT_EQ(fromFile.Decode(record, 0, ItemKind::UPLStatement, kNumber, 0, 0, icom), 1);
        EXPECT_EQ(Encoded(fromFile, icom), WithReservedZero(record));
    }
}

TEST(UPLRecords, ResourceEditsTakeOnlyTheScrollFlagsTheUserMayChange)
{
    const CIntercom icom;
    const int urEdit = EditRightOfTable(ResourceTypeToRestrictionTable(ItemKind::UPLResource));
    // The flags a user may change are cleared and marked, the others stay, so flags and changed
    // always add up to 7. With the local right alone, bit 0 goes: 7 becomes 6 and the mark is 1.
    struct Case {
        const char* name;
        std::vector<const char*> withheld;
        bool restricted;
        int answer;
        uint8_t flags;
        uint8_t changed;
    };
    // The record clears all three flags of a new resource (7).
    const Case cases[] = {
        {"every right", {}, false, 1, 0x00, 0x07},
        {"local only", {"UR.Trunk.Scroll", "UR.MEROedit.Scroll"}, false, 1, 0x06, 0x01},
        {"trunk and program", {"UR.Local.Scroll"}, false, 1, 0x01, 0x06},
        {"no scroll right", {"UR.Local.Scroll", "UR.Trunk.Scroll", "UR.MEROedit.Scroll"}, false, 1, 0x07, 0x00},
        {"resource restricted", {}, true, 0, 0x07, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        for (const char* name : c.withheld)
            rights.Withhold(name);
        if (c.restricted)
            rights.RestrictItem(urEdit, kNumber);
        CUPLResource r;
        // The non-zero reserved bytes must disappear in every case. Lacking all scroll rights
        // still answers 1, because the resource itself may be edited; only a restricted resource
        // answers 0.
        EXPECT_EQ(r.Decode(Bytes{0x00, 0x11, 0x22, 0x33, 0x44}, 0, ItemKind::UPLResource, kNumber, 0, 1, icom),
                  c.answer);
        EXPECT_EQ(r.scrollFlags, c.flags);
        EXPECT_EQ(r.scrollChanged, c.changed);
        // An accepted edit that changed no flag must not make the resource count as modified.
        EXPECT_EQ(r.IsModified(0) != 0, c.changed != 0);
        EXPECT_EQ(Encoded(r, icom), (Bytes{c.flags, 0, 0, 0, 0}));
    }
}

// ---- Setters ----

TEST(UPLStatementSetters, StoreMarkAndRefuse)
{
    // A setter returns true only if it stored something new. The same result decides the modified
    // state, and marked checks which part of the statement was marked.
    struct Case {
        const char* name;
        std::function<bool(CUPLStatement&)> set;
        bool changes;
        std::function<bool(const CUPLStatement&)> marked;
    };
    // The two input checks also require the other input to be unmarked, so a setter that writes to
    // the wrong input is caught.
    auto inputA = [](const CUPLStatement& s) { return s.inputs[0].changed != 0 && !s.inputs[1].changed; };
    auto inputB = [](const CUPLStatement& s) { return s.inputs[1].changed != 0 && !s.inputs[0].changed; };
    auto outputOnly = [](const CUPLStatement& s) { return s.outputChanged != 0 && !s.inputs[0].changed; };
    auto nothing = [](const CUPLStatement& s) { return !AnyStatementFlag(s); };
    // The refusals are of two kinds: a value equal to the one already there, which for a new
    // statement is 0, and an index that does not exist. Both return false and leave no mark. The
    // target value belongs to input B, hence inputB as its check.
    const Case cases[] = {
        {"input type", [](CUPLStatement& s) { return s.SetInputType(0, UPLInputType::TalkKey); }, true, inputA},
        {"input type unchanged", [](CUPLStatement& s) { return s.SetInputType(0, UPLInputType::None); }, false,
         nothing},
        {"input 2 does not exist", [](CUPLStatement& s) { return s.SetInputType(2, 1); }, false, nothing},
        {"input word", [](CUPLStatement& s) { return s.SetInputWord(1, 1, 9); }, true, inputB},
        {"input word unchanged", [](CUPLStatement& s) { return s.SetInputWord(1, 1, 0); }, false, nothing},
        {"input word 2 does not exist", [](CUPLStatement& s) { return s.SetInputWord(0, 2, 9); }, false, nothing},
        {"negative input", [](CUPLStatement& s) { return s.SetInputWord(-1, 0, 9); }, false, nothing},
        {"target value", [](CUPLStatement& s) { return s.SetTargetValue(0x00010002); }, true, inputB},
        {"target value zero", [](CUPLStatement& s) { return s.SetTargetValue(0); }, false, nothing},
        {"output type", [](CUPLStatement& s) { return s.SetOutputType(UPLOutputType::LoadFile); }, true,
         outputOnly},
        {"output word 2", [](CUPLStatement& s) { return s.SetOutputWord(2, 40); }, true, outputOnly},
        {"output word 3 does not exist", [](CUPLStatement& s) { return s.SetOutputWord(3, 40); }, false, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUPLStatement s;
        EXPECT_EQ(c.set(s), c.changes);
        EXPECT_EQ(s.IsModified(0) != 0, c.changes);
        EXPECT_TRUE(c.marked(s));
    }

    CUPLStatement s;
    s.SetTargetValue(0xDEADBEEF);
    // The 32-bit value is split with its high half in word 0 and its low half in word 1.
    EXPECT_EQ(s.inputs[1].Word(0), 0xDEAD);
    EXPECT_EQ(s.inputs[1].Word(1), 0xBEEF);
    EXPECT_EQ(s.inputs[1].Value(), 0xDEADBEEFu);
    // Dropping the marks leaves the value in place, so the next call starts from 0xDEADBEEF.
    s.ClearChanges();
    // Word 0 already holds 0xDEAD and only word 1 changes. A setter that reported the result of
    // the high half alone would return false here.
    EXPECT_TRUE(s.SetTargetValue(0xDEAD0000)) << "the low half alone changes";
    EXPECT_EQ(s.inputs[1].Value(), 0xDEAD0000u);
}

TEST(UPLStatementSetters, OutputTypeClearsTheWordsItHasNoFieldFor)
{
    struct Case {
        const char* name;
        uint8_t type;
        std::array<uint16_t, 3> words;
    };
    // Words are kept from the front for as many fields as the new type has: one for a GPI output,
    // two for a talk key, three for a dim. A type without fields, or an unknown one such as 40,
    // ends with 0, 0, 0, so no stale number stays in the record.
    const Case cases[] = {
        {"GPI output keeps word 0", UPLOutputType::AssertGPIOutput, {11, 0, 0}},
        {"talk key keeps the port and key", UPLOutputType::ForceTalkKeyClosure, {11, 22, 0}},
        {"dim keeps all three", UPLOutputType::DimCrosspointVolume, {11, 22, 33}},
        {"LED state keeps all three", UPLOutputType::SetTalkKeyLEDState, {11, 22, 33}},
        {"command line protocol has none", UPLOutputType::InformCommandLineProtocol, {0, 0, 0}},
        {"an unknown type has none", 40, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUPLStatement s; // no output type yet, three words left from earlier
        s.SetOutputWord(0, 11);
        s.SetOutputWord(1, 22);
        s.SetOutputWord(2, 33);
        // Without this the marks from the three word setters would satisfy the outputChanged check
        // at the end, whatever SetOutputType did.
        s.ClearChanges();
        EXPECT_TRUE(s.SetOutputType(c.type));
        EXPECT_EQ(s.GetOutputWord(0), c.words[0]);
        EXPECT_EQ(s.GetOutputWord(1), c.words[1]);
        EXPECT_EQ(s.GetOutputWord(2), c.words[2]);
        EXPECT_NE(s.outputChanged, 0);
    }
}

TEST(UPLStatementSetters, TargetDateAndTime)
{
    CUPLStatement s;
    std::tm when{};
    when.tm_year = 126; // 2026
    // Months count from 0 in std::tm, so 2 is March. The stored byte counts from 1 and is expected
    // to be 3.
    when.tm_mon = 2;
    when.tm_mday = 15;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 30;
    // A value of -1 lets mktime work out whether daylight saving time applies on that day.
    when.tm_isdst = -1;
    const std::time_t value = std::mktime(&when);

    EXPECT_FALSE(s.SetDate(0, value)) << "input A stands for the current date";
    EXPECT_FALSE(s.SetTime(0, value));
    std::time_t read = 99;
    EXPECT_FALSE(s.GetDate(0, read));

    EXPECT_TRUE(s.SetDate(1, value));
    // The bytes are the year since 1900, the month from 1, the day and an unused zero: 15 March
    // 2026 becomes 126, 3, 15, 0.
    EXPECT_EQ(s.inputs[1].data, (std::array<uint8_t, 4>{126, 3, 15, 0}));
    EXPECT_NE(s.inputs[1].changed, 0);
    EXPECT_FALSE(s.SetDate(1, value)) << "already stored";
    ASSERT_TRUE(s.GetDate(1, read));
    std::tm midnight = when;
    // The date keeps no time of day, so it reads back as local midnight.
    midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
    // mktime has written the actual daylight saving state into when, and midnight copied it. It is
    // set back to -1 so that the state is determined anew for midnight.
    midnight.tm_isdst = -1;
    EXPECT_EQ(read, std::mktime(&midnight));

    EXPECT_TRUE(s.SetTime(1, value));
    // Date and time share the same four bytes of input B, so setting the time overwrites the date
    // stored above. Hour, minute and second come first and the last byte is zero.
    EXPECT_EQ(s.inputs[1].data, (std::array<uint8_t, 4>{13, 45, 30, 0}));
    ASSERT_TRUE(s.GetTime(1, read));
    // A time without a date is read back on a fixed base day, 1 January 2001: year 101, month 0
    // and day 1.
    std::tm onBaseDay{};
    onBaseDay.tm_year = 101;
    onBaseDay.tm_mday = 1;
    onBaseDay.tm_hour = 13;
    onBaseDay.tm_min = 45;
    onBaseDay.tm_sec = 30;
    onBaseDay.tm_isdst = -1;
    EXPECT_EQ(read, std::mktime(&onBaseDay));

    std::tm tooLate = when;
    tooLate.tm_year = 140; // 2040
    // The year 2040 is refused on the way in, and the table below shows that a stored year byte of
    // 138, for 2038, is not accepted on the way out either.
    EXPECT_FALSE(s.SetDate(1, std::mktime(&tooLate)));

    // Bytes that name no date or time read as "no target".
    struct Bad {
        const char* name;
        std::array<uint8_t, 4> bytes;
        bool date;
    };
    // For 30 February each byte is within its own range, so only a check of the complete date can
    // reject it. The other rows break one limit each.
    const Bad bad[] = {
        {"month 0", {126, 0, 15, 0}, true},   {"month 13", {126, 13, 15, 0}, true},
        {"day 0", {126, 3, 0, 0}, true},      {"day 32", {126, 3, 32, 0}, true},
        {"1969", {69, 3, 15, 0}, true},       {"2038", {138, 3, 15, 0}, true},
        {"30 February", {126, 2, 30, 0}, true}, {"hour 24", {24, 0, 0, 0}, false},
        {"minute 60", {12, 60, 0, 0}, false}, {"second 60", {12, 0, 60, 0}, false},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // The bytes are written past the setters, as a decoded record could bring them.
        s.inputs[1].data = b.bytes;
        // Reset before each read, so the 0 expected below must have been written by the getter.
        read = 99;
        // The getter still returns true, as input B does hold a target, and reports the invalid
        // one as 0. That differs from input A, where it returns false.
        ASSERT_TRUE(b.date ? s.GetDate(1, read) : s.GetTime(1, read));
        EXPECT_EQ(read, 0);
    }
}

// ---- Types ----

TEST(UPLStatementTypes, EventActionsAndDateInputs)
{
    // The loop tries all 256 values a type byte can hold, so unknown types are covered and must
    // not count as event actions.
    const std::vector<int> events = {7, 8, 10, 11, 12, 13, 16, 17, 18, 20, 21};
    for (int type = 0; type <= 255; ++type) {
        SCOPED_TRACE(type);
        CUPLStatement s;
        s.output.type = uint8_t(type);
        EXPECT_EQ(s.IsEventAction(), std::count(events.begin(), events.end(), type) == 1);
    }
    CUPLStatement s;
    s.inputs[1].type = UPLInputType::Time;
    // Each input is judged by its own type, so the Time in input B does not affect input A. Index
    // 2 does not exist and answers false.
    EXPECT_FALSE(s.IsDateOrTimeInput(0));
    EXPECT_TRUE(s.IsDateOrTimeInput(1));
    EXPECT_FALSE(s.IsDateOrTimeInput(2));
    s.inputs[0].type = UPLInputType::Date;
    EXPECT_TRUE(s.IsDateOrTimeInput(0));
}

TEST(UPLStatementTypes, OfferedByTheIntercom)
{
    CIntercom bare;
    // The array gets its full size with no bit set, so each capability can be looked up and is
    // absent.
    bare.capabilities.SetSize(kCapabilityCount);
    // With these counts at zero, types that depend on such equipment are not offered either. The
    // full intercom keeps the default counts.
    bare.numGPIInputs = bare.numGPIOutputs = bare.numUPLResources = bare.numIFBs = 0;
    CIntercom full;
    full.capabilities.SetSize(kCapabilityCount);
    for (int bit : {30, 38, 54, 56, 60, 83, 85, 92})
        full.SetCapability(bit, true);
    for (int type = 0; type <= UPLInputType::Last + 1; ++type) {
        SCOPED_TRACE(type);
        // These types are expected even on the bare intercom, so they may not depend on a
        // capability bit or on any of the four counts set to zero above.
        const bool always = type == 0 || type == 1 || (type >= 6 && type <= 7) || (type >= 9 && type <= 11) ||
                            type == 13 || type == 14;
        EXPECT_EQ(IsUPLInputTypeOffered(type, bare), always);
        // The loop goes one past Last, so the first unknown type is tested as well: even the full
        // intercom must not offer it.
        EXPECT_EQ(IsUPLInputTypeOffered(type, full), type <= UPLInputType::Last);
    }
    for (int type = 0; type <= UPLOutputType::Last + 1; ++type) {
        SCOPED_TRACE(type);
        const bool always = type <= 2 || (type >= 7 && type <= 12);
        EXPECT_EQ(IsUPLOutputTypeOffered(type, bare), always);
        EXPECT_EQ(IsUPLOutputTypeOffered(type, full), type <= UPLOutputType::Last);
    }
}

// ---- Same output ----

TEST(UPLSameOutput, Rule)
{
    using namespace UPLOutputType;
    struct Case {
        const char* name;
        CUPLStatement a;
        CUPLStatement b;
        bool conflict;
    };
    // A crosspoint's first word is its input and its second the output. Inhibiting 5->9 stores 4
    // and 8, which meets the inhibited output 9, stored as 8, while a crosspoint stored as 8 and 3
    // only shares the number as an input. Within one type the words that name the target decide:
    // dims with 1 and 2 conflict although their third words are 30 and 40. Talk key closures, file
    // loads, protocol informs and unknown types do not conflict even when equal.
    const Case cases[] = {
        {"inhibit crosspoint 5->9 against inhibit output 9", Driving(InhibitCrosspoint, 4, 8),
         Driving(InhibitOutput, 8), true},
        {"inhibit crosspoint 5->9 against inhibit output 10", Driving(InhibitCrosspoint, 4, 8),
         Driving(InhibitOutput, 9), false},
        {"inhibit output 9 against a crosspoint from input 9", Driving(InhibitOutput, 8),
         Driving(InhibitCrosspoint, 8, 3), false},
        {"close and inhibit on one crosspoint", Driving(CloseCrosspoint, 4, 8), Driving(InhibitCrosspoint, 4, 8),
         false},
        {"two closes of one crosspoint", Driving(CloseCrosspoint, 4, 8), Driving(CloseCrosspoint, 4, 8), true},
        {"closes of two crosspoints into one output", Driving(CloseCrosspoint, 4, 8),
         Driving(CloseCrosspoint, 5, 8), false},
        {"a disabled close", Driving(CloseCrosspoint, 4, 8), Driving(CloseCrosspoint, 4, 8, 0, false), false},
        {"two force talk key closures", Driving(ForceTalkKeyClosure, 2, 1), Driving(ForceTalkKeyClosure, 2, 1),
         false},
        {"two load files", Driving(LoadFile, 0x4142), Driving(LoadFile, 0x4142), false},
        {"two command line protocol informs", Driving(InformCommandLineProtocol, 0),
         Driving(InformCommandLineProtocol, 0), false},
        {"dims by different amounts", Driving(DimCrosspointVolume, 1, 2, 30), Driving(DimCrosspointVolume, 1, 2, 40),
         true},
        {"GPI output asserted twice, stray word 1", Driving(AssertGPIOutput, 6), [] {
             // The extra byte belongs to word 1, which a GPI output does not use. Comparing the
             // raw data would see a difference; the rule has to compare only the words that name
             // the output.
             CUPLStatement s = Driving(AssertGPIOutput, 6);
             s.output.data[2] = 0x12; // not a field of the type
             return s;
         }(),
         true},
        {"local GPI outputs of two ports", Driving(AssertLocalGPIOutput, 1, 0), Driving(AssertLocalGPIOutput, 2, 0),
         false},
        {"one IFB's program input set twice", Driving(SetIFBProgramInput, 3, 7), Driving(SetIFBProgramInput, 3, 9),
         true},
        {"two IFBs' program inputs", Driving(SetIFBProgramInput, 3, 7), Driving(SetIFBProgramInput, 4, 7), false},
        {"an unknown type twice", Driving(40, 1, 1), Driving(40, 1, 1), false},
        {"the other has no output", Driving(CloseCrosspoint, 0, 0), Driving(None, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.SameOutputAs(&c.b), c.conflict);
        // Both orders, unless the other one is the disabled or empty one.
        if (c.a.IsEnabled() && c.b.IsEnabled() && c.b.output.type != None) {
            EXPECT_EQ(c.b.SameOutputAs(&c.a), c.conflict);
        }
    }
    // A missing partner counts as no conflict, so a null from the lookup can be passed on without
    // a check.
    EXPECT_FALSE(Driving(CloseCrosspoint, 0, 0).SameOutputAs(nullptr));
}

// ---- The duplicate-output marks ----

TEST(UPLDuplicates, FindDuplicateStatement)
{
    using namespace UPLOutputType;
    Statements doc;
    // Statements 1 and 3 conflict. Number 2 has the same words but another type, 4 repeats them
    // while disabled, and 5 has no output.
    doc.list = {Driving(CloseCrosspoint, 1, 2), Driving(ForceTalkKeyOpen, 1, 2), Driving(CloseCrosspoint, 1, 2),
                Driving(CloseCrosspoint, 1, 2, 0, false), Driving(None, 0)};
    const UPLStatementLookup lookup = doc.Lookup();
    const int count = int(doc.list.size());

    int number = 0;
    // With number 0 the search finds the statement by its address in the list and writes its
    // number back.
    EXPECT_TRUE(FindDuplicateUPLStatement(&doc.list[0], number, count, lookup));
    EXPECT_EQ(number, 1) << "found by identity";
    number = 0;
    EXPECT_FALSE(FindDuplicateUPLStatement(&doc.list[1], number, count, lookup));
    EXPECT_EQ(number, 2);
    number = 0;
    // The number is filled in even when the answer is false, so callers can rely on it in both
    // cases.
    EXPECT_FALSE(FindDuplicateUPLStatement(&doc.list[3], number, count, lookup)) << "disabled";
    EXPECT_EQ(number, 4);
    number = 5;
    EXPECT_FALSE(FindDuplicateUPLStatement(nullptr, number, count, lookup)) << "no output";
    number = 3;
    EXPECT_TRUE(FindDuplicateUPLStatement(nullptr, number, count, lookup)) << "looked up by number";

    // The editor's working copy of statement 3, moved to another crosspoint.
    CUPLStatement edited = doc.list[2];
    edited.SetOutputWord(0, 7);
    // The edited copy has an address of its own and cannot be found by identity. The number says
    // which entry it stands for.
    number = 3;
    EXPECT_FALSE(FindDuplicateUPLStatement(&edited, number, count, lookup));
    edited.SetOutputWord(0, 1);
    // Back at its old crosspoint, the copy conflicts with statement 1. Its word was only changed
    // in the copy, so the list stayed the same throughout.
    EXPECT_TRUE(FindDuplicateUPLStatement(&edited, number, count, lookup));
    int none = 0;
    // Without a statement and without a number there is nothing to search for, and the answer is
    // false.
    EXPECT_FALSE(FindDuplicateUPLStatement(nullptr, none, count, lookup));
}

TEST(UPLDuplicates, BothOfAPairAreMarkedAndAResolvedPairIsCleared)
{
    using namespace UPLOutputType;
    Statements doc;
    // New statements have no output, so the six entries start without conflicts and each step
    // below adds its own pair.
    doc.list.assign(6, CUPLStatement());
    CBitArray marks(6);
    // The marks are indexed from 0 and the statements numbered from 1.
    const auto marked = [&marks](int n) { return marks.GetAt(n - 1); };

    // A file block: statement 5 arrives after statement 2 it conflicts with.
    doc.list[1] = Driving(CloseCrosspoint, 3, 6);
    doc.list[4] = Driving(CloseCrosspoint, 3, 6);
    // One pass over the list marks both sides, so it does not matter which of the two arrived
    // first.
    EXPECT_TRUE(MarkUPLDuplicateOutputs(marks, doc.Lookup()));
    EXPECT_TRUE(marked(2));
    EXPECT_TRUE(marked(5));
    EXPECT_FALSE(marked(1));

    // A paste moves statement 5 elsewhere: both are clear again.
    doc.list[4] = Driving(CloseCrosspoint, 3, 7);
    // The result tells whether any conflict remains, not whether a mark changed: two marks are
    // cleared here and the answer is still false.
    EXPECT_FALSE(MarkUPLDuplicateOutputs(marks, doc.Lookup()));
    EXPECT_FALSE(marked(2));
    EXPECT_FALSE(marked(5));

    // Disabling one of a pair clears the other too.
    doc.list[0] = Driving(InhibitOutput, 6);
    // This pair has different types. The crosspoint's second word, 6, names the same output as the
    // first word of statement 1.
    doc.list[3] = Driving(InhibitCrosspoint, 0, 6);
    EXPECT_TRUE(MarkUPLDuplicateOutputs(marks, doc.Lookup()));
    EXPECT_TRUE(marked(1));
    EXPECT_TRUE(marked(4));
    doc.list[0].enabled = 0;
    MarkUPLDuplicateOutputs(marks, doc.Lookup());
    EXPECT_FALSE(marked(1));
    EXPECT_FALSE(marked(4));

    // A mark the intercom reported for a statement without conflict is
    // replaced by the program's finding.
    marks.SetAt(5, true);
    // The pass writes all marks anew, so index 5, statement 6, is cleared even though nothing in
    // the list changed.
    EXPECT_FALSE(MarkUPLDuplicateOutputs(marks, doc.Lookup()));
    EXPECT_FALSE(marked(6));
}

TEST(UPLDuplicates, MarksAgreeWithTheRuleOverRandomStatements)
{
    std::mt19937 random(77);
    for (int round = 0; round < 40; ++round) {
        Statements doc;
        const int count = 1 + int(random() % 120);
        for (int i = 0; i < count; ++i) {
            // Few types and small numbers, so that conflicts are common.
            const uint8_t types[] = {0, 1, 2, 3, 5, 7, 9, 14, 15, 19, 22};
            // The words take the values 0 to 2, and about one statement in five is disabled.
            CUPLStatement s = Driving(types[random() % std::size(types)], uint16_t(random() % 3),
                                      uint16_t(random() % 3), uint16_t(random() % 3), random() % 5 != 0);
            doc.list.push_back(s);
        }
        CBitArray marks(count);
        // Called after the list is complete, because growing the vector could move the statements
        // the lookup points to.
        MarkUPLDuplicateOutputs(marks, doc.Lookup());
        for (int n = 1; n <= count; ++n) {
            int number = 0;
            // Asks for one statement at a time what the marking pass decided for all. The two must
            // agree on every statement, or the editor and the list would contradict each other.
            const bool expected = FindDuplicateUPLStatement(&doc.list[size_t(n - 1)], number, count, doc.Lookup());
            ASSERT_EQ(marks.GetAt(n - 1), expected) << "round " << round << " statement " << n;
            // Starting from 0, the number must come back as n, so equal statements in the list
            // must not be confused with each other.
            ASSERT_EQ(number, n);
        }
    }
}
