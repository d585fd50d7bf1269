#pragma once
// A UPL resource: an assignable item of the intercom's logic. Only its
// scroll byte can be edited; the rest of its record is kept whole.

#include "resources/OpaqueRecordObject.h"

class CUPLResource : public COpaqueRecordObject<CScrollableIcomObject> {
public:
    static constexpr size_t kRecordSize = 5;

    CUPLResource() : COpaqueRecordObject(ScrollThenZeros(0x07, kRecordSize), {}) {}
};
