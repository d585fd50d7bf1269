/*
 * Checks how the gain table is filled from registry values on top of built-in default levels, how
 * it is written back, and how an intercom's crosspoint range follows it. Stored values replace
 * defaults position by position, 65535 marks a position as absent, and a load points the unity and
 * mute indexes at entries holding 4096 and 0. Saving works on the shared table behind
 * CXptGainTable::Current(), so the last test fills that table before calling
 * SaveGainTableAndClampRange().
 */
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "icom/XptGainTable.h"

using XptGainTable = SetupFixture;

namespace {
const std::string kTable = "gains\\GainTable";
}

TEST_F(XptGainTable, EmptySettingsGiveTheDefaultLevels)
{
    CXptGainTable table;
    table.LoadGainTableFromRegistry();
    EXPECT_EQ(table.CountUsedEntries(), 28);
    EXPECT_EQ(table.unityIndex, 6);
    EXPECT_EQ(table.muteIndex, 27);
    EXPECT_EQ(table.entries[0].mixerValue, 8172);
    EXPECT_EQ(table.entries[0].Alpha4(), "+6dB");
    EXPECT_EQ(table.entries[26].mixerValue, 1);
    EXPECT_EQ(table.entries[26].Alpha4(), "-80d");
    EXPECT_EQ(table.entries[27].index, 27);
    EXPECT_FALSE(table.entries[28].IsUsed());
    // Loading writes nothing.
    EXPECT_FALSE(Reg().KeyExists(Path(kTable)));
}

TEST_F(XptGainTable, StoredEntries)
{
    SetInt(kTable, "Index003MixerValue", 65535); // absent although it has a default
    SetInt(kTable, "Index040MixerValue", 4096);  // a second unity level: the last wins
    SetString(kTable, "Index040GainAlpha", "unity level");
    SetInt(kTable, "Index050MixerValue", 0);
    CXptGainTable table;
    table.LoadGainTableFromRegistry();
    EXPECT_FALSE(table.entries[3].IsUsed());
    EXPECT_EQ(table.entries[40].Alpha4(), "unit");
    EXPECT_EQ(table.unityIndex, 40);
    EXPECT_EQ(table.muteIndex, 50);
    // The 28 defaults lose position 3 and gain positions 40 and 50: 28 - 1 + 2 = 29. Gaps between
    // used entries don't end the count.
    EXPECT_EQ(table.CountUsedEntries(), 29);

    // Without such entries the indexes name no entry, whatever they held.
    CXptGainTable kept;
    kept.unityIndex = 9;
    // Starting at 10 keeps the number at three digits behind "Index0", so this covers Index010 to
    // Index037.
    for (int i = 0; i < 28; ++i)
        SetInt(kTable, ("Index0" + std::to_string(10 + i) + "MixerValue").c_str(), 65535);
    SetInt(kTable, "Index006MixerValue", 65535);
    SetInt(kTable, "Index027MixerValue", 65535);
    // Positions 40 and 50 have no default level, so deleting their values is enough. Position 6
    // does have one and needs an explicit 65535.
    Reg().DeleteValue(Path(kTable), "Index040MixerValue");
    Reg().DeleteValue(Path(kTable), "Index050MixerValue");
    kept.LoadGainTableFromRegistry();
    EXPECT_EQ(kept.unityIndex, CXptGainTable::kNoIndex);
    EXPECT_EQ(kept.muteIndex, CXptGainTable::kNoIndex);
}

TEST_F(XptGainTable, FullTableCountsZero)
{
    CXptGainTable table;
    // With an index in every position the count is 0, not kEntryCount, so a result of 0 doesn't
    // prove that the table is empty.
    for (int i = 0; i < CXptGainTable::kEntryCount; ++i)
        table.entries[size_t(i)].index = i;
    EXPECT_EQ(table.CountUsedEntries(), 0);
}

TEST_F(XptGainTable, SaveAndClampTheCrosspointRange)
{
    // A table of 10 levels from the intercom, unity at 2, no mute level.
    CXptGainTable& table = CXptGainTable::Current();
    // The shared table may still hold entries from earlier use, so it is reset before it is
    // filled.
    table = CXptGainTable();
    for (int i = 0; i < 10; ++i) {
        CXptGain& entry = table.entries[size_t(i)];
        entry.mixerValue = uint16_t(i == 2 ? 4096 : 5000 - i);
        entry.index = i;
        entry.alpha.SetText("L" + std::to_string(i) + "  ", 4, 0, 0);
    }
    table.unityIndex = 2;
    // A leftover value beyond the ten levels. Position 20 has a default, so merely deleting this
    // value on save would bring the default back at the next load; 65535 prevents that.
    SetInt(kTable, "Index020MixerValue", 77);

    CIntercom icom;
    icom.maxCrosspointLevel = 255;
    icom.minCrosspointLevel = 5;
    icom.SaveGainTableAndClampRange();
    // Ten levels end at index 9, so 255 comes down to 9. The minimum becomes the unity index 2,
    // although 5 already lay between 2 and 9.
    EXPECT_EQ(icom.maxCrosspointLevel, 9);
    EXPECT_EQ(icom.minCrosspointLevel, 2);
    EXPECT_EQ(Reg().GetInt(Path(kTable), "Index002MixerValue"), 4096);
    EXPECT_EQ(Reg().GetString(Path(kTable), "Index009GainAlpha"), "L9  ");
    // An empty position with a default level is stored as absent.
    EXPECT_EQ(Reg().GetInt(Path(kTable), "Index020MixerValue"), 65535);
    EXPECT_FALSE(Reg().GetValue(Path(kTable), "Index020GainAlpha").has_value());

    // Loaded back, the saved levels come first.
    CXptGainTable back;
    back.LoadGainTableFromRegistry();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(back.entries[size_t(i)].mixerValue, table.entries[size_t(i)].mixerValue) << i;
    EXPECT_EQ(back.unityIndex, 2);

    // A range end below unity is raised to it.
    icom.maxCrosspointLevel = 1;
    icom.SaveGainTableAndClampRange();
    EXPECT_EQ(icom.maxCrosspointLevel, 2);
}
