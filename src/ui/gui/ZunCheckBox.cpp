#include "ui/gui/ZunCheckBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "platform/WindowMessages.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

int BoxSizeNow() { return BoxSizeForScreen(ControlScreenWidth()); }

void DrawBoxImage(QPainter& painter, const QRect& item, int image, bool radio)
{
    const BoxSource s = BoxImageSource(image, radio, BoxSizeNow(), item.height());
    painter.drawPixmap(item.left(), item.top() + s.destY, ControlBitmap(s.stripId), s.sourceX, s.sourceY, s.size, s.size);
}

void DrawBoxCaption(QPainter& painter, const QWidget& widget, const QRect& item, const QString& text)
{
    QRect textRect = item;
    textRect.setLeft(item.left() + BoxSizeNow() + 4);
    painter.setPen(widget.palette().color(widget.isEnabled() ? QPalette::ButtonText : QPalette::Dark));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
}

void DrawBoxFocus(QPainter& painter, const QWidget& widget, const QRect& item, const QString& text)
{
    if (text.isEmpty())
        return;
    const int box = BoxSizeNow();
    QRect r = painter.fontMetrics().boundingRect(item, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    r.setBottom(r.bottom() + 1);
    r.translate(box + 4, 0);
    r.setRight(r.right() + 1);
    QStyleOptionFocusRect option;
    option.initFrom(&widget);
    option.rect = r.adjusted(-1, 0, 1, 0);
    widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &widget);
}

CZunCheckBox::CZunCheckBox(const QString& text, QWidget* parent, int controlId) : QAbstractButton(parent)
{
    SetControlId(this, controlId);
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CZunCheckBox::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int box = BoxSizeNow();
    return QSize(box + 4 + fm.horizontalAdvance(text()) + 4, std::max(box, fm.height()) + 4);
}

bool CZunCheckBox::SetModified(bool on)
{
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

bool CZunCheckBox::SetReadOnly(bool on)
{
    if (m_readOnly == on)
        return false;
    m_readOnly = on;
    update();
    return true;
}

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
    look.readOnly = m_readOnly;
    look.pushed = isDown();
    look.modified = IsModified();
    look.checked = m_checked;
    return CheckBoxImage(look);
}

void CZunCheckBox::DrawBox(QPainter& painter, const QRect& item) { DrawBoxImage(painter, item, BoxImage(), false); }

void CZunCheckBox::DrawFocus(QPainter& painter, const QRect& item) { DrawBoxFocus(painter, *this, item, text()); }

void CZunCheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();
    p.fillRect(item, palette().color(QPalette::Button));
    DrawBox(p, item);
    DrawBoxCaption(p, *this, item, text());
    if (hasFocus())
        DrawFocus(p, item);
}

void CZunCheckBox::Toggle()
{
    if (IsViewOrServerState() || m_readOnly)
        return;
    if (m_trackModified)
        m_modified = true;
    m_checked = !m_checked;
    update();
}

void CZunCheckBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        CancelAssignmentStamp();
        m_pressed = true;
        PostToWidget(ControlParent(this), CtlMsg::CheckBoxPress, 0, 0);
    }
    QAbstractButton::mousePressEvent(event);
}

void CZunCheckBox::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CZunCheckBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    if (!m_pressed)
        return;
    m_pressed = false;
    if (HitTest(event->position().toPoint()))
        Toggle();
    if (m_readOnly) {
        // The owner never hears a click of a read-only box.
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CZunCheckBox::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !(event->modifiers() & Qt::ControlModifier)) {
        Toggle();
        if (m_readOnly) {
            setDown(false);
            event->accept();
            return;
        }
    }
    QAbstractButton::keyReleaseEvent(event);
}

void CZunCheckBox::focusInEvent(QFocusEvent* event)
{
    SendToWidget(ControlParent(this), Msg::CommitEdit, 0, 0);
    QAbstractButton::focusInEvent(event);
}
