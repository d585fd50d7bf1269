// The alphas view's columns by kind and display conditions, and how texts
// from outside are made safe for rows and menus.

#include <gtest/gtest.h>

#include "model/DocViewSupport.h"
#include "resources/AlphaDisplay.h"

TEST(AlphaViewColumns, ByKindAndDisplay)
{
    AlphaDisplay richest;
    richest.inputAlphas = richest.lookupNames = richest.aliases = richest.allAliasSizes = richest.allSizes = true;
    AlphaDisplay plain;
    AlphaDisplay aliasOneSize;
    aliasOneSize.aliases = true;
    aliasOneSize.inputAlphas = true;

    struct Case {
        const char* name;
        int kind;
        AlphaDisplay display;
        std::vector<uint32_t> roles;
    };
    // Roles are compared in column order. Every row starts with 0x802, and 0x400 comes last except
    // for kind 40, which lacks it. With all sizes, 0x20A gives way to the three columns 0x22A,
    // 0x24A and 0x28A; kind 2 keeps these and the three alias columns but drops 0x229, 0x249,
    // 0x289 and 0x22C.
    const Case cases[] = {
        {"richest port view", 0, richest,
         {0x802, 0x22A, 0x24A, 0x28A, 0x229, 0x249, 0x289, 0x22C, 0x232, 0x252, 0x292, 0x400}},
        {"IFBs in every size: no input or lookup", 2, richest, {0x802, 0x22A, 0x24A, 0x28A, 0x232, 0x252, 0x292, 0x400}},
        {"ports, one size, input and alias", 0, aliasOneSize, {0x802, 0x20A, 0x209, 0x212, 0x400}},
        {"assignment groups: no alias", 13, aliasOneSize, {0x802, 0x20A, 0x400}},
        {"plain party lines", 1, plain, {0x802, 0x20A, 0x400}},
        {"I/O cards: description only", 59, richest, {0x802, 0x400}},
        {"GPI inputs: description only", 33, richest, {0x802, 0x400}},
        {"a kind without alphas or descriptions", 40, richest, {0x802}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> roles;
        for (const AlphaColumn& column : AlphaViewColumns(c.kind, c.display))
            roles.push_back(column.role);
        EXPECT_EQ(roles, c.roles);
    }
}

TEST(AlphaViewColumns, RoleWordsNameSizeSetAndVariant)
{
    struct Case {
        uint32_t role;
        int size, set, variant;
    };
    // In these words the bits 0x20, 0x40 and 0x80 go with sizes 4, 6 and 8, none of them gives
    // size 0, and 0x10 gives set 1. So 0x252 is size 6 in set 1.
    const Case cases[] = {{0x22A, 4, 0, 0}, {0x289, 8, 0, 1}, {0x22C, 4, 0, 2},
                          {0x252, 6, 1, 0}, {0x212, 0, 1, 0}, {0x20A, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(AlphaRole::SizeOf(c.role), c.size);
        EXPECT_EQ(AlphaRole::SetOf(c.role), c.set);
        EXPECT_EQ(AlphaRole::VariantOf(c.role), c.variant);
    }
    EXPECT_EQ(AlphaViewTitleId(59), 5464);
    EXPECT_EQ(AlphaViewTitleId(7), 4034);
}

TEST(ShownTexts, ControlCharactersAndAmpersands)
{
    // The literal is split after \x04 because a hex escape takes every hex digit that follows, and
    // would swallow the C.
    EXPECT_EQ(DisplaySafeText(std::string("A\tB\x04" "C\x7F", 6)), "A?B?C?");
    EXPECT_EQ(DisplaySafeText("R&D 1"), "R&D 1");
    // Each ampersand is doubled, the last one too, so that a menu shows it instead of underlining
    // the next letter.
    EXPECT_EQ(EscapeAmpersands("R&D&"), "R&&D&&");
}
