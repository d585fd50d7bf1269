#pragma once
// The MFL-32 view: one MFL-32 panel: inputs (set 1) and outputs (set 2).

#include "panels/gui/TwoRowPanelView.h"

class CMFL32View : public CTwoRowPanelView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 39;

    CMFL32View(CMEROeditDoc& doc, ResourceViewLink link, std::function<CKeyAssnGrid*()> palette,
               QWidget* parent = nullptr);

    // By panel (true) or by setup page, for every MFL-32 view of the run.
    static bool s_byPanel;

protected:
    CTwoRowAssnEdit* MakeKeyEdit(QWidget* parent, int controlId) override;
    bool& ByPanel() const override { return s_byPanel; }
};
