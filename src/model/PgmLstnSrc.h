#pragma once
// The programmed listen source of one entry (entry 1 for no input, entry n
// for port n - 1): 0 for none, a port number, or 0xFFFF for no change, which
// a new entry holds. The value goes to files and to the intercom as it is.

#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CPgmLstnSrc : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 8;
    static constexpr uint16_t kNoChange = 0xFFFF;

    CPgmLstnSrc() = default;
    CPgmLstnSrc(const CPgmLstnSrc& other) = default;
    CPgmLstnSrc& operator=(const CPgmLstnSrc& source);

    void ClearChanges() override;
    // option 1 answers the record's source without storing it.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    uint16_t source = kNoChange;
    int32_t sourceChanged = 0;
};
