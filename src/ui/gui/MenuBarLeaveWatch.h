#pragma once
// Finishes the leaving of a control that handed the keys to the menu bar
// (Alt alone, or Escape out of one of its menus). The control lost the
// focus for a menu and kept what was half typed in it, for the command
// chosen may be about it. When the focus comes back out of the menu bar to
// that control, nothing happened. When it goes to another control of the
// same window instead (a click on it while the menu bar has the keys), the
// control was left: it hears the leaving as a direct move gives it, before
// the other control takes the focus, and resolves its entry then (commits
// it, or warns and keeps the focus).

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

class MenuBarLeaveWatch : public QObject {
public:
    // Watches the menu bars of window (a child of it, gone with it).
    explicit MenuBarLeaveWatch(QWidget& window);
    ~MenuBarLeaveWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnFocusChanged(QWidget* old, QWidget* now);
    void Release();

    QWidget& m_window;
    QPointer<QWidget> m_waiting;
    // Whether the application's events pass through eventFilter: only while
    // a control waits.
    bool m_filtering = false;
};
