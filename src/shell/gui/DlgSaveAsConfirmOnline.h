#pragma once
// Asks before an ONLINE save reads the whole setup from the intercom, and
// what to do once the file is written.

#include "ui/gui/ZunDialog.h"

class CZunRadioButton;

class CDlgSaveAsConfirmOnline : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 232;
    static constexpr int kStayOnlineId = 1748;
    static constexpr int kEnterFileModeId = 1749;
    enum Choice { kStayOnline = 0, kEnterFileMode = 1 };

    explicit CDlgSaveAsConfirmOnline(QWidget* parent = nullptr);

    // Close with OK at once, keeping Stay ONLINE.
    bool m_skip = false;
    // 0 Stay ONLINE, 1 Enter FILE mode.
    int m_choice = 0;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    CZunRadioButton* m_stay = nullptr;
    CZunRadioButton* m_enterFile = nullptr;
};
