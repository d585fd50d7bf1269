#pragma once
// "Select Gain Type": which gain view Configure Gains opens (crosspoint
// gains, party line gains and, with the preference, input/output gains).

#include <array>

#include "shell/VolumeTypeChoice.h"
#include "ui/gui/ZunDialog.h"

class CZunRadioButton;
class QPushButton;

class CDlgSelectVolumeType : public CZunDialog {
    Q_OBJECT
public:
    static constexpr int kChoiceIds[kGainTypeCount] = {1768, 1769, 1770};

    CDlgSelectVolumeType(const VolumeTypeEnv& env, int preset, QWidget* parent = nullptr);

    // After OK: the chosen gain type.
    int Choice() const { return m_choice; }
    const VolumeTypePlan& Plan() const { return m_plan; }
    CZunRadioButton* ChoiceButton(int choice) const { return m_buttons[size_t(choice)]; }
    QPushButton* OkButton() const { return m_ok; }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void accept() override;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int CheckedChoice() const;

    VolumeTypePlan m_plan;
    int m_choice = -1;
    std::array<CZunRadioButton*, kGainTypeCount> m_buttons{};
    QPushButton* m_ok = nullptr;
    CZunRadioButton* m_doubleClicked = nullptr;
};
