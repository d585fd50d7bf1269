#pragma once
// A networked GPIO unit: whether the intercom reaches it over Ethernet and
// its address. Its record is kept whole for now.

#include "resources/OpaqueRecordObject.h"

class CPXB16 : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 8;
    static constexpr const char* kEditRights[] = {"GPIO.Configuration"};

    CPXB16() : COpaqueRecordObject(std::vector<uint8_t>(kRecordSize, 0), kEditRights) {}
};
