#pragma once
// "Select Intercom Configuration": asked before a file is opened or a new
// setup started while the description in use differs from the intercom
// profile's default. The user keeps the current configuration (and may make
// it the new default) or goes back to the default one.

#include "ui/gui/ZunDialog.h"

class QCheckBox;
class QRadioButton;

class CDlgIcomSizeConfirm : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 252;
    static constexpr int kUseDefaultId = 1748;
    static constexpr int kUseCurrentId = 1749;
    static constexpr int kMakeDefaultId = 1959;
    enum Choice { kUseDefault = 0, kUseCurrent = 1 };

    explicit CDlgIcomSizeConfirm(QWidget* parent = nullptr);

    // The choice (kUseDefault or kUseCurrent) and the "make default" box,
    // read by the caller after the run.
    int m_choice = kUseCurrent;
    bool m_makeDefault = true;

    void accept() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    QRadioButton* UseDefaultButton() const { return m_useDefault; }
    QRadioButton* UseCurrentButton() const { return m_useCurrent; }
    QCheckBox* MakeDefaultBox() const { return m_makeDefaultBox; }

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnChoice();
    void TakeValues();

    QRadioButton* m_useDefault;
    QRadioButton* m_useCurrent;
    QCheckBox* m_makeDefaultBox;
    WidgetMessageTarget m_self;
};
