/*
 * Checks the rows that GainLevelComboRows and GainLevelListRows build from an intercom's level
 * ranges and a crosspoint gain table: how many there are, which level each checked row carries and
 * which row is selected. The fixture loads the current table and keeps a copy, and each test sets
 * the intercom's ranges before it asks for rows. Row data holds the level itself in the combo, and
 * the level plus a caller's base number in the list.
 */
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "setup/GainLevels.h"

namespace {

class GainLevels : public SetupFixture {
protected:
    GainLevels()
    {
        CXptGainTable::Current().LoadGainTableFromRegistry();
        table = CXptGainTable::Current();
    }
    CXptGainTable table;
    CIntercom icom;
};

TEST_F(GainLevels, ComboOffersTheCrosspointRangeAndSelectsUnity)
{
    icom.minCrosspointLevel = 0;
    icom.maxCrosspointLevel = 27;
    const GainLevelRows rows = GainLevelComboRows(icom, table);
    ASSERT_EQ(rows.rows.size(), 28u);
    ASSERT_NE(table.unityIndex, CXptGainTable::kNoIndex);
    EXPECT_EQ(rows.selected, table.unityIndex);
    EXPECT_EQ(rows.rows[27].text, "Mute    ");
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        EXPECT_EQ(rows.rows[i].data, int(i));
        EXPECT_EQ(rows.rows[i].text.size(), 8u);
    }
}

TEST_F(GainLevels, ComboSelectsTheFirstRowWhenUnityLiesOutside)
{
    // The range starts one level above unity, so no row carries unity and the selection falls back
    // to row 0.
    icom.minCrosspointLevel = uint8_t(table.unityIndex + 1);
    icom.maxCrosspointLevel = 27;
    const GainLevelRows rows = GainLevelComboRows(icom, table);
    EXPECT_EQ(rows.selected, 0);
    EXPECT_EQ(rows.rows.front().data, table.unityIndex + 1);
}

TEST_F(GainLevels, ListStartsAndEndsByGainType)
{
    icom.minCrosspointLevel = 2;
    icom.maxCrosspointLevel = 27;
    icom.minTrim = 152;
    icom.maxTrim = 160;
    icom.unityInputTrim = 155;
    struct Case { int type; int first; int last; bool text; int selectedLevel; };
    // The end levels leave out the base of 1000: type 36 runs over the trims, so its first row
    // must hold 1000 + 152 = 1152. Type 37 starts above unity, so -1 expects no selection.
    const Case cases[] = {
        {36, 152, 160, false, 155},
        {37, table.unityIndex + 1, 27, true, -1},
        {38, 2, 27, true, table.unityIndex},
        {39, 2, 27, true, table.unityIndex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const GainLevelRows rows = GainLevelListRows(c.type, 1000, icom, table);
        ASSERT_FALSE(rows.rows.empty());
        EXPECT_EQ(rows.rows.front().data, 1000 + c.first);
        EXPECT_EQ(rows.rows.back().data, 1000 + c.last);
        EXPECT_EQ(rows.rows.front().text.empty(), !c.text);
        if (c.selectedLevel < 0)
            EXPECT_EQ(rows.selected, -1);
        else {
            ASSERT_GE(rows.selected, 0);
            EXPECT_EQ(rows.rows[size_t(rows.selected)].data, 1000 + c.selectedLevel);
        }
    }
    EXPECT_TRUE(GainLevelListRows(40, 0, icom, table).rows.size() == 1u); // level 0 to range end 0
}

} // namespace
