#pragma once
// The crosspoint gain table: the audio levels the intercom offers. Every level
// in the setup is an index 0..255 into it. This is the part the intercom
// description needs (entries, unity and mute indexes, registry load and save);
// level texts and the table the intercom sends join it with the level views.

#include <array>
#include <cstdint>
#include <string>

// One level: its linear gain in 1/4096 (4096 is 0 dB, 0 is mute), its own
// position when used (-1 when empty) and its 4-character alpha.
struct CXptGain {
    static constexpr uint16_t kUnityValue = 4096;
    static constexpr uint16_t kMuteValue = 0;
    // A mixer value of 0xFFFF in the settings marks an absent entry.
    static constexpr uint16_t kAbsentValue = 0xFFFF;

    uint16_t mixerValue = 0;
    int32_t index = -1;
    std::string alpha4;

    bool IsUsed() const { return index >= 0; }
    // One entry from and to the intercom's "gains\GainTable" section; the
    // load writes nothing back.
    void LoadFromRegistry(int position);
    void SaveToRegistry(int position) const;
};

class CXptGainTable {
public:
    static constexpr int kEntryCount = 256;
    // An index that names no entry.
    static constexpr uint8_t kNoIndex = 255;

    // The one table of the program.
    static CXptGainTable& Current();

    // Every entry from the settings of the current intercom; the levels the
    // program offers by default fill positions 0..27 when none are stored.
    void LoadGainTableFromRegistry();
    // Every entry to the settings; empty entries have their values deleted.
    void SaveToRegistry() const;
    // Used entries as an 8-bit count: a full table counts 0, so that the
    // count minus one is still the last index, 255.
    uint8_t CountUsedEntries() const;

    std::array<CXptGain, kEntryCount> entries{};
    uint8_t unityIndex = kNoIndex;
    uint8_t muteIndex = kNoIndex;
};
