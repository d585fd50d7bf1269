#pragma once
// "Select Active Setup Page": which of the four setup pages of the shown
// mode a DMT-102 panel uses. Read-only when the user may not change it.

#include <array>

#include "ui/gui/ZunDialog.h"

class CZunRadioButton;

class CDlgDMTSetup : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 1894;
    static constexpr int kFirstRadioId = 1895;

    CDlgDMTSetup(int selectedPage, bool readOnly, QWidget* parent = nullptr);

    int SelectedPage() const { return m_selected; }
    CZunRadioButton* Radio(int page) const { return m_radios[size_t(page)]; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    std::array<CZunRadioButton*, 4> m_radios{};
    int m_selected = 0;
    bool m_readOnly = false;
};
