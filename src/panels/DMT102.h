#pragma once
// A DMT-102 panel: three modes of four setup pages of 16 keys. Its record is
// kept whole for now.

#include "resources/OpaqueRecordObject.h"

class CDMT102 : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 416;
    static constexpr const char* kEditRights[] = {
        "DMT.Trim.Assigns", "DMT.Trim.Mode.Enable", "DMT.Trim.Setup.Page",
        "DMT.RWS.Assigns",  "DMT.RWS.Mode.Enable",  "DMT.RWS.Setup.Page",
        "DMT.PLV.Assigns",  "DMT.PLV.Mode.Enable",  "DMT.PLV.Setup.Page",
    };

    CDMT102() : COpaqueRecordObject(DefaultRecord(), kEditRights) {}

private:
    // Shows mode 1, page 0 of every mode, every key unassigned, all modes on.
    static std::vector<uint8_t> DefaultRecord();
};
