#pragma once
// An ISO: an assignable output port. Its record is kept whole for now.

#include "resources/OpaqueRecordObject.h"

class CISO : public COpaqueRecordObject<CScrollableIcomObject> {
public:
    static constexpr size_t kRecordSize = 8;
    static constexpr const char* kEditRights[] = {"ISO.Self", "ISO.Output"};

    CISO() : COpaqueRecordObject(ScrollThenZeros(0x07, kRecordSize), kEditRights) {}
};
