#pragma once
// An RWS-32 panel: program inputs and IFBs on two sets of setup pages. Its
// record is kept whole for now.

#include "panels/AssignmentPanelRecord.h"
#include "resources/OpaqueRecordObject.h"

class CRWS32 : public COpaqueRecordObject<CIcomObject> {
public:
    static constexpr size_t kRecordSize = 1108;
    static constexpr const char* kEditRights[] = {"RWS.Key.Assigns", "RWS.Key.Restricts", "RWS.Setup.Restricts",
                                                  "RWS.Setup.Page.Map"};

    CRWS32() : COpaqueRecordObject(DefaultAssignmentPanelRecord(), kEditRights) {}
};
