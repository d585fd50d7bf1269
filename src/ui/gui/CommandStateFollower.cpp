#include "ui/gui/CommandStateFollower.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>

#include "platform/gui/ClipboardWatch.h"
#include "platform/gui/WidgetMessageTarget.h"

CommandStateFollower::CommandStateFollower(std::function<void()> update) : m_update(std::move(update))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &CommandStateFollower::Run);
    QCoreApplication::instance()->installEventFilter(this);
    // The updates answer Paste from what the watch knows of the clipboard:
    // each time that changes, an update follows.
    connect(&ClipboardWatch::Instance(), &ClipboardWatch::Changed, this, [this] {
        if (!m_timer.isActive())
            m_timer.start();
    });
}

CommandStateFollower::~CommandStateFollower()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CommandStateFollower::Concerns(const QEvent& event) const
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
        return true;
    default:
        // Mouse moves, painting and timers change no command by themselves.
        return event.type() == PrivateMessageEvent::EventType();
    }
}

bool CommandStateFollower::eventFilter(QObject* watched, QEvent* event)
{
    // The update's own questions to the views are private messages too.
    if (!m_updating && !m_timer.isActive() && Concerns(*event))
        m_timer.start();
    return QObject::eventFilter(watched, event);
}

void CommandStateFollower::Run()
{
    const QScopedValueRollback<bool> updating(m_updating, true);
    m_update();
}
