#include "shell/gui/PickCursors.h"

#include <array>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "keypanel/gui/AssnEdit.h"
#include "shell/CommandTable.h"

namespace {

constexpr int kCursorSize = 32;

// An arrow with a key cap beside it; the second cursor adds one bar under the
// cap, the third two.
QPixmap DrawPickCursor(int number)
{
    QPixmap picture(kCursorSize, kCursorSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(11, 19);
    arrow.lineTo(8, 12);
    arrow.lineTo(13, 12);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    // The key cap the assignment is held on.
    const QRectF cap(14.5, 14.5, 14, 10);
    painter.setBrush(QColor(0xFF, 0xE0, 0x40));
    painter.drawRoundedRect(cap, 2, 2);
    painter.setBrush(Qt::black);
    for (int bar = 1; bar < number; ++bar)
        painter.drawRect(QRectF(15, 25.5 + 3 * (bar - 1), 13, 1.5));
    return picture;
}

// The modifiers held once the key event is over: the event of a modifier
// key itself may carry the state from before it.
Qt::KeyboardModifiers ModifiersAfter(const QKeyEvent& event)
{
    Qt::KeyboardModifiers modifiers = event.modifiers();
    Qt::KeyboardModifier own = Qt::NoModifier;
    switch (event.key()) {
    case Qt::Key_Shift: own = Qt::ShiftModifier; break;
    case Qt::Key_Control: own = Qt::ControlModifier; break;
    case Qt::Key_Alt: own = Qt::AltModifier; break;
    default: return modifiers;
    }
    modifiers.setFlag(own, event.type() == QEvent::KeyPress);
    return modifiers;
}

} // namespace

QCursor PickCursor(int number)
{
    static std::array<QCursor, 3> cursors = [] {
        std::array<QCursor, 3> made;
        for (int n = 1; n <= 3; ++n)
            made[size_t(n - 1)] = QCursor(DrawPickCursor(n), 1, 1);
        return made;
    }();
    return cursors[size_t(std::clamp(number, 1, 3) - 1)];
}

CPickCursorWatch::CPickCursorWatch(QMainWindow& frame) : QObject(&frame), m_frame(frame)
{
    qApp->installEventFilter(this);
}

CPickCursorWatch::~CPickCursorWatch()
{
    qApp->removeEventFilter(this);
    m_wanted = 0;
    Apply();
}

bool CPickCursorWatch::IsOverClientArea() const
{
    const QPoint at = QCursor::pos();
    const QWidget* top = QApplication::topLevelAt(at);
    if (!top)
        return true; // over nowhere
    if (top != &m_frame)
        return false;
    const QPoint local = m_frame.mapFromGlobal(at);
    const QMenuBar* menu = m_frame.menuBar();
    if (menu && menu->isVisible() && menu->geometry().contains(local))
        return false;
    return m_frame.rect().contains(local);
}

void CPickCursorWatch::Update(Qt::KeyboardModifiers modifiers)
{
    const bool pick = CAssnEdit::IsPickMode();
    const int wanted = pick ? PickModeCursor(true, IsOverClientArea(), modifiers & Qt::ControlModifier,
                                             modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier)
                            : 0;
    m_wanted = wanted;
    Apply();
}

void CPickCursorWatch::Apply()
{
    if (m_wanted == m_shown)
        return;
    const QCursor* top = QApplication::overrideCursor();
    const bool ownTop = m_shown ? top && *top == PickCursor(m_shown) : top == nullptr;
    if (!ownTop)
        return; // a wait cursor stands above: its end is awaited
    if (!m_wanted)
        QApplication::restoreOverrideCursor();
    else if (!m_shown)
        QApplication::setOverrideCursor(PickCursor(m_wanted));
    else
        QApplication::changeOverrideCursor(PickCursor(m_wanted));
    m_shown = m_wanted;
}

bool CPickCursorWatch::eventFilter(QObject*, QEvent* event)
{
    // A change held back for a wait cursor follows once that is gone.
    if (m_wanted != m_shown)
        Apply();
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_shown || CAssnEdit::IsPickMode())
            Update(ModifiersAfter(*static_cast<QKeyEvent*>(event)));
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (m_shown || CAssnEdit::IsPickMode())
            Update(static_cast<QMouseEvent*>(event)->modifiers());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A press may start or end the pick mode: the cursor follows once
        // the press is handled.
        const Qt::KeyboardModifiers modifiers = static_cast<QMouseEvent*>(event)->modifiers();
        QMetaObject::invokeMethod(this, [this, modifiers] { Update(modifiers); }, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return false;
}
