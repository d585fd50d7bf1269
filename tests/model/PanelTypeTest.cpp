/*
 * Checks the panel type table and the selection built on it. Rows are addressed by index while
 * panels carry a code, and the two differ, so the helpers translate found rows into codes before
 * comparing. The first tests cover lookup by row and by code, the masked search for the next row,
 * and the alpha length of a type. The chain tests then go through OfferedPanelTypeRows, which
 * lists the rows allowed at a position given the row before it, and ChoosePanelTypeRow, which
 * picks one of them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/PanelTypeTable.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"

namespace {

// Row index to code. An index outside the table, including the -1 of a failed search, gives -1, so
// a test can expect "none" as a plain number.
int CodeOfRow(int row)
{
    const PanelTypeRow* r = GetPanelTypeRow(row);
    return r ? r->code : -1;
}

// Keeps the order of the rows, which the chain tests compare as well.
std::vector<int> Codes(const std::vector<int>& rows)
{
    std::vector<int> codes;
    for (int row : rows)
        codes.push_back(CodeOfRow(row));
    return codes;
}

bool Has(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Holds a copy of the program-wide alpha preferences and writes it back on destruction, so a test
// that changes them can't affect later ones, even if it returns early.
class AlphaPrefsGuard {
public:
    AlphaPrefsGuard() : m_saved(CurrentAlphaPreferences()) {}
    ~AlphaPrefsGuard() { CurrentAlphaPreferences() = m_saved; }

private:
    AlphaPreferences m_saved;
};

} // namespace

TEST(PanelTypeTable, Shape)
{
    EXPECT_EQ(GetPanelTypeRow(-1), nullptr);
    EXPECT_EQ(GetPanelTypeRow(kPanelTypeRows), nullptr);
    EXPECT_STREQ(GetPanelTypeRow(0)->name, "Unknown");
    EXPECT_STREQ(GetPanelTypeRow(101)->name, "HKOR832-20R (upper row)");
    // Every code names one row (the HNQ-20 has two rows, under two codes).
    std::set<int> codes;
    for (int row = 0; row < kPanelTypeRows; ++row) {
        const PanelTypeRow* r = GetPanelTypeRow(row);
        // insert reports false for a code already in the set, which catches two rows sharing one
        // code.
        EXPECT_TRUE(codes.insert(r->code).second) << "row " << row;
        EXPECT_EQ(r->reserved, 0u);
    }
}

TEST(PanelTypeTable, FindPanelTypeIndex)
{
    struct Case { int code; int row; };
    // Code and row are unrelated numbers: code 17 sits in row 1, code 1 in row 27. Codes without a
    // row, such as 51 and 109, give -1.
    const Case cases[] = {{0, 0}, {17, 1}, {1, 27}, {108, 57}, {65, 67}, {99, 101}, {51, -1}, {109, -1}, {-1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FindPanelTypeIndex(c.code), c.row);
    }
}

TEST(PanelTypeTable, FindNextPanelTypeRow)
{
    struct Case {
        const char* name;
        int start;
        uint32_t required, low, high, excluded;
        int code; // of the row found, -1 for none
    };
    // The search begins at the row after start: from -1 the first main panel is code 0 in row 0,
    // from 0 it is code 17 in row 1. A row needs the required flag, a bit shared with low or high,
    // and none of the excluded flags; with low and high both 0 nothing matches.
    const Case cases[] = {
        {"expansion after bit 23", -1, 0x02, 1u << 23, 0, 0x100, 65},
        {"after a bit in the high half", -1, 0x02, 0, 1u << 31, 0x100, 1},
        {"the first main panel", -1, 0x01, ~0u, ~0u, 0, 0},
        {"search starts after start", 0, 0x01, ~0u, ~0u, 0, 17},
        {"trunk ports excluded", 27, 0x01, ~0u, ~0u, 0x04, 45},
        {"the K series only when not excluded", -1, 0x02, 1u << 22, 0, 0, 53},
        {"the K series excluded", -1, 0x02, 1u << 22, 0, 0x100, -1},
        {"past the end", 101, 0x01, ~0u, ~0u, 0, -1},
        {"no attach bit", -1, 0x01, 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeOfRow(FindNextPanelTypeRow(c.start, c.required, c.low, c.high, c.excluded)), c.code);
    }
}

TEST(PanelTypeTable, AlphaLength)
{
    AlphaPrefsGuard guard;
    // The preferred size of 8 differs from the 6 of both intercoms, so the result shows which one
    // was used: capability 57 off gives the intercom's 6, on gives the preferred 8.
    CurrentAlphaPreferences().PreferredAlphaSize = 8;
    CIntercom single;
    single.alphaSize = 6;
    single.SetCapability(57, false);
    CIntercom multi;
    multi.alphaSize = 6;
    multi.SetCapability(57, true);
    struct Case { int code; int length; }; // 0: the alpha size in use
    const Case cases[] = {
        {31, 6}, {34, 6}, {41, 6}, {42, 6}, {68, 6}, {83, 6}, {92, 6}, {107, 6},
        {35, 8}, {38, 8}, {43, 8}, {44, 8}, {52, 8}, {55, 8}, {72, 8}, {87, 8}, {99, 8},
        {64, 4}, {6, 4}, {17, 4}, {39, 4}, {40, 4}, {49, 4}, {50, 4}, {57, 4}, {100, 4},
        {30, 0}, {0, 0}, {5, 0}, {45, 0}, {48, 0}, {51, 0}, {56, 0}, {58, 0}, {63, 0}, {108, 0}, {-3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A type with a fixed length gives the same answer for both intercoms. Code 31 gives 6 and
        // 6, while code 30 gives 6 and 8. Unknown codes such as 51 and -3 also follow the size in
        // use.
        EXPECT_EQ(GetPanelTypeAlphaLength(c.code, single), c.length ? c.length : 6);
        EXPECT_EQ(GetPanelTypeAlphaLength(c.code, multi), c.length ? c.length : 8);
    }
}

TEST(PanelTypeChain, MainPanelChoices)
{
    CIntercom icom;
    icom.alphaSize = 4;
    icom.SetCapability(57, false);
    // Position 0 is the main panel, so there is no row before it and -1 is passed.
    const std::vector<int> plain = Codes(OfferedPanelTypeRows(0, -1, false, icom));
    EXPECT_TRUE(Has(plain, 0));
    EXPECT_TRUE(Has(plain, 17)) << "NQ-12 shows 4-character alphas";
    EXPECT_TRUE(Has(plain, 4)) << "BHV-951 shows no alphas of a size";
    EXPECT_FALSE(Has(plain, 35)) << "8-character panel on a 4-character intercom";
    EXPECT_FALSE(Has(plain, 31)) << "6-character panel";
    EXPECT_FALSE(Has(plain, 3)) << "trunk port";
    EXPECT_FALSE(Has(plain, 52)) << "K series";
    EXPECT_FALSE(Has(plain, 7)) << "an upper row is no main panel";

    // The third argument admits trunk ports, which the list above leaves out.
    EXPECT_TRUE(Has(Codes(OfferedPanelTypeRows(0, -1, true, icom)), 3));
    icom.alphaSize = 8;
    const std::vector<int> eight = Codes(OfferedPanelTypeRows(0, -1, false, icom));
    EXPECT_TRUE(Has(eight, 35));
    // The sizes must match, not merely fit: a 4-character panel drops out once the intercom uses
    // 8.
    EXPECT_FALSE(Has(eight, 17));
    // Any other length is used as 4: the 6- and 8-character panels stay out.
    icom.alphaSize = 5;
    const std::vector<int> odd = Codes(OfferedPanelTypeRows(0, -1, false, icom));
    EXPECT_TRUE(Has(odd, 17));
    EXPECT_FALSE(Has(odd, 35));
    EXPECT_FALSE(Has(odd, 31));
    icom.SetCapability(57, true);
    // The alpha size is still 5 here. With capability 57 on, it no longer filters, and panels of
    // 4, 6 and 8 characters are offered together.
    const std::vector<int> any = Codes(OfferedPanelTypeRows(0, -1, false, icom));
    EXPECT_TRUE(Has(any, 35));
    EXPECT_TRUE(Has(any, 31));
    EXPECT_TRUE(Has(any, 17));
}

// The second argument is a row index, not a code, hence the FindPanelTypeIndex around each code.
// Which rows may follow depends on the attach bit that the row before offers.
TEST(PanelTypeChain, ExpansionsFollowTheRowBefore)
{
    CIntercom icom;
    icom.alphaSize = 4;
    icom.SetCapability(57, false);
    // NQ-32 offers bit 5: only its upper row may follow.
    const std::vector<int> afterNq32 = OfferedPanelTypeRows(1, FindPanelTypeIndex(6), false, icom);
    EXPECT_EQ(Codes(afterNq32), (std::vector<int>{7}));
    EXPECT_EQ(CodeOfRow(ChoosePanelTypeRow(afterNq32, 0)), 7) << "no None offered: the first row";
    // Its upper row offers bit 6: "None" or the HNQ-32.
    EXPECT_EQ(Codes(OfferedPanelTypeRows(2, FindPanelTypeIndex(7), false, icom)), (std::vector<int>{1, 8}));

    // BHV-951 ends the chain: only "None" follows.
    const std::vector<int> afterBhv = OfferedPanelTypeRows(1, FindPanelTypeIndex(4), false, icom);
    EXPECT_EQ(Codes(afterBhv), (std::vector<int>{1}));
    // Code 8 isn't among the offered rows, so the choice falls to "None", code 1.
    EXPECT_EQ(CodeOfRow(ChoosePanelTypeRow(afterBhv, 8)), 1);

    // NQ-12 offers bit 9: the HNQ-20 and HNQ-12 expansions and "None".
    const std::vector<int> afterNq12 = OfferedPanelTypeRows(1, FindPanelTypeIndex(17), false, icom);
    // The rows come in table order, not code order, so 19 stands before 18.
    EXPECT_EQ(Codes(afterNq12), (std::vector<int>{1, 19, 18}));
    EXPECT_EQ(CodeOfRow(ChoosePanelTypeRow(afterNq12, 18)), 18) << "the current code when offered";
    EXPECT_EQ(CodeOfRow(ChoosePanelTypeRow(afterNq12, 40)), 1);

    // Beyond position 0 a row before is required; without it the list is empty, and choosing from
    // an empty list gives -1.
    EXPECT_TRUE(OfferedPanelTypeRows(1, -1, false, icom).empty()) << "no row before";
    EXPECT_EQ(ChoosePanelTypeRow({}, 1), -1);
}

TEST(PanelTypeChain, FallsBackToTheSecondNone)
{
    // Behind a K-series panel only the K-series "None" (code 108) follows;
    // with the K series not excluded the choice falls back to it.
    const int row = FindNextPanelTypeRow(-1, 0x02, 1u << 22, 0, 0x04);
    std::vector<int> offered;
    // Each hit becomes the next start, so the loop visits the matching rows in order and ends at
    // -1.
    for (int r = row; r >= 0; r = FindNextPanelTypeRow(r, 0x02, 1u << 22, 0, 0x04))
        offered.push_back(r);
    EXPECT_EQ(Codes(offered), (std::vector<int>{53, 54, 108}));
    // Neither the current code 5 nor "None" code 1 is offered. Code 108 wins over 53, although 53
    // comes first: the first row is taken only when no "None" is in the list.
    EXPECT_EQ(CodeOfRow(ChoosePanelTypeRow(offered, 5)), 108);
}
