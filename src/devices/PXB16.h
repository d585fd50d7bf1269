#pragma once
// A networked GPIO unit of the intercom: whether the intercom reaches it
// over Ethernet and its IPv4 address.

#include <cstddef>
#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

// PXB-16 units are locked for the user while restrictions are in force and
// either no user profile is loaded or the unit right is refused.
bool PXB16UnitsRestricted();

class CPXB16 : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 8;

    CPXB16() = default;
    CPXB16(const CPXB16&) = default;
    // The modified state, then the four fields.
    CPXB16& operator=(const CPXB16& source);

    void ClearChanges() override;
    // The record: the Ethernet flag byte, the address (big-endian), three
    // reserved bytes. As an edit (needs "GPIO.Configuration") both fields
    // are marked changed. option (peek) leaves the flag alone for a user
    // without that right.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    int32_t ethernet = 0;
    uint32_t address = 0; // host order
    int32_t ethernetChanged = 0;
    int32_t addressChanged = 0;
};
