#pragma once
// An ISO: an assignable resource with one output port and the "ISO Self?"
// option. Its 8-byte record is the same in setup files and clipboard blocks.

#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CISO : public CScrollableIcomObject {
public:
    static constexpr size_t kRecordSize = 8;

    CISO();
    CISO(const CISO& other) = default;
    // Scroll flags, the four fields, modified state.
    CISO& operator=(const CISO& source) = default;

    void ClearChanges() override;
    // option is the validate flag of a paste: an output port the user may
    // not use ends the decoding there.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    // The option byte as the record holds it: 0 off, any other value on, and
    // written back unchanged.
    int32_t isoSelf = 0;
    int32_t outputPort = 0; // 0 for none
    int32_t isoSelfChanged = 0;
    int32_t outputPortChanged = 0;
};
