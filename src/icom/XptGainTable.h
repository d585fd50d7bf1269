#pragma once
// The crosspoint gain table: the audio levels the intercom offers. Every level
// in the setup (crosspoint and party line gains, IFB and DIM levels, listen
// volumes, levels in logic statements) is an index 0..255 into it, and every
// screen that shows a level shows the entry's text. The program has one
// table; it comes from the intercom profile's settings when the description
// is loaded and is replaced by the table a connected intercom reports, which
// is written back to the settings. It is never part of a setup file.
//
// Window thread only.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "icom/IcomObject.h"
#include "icom/SystemAlpha.h"

// One level: its linear gain in 1/4096 (4096 is 0 dB, 0 is mute), its own
// position when used (-1 when empty), its 4-character alpha as stored or
// received and, as the 8-character text, the level computed from the gain.
class CXptGain {
public:
    static constexpr uint16_t kUnityValue = 4096;
    static constexpr uint16_t kMuteValue = 0;
    // A mixer value of 0xFFFF in the settings marks an absent entry.
    static constexpr uint16_t kAbsentValue = 0xFFFF;
    // Bytes of one entry of the intercom's table that the entry reads: the
    // mixer value and four alpha characters.
    static constexpr size_t kWireEntrySize = 6;

    bool IsUsed() const { return index >= 0; }
    // The 4-character alpha and the 8-character level text.
    CodePageText Alpha4() const { return alpha.GetText(4, 0); }
    CodePageText LevelText() const { return alpha.GetText(8, 0); }

    // One entry from and to the intercom's "gains\GainTable" section; the
    // load writes nothing back.
    void LoadFromRegistry(int position);
    void SaveToRegistry(int position) const;
    // The load, or with stored false the defaults alone (the section holds
    // no entries), the same as the load of an empty section.
    void Load(int position, bool stored);
    // One entry of the intercom's table: mixer value (big-endian), then four
    // alpha characters. Fewer than six bytes change nothing (false).
    bool DecodeEntry(std::span<const uint8_t> bytes, int position, int markChanged);
    // The 8-character text from the mixer value: "+6.0 dB", "-72.2 dB", "Mute".
    void UpdateLevelText();

    uint16_t mixerValue = 0;
    int32_t index = -1;
    CSystemAlpha alpha;
};

class CXptGainTable : public CIcomObject {
public:
    static constexpr int kEntryCount = 256;
    // An index that names no entry.
    static constexpr uint8_t kNoIndex = 255;
    // Positions that have a level of their own when the settings hold none.
    static constexpr int kDefaultLevelCount = 28;

    CXptGainTable() = default;
    CXptGainTable(const CXptGainTable&) = default;
    CXptGainTable& operator=(const CXptGainTable&) = default;

    // The one table of the program.
    static CXptGainTable& Current();

    // Every entry from the settings of the current intercom; the levels the
    // program offers by default fill positions 0..27 when none are stored.
    // The unity and mute indexes start from "none", so that a profile without
    // such a level never keeps the index of the previous profile's table.
    void LoadGainTableFromRegistry();
    // Every entry to the settings. An empty entry has its values deleted; below
    // position 28 it is stored as absent instead, so that a shorter table from
    // the intercom does not come back padded with default levels.
    void SaveToRegistry() const;
    // Used entries as an 8-bit count: a full table counts 0, so that the
    // count minus one is still the last index, 255.
    uint8_t CountUsedEntries() const;

    // The alpha of a level: the entry's texts when it is used; else, for the
    // mute level's index (low 8 bits compared), "Mute" as the 4- and
    // 8-character text; else out is left as it was. Without a known mute level
    // no index reads "Mute".
    void GetGainAlpha(int index, CSystemAlpha& out) const;

    // Bytes per entry of the intercom's table: 6, or the alpha size plus 2
    // when the intercom configures its alpha size (capability 53) but has no
    // multiple alpha sizes (capability 57).
    static int EntryStride(const CIntercom& icom);

    // The table the intercom reports: count (big-endian), then the entries.
    // Decodes with the stride of icom; a reply that is refused changes neither
    // the table nor the settings.
    int DecodeReply(std::span<const uint8_t> payload, const CIntercom& icom);

    // Replaces the table by count entries of form bytes each (form: the
    // stride, number: the count; asEdit marks the table modified). A count of
    // 0 or above 256, or a stride below 6, is refused (0); entries beyond the
    // bytes given answer kDecodeShortRecord. Either way nothing changes. The
    // program's own table is then written to the settings and the current
    // intercom's crosspoint level range kept inside it.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    // The table never goes into a record: nothing is written.
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return 0; }

    std::array<CXptGain, kEntryCount> entries{};
    uint8_t unityIndex = kNoIndex;
    uint8_t muteIndex = kNoIndex;
};
