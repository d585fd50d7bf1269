/*
 * Edits for the keys of a two-row panel, addressed by panel, set, page and key, which the owning
 * view must fill in before the edit reads or stores. Reads and changed marks come from the panel
 * object, while writes go through the document, whose setter is picked by the owner's family.
 * Stores report whether the document took the change. The derived edits differ in their context
 * menu and in how they point the owner's palette at ports, IFBs or alphas.
 */
#include "panels/gui/TwoRowAssnEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "icom/Intercom.h"
#include "icom/ItemSpec.h"
#include "keypanel/gui/KeyAssnGrid.h"
#include "model/MEROeditDoc.h"
#include "panels/AssignmentPanel.h"
#include "ui/AppState.h"
#include "ui/gui/ZunDialog.h"

namespace {

constexpr int kPalettePanelMode = 1;

} // namespace

CTwoRowAssnEdit::CTwoRowAssnEdit(CMEROeditDoc& doc, TwoRowKeyOwner& owner, QWidget* parent, int controlId)
    : CPanelAssnEdit(doc, parent, controlId), m_owner(owner)
{
}

CAssignmentPanel* CTwoRowAssnEdit::PanelObject() const
{
    // Panel numbers start at 1, so the initial 0 means no panel. Callers must accept null.
    if (panel < 1 || panel > CIntercom::Current().numPanels)
        return nullptr;
    CItemSpec spec;
    spec.kind = m_owner.Family().itemKind;
    spec.number = panel;
    return dynamic_cast<CAssignmentPanel*>(m_doc.FindItem(spec));
}

KeyAssn CTwoRowAssnEdit::ReadAssignment() const
{
    // Without a panel object the key reads as empty instead of failing.
    KeyAssn out = KeyAssn::Empty();
    if (const CAssignmentPanel* object = PanelObject())
        object->GetKeyAssn(out, page, key, firstSet ? 1 : 0);
    return out;
}

bool CTwoRowAssnEdit::StoreAssignment(const KeyAssn& assignment)
{
    const int set = firstSet ? 1 : 0;
    return (m_owner.Family().family == PanelFamily::RWS32
                ? m_doc.SetRWS32KeyAssignment(panel, key, 1, set, page, assignment)
                : m_doc.SetMFL32KeyAssignment(panel, key, 1, set, page, assignment)) != 0;
}

bool CTwoRowAssnEdit::IsStoredChanged() const
{
    const CAssignmentPanel* object = PanelObject();
    return object && object->IsKeyChanged(page, key, firstSet ? 1 : 0);
}

bool CTwoRowAssnEdit::IsKeyRestricted() const
{
    const CAssignmentPanel* object = PanelObject();
    return object && object->IsKeyRestricted(page, key, firstSet ? 1 : 0);
}

bool CTwoRowAssnEdit::IsRestrictChanged() const
{
    const CAssignmentPanel* object = PanelObject();
    return object && object->IsRestrictChanged(page, key, firstSet ? 1 : 0);
}

bool CTwoRowAssnEdit::SetKeyRestricted(bool restricted)
{
    const int set = firstSet ? 1 : 0;
    return (m_owner.Family().family == PanelFamily::RWS32
                ? m_doc.SetRWS32KeyRestricted(panel, key, 1, set, page, restricted ? 1 : 0)
                : m_doc.SetMFL32KeyRestricted(panel, key, 1, set, page, restricted ? 1 : 0)) != 0;
}

std::vector<CPanelAssnEdit*> CTwoRowAssnEdit::FillEdits(bool forwards) const
{
    std::vector<CPanelAssnEdit*> edits;
    // Integer division finds the start of the half row: key 11 gives 11 / 8 * 8 = 8. A forward
    // fill then yields keys 11 to 15, a backward one 11 down to 8, both starting with this key.
    const int first = key / 8 * 8;
    for (int k = key; k >= first && k < first + 8; k += forwards ? 1 : -1)
        if (CTwoRowAssnEdit* edit = m_owner.TwoRowKeyEdit(firstSet, k))
            edits.push_back(edit);
    return edits;
}

bool CTwoRowAssnEdit::OnFamilyKey(QKeyEvent* event)
{
    // The keypad flag is masked out and the rest must equal Ctrl, so Ctrl+Shift+R is not taken
    // here.
    if (event->key() != Qt::Key_R || (event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    // From here the key counts as handled, even when the state or a missing button prevents the
    // press.
    event->accept();
    if (IsViewOrServerState() || CAssnEdit::IsLocked())
        return true;
    // The edit with id 2043 belongs to the R button with id 2043 - 32 = 2011, a direct child of
    // the same parent.
    const int buttonId = ControlIdOf(this) - kRestrictIdOffset;
    QWidget* button = nullptr;
    for (QWidget* sibling : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ControlIdOf(sibling) == buttonId)
            button = sibling;
    if (!button || !button->isEnabled())
        return true;
    // Taken before the click, because the handlers it runs refresh the edit's text. The start is
    // -1 when nothing is selected.
    const int start = selectionStart();
    const int length = int(selectedText().size());
    const QPointF at = QRectF(button->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Real mouse events are sent so the view's event filter records empty modifiers. The Ctrl that
    // is held down does not reach the range choice.
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    setFocus();
    if (start >= 0)
        setSelection(start, length);
    return true;
}

std::unique_ptr<CContextMenu> CRWSAssnEdit::MakeKeyMenu() { return std::make_unique<CRWS32ViewMenu>(*this); }

void CRWSAssnEdit::AdjustPalette()
{
    if (CKeyAssnGrid* palette = m_owner.TwoRowPalette())
        palette->SetPanelContext(kPalettePanelMode, firstSet ? 0 : 1);
}

std::unique_ptr<CContextMenu> CMFLAssnEdit::MakeKeyMenu() { return std::make_unique<CMFL32ViewMenu>(*this); }

void CMFLAssnEdit::AdjustPalette()
{
    // The owner may have no palette, in which case the key works without adjusting one.
    CKeyAssnGrid* palette = m_owner.TwoRowPalette();
    if (!palette)
        return;
    // The palette switches only where the intercom has input alphas.
    if (firstSet)
        palette->ShowInputAlphas();
    else
        palette->ShowOutputAlphas();
}
