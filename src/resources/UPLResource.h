#pragma once
// A UPL resource: a named logic flag that UPL statements test and set. Its
// alpha and description live with the other alphas; the object itself holds
// only the scroll flags every assignable resource has.

#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CUPLResource : public CScrollableIcomObject {
public:
    // The scroll byte, then four reserved bytes.
    static constexpr size_t kRecordSize = 5;
    // Local, trunk and program scrolling all set: a new resource shows in no
    // scroll list until the user enables it.
    static constexpr uint8_t kDefaultScrollFlags = kNewResourceScroll;

    CUPLResource() { scrollFlags = kDefaultScrollFlags; }
    CUPLResource(const CUPLResource& other) = default;
    CUPLResource& operator=(const CUPLResource& source);

    void ClearChanges() override;
    // asEdit 1: nothing on a resource the user may not use (answer 0); else
    // the scroll flags the user's access mask allows.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }
};
