/*
 * Takes a key drag from its mime data to changed key edits, and gives the panel views their lamp
 * status and combo selection. While a drag moves, the modifiers held pick the action shown; on the
 * drop they pick the effect, which then selects a plain store or an insert into the row. The undo
 * record travels along by ownership and is pushed only if a key changed, otherwise it is
 * destroyed.
 */
#include "panels/gui/PanelViewSupport.h"

#include <mutex>
#include <vector>

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>

#include "icom/Rights.h"
#include "keypanel/KeyDragData.h"
#include "model/MEROeditDoc.h"
#include "panels/PanelKeyRules.h"
#include "panels/gui/PanelAssnEdit.h"
#include "platform/Profile.h"
#include "platform/UserPrompt.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunFormView.h"

std::optional<KeyAssn> DraggedPanelKey(const QMimeData* mime)
{
    const QString type = ClipboardFormatMimeType(RegisteredClipboardFormats().IdOf("Intercom Drag-Drop"));
    if (!mime || !mime->hasFormat(type))
        return std::nullopt;
    const QByteArray bytes = mime->data(type);
    KeyDragData data;
    // The signature is compared only once decoding has succeeded; a drag from another program
    // instance fails here.
    if (!DecodeKeyDragData(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
                           data) ||
        data.signature != CurrentIntercomKey())
        return std::nullopt;
    return data.assignment;
}

int PanelDropEffectOf(Qt::KeyboardModifiers modifiers)
{
    return PanelDropEffect(modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier,
                           modifiers & Qt::AltModifier);
}

Qt::DropAction PanelDropAction(int effect)
{
    switch (effect) {
    case PanelDrop::Copy: return Qt::CopyAction;
    case PanelDrop::Move: return Qt::MoveAction;
    case PanelDrop::None: return Qt::IgnoreAction;
    // The insert effects combine Link with Move or Copy, match no single case and end up here.
    default: return Qt::LinkAction;
    }
}

void RunPlainDrop(CPanelAssnEdit& target, const KeyAssn& dragged, std::unique_ptr<CUndoObject> undo)
{
    const KeyAssn before = target.Assignment();
    // An edit may take an assignment equal to the one it holds, so acceptance alone is not enough
    // to record an undo step.
    if (target.ApplyAssignment(dragged) && target.Assignment() != before)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
}

void RunInsertDrop(std::span<CPanelAssnEdit* const> row, int slot, const KeyAssn& dragged, bool shiftRight,
                   std::unique_ptr<CUndoObject> undo)
{
    std::vector<KeyAssn> keys;
    // One flag per key (std::vector<bool> has no contiguous storage to span).
    const std::unique_ptr<bool[]> writable(new bool[row.size()]);
    for (size_t k = 0; k < row.size(); ++k) {
        const CPanelAssnEdit* edit = row[k];
        keys.push_back(edit->Assignment());
        // Visibility counts as well: a hidden key is not writable for the plan.
        writable[k] = edit->isEnabled() && edit->isVisible() && !edit->isReadOnly() && !edit->IsLocked();
    }
    const std::span<const bool> writableSpan(writable.get(), row.size());
    const InsertDropPlan plan = PlanInsertDrop(keys, writableSpan, slot, shiftRight);
    if (!plan.possible)
        return;
    // The question comes before any key is written, so every answer but Yes leaves the row as it
    // was.
    if (plan.askToLose &&
        ShowMessage(PanelString(shiftRight ? PanelStr::ShiftRightLoses : PanelStr::ShiftLeftLoses),
                    PromptButtons::YesNo, PromptIcon::Warning) != AnswerYes)
        return;
    const std::vector<KeyAssn> after = ApplyInsertDrop(keys, slot, plan.endKey, shiftRight, dragged);
    // Every key the insert writes must take what it is given, the user's
    // rights included; otherwise nothing is written.
    const UserRights& rights = CurrentRights();
    // The whole row is checked before the first write. Keys that stay the same or become empty
    // need no check.
    for (size_t k = 0; k < after.size(); ++k)
        if (after[k] != keys[k] && !after[k].IsEmpty() && rights.IsAssignmentRestricted(after[k], true)) {
            CurrentListViewFrame().ReportError(7, "That assignment is restricted.");
            return;
        }
    bool changed = false;
    for (size_t k = 0; k < after.size(); ++k)
        if (after[k] != keys[k])
            changed |= row[k]->ApplyAssignment(after[k]);
    if (changed)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
}

void AnswerPanelDrag(QDragMoveEvent& event, bool takes)
{
    if (!takes) {
        event.ignore();
        return;
    }
    // Worked out again on each call, so pressing or releasing a modifier during the drag changes
    // the action.
    event.setDropAction(PanelDropAction(PanelDropEffectOf(event.modifiers())));
    event.accept();
}

int AcceptPanelDrop(QDropEvent& event, CPanelAssnEdit* target, bool takes)
{
    if (!takes || !target) {
        event.ignore();
        return PanelDrop::None;
    }
    const int effect = PanelDropEffectOf(event.modifiers());
    event.setDropAction(PanelDropAction(effect));
    event.accept();
    if (CAssnEdit::DraggingEdit() == target)
        target->dropReceived = true;
    return effect;
}

void RunPanelDrop(int effect, std::span<CPanelAssnEdit* const> row, int slot, const KeyAssn& dragged,
                  std::unique_ptr<CUndoObject> undo)
{
    // The sign is tested first, since a negative slot cast to size_t would become a huge index.
    if (slot < 0 || size_t(slot) >= row.size())
        return;
    if (effect == PanelDrop::Copy || effect == PanelDrop::Move)
        RunPlainDrop(*row[size_t(slot)], dragged, std::move(undo));
    else if (effect == (PanelDrop::Move | PanelDrop::Link) || effect == (PanelDrop::Copy | PanelDrop::Link))
        RunInsertDrop(row, slot, dragged, effect == (PanelDrop::Move | PanelDrop::Link), std::move(undo));
}

int PanelDeviceStatus(CMEROeditDoc& doc, int panel)
{
    // The machine status reply stores device n at entry n.
    const int entry = panel;
    // Panel 1 reads entry 1, so a table of 33 entries serves panels up to 32.
    if (CurrentListViewFrame().AppMode() != kAppModeOnline || !doc.m_liveStatus || entry < 0 ||
        entry >= doc.m_liveStatusCount)
        return 0;
    LiveStatusEntry& status = doc.m_liveStatus[size_t(entry)];
    // The lock is held until the status has been copied out for the return.
    std::lock_guard guard(status.lock);
    return status.status;
}

bool IsDroppedDown(const CZunComboBoxEx* combo) { return combo->view() && combo->view()->isVisible(); }

void SelectComboValue(CZunComboBoxEx* combo, int value)
{
    // While the list is open the call does nothing; the value is selected by a later call once it
    // has closed.
    if (!IsDroppedDown(combo))
        combo->SetCurSel(combo->FindItemByValue(value));
}
