#pragma once
// "Clear Port Status": which port counters and states a clear resets, and
// for all ports or only the selected ones. A box the user has no right to
// is cleared and cannot be ticked.

#include "ui/gui/ZunDialog.h"

class QCheckBox;
class QRadioButton;

class CDlgPortClearConfirm : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 308;
    static constexpr int kIdAllPorts = 2204, kIdSelectedPorts = 2205;
    static constexpr int kIdErrorCounters = 2206, kIdMessageCounters = 996, kIdBadCut = 1000, kIdKeyClosures = 1001;
    // Key closures of disconnected panels can be cleared.
    static constexpr int kCapKeyClosures = 48;

    explicit CDlgPortClearConfirm(QWidget* parent = nullptr);

    // In: what is ticked when the dialog opens; out after OK: the choice.
    int scope = 1; // 0 all ports, 1 the selected ones
    bool errorCounters = false;
    bool messageCounters = false;
    bool badCut = false;
    bool keyClosures = false;

    QCheckBox* Box(int controlId) const;
    QRadioButton* ScopeButton(int scopeValue) const;
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QRadioButton* m_all;
    QRadioButton* m_selected;
    QCheckBox* m_errors;
    QCheckBox* m_messages;
    QCheckBox* m_badCut;
    QCheckBox* m_keyClosures;
};
