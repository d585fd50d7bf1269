#pragma once
// The voice-operated switch of one port: the input level above which its
// audio path opens and how long it stays open after the level falls.

#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CVoxSettings : public CIcomObject {
public:
    // The record is three bytes: threshold, hold time with the enable bit,
    // zero. Setup files and clipboard blocks give it four, the last zero.
    static constexpr size_t kRecordSize = 3;
    static constexpr size_t kBlockSize = 4;
    static constexpr uint8_t kDefaultThreshold = 195; // -30.0 dB
    static constexpr uint8_t kDefaultHoldTime = 5;    // 0.5 s

    CVoxSettings() = default;
    CVoxSettings(const CVoxSettings& other) = default;
    // Values, change flags and the modified state.
    CVoxSettings& operator=(const CVoxSettings& source);

    void ClearChanges() override;
    // Needs the three bytes of the record; a file or clipboard block of four
    // has them. Nothing is stored for an intercom without VOX.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    // Writes the three bytes, and the zero fourth where out holds a block.
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    // The size of the file and clipboard block.
    size_t RecordSize(int, const CIntercom&) const override { return kBlockSize; }

    uint8_t threshold = kDefaultThreshold; // level in dB is (threshold - 255) / 2
    uint8_t holdTime = kDefaultHoldTime;   // tenths of a second, 7 bits in the record
    int32_t enabled = 0;
    int32_t thresholdChanged = 0;
    int32_t holdTimeChanged = 0;
    int32_t enabledChanged = 0;
};
