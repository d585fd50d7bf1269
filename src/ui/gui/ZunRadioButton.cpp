#include "ui/gui/ZunRadioButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunDialog.h"

CZunRadioButton::CZunRadioButton(const QString& text, QWidget* parent, int controlId) : QAbstractButton(parent)
{
    SetControlId(this, controlId);
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CZunRadioButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int box = BoxSizeNow();
    return QSize(box + 4 + fm.horizontalAdvance(text()) + 4, std::max(box, fm.height()) + 4);
}

bool CZunRadioButton::SetReadOnly(bool on)
{
    if (m_readOnly == on)
        return false;
    m_readOnly = on;
    update();
    return true;
}

QList<CZunRadioButton*> CZunRadioButton::Group() const
{
    QList<CZunRadioButton*> group;
    const QWidget* parent = parentWidget();
    if (!parent)
        return {const_cast<CZunRadioButton*>(this)};
    QList<QWidget*> siblings;
    for (QObject* child : parent->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            siblings.append(w);
    const qsizetype self = siblings.indexOf(const_cast<CZunRadioButton*>(this));
    qsizetype first = self;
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
    look.readOnly = m_readOnly;
    look.pushed = isDown();
    look.checked = m_checked;
    return RadioImage(look);
}

void CZunRadioButton::DrawCircle(QPainter& painter, const QRect& item) { DrawBoxImage(painter, item, BoxImage(), true); }

void CZunRadioButton::DrawFocus(QPainter& painter, const QRect& item) { DrawBoxFocus(painter, *this, item, text()); }

void CZunRadioButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();
    p.fillRect(item, palette().color(QPalette::Button));
    DrawCircle(p, item);
    DrawBoxCaption(p, *this, item, text());
    if (hasFocus())
        DrawFocus(p, item);
}

void CZunRadioButton::UserToggle()
{
    if (IsViewOrServerState() || m_readOnly)
        return;
    SetCheckKeepingGroup(!m_checked);
}

void CZunRadioButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        CancelAssignmentStamp();
        m_pressed = true;
    }
    QAbstractButton::mousePressEvent(event);
}

void CZunRadioButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    if (!m_pressed)
        return;
    m_pressed = false;
    if (HitTest(event->position().toPoint()))
        UserToggle();
    if (m_readOnly) {
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CZunRadioButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !m_readOnly)
        if (QWidget* parent = ControlParent(this))
            PostToWidget(parent, CtlMsg::LeftDoubleClick, MouseKeyState(event->buttons(), event->modifiers()),
                         ScreenPointOf(this, event->position().toPoint()));
}

void CZunRadioButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !(event->modifiers() & Qt::ControlModifier)) {
        UserToggle();
        if (m_readOnly) {
            setDown(false);
            event->accept();
            return;
        }
    }
    QAbstractButton::keyReleaseEvent(event);
}

void CZunRadioButton::focusInEvent(QFocusEvent* event)
{
    // Tabbing through a group in VIEW or SERVER state must not change it either.
    if (checkOnFocus && !m_readOnly && !IsViewOrServerState())
        SetCheckKeepingGroup(true);
    QAbstractButton::focusInEvent(event);
}
