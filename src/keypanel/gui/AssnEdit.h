#pragma once
// The edit control of one key assignment, shared by the keypanel keys, the
// palette cells and the panel families' keys: it shows its assignment's
// alpha, takes part in pick-and-apply (a double click picks an assignment
// up, clicks on other edits apply it until a right click or Escape) and
// starts drags of its assignment. What a key does with an assignment is its
// subclass's.

#include <array>
#include <cstdint>
#include <functional>

#include <QPoint>

#include "icom/KeyAssn.h"
#include "keypanel/KeyDragData.h"
#include "ui/gui/ZunEdit.h"

class CMEROeditDoc;
class QMenu;

// Messages an assignment edit sends its owner.
namespace AssnEditMsg {
constexpr uint32_t CompleteDragBlock = 0x8517; // sent; wParam the edit, lParam the block
constexpr uint32_t Pressed = 0x8516;           // posted: the view ends its gains display
} // namespace AssnEditMsg

class QDrag;

// Carries a drag to its end and answers the action its target took: the
// window system's drag loop, unless another was installed (tests deliver the
// drag's events to a target themselves, as the window system would).
using AssnDragLoop = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;
AssnDragLoop SetAssnDragLoop(AssnDragLoop loop);

// Asked of the owner view on Ctrl+Enter after a resolve: choose the key's assignment.
constexpr int kCmdChooseKeyAssignment = 20024;

class CAssnEdit : public CZunEdit {
    Q_OBJECT
public:
    CAssnEdit(QWidget* parent, int controlId);

    const KeyAssn& Assignment() const { return m_assignment; }
    // Shows the assignment (or what the document holds for the key).
    virtual void RefreshFromDocument() = 0;
    // Stores the assignment; withUndo records an undo entry first.
    virtual void CommitAssignment(bool withUndo) = 0;
    // A picked, filled or dropped assignment; true when the control took it.
    virtual bool ApplyAssignment(const KeyAssn& assignment) = 0;

    // The looks of a key: a pending change (light yellow) and an assignment
    // the user may not use (light orange); a key the user may not change is
    // the control's locked state (light red).
    void SetPendingChangeLook(bool on) { SetHighlighted(on); }
    bool HasPendingChangeLook() const { return IsHighlighted(); }
    void SetRestrictedLook(bool on) { SetChanged(on); }
    bool HasRestrictedLook() const { return IsChanged(); }

    // Pick-and-apply, application-wide (window thread).
    static bool IsPickMode();
    static const KeyAssn& HeldAssignment();
    static void EndPickMode();

    // The edit whose drag is under way; null when none is.
    static CAssnEdit* DraggingEdit();
    // The drop effect the target under the mouse offers (copy 1, move 2,
    // link 4, scroll as in DropEffect): the drag shows its cursor for it.
    void GiveFeedback(uint32_t effect);

    // Typed text not yet resolved into an assignment.
    bool IsTypingPending() const { return m_typingPending; }
    // Resolves typed text not yet resolved, as a command that acts on the
    // key does first; false when the text was refused (or a resolve is
    // still running), and the command then does nothing.
    bool CommitTypedText() { return !m_typingPending || ResolveOnce(); }

    // The line edit's clipboard, undo and select-all keys (Ctrl+C, Ctrl+V,
    // Ctrl+X, Ctrl+Z, Ctrl+Shift+Z, Ctrl+A and their other forms): in an
    // assignment edit they are the frame's keys, never the edit's own.
    static bool IsFrameEditKey(const QKeyEvent& event);

    // Set by a view's drop handler on the control a drop went to.
    bool dropReceived = false;
    int alphaSet = 0;
    int alphaVariant = 0;

protected:
    // A click in pick mode: the base applies the held assignment.
    virtual void OnPickClick(Qt::KeyboardModifiers modifiers);
    // A move drag ended elsewhere: the source is emptied.
    virtual void EmptyAfterMove();
    virtual bool IsLabelEdit() const { return false; }
    // The keypanel's key edits have two cursors of their own while the
    // target scrolls.
    virtual bool IsKeyEdit() const { return false; }
    // Resolves pending typed text; false when it was refused. An edit that
    // takes no typing has nothing to resolve.
    virtual bool ResolveTypedText() { return true; }
    // Enter resolves the typed text (nothing while refused or already
    // resolving); then Ctrl+Enter asks the owner to choose the key's
    // assignment, Shift+Enter runs OnShiftEnter, Enter alone moves on.
    void OnEnterKey(QKeyEvent* event, bool refused);
    // Resolves the typed text unless a resolve is already running (a key
    // pressed inside it); true when it ran and the text was taken.
    bool ResolveOnce();
    virtual void OnShiftEnter() {}
    // Backspace and Delete edit the text as typing does: the text becomes
    // pending (the key keeps no assignment the edit no longer shows) and
    // the owner commits other edits. True when the text is now empty.
    bool EditTextByKey(QKeyEvent* event);
    // The status bar names what the edit shows; a label edit names nothing.
    void ShowStatusItem();
    // Starts the drag of the assignment; false when none may start.
    bool StartDrag();
    // An arrow key without modifiers goes to the owner as 0x8421 (wParam 1
    // up, 2 down, 4 left, 8 right; lParam the edit); true when it did.
    bool PostArrowKey(QKeyEvent* event);
    // A key that types nothing (caret moves, selections, the line edit's
    // other editing keys) gets the line edit's own handling; a refused edit
    // (VIEW or SERVER state, a locked key) keeps its text whatever it was.
    void PassKeyToLineEdit(QKeyEvent* event, bool refused);
    // Types the event's text in upper case, as key alphas are held.
    void TypeUpperCase(QKeyEvent* event);
    // Types the event's text as pending text and resolves it once width
    // characters stand in the edit.
    void TypePending(QKeyEvent* event, int width);
    // Runs a key menu at the screen point, then gives the frame its
    // activation and this edit its focus back.
    void ExecKeyMenu(QMenu& menu, const QPoint& globalPos);
    // Edits with a key menu open it when the right button comes up (after
    // the press took the focus and ended any pick) and on the menu key; the
    // line edit's own menu never shows on them.
    virtual bool HasKeyMenu() const { return false; }
    virtual void ShowKeyMenu(const QPoint& globalPos) { (void)globalPos; }

    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    KeyAssn m_assignment = KeyAssn::Cleared();
    // Set while typed text is being resolved, so a nested key does not
    // resolve it again.
    bool m_busy = false;
    bool m_typingPending = false;

private:
    QPoint m_pressPoint;
    bool m_dragArmed = false;
    QDrag* m_drag = nullptr; // while StartDrag runs
};

// A cell of the key assignment palette: a source of drags and picks that
// never takes an assignment itself.
class CAssnDummyEdit : public CAssnEdit {
    Q_OBJECT
public:
    explicit CAssnDummyEdit(const CMEROeditDoc& doc, QWidget* parent = nullptr, int controlId = 0);
    void SetAssignment(const KeyAssn& assignment);
    void RefreshFromDocument() override;
    void CommitAssignment(bool) override {}
    bool ApplyAssignment(const KeyAssn&) override { return false; }
    // Where a click tells the active view to end its gains display.
    void SetActiveViewLookup(QWidget* (*lookup)()) { m_activeView = lookup; }
    // Characters shown (the palette's alpha length); 0: the keypanel's.
    int alphaLength = 0;

protected:
    // The palette is a window of its own: its cells keep the line edit's keys.
    bool event(QEvent* event) override { return CZunEdit::event(event); }
    void mousePressEvent(QMouseEvent* event) override;

private:
    const CMEROeditDoc& m_doc;
    QWidget* (*m_activeView)() = nullptr;
};
