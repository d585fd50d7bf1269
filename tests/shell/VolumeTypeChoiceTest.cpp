// Configure Gains: the gain type choice's states and the view each choice
// opens.

#include <gtest/gtest.h>

#include <set>

#include "shell/VolumeTypeChoice.h"

// Runs a table of environments through PlanVolumeTypeChoice and compares the returned plan's
// template, checked index and per-choice flags with each row. The same plan then goes to
// IsVolumeTypeAcceptable, so acceptance is tested against the choice the plan itself checked. The
// GainViewOf mapping needs no environment and is tested once, after the loop.
TEST(VolumeTypeChoice, PlanByCapabilityPartyLinesPreferenceAndRights)
{
    struct Case {
        const char* name;
        bool cap3, partyLines, showTrims;
        // Ids the rights query answers true for; 32867 turns choice 1 read-only, yet it stays
        // enabled and checked.
        std::set<int> restricted;
        int preset;
        // 256 in the rows without showTrims, 330 in the others, even when no choice is enabled.
        int templateId;
        std::array<bool, 3> enabled;
        std::array<bool, 3> readOnly;
        // Equals the preset while that choice is enabled; preset 2 with trims hidden falls back to
        // 0, and -1 means none is enabled.
        int checked;
    };
    const Case cases[] = {
        {"all offered", true, true, true, {}, 2, 330, {true, true, true}, {false, false, false}, 2},
        {"no trims choice", true, true, false, {}, 1, 256, {true, true, false}, {false, false, false}, 1},
        {"no party lines", true, false, true, {}, 0, 330, {true, false, true}, {false, false, false}, 0},
        {"no capability", false, true, true, {}, 1, 330, {false, false, false}, {false, false, false}, -1},
        {"restricted", true, true, true, {32867}, 1, 330, {true, true, true}, {false, true, false}, 1},
        {"preset of a hidden choice", true, true, false, {}, 2, 256, {true, true, false}, {false, false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeTypeEnv env;
        env.capability3 = c.cap3;
        env.partyLines = c.partyLines;
        env.showTrims = c.showTrims;
        // Capturing the row by reference is enough, as env lives only for this iteration.
        env.restricted = [&c](int id) { return c.restricted.count(id) != 0; };
        const VolumeTypePlan plan = PlanVolumeTypeChoice(env, c.preset);
        EXPECT_EQ(plan.templateId, c.templateId);
        EXPECT_EQ(plan.checked, c.checked);
        for (int i = 0; i < kGainTypeCount; ++i) {
            EXPECT_EQ(plan.choices[size_t(i)].enabled, c.enabled[size_t(i)]) << i;
            EXPECT_EQ(plan.choices[size_t(i)].readOnly, c.readOnly[size_t(i)]) << i;
        }
        // OK is refused on a read-only choice and on none.
        EXPECT_EQ(IsVolumeTypeAcceptable(plan, plan.checked),
                  plan.checked >= 0 && !c.readOnly[size_t(std::max(plan.checked, 0))]);
    }
    EXPECT_EQ(GainViewOf(kGainTypeCrosspoint).viewKind, 23);
    EXPECT_EQ(GainViewOf(kGainTypeCrosspoint).item, 38);
    EXPECT_EQ(GainViewOf(kGainTypePartyLine).viewKind, 24);
    EXPECT_EQ(GainViewOf(kGainTypePartyLine).item, 39);
    EXPECT_EQ(GainViewOf(kGainTypeTrims).viewKind, 21);
    EXPECT_EQ(GainViewOf(kGainTypeTrims).item, 36);
}
