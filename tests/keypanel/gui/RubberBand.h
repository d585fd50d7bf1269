#pragma once
// The operator's mouse on the keypanel view's background: the point in the
// gap between two controls, a move with the left button held, and a whole
// rubber band from one gap to another.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

// The point between two controls of the view: the background.
inline QPoint Between(const QWidget& view, const QWidget& left, const QWidget& right)
{
    const QPoint a = left.mapTo(&view, QPoint(left.width(), left.height() / 2));
    const QPoint b = right.mapTo(&view, QPoint(0, right.height() / 2));
    return (a + b) / 2;
}

// A move of the mouse over the view with the left button held.
inline void Move(QWidget& view, const QPoint& at)
{
    QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
}

// Presses on the background at from, drags to to and lets go there.
inline void DragRubberBand(QWidget& view, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    Move(view, from + QPoint(6, 0));
    Move(view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
}
