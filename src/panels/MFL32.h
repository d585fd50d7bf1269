#pragma once
// An MFL-32 panel: inputs (set 1) and outputs (set 2) on two sets of setup
// pages.

#include "icom/ItemKind.h"
#include "panels/AssignmentPanel.h"

using CMFLSetupPage = CAssignmentPanelPage;

class CMFL32 : public CAssignmentPanel {
public:
    static constexpr AssignmentPanelFamily kFamily{ItemKind::MFL32, "MFL.Key.Assigns", "MFL.Key.Restricts",
                                                   "MFL.Setup.Restricts", "MFL.Setup.Page.Map"};

    CMFL32() : CAssignmentPanel(kFamily) {}
    CMFL32(const CMFL32&) = default;
    CMFL32& operator=(const CMFL32&) = default;
};
