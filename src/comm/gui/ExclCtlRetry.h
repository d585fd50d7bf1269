#pragma once
// Asked when the intercom refuses exclusive control for a transfer: the user
// may retry at once or abort; left alone, it retries by itself once its
// countdown has run out.

#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class QLabel;
class QPushButton;

class CExclCtlRetry : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 450;
    static constexpr int kIdRetry = 1, kIdAbort = 2;
    static constexpr int kIdExplanation = 2420, kIdCountdown = 2421;
    static constexpr int kCountdownSeconds = 10;
    static constexpr int kTickMs = 1000;

    explicit CExclCtlRetry(QWidget* parent = nullptr);

    // The length of one countdown second (tests shorten it).
    void SetTickInterval(int ms) { m_tickMs = ms; }
    int RemainingSeconds() const { return m_remaining; }
    QLabel* CountdownLabel() const { return m_countdown; }
    QPushButton* RetryButton() const { return m_retry; }
    QPushButton* AbortButton() const { return m_abort; }

    void done(int result) override;
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void OnTimer(int timerId);
    void ShowCountdown(int textId);

    QLabel* m_explanation;
    QLabel* m_countdown;
    QPushButton* m_retry;
    QPushButton* m_abort;
    CWndTimer m_timer;
    int m_remaining = kCountdownSeconds;
    int m_tickMs = kTickMs;
};
