// The two-row views' clipboard block (the panel's 1108-byte record) and
// the drops onto their keys: held to the family's class rule, by modifier a
// copy, a move or an insert within the key's half row.

#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "panels/AssignmentPanel.h"
#include "panels/gui/PanelViewSupport.h"
#include "panels/gui/TwoRowPanelView.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"

// ---------------------------------------------------------------- clipboard

int CTwoRowPanelView::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisteredClipboardFormats().IdOf(m_family.clipboardFormat) : 0;
}

size_t CTwoRowPanelView::GetCopyDataSize(int formatIndex)
{
    return formatIndex == 0 ? CAssignmentPanel::kRecordSize : 0;
}

int CTwoRowPanelView::CopyToBuffer(int formatIndex, std::span<uint8_t> buffer)
{
    CAssignmentPanel* object = PanelObject(m_panel);
    if (formatIndex != 0 || !object || !object->Encode(buffer, 0, 0, CIntercom::Current()))
        return 0;
    return int(CAssignmentPanel::kRecordSize);
}

bool CTwoRowPanelView::CanPaste(int formatIndex)
{
    return formatIndex == 0 && !IsViewOrServerState() &&
           (m_panel == 0 || !CurrentRights().IsItemRestrictedInTable(m_panel, m_family.restrictionTable));
}

bool CTwoRowPanelView::PasteFromClipboard(int formatIndex, std::span<const uint8_t> data)
{
    CAssignmentPanel* object = PanelObject(m_panel);
    if (!CanPaste(formatIndex) || !object || data.size() < CAssignmentPanel::kRecordSize)
        return false;
    auto undo = MakePanelUndo(m_doc, m_family.itemKind, m_panel);
    // The decode refuses a panel the user may not change and skips the parts
    // the user's rights do not reach.
    object->Decode(data.first(CAssignmentPanel::kRecordSize), 0, m_family.itemKind, m_panel, 1, 1,
                   CIntercom::Current());
    CurrentListViewFrame().PushUndoRecord(std::move(undo));
    RefreshScreen();
    return true;
}

// ---------------------------------------------------------------- drag and drop

bool CTwoRowPanelView::AcceptsDrop(const QMimeData* mime, CPanelAssnEdit* edit, KeyAssn& dragged) const
{
    const auto* target = static_cast<const CTwoRowAssnEdit*>(edit);
    if (!target || Locks().keys || target->isReadOnly() || target->IsLocked())
        return false;
    const std::optional<KeyAssn> key = DraggedPanelKey(mime);
    if (!key || !TwoRowDropClassAllowed(m_family.family, target->firstSet, key->assnClass))
        return false;
    dragged = *key;
    return true;
}

void CTwoRowPanelView::DropOnKey(int effect, CPanelAssnEdit& edit, const KeyAssn& dragged)
{
    const auto& target = static_cast<const CTwoRowAssnEdit&>(edit);
    // The row is the half of the set that holds the key.
    const int first = target.key / 8 * 8;
    std::array<CPanelAssnEdit*, 8> row;
    for (int k = 0; k < 8; ++k)
        row[size_t(k)] = m_keys[SetIndex(target.firstSet)][size_t(first + k)];
    RunPanelDrop(effect, row, target.key % 8, dragged, MakePanelUndo(m_doc, m_family.itemKind, m_panel));
    RefreshScreen();
}
