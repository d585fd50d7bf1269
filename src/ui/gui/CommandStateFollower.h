#pragma once
// Keeps the command states of menus and tool bars up to date without a menu
// being opened: after an event that can change what a command depends on
// (the operator's keys and mouse buttons, a drop, a focus or activation
// change, one of the program's private messages such as a reply or a view's
// refresh) or a change of what the program knows of the clipboard, one
// update is scheduled, and it runs once the events already queued are
// handled. However many such events come in a burst, the update runs once
// after them.

#include <functional>

#include <QObject>
#include <QTimer>

class QEvent;

class CommandStateFollower : public QObject {
public:
    // Watches every event of the application; update runs on the window
    // thread, never inside itself.
    explicit CommandStateFollower(std::function<void()> update);
    ~CommandStateFollower() override;

    // An update waits for the events queued before it.
    bool IsPending() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Concerns(const QEvent& event) const;
    void Run();

    std::function<void()> m_update;
    QTimer m_timer; // single shot, no delay: after the queued events
    bool m_updating = false;
};
