/*
 * Keeps the table of gain levels an intercom offers, each a mixer value with a four-character
 * alpha and a decibel text worked out from the value. The table comes either from the profile,
 * with built-in defaults filling the gaps, or from an intercom's reply, which DecodeReply splits
 * into count and entries for Decode. Both ways note where the unity and mute levels lie, and
 * GetGainAlpha uses the mute position for entries that are not in use. A reply decoded into the
 * table that Current returns is handed on to the intercom profile.
 */
#include "icom/XptGainTable.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/ByteIO.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"

namespace {

// The levels offered before an intercom has sent its own table. The values
// are the intercom's own, not a formula: -80 dB is 1, not 0.
struct DefaultLevel { uint16_t mixerValue; const char* alpha; };
// A level's place in this list is its position in the table, so " 0dB" is position 6 and "-99d"
// position 27. Alphas have four characters, which is why the two-digit levels lose their B.
constexpr DefaultLevel kDefaultLevels[CXptGainTable::kDefaultLevelCount] = {
    {8172, "+6dB"}, {7283, "+5dB"}, {6491, "+4dB"}, {5785, "+3dB"}, {5156, "+2dB"}, {4595, "+1dB"},
    {4096, " 0dB"}, {3650, "-1dB"}, {3253, "-2dB"}, {2899, "-3dB"}, {2584, "-4dB"}, {2303, "-5dB"},
    {2052, "-6dB"}, {1829, "-7dB"}, {1630, "-8dB"}, {1453, "-9dB"}, {1295, "-10d"}, {1028, "-12d"},
    {728, "-15d"},  {515, "-18d"},  {365, "-21d"},  {258, "-24d"},  {129, "-30d"},  {65, "-36d"},
    {16, "-48d"},   {3, "-64d"},    {1, "-80d"},    {0, "-99d"},
};

// String 4726.
constexpr const char* kMuteText = "Mute";

// The alpha a position without a stored one gets when it has no default level.
constexpr const char* kNoAlpha = "-";

std::string Section() { return IntercomSection("gains\\GainTable"); }

// "Index%03d" and the suffix; the table's 512 names are built without a
// formatted print.
std::string ValueName(std::string_view suffix, int position)
{
    char digits[16];
    char* end = digits;
    // Position 7 becomes 007 and gives Index007MixerValue. Numbers that do not fit three plain
    // digits, negative ones included, take the snprintf path.
    if (position >= 0 && position <= 999) {
        digits[0] = char('0' + position / 100);
        digits[1] = char('0' + position / 10 % 10);
        digits[2] = char('0' + position % 10);
        end = digits + 3;
    } else {
        end = digits + std::snprintf(digits, sizeof digits, "%03d", position);
    }
    std::string name = "Index";
    name.append(digits, end);
    name += suffix;
    return name;
}

std::string MixerValueName(int position) { return ValueName("MixerValue", position); }
std::string GainAlphaName(int position) { return ValueName("GainAlpha", position); }

// "%+.1f dB" of the level in decibels, written without the locale so that
// the decimal point is always a point.
std::string DecibelText(uint16_t mixerValue)
{
    // With unity at 4096, the value of the default 0 dB level, 2052 gives 20 * log10(0.501) =
    // -6.0. UpdateLevelText words the mute value itself and does not pass it here.
    const double db = 20.0 * std::log10(double(mixerValue) / double(CXptGain::kUnityValue));
    char number[32];
    const auto result = std::to_chars(number, number + sizeof number, db, std::chars_format::fixed, 1);
    // to_chars writes no closing zero, so the text is built from the two pointers.
    std::string text(number, result.ptr);
    if (!text.empty() && text[0] != '-')
        text.insert(text.begin(), '+');
    return text + " dB";
}

} // namespace

// The level text goes into the 8-character alpha, beside the short name in the 4-character one. It
// is derived from mixerValue, so it has to be renewed whenever that changes, and it is stored
// without marking a change.
void CXptGain::UpdateLevelText()
{
    const std::string text = mixerValue == kMuteValue ? std::string(kMuteText) : DecibelText(mixerValue);
    alpha.SetText(text, 8, 0, 0);
}

void CXptGain::LoadFromRegistry(int position) { Load(position, true); }

// With stored false the profile is not touched and the entry takes its default. A position past
// the defaults gets -1, which becomes 65535 in the 16-bit mixerValue, and the alpha "-".
void CXptGain::Load(int position, bool stored)
{
    const bool hasDefault = position >= 0 && position < CXptGainTable::kDefaultLevelCount;
    const int32_t defaultValue = hasDefault ? kDefaultLevels[position].mixerValue : -1;
    const char* defaultAlpha = hasDefault ? kDefaultLevels[position].alpha : kNoAlpha;
    if (stored) {
        const std::string section = Section();
        mixerValue = uint16_t(ReadProfileInt(section, MixerValueName(position), defaultValue));
        alpha.SetText(ReadProfileString(section, GainAlphaName(position), defaultAlpha), 4, 0, 0);
    } else {
        mixerValue = uint16_t(defaultValue);
        alpha.SetText(defaultAlpha, 4, 0, 0);
    }
    // An index of -1 marks a position without a level; Decode uses the same mark for positions a
    // reply does not fill.
    index = mixerValue == kAbsentValue ? -1 : position;
    if (IsUsed())
        UpdateLevelText();
}

void CXptGain::SaveToRegistry(int position) const
{
    const std::string section = Section();
    if (!IsUsed()) {
        // Positions with a default level would come back as that level.
        if (position >= 0 && position < CXptGainTable::kDefaultLevelCount)
            WriteProfileInt(section, MixerValueName(position), kAbsentValue);
        else
            DeleteProfileValue(section, MixerValueName(position));
        DeleteProfileValue(section, GainAlphaName(position));
        return;
    }
    WriteProfileInt(section, MixerValueName(position), mixerValue);
    WriteProfileString(section, GainAlphaName(position), Alpha4().RawBytes().substr(0, 4));
}

// Takes two bytes of value and four of text, and ignores the rest of a longer entry. Both are read
// before any field is set, so bytes that run short leave the entry as it was.
bool CXptGain::DecodeEntry(std::span<const uint8_t> bytes, int position, int markChanged)
{
    ByteReader in(bytes);
    const uint16_t value = in.u16be();
    const std::string text = in.text(4);
    if (in.failed())
        return false;
    index = position;
    mixerValue = value;
    alpha.SetText(text, 4, 0, markChanged);
    UpdateLevelText();
    return true;
}

CXptGainTable& CXptGainTable::Current()
{
    // Built on the first call and shared from then on. Decode compares addresses with it to tell
    // this table from any other.
    static CXptGainTable table;
    return table;
}

void CXptGainTable::LoadGainTableFromRegistry()
{
    // Both positions are cleared first, so a table without such a level does not keep the place
    // found in an earlier load.
    unityIndex = kNoIndex;
    muteIndex = kNoIndex;
    // A profile that never received an intercom's table has no section:
    // every entry is its default, without 512 lookups that find nothing.
    const bool stored = ProfileKeyExists(Section());
    // With several such entries the last one wins.
    for (int i = 0; i < kEntryCount; ++i) {
        CXptGain& entry = entries[size_t(i)];
        entry.Load(i, stored);
        if (!entry.IsUsed())
            continue;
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

// An entry in use is copied whole. Otherwise the low byte of index is compared with muteIndex, and
// a match sets just the 4- and 8-character texts. In the remaining cases out is left as it came,
// so the caller should give it a sensible content beforehand.
void CXptGainTable::GetGainAlpha(int index, CSystemAlpha& out) const
{
    if (index >= 0 && index < kEntryCount && entries[size_t(index)].IsUsed()) {
        out = entries[size_t(index)].alpha;
        return;
    }
    if (muteIndex != kNoIndex && uint8_t(index & 0xFF) == muteIndex) {
        out.SetText(kMuteText, 4, 0, 0);
        out.SetText(kMuteText, 8, 0, 0);
    }
}

// With capability 53 but not 57 the entry's text is as wide as the alpha size: size 8 gives 8 + 2
// = 10 bytes, the 2 being the mixer value.
int CXptGainTable::EntryStride(const CIntercom& icom)
{
    if (icom.HasCapability(53) && !icom.HasCapability(57))
        return icom.GetAlphaSize() + 2;
    return int(CXptGain::kWireEntrySize);
}

// The reply is a two-byte count followed by the entries. Decode receives the stride in its form
// parameter and the count in number.
int CXptGainTable::DecodeReply(std::span<const uint8_t> payload, const CIntercom& icom)
{
    ByteReader in(payload);
    const uint16_t count = in.u16be();
    if (in.failed())
        return kDecodeShortRecord;
    return Decode(in.rest(), EntryStride(icom), -1, count, 0, 0, icom);
}

int CXptGainTable::Decode(std::span<const uint8_t> record, int form, int, int number, int, int asEdit,
                          const CIntercom&)
{
    const int stride = form;
    const int count = number;
    // This test and the next come before anything is cleared, so a refused reply leaves the old
    // table whole.
    if (count <= 0 || count > kEntryCount || stride < int(CXptGain::kWireEntrySize))
        return 0;
    // 28 entries at a stride of 6 need 168 bytes; more than that is accepted and the surplus
    // ignored.
    if (size_t(count) * size_t(stride) > record.size())
        return kDecodeShortRecord;

    unityIndex = kNoIndex;
    muteIndex = kNoIndex;
    // Entries from count upwards are not reached by the loop below, so without this they would
    // stay in use from an earlier, longer table.
    for (CXptGain& entry : entries)
        entry.index = -1;
    for (int i = 0; i < count; ++i) {
        CXptGain& entry = entries[size_t(i)];
        entry.DecodeEntry(record.subspan(size_t(i) * size_t(stride), size_t(stride)), i, 0);
        if (entry.mixerValue == CXptGain::kUnityValue)
            unityIndex = uint8_t(i);
        else if (entry.mixerValue == CXptGain::kMuteValue)
            muteIndex = uint8_t(i);
    }
    // DecodeReply passes 0 for asEdit, so a table the intercom sent does not count as a
    // modification.
    if (asEdit)
        SetModified();
    // Only the program's own table belongs to the intercom profile.
    if (this == &Current())
        CIntercom::Current().SaveGainTableAndClampRange();
    return 1;
}

// The table has no outgoing form: out is left untouched and the caller is told that nothing was
// encoded.
bool CXptGainTable::Encode(std::span<uint8_t>, int, int, const CIntercom&) { return false; }
