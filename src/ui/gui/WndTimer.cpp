#include "ui/gui/WndTimer.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> g_nextDefaultId{1};
} // namespace

CWndTimer::CWndTimer() : m_defaultId(g_nextDefaultId.fetch_add(1))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CWndTimer::OnTick);
}

CWndTimer::~CWndTimer() { StopTimer(); }

bool CWndTimer::StartTimer(QObject* owner, int elapse, int repeatElapse, int timerId, bool oneShot)
{
    if (m_running) {
        m_timer.stop();
        m_running = false;
    }
    if (owner != m_owner.data()) {
        disconnect(m_ownerGone);
        m_owner = owner;
        // The timer belongs to its owner's window: it ends with it.
        if (owner)
            m_ownerGone = connect(owner, &QObject::destroyed, this, &CWndTimer::StopTimer);
    }
    m_elapse = elapse;
    m_repeatElapse = repeatElapse < 0 ? elapse : repeatElapse;
    m_activeId = timerId > 0 ? timerId : m_defaultId;
    m_oneShot = oneShot;
    m_periodSwitch = false;

    m_timer.start(std::max(m_elapse, kMinElapseMs));
    m_running = true;
    m_periodSwitch = m_elapse != m_repeatElapse;
    return m_periodSwitch;
}

void CWndTimer::StopTimer()
{
    if (!m_running)
        return;
    m_timer.stop();
    m_activeId = 0;
    m_running = false;
}

void CWndTimer::OnTick()
{
    const int id = m_activeId;
    // Settle the timer before the owner hears of the tick: a handler that
    // stops or restarts the timer must not be undone afterwards.
    if (m_oneShot) {
        m_timer.stop();
        m_running = false;
    } else if (m_periodSwitch) {
        m_periodSwitch = false;
        m_timer.start(std::max(m_repeatElapse, kMinElapseMs));
        m_running = true;
    }
    if (m_owner)
        emit Timer(id);
}
