// The consistency rules of the UPL statement editor: what a chosen input
// type, operator or output type does to the rest of the statement, which
// output types the rights grey, and which Load File names are taken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeRights.h"
#include "icom/Intercom.h"
#include "resources/UPLEditRules.h"
#include "resources/UPLStatement.h"

namespace {

using namespace UPLEditRules;

// input A type, input B type, logic byte, output type.
struct Shape {
    uint8_t a;
    uint8_t b;
    // Without 0x20, AND is 0x01, 0x04 inverts input A and 0x08 inverts input B. With 0x20 set, the
    // low three bits are one comparison number, so 0x25 is comparison 5 and not AND with A
    // inverted.
    uint8_t logic;
    uint8_t output;
};

// Writes the fields directly, past the rules under test, so no modified flag is raised. The second
// input must carry isSecond because one type number reads differently there: 14 is the current
// time on input A and the target time on input B.
CUPLStatement Make(const Shape& shape)
{
    CUPLStatement s;
    s.inputs[1].isSecond = 1;
    s.inputs[0].type = shape.a;
    s.inputs[1].type = shape.b;
    s.logic = shape.logic;
    s.output.type = shape.output;
    return s;
}

// Uses EXPECT rather than ASSERT, so one failing case reports all the fields that differ.
void ExpectShape(const CUPLStatement& s, const Shape& shape)
{
    EXPECT_EQ(s.inputs[0].type, shape.a);
    EXPECT_EQ(s.inputs[1].type, shape.b);
    EXPECT_EQ(s.logic, shape.logic);
    EXPECT_EQ(s.output.type, shape.output);
}

} // namespace

TEST(UPLEditRules, ConsistencyTransitions)
{
    struct Case {
        const char* name;
        Shape before;
        // What the operator does: input 0/1 type, or -1 an operator entry.
        int input;
        uint8_t value;
        // The whole statement is compared, so side effects count as well. From {1, 0, 0x04, 3},
        // type 6 on input B must give {1, 6, 0x05, 3}: AND is added and the invert bit of A
        // survives.
        Shape after;
    } const cases[] = {
        {"empty input A clears operator, input B and output", {6, 7, 0x01 | 0x08, 3}, 0, 0, {0, 0, 0, 0}},
        {"current time compares with the target time", {6, 0, 0x04, 3}, 0, 14, {14, 14, 0x20, 3}},
        {"talk key after a time leaves comparison mode", {14, 14, 0x23, 3}, 0, 6, {6, 0, 0x00, 3}},
        {"counter on input B asks the same of input A", {1, 0, 0x00, 3}, 1, 16, {16, 16, 0x20, 3}},
        {"a type on input B brings AND", {1, 0, 0x04, 3}, 1, 6, {1, 6, 0x05, 3}},
        {"no type on input B drops the operator", {1, 6, 0x02, 3}, 1, 0, {1, 0, 0x00, 3}},
        {"the empty operator clears input B and its invert", {1, 6, 0x01 | 0x08, 3}, -1, 0, {1, 0, 0x00, 3}},
        {"AND without input B brings a statement input, invert A stays", {1, 0, 0x04, 3}, -1, 1, {1, 1, 0x05, 3}},
        {"a logic operator after a comparison clears its bits", {1, 6, 0x25, 3}, -1, 2, {1, 6, 0x02, 3}},
        {"a comparison operator takes the whole byte", {14, 14, 0x20, 3}, -1, 0x25, {14, 14, 0x25, 3}},
        {"the date input takes no invert", {6, 0, 0x04, 3}, 0, 13, {13, 13, 0x20, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUPLStatement s = Make(c.before);
        // For an operator the value is the data of its list entry: a bare number in logic mode,
        // but the complete byte including 0x20 in comparison mode.
        const bool changed = c.input < 0 ? ChooseOperator(s, c.value) : ChooseInputType(s, c.input, c.value);
        EXPECT_TRUE(changed);
        ExpectShape(s, c.after);
        EXPECT_TRUE(s.IsModified(0));
    }
    // Choosing what is already there changes nothing, flags included.
    CUPLStatement same = Make({6, 0, 0, 3});
    EXPECT_FALSE(ChooseInputType(same, 0, 6));
    EXPECT_FALSE(ChooseOperator(same, 0));
    // The statement was built without raising flags, so a set flag here could come only from the
    // two choices above.
    EXPECT_FALSE(same.IsModified(0));
}

TEST(UPLEditRules, OperatorListsAndInverts)
{
    CUPLStatement s = Make({6, 7, 0x01, 3});
    std::vector<std::string> texts;
    for (const OperatorEntry& e : OperatorEntries(s))
        texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"", "AND", "OR", "XOR"}));
    // The invert bit is added to the operator already there: 0x01 | 0x08 = 0x09. The operator read
    // back afterwards must still be 1, with the invert bit masked off.
    EXPECT_TRUE(SetInvert(s, 1, true));
    EXPECT_EQ(s.logic, 0x09);
    EXPECT_EQ(s.invertBChanged, 1);
    EXPECT_EQ(SelectedOperator(s), 1);

    CUPLStatement cmp = Make({14, 14, 0x22, 3});
    EXPECT_EQ(OperatorEntries(cmp).size(), 6u);
    EXPECT_EQ(OperatorEntries(cmp).front().data, 0x20);
    EXPECT_EQ(SelectedOperator(cmp), 0x22);
    // In this mode 0x04 belongs to the comparison number. Setting it would turn 0x22 (less than)
    // into 0x26, which names no operator.
    EXPECT_FALSE(SetInvert(cmp, 0, true)) << "no inverts in comparison mode";
    EXPECT_EQ(cmp.logic, 0x22);
}

TEST(UPLEditRules, OutputTypesAndTargets)
{
    CIntercom icom;
    icom.SetPortCount(8);
    FakeRights rights;
    // The command line protocol is refused; another type clears the words it lacks.
    CUPLStatement s = Make({1, 0, 0, UPLOutputType::CloseCrosspoint});
    // Fills the second word, which a crosspoint uses for its output. A GPI output has just one
    // number, so this word must be back at 0 after the change of type below.
    s.SetOutputWord(1, 4);
    bool changed = false;
    // The return value tells whether the type was accepted; whether the statement was altered
    // comes back separately through the last argument.
    EXPECT_FALSE(ChooseOutputType(s, UPLOutputType::InformCommandLineProtocol, changed));
    EXPECT_EQ(s.output.type, UPLOutputType::CloseCrosspoint);
    EXPECT_TRUE(ChooseOutputType(s, UPLOutputType::AssertGPIOutput, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(s.GetOutputWord(1), 0);

    rights.Withhold("Port.XPT.Force.Inhibit");
    rights.Withhold("IFB.Input");
    struct Case {
        int type;
        bool greyed;
    } const cases[] = {{0, false}, {1, true}, {7, false}, {9, true}, {10, false}, {15, true}, {19, true}, {21, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsOutputTypeUnavailable(c.type, rights, icom), c.greyed) << c.type;

    // Port 3 is barred: the crosspoint's output and a key's port are its targets.
    rights.RestrictItem(EditRightOfTable(0), 3);
    EXPECT_FALSE(IsOutputNumberAllowed(UPLOutputType::CloseCrosspoint, 1, 3, rights));
    EXPECT_TRUE(IsOutputNumberAllowed(UPLOutputType::CloseCrosspoint, 0, 3, rights)) << "the input is no target";
    EXPECT_FALSE(IsOutputNumberAllowed(UPLOutputType::ForceTalkKeyClosure, 0, 3, rights));
    CUPLStatement xpt = Make({1, 0, 0, UPLOutputType::CloseCrosspoint});
    // Words count from zero and the restricted items from one, so word 2 is the barred port 3.
    xpt.SetOutputWord(1, 2);
    EXPECT_TRUE(IsOutputTargetRestricted(xpt, rights));
    CUPLStatement all = Make({1, 0, 0, UPLOutputType::ClearCounter});
    all.SetOutputWord(0, kUPLAllOrNone);
    EXPECT_FALSE(IsOutputTargetRestricted(all, rights)) << "ALL names no single counter";
}

TEST(UPLEditRules, LoadFileNamesAreBareNames)
{
    // ABCDEFGH.QXA has 12 characters and still leaves room for a closing zero in the 13 data bytes
    // of an output; ABCDEFGHI.QXA has 13 and is refused. Separators, dot names and control
    // characters, 0x7f included, are refused too.
    struct Case {
        const char* name;
        bool taken;
    } const cases[] = {
        {"SHOW1.QXA", true}, {"ABCDEFGH.QXA", true}, {"ABCDEFGHI.QXA", false}, {"", false},
        {".", false},        {"..", false},          {"../x", false},        {"a\\b", false},
        {"a/b", false},      {"a\tb", false},        {"a\x7f", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLoadFileName(c.name), c.taken) << c.name;
}
