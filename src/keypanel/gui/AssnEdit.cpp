#include "keypanel/gui/AssnEdit.h"

#include "keypanel/gui/DragCursors.h"

#include <QContextMenuEvent>

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <utility>

#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/AssignmentRules.h"
#include "keypanel/KeypanelViewState.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"
#include "platform/gui/ShownText.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunFormView.h"

namespace {

struct PickState {
    bool on = false;
    KeyAssn held = KeyAssn::Empty();
};

PickState& Pick()
{
    static PickState state;
    return state;
}

AssnDragLoop& DragLoop()
{
    static AssnDragLoop loop;
    return loop;
}

// One drag runs at a time, application-wide. The source may go while its
// drag runs (a view re-created from inside the drag loop): then no drag
// source is left to ask.
QPointer<CAssnEdit>& Dragging()
{
    static QPointer<CAssnEdit> edit;
    return edit;
}

} // namespace

AssnDragLoop SetAssnDragLoop(AssnDragLoop loop) { return std::exchange(DragLoop(), std::move(loop)); }

CAssnEdit* CAssnEdit::DraggingEdit() { return Dragging(); }

CAssnEdit::CAssnEdit(QWidget* parent, int controlId) : CZunEdit(parent, controlId)
{
    setMouseTracking(true); // the status bar follows the mouse over the key
    // Drops on a key go to its view, which knows the key's rules: the line
    // edit's own text drop would show a text the key does not hold.
    setAcceptDrops(false);
    // Whatever changed the text (typing, an editing key of the line edit),
    // it is typed text now: it is resolved on Enter or when the focus
    // leaves, so the edit never keeps showing what the key does not hold.
    connect(this, &QLineEdit::textEdited, this, [this] { m_typingPending = true; });
}

bool CAssnEdit::IsPickMode() { return Pick().on; }
const KeyAssn& CAssnEdit::HeldAssignment() { return Pick().held; }

void CAssnEdit::EndPickMode()
{
    if (!Pick().on)
        return;
    Pick().on = false;
}

void CAssnEdit::OnPickClick(Qt::KeyboardModifiers)
{
    if (!isReadOnly())
        ApplyAssignment(Pick().held);
}

void CAssnEdit::EmptyAfterMove() { ApplyAssignment(KeyAssn::Empty()); }

void CAssnEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || IsViewOrServerState() || HasRestrictedLook() || IsLabelEdit()) {
        CZunEdit::mouseDoubleClickEvent(event);
        return;
    }
    // Picks the assignment up: clicks on other edits apply it.
    event->accept();
    m_dragArmed = false;
    // The frame shows the pick cursor while the mode lasts.
    Pick().on = true;
    Pick().held = m_assignment;
    setFocus();
    selectAll();
}

void CAssnEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        EndPickMode();
        setFocus();
        selectAll();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CZunEdit::mousePressEvent(event);
        return;
    }
    if (Pick().on) {
        event->accept();
        if (!IsViewOrServerState())
            OnPickClick(event->modifiers());
        update();
        return;
    }
    // A drag starts once the mouse moves far enough with the button down.
    m_pressPoint = event->position().toPoint();
    m_dragArmed = !IsViewOrServerState() && !HasRestrictedLook();
    CZunEdit::mousePressEvent(event);
}

void CAssnEdit::mouseMoveEvent(QMouseEvent* event)
{
    // Hovering a key names its assignment in the status bar.
    if (!(event->buttons() & Qt::LeftButton))
        ShowStatusItem();
    if (m_dragArmed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragArmed = false;
        event->accept();
        StartDrag();
        return;
    }
    CZunEdit::mouseMoveEvent(event);
}

void CAssnEdit::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    // The middle button's selection paste is typing: none in VIEW or SERVER state.
    if (event->button() == Qt::MiddleButton && IsViewOrServerState()) {
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton && HasKeyMenu()) {
        event->accept();
        ShowKeyMenu(event->globalPosition().toPoint());
        return;
    }
    CZunEdit::mouseReleaseEvent(event);
}

void CAssnEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!HasKeyMenu()) {
        CZunEdit::contextMenuEvent(event);
        return;
    }
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowKeyMenu(mapToGlobal(rect().bottomLeft()));
}

bool CAssnEdit::StartDrag()
{
    if (IsViewOrServerState() || HasRestrictedLook())
        return false;
    // Events run while the drag does: the view may be re-created and this
    // edit deleted before the loop returns.
    const QPointer<CAssnEdit> self(this);
    std::array<uint8_t, kKeyDragDataSize> block = MakeAssignmentDragBlock(m_assignment, IsLabelEdit());
    // The owner may add the whole key's data.
    SendToWidget(OwnerWindow(), AssnEditMsg::CompleteDragBlock, reinterpret_cast<uintptr_t>(this),
                 reinterpret_cast<intptr_t>(&block));
    auto* mime = new QMimeData;
    const int format = RegisteredClipboardFormats().IdOf("Intercom Drag-Drop");
    mime->setData(ClipboardFormatMimeType(format),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    dropReceived = false;
    // The application owns the drag, not this edit: Qt's drag loop uses it
    // to the end, even when the view and its edits go meanwhile. Targets
    // ask DraggingEdit for the source, which knows when it went.
    const QPointer<QDrag> drag(new QDrag(QCoreApplication::instance()));
    drag->setMimeData(mime);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // The cursors of the plain effects; a target that knows more about its
    // drop (an insert) gives its effect through GiveFeedback.
    m_drag = drag;
    for (const uint32_t effect : {DropEffect::kCopy, DropEffect::kMove, DropEffect::kLink | DropEffect::kMove})
        GiveFeedback(effect);
    // The owner knows its own key as the drag's source until the drag ends.
    Dragging() = this;
    Qt::DropAction result = Qt::IgnoreAction;
    if (DragLoop()) {
        result = DragLoop()(*drag, actions);
        if (drag)
            drag->deleteLater();
    } else {
        result = drag->exec(actions, Qt::CopyAction); // the drag deletes itself
    }
    if (!self)
        return true; // the source is gone: there is no key left to empty
    Dragging() = nullptr;
    m_drag = nullptr;
    // A move empties the source; an insert (the link effect) never does, as
    // the view that took it has already put the row in order.
    if (result == Qt::MoveAction && !dropReceived && !IsLocked())
        EmptyAfterMove();
    return true;
}

void CAssnEdit::GiveFeedback(uint32_t effect)
{
    if (!m_drag)
        return;
    const Qt::DropAction action = (effect & DropEffect::kLink)   ? Qt::LinkAction
                                  : (effect & DropEffect::kMove) ? Qt::MoveAction
                                  : (effect & DropEffect::kCopy) ? Qt::CopyAction
                                                                 : Qt::IgnoreAction;
    if (action != Qt::IgnoreAction)
        m_drag->setDragCursor(DragCursorPicture(DropFeedbackCursor(effect, IsKeyEdit())), action);
}

bool CAssnEdit::PostArrowKey(QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int direction = event->key() == Qt::Key_Up     ? 1
                          : event->key() == Qt::Key_Down  ? 2
                          : event->key() == Qt::Key_Left  ? 4
                          : event->key() == Qt::Key_Right ? 8
                                                          : 0;
    if (!direction)
        return false;
    event->accept();
    PostToWidget(OwnerWindow(), 0x8421, uintptr_t(direction), reinterpret_cast<intptr_t>(this));
    return true;
}

bool CAssnEdit::IsFrameEditKey(const QKeyEvent& event)
{
    for (const QKeySequence::StandardKey key : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                                QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll})
        if (event.matches(key))
            return true;
    return false;
}

bool CAssnEdit::event(QEvent* event)
{
    // Left unclaimed, the key reaches the frame as its shortcut (Copy,
    // Paste, Cut, Undo, Redo, Save As); one the frame has no use for now
    // comes back as a key press, which the key edits then drop.
    if (event->type() == QEvent::ShortcutOverride && IsFrameEditKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return CZunEdit::event(event);
}

void CAssnEdit::PassKeyToLineEdit(QKeyEvent* event, bool refused)
{
    const QString before = text();
    const bool wasPending = m_typingPending;
    CZunEdit::keyPressEvent(event);
    if (refused && text() != before) {
        setText(before);
        m_typingPending = wasPending;
    }
}

void CAssnEdit::TypeUpperCase(QKeyEvent* event)
{
    QKeyEvent upper(event->type(), event->key(), event->modifiers(),
                    QString::fromStdString(UpperCaseTyped(event->text().toStdString())));
    CZunEdit::keyPressEvent(&upper);
}

void CAssnEdit::TypePending(QKeyEvent* event, int width)
{
    TypeUpperCase(event);
    m_typingPending = true;
    if (text().size() >= width)
        ResolveOnce();
}

void CAssnEdit::ExecKeyMenu(QMenu& menu, const QPoint& globalPos)
{
    // A view command chosen from the menu carries the key's selection.
    CurrentListViewFrame().CarrySelection(true, 0);
    if (!menu.isEmpty())
        menu.exec(globalPos);
    CurrentListViewFrame().CarrySelection(false, 0);
    // The frame gets the activation back from the closed pop-up.
    if (!QApplication::activeWindow() && window())
        window()->activateWindow();
    setFocus();
}

void CAssnEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        EndPickMode();
    CZunEdit::keyPressEvent(event);
}

CAssnDummyEdit::CAssnDummyEdit(const CMEROeditDoc& doc, QWidget* parent, int controlId)
    : CAssnEdit(parent, controlId), m_doc(doc)
{
    setReadOnly(true);
}

void CAssnDummyEdit::SetAssignment(const KeyAssn& assignment)
{
    m_assignment = assignment;
    RefreshFromDocument();
}

void CAssnDummyEdit::RefreshFromDocument()
{
    CSystemAlpha alpha;
    m_doc.GetItemAlpha(m_assignment.intercom, m_assignment.number, m_assignment.assnClass, alphaVariant, alpha);
    const int length = alphaLength > 0 ? alphaLength : KeypanelShared().shownAlphaLength;
    setText(ShownText(alpha.GetText(length, alphaSet)));
}

void CAssnDummyEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_activeView)
        PostToWidget(m_activeView(), AssnEditMsg::Pressed, 0, 0);
    const bool clickInPickMode = event->button() == Qt::LeftButton && IsPickMode();
    if (clickInPickMode) {
        // A palette click ends pick mode and applies nothing.
        EndPickMode();
        event->accept();
        return;
    }
    CAssnEdit::mousePressEvent(event);
}

bool CAssnEdit::ResolveOnce()
{
    if (m_busy)
        return false;
    m_busy = true;
    const bool resolved = ResolveTypedText();
    m_busy = false;
    return resolved;
}

bool CAssnEdit::EditTextByKey(QKeyEvent* event)
{
    CZunEdit::keyPressEvent(event);
    m_typingPending = true;
    SendToWidget(OwnerWindow(), Msg::CommitEdit, 0, 0);
    return text().isEmpty();
}

void CAssnEdit::ShowStatusItem()
{
    CurrentListViewFrame().ShowItemStatus(IsLabelEdit() ? KeyAssn::NoItem() : m_assignment);
}

void CAssnEdit::OnEnterKey(QKeyEvent* event, bool refused)
{
    event->accept();
    if (m_busy)
        return;
    // In VIEW or SERVER state (or on a locked key) nothing is resolved, but
    // Enter still moves on.
    if (!refused && !ResolveOnce())
        return;
    if (event->modifiers() & Qt::ControlModifier)
        SendToWidget(OwnerWindow(), CtlMsg::Command, kCmdChooseKeyAssignment, 0);
    else if (event->modifiers() & Qt::ShiftModifier)
        OnShiftEnter();
    else
        focusNextPrevChild(true);
}
