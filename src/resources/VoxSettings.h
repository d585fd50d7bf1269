#pragma once
// The voice-operated switch of one port: the input level above which its
// audio path opens and how long it stays open after the level falls.

#include <cstdint>
#include <span>

#include "model/IcomObject.h"

class CVoxSettings : public CIcomObject {
public:
    // Setup files and clipboard blocks give the settings four bytes, of which
    // the last is always zero.
    static constexpr size_t kRecordSize = 4;
    static constexpr uint8_t kDefaultThreshold = 195; // -30.0 dB
    static constexpr uint8_t kDefaultHoldTime = 5;    // 0.5 s

    CVoxSettings() = default;
    CVoxSettings(const CVoxSettings& other) = default;
    // Values, change flags and the modified state.
    CVoxSettings& operator=(const CVoxSettings& source);

    void ClearChanges() override;
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    uint8_t threshold = kDefaultThreshold; // level in dB is (threshold - 255) / 2
    uint8_t holdTime = kDefaultHoldTime;   // tenths of a second, 7 bits in the record
    int32_t enabled = 0;
    int32_t thresholdChanged = 0;
    int32_t holdTimeChanged = 0;
    int32_t enabledChanged = 0;
};
