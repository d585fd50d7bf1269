// The panel keys' rules without the document: what each family's key holds,
// DMT-102 key values, drop effects, insert drops over a row, arrow moves and
// panel names.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "icom/ItemKind.h"
#include "panels/PanelKeyRules.h"

namespace {

KeyAssn Port(int n) { return KeyAssn{uint16_t(ItemKind::Port), uint16_t(n), 0}; }
KeyAssn Ifb(int n) { return KeyAssn{uint16_t(ItemKind::IFB), uint16_t(n), 0}; }

} // namespace

TEST(PanelKeyRules, KindsAndMessagesPerFamily)
{
    struct Case { const char* name; PanelFamily family; int unitOrSet; int kind; int first, last; const char* message; };
    const Case cases[] = {
        {"DMT gains mode", PanelFamily::DMT102, 0, ItemKind::Port, 1, 3, "Not a valid Port assignment."},
        {"DMT RWS mode", PanelFamily::DMT102, 1, ItemKind::IFB, 5, 5, "Not a valid IFB assignment."},
        {"DMT PLV mode", PanelFamily::DMT102, 2, ItemKind::Port, 1, 3, "Not a valid Port assignment."},
        {"RWS first set", PanelFamily::RWS32, 1, ItemKind::Port, 1, 3, "Not a valid Port assignment."},
        {"RWS second set", PanelFamily::RWS32, 0, ItemKind::IFB, 5, 5, "Not a valid IFB assignment."},
        {"MFL second set", PanelFamily::MFL32, 0, ItemKind::Port, 1, 3, "Not a valid Port assignment."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelKeyKinds kinds = KindsOfPanelKey(c.family, c.unitOrSet);
        EXPECT_EQ(kinds.itemKind, c.kind);
        EXPECT_EQ(kinds.firstAlphaType, c.first);
        EXPECT_EQ(kinds.lastAlphaType, c.last);
        EXPECT_STREQ(PanelString(kinds.messageId), c.message);
    }
    // The choice pop-up offers only the key's own kind of the local intercom.
    const KeyAssn partyLine{uint16_t(ItemKind::PartyLine), 3, 0};
    const KeyAssn trunkPort{uint16_t(ItemKind::Port), 4, 2};
    const std::vector<KeyAssn> matches{Port(1), Ifb(2), partyLine, Port(9), trunkPort};
    EXPECT_EQ(CandidatesForPanelKey(matches, KindsOfPanelKey(PanelFamily::DMT102, 0)),
              (std::vector<KeyAssn>{Port(1), Port(9)}));
    EXPECT_EQ(CandidatesForPanelKey(matches, KindsOfPanelKey(PanelFamily::DMT102, 1)), std::vector<KeyAssn>{Ifb(2)});
}

TEST(PanelKeyRules, DMTKeyValues)
{
    struct Case { uint32_t value; int mode; KeyAssn assn; uint32_t stored; };
    const Case cases[] = {
        {0xFFFF, 0, KeyAssn::Empty(), 0xFFFF},
        {0, 1, KeyAssn::Empty(), 0xFFFF}, // names nothing; a re-store writes no assignment
        {65, 0, Port(65), 65},
        {65, 1, Ifb(65), 65},
        {3, 2, Port(3), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DMTKeyValueToAssn(c.value, c.mode), c.assn);
        EXPECT_EQ(DMTAssnToKeyValue(c.assn), c.stored);
    }
}

TEST(PanelKeyRules, DropEffectsByModifiers)
{
    struct Case { bool ctrl, shift, alt; int effect; };
    const Case cases[] = {
        {false, false, false, PanelDrop::Move},
        {true, false, false, PanelDrop::Copy},
        {true, true, true, PanelDrop::Copy},
        {false, true, false, PanelDrop::Move | PanelDrop::Link},
        {false, true, true, PanelDrop::Move | PanelDrop::Link},
        {false, false, true, PanelDrop::Copy | PanelDrop::Link},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelDropEffect(c.ctrl, c.shift, c.alt), c.effect) << c.ctrl << c.shift << c.alt;
}

TEST(PanelKeyRules, InsertDropsOverARow)
{
    std::array<KeyAssn, 16> row;
    for (int k = 0; k < 16; ++k)
        row[size_t(k)] = k < 12 ? KeyAssn::Empty() : Port(k + 1);
    std::array<bool, 16> writable;
    writable.fill(true);

    // Keys 13-16 all held: shift right on key 13 asks, then 13-15 move to 14-16.
    InsertDropPlan plan = PlanInsertDrop(row, writable, 12, true);
    EXPECT_TRUE(plan.possible);
    EXPECT_TRUE(plan.askToLose);
    EXPECT_EQ(plan.endKey, 15);
    std::vector<KeyAssn> after = ApplyInsertDrop(row, 12, plan.endKey, true, Port(40));
    EXPECT_EQ(after[12], Port(40));
    EXPECT_EQ(after[13], Port(13));
    EXPECT_EQ(after[15], Port(15));

    // Shift left from key 14 takes the empty key 12, no question.
    plan = PlanInsertDrop(row, writable, 13, false);
    EXPECT_FALSE(plan.askToLose);
    EXPECT_EQ(plan.endKey, 11);
    after = ApplyInsertDrop(row, 13, plan.endKey, false, Port(40));
    EXPECT_EQ(after[11], Port(13));
    EXPECT_EQ(after[12], Port(14));
    EXPECT_EQ(after[13], Port(40));

    // A disabled key stops the walk: the empty key beyond it is never written.
    std::array<KeyAssn, 8> half{Port(1), Port(2), Port(3), Port(4), Port(5), Port(6), Port(7), KeyAssn::Empty()};
    std::array<bool, 8> open{true, true, true, true, true, true, true, false};
    plan = PlanInsertDrop(half, open, 4, true);
    EXPECT_TRUE(plan.askToLose);
    EXPECT_EQ(plan.endKey, 6);
    after = ApplyInsertDrop(half, 4, plan.endKey, true, Port(40));
    EXPECT_EQ(after[4], Port(40));
    EXPECT_EQ(after[6], Port(6)); // key 7's own assignment is lost
    EXPECT_TRUE(after[7].IsEmpty());
    // A target that may not be written takes nothing.
    EXPECT_FALSE(PlanInsertDrop(half, open, 7, true).possible);
}

TEST(PanelKeyRules, ArrowsAndTitles)
{
    EXPECT_EQ(DMTArrowTarget(15, 8), -1);     // right from key 16
    EXPECT_EQ(DMTArrowTarget(4, 2), 20);      // down from page 1 key 5
    EXPECT_EQ(DMTArrowTarget(4, 1), -1);      // up from page 1
    EXPECT_EQ(DMTArrowTarget(63, 2), -1);     // down from page 4
    EXPECT_EQ(DMTArrowTarget(16, 4), -1);     // left from key 1
    EXPECT_EQ(DMTArrowTarget(33, 1), 17);
    EXPECT_EQ(DMTPageTitle(3, true), "Setup Page 3 - Active");
    EXPECT_EQ(DMTPageTitle(1, false), "Setup Page 1");
}

TEST(PanelKeyRules, PanelNamesWithFrames)
{
    struct Case { int i, n, frames; bool withFrames; const char* number; const char* name; const char* report; };
    const Case cases[] = {
        {1, 15, 1, true, "1:01", "DMT-102 #1:01", "DMT-120 #1:01"},
        {15, 15, 1, true, "1:15", "DMT-102 #1:15", "DMT-120 #1:15"},
        {9, 16, 2, true, "2:01", "DMT-102 #2:01", "DMT-120 #2:01"},
        // Fewer panels than frames: one panel a frame, never a division by zero.
        {2, 2, 4, true, "2:01", "DMT-102 #2:01", "DMT-120 #2:01"},
        {7, 15, 2, false, "07", "DMT-102 #07", "DMT-102 #07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(PanelNumberText(c.i, c.n, c.frames, c.withFrames), c.number);
        EXPECT_EQ(DMTDefaultName(c.i, c.n, c.frames, c.withFrames), c.name);
        EXPECT_EQ(ReportPanelTitle(PanelFamily::DMT102, c.i, c.n, c.frames, c.withFrames), c.report);
    }
    // The name combo shows a description without its padding, else the default name.
    EXPECT_EQ(DMTPanelName("STUDIO DESK             ", 3, 15, 1, false), "STUDIO DESK");
    EXPECT_EQ(DMTPanelName(std::string(24, ' '), 3, 15, 1, false), "DMT-102 #03");
}
