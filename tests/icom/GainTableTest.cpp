// The crosspoint gain table: default levels, level texts, the table the
// intercom reports and what it leaves in the intercom profile's settings.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "icom/SystemAlpha.h"
#include "platform/Registry.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"
#include "platform/Profile.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kSection = std::string(kProfileRoot) + "\\Intercoms\\Studio\\gains\\GainTable";

std::string Name(const char* what, int position)
{
    char name[32];
    std::snprintf(name, sizeof name, "Index%03d%s", position, what);
    return name;
}

// Settings in a file of a private folder, the profile "Studio" current, and
// the program's table and description put back afterwards.
class GainTable : public ::testing::Test {
protected:
    GainTable()
        : m_intercomName(CurrentIntercomName()), m_table(CXptGainTable::Current()), m_icom(CIntercom::Current())
    {
        OpenSettings();
        SetCurrentIntercom("Studio");
    }
    ~GainTable() override
    {
        SetProfileRegistry(nullptr);
        SetCurrentIntercom(m_intercomName);
        CXptGainTable::Current() = m_table;
        CIntercom::Current() = m_icom;
    }

    // Reads the settings file again, as the next run of the program would.
    void OpenSettings()
    {
        SetProfileRegistry(nullptr);
        m_registry = std::make_unique<Registry>(m_dir.File("settings.reg"));
        SetProfileRegistry(m_registry.get());
    }
    Registry& Reg() { return *m_registry; }
    std::optional<int32_t> StoredValue(int position) { return Reg().GetInt(kSection, Name("MixerValue", position)); }
    std::optional<std::string> StoredAlpha(int position)
    {
        return Reg().GetString(kSection, Name("GainAlpha", position));
    }

    // The table of the program, freshly loaded from the settings.
    static CXptGainTable& Loaded()
    {
        CXptGainTable& table = CXptGainTable::Current();
        table = CXptGainTable();
        table.LoadGainTableFromRegistry();
        return table;
    }

private:
    TempDir m_dir;
    std::unique_ptr<Registry> m_registry;
    std::string m_intercomName;
    CXptGainTable m_table;
    CIntercom m_icom;
};

// A reply payload: count, then six bytes per level.
Bytes Reply(const std::vector<std::pair<uint16_t, std::string>>& levels)
{
    Bytes r{uint8_t(levels.size() >> 8), uint8_t(levels.size())};
    for (const auto& [value, alpha] : levels) {
        r.push_back(uint8_t(value >> 8));
        r.push_back(uint8_t(value));
        for (int i = 0; i < 4; ++i)
            r.push_back(uint8_t(alpha[size_t(i)]));
    }
    return r;
}

// Everything a table shows.
std::string Describe(const CXptGainTable& table)
{
    std::string s = std::to_string(table.unityIndex) + "/" + std::to_string(table.muteIndex) + ":";
    for (const CXptGain& e : table.entries)
        s += std::to_string(e.index) + "," + std::to_string(e.mixerValue) + "," + e.Alpha4().RawBytes() + "," +
             e.LevelText().RawBytes() + ";";
    return s;
}

TEST_F(GainTable, EmptyProfileGivesTheDefaultLevels)
{
    const CXptGainTable& table = Loaded();
    EXPECT_EQ(table.CountUsedEntries(), 28);
    EXPECT_EQ(table.unityIndex, 6);
    EXPECT_EQ(table.muteIndex, 27);
    EXPECT_EQ(table.entries[0].Alpha4(), "+6dB");
    EXPECT_EQ(table.entries[0].LevelText(), "+6.0 dB ");
    EXPECT_EQ(table.entries[6].LevelText(), "+0.0 dB ");
    // The text follows the mixer value, not the stored alpha.
    EXPECT_EQ(table.entries[26].Alpha4(), "-80d");
    EXPECT_EQ(table.entries[26].LevelText(), "-72.2 dB");
    EXPECT_FALSE(table.entries[28].IsUsed());
    EXPECT_FALSE(Reg().KeyExists(kSection)) << "loading writes nothing";

    CSystemAlpha mute;
    table.GetGainAlpha(27, mute);
    EXPECT_EQ(mute.GetText(4, 0), "-99d");
    EXPECT_EQ(mute.GetText(8, 0), "Mute    ");

    CSystemAlpha untouched;
    untouched.SetText("KEEP", 4, 0, 0);
    table.GetGainAlpha(40, untouched);
    EXPECT_EQ(untouched.GetText(4, 0), "KEEP");
    // An index beyond the table whose low byte is the mute level.
    table.GetGainAlpha(256 + 27, untouched);
    EXPECT_EQ(untouched.GetText(4, 0), "Mute");
    EXPECT_EQ(untouched.GetText(8, 0), "Mute    ");
}

// A profile without the section takes every default without looking each
// entry up: the same table as a section that holds no entries, over
// whatever table was loaded before.
TEST_F(GainTable, EmptySectionLoadsAsNoSection)
{
    const std::string none = Describe(Loaded());
    CXptGainTable& table = CXptGainTable::Current();
    ASSERT_EQ(table.DecodeReply(Reply({{100, "ABCD"}, {4096, "UNIT"}}), CIntercom::Current()), 1);
    Reg().DeleteKey(kSection);
    table.LoadGainTableFromRegistry();
    EXPECT_EQ(Describe(table), none);
    Reg().CreateKey(kSection);
    EXPECT_EQ(Describe(Loaded()), none);
}

TEST_F(GainTable, LevelTexts)
{
    struct Case { uint16_t value; const char* text; };
    const Case cases[] = {
        {4096, "+0.0 dB "}, {8172, "+6.0 dB "}, {1, "-72.2 dB"}, {0, "Mute    "},
        {65534, "+24.1 dB"}, {4095, "-0.0 dB "}, {2052, "-6.0 dB "}, {1295, "-10.0 dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CXptGain gain;
        gain.mixerValue = c.value;
        gain.UpdateLevelText();
        EXPECT_EQ(gain.LevelText(), c.text);
        EXPECT_FALSE(gain.alpha.IsTextChanged(8, 0));
    }
}

TEST_F(GainTable, StoredEntries)
{
    Reg().SetInt(kSection, "Index003MixerValue", 65535); // absent although it has a default
    Reg().SetInt(kSection, "Index040MixerValue", 4096);  // a second unity level: the last wins
    Reg().SetString(kSection, "Index040GainAlpha", "unity level");
    Reg().SetInt(kSection, "Index050MixerValue", 0); // and a second mute level
    CXptGainTable& table = Loaded();
    EXPECT_FALSE(table.entries[3].IsUsed());
    EXPECT_EQ(table.entries[40].Alpha4(), "unit");
    EXPECT_EQ(table.unityIndex, 40);
    EXPECT_EQ(table.muteIndex, 50);
    EXPECT_EQ(table.CountUsedEntries(), 29);

    // A profile without a unity or mute level keeps no index of the table
    // loaded before.
    Reg().SetInt(kSection, "Index006MixerValue", 65535);
    Reg().SetInt(kSection, "Index027MixerValue", 65535);
    Reg().DeleteValue(kSection, "Index040MixerValue");
    Reg().DeleteValue(kSection, "Index050MixerValue");
    table.LoadGainTableFromRegistry();
    EXPECT_EQ(table.unityIndex, CXptGainTable::kNoIndex);
    EXPECT_EQ(table.muteIndex, CXptGainTable::kNoIndex);

    // Without a mute level no index reads "Mute", not even 255.
    CSystemAlpha out;
    out.SetText("KEEP", 4, 0, 0);
    table.GetGainAlpha(255, out);
    table.GetGainAlpha(-1, out);
    EXPECT_EQ(out.GetText(4, 0), "KEEP");
}

TEST_F(GainTable, TwoEntryReply)
{
    CIntercom::Current().maxCrosspointLevel = 255;
    CIntercom::Current().minCrosspointLevel = 5;
    CXptGainTable& table = Loaded();
    const Bytes reply{0x00, 0x02, 0x10, 0x00, 0x20, 0x30, 0x64, 0x42, 0x00, 0x00, 0x2D, 0x39, 0x39, 0x64};
    ASSERT_EQ(table.DecodeReply(reply, CIntercom::Current()), 1);
    EXPECT_EQ(table.CountUsedEntries(), 2);
    EXPECT_EQ(table.entries[0].mixerValue, 4096);
    EXPECT_EQ(table.entries[0].Alpha4(), " 0dB");
    EXPECT_EQ(table.entries[0].LevelText(), "+0.0 dB ");
    EXPECT_EQ(table.entries[1].Alpha4(), "-99d");
    EXPECT_EQ(table.entries[1].LevelText(), "Mute    ");
    EXPECT_EQ(table.unityIndex, 0);
    EXPECT_EQ(table.muteIndex, 1);
    EXPECT_EQ(table.IsModified(0), 0) << "a reply is the intercom's own table";

    // The crosspoint range is kept inside the two levels.
    EXPECT_EQ(CIntercom::Current().maxCrosspointLevel, 1);
    EXPECT_EQ(CIntercom::Current().minCrosspointLevel, 0);

    // The next run starts with the two levels and no default level.
    OpenSettings();
    const CXptGainTable& next = Loaded();
    EXPECT_EQ(next.CountUsedEntries(), 2);
    EXPECT_EQ(next.entries[1].Alpha4(), "-99d");
    EXPECT_EQ(next.unityIndex, 0);
    EXPECT_EQ(next.muteIndex, 1);
}

TEST_F(GainTable, CrosspointRangeFollowsTheReceivedTable)
{
    struct Case {
        const char* name;
        int levels;
        int unity; // -1: no unity level
        uint8_t max, min;
        uint8_t wantMax, wantMin;
    };
    const Case cases[] = {
        {"an end beyond the table comes down to its last level", 10, 2, 200, 1, 9, 1},
        {"an end below unity goes up to it, a start above comes down", 10, 2, 1, 5, 2, 2},
        {"without a unity level the end goes up to 255", 10, -1, 4, 5, 255, 5},
        {"a full table keeps an end of 255", 256, 100, 255, 0, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<uint16_t, std::string>> levels;
        for (int i = 0; i < c.levels; ++i)
            levels.push_back({uint16_t(i == c.unity ? 4096 : 9000 - i), "R   "});
        CIntercom::Current().maxCrosspointLevel = c.max;
        CIntercom::Current().minCrosspointLevel = c.min;
        ASSERT_EQ(Loaded().DecodeReply(Reply(levels), CIntercom::Current()), 1);
        EXPECT_EQ(CIntercom::Current().maxCrosspointLevel, c.wantMax);
        EXPECT_EQ(CIntercom::Current().minCrosspointLevel, c.wantMin);
    }
}

TEST_F(GainTable, ReceivedTableReplacesTheSettings)
{
    CXptGainTable& table = Loaded();
    // Levels 10 to 19 of a louder table: no unity, no mute level.
    std::vector<std::pair<uint16_t, std::string>> levels;
    for (int i = 0; i < 10; ++i)
        levels.push_back({uint16_t(9000 - 100 * i), "L" + std::to_string(i) + "  "});
    Reg().SetInt(kSection, "Index100MixerValue", 77); // a stray level of an older table
    ASSERT_EQ(table.DecodeReply(Reply(levels), CIntercom::Current()), 1);
    EXPECT_EQ(table.CountUsedEntries(), 10);
    EXPECT_EQ(table.unityIndex, CXptGainTable::kNoIndex);
    EXPECT_EQ(table.muteIndex, CXptGainTable::kNoIndex);

    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(StoredValue(i), 9000 - 100 * i) << i;
        EXPECT_EQ(StoredAlpha(i), "L" + std::to_string(i) + "  ") << i;
    }
    // Positions that have a default level are stored as absent, the others
    // deleted: either way none of 10..255 is a level any more.
    for (int i = 10; i < CXptGainTable::kEntryCount; ++i) {
        SCOPED_TRACE(i);
        const std::optional<int32_t> absent =
            i < CXptGainTable::kDefaultLevelCount ? std::optional<int32_t>(65535) : std::nullopt;
        EXPECT_EQ(StoredValue(i), absent);
        EXPECT_FALSE(StoredAlpha(i).has_value());
    }

    // After a restart the table has the ten levels, not the default ones
    // padded behind them.
    OpenSettings();
    EXPECT_EQ(Loaded().CountUsedEntries(), 10);
}

TEST_F(GainTable, WithoutAMuteLevelTheMuteIndexReadsAsItsEntry)
{
    CXptGainTable& table = Loaded();
    std::vector<std::pair<uint16_t, std::string>> levels;
    for (int i = 0; i < 20; ++i)
        levels.push_back({uint16_t(5000 - i), "X   "});
    ASSERT_EQ(table.DecodeReply(Reply(levels), CIntercom::Current()), 1);
    CSystemAlpha out;
    out.SetText("KEEP", 4, 0, 0);
    table.GetGainAlpha(27, out);
    EXPECT_EQ(out.GetText(4, 0), "KEEP");
}

TEST_F(GainTable, FullTable)
{
    CIntercom::Current().maxCrosspointLevel = 255;
    CXptGainTable& table = Loaded();
    std::vector<std::pair<uint16_t, std::string>> levels;
    for (int i = 0; i < 256; ++i)
        levels.push_back({uint16_t(i == 100 ? 4096 : 8000 - i), "F   "});
    ASSERT_EQ(table.DecodeReply(Reply(levels), CIntercom::Current()), 1);
    EXPECT_EQ(table.CountUsedEntries(), 0) << "256 in eight bits";
    EXPECT_EQ(CIntercom::Current().maxCrosspointLevel, 255);
    EXPECT_EQ(table.unityIndex, 100);
}

TEST_F(GainTable, StrideFollowsTheAlphaSizeConfiguration)
{
    CIntercom icom;
    EXPECT_EQ(CXptGainTable::EntryStride(icom), 6);
    icom.SetCapability(53, true);
    icom.alphaSize = 8;
    EXPECT_EQ(CXptGainTable::EntryStride(icom), 10);
    icom.SetCapability(57, true);
    EXPECT_EQ(CXptGainTable::EntryStride(icom), 6);
    icom.SetCapability(57, false);

    // Ten bytes per entry: the bytes after the first four alpha characters
    // are passed over.
    const Bytes reply{0x00, 0x02, 0x10, 0x00, ' ', '0', 'd', 'B', 'x', 'x', 'x', 'x',
                      0x00, 0x00, 'M', 'u', 't', 'e', 'y', 'y', 'y', 'y'};
    CXptGainTable& table = Loaded();
    ASSERT_EQ(table.DecodeReply(reply, icom), 1);
    EXPECT_EQ(table.CountUsedEntries(), 2);
    EXPECT_EQ(table.entries[1].Alpha4(), "Mute");
    EXPECT_EQ(table.muteIndex, 1);
}

TEST_F(GainTable, RefusedRepliesChangeNeitherTableNorSettings)
{
    CXptGainTable& table = Loaded();
    table.SaveToRegistry();
    CIntercom wide;
    wide.SetCapability(53, true);
    wide.alphaSize = 8;
    const Bytes two = Reply({{4096, " 0dB"}, {0, "Mute"}});
    struct Case { const char* name; Bytes payload; const CIntercom* icom; int result; };
    const CIntercom plain;
    Bytes huge = Reply({{4096, " 0dB"}});
    huge[0] = 0x01; // 257 entries
    huge[1] = 0x01;
    const Case cases[] = {
        {"empty payload", {}, &plain, kDecodeShortRecord},
        {"one byte", {0x00}, &plain, kDecodeShortRecord},
        {"count 0", {0x00, 0x00}, &plain, 0},
        {"count above 256", huge, &plain, 0},
        {"entries beyond the payload", Bytes(two.begin(), two.end() - 1), &plain, kDecodeShortRecord},
        {"count larger than the entries sent", {0x00, 0x03, 0x10, 0x00, 'a', 'b', 'c', 'd'}, &plain,
         kDecodeShortRecord},
        {"entries of six bytes where ten are due", two, &wide, kDecodeShortRecord},
    };
    const std::string before = Describe(table);
    const std::string settings = Reg().Serialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.DecodeReply(c.payload, *c.icom), c.result);
        EXPECT_EQ(Describe(table), before);
        EXPECT_EQ(Reg().Serialize(), settings);
        EXPECT_EQ(table.IsModified(0), 0);
    }
    // A stride below one entry's six bytes is refused as well.
    EXPECT_EQ(table.Decode(two, 4, -1, 2, 0, 0, plain), 0);
    EXPECT_EQ(Describe(table), before);
}

TEST_F(GainTable, MarkModifiedOnRequest)
{
    CXptGainTable scratch;
    const Bytes entries{0x10, 0x00, ' ', '0', 'd', 'B'};
    EXPECT_EQ(scratch.Decode(entries, 6, -1, 1, 0, 1, CIntercom::Current()), 1);
    EXPECT_NE(scratch.IsModified(0), 0);
    EXPECT_FALSE(Reg().KeyExists(kSection)) << "only the program's own table goes to the settings";
}

TEST_F(GainTable, RandomRepliesStayInsideTheirBytes)
{
    std::mt19937 random(96);
    CIntercom wide;
    wide.SetCapability(53, true);
    wide.alphaSize = 6;
    const CIntercom plain;
    CXptGainTable loaded;
    loaded.LoadGainTableFromRegistry();
    const std::string before = Describe(loaded);
    for (int round = 0; round < 3000; ++round) {
        CXptGainTable table = loaded; // a scratch table: nothing reaches the settings
        Bytes payload(random() % 40);
        for (uint8_t& b : payload)
            b = uint8_t(random());
        if (payload.size() >= 2 && round % 2)
            payload[0] = 0; // small counts more often
        const int result = table.DecodeReply(payload, round % 3 ? plain : wide);
        if (result != 1) {
            EXPECT_EQ(Describe(table), before) << "round " << round;
        }
    }
}

} // namespace
