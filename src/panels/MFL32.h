#pragma once
// An MFL-32 panel: inputs and outputs on two sets of setup pages. Its record
// is kept whole for now.

#include "panels/AssignmentPanelRecord.h"
#include "resources/OpaqueRecordObject.h"

class CMFL32 : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 1108;
    static constexpr const char* kEditRights[] = {"MFL.Key.Assigns", "MFL.Key.Restricts", "MFL.Setup.Restricts",
                                                  "MFL.Setup.Page.Map"};

    CMFL32() : COpaqueRecordObject(DefaultAssignmentPanelRecord(), kEditRights) {}
};
