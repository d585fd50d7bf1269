#pragma once
// The two text lines keypanels show while idle. The record is kept whole for
// now.

#include "resources/OpaqueRecordObject.h"

class CKPScreenSaver : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 84;
    static constexpr const char* kEditRights[] = {"KP.Screen.Saver"};

    CKPScreenSaver() : COpaqueRecordObject(DefaultRecord(), kEditRights) {}

private:
    // Two lines of 40 blanks.
    static std::vector<uint8_t> DefaultRecord()
    {
        std::vector<uint8_t> r(kRecordSize, 0);
        r[0] = 2;
        r[1] = 40;
        std::fill(r.begin() + 2, r.begin() + 82, uint8_t(' '));
        return r;
    }
};
