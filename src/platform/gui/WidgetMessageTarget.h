#pragma once
// Delivers the program's private window messages to a widget as a custom
// event. Posting is safe from any thread (the event is queued to the
// widget's thread); sending runs the handler at once on the window thread.

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "platform/MessageTarget.h"

class PrivateMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();

    PrivateMessageEvent(uint32_t msg, uintptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), msg(msg), wParam(wParam), lParam(lParam)
    {
    }

    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
    intptr_t result = 0; // set by the receiver; read back after a send
};

// Implemented by widgets that take private messages (views, dialogs, frame).
class PrivateMessageReceiver {
public:
    virtual ~PrivateMessageReceiver() = default;
    virtual intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
};

class WidgetMessageTarget : public MessageTarget {
public:
    explicit WidgetMessageTarget(QObject* target) : m_target(target) {}

    void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    intptr_t Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Call from the receiver's event(): handles a private message event and
    // answers true when it was one.
    static bool Dispatch(QEvent* event, PrivateMessageReceiver& receiver);

private:
    QPointer<QObject> m_target;
};
