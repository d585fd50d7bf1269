/*
 * Filters an alpha field's keys before the line edit sees them. Enter and Escape go to the owner,
 * paste keys are handled next, and typed characters are judged by AlphaCharVerdict with the
 * current restriction and lock.
 */
#include "ui/gui/AlphaEdit.h"

#include <QKeyEvent>

#include "ui/EditFilters.h"
#include "ui/gui/ControlOwner.h"

CAlphaEdit::CAlphaEdit(QWidget* parent, int controlId) : CZunEdit(parent, controlId) {}

void CAlphaEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        PostKeyToOwner(*event);
        event->accept();
        return;
    default: break;
    }
    if (HandlePasteKey(event))
        return;
    const std::u32string typed = TypedChars(*event);
    if (typed.empty()) {
        // Keys without a character: standard handling unless locked.
        if (IsLocked())
            event->accept();
        else
            QLineEdit::keyPressEvent(event);
        return;
    }
    // One refused character ends the whole event, so a key that yields several characters goes in
    // completely or not at all.
    for (const char32_t c : typed) {
        switch (AlphaCharVerdict(c, m_restricted, IsLocked())) {
        case CharVerdict::Accept: break;
        case CharVerdict::Drop: event->accept(); return;
        default:
            ControlBeep();
            event->accept();
            return;
        }
    }
    m_backspace = typed.size() == 1 && typed[0] == kBackspaceChar;
    QLineEdit::keyPressEvent(event);
}

bool CAlphaEdit::TakesChar(char32_t c) const
{
    // Passes false for the lock: the answer concerns the character alone.
    return c != kBackspaceChar && AlphaCharVerdict(c, m_restricted, false) == CharVerdict::Accept;
}
