#pragma once
// The one-time question at the first start after an older version: import
// intercoms and users (0), intercoms only (1) or nothing (2). Only OK takes
// the choice; any other way out leaves 0.

#include "ui/gui/ZunDialog.h"

class QRadioButton;

class CDlgImportReg : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 509;
    static constexpr int kIdAll = 1748, kIdIntercomsOnly = 1749, kIdNothing = 2222;

    explicit CDlgImportReg(QWidget* parent = nullptr);
    int GetChoice() const { return m_choice; }
    QRadioButton* Choice(int index) const;

    void accept() override;

private:
    QRadioButton* m_radios[3];
    int m_choice = 0;
};
