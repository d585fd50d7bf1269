#pragma once
// The RWS-32 view: one RWS-32 panel: program inputs (set 1) and IFBs (set 2).

#include "panels/gui/TwoRowPanelView.h"

class CRWS32View : public CTwoRowPanelView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 37;

    CRWS32View(CMEROeditDoc& doc, ResourceViewLink link, std::function<CKeyAssnGrid*()> palette,
               QWidget* parent = nullptr);

    // By panel (true) or by setup page, for every RWS-32 view of the run.
    static bool s_byPanel;

protected:
    CTwoRowAssnEdit* MakeKeyEdit(QWidget* parent, int controlId) override;
    bool& ByPanel() const override { return s_byPanel; }
};
