/*
 * Turns mouse and key presses into commands carrying the control's id. A press stores which half
 * was hit and starts a timer, whose timeouts go on reporting while the button is down; the release
 * stops it. The Up and Down keys take the same path by posting mouse events to the control,
 * whereas Space goes through the base button's key handling. The key handlers take an active
 * m_repeat as a press in progress.
 */
#include "ui/gui/ZunSpinner.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

namespace {
int g_firstMs = 0;
int g_repeatMs = 0;
int FirstMs() { return g_firstMs > 0 ? g_firstMs : CZunSpinner::kFirstRepeatMs; }
int RepeatMs() { return g_repeatMs > 0 ? g_repeatMs : CZunSpinner::kRepeatMs; }
} // namespace

// The periods are shared by all spinners. A running timer keeps its interval until it is next
// started, and a value of 0 or less selects the default.
void CZunSpinner::SetRepeatPeriods(int firstMs, int repeatMs)
{
    g_firstMs = firstMs;
    g_repeatMs = repeatMs;
}

CZunSpinner::CZunSpinner(QWidget* parent, int controlId) : QAbstractButton(parent)
{
    SetControlId(this, controlId);
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_repeat, &QTimer::timeout, this, &CZunSpinner::OnRepeat);
}

QSize CZunSpinner::sizeHint() const { return QSize(m_width, 2 * m_half - 1); }

void CZunSpinner::FitToArrows()
{
    m_half = kSpinnerHalf;
    m_width = kSpinnerHalf;
    m_firstSet = true;
    if (!parentWidget())
        return;
    // The middle is taken from the old geometry: a control at top 10 and 40 high has it at 30, so
    // with a half of 19 the new top is 11.
    const QRect old = geometry();
    setGeometry(old.left(), old.top() + old.height() / 2 - kSpinnerHalf, kSpinnerHalf, 2 * kSpinnerHalf - 1);
    setFixedSize(kSpinnerHalf, 2 * kSpinnerHalf - 1);
}

void CZunSpinner::SetArrowSet(bool first)
{
    m_firstSet = first;
    update();
}

void CZunSpinner::StartRepeat() { m_repeat.start(FirstMs()); }

void CZunSpinner::OnRepeat()
{
    // Dragging off the button clears its down state but not the timer, so the reports pause and go
    // on when the pointer returns.
    if (!isDown())
        return;
    m_repeat.start(RepeatMs());
    emit command(ControlIdOf(this));
}

void CZunSpinner::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    // Stored before the command goes out, so that an owner asking IsUpperActive gets the half of
    // this press.
    m_upper = event->position().y() <= m_half;
    if (!m_tracking) {
        m_tracking = true;
        StartRepeat();
    }
    emit command(ControlIdOf(this));
    QAbstractButton::mousePressEvent(event);
    update();
}

void CZunSpinner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_tracking) {
        m_tracking = false;
        m_repeat.stop();
    }
    // The release ends the press; the command went out with it already.
    setDown(false);
    event->accept();
    update();
}

// The second press of a quick pair arrives as a double click; handled as a press, it counts too.
void CZunSpinner::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CZunSpinner::PostMouse(QEvent::Type type, int y)
{
    const QPointF local(2, y);
    // The event queue takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(this, new QMouseEvent(type, local, local, mapToGlobal(local), Qt::LeftButton,
                                                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                      Qt::NoModifier));
}

void CZunSpinner::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        if (!event->isAutoRepeat() && !m_repeat.isActive())
            StartRepeat();
        QAbstractButton::keyPressEvent(event);
        break;
    case Qt::Key_Up:
        if (!m_repeat.isActive())
            PostMouse(QEvent::MouseButtonPress, 2);
        event->accept();
        break;
    case Qt::Key_Down:
        if (!m_repeat.isActive())
            PostMouse(QEvent::MouseButtonPress, m_half + 2);
        event->accept();
        break;
    default: QAbstractButton::keyPressEvent(event); break;
    }
}

void CZunSpinner::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can send pairs of release and press; taken as real releases, they would end the
    // repeat.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space: {
        m_repeat.stop();
        // Read first, since the base handler clears the down state.
        const bool wasDown = isDown();
        QAbstractButton::keyReleaseEvent(event);
        if (wasDown)
            emit command(ControlIdOf(this)); // the button's own click on release
        break;
    }
    case Qt::Key_Up:
        if (m_repeat.isActive())
            PostMouse(QEvent::MouseButtonRelease, 2);
        event->accept();
        break;
    case Qt::Key_Down:
        if (m_repeat.isActive())
            PostMouse(QEvent::MouseButtonRelease, m_half + 2);
        event->accept();
        break;
    default: QAbstractButton::keyReleaseEvent(event); break;
    }
}

void CZunSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap strip = ControlBitmap(m_firstSet ? kSpinnerStripUp : kSpinnerStripAlt);
    const int image = SpinnerImage(!isEnabled(), hasFocus(), isDown());
    const int upper = m_upper ? image : 0;
    const int lower = m_upper ? 0 : image;
    p.drawPixmap(0, 0, strip, upper * m_width, 0, m_width, m_half);
    // The halves share one pixel row: with m_half 19 the lower one covers rows 18 to 36, which
    // gives the height of 37.
    p.drawPixmap(0, m_half - 1, strip, lower * m_width, m_half, m_width, m_half);
}
