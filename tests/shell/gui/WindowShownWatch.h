#pragma once
// Calls back on the window thread whenever a window is shown, hidden or
// activated, once the event has been delivered: a dialog's modal run has then
// begun, so the callback can answer it. Tests act on the event they need
// rather than looking again every few milliseconds, which on a busy machine
// may come too late (a progress window that finished on its own) or never.

#include <functional>

#include <QApplication>
#include <QEvent>
#include <QWidget>

class WindowShownWatch : public QObject {
public:
    explicit WindowShownWatch(std::function<void()> onChange) : m_onChange(std::move(onChange))
    {
        qApp->installEventFilter(this);
        // A window already up when the watch starts counts as just shown.
        Queue();
    }
    ~WindowShownWatch() override { qApp->removeEventFilter(this); }

    // Runs the callback again from the event loop.
    void Queue()
    {
        QMetaObject::invokeMethod(this, [this] { m_onChange(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowActivate) &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            Queue();
        return false;
    }

private:
    std::function<void()> m_onChange;
};
