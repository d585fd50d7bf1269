#pragma once
// An IFB special list: a set of IFBs assigned as one. Its record is kept
// whole for now.

#include "resources/OpaqueRecordObject.h"

class CIFBSpecialList : public COpaqueRecordObject<CScrollableIcomObject> {
public:
    static constexpr size_t kRecordSize = 73;
    static constexpr const char* kEditRights[] = {"IFBSL.Membership"};

    CIFBSpecialList() : COpaqueRecordObject(ScrollThenZeros(0x07, kRecordSize), kEditRights) {}
};
