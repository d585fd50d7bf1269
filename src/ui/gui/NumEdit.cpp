/*
 * Filters the keys of a number field before QLineEdit sees them. Enter and Escape go to the owner
 * window, paste keys to the base class, and other typed characters are judged by NumCharVerdict
 * under the modes set through Modes(). Text is inserted only after every character of the key
 * event has passed.
 */
#include "ui/gui/NumEdit.h"

#include <QKeyEvent>

#include "platform/WindowMessages.h"
#include "ui/ControlMessages.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"

CNumEdit::CNumEdit(QWidget* parent, int controlId) : CZunEdit(parent, controlId) {}

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PostToWidget(OwnerWindow(), CtlMsg::FieldEnter, uintptr_t(ControlId()), 0);
        // Accepting the event keeps it from the parent dialog, where Enter or Escape would press a
        // button or close it.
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
        // Delete can arrive without a typed character and so skip the verdicts below; a locked
        // field swallows it here, while cursor keys still work.
        if (IsLocked() && event->key() == Qt::Key_Delete)
            event->accept();
        else
            QLineEdit::keyPressEvent(event);
        return;
    }
    const QString any = QString::fromStdString(StringText(kStrAny, "ANY"));
    // An empty localized text falls back to the letter A as the shortcut.
    const char32_t anyFirst = any.isEmpty() ? U'A' : char32_t(any.toUcs4().value(0));
    // One key event may carry several characters; the first one not accepted ends the whole event.
    for (const char32_t c : typed) {
        SendToWidget(OwnerWindow(), Msg::CommitEdit, 0, 0);
        switch (NumCharVerdict(c, m_modes, IsLocked(), anyFirst)) {
        case CharVerdict::Accept:
            // An edit of a stored text takes only what its code page holds.
            if (c < 0x20 || CZunEdit::TakesChar(c))
                break;
            ControlBeep();
            event->accept();
            return;
        case CharVerdict::Drop: event->accept(); return;
        case CharVerdict::AnyShortcut:
            setText(any);
            selectAll();
            event->accept();
            return;
        case CharVerdict::Beep:
            ControlBeep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

bool CNumEdit::TakesChar(char32_t c) const
{
    // The "ANY" shortcut belongs to a typed letter; pasted letters follow the modes alone.
    return c != kBackspaceChar && NumCharVerdict(c, m_modes, false, 0) == CharVerdict::Accept &&
           CZunEdit::TakesChar(c);
}
