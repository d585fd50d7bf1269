#pragma once
// An assignment group: a list of key assignments assigned as one. Its
// record is kept whole for now.

#include "resources/OpaqueRecordObject.h"

class CAsgnGroup : public COpaqueRecordObject<CScrollableIcomObject> {
public:
    static constexpr size_t kRecordSize = 811;
    static constexpr const char* kEditRights[] = {"AGRP.Membership"};

    CAsgnGroup() : COpaqueRecordObject(ScrollThenZeros(0x07, kRecordSize), kEditRights) {}
};
