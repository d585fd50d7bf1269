#pragma once
// The forced and inhibited crosspoints of one output port. Its record is
// kept whole for now.

#include "resources/OpaqueRecordObject.h"

class CXptFIMap : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 260;
    static constexpr const char* kEditRights[] = {"Port.XPT.Force.Inhibit"};

    CXptFIMap() : COpaqueRecordObject(std::vector<uint8_t>(kRecordSize, 0), kEditRights) {}
};
