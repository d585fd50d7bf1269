#pragma once
// A GPI output (relay) with its input and output port. Its record is kept
// whole for now.

#include "resources/OpaqueRecordObject.h"

class CRelay : public COpaqueRecordObject<CScrollableIcomObject> {
public:
    static constexpr size_t kRecordSize = 9;
    static constexpr const char* kEditRights[] = {"RY.Input", "RY.Output"};

    CRelay() : COpaqueRecordObject(ScrollThenZeros(0x07, kRecordSize), kEditRights) {}
};
