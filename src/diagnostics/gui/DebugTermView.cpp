/*
 * Shows the debug terminal and passes typed keys to the link. One CDebugEdit is shared by
 * successive views, and its owner marks the view that currently holds it. A typed character is
 * posted to that view, which queues it on the comm object; a received one reaches the edit under
 * the same message number and goes through CTerminalText into the displayed document.
 * OnInitialUpdate adopts the edit and the destructor gives it up, so the text can outlive the
 * view.
 */
#include "diagnostics/gui/DebugTermView.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "comm/MEROComm.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"

namespace {

const StringEntry kDebugTermStrings[] = {
    {CDebugTermView::kTitleStringId, "Debug Terminal"},
};
const StringTableRegistration kDebugTermStringsAtStartUp(kDebugTermStrings);

constexpr int kViewKindDebugTerminal = 34;
// Copy asked of the view (wParam 0 asks, 1 copies).
constexpr uint32_t kMsgCopy = 0x8414;

QPointer<CDebugEdit>& TheEdit()
{
    // QPointer turns null when Qt deletes the edit along with its parent, and Create then makes a
    // new one.
    static QPointer<CDebugEdit> edit;
    return edit;
}

QFont TerminalFont(const QFont& viewFont)
{
    QFont font(viewFont);
    font.setFamily(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    return font;
}

} // namespace

CDebugEdit* CDebugEdit::Instance() { return TheEdit().data(); }

CDebugEdit& CDebugEdit::Create()
{
    if (!TheEdit())
        TheEdit() = new CDebugEdit;
    return *TheEdit();
}

CDebugEdit::CDebugEdit()
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab must reach keyPressEvent as a character instead of moving the focus.
    setTabChangesFocus(false);
    setGeometry(16, 16, 84, 84);
}

bool CDebugEdit::event(QEvent* event)
{
    if (WidgetMessageTarget::Dispatch(event, *this))
        return true;
    return QPlainTextEdit::event(event);
}

intptr_t CDebugEdit::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t)
{
    if (msg == kMsgTerminalCharacter)
        OnTerminalChar(char(wParam & 0xFF));
    return 0;
}

void CDebugEdit::MoveCaretToEnd()
{
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

void CDebugEdit::OnTerminalChar(char c)
{
    // CTerminalText decides what the character does, and comparing the sizes carries the same
    // change over to the document. A dropped character leaves the size equal and the document as
    // it was.
    const size_t before = m_text.Text().size();
    m_text.Insert(c);
    const std::string& after = m_text.Text();
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    if (after.size() > before)
        cursor.insertText(QString::fromLatin1(after.data() + before, qsizetype(after.size() - before)));
    else if (after.size() < before)
        cursor.deletePreviousChar();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CDebugEdit::keyPressEvent(QKeyEvent* event)
{
    if (!m_owner) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Typed characters go to the intercom only; its echo shows them.
    const int repeat = std::max(event->count(), 1);
    if (event->key() == Qt::Key_Tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        PostToWidget(m_owner, kMsgTerminalCharacter, '\t', repeat);
        event->accept();
        return;
    }
    bool typed = false;
    for (const char32_t ch : event->text().toStdU32String())
        if (const std::optional<char> c = TerminalTypedChar(ch)) {
            PostToWidget(m_owner, kMsgTerminalCharacter, uint8_t(*c), repeat);
            typed = true;
        }
    if (typed) {
        event->accept();
        return;
    }
    // Arrow keys carry no character to send, so they end up here and still move the caret.
    QPlainTextEdit::keyPressEvent(event);
}

void CDebugEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    moveCursor(QTextCursor::End);
}

CDebugTermView::CDebugTermView(CMEROComm* comm, QWidget* parent) : CZunFormView(kViewId, parent), m_comm(comm)
{
    m_titleStringId = kTitleStringId;
}

CDebugTermView::~CDebugTermView()
{
    CDebugEdit* edit = CDebugEdit::Instance();
    // Another view may have taken the edit over already; it must then be left alone.
    if (!edit || edit->Owner() != this)
        return;
    edit->hide();
    // Clearing the owner stops keys from being posted to this view. The edit must also leave it
    // before the base destructors run, because Qt deletes a widget's children with it.
    edit->SetOwner(nullptr);
    // The main window keeps the edit (and its text) until the next view.
    edit->setParent(m_home);
}

void CDebugTermView::OnInitialUpdate()
{
    m_font = TerminalFont(font());
    CZunFormView::OnInitialUpdate();
    // A view that is its own window has no home for the edit, and the destructor then leaves the
    // edit without a parent.
    m_home = window() != this ? window() : nullptr;
    CDebugEdit& edit = CDebugEdit::Create();
    edit.setFont(m_font);
    edit.setParent(this);
    // RecalcLayout ignores an edit this view does not own, so the owner is set first. The later
    // show() is needed because setParent hides a widget.
    edit.SetOwner(this);
    RecalcLayout(-1, -1, width(), height(), 0);
    edit.show();
    edit.setFocus();
}

int CDebugTermView::RecalcLayout(int, int, int width, int height, int state)
{
    CDebugEdit* edit = CDebugEdit::Instance();
    if (!edit || edit->Owner() != this)
        return state;
    edit->setGeometry(kMargin, kMargin, std::max(width - 2 * kMargin, 0), std::max(height - 2 * kMargin, 0));
    return state;
}

CContext* CDebugTermView::GetViewContext() { return CurrentListViewFrame().ViewContext(kViewKindDebugTerminal); }

intptr_t CDebugTermView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case kMsgTerminalCharacter:
        // A full queue drops the rest until the link has sent it.
        if (m_comm)
            m_comm->QueueTerminalChar(char(wParam & 0x7F), int(lParam));
        return 0;
    case kMsgCopy: {
        CDebugEdit* edit = CDebugEdit::Instance();
        if (!edit)
            return 0;
        // The 1 returned below says only that an edit exists, even when nothing is selected to
        // copy.
        if (wParam != 0)
            edit->copy();
        return 1;
    }
    default: return CZunFormView::OnPrivateMessage(msg, wParam, lParam);
    }
}
