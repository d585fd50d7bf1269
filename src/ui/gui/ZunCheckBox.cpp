/*
 * Holds the check box's modified and highlighted marks and turns them, with the checked, enabled,
 * pressed, read-only and VIEW states, into the image to draw. Changes repaint through update(),
 * and DrawBox asks BoxImage afresh, so no image is kept between paints.
 */
#include "ui/gui/ZunCheckBox.h"

#include <QMouseEvent>

#include "platform/WindowMessages.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"

CZunCheckBox::CZunCheckBox(const QString& text, QWidget* parent, int controlId)
    : CZunBoxButton(text, parent, controlId)
{
}

bool CZunCheckBox::SetModified(bool on)
{
    // With tracking off, even clearing the mark is refused.
    if (!m_trackModified || m_modified == on)
        return false;
    m_modified = on;
    update();
    return true;
}

bool CZunCheckBox::SetHighlighted(bool on)
{
    if (m_highlighted == on)
        return false;
    m_highlighted = on;
    update();
    return true;
}

// Any nonzero value checks the box. A change made here leaves the modified mark alone; Toggle, the
// user's path, sets it.
void CZunCheckBox::SetCheck(int check)
{
    const bool on = check != 0;
    if (on == m_checked)
        return;
    m_checked = on;
    update();
}

int CZunCheckBox::BoxImage() const
{
    BoxLook look;
    look.disabled = !isEnabled();
    look.highlighted = m_highlighted;
    look.viewState = IsViewOrServerState();
    look.readOnly = IsReadOnly();
    look.pushed = isDown();
    look.modified = IsModified();
    look.checked = m_checked;
    return CheckBoxImage(look);
}

void CZunCheckBox::DrawBox(QPainter& painter, const QRect& item) { DrawBoxImage(painter, item, BoxImage(), false); }

void CZunCheckBox::Toggle()
{
    if (m_trackModified)
        m_modified = true;
    m_checked = !m_checked;
    update();
}

void CZunCheckBox::mousePressEvent(QMouseEvent* event)
{
    // The owner is told of a left press before the base handles it, so a read-only box reports it
    // too.
    if (event->button() == Qt::LeftButton)
        PostToWidget(ControlParent(this), CtlMsg::CheckBoxPress, 0, 0);
    CZunBoxButton::mousePressEvent(event);
}

void CZunCheckBox::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CZunCheckBox::focusInEvent(QFocusEvent* event)
{
    if (CommitsOnFocusIn(*event))
        SendToWidget(ControlParent(this), Msg::CommitEdit, 0, 0);
    CZunBoxButton::focusInEvent(event);
}
