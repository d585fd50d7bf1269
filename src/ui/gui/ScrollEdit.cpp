/*
 * A plain text edit that posts paging, and moves past its first or last line, to its owner window
 * and leaves other keys to the base class. Focus and mouse events share the recorded selection and
 * m_selectAllPending: losing the focus records the selection, gaining it restores the selection
 * and arms a select-all, and the next mouse release carries that out unless a drag has changed the
 * selection first.
 */
#include "ui/gui/ScrollEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>

#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

CScrollEdit::CScrollEdit(QWidget* parent, int controlId) : QPlainTextEdit(parent), CZunEditState(this)
{
    SetControlId(this, controlId);
    // Lines are the data's rows: never wrapped.
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void CScrollEdit::Post(uint32_t message) { PostToWidget(OwnerWindow(), message, uintptr_t(ControlIdOf(this)), 0); }

void CScrollEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    m_selectAllPending = true;
    if (m_selectionRecorded) {
        QTextCursor cursor = textCursor();
        // The first call puts anchor and caret at the recorded start, the second moves only the
        // caret, so a selection made backwards comes back backwards.
        cursor.setPosition(m_recordedStart);
        cursor.setPosition(m_recordedEnd, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
}

void CScrollEdit::focusOutEvent(QFocusEvent* event)
{
    const QTextCursor cursor = textCursor();
    m_recordedStart = cursor.anchor();
    m_recordedEnd = cursor.position();
    m_selectionRecorded = true;
    QPlainTextEdit::focusOutEvent(event);
}

void CScrollEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        CancelAssignmentStamp();
    QPlainTextEdit::mousePressEvent(event);
}

void CScrollEdit::mouseMoveEvent(QMouseEvent* event)
{
    // The base class goes first, so that the cursor compared below already includes this move.
    QPlainTextEdit::mouseMoveEvent(event);
    if (!m_selectAllPending)
        return;
    const QTextCursor cursor = textCursor();
    if (!m_selectionRecorded) {
        // With nothing recorded, the first move only sets the baseline; a later move that differs
        // from it counts as a drag.
        m_selectionRecorded = true;
        m_recordedStart = cursor.anchor();
        m_recordedEnd = cursor.position();
    } else if (cursor.anchor() != m_recordedStart || cursor.position() != m_recordedEnd) {
        m_selectAllPending = false;
        m_selectionRecorded = false;
    }
}

void CScrollEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (!m_selectAllPending)
        return;
    // One release uses up the pending select-all, so later clicks just place the caret until the
    // focus is gained again.
    m_selectAllPending = false;
    m_selectionRecorded = false;
    selectAll();
}

void CScrollEdit::keyPressEvent(QKeyEvent* event)
{
    const int line = textCursor().blockNumber();
    switch (event->key()) {
    case Qt::Key_PageUp: Post(CtlMsg::ScrollPageUp); event->accept(); return;
    case Qt::Key_PageDown: Post(CtlMsg::ScrollPageDown); event->accept(); return;
    case Qt::Key_Up:
        if (line == 0) {
            Post(CtlMsg::ScrollLineUp);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        if (line == document()->blockCount() - 1) {
            Post(CtlMsg::ScrollLineDown);
            event->accept();
            return;
        }
        break;
    default: break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CScrollEdit::paintEvent(QPaintEvent* event)
{
    // The viewport's background was filled before the colours could follow
    // a change of the application's state: fill it again.
    ApplyColors();
    {
        // The inner scope ends this painter before the base class opens its own on the same
        // viewport.
        QPainter p(viewport());
        p.fillRect(event->rect(), palette().color(QPalette::Base));
    }
    QPlainTextEdit::paintEvent(event);
}
