#include "ui/gui/MenuBarLeaveWatch.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "ui/gui/ControlOwner.h"

namespace {

bool IsMenu(const QWidget* widget)
{
    return qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QMenu*>(widget);
}

} // namespace

MenuBarLeaveWatch::MenuBarLeaveWatch(QWidget& window) : QObject(&window), m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, &MenuBarLeaveWatch::OnFocusChanged);
}

MenuBarLeaveWatch::~MenuBarLeaveWatch() { Release(); }

void MenuBarLeaveWatch::Release()
{
    m_waiting = nullptr;
    if (m_filtering)
        qApp->removeEventFilter(this);
    m_filtering = false;
}

// The menu bar takes the focus only to take the keys; the control it came
// from is the one the menu bar hands it back to.
void MenuBarLeaveWatch::OnFocusChanged(QWidget* old, QWidget* now)
{
    if (!old || !qobject_cast<QMenuBar*>(now) || now->window() != &m_window || IsMenu(old) ||
        old->window() != &m_window)
        return;
    m_waiting = old;
    if (!m_filtering)
        qApp->installEventFilter(this);
    m_filtering = true;
}

bool MenuBarLeaveWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
        return false;
    auto* taking = static_cast<QWidget*>(watched);
    if (!m_waiting || taking == m_waiting) {
        Release();
        return false;
    }
    // The menus themselves, and another window taking the activation (a
    // dialog the chosen command opened): the control still waits, as it
    // does when its window loses the activation.
    if (IsMenu(taking) || taking->window() != m_waiting->window())
        return false;
    const QPointer<QWidget> left = m_waiting;
    Release();
    const auto* in = static_cast<QFocusEvent*>(event);
    const Qt::FocusReason reason =
        IsMenuFocusChange(*in) || in->reason() == Qt::ActiveWindowFocusReason ? Qt::OtherFocusReason : in->reason();
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(left, &out);
    // A refused entry takes the focus back: the other control never had it.
    return QApplication::focusWidget() != taking;
}
