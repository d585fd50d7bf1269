#pragma once
// A GPI input: it acts like a key of a keypanel, naming the port, the key
// number on that port and whether it is a talk or a listen key. Its 10-byte
// record is the same in setup files, messages and clipboard blocks.

#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CDigitalInput : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 10;
    // Key numbers a record always may name (0 for none); an intercom whose
    // ports chain more keys allows up to that many.
    static constexpr uint16_t kMaxKeyNumber = 64;
    // Key types: 0 no key, 1 talk, 2 listen.
    static constexpr uint16_t kKeyTypes = 3;

    CDigitalInput() = default;
    CDigitalInput(const CDigitalInput& other) = default;
    // Modified state and the six fields.
    CDigitalInput& operator=(const CDigitalInput& source);

    void ClearChanges() override;
    // option is the validate flag of a paste: a port the user may not use is
    // then left as it was.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    int32_t port = 0; // 0 for none
    int32_t keyNumber = 0;
    int32_t keyType = 0;
    int32_t portChanged = 0;
    int32_t keyNumberChanged = 0;
    int32_t keyTypeChanged = 0;
};
