#pragma once
// An RWS-32 panel: program inputs (set 1) and IFBs (set 2) on two sets of
// setup pages.

#include "icom/ItemKind.h"
#include "panels/AssignmentPanel.h"

using CRWSSetupPage = CAssignmentPanelPage;

class CRWS32 : public CAssignmentPanel {
public:
    static constexpr AssignmentPanelFamily kFamily{ItemKind::RWS32, "RWS.Key.Assigns", "RWS.Key.Restricts",
                                                   "RWS.Setup.Restricts", "RWS.Setup.Page.Map"};

    CRWS32() : CAssignmentPanel(kFamily) {}
    CRWS32(const CRWS32&) = default;
    CRWS32& operator=(const CRWS32&) = default;
};
