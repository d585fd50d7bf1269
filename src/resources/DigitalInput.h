#pragma once
// A GPI input: the keypanel key it closes. Its record is kept whole for now.

#include "resources/OpaqueRecordObject.h"

class CDigitalInput : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 10;
    static constexpr const char* kEditRights[] = {"DI.Definition"};

    CDigitalInput() : COpaqueRecordObject(std::vector<uint8_t>(kRecordSize, 0), kEditRights) {}
};
