/*
 * Paints a bevelled face with a centred picture and turns left-button presses and releases into
 * messages for the widget that ControlParent returns. SetBitmap keeps the requested id apart from
 * the id in use, so a request of 0 stays open and resizeEvent can choose again when the size
 * changes. The sunken look comes from either the base class's down state or the latch, and
 * paintEvent treats both alike.
 */
#include "ui/gui/ZunODButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/WindowMessages.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

CZunODButton::CZunODButton(QWidget* parent, int controlId, int bitmapId) : QAbstractButton(parent)
{
    SetControlId(this, controlId);
    setFocusPolicy(Qt::StrongFocus);
    // The size is still provisional here, so a default picture chosen now may be replaced in
    // resizeEvent.
    SetBitmap(bitmapId);
}

void CZunODButton::SetBitmap(int bitmapId)
{
    m_requestedId = bitmapId;
    m_bitmapId = bitmapId ? bitmapId : PictureButtonDefaultBitmap(width(), height());
    m_picture = ControlBitmap(m_bitmapId);
    update();
}

void CZunODButton::SetLatched(bool latched)
{
    if (latched == m_latched)
        return;
    m_latched = latched;
    update();
}

// Leaves 4 pixels on each side of the picture: a 32 x 32 picture asks for 40 x 40.
QSize CZunODButton::sizeHint() const { return m_picture.size() + QSize(8, 8); }

void CZunODButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Laid-out buttons learn their size late; the default picture follows it.
    if (!m_requestedId && PictureButtonDefaultBitmap(width(), height()) != m_bitmapId)
        SetBitmap(0);
}

void CZunODButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    p.fillRect(r, pal.color(QPalette::Button));

    const bool sunken = isDown() || m_latched;
    const QColor darkShadow = pal.color(QPalette::Shadow);
    const QColor highlight = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor light = pal.color(QPalette::Midlight);
    auto edge = [&](const QRect& box, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        // Drawn second, so the bottom-right colour wins at the two corners both colours share.
        p.setPen(bottomRight);
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    const QRect outer = r;
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (sunken) {
        edge(outer, shadow, light);
        edge(inner, darkShadow, highlight);
    } else {
        edge(outer, highlight, darkShadow);
        edge(inner, light, shadow);
    }
    if (m_picture.isNull())
        return;
    const int shift = sunken ? 1 : 0;
    // Centres the picture and moves it one pixel right and down while sunken: 40 wide with a 32
    // wide picture gives x = 4, or 5 when sunken.
    const int x = r.left() + (r.width() - m_picture.width()) / 2 + shift;
    const int y = r.top() + (r.height() - m_picture.height()) / 2 + shift;
    p.drawPixmap(x, y, m_picture);
}

void CZunODButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PostToWidget(ControlParent(this), CtlMsg::PictureDown, reinterpret_cast<uintptr_t>(this), CtlMsg::PictureDown);
    QAbstractButton::mousePressEvent(event);
}

void CZunODButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so clicked() is emitted before PictureUp is posted. PictureUp
    // also follows a release outside the button, where no click happens.
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        update();
        PostToWidget(ControlParent(this), CtlMsg::PictureUp, reinterpret_cast<uintptr_t>(this), CtlMsg::PictureUp);
    }
}

void CZunODButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a quick pair as a double click; passing it on as a press
    // keeps one PictureDown per left press.
    m_latched = false;
    mousePressEvent(event);
}

void CZunODButton::focusInEvent(QFocusEvent* event)
{
    if (CommitsOnFocusIn(*event))
        SendToWidget(ControlParent(this), Msg::CommitEdit, 0, 0);
    QAbstractButton::focusInEvent(event);
}
