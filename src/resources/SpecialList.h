#pragma once
// A special list: a set of ports assigned as one. Its record is kept whole
// for now.

#include "resources/OpaqueRecordObject.h"

class CSpecialList : public COpaqueRecordObject<CScrollableIcomObject> {
public:
    static constexpr size_t kRecordSize = 133;
    static constexpr const char* kEditRights[] = {"SL.Membership"};

    // A new list scrolls on the trunk and program lists only.
    CSpecialList() : COpaqueRecordObject(ScrollThenZeros(0x06, kRecordSize), kEditRights) {}
};
