#pragma once
// A real drag of a key edit, offscreen: the test presses the source edit and
// moves the mouse, the edit starts its drag, and this driver does what the
// window system does while the drag runs: it enters the widget under the
// target point, moves there and drops with the modifiers held, delivered
// through Qt's own event routing (so the drop reaches whichever widget takes
// it). The source edit then sees the action the target took.

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTest>

#include <utility>

#include "keypanel/gui/AssnEdit.h"

class KeyDragDriver {
public:
    KeyDragDriver()
    {
        m_previous = SetAssnDragLoop([this](QDrag& drag, Qt::DropActions actions) { return Deliver(drag, actions); });
    }
    ~KeyDragDriver() { SetAssnDragLoop(std::move(m_previous)); }
    KeyDragDriver(const KeyDragDriver&) = delete;
    KeyDragDriver& operator=(const KeyDragDriver&) = delete;

    // Drags from the source edit onto the centre of target with the
    // modifiers held; answers the action the target took.
    Qt::DropAction Drag(QWidget* source, QWidget* target, Qt::KeyboardModifiers modifiers)
    {
        m_target = target;
        m_modifiers = modifiers;
        m_result = Qt::IgnoreAction;
        m_ran = false;
        const QPoint press = source->rect().center();
        QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, press);
        QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(QApplication::startDragDistance() + 5, 0)),
                         source->mapToGlobal(QPointF(press + QPoint(QApplication::startDragDistance() + 5, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(source, &move);
        QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, press);
        QApplication::processEvents();
        return m_result;
    }
    bool Ran() const { return m_ran; }

private:
    Qt::DropAction Deliver(QDrag& drag, Qt::DropActions actions)
    {
        m_ran = true;
        QWidget* window = m_target->window();
        const QPoint at = m_target->mapTo(window, m_target->rect().center());
        QWidget* under = window->childAt(at);
        if (!under)
            under = window;
        const QPoint local = under->mapFrom(window, at);
        QDragEnterEvent enter(local, actions, drag.mimeData(), Qt::LeftButton, m_modifiers);
        QApplication::sendEvent(under, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(local, actions, drag.mimeData(), Qt::LeftButton, m_modifiers);
        QApplication::sendEvent(under, &move);
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(under, &leave);
            return Qt::IgnoreAction;
        }
        QDropEvent drop(QPointF(local), actions, drag.mimeData(), Qt::LeftButton, m_modifiers);
        QApplication::sendEvent(under, &drop);
        m_result = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        return m_result;
    }

    AssnDragLoop m_previous;
    QWidget* m_target = nullptr;
    Qt::KeyboardModifiers m_modifiers;
    Qt::DropAction m_result = Qt::IgnoreAction;
    bool m_ran = false;
};
