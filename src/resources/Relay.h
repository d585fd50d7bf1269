#pragma once
// A GPI output (relay): an assignable resource with an input port (or any
// port) and an output port. Its 9-byte record is the same in setup files and
// clipboard blocks.

#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CRelay : public CScrollableIcomObject {
public:
    static constexpr size_t kRecordSize = 9;
    // The input that stands for any port, shown as "ANY".
    static constexpr uint32_t kAnyPort = 0xFFFF;

    CRelay();
    CRelay(const CRelay& other) = default;
    // Scroll flags, both ports and their change flags, modified state.
    CRelay& operator=(const CRelay& source) = default;

    void ClearChanges() override;
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    uint32_t input = 0;  // 0 none, a port, or kAnyPort
    uint32_t output = 0; // 0 none or a port
    int32_t inputChanged = 0;
    int32_t outputChanged = 0;
};
