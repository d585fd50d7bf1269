#pragma once
// One statement of the intercom's user programmable logic. Its record is
// kept whole for now.

#include "resources/OpaqueRecordObject.h"

class CUPLStatement : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 64;
    static constexpr const char* kEditRights[] = {"UPL.Definition"};

    CUPLStatement() : COpaqueRecordObject(DefaultRecord(), kEditRights) {}

private:
    // An enabled, empty statement with a blank comment.
    static std::vector<uint8_t> DefaultRecord()
    {
        std::vector<uint8_t> r(kRecordSize, 0);
        r[0] = 1;
        std::fill(r.begin() + 32, r.end(), uint8_t(' '));
        return r;
    }
};
