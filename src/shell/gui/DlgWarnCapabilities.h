#pragma once
// "Configuration Conflict": the connected intercom's capabilities differ
// from the profile's defaults; the operator says whether the defaults take
// the intercom's, and may stop being asked.

#include "ui/gui/ZunDialog.h"

class CZunButton;
class QCheckBox;
class QLabel;
class QPushButton;

class CDlgWarnCapabilities : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 255;
    static constexpr int kIdYes = 1766, kIdNo = 1767, kIdDontShow = 1765;
    static constexpr int kChoiceYes = 0, kChoiceNo = 1;

    explicit CDlgWarnCapabilities(QWidget* parent = nullptr);

    // 0 change the defaults, 1 keep them.
    int Choice() const { return m_choice; }
    bool DontShowAgain() const { return m_dontShowValue; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void accept() override;

    CZunButton* YesButton() const { return m_yes; }
    CZunButton* NoButton() const { return m_no; }
    QCheckBox* DontShowBox() const { return m_dontShow; }
    QPushButton* OkButton() const { return m_ok; }

private:
    void OnChoice();

    QLabel* m_text;
    CZunButton* m_yes;
    CZunButton* m_no;
    QCheckBox* m_dontShow;
    QPushButton* m_ok;
    int m_choice = kChoiceYes;
    bool m_dontShowValue = false;
};
