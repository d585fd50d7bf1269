#include "panels/gui/DMTAssnEdit.h"

#include <memory>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/AssignmentRules.h"
#include "keypanel/KeypanelStrings.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/PopupMenuSink.h"
#include "model/MEROeditDoc.h"
#include "panels/DMT102.h"
#include "platform/UserPrompt.h"
#include "resources/gui/ContextMenuWidget.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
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

std::unique_ptr<CUndoObject> MakeDMTUndo(CMEROeditDoc& doc, int panel)
{
    CItemSpec spec;
    spec.kind = ItemKind::DMT102;
    spec.number = panel;
    return std::make_unique<CUndoObject>(doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
}

CDMTAssnEdit::CDMTAssnEdit(CMEROeditDoc& doc, DMTKeyOwner& owner, QWidget* parent, int controlId)
    : CAssnEdit(parent, controlId), m_doc(doc), m_owner(owner)
{
    alphaSet = PanelAlphaSet();
    setMaxLength(kAlphaLength);
}

const CMEROeditDoc& CDMTAssnEdit::Document() const { return m_doc; }
int CDMTAssnEdit::Panel() const { return m_owner.DMTPanel(); }

CDMT102* CDMTAssnEdit::PanelObject() const
{
    const int panel = m_owner.DMTPanel();
    if (panel < 1 || panel > CIntercom::Current().numPanels)
        return nullptr;
    CItemSpec spec;
    spec.kind = ItemKind::DMT102;
    spec.number = panel;
    return dynamic_cast<CDMT102*>(m_doc.FindItem(spec));
}

uint32_t CDMTAssnEdit::StoredValue() const
{
    const CDMT102* dmt = PanelObject();
    const CDMTSetupPage* page = dmt ? dmt->Page(m_owner.DMTUnit(), key / 16) : nullptr;
    return page ? page->keys[size_t(key % 16)] : CDMT102::kNoKey;
}

void CDMTAssnEdit::RefreshFromDocument()
{
    if (m_typingPending)
        return;
    if (CurrentListViewFrame().CurrentViewKind() != kViewKind) {
        m_assignment = KeyAssn::Empty();
        return;
    }
    m_assignment = DMTKeyValueToAssn(StoredValue(), m_owner.DMTUnit());
    CSystemAlpha alpha;
    m_doc.GetItemAlpha(m_assignment.intercom, m_assignment.number, m_assignment.assnClass, 0, alpha);
    const QString shown = QString::fromStdString(alpha.GetText(kAlphaLength, alphaSet));
    if (text() != shown) {
        const int start = selectionStart();
        const int length = int(selectedText().size());
        setText(shown);
        if (start >= 0)
            setSelection(start, length);
    }
}

void CDMTAssnEdit::ShowAssignment()
{
    m_typingPending = false;
    RefreshFromDocument();
    selectAll();
}

void CDMTAssnEdit::CommitAssignment(bool withUndo)
{
    if (CurrentListViewFrame().CurrentViewKind() != kViewKind)
        return;
    const int panel = m_owner.DMTPanel();
    std::unique_ptr<CUndoObject> undo = withUndo ? MakeDMTUndo(m_doc, panel) : nullptr;
    bool changed = false;
    if (CDMT102* dmt = PanelObject()) {
        if (CDMTSetupPage* page = dmt->Page(m_owner.DMTUnit(), key / 16)) {
            const uint32_t value = DMTAssnToKeyValue(m_assignment);
            uint32_t& stored = page->keys[size_t(key % 16)];
            if (stored != value) {
                stored = value;
                page->keyChanged.SetAt(key % 16, true);
                dmt->SetModified();
                changed = true;
            }
        }
    }
    if (undo && changed)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    const bool pending = m_doc.IsDMT102KeyFlagSet(panel, key % 16, key / 16, m_owner.DMTUnit()) != 0;
    if (pending != HasPendingChangeLook()) {
        SetPendingChangeLook(pending);
        PostToWidget(OwnerWindow(), 0x8409, 0, 0);
        update();
    }
    m_owner.OnDMTKeyCommitted();
    if (hasFocus())
        CurrentListViewFrame().ShowItemStatus(m_assignment);
}

std::optional<KeyAssn> CDMTAssnEdit::ParseText(const std::string& text)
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
    m_typingPending = false;
    if (!quiet)
        ShowMessage(PanelString(kinds.messageId), PromptButtons::Ok, PromptIcon::Error);
    return std::nullopt;
}

std::optional<KeyAssn> CDMTAssnEdit::ChooseFromMenu(const std::vector<KeyAssn>& candidates)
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

bool CDMTAssnEdit::ResolveTypedText()
{
    if (!m_typingPending)
        return true;
    const std::string typed = FitKeyText(text().toStdString(), kAlphaLength);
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
            if (pick && CandidatesForPanelKey({*pick}, Kinds()).size() == 1)
                chosen = *pick;
        }
    }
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

bool CDMTAssnEdit::ApplyAssignment(const KeyAssn& assignment)
{
    if (assignment.IsEmpty()) {
        if (!MayAssignEmptyFunction())
            return false;
    } else {
        CSystemAlpha alpha;
        m_doc.GetItemAlpha(assignment.intercom, assignment.number, assignment.assnClass, 0, alpha);
        const std::optional<KeyAssn> parsed = ParseText(alpha.GetText(kAlphaLength, alphaSet));
        // The alpha must name an item of this key's kind, and the item must be
        // one the user may use: a drop or pick is held to what typing allows.
        if (!parsed)
            return false;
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

void CDMTAssnEdit::OnPickClick(Qt::KeyboardModifiers modifiers)
{
    if (isReadOnly())
        return;
    auto undo = MakeDMTUndo(m_doc, m_owner.DMTPanel());
    const bool control = modifiers & Qt::ControlModifier;
    const int direction = control && (modifiers & Qt::ShiftModifier) ? 1
                          : control && (modifiers & Qt::AltModifier) ? -1
                                                                     : 0;
    bool taken = false;
    if (direction != 0) {
        // A fill covers this key's page row of sixteen, from this key on.
        const int first = key / 16 * 16;
        int failed = 0;
        for (int k = key; k >= first && k < first + 16; k += direction) {
            CDMTAssnEdit* edit = m_owner.DMTKeyEdit(k);
            if (!edit)
                continue;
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
    if (taken)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    CurrentListViewFrame().PostCommand(kCmdRefreshScreen);
}

void CDMTAssnEdit::keyPressEvent(QKeyEvent* event)
{
    if (PostArrowKey(event))
        return;
    const bool refused = IsViewOrServerState() || CAssnEdit::IsLocked();
    if (isReadOnly() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (m_busy || refused)
            return;
        m_busy = true;
        if (!ResolveTypedText()) {
            m_busy = false;
            return;
        }
        m_busy = false;
        // Ctrl+Enter chooses this key's assignment from the list; Enter moves
        // on; Shift+Enter, the keypanel's gains dialog, has nothing to open here.
        if (event->modifiers() & Qt::ControlModifier)
            SendToWidget(OwnerWindow(), CtlMsg::Command, kCmdChooseKeyAssignment, 0);
        else if (!(event->modifiers() & Qt::ShiftModifier))
            focusNextPrevChild(true);
        return;
    case Qt::Key_Escape:
        event->accept();
        EndPickMode();
        if (!refused)
            ShowAssignment();
        return;
    case Qt::Key_Delete:
        event->accept();
        if (refused)
            return;
        if (MayAssignEmptyFunction()) {
            m_assignment = KeyAssn::Empty();
            CommitAssignment(true);
        }
        ShowAssignment();
        return;
    default: break;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()) {
        CAssnEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (refused)
        return;
    TypeUpperCase(event);
    m_typingPending = true;
    if (text().size() >= kAlphaLength && !m_busy) {
        m_busy = true;
        ResolveTypedText();
        m_busy = false;
    }
}

void CDMTAssnEdit::focusOutEvent(QFocusEvent* event)
{
    CAssnEdit::focusOutEvent(event);
    if (m_busy)
        return;
    m_busy = true;
    ResolveTypedText();
    m_busy = false;
}

void CDMTAssnEdit::ShowKeyMenu(const QPoint& globalPos)
{
    if (isReadOnly())
        return;
    setFocus();
    CDMT102ViewMenu built(*this);
    built.BuildMenu();
    std::unique_ptr<QMenu> menu(CreateContextMenuWidget(built, window()));
    ExecKeyMenu(*menu, globalPos);
}
