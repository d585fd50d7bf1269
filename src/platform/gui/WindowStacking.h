#pragma once
// The window system's stacking order of the program's windows, where it
// tells it (X11 with a window manager that keeps the stacking list): a
// watch told when the order changes, and whether one window is above
// another. The window manager may restack windows with no event to any of
// them, as when the title bar of a dialog that already has the focus is
// clicked.

#include <functional>

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWindow;

class WindowStackingWatch : public QObject, public QAbstractNativeEventFilter {
public:
    // changed runs on the window thread, once for a burst of changes, after
    // the events queued with them.
    WindowStackingWatch(std::function<void()> changed, QObject* parent);
    ~WindowStackingWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> m_changed;
    bool m_queued = false;
};

// Whether the window system stacks upper above lower; true where it does
// not tell (no stacking list, a window not shown).
bool StackedAbove(const QWindow& upper, const QWindow& lower);
