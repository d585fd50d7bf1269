#include "keypanel/gui/KeyAssnEdit.h"

#include <memory>

#include <QKeyEvent>
#include <QMenu>
#include <QApplication>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeypanelStrings.h"
#include "keypanel/gui/KeyEditMenu.h"
#include "keypanel/gui/KeypanelViewSelection.h"
#include "keypanel/gui/PopupMenuSink.h"
#include "model/DocViewSupport.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "platform/gui/ShownText.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

namespace {

// The keypanel view's kind in the frame's view table.
constexpr int kKeypanelViewKind = 0;

// Control ids of the keypanel view's key edits and their boxes.
constexpr int kListenEditFirst = 2032, kTalkEditFirst = 2048, kLabelEditFirst = 2939;
constexpr int kListenLatchFirst = 2150, kTalkLatchFirst = 2166;
constexpr int kListenRestrictFirst = 2000, kTalkRestrictFirst = 2016;
constexpr int kCmdGainsDialog = 1291;

std::string TrimRight(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

CKeyAssnEdit::CKeyAssnEdit(CMEROeditDoc& doc, QWidget* parent, int controlId)
    : CAssnEdit(parent, controlId), m_doc(doc)
{
    alphaLength = CIntercom::Current().GetAlphaSize();
}

KeyTextTarget CKeyAssnEdit::Target() const
{
    KeyTextTarget target;
    target.port = port;
    target.setupPage = setupPage;
    target.key = key;
    target.level = level;
    target.talk = talk != 0;
    target.labelMode = labelMode;
    target.alphaLength = alphaLength;
    target.locked = IsLocked();
    target.readOnly = isReadOnly();
    target.keypanelViewCurrent = CurrentListViewFrame().CurrentViewKind() == kKeypanelViewKind;
    target.quiet = quiet;
    return target;
}

void CKeyAssnEdit::RefreshFromDocument()
{
    if (m_typingPending)
        return;
    std::string shown;
    // A key without a label shows its assignment's alpha in the label's place.
    hasLabel = labelMode && m_doc.GetPortKeyLabelText(port, shown, setupPage, key) &&
               !TrimRight(shown).empty();
    if (hasLabel) {
        shown = TrimRight(shown);
    } else {
        m_assignment = m_doc.GetPortKeyAssn(port, talk, setupPage, key, level);
        CSystemAlpha alpha;
        m_doc.GetItemAlpha(m_assignment.intercom, m_assignment.number, m_assignment.assnClass, alphaVariant, alpha);
        shown = TrimRight(alpha.GetText(alphaLength, alphaSet).RawBytes());
    }
    const QString shownText = ShownText(shown);
    if (text() != shownText) {
        setText(shownText);
        ShowStartUnlessFocused();
    }
    if (!labelMode)
        SetRestrictedLook(CurrentRights().IsAssignmentRestricted(m_assignment, false));
    // The focused key shows another assignment (another level, page or
    // port, or the intercom's): the selection is what it shows.
    if (hasFocus() && SelectedItem() != m_selectionShown)
        ShowStatus();
}

void CKeyAssnEdit::ShowAssignment()
{
    m_typingPending = false;
    RefreshFromDocument();
    selectAll();
    ShowStartUnlessFocused();
}

void CKeyAssnEdit::ShowStartUnlessFocused()
{
    // Setting or selecting the text leaves the caret after its last
    // character, which scrolls a label longer than the key to its end.
    if (!hasFocus())
        setCursorPosition(0);
}

std::optional<KeyAssn> CKeyAssnEdit::ChooseFromMenu(const std::vector<KeyAssn>& candidates)
{
    PopupMenuSink menu;
    const QPoint corner = mapToGlobal(rect().topRight());
    const QPoint topLeft = mapToGlobal(rect().topLeft());
    const QPoint bottomRight = mapToGlobal(rect().bottomRight());
    const MenuRect exclusion{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
    KeyAssn chosen;
    if (!m_doc.BuildAssignmentMenu(alphaLength, chosen, candidates, menu, exclusion, corner.x(), corner.y()))
        return std::nullopt;
    return chosen;
}

bool CKeyAssnEdit::ResolveTypedText()
{
    if (!m_typingPending)
        return true;
    // Text that reached the key in VIEW or SERVER state or on a locked key
    // (an input method's, say) is never taken: the key shows what it holds.
    if (IsViewOrServerState() || IsLocked()) {
        ShowAssignment();
        return true;
    }
    const AssignmentChooser choose =
        m_chooser ? m_chooser : [this](const std::vector<KeyAssn>& c) { return ChooseFromMenu(c); };
    std::string typed;
    StoredText(text(), typed);
    const ResolveOutcome outcome =
        ResolveKeyText(m_doc, typed, Target(), m_assignment, false, choose, CIntercom::Current());
    if (!outcome.result) {
        setFocus();
        if (outcome.messageId != 0)
            ShowMessage(KeypanelString(outcome.messageId), PromptButtons::Ok, PromptIcon::Error);
    } else if (outcome.restricted) {
        CurrentListViewFrame().ReportError(kErrorKindAssignmentRestricted, kAssignmentRestrictedText);
    } else if (outcome.commit) {
        m_assignment = outcome.assignment;
        Commit(true, outcome.labelText);
    }
    ShowAssignment();
    return outcome.result;
}

void CKeyAssnEdit::Commit(bool withUndo, const std::string& labelText)
{
    if (setupPage < 0)
        return;
    std::unique_ptr<CUndoObject> undo;
    if (withUndo) {
        CItemSpec spec;
        spec.kind = ItemKind::Keypanel;
        spec.number = port;
        undo = std::make_unique<CUndoObject>(m_doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
    }
    if (labelMode) {
        m_doc.SetPortKeyLabel(1, labelText, port, withUndo && KeyLabelLimitWarningEnabled ? 1 : 0, setupPage, key);
    } else {
        StoreKeyAssignment(m_doc, Target(), m_assignment, CIntercom::Current());
        SendToWidget(OwnerWindow(), KeyEditMsg::AssignmentCommitted, 0, reinterpret_cast<intptr_t>(this));
    }
    if (undo)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    SetPendingChangeLook(labelMode ? m_doc.TestSetupPageBit(port, setupPage, key) != 0
                                   : m_doc.IsKeyLevelBitSet(port, setupPage, level, key, talk) != 0);
    PostToWidget(OwnerWindow(), KeyEditMsg::ReloadItem, 1, 0);
    if (hasFocus())
        ShowStatus();
}

KeyAssn CKeyAssnEdit::SelectedItem() const { return labelMode ? KeyAssn::NoItem() : m_assignment; }

void CKeyAssnEdit::ShowStatus()
{
    m_selectionShown = SelectedItem();
    CurrentListViewFrame().ShowItemStatus(m_selectionShown);
    PublishKeypanelKeySelection(labelMode ? nullptr : &m_assignment);
}

bool CKeyAssnEdit::ApplyAssignment(const KeyAssn& assignment)
{
    const ApplyOutcome outcome =
        CheckApplyAssignment(m_doc, assignment, Target(), false, alphaSet, CIntercom::Current());
    if (!outcome.taken) {
        if (outcome.restricted && !quiet)
            CurrentListViewFrame().ReportError(kErrorKindAssignmentRestricted, kAssignmentRestrictedText);
        else if (outcome.messageId != 0 && !quiet)
            ShowMessage(KeypanelString(outcome.messageId), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    m_assignment = assignment;
    m_typingPending = false;
    Commit(false);
    RefreshFromDocument();
    return true;
}

void CKeyAssnEdit::OnPickClick(Qt::KeyboardModifiers modifiers)
{
    if (isReadOnly())
        return;
    CItemSpec spec;
    spec.kind = ItemKind::Keypanel;
    spec.number = port;
    auto undo = std::make_unique<CUndoObject>(m_doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
    const bool control = modifiers & Qt::ControlModifier;
    const int direction = control && (modifiers & Qt::ShiftModifier) ? 1 : control && (modifiers & Qt::AltModifier) ? -1 : 0;
    bool taken = false;
    if (direction != 0) {
        // The fill walks this edit's row of sixteen, from this slot on.
        QWidget* parent = parentWidget();
        const int firstId = ControlId() - rowIndex;
        std::array<CKeyAssnEdit*, 16> row{};
        if (parent)
            for (auto* edit : parent->findChildren<CKeyAssnEdit*>(QString(), Qt::FindDirectChildrenOnly))
                if (const int slot = ControlIdOf(edit) - firstId; slot >= 0 && slot < 16)
                    row[size_t(slot)] = edit;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const FillOutcome fill = FillKeyRow(
            rowIndex, direction,
            [&](int slot) {
                const CKeyAssnEdit* edit = row[size_t(slot)];
                FillSlotState state;
                state.visible = edit && edit->isVisible();
                state.enabled = edit && edit->isEnabled();
                state.readOnly = edit && edit->isReadOnly();
                return state;
            },
            [&](int slot) {
                CKeyAssnEdit* edit = row[size_t(slot)];
                const bool wasQuiet = edit->quiet;
                edit->quiet = true;
                const bool ok = edit->ApplyAssignment(HeldAssignment());
                edit->quiet = wasQuiet;
                return ok;
            });
        QApplication::restoreOverrideCursor();
        if (fill.messageId != 0)
            ShowMessage(KeypanelString(fill.messageId), PromptButtons::Ok, PromptIcon::Error);
        taken = fill.keepUndo;
    } else {
        taken = ApplyAssignment(HeldAssignment());
    }
    if (taken)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    repaint();
}

void CKeyAssnEdit::EmptyAfterMove()
{
    EmptyMovedKey(m_doc, Target());
    RefreshFromDocument();
    PostToWidget(OwnerWindow(), KeyEditMsg::ReloadItem, 1, 0);
}

void CKeyAssnEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        SendToWidget(OwnerWindow(), Msg::CommitEdit, 0, 0);
        PostToWidget(OwnerWindow(), AssnEditMsg::Pressed, 0, 0);
    }
    CAssnEdit::mousePressEvent(event);
}

void CKeyAssnEdit::ShowKeyMenu(const QPoint& globalPos)
{
    setFocus();
    // Its items post their commands to the frame, which routes them to the view.
    std::unique_ptr<QMenu> menu(CreateKeyEditMenu(*this, window()));
    ExecKeyMenu(*menu, globalPos);
}

void CKeyAssnEdit::focusInEvent(QFocusEvent* event)
{
    CAssnEdit::focusInEvent(event);
    ShowStatus();
}

void CKeyAssnEdit::PressBox(bool restrictBox)
{
    if (IsViewOrServerState() || IsLocked())
        return;
    // The box of the same column: listen keys have their own, talk keys,
    // second talk keys and labels share the talk side's.
    const int id = ControlId();
    int box = 0;
    if (id >= kListenEditFirst && id < kListenEditFirst + 16)
        box = (restrictBox ? kListenRestrictFirst : kListenLatchFirst) + id - kListenEditFirst;
    else if (id >= kTalkEditFirst && id < kTalkEditFirst + 32)
        box = (restrictBox ? kTalkRestrictFirst : kTalkLatchFirst) + (id - kTalkEditFirst) % 16;
    else if (id >= kLabelEditFirst && id < kLabelEditFirst + 16)
        box = (restrictBox ? kTalkRestrictFirst : kTalkLatchFirst) + id - kLabelEditFirst;
    QWidget* parent = parentWidget();
    if (!box || !parent)
        return;
    for (auto* button : parent->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (ControlIdOf(button) != box)
            continue;
        const int start = selectionStart();
        const int length = int(selectedText().size());
        const QPoint centre = button->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &press);
        QCoreApplication::sendEvent(button, &release);
        setFocus();
        if (start >= 0)
            setSelection(start, length);
        return;
    }
}

static bool IsBoxKey(const QKeyEvent& event)
{
    return (event.modifiers() & Qt::ControlModifier) && !(event.modifiers() & (Qt::AltModifier | Qt::ShiftModifier)) &&
           (event.key() == Qt::Key_D || event.key() == Qt::Key_R);
}

bool CKeyAssnEdit::event(QEvent* event)
{
    // Ctrl+D and Ctrl+R press the key's boxes here, before any menu
    // accelerator of the same keys.
    if (event->type() == QEvent::ShortcutOverride && IsBoxKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return CAssnEdit::event(event);
}

void CKeyAssnEdit::OnShiftEnter() { CurrentListViewFrame().PostCommand(kCmdGainsDialog); }

void CKeyAssnEdit::keyPressEvent(QKeyEvent* event)
{
    if (IsBoxKey(*event)) {
        event->accept();
        PressBox(event->key() == Qt::Key_R);
        return;
    }
    // The arrows move between the view's key edits, not the caret.
    if (PostArrowKey(event))
        return;
    // The frame's keys that it has no use for now: the key holds no text
    // of its own to copy, cut, paste or undo.
    if (IsFrameEditKey(*event)) {
        event->accept();
        return;
    }
    const bool refused = IsViewOrServerState() || IsLocked();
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
        EndPickMode();
        CancelAssignmentStamp();
        if (!refused)
            ShowAssignment();
        return;
    case Qt::Key_Backspace:
        event->accept();
        if (!refused)
            EditTextByKey(event);
        return;
    case Qt::Key_Delete:
        event->accept();
        if (refused || !EditTextByKey(event))
            return;
        if (!labelMode && !MayAssignEmptyFunction()) {
            // Without the right to clear a key the old text comes back.
            m_typingPending = false;
            Commit(false);
        } else if (labelMode) {
            Commit(true, std::string(8, ' '));
        } else {
            m_assignment = KeyAssn::Empty();
            Commit(true);
        }
        ShowAssignment();
        return;
    default: break;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()) {
        PassKeyToLineEdit(event, refused);
        return;
    }
    event->accept();
    if (refused)
        return;
    const int width = labelMode ? 8 : alphaLength;
    if (maxLength() != width) {
        // Setting the limit drops the selection: put it back.
        const int start = selectionStart();
        const int length = int(selectedText().size());
        setMaxLength(width);
        if (start >= 0)
            setSelection(start, length);
    }
    TypePending(event, width);
    SendToWidget(OwnerWindow(), Msg::CommitEdit, 0, 0);
}

void CKeyAssnEdit::focusOutEvent(QFocusEvent* event)
{
    CZunEdit::focusOutEvent(event);
    // A menu (the key's own or the menu bar's), or the window losing the
    // activation, keeps it selected.
    if (LeavesForAnotherControl(*event))
        PublishKeypanelKeySelection(nullptr);
    // A menu opened over the key is no leaving of it: a half-typed entry
    // waits (Paste commits it first; Copy and Cut take what the key holds).
    if (m_busy || IsMenuFocusChange(*event))
        return;
    CurrentListViewFrame().ShowItemStatus(KeyAssn::NoItem());
    ResolveOnce();
    // Left for another control, the key shows where its text starts, as
    // every other field does.
    if (LeavesForAnotherControl(*event))
        ShowStartUnlessFocused();
}
