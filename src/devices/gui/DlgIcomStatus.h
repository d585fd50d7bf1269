#pragma once
// "Connection Status": shown by the main frame while the link to the
// intercom is lost in ONLINE mode. It tells the operator that the program
// reconnects in the background and offers Cancel to give up and enter FILE
// mode; once the link is back it says so and closes itself with OK after
// ten seconds.

#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class QLabel;
class QPushButton;

class CDlgIcomStatus : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 472;
    static constexpr int kIdIcon = 2440;
    static constexpr int kIdText = 2439;
    // How long the restored state stays on screen before the dialog closes.
    static constexpr int kRestoredCloseMs = 10000;
    static constexpr int kIconSize = 32;

    // m_nState values.
    static constexpr int kStateUnset = -1;
    static constexpr int kStateLost = 0;
    static constexpr int kStateRestored = 1;

    explicit CDlgIcomStatus(QWidget* parent = nullptr);

    // The link was lost (false) or restored (true); nothing when the state
    // is already that one. A loss adds one to the process-wide loss count.
    void SetConnected(bool restored);
    // Before DoModal: the dialog is shown again for the same loss (the
    // operator kept the unsent changes) and opens in the state the link is
    // in now, counting no loss of its own.
    void SetShownAgain(bool restored) { m_shownAgain = restored ? kStateRestored : kStateLost; }

    int State() const { return m_nState; }
    QLabel* Text() const { return m_text; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The icon id shown now (0 before the first state).
    int ShownIcon() const { return m_icon; }
    // Tests shorten the restored state's ten seconds.
    void SetRestoredCloseMs(int ms) { m_restoredCloseMs = ms; }

    void accept() override; // OnOK
    void reject() override; // OnCancel, Escape, the window's close box

protected:
    void OnInitDialog() override;

private:
    void OnTimerTick(int timerId);
    void ApplyState(bool restored, bool countLoss);

    int m_nState = kStateUnset;
    // The state a dialog shown again opens in; unset for a first show.
    int m_shownAgain = kStateUnset;
    int m_icon = 0;
    int m_restoredCloseMs = kRestoredCloseMs;
    CWndTimer m_timer;
    QLabel* m_iconStatic;
    QLabel* m_text;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
