/*
 * Runs a panel key from input to stored assignment. Typed text stays pending until
 * ResolveTypedText turns it into an assignment through ParseText, a choice among items sharing the
 * alpha and a rights check; picks come in through OnPickClick and ApplyAssignment. Both paths set
 * m_assignment and then call CommitAssignment, which stores it through the family's virtual
 * methods and updates the change mark. RefreshFromDocument goes the other way, from document to
 * text, but stands back while typing is pending, so whoever wants the stored text shown must clear
 * that flag first.
 */
#include "panels/gui/PanelAssnEdit.h"

#include <QKeyEvent>

#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/AssignmentRules.h"
#include "keypanel/KeypanelStrings.h"
#include "keypanel/gui/PopupMenuSink.h"
#include "model/MEROeditDoc.h"
#include "panels/gui/PanelFamilyView.h"
#include "platform/UserPrompt.h"
#include "platform/gui/ShownText.h"
#include "resources/gui/ContextMenuWidget.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"

namespace {

constexpr int kCmdRefreshScreen = 32873;

// Alternative alphas where the intercom's own size is not the panels' four
// characters and it cannot show other sizes.
int PanelAlphaSet()
{
    const CIntercom& icom = CIntercom::Current();
    return !icom.HasCapability(Capability::KeypanelMultipleAlphaSizes) && icom.alphaSize != 4 ? 1 : 0;
}

} // namespace

std::unique_ptr<CUndoObject> MakePanelUndo(CMEROeditDoc& doc, int kind, int panel)
{
    CItemSpec spec;
    spec.kind = kind;
    spec.number = panel;
    return std::make_unique<CUndoObject>(doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
}

CPanelAssnEdit::CPanelAssnEdit(CMEROeditDoc& doc, QWidget* parent, int controlId)
    : CAssnEdit(parent, controlId), m_doc(doc)
{
    alphaSet = PanelAlphaSet();
    setMaxLength(kAlphaLength);
}

const CMEROeditDoc& CPanelAssnEdit::Document() const { return m_doc; }

void CPanelAssnEdit::RefreshFromDocument()
{
    // A refresh may come in the middle of typing; it must not overwrite the half-typed text.
    if (m_typingPending)
        return;
    // While the frame shows another kind of view the key holds no assignment, and its text is left
    // alone.
    if (CurrentListViewFrame().CurrentViewKind() != ViewKind()) {
        m_assignment = KeyAssn::Empty();
        return;
    }
    const KeyAssn before = m_assignment;
    m_assignment = ReadAssignment();
    // The focused key shows another assignment (another panel or page, or
    // the intercom's): the selection is what it shows.
    if (hasFocus() && m_assignment != before)
        if (auto* view = qobject_cast<CPanelFamilyView*>(OwnerWindow()))
            view->NoteSelectedKey(this);
    CSystemAlpha alpha;
    m_doc.GetItemAlpha(m_assignment.intercom, m_assignment.number, m_assignment.assnClass, 0, alpha);
    const QString shown = ShownText(alpha.GetText(kAlphaLength, alphaSet));
    // Setting the text drops the selection, so it is done only on a difference and the selection
    // is put back. A start of -1 means that nothing was selected.
    if (text() != shown) {
        const int start = selectionStart();
        const int length = int(selectedText().size());
        setText(shown);
        if (start >= 0)
            setSelection(start, length);
    }
}

void CPanelAssnEdit::ShowAssignment()
{
    // The flag has to fall first, or RefreshFromDocument would return at once and leave the typed
    // text standing.
    m_typingPending = false;
    RefreshFromDocument();
    selectAll();
}

void CPanelAssnEdit::CommitAssignment(bool withUndo)
{
    // With another kind of view in the frame nothing is stored, as ReadAssignment is not used then
    // either.
    if (CurrentListViewFrame().CurrentViewKind() != ViewKind())
        return;
    // The record holds the panel as it is now, so it is made before the store. It is pushed only
    // if the store changed something: entering the same assignment again leaves no undo step.
    std::unique_ptr<CUndoObject> undo = withUndo ? MakePanelUndo(m_doc, PanelKind(), Panel()) : nullptr;
    const bool changed = StoreAssignment(m_assignment);
    if (undo && changed)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    const bool pending = IsStoredChanged();
    // The owner is told only when the mark flips. In CPanelFamilyView message 0x8409 refreshes the
    // screen and the marks in the panel combos.
    if (pending != HasPendingChangeLook()) {
        SetPendingChangeLook(pending);
        PostToWidget(OwnerWindow(), 0x8409, 0, 0);
        update();
    }
    OnKeyCommitted();
    if (hasFocus()) {
        if (auto* view = qobject_cast<CPanelFamilyView*>(OwnerWindow()))
            view->NoteSelectedKey(this);
        else
            CurrentListViewFrame().ShowItemStatus(m_assignment);
    }
}

// Tries the family's alpha types first and only then takes four spaces as the empty assignment, so
// an item found under a blank alpha wins over clearing the key. A locked key gives nothing and
// shows no message.
std::optional<KeyAssn> CPanelAssnEdit::ParseText(const std::string& text)
{
    if (CAssnEdit::IsLocked())
        return std::nullopt;
    const PanelKeyKinds kinds = Kinds();
    KeyAssn found;
    if (m_doc.FindItemByAlphaInTypes(kAlphaLength, kinds.firstAlphaType, alphaSet, text, found, 0,
                                     kinds.lastAlphaType))
        return found;
    if (text == std::string(kAlphaLength, ' '))
        return KeyAssn::Empty();
    // Cleared before the message opens, so that a ResolveTypedText call made meanwhile returns at
    // once instead of parsing the same text again.
    m_typingPending = false;
    if (!quiet)
        ShowMessage(PanelString(kinds.messageId), PromptButtons::Ok, PromptIcon::Error);
    return std::nullopt;
}

// Opens the menu at the key's top right corner and passes the key's own rectangle along in screen
// coordinates. Gives nothing when BuildAssignmentMenu reports no choice.
std::optional<KeyAssn> CPanelAssnEdit::ChooseFromMenu(const std::vector<KeyAssn>& candidates)
{
    PopupMenuSink menu;
    const QPoint corner = mapToGlobal(rect().topRight());
    const QPoint topLeft = mapToGlobal(rect().topLeft());
    const QPoint bottomRight = mapToGlobal(rect().bottomRight());
    KeyAssn chosen;
    if (!m_doc.BuildAssignmentMenu(kAlphaLength, chosen, candidates, menu,
                                   MenuRect{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()}, corner.x(),
                                   corner.y()))
        return std::nullopt;
    return chosen;
}

// Answers false only when the text names no item for this key; focus then returns here. An entry
// refused for lack of rights also puts the old assignment back but answers true, so the caller may
// go on.
bool CPanelAssnEdit::ResolveTypedText()
{
    if (!m_typingPending)
        return true;
    // Text that reached the key in VIEW or SERVER state or on a locked key
    // (an input method's, say) is never taken: the key shows what it holds.
    if (IsViewOrServerState() || CAssnEdit::IsLocked()) {
        ShowAssignment();
        return true;
    }
    std::string typedBytes;
    StoredText(text(), typedBytes);
    const std::string typed = FitKeyText(typedBytes, kAlphaLength);
    const std::optional<KeyAssn> parsed = ParseText(typed);
    if (!parsed) {
        setFocus();
        ShowAssignment();
        return false;
    }
    KeyAssn chosen = *parsed;
    if (!chosen.IsEmpty()) {
        // Only items this key may hold are offered when several share the alpha.
        std::vector<KeyAssn> matches;
        m_doc.FindItemsByAlpha(0, typed, matches, 0, kAlphaLength);
        const std::vector<KeyAssn> candidates = CandidatesForPanelKey(matches, Kinds());
        if (candidates.size() > 1) {
            const std::optional<KeyAssn> pick = m_chooser ? m_chooser(candidates) : ChooseFromMenu(candidates);
            // A pick counts only if it passes the same filter as the candidates. Without a valid
            // pick the item ParseText found stays chosen.
            if (pick && CandidatesForPanelKey({*pick}, Kinds()).size() == 1)
                chosen = *pick;
        }
    }
    // Clearing a key has a right of its own; any other assignment is checked against the
    // restrictions on its item.
    const bool refused = chosen.IsEmpty() ? !MayAssignEmptyFunction()
                                          : CurrentRights().IsAssignmentRestricted(chosen, true);
    if (refused) {
        if (!chosen.IsEmpty())
            CurrentListViewFrame().ReportError(kErrorKindAssignmentRestricted, kAssignmentRestrictedText);
        ShowAssignment();
        return true;
    }
    m_assignment = chosen;
    m_typingPending = false;
    CommitAssignment(true);
    ShowAssignment();
    return true;
}

// Makes no undo record: the caller must take one beforehand, as OnPickClick does for a whole fill.
// On false m_assignment is unchanged.
bool CPanelAssnEdit::ApplyAssignment(const KeyAssn& assignment)
{
    if (assignment.IsEmpty()) {
        if (!MayAssignEmptyFunction())
            return false;
    } else {
        CSystemAlpha alpha;
        m_doc.GetItemAlpha(assignment.intercom, assignment.number, assignment.assnClass, 0, alpha);
        const std::optional<KeyAssn> parsed = ParseText(alpha.GetText(kAlphaLength, alphaSet).RawBytes());
        // The alpha must name an item of this key's kind, and the item must be
        // one the user may use: a drop or pick is held to what typing allows.
        if (!parsed)
            return false;
        // Only the class is compared, not the number, since items sharing an alpha may make
        // ParseText find a different one. Assignments with a nonzero intercom are turned down.
        if (parsed->assnClass != assignment.assnClass || assignment.intercom != 0) {
            if (!quiet)
                ShowMessage(PanelString(Kinds().messageId), PromptButtons::Ok, PromptIcon::Error);
            return false;
        }
        if (CurrentRights().IsAssignmentRestricted(assignment, true)) {
            if (!quiet)
                CurrentListViewFrame().ReportError(kErrorKindAssignmentRestricted, kAssignmentRestrictedText);
            return false;
        }
    }
    m_assignment = assignment;
    m_typingPending = false;
    CommitAssignment(false);
    RefreshFromDocument();
    return true;
}

void CPanelAssnEdit::OnPickClick(Qt::KeyboardModifiers modifiers)
{
    if (isReadOnly())
        return;
    // Taken before any key changes, so one record covers the entire fill.
    auto undo = MakePanelUndo(m_doc, PanelKind(), Panel());
    const bool control = modifiers & Qt::ControlModifier;
    // Ctrl+Shift fills forwards and Ctrl+Alt backwards. Shift is tested first, so all three
    // together fill forwards.
    const int direction = control && (modifiers & Qt::ShiftModifier) ? 1
                          : control && (modifiers & Qt::AltModifier) ? -1
                                                                     : 0;
    bool taken = false;
    if (direction != 0) {
        int failed = 0;
        for (CPanelAssnEdit* edit : FillEdits(direction > 0)) {
            // Each key is silenced during the fill and then gets its former setting back; refusals
            // are counted and shown in one message at the end.
            const bool wasQuiet = edit->quiet;
            edit->quiet = true;
            if (edit->ApplyAssignment(HeldAssignment()))
                taken = true;
            else
                ++failed;
            edit->quiet = wasQuiet;
        }
        if (failed)
            ShowMessage(PanelString(PanelStr::MultipleDropsDenied), PromptButtons::Ok, PromptIcon::Error);
    } else {
        taken = ApplyAssignment(HeldAssignment());
    }
    // One key that took the assignment is enough to keep the record, even if others refused.
    if (taken)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    CurrentListViewFrame().PostCommand(kCmdRefreshScreen);
}

void CPanelAssnEdit::keyPressEvent(QKeyEvent* event)
{
    if (PostArrowKey(event) || OnFamilyKey(event))
        return;
    // The frame's keys that it has no use for now: the key holds no text
    // of its own to copy, cut, paste or undo.
    if (IsFrameEditKey(*event)) {
        event->accept();
        return;
    }
    const bool refused = IsViewOrServerState() || CAssnEdit::IsLocked();
    // A read-only key swallows its input but lets Tab and Backtab through, so the focus can still
    // leave it.
    if (isReadOnly() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnEnterKey(event, refused);
        return;
    case Qt::Key_Escape:
        event->accept();
        // Escape ends a pick even on a locked key; only restoring the text depends on the key
        // being editable.
        EndPickMode();
        if (!refused)
            ShowAssignment();
        return;
    case Qt::Key_Backspace:
        event->accept();
        if (!refused)
            EditTextByKey(event);
        return;
    case Qt::Key_Delete:
        // Deletes as in any edit; the key is cleared only once no text is left.
        event->accept();
        if (refused || !EditTextByKey(event))
            return;
        m_typingPending = false;
        if (MayAssignEmptyFunction()) {
            m_assignment = KeyAssn::Empty();
            CommitAssignment(true);
        } else {
            CommitAssignment(false); // the old assignment and its text come back
        }
        ShowAssignment();
        selectAll();
        return;
    default: break;
    }
    const QString typed = event->text();
    // Keys without printable text, such as Home, go to the line edit and do not start an entry.
    if (typed.isEmpty() || !typed.at(0).isPrint()) {
        PassKeyToLineEdit(event, refused);
        return;
    }
    event->accept();
    if (refused)
        return;
    TypePending(event, kAlphaLength);
}

void CPanelAssnEdit::focusInEvent(QFocusEvent* event)
{
    CAssnEdit::focusInEvent(event);
    AdjustPalette();
}

void CPanelAssnEdit::focusOutEvent(QFocusEvent* event)
{
    CAssnEdit::focusOutEvent(event);
    // A menu opened over the key is no leaving of it: a half-typed entry waits.
    if (m_busy || IsMenuFocusChange(*event))
        return;
    // The status bar is cleared before the entry is resolved.
    CurrentListViewFrame().ShowItemStatus(KeyAssn::NoItem());
    ResolveOnce();
}

void CPanelAssnEdit::ShowKeyMenu(const QPoint& globalPos)
{
    if (isReadOnly())
        return;
    // Focus comes first so that this key is the view's selected one when its menu opens.
    setFocus();
    AdjustPalette();
    // Declared before the widget made from it, and so destroyed after it.
    std::unique_ptr<CContextMenu> built = MakeKeyMenu();
    built->BuildMenu();
    std::unique_ptr<QMenu> menu(CreateContextMenuWidget(*built, window()));
    ExecKeyMenu(*menu, globalPos);
}
