// The decisions of the resource edit dialogs and the membership views:
// port field validation, scroll-enable boxes, browse steps and membership.

#include <gtest/gtest.h>

#include <set>

#include "ui/EditDialogRules.h"
#include "ui/ItemBrowseRules.h"

namespace {

using V = PortFieldVerdict;

// A verdict pairs a decision with a port: the new number for Take, the port already held for
// Refuse, and 0 for Keep.
TEST(PortFields, InputPortTable)
{
    struct Case {
        const char* name;
        const char* text;
        bool anyAllowed;
        int current;
        V verdict;
    };
    // With 64 ports and 3 held, " 12\t" is read as 12 and taken, while "65" is refused and hands
    // back 3. The "-1" row runs with ANY allowed, to show that the word selects it and this
    // negative number does not.
    const Case cases[] = {
        {"a new port", "7", false, 3, {V::Take, 7}},
        {"blanks around", " 12\t", false, 3, {V::Take, 12}},
        {"no port", "0", false, 3, {V::Take, 0}},
        {"the last port", "64", false, 3, {V::Take, 64}},
        {"the same number", "3", false, 3, {V::Keep, 0}},
        {"above the count", "65", false, 3, {V::Refuse, 3}},
        {"negative counts as above", "-1", true, 3, {V::Refuse, 3}},
        {"letters", "7a", false, 3, {V::Refuse, 3}},
        {"empty", "", false, 3, {V::Refuse, 3}},
        {"beyond 32 bits", "99999999999", false, 3, {V::Refuse, 3}},
        {"ANY while allowed", "ANY", true, 3, {V::Take, kAnyInputPort}},
        {"ANY already held", "ANY", true, kAnyInputPort, {V::Keep, 0}},
        {"ANY without the entry", "ANY", false, 3, {V::Refuse, 3}},
        {"a port after ANY", "5", true, kAnyInputPort, {V::Take, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JudgeInputPortText(c.text, 64, c.anyAllowed, c.current, "ANY"), c.verdict);
    }
}

TEST(PortFields, OutputPortTable)
{
    const std::set<int> restricted = {9, 10};
    // Its answer counts only when the rights flag is set: port 9 is taken without the flag and
    // refused with it.
    const auto allowed = [&](int port) { return !restricted.count(port); };
    struct Case {
        const char* name;
        const char* text;
        bool rights;
        int current;
        V verdict;
    };
    // Port 10 is restricted yet yields Keep when already held, so the match with the current port
    // has to win over the rights test. Otherwise an untouched field would be refused.
    const Case cases[] = {
        {"a new port", "8", false, 2, {V::Take, 8}},
        {"no port", "0", true, 2, {V::Take, 0}},
        {"unchanged", "2", true, 2, {V::Keep, 0}},
        {"above the count", "33", false, 2, {V::Refuse, 2}},
        {"negative", "-4", false, 2, {V::Refuse, 2}},
        {"not a number", "x", false, 2, {V::Refuse, 2}},
        {"ANY is no output", "ANY", false, 2, {V::Refuse, 2}},
        {"restricted without the rights test", "9", false, 2, {V::Take, 9}},
        {"restricted with the rights test", "9", true, 2, {V::Refuse, 2}},
        {"restricted port already held stays", "10", true, 10, {V::Keep, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JudgeOutputPortText(c.text, 32, c.current, c.rights, allowed), c.verdict);
    }
    // Turning a port back into text gives the same word the input check accepts, so a displayed
    // ANY can be read in again.
    EXPECT_EQ(PortFieldText(kAnyInputPort, "ANY"), "ANY");
    EXPECT_EQ(PortFieldText(17, "ANY"), "17");
}

TEST(ScrollBoxes, LookFollowsFlagsChangesAndRights)
{
    struct Case {
        const char* name;
        ScrollBox box;
        uint8_t flags, changed;
        bool restricted, access;
        ScrollBoxLook look;
    };
    // The flag bits are inverted: a clear bit means a checked box. The look lists checked, changed
    // and locked, in that order. For Program, flags 0x04 uncheck the box, while changed 0x01
    // concerns a different bit and leaves it unmarked.
    const Case cases[] = {
        {"clear bit is checked", ScrollBox::Local, 0x06, 0x00, false, true, {true, false, false}},
        {"set bit is unchecked", ScrollBox::Trunk, 0x02, 0x02, false, true, {false, true, false}},
        {"program bit", ScrollBox::Program, 0x04, 0x01, false, true, {false, false, false}},
        {"no access locks one box", ScrollBox::Program, 0x00, 0x00, false, false, {true, false, true}},
        {"restricted item locks all", ScrollBox::Local, 0x00, 0x00, true, true, {true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScrollBoxLookOf(c.box, c.flags, c.changed, c.restricted, c.access), c.look);
    }
    for (int kind : {0, 1, 5, 9, 13, 14})
        EXPECT_TRUE(IsScrollCapableKind(kind)) << kind;
    // Kinds such as 7 and 10 lie between capable ones, so a plain range test will not do. Kind 32
    // would catch a bit-mask test whose shift count wraps to 0, a capable kind.
    for (int kind : {-1, 6, 7, 8, 10, 12, 15, 32})
        EXPECT_FALSE(IsScrollCapableKind(kind)) << kind;
}

TEST(Browsing, StepsStopAtTheEnds)
{
    // Item numbers start at 1, so 0 can report that there is no step; list rows start at 0 and
    // need -1 for that. Neither kind wraps around: number 8 of 8 and row 4 of 5 have no next.
    EXPECT_EQ(BrowseStepByNumber(1, 8, +1), 2);
    EXPECT_EQ(BrowseStepByNumber(8, 8, +1), 0);
    EXPECT_EQ(BrowseStepByNumber(1, 8, -1), 0);
    EXPECT_EQ(BrowseStepByNumber(5, 8, -1), 4);
    EXPECT_EQ(BrowseStepInList(-1, 5, +1), -1) << "no selection";
    EXPECT_EQ(BrowseStepInList(4, 5, +1), -1);
    EXPECT_EQ(BrowseStepInList(0, 5, -1), -1);
    EXPECT_EQ(BrowseStepInList(2, 5, +1), 3);
    // Both flags set is the one combination checked here that turns stepping by number off.
    EXPECT_TRUE(BrowseStepsByNumber(true, false));
    EXPECT_FALSE(BrowseStepsByNumber(true, true));
    EXPECT_TRUE(BrowseStepsByNumber(false, true));
    EXPECT_FALSE(IsBrowseNumberInRange(0, 8));
    EXPECT_TRUE(IsBrowseNumberInRange(8, 8));
    EXPECT_FALSE(IsBrowseNumberInRange(9, 8));
}

TEST(Membership, WhenACommandActs)
{
    using Op = MembershipOp;
    struct Case {
        const char* name;
        Op op;
        bool viewOrServer, locked;
        int selected;
        bool everyRefused;
        bool acts;
    };
    // Having every row refused stops Make and Invert but not Remove. The empty selection is
    // therefore tried with Remove, where only the count of 0 can stop the command.
    const Case cases[] = {
        {"make", Op::Make, false, false, 3, false, true},
        {"VIEW or SERVER", Op::Make, true, false, 3, false, false},
        {"locked", Op::Remove, false, true, 3, false, false},
        {"nothing selected", Op::Remove, false, false, 0, true, false},
        {"make, every row refused", Op::Make, false, false, 2, true, false},
        {"invert, every row refused", Op::Invert, false, false, 2, true, false},
        {"remove, every row refused", Op::Remove, false, false, 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MembershipCommandActs(c.op, c.viewOrServer, c.locked, c.selected, c.everyRefused), c.acts);
    }
}

TEST(Membership, RowOutcome)
{
    using Op = MembershipOp;
    struct Case {
        Op op;
        bool member, refused;
        // 1 stands for a member afterwards, 0 for a non-member, and -1 for a refused row.
        int after;
    };
    // Refusal blocks Make even for a row that is already a member, and Remove ignores it. For
    // Invert it matters only when the row would be added: a refused member goes to 0, a refused
    // non-member gives -1.
    const Case cases[] = {
        {Op::Make, false, false, 1},  {Op::Make, false, true, -1},  {Op::Make, true, true, -1},
        {Op::Remove, true, true, 0},  {Op::Remove, false, false, 0}, {Op::Invert, true, true, 0},
        {Op::Invert, false, false, 1}, {Op::Invert, false, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.op) << " member " << c.member << " refused " << c.refused);
        EXPECT_EQ(MembershipAfter(c.op, c.member, c.refused), c.after);
    }
}

} // namespace
