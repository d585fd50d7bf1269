/*
 * Sends a push button's mouse input down one of two paths, chosen per mouse button by
 * m_mouseFlags. Route takes the press, release and double-click events and either calls the
 * OnButton handlers, which report to the owner window by posted messages, or hands the event to
 * QPushButton through Standard. A handled press sets m_tracking, mouse moves then update the
 * pressed look, and the release ends the tracking and posts the click if the pointer is still over
 * the button. The space bar posts a click message too, besides Qt's own key handling.
 */
#include "ui/gui/ZunButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/WindowMessages.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

CZunButton::CZunButton(const QString& text, QWidget* parent, int controlId)
    : QPushButton(text, parent), m_mouseFlags(ButtonMouse::Default)
{
    SetControlId(this, controlId);
    // The dialog must not move the default look by focus.
    setAutoDefault(false);
}

void CZunButton::SetDefault(bool on)
{
    setDefault(on);
    update();
}

bool CZunButton::HitTest(const QPoint& point) const { return rect().contains(point); }

// The point arrives in client coordinates and leaves in screen coordinates. A button without an
// owner window posts nothing.
void CZunButton::PostToParent(uint32_t message, uintptr_t wParam, const QPoint& point)
{
    if (QWidget* parent = ControlParent(this))
        PostToWidget(parent, message, wParam, ScreenPointOf(this, point));
}

// Starts a tracked press when the flags hold this button's tracking bit. A second button pressed
// while m_tracking is set is ignored, so one press is followed at a time.
void CZunButton::OnButtonDown(int button, uintptr_t, const QPoint&)
{
    const ButtonMessages m = GetButtonMessages(button);
    if (!(m_mouseFlags & m.trackBit) || m_tracking)
        return;
    m_tracking = true;
    setDown(true); // Qt keeps the mouse with the widget while a button is held
}

void CZunButton::OnButtonUp(int button, uintptr_t keys, const QPoint& point)
{
    const ButtonMessages m = GetButtonMessages(button);
    if (m_mouseFlags & m.trackBit) {
        // A release without a tracked press ends here. After a handled double-click this is the
        // usual case: OnButtonDblClk starts no tracking, so press, release, double-click, release
        // gives one click and one double-click message.
        if (!m_tracking)
            return;
        setDown(false);
    }
    if (m_tracking) {
        // Tracking ends wherever the pointer is, but the click is posted just for a release over
        // the button, so dragging off it cancels.
        m_tracking = false;
        if (HitTest(point) && m.click)
            PostToParent(m.click, keys, point);
    }
}

void CZunButton::OnButtonDblClk(int button, uintptr_t keys, const QPoint& point)
{
    const ButtonMessages m = GetButtonMessages(button);
    if (m.doubleClick)
        PostToParent(m.doubleClick, keys, point);
}

// Calls itself once with a copy of the event when the button has to be changed; the copy's button
// equals asButton, so the second call reaches the switch.
void CZunButton::Standard(QMouseEvent* event, Action action, Qt::MouseButton asButton)
{
    if (asButton != event->button()) {
        // The right button acting as the left one.
        Qt::MouseButtons buttons = event->buttons();
        // On a press the used button is in the held set and is swapped for asButton; on a release
        // it has already left the set, which then stays as it is.
        if (buttons & event->button()) {
            buttons &= ~event->button();
            buttons |= asButton;
        }
        QMouseEvent left(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                         asButton, buttons, event->modifiers());
        Standard(&left, action, asButton);
        // Qt reads the accepted flag of the event it delivered, so the copy's answer has to be
        // carried back.
        event->setAccepted(left.isAccepted());
        return;
    }
    switch (action) {
    case Action::Press: QPushButton::mousePressEvent(event); break;
    case Action::Release: QPushButton::mouseReleaseEvent(event); break;
    // A double-click is a second press to the standard button.
    case Action::DoubleClick: QPushButton::mousePressEvent(event); break;
    }
}

void CZunButton::Route(QMouseEvent* event, Action action)
{
    const uintptr_t keys = MouseKeyState(event->buttons(), event->modifiers());
    const QPoint point = event->position().toPoint();
    auto handle = [&](int button) {
        if (action == Action::DoubleClick)
            OnButtonDblClk(button, keys, point);
        else if (action == Action::Press)
            OnButtonDown(button, keys, point);
        else
            OnButtonUp(button, keys, point);
        event->accept();
    };
    auto left = [&] {
        if (action == Action::Press)
            CancelAssignmentStamp();
        const uint32_t bit = action == Action::DoubleClick ? ButtonMouse::LeftDoubleClick : ButtonMouse::LeftHandled;
        if (m_mouseFlags & bit)
            handle(1);
        else if (m_mouseFlags & ButtonMouse::Standard)
            Standard(event, action, Qt::LeftButton);
        else
            event->accept();
    };

    switch (event->button()) {
    case Qt::LeftButton: left(); break;
    case Qt::RightButton: {
        const uint32_t bit = action == Action::DoubleClick ? ButtonMouse::RightDoubleClick : ButtonMouse::RightHandled;
        if (m_mouseFlags & bit)
            handle(2);
        else if (m_mouseFlags & ButtonMouse::RightAsLeft) {
            // The left handler runs as if the left button had been used.
            const uint32_t leftBit = action == Action::DoubleClick ? ButtonMouse::LeftDoubleClick : ButtonMouse::LeftHandled;
            if (action == Action::Press)
                CancelAssignmentStamp();
            if (m_mouseFlags & leftBit)
                handle(1);
            else if (m_mouseFlags & ButtonMouse::Standard)
                Standard(event, action, Qt::LeftButton);
        } else if (m_mouseFlags & ButtonMouse::Standard)
            Standard(event, action, Qt::RightButton);
        break;
    }
    case Qt::MiddleButton: {
        const uint32_t bit = action == Action::DoubleClick ? ButtonMouse::MiddleDoubleClick : ButtonMouse::MiddleHandled;
        if (m_mouseFlags & bit)
            handle(3);
        else if (m_mouseFlags & ButtonMouse::Standard)
            Standard(event, action, Qt::MiddleButton);
        break;
    }
    default:
        if (m_mouseFlags & ButtonMouse::Standard)
            Standard(event, action, event->button());
        break;
    }
}

void CZunButton::mousePressEvent(QMouseEvent* event) { Route(event, Action::Press); }
void CZunButton::mouseReleaseEvent(QMouseEvent* event) { Route(event, Action::Release); }
void CZunButton::mouseDoubleClickEvent(QMouseEvent* event) { Route(event, Action::DoubleClick); }

void CZunButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking)
        setDown(HitTest(event->position().toPoint()));
    QPushButton::mouseMoveEvent(event);
}

void CZunButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !(event->modifiers() & Qt::ControlModifier)) {
        // Shift+Space stands for the right button just when the flags handle that button;
        // otherwise it counts as a left click. Key repeats and Ctrl+Space post nothing.
        const bool right = (event->modifiers() & Qt::ShiftModifier) && (m_mouseFlags & ButtonMouse::RightHandled);
        PostToParent(right ? CtlMsg::RightClick : CtlMsg::LeftClick, 0, QPoint(2, 2));
    }
    QPushButton::keyReleaseEvent(event);
}

void CZunButton::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    if (CommitsOnFocusIn(*event))
        PostToWidget(ControlParent(this), Msg::CommitEdit, 0, 0);
}
