/*
 * Loads and saves the crosspoint gain table, one pair of settings values per position: the mixer
 * value and its four-character alpha. Loading falls back to the built-in levels for the first
 * positions and to an absent marker beyond them, and notes where the unity and mute levels lie.
 * Saving deletes the pair of an unused position, so a later load sees it as not stored.
 */
#include "setup/XptGainTable.h"

#include <cstdio>

#include "shell/Profile.h"

namespace {

// The levels offered before an intercom has sent its own table.
struct DefaultLevel { uint16_t mixerValue; const char* alpha; };
// The place in this array is the position in the gain table, so the order matters: 4096 stands at
// position 6 and 0 at position 27, which become the unity and mute indexes when nothing is stored.
constexpr DefaultLevel kDefaultLevels[] = {
    {8172, "+6dB"}, {7283, "+5dB"}, {6491, "+4dB"}, {5785, "+3dB"}, {5156, "+2dB"}, {4595, "+1dB"},
    {4096, " 0dB"}, {3650, "-1dB"}, {3253, "-2dB"}, {2899, "-3dB"}, {2584, "-4dB"}, {2303, "-5dB"},
    {2052, "-6dB"}, {1829, "-7dB"}, {1630, "-8dB"}, {1453, "-9dB"}, {1295, "-10d"}, {1028, "-12d"},
    {728, "-15d"},  {515, "-18d"},  {365, "-21d"},  {258, "-24d"},  {129, "-30d"},  {65, "-36d"},
    {16, "-48d"},   {3, "-64d"},    {1, "-80d"},    {0, "-99d"},
};
constexpr int kDefaultLevelCount = int(sizeof kDefaultLevels / sizeof kDefaultLevels[0]);

std::string Section() { return IntercomSection("gains\\GainTable"); }

std::string ValueName(const char* format, int position)
{
    char name[32];
    std::snprintf(name, sizeof name, format, position);
    return name;
}

std::string MixerValueName(int position) { return ValueName("Index%03dMixerValue", position); }
std::string GainAlphaName(int position) { return ValueName("Index%03dGainAlpha", position); }

std::string FitAlpha(std::string text)
{
    // Cuts as well as pads: "-" becomes a dash and three blanks, and a longer stored text loses
    // its tail.
    text.resize(4, ' ');
    return text;
}

} // namespace

void CXptGain::LoadFromRegistry(int position)
{
    const bool hasDefault = position >= 0 && position < kDefaultLevelCount;
    // Position 28 and up default to -1, which the cast to uint16_t below turns into 65535, equal
    // to kAbsentValue. The entry then gets index -1 and counts as unused.
    const int32_t defaultValue = hasDefault ? kDefaultLevels[position].mixerValue : -1;
    const char* defaultAlpha = hasDefault ? kDefaultLevels[position].alpha : "-";
    const std::string section = Section();
    mixerValue = uint16_t(ReadProfileInt(section, MixerValueName(position), defaultValue));
    index = mixerValue == kAbsentValue ? -1 : position;
    alpha4 = FitAlpha(ReadProfileString(section, GainAlphaName(position), defaultAlpha));
}

void CXptGain::SaveToRegistry(int position) const
{
    const std::string section = Section();
    if (!IsUsed()) {
        DeleteProfileValue(section, MixerValueName(position));
        DeleteProfileValue(section, GainAlphaName(position));
        return;
    }
    WriteProfileInt(section, MixerValueName(position), mixerValue);
    WriteProfileString(section, GainAlphaName(position), alpha4.substr(0, 4));
}

CXptGainTable& CXptGainTable::Current()
{
    static CXptGainTable table;
    return table;
}

void CXptGainTable::LoadGainTableFromRegistry()
{
    // The indexes are not reset: without such an entry they keep what they
    // held; with several, the last one wins.
    for (int i = 0; i < kEntryCount; ++i) {
        CXptGain& entry = entries[size_t(i)];
        entry.LoadFromRegistry(i);
        if (entry.mixerValue == CXptGain::kUnityValue)
            unityIndex = uint8_t(i);
        else if (entry.mixerValue == CXptGain::kMuteValue)
            muteIndex = uint8_t(i);
    }
}

void CXptGainTable::SaveToRegistry() const
{
    ProfileBatch batch;
    for (int i = 0; i < kEntryCount; ++i)
        entries[size_t(i)].SaveToRegistry(i);
}

uint8_t CXptGainTable::CountUsedEntries() const
{
    uint8_t count = 0;
    for (const CXptGain& entry : entries)
        if (entry.IsUsed())
            ++count;
    return count;
}
