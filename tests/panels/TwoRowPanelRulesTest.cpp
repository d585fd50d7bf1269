// The two-row views' rules: locks from rights, restrict button ranges, the
// page map menu and its choices, the drop class rule, arrows across the sets,
// panel names and the lamp.

#include <gtest/gtest.h>

#include "icom/ItemKind.h"
#include "panels/TwoRowPanelRules.h"

namespace {

using Pages = std::array<uint32_t, 4>;
// Stands for "no page" in a page map. The map is indexed by panel (Main, Exp1, Exp2, Exp3) and
// holds page numbers from 0, so 2 means page 3. The same 255 is the menu's "&None" choice.
constexpr uint32_t kNone = 255;

} // namespace

TEST(TwoRowPanelRules, RightsLockTheirControls)
{
    struct Case {
        const char* name;
        TwoRowRights rights;
        TwoRowLocks locks;
    };
    // A restricted panel sets all four locks whatever the other rights say. Losing key assigns
    // also locks the key restricts, while each of the last three rights locks one control alone.
    const Case cases[] = {
        {"all allowed", {true, true, true, true, true}, {false, false, false, false}},
        {"panel restricted", {false, true, true, true, true}, {true, true, true, true}},
        {"no key assigns", {true, false, true, true, true}, {true, true, false, false}},
        {"no key restricts", {true, true, false, true, true}, {false, true, false, false}},
        {"no setup restricts", {true, true, true, false, true}, {false, false, true, false}},
        {"no page map", {true, true, true, true, false}, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocksOfRights(c.rights), c.locks);
    }
}

TEST(TwoRowPanelRules, RestrictButtonRanges)
{
    // The second argument extends the range to the end of the key's row, the third back to its
    // start. Rows are keys 1-8 and 9-16, so key 5 gives 5-8 and never runs into the second row;
    // with neither flag the range is the key itself.
    EXPECT_EQ(RestrictRange(11, true, false), (KeyRange{11, 16}));
    EXPECT_EQ(RestrictRange(3, false, true), (KeyRange{1, 3}));
    EXPECT_EQ(RestrictRange(5, true, false), (KeyRange{5, 8}));
    EXPECT_EQ(RestrictRange(12, false, true), (KeyRange{9, 12}));
    EXPECT_EQ(RestrictRange(7, false, false), (KeyRange{7, 7}));
}

TEST(TwoRowPanelRules, PageComboNamesThePanelShowingEachPage)
{
    // The map goes from panel to page and the combo needs the reverse: Main holds 2, so the item
    // for page 3 names Main, and Exp2 holds 0, so page 1 names Exp2.
    const auto items = PageComboItems(Pages{2, kNone, 0, kNone});
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].text, "Page 1: Exp2");
    EXPECT_EQ(items[0].data, PageItemData(2, 0));
    EXPECT_EQ(items[2].text, "Page 3: Main");
    EXPECT_EQ(items[1].text, "Page 2: ----");
    // A page that no panel shows carries panel 4, one past the last panel index.
    EXPECT_EQ(items[1].data, PageItemData(4, 1));
}

TEST(TwoRowPanelRules, PageMapByPanelKeepsMainsPage)
{
    // Main shows page 3 and Exp1 shows page 1; the two other panels show nothing.
    const Pages pages{2, 0, kNone, kNone};
    // Exp2 shows no page: Main's page 3 is greyed, "&None" checked.
    const auto menu = PageMapMenu(pages, true, 2, kNone);
    // Title, separator, "&None" and eight pages, so page n is at index n + 2.
    ASSERT_EQ(menu.size(), 11u);
    EXPECT_EQ(menu[0].text, "Select Page");
    EXPECT_TRUE(menu[1].separator);
    EXPECT_EQ(menu[2].text, "&None");
    EXPECT_TRUE(menu[2].checked);
    EXPECT_FALSE(menu[2].greyed);
    EXPECT_EQ(menu[3].text, "Page 1 : Exp1");
    EXPECT_EQ(menu[5].text, "Page 3 : Main");
    EXPECT_TRUE(menu[5].greyed);
    // For Main itself "&None" is greyed and its page checked.
    const auto mainMenu = PageMapMenu(pages, true, 0, 2);
    // Main must always show a page, so "&None" is not on offer for it.
    EXPECT_TRUE(mainMenu[2].greyed);
    EXPECT_TRUE(mainMenu[5].checked);
    EXPECT_FALSE(mainMenu[5].greyed);

    // Exp2 takes page 1 from Exp1; Main cannot give its page up.
    EXPECT_EQ(ApplyPageMapChoice(pages, true, 2, kNone, 1), (Pages{2, kNone, 0, kNone}));
    // Choices count from 1, with 255 for "&None". An empty result means the map stays as it is,
    // either because the choice is not allowed or because it changes nothing.
    EXPECT_EQ(ApplyPageMapChoice(pages, true, 0, 2, 255), std::nullopt);
    EXPECT_EQ(ApplyPageMapChoice(pages, true, 2, kNone, 3), std::nullopt); // Main's page
    EXPECT_EQ(ApplyPageMapChoice(pages, true, 1, 0, 1), std::nullopt);     // unchanged
}

TEST(TwoRowPanelRules, PageMapBySetupPageMovesThePage)
{
    // The same map seen from the page: the fourth argument is the page being placed, and the
    // choice is the panel that shall show it, counted from 1.
    const Pages pages{2, 0, kNone, kNone};
    const auto menu = PageMapMenu(pages, false, 0, 0);
    // Title, separator, "&None" and the four panels, so Main is at index 3 and Exp3 at index 6.
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ(menu[0].text, "Select Panel");
    EXPECT_EQ(menu[3].text, "Main : Page 3");
    EXPECT_EQ(menu[4].text, "Exp1 : Page 1");
    EXPECT_TRUE(menu[4].checked);
    // A panel that shows no page is listed by its name alone.
    EXPECT_EQ(menu[5].text, "Exp2");
    // Page 1 goes from Exp1 to Exp3; "&None" takes it from every panel.
    EXPECT_EQ(ApplyPageMapChoice(pages, false, 0, 0, 4), (Pages{2, kNone, kNone, 0}));
    EXPECT_EQ(ApplyPageMapChoice(pages, false, 0, 0, 255), (Pages{2, kNone, kNone, kNone}));
    // Main's page greys the other panels and "&None".
    const auto onMain = PageMapMenu(pages, false, 0, 2);
    EXPECT_TRUE(onMain[2].greyed);
    EXPECT_TRUE(onMain[4].greyed);
    // Choice 2 is Exp1, but page 3 is Main's; handing it over would leave Main without a page.
    EXPECT_EQ(ApplyPageMapChoice(pages, false, 0, 2, 2), std::nullopt);
    // Main moving to page 1 leaves its old page unshown.
    EXPECT_EQ(ApplyPageMapChoice(pages, false, 0, 0, 1), (Pages{0, kNone, kNone, kNone}));
}

TEST(TwoRowPanelRules, DropClassRules)
{
    struct Case {
        PanelFamily family;
        bool firstSet;
        int assnClass;
        bool allowed;
    };
    // Both MFL-32 sets take ports. On the RWS-32 the first set takes ports and the second IFBs, so
    // the same item is allowed or refused depending on the set.
    const Case cases[] = {
        {PanelFamily::MFL32, true, ItemKind::Port, true},   {PanelFamily::MFL32, false, ItemKind::Port, true},
        {PanelFamily::MFL32, true, ItemKind::IFB, false},   {PanelFamily::MFL32, true, ItemKind::PartyLine, false},
        {PanelFamily::RWS32, true, ItemKind::Port, true},   {PanelFamily::RWS32, true, ItemKind::IFB, false},
        {PanelFamily::RWS32, false, ItemKind::IFB, true},   {PanelFamily::RWS32, false, ItemKind::Port, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.family)) + " " + std::to_string(c.firstSet) + " " +
                     std::to_string(c.assnClass));
        EXPECT_EQ(TwoRowDropClassAllowed(c.family, c.firstSet, c.assnClass), c.allowed);
    }
}

TEST(TwoRowPanelRules, ArrowsCrossBetweenTheSets)
{
    struct Case {
        SetKey from;
        int direction;
        std::optional<SetKey> to;
    };
    // Directions are 1 down, 2 up, 4 left and 8 right. The sets lie side by side with two rows
    // each, so right from key 16 of the first set keeps the lower row and lands on key 9 of the
    // second. The outer edges have no target and nothing wraps.
    const Case cases[] = {
        {{true, 16}, 8, SetKey{false, 9}}, {{true, 8}, 8, SetKey{false, 1}},  {{false, 1}, 4, SetKey{true, 8}},
        {{false, 9}, 4, SetKey{true, 16}}, {{true, 1}, 4, std::nullopt},      {{true, 9}, 4, std::nullopt},
        {{false, 8}, 8, std::nullopt},     {{false, 16}, 8, std::nullopt},    {{true, 3}, 1, SetKey{true, 11}},
        {{true, 11}, 1, std::nullopt},     {{false, 12}, 2, SetKey{false, 4}}, {{false, 4}, 2, std::nullopt},
        {{true, 5}, 8, SetKey{true, 6}},   {{true, 14}, 4, SetKey{true, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.firstSet) + ":" + std::to_string(c.from.key) + " dir " +
                     std::to_string(c.direction));
        EXPECT_EQ(TwoRowArrowTarget(c.from, c.direction), c.to);
    }
}

TEST(TwoRowPanelRules, PanelNamesWithAndWithoutFrames)
{
    EXPECT_EQ(TwoRowDefaultName(RwsFamily(), 7, 15, 1, false), "RWS-32 #07");
    // 16 panels over 2 frames make 8 a frame, so panel 7 is the seventh of frame 1 and panel 9 the
    // first of frame 2.
    EXPECT_EQ(TwoRowDefaultName(MflFamily(), 7, 16, 2, true), "MFL-32 #1:07");
    EXPECT_EQ(TwoRowDefaultName(MflFamily(), 9, 16, 2, true), "MFL-32 #2:01");
    // Fewer panels than frames: one panel a frame, never a division by zero.
    EXPECT_EQ(TwoRowDefaultName(RwsFamily(), 2, 2, 4, true), "RWS-32 #2:01");
    // The MFL-32 name combo takes the RWS kind's descriptions without frames.
    EXPECT_EQ(TwoRowNameKind(MflFamily(), false), ItemKind::RWS);
    // With frames the MFL-32 uses its own kind, so the flag matters for this family.
    EXPECT_EQ(TwoRowNameKind(MflFamily(), true), ItemKind::MFL32);
    EXPECT_EQ(TwoRowNameKind(RwsFamily(), true), ItemKind::RWS);
}

TEST(TwoRowPanelRules, LampTypesPerFamily)
{
    // Bit 0x80 says the lamp is present and the low bits give its type. For the RWS-32 both 28 and
    // 35 light it and 36 does not.
    EXPECT_TRUE(LampLit(RwsFamily(), 0x80 | 28));
    EXPECT_TRUE(LampLit(RwsFamily(), 0x80 | 35));
    EXPECT_FALSE(LampLit(RwsFamily(), 0x80 | 36));
    // Type 30 lies between the two lit types above, so the missing 0x80 alone keeps the lamp dark.
    EXPECT_FALSE(LampLit(RwsFamily(), 30)); // not present
    // The families have separate type ranges: 28 lights an RWS-32 lamp but not an MFL-32 one.
    EXPECT_TRUE(LampLit(MflFamily(), 0x80 | 37));
    EXPECT_FALSE(LampLit(MflFamily(), 0x80 | 28));
}
