// The DMT-102 view's "Choose a key assignment" (command 20024, Ctrl+Enter in
// a key edit): the key assignment chooser for the selected key, offering the
// shown mode's kind only, with the state the panel views keep for their
// set 2 keys.

#include "icom/Rights.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "panels/gui/DMT102View.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ZunComboBox.h"

void CDMT102View::ChooseSelectedKeyAssignment()
{
    CDMTAssnEdit* edit = SelectedKey();
    if (IsViewOrServerState() || !edit)
        return;
    // The chooser's mode is the shown mode: ports (0, 2) or IFBs (1).
    const int mode = m_modeCombo->currentIndex() >= 0 ? m_modeCombo->ItemValue(m_modeCombo->currentIndex())
                                                      : m_shownMode;
    CDlgKeyAssnSelect dialog(m_doc, mode, this, this);
    dialog.SetAlphaLength(m_alphaLength);
    const std::optional<KeyAssn> picked = dialog.ChooseForKey(PanelChooserMemory(false), edit->Assignment());
    if (!picked)
        return;
    const KeyAssn chosen = *picked;
    if (!chosen.IsEmpty() && CurrentRights().IsAssignmentRestricted(chosen, true))
        return;
    auto undo = MakeDMTUndo(m_doc, m_panel);
    const uint32_t before = edit->StoredValue();
    // The key takes only what typing would: the mode's kind, under the key lock.
    if (edit->ApplyAssignment(chosen) && edit->StoredValue() != before)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    edit->setFocus();
}
