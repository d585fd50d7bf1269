/*
 * Carries private messages to a QObject as one custom Qt event type. Post and Send wrap the
 * message in an event, and the receiver's event() hands it to Dispatch, which calls the handler
 * and stores its result in the event.
 */
#include "platform/gui/WidgetMessageTarget.h"

#include <QCoreApplication>

QEvent::Type PrivateMessageEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void WidgetMessageTarget::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // QPointer is only read here; the event is dropped by Qt when the target
    // is destroyed before delivery.
    if (QObject* target = m_target.data())
        QCoreApplication::postEvent(target, new PrivateMessageEvent(msg, wParam, lParam));
}

intptr_t WidgetMessageTarget::Send(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    QObject* target = m_target.data();
    if (!target)
        return 0;
    // sendEvent does not take ownership, so the event can live on the stack and its result be read
    // afterwards.
    PrivateMessageEvent event(msg, wParam, lParam);
    QCoreApplication::sendEvent(target, &event);
    return event.result;
}

bool WidgetMessageTarget::Dispatch(QEvent* event, PrivateMessageReceiver& receiver)
{
    if (event->type() != PrivateMessageEvent::EventType())
        return false;
    auto* e = static_cast<PrivateMessageEvent*>(event);
    e->result = receiver.OnPrivateMessage(e->msg, e->wParam, e->lParam);
    return true;
}
