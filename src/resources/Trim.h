#pragma once
// The analog input and output trims of one port: raw 8-bit values in steps
// of 0.5 dB around the intercom's unity trims. The comm worker reads them
// too, through the document's locked trim accessors.

#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CIntercom;

class CTrim : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 2;
    // What a trim made without an intercom holds.
    static constexpr uint8_t kDefaultTrim = 192;

    CTrim() = default;
    // A port's trims start at the intercom's unity input and output trims.
    explicit CTrim(const CIntercom& icom);
    CTrim(const CTrim& other) = default;
    // Modified state and both values.
    CTrim& operator=(const CTrim& source);

    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    uint8_t inputGain = kDefaultTrim;
    uint8_t outputGain = kDefaultTrim;
};
