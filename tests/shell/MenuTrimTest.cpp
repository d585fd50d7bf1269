/*
 * Checks how the main menu is cut down to what the connected intercom can do. TrimMenu takes a
 * MenuModel built from the static table and a MenuTrimFacts, and removes commands by capability
 * bits, family, card count and the trunking preference. The two steps beneath it,
 * DeleteMenuCommands and PruneMenuSeparators, are also run alone on small menus, in that order,
 * because deleting is what brings separators together. Layout turns a model into a string, so
 * whole menus can be compared or searched for stray separators.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/BitArray.h"
#include "ui/MenuTable.h"
#include "shell/MenuTrim.h"

namespace {

// The default size of 101 gives the indices 0 to 100, just enough for bit 100, the highest one in
// kFeatureBits. A smaller size makes the short array that the bounds test needs.
CBitArray Bits(std::initializer_list<int> set, int size = 101)
{
    CBitArray bits(size);
    for (int b : set)
        bits.SetAt(b, true);
    return bits;
}

// Every bit a row of the table asks for, so that only the family rows differ.
const std::initializer_list<int> kFeatureBits = {18, 74, 94, 22, 75, 73, 44, 100, 68, 86, 91, 99, 63, 84, 83, 97};

// Writes a separator as "-", a command as its id and a sub-menu as its own layout in brackets,
// with a space after each entry. A sub-menu holding 1, a separator and 3 becomes "[1 - 3 ] ", so a
// separator at the end of a sub-menu shows up as "- ]".
std::string Layout(const MenuModel& menu)
{
    std::string text;
    for (const auto& e : menu.Entries()) {
        switch (e.kind) {
        case MenuItem::Kind::Separator: text += "-"; break;
        case MenuItem::Kind::Command: text += std::to_string(e.id); break;
        case MenuItem::Kind::SubMenu: text += "[" + Layout(*e.subMenu) + "]"; break;
        }
        text += " ";
    }
    return text;
}

} // namespace

TEST(MenuTrim, CommandsByCapabilitySet)
{
    struct Case {
        const char* name;
        std::vector<int> bits;
        bool virn;
        int ioCards;
        bool trunking;
        bool noArray;
        std::vector<int> gone;
        std::vector<int> kept;
    };
    std::vector<int> all(kFeatureBits);
    // Copies the full feature set before adding bits, so the additions of one case do not leak
    // into the next.
    auto with = [&all](std::initializer_list<int> more) {
        std::vector<int> v = all;
        v.insert(v.end(), more);
        return v;
    };
    // The family bits have an order of precedence: 65 beats 20, and 20 behaves differently on VIRN
    // depending on bit 47. Command 32785 shows it: it stays with 65 and 20 together, goes with 20
    // on VIRN, and stays again once 47 is added.
    const Case cases[] = {
        {"bit 65 wins over bit 20", with({65, 20}), true, 17, true, false,
         {32784, 32935, 32831}, {32785, 32828, 32886, 32982, 32912, 32913, 33045}},
        {"bit 20 on VIRN without 47", with({20}), true, 17, true, false,
         {32784, 32785, 32828, 32886, 32935, 32982, 32912, 32913, 32831, 33045}, {32862, 32783}},
        {"bit 20 on VIRN with 47", with({20, 47}), true, 17, true, false,
         {32784, 32828, 32935, 32982, 32831, 33045}, {32785, 32912, 32913}},
        {"bit 20 outside VIRN", with({20}), false, 17, true, false, {32784, 32982}, {32785, 32912, 32913}},
        {"neither, no bit 46, 8 cards", all, false, 8, true, false, {32982, 32935, 32831}, {32784, 32785, 32828}},
        {"neither, bit 46, 17 cards", with({46}), false, 17, true, false, {32982}, {32935, 32831}},
        {"trunking preference off", all, false, 17, false, false, {32912, 32913}, {32785}},
        {"every feature bit", all, false, 17, true, false, {32809, 32854, 32856, 32934, 32933},
         {32890, 33005, 33006, 32891, 32892, 32893, 32998, 32988, 32994, 32990, 32932, 32931, 32984, 33030, 33039,
          33036, 33051, 33068, 33067, 33074, 32937, 32980, 33028, 33027, 33066}},
        {"no feature bit", {}, false, 17, true, false,
         {32890, 33005, 33006, 32891, 32892, 32893, 32998, 32988, 32994, 32990, 32932, 32931, 32984, 33030, 33039,
          33036, 33051, 33068, 33067, 33074, 32937, 32980, 33028, 33027, 33066},
         {32772, 32775}},
        {"no capability array: the last family row", {}, true, 8, true, true, {32982, 32935, 32831, 32890},
         {32784, 32785}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBitArray bits(101);
        for (int b : c.bits)
            bits.SetAt(b, true);
        MenuTrimFacts facts;
        // A null array is a case of its own, not the same as an array with no bit set: with null
        // the facts report no capability at all, and the last family row applies although
        // virnFamily is true.
        facts.capabilities = c.noArray ? nullptr : &bits;
        facts.virnFamily = c.virn;
        facts.ioCards = c.ioCards;
        facts.trunkingSupport = c.trunking;
        // The model is built anew for each case because TrimMenu takes commands out of it.
        MenuModel menu(MainMenuTable());
        TrimMenu(menu, facts);
        for (int id : c.gone)
            EXPECT_EQ(menu.FindCommand(id), nullptr) << id;
        // The kept ids guard against trimming too much, and also show that an id is really in the
        // table, which the null checks above cannot tell.
        for (int id : c.kept)
            EXPECT_NE(menu.FindCommand(id), nullptr) << id;
    }
}

TEST(MenuTrim, ShortArrayCountsBitsBeyondItsSizeAsAbsent)
{
    // Size 66 ends at index 65, so 65 is the last bit that can be present and 66 the first beyond
    // the end. Has must check both ends before it reads, as the call with -1 shows.
    const CBitArray shortBits = Bits({18, 65}, 66);
    MenuTrimFacts facts;
    facts.capabilities = &shortBits;
    EXPECT_TRUE(facts.Has(65));
    EXPECT_FALSE(facts.Has(66));
    EXPECT_FALSE(facts.Has(100));
    EXPECT_FALSE(facts.Has(-1));
}

TEST(MenuTrim, SeparatorPruning)
{
    using K = MenuItem::Kind;
    constexpr MenuItem sep{K::Separator, 0, "", {}};
    const auto cmd = [](int id) { return MenuItem{K::Command, id, "x", {}}; };
    struct Case {
        const char* name;
        std::vector<MenuItem> items;
        std::vector<int> deleted;
        std::string expected;
    };
    // Deleting 2 from "1 - 2 - 3" leaves two neighbouring separators, which become one. A run at
    // the end vanishes whole, while a run at the start keeps one. When nothing but separators is
    // left, the end rule wins and the menu becomes empty.
    const Case cases[] = {
        {"neighbours collapse", {cmd(1), sep, cmd(2), sep, cmd(3)}, {2}, "1 - 3 "},
        {"trailing run disappears", {cmd(1), sep, cmd(2), sep, sep, cmd(3)}, {2, 3}, "1 "},
        {"leading separator stays", {sep, cmd(1), cmd(2)}, {}, "- 1 2 "},
        {"leading run keeps one", {sep, sep, cmd(1)}, {}, "- 1 "},
        {"only separators left", {sep, cmd(1), sep}, {1}, ""},
        {"nothing to prune", {cmd(1), sep, cmd(2)}, {}, "1 - 2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The span only points at the case's items, and bar and root are views in the same way, so
        // all of them have to stay alive while the model is built.
        const MenuItem inner{K::SubMenu, -1, "Sub", std::span<const MenuItem>(c.items)};
        const MenuItem bar[] = {inner};
        const MenuItem root{K::SubMenu, -1, "", bar};
        MenuModel menu(root);
        // Deleting has to come first: pruned earlier, the separators would still have a command
        // between them and none would be dropped.
        DeleteMenuCommands(menu, c.deleted);
        PruneMenuSeparators(menu);
        EXPECT_EQ(Layout(menu), "[" + c.expected + "] ");
    }
}

TEST(MenuTrim, RealMenuEndsWithoutDanglingSeparators)
{
    MenuTrimFacts facts; // no capabilities: the most is removed
    MenuModel menu(MainMenuTable());
    TrimMenu(menu, facts);
    // The Status menu loses its links and LUMO entries; its separators stay single.
    const std::string text = Layout(menu);
    // Layout ends each entry with a space, so "- -" can only be two neighbouring separators and "-
    // ]" only one that closes a sub-menu.
    EXPECT_EQ(text.find("- -"), std::string::npos) << text;
    EXPECT_EQ(text.find("- ]"), std::string::npos) << text;
}
