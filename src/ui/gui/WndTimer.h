#pragma once
// An extra timer with its own id for any window: it forwards every tick to
// its owner, once (one-shot) or repeatedly, optionally with a first period
// that differs from the following ones. The frame's poll timers, the
// type-ahead reset of pick lists and the countdowns of retry and progress
// dialogs use it.

#include <QObject>
#include <QPointer>
#include <QTimer>

class CWndTimer : public QObject {
    Q_OBJECT
public:
    // Shortest period the timer runs with; shorter ones are raised to it.
    static constexpr int kMinElapseMs = 10;

    CWndTimer();
    ~CWndTimer() override;

    // Starts or restarts the timer for owner. A repeat elapse below 0 means
    // the same as elapse; a timer id of 0 or below means the default id.
    // Answers true when the first and repeat elapses differ and the timer
    // runs, false otherwise.
    bool StartTimer(QObject* owner, int elapse, int repeatElapse = -1, int timerId = 0, bool oneShot = false);
    void StopTimer();

    bool IsRunning() const { return m_running; }
    // The id the timer runs under; 0 once stopped.
    int ActiveTimerId() const { return m_activeId; }
    // Each instance has its own default id from a process-wide count from 1.
    int DefaultTimerId() const { return m_defaultId; }
    // The period the timer runs with now: the first elapse until the first
    // tick, the repeat elapse after it.
    int CurrentPeriodMs() const { return m_timer.interval(); }

signals:
    // One tick for the owner, under the timer's id. The timer has already
    // settled its own state, so the handler may stop or restart it.
    void Timer(int timerId);

private:
    void OnTick();

    int m_defaultId;
    QPointer<QObject> m_owner;
    QTimer m_timer;
    int m_activeId = 0;
    int m_elapse = 1000;
    int m_repeatElapse = 1000;
    bool m_oneShot = false;
    bool m_running = false;
    bool m_periodSwitch = false; // running with the first elapse, the repeat one differs
    QMetaObject::Connection m_ownerGone;
};
