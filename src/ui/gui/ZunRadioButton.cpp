/*
 * Radio buttons whose groups follow from their order among the parent's children instead of a
 * group object. SetCheckKeepingGroup uses Group to clear the others and to keep one button
 * checked, and gaining focus can check a button through the same path.
 */
#include "ui/gui/ZunRadioButton.h"

#include <QMouseEvent>

#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"

CZunRadioButton::CZunRadioButton(const QString& text, QWidget* parent, int controlId)
    : CZunBoxButton(text, parent, controlId)
{
}

QList<CZunRadioButton*> CZunRadioButton::Group() const
{
    QList<CZunRadioButton*> group;
    const QWidget* parent = parentWidget();
    if (!parent)
        return {const_cast<CZunRadioButton*>(this)};
    QList<QWidget*> siblings;
    // Plain objects and child windows are left out, so they do not split a group.
    for (QObject* child : parent->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            siblings.append(w);
    const qsizetype self = siblings.indexOf(const_cast<CZunRadioButton*>(this));
    qsizetype first = self;
    // Walks back to the start of the unbroken run of radio buttons, then collects forward. With
    // children A, B, label, C, asking B gives A and B, and C is a group of its own. Creating a
    // widget in between or changing the stacking order therefore changes the groups.
    while (first > 0 && qobject_cast<CZunRadioButton*>(siblings[first - 1]))
        --first;
    for (qsizetype i = first; i < siblings.size(); ++i) {
        auto* radio = qobject_cast<CZunRadioButton*>(siblings[i]);
        if (!radio)
            break;
        group.append(radio);
    }
    return group;
}

void CZunRadioButton::SetCheckKeepingGroup(bool on)
{
    if (on != m_checked) {
        m_checked = on;
        const QList<CZunRadioButton*> group = Group();
        if (on)
            for (CZunRadioButton* other : group)
                if (other != this && other->m_checked) {
                    other->m_checked = false;
                    other->update();
                }
        bool any = false;
        for (const CZunRadioButton* radio : group)
            any = any || radio->m_checked;
        // Unchecking the only checked button is undone here, so a group never loses its last
        // choice this way.
        if (!any)
            m_checked = true;
    }
    update();
}

int CZunRadioButton::BoxImage() const
{
    BoxLook look;
    look.disabled = !isEnabled();
    look.viewState = IsViewOrServerState();
    look.readOnly = IsReadOnly();
    look.pushed = isDown();
    look.checked = m_checked;
    return RadioImage(look);
}

void CZunRadioButton::DrawCircle(QPainter& painter, const QRect& item) { DrawBoxImage(painter, item, BoxImage(), true); }

void CZunRadioButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press acts as a normal press first; the parent hears of the double click
    // afterwards, and not from a read-only button.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !IsReadOnly())
        if (QWidget* parent = ControlParent(this))
            PostToWidget(parent, CtlMsg::LeftDoubleClick, MouseKeyState(event->buttons(), event->modifiers()),
                         ScreenPointOf(this, event->position().toPoint()));
}

void CZunRadioButton::focusInEvent(QFocusEvent* event)
{
    // Tabbing through a group in VIEW or SERVER state must not change it either.
    if (checkOnFocus && !IsReadOnly() && !IsViewOrServerState())
        SetCheckKeepingGroup(true);
    CZunBoxButton::focusInEvent(event);
}
