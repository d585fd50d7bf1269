#include "ui/gui/ZunEdit.h"

#include <utility>

#include <QContextMenuEvent>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "platform/CodePage.h"
#include "platform/WindowMessages.h"
#include "ui/AppState.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/TextFieldMenu.h"
#include "ui/gui/ZunDialog.h"

// ---------------------------------------------------------------- state

namespace {
bool Store(bool& field, bool value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Keys that would change the text without typing a character: a locked
// field must ignore them as it ignores typing.
bool EditsWithoutChar(const QKeyEvent& event)
{
    for (const QKeySequence::StandardKey key :
         {QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::DeleteCompleteLine})
        if (event.matches(key))
            return true;
    return false;
}
} // namespace

bool CZunEditState::SetMarked(bool on)
{
    if (!Store(m_marked, on))
        return false;
    Redraw();
    return true;
}

bool CZunEditState::SetMarkKind(bool positive)
{
    if (!m_marked || !Store(m_markPositive, positive))
        return false;
    Redraw();
    return true;
}

bool CZunEditState::SetReadOnlyHighlight(bool on)
{
    if (!Store(m_readOnlyHighlight, on))
        return false;
    Redraw();
    return true;
}

bool CZunEditState::SetHighlighted(bool on)
{
    if (!Store(m_highlighted, on))
        return false;
    Redraw();
    return true;
}

bool CZunEditState::SetSelected(bool on)
{
    if (!Store(m_selected, on))
        return false;
    Redraw();
    return true;
}

bool CZunEditState::SetLocked(bool on)
{
    if (!Store(m_locked, on))
        return false;
    Redraw();
    return true;
}

bool CZunEditState::SetChanged(bool on)
{
    if (!Store(m_changed, on))
        return false;
    Redraw();
    return true;
}

QWidget* CZunEditState::OwnerWindow() const { return m_owner ? m_owner.data() : ControlParent(m_self); }

ColorPair CZunEditState::CurrentColors() const
{
    EditLook look;
    look.selected = m_selected;
    look.highlighted = m_highlighted;
    look.readOnlyStyle = IsReadOnlyStyle();
    look.readOnlyHighlight = m_readOnlyHighlight;
    look.viewState = IsViewOrServerState();
    look.locked = m_locked;
    look.changed = m_changed;
    look.marked = m_marked;
    look.positiveMark = m_markPositive;
    look.dimmed = IsDimmed();
    look.dimStrong = IsDimStrong();
    return EditColors(look, CurrentSystemColors());
}

void CZunEditState::ApplyColors()
{
    const ColorPair c = CurrentColors();
    const QColor text = ToQColor(c.text);
    const QColor base = ToQColor(c.background);
    QPalette pal = m_self->palette();
    if (pal.color(QPalette::Active, QPalette::Base) == base && pal.color(QPalette::Active, QPalette::Text) == text)
        return;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, base);
        pal.setColor(group, QPalette::Text, text);
    }
    m_self->setPalette(pal);
}

void CZunEditState::Redraw()
{
    if (m_redrawHolds > 0) {
        m_redrawHeld = true;
        return;
    }
    ApplyColors();
    m_self->update();
}

CZunEditState::RedrawHold::~RedrawHold()
{
    if (--m_state.m_redrawHolds > 0 || !m_state.m_redrawHeld)
        return;
    m_state.m_redrawHeld = false;
    m_state.Redraw();
}

// ---------------------------------------------------------------- edit

CZunEdit::CZunEdit(QWidget* parent, int controlId) : QLineEdit(parent), CZunEditState(this)
{
    SetControlId(this, controlId);
}

int CZunEdit::ControlId() const { return ControlIdOf(this); }

bool CZunEdit::TakesChar(char32_t c) const { return !m_codePageText || IsCodePagePrintable(c); }

void CZunEdit::PostKeyToOwner(const QKeyEvent& event)
{
    if (QWidget* owner = OwnerWindow())
        QCoreApplication::postEvent(owner, new QKeyEvent(event.type(), event.key(), event.modifiers(), event.text(),
                                                         event.isAutoRepeat(), ushort(event.count())));
}

std::u32string CZunEdit::TypedChars(const QKeyEvent& event)
{
    // Ctrl with a letter types its control character (Ctrl+V is 0x16), as
    // the field filters have always seen clipboard keys.
    const Qt::KeyboardModifiers mods = event.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event.key() >= Qt::Key_A &&
        event.key() <= Qt::Key_Z)
        return std::u32string(1, char32_t(event.key() - Qt::Key_A + 1));
    if (event.key() == Qt::Key_Backspace)
        return std::u32string(1, char32_t(0x08));
    // Delete, Tab, Enter, Escape and the like type nothing.
    std::u32string out;
    for (const uint c : event.text().toUcs4())
        if (c >= 0x20 && c != 0x7F)
            out.push_back(char32_t(c));
    return out;
}

bool CZunEdit::TakesWhole(const QString& text) const
{
    for (const uint c : text.toUcs4())
        if (!TakesChar(char32_t(c))) {
            ControlBeep();
            return false;
        }
    return true;
}

bool CZunEdit::InsertWhole(const QString& text)
{
    if (IsLocked() || isReadOnly() || !TakesWhole(text))
        return false;
    insert(text);
    return true;
}

bool CZunEdit::HandlePasteKey(QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Paste))
        return false;
    InsertWhole(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
    event->accept();
    return true;
}

void CZunEdit::focusInEvent(QFocusEvent* event)
{
    const KeptPlace kept = std::exchange(m_keptForMenu, KeptPlace{});
    if (CommitsOnFocus() && CommitsOnFocusIn(*event))
        SendToWidget(OwnerWindow(), Msg::CommitEdit, 0, 0);
    QLineEdit::focusInEvent(event);
    // Back from a menu, the operator goes on where he was: a half-typed
    // entry is not selected whole, to be replaced by the next key.
    if (kept.kept && IsMenuFocusChange(*event)) {
        if (kept.selectionStart >= 0)
            setSelection(kept.selectionStart, kept.selectionLength);
        else
            setCursorPosition(kept.cursor);
        return;
    }
    m_selectAllPending = true;
    m_selectionRecorded = false;
    selectAll();
}

void CZunEdit::focusOutEvent(QFocusEvent* event)
{
    // Kept before the line edit drops its selection for the menu bar.
    m_keptForMenu = KeptPlace{};
    if (IsMenuFocusChange(*event)) {
        m_keptForMenu.kept = true;
        m_keptForMenu.cursor = cursorPosition();
        m_keptForMenu.selectionStart = selectionStart();
        m_keptForMenu.selectionLength = int(selectedText().size());
    }
    QLineEdit::focusOutEvent(event);
}

void CZunEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        CancelAssignmentStamp();
    QLineEdit::mousePressEvent(event);
}

void CZunEdit::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    if (!m_selectAllPending)
        return;
    const int start = selectionStart();
    const int end = start < 0 ? start : start + int(selectedText().size());
    if (!m_selectionRecorded) {
        m_selectionRecorded = true;
        m_recordedStart = start;
        m_recordedEnd = end;
    } else if (start != m_recordedStart || end != m_recordedEnd) {
        // The user drags a selection of his own: keep it.
        m_selectAllPending = false;
        m_selectionRecorded = false;
    }
}

void CZunEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection where the desktop has one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        InsertWhole(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    if (!m_selectAllPending)
        return;
    m_selectAllPending = false;
    m_selectionRecorded = false;
    selectAll();
}

void CZunEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Enter reaches the dialog's default button and Escape cancels, as
        // in any dialog; the edits that give them a use of their own (the
        // number, alpha and date edits) handle them before this.
        QLineEdit::keyPressEvent(event);
        return;
    default: break;
    }
    if (HandlePasteKey(event))
        return;
    const std::u32string typed = TypedChars(*event);
    if (IsLocked() && (!typed.empty() || EditsWithoutChar(*event))) {
        event->accept();
        return;
    }
    for (const char32_t c : typed)
        if (c >= 0x20 && !TakesChar(c)) {
            ControlBeep();
            event->accept();
            return;
        }
    QLineEdit::keyPressEvent(event);
}

void CZunEdit::paintEvent(QPaintEvent* event)
{
    // VIEW and SERVER state come and go without telling each control.
    ApplyColors();
    QLineEdit::paintEvent(event);
}

void CZunEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // A locked field offers no menu that could paste into it.
    if (IsLocked()) {
        event->accept();
        return;
    }
    // The menu's Paste obeys the character rules as the paste keys do.
    QMenu* menu = CreateTextFieldMenu(
        *this, [this] { InsertWhole(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void CZunEdit::dropEvent(QDropEvent* event)
{
    if (IsLocked() || isReadOnly()) {
        event->ignore();
        return;
    }
    // A dropped text with one refused character is refused whole.
    if (event->mimeData()->hasText() && !TakesWhole(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void CZunEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (IsLocked() || isReadOnly()) {
        event->accept();
        return;
    }
    // A commit is typing that arrives whole: refused whole, as a paste is,
    // when one character breaks the edit's rule. The composition ends either way.
    if (!event->commitString().isEmpty() && !TakesWhole(event->commitString())) {
        QInputMethodEvent ended;
        QLineEdit::inputMethodEvent(&ended);
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}
