// The keypanel view's "Change Assignment..." (command 20024, Ctrl+Enter in
// a key edit): the key assignment chooser for the focused key, with the
// state remembered for talk keys and for listen keys.

#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Rights.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"

void CKeypanelView::ChooseFocusedKeyAssignment()
{
    if (IsViewOrServerState())
        return;
    PostToWidget(this, KeypanelMsg::GainsDisplayOff, 0, 0);
    CKeyAssnEdit* edit = FocusedKeyEdit();
    if (!edit)
        return;
    const bool talk = edit->talk != 0;
    CDlgKeyAssnSelect dialog(m_doc, AssnSelectMode::KeypanelKey, nullptr, this);
    dialog.SetAlphaLength(KeypanelShared().shownAlphaLength);
    dialog.SetKey(m_port, m_setupPage, talk, edit->key, edit->level);
    const std::optional<KeyAssn> picked = dialog.ChooseForKey(KeypanelChooserMemory(talk), edit->Assignment());
    if (!picked)
        return;
    const KeyAssn chosen = *picked;
    if (CurrentRights().IsAssignmentRestricted(chosen, false))
        return;
    CItemSpec spec;
    spec.kind = ItemKind::Keypanel;
    spec.number = m_port;
    auto undo = std::make_unique<CUndoObject>(m_doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
    if (edit->ApplyAssignment(chosen))
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    edit->setFocus();
}
