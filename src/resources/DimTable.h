#pragma once
// An inter-panel DIM table: member ports, a name and a dim level. Its record
// is kept whole for now.

#include "resources/OpaqueRecordObject.h"

class CDimTable : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 142;
    static constexpr const char* kEditRights[] = {"DIM.Membership", "DIM.Name", "DIM.Gain"};

    CDimTable() : COpaqueRecordObject(DefaultRecord(), kEditRights) {}

private:
    // No members, a blank name and the dim level a new table starts with.
    static std::vector<uint8_t> DefaultRecord();
};
