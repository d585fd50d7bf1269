/*
 * Draws a box with an optional caption and focus frame, and toggles it by mouse or Space. The
 * drawing functions share one layout: the box at the left, four pixels of gap, then the text. The
 * input handlers call UserToggle before the base class handles the release, so the toggle has run
 * when the click signal goes out; a release on a read-only button causes neither.
 */
#include "ui/gui/ZunBoxButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "ui/AppState.h"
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
    // Most boxes of a view carry no caption; laying out no text costs as
    // much as laying out some.
    if (text.isEmpty())
        return;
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
    // Measured from the item's left edge, then moved past the box and gap. With a 13-pixel box,
    // item left 0 and text 40 wide, 0..39 becomes 17..56, then 17..57, and the frame spans 16..58,
    // ending on the last of the 59 pixels WidthForText gives.
    QRect r = painter.fontMetrics().boundingRect(item, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    r.setBottom(r.bottom() + 1);
    r.translate(box + 4, 0);
    r.setRight(r.right() + 1);
    QStyleOptionFocusRect option;
    option.initFrom(&widget);
    option.rect = r.adjusted(-1, 0, 1, 0);
    widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &widget);
}

CZunBoxButton::CZunBoxButton(const QString& text, QWidget* parent, int controlId) : QAbstractButton(parent)
{
    SetControlId(this, controlId);
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CZunBoxButton::sizeHint() const
{
    return QSize(WidthForText(text()), std::max(BoxSizeNow(), fontMetrics().height()) + 4);
}

int CZunBoxButton::WidthForText(const QString& text) const
{
    // The box, the gap to the caption, the caption and the focus
    // rectangle's two pixels beyond it.
    return BoxSizeNow() + 4 + fontMetrics().horizontalAdvance(text) + 2;
}

bool CZunBoxButton::SetReadOnly(bool on)
{
    // True tells the caller that the state changed; an unchanged state costs no repaint.
    if (m_readOnly == on)
        return false;
    m_readOnly = on;
    update();
    return true;
}

void CZunBoxButton::DrawFocus(QPainter& painter, const QRect& item) { DrawBoxFocus(painter, *this, item, text()); }

void CZunBoxButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();
    p.fillRect(item, palette().color(QPalette::Button));
    DrawBox(p, item);
    DrawBoxCaption(p, *this, item, text());
    if (hasFocus())
        DrawFocus(p, item);
}

void CZunBoxButton::UserToggle()
{
    // In view or server state only the toggle is blocked and the click still goes out; for a
    // read-only button the callers swallow the release as well.
    if (IsViewOrServerState() || m_readOnly)
        return;
    Toggle();
}

void CZunBoxButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        CancelAssignmentStamp();
        m_pressed = true;
    }
    QAbstractButton::mousePressEvent(event);
}

void CZunBoxButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    // A left release without an earlier press here is dropped before the base class sees it.
    if (!m_pressed)
        return;
    m_pressed = false;
    // A release that fails the hit test toggles nothing, but the base class still gets it to lift
    // the button.
    if (HitTest(event->position().toPoint()))
        UserToggle();
    if (!SwallowIfReadOnly(event))
        QAbstractButton::mouseReleaseEvent(event);
}

void CZunBoxButton::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat releases of a held Space, and Ctrl+Space, skip the toggle and go straight to the
    // base class.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !(event->modifiers() & Qt::ControlModifier)) {
        UserToggle();
        if (SwallowIfReadOnly(event))
            return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

// Swallowing bypasses the base class's release handling, so the pressed look has to be lifted
// here.
bool CZunBoxButton::SwallowIfReadOnly(QEvent* event)
{
    if (!m_readOnly)
        return false;
    // The owner never hears a click of a read-only button.
    setDown(false);
    event->accept();
    return true;
}
