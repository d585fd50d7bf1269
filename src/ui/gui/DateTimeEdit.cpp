/*
 * Restricts typing to the characters of the current mode and reports Enter and Escape to the owner
 * with the control's id, leaving the text as it is. The checks run in order: field keys, paste,
 * keys without a character, the lock, then the characters.
 */
#include "ui/gui/DateTimeEdit.h"

#include <QKeyEvent>

#include "ui/ControlMessages.h"
#include "ui/EditFilters.h"
#include "ui/gui/ControlOwner.h"

CDateTimeEdit::CDateTimeEdit(QWidget* parent, int controlId, bool dateMode)
    : CZunEdit(parent, controlId), m_dateMode(dateMode)
{
}

void CDateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PostToWidget(OwnerWindow(), CtlMsg::FieldEnter, uintptr_t(ControlId()), 0);
        event->accept();
        return;
    case Qt::Key_Escape:
        PostToWidget(OwnerWindow(), CtlMsg::FieldEscape, uintptr_t(ControlId()), 0);
        event->accept();
        return;
    default: break;
    }
    if (HandlePasteKey(event))
        return;
    const std::u32string typed = TypedChars(*event);
    if (typed.empty()) {
        CZunEdit::keyPressEvent(event);
        return;
    }
    // Keys without a character have already gone to the base class, so the lock swallows typed
    // characters only, without a beep.
    if (IsLocked()) {
        event->accept();
        return;
    }
    for (const char32_t c : typed)
        if (DateTimeCharVerdict(c, m_dateMode) != CharVerdict::Accept) {
            ControlBeep();
            event->accept();
            return;
        }
    QLineEdit::keyPressEvent(event);
}

bool CDateTimeEdit::TakesChar(char32_t c) const
{
    return c != kBackspaceChar && DateTimeCharVerdict(c, m_dateMode) == CharVerdict::Accept;
}
