/*
 * Connects one key edit to its number in the panel object. The panel and mode are asked of the
 * owner and the object is looked up in the document on each access, so no pointer goes stale when
 * the view changes panel or mode.
 */
#include "panels/gui/DMTAssnEdit.h"

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "panels/DMT102.h"

std::unique_ptr<CUndoObject> MakeDMTUndo(CMEROeditDoc& doc, int panel)
{
    return MakePanelUndo(doc, ItemKind::DMT102, panel);
}

CDMTAssnEdit::CDMTAssnEdit(CMEROeditDoc& doc, DMTKeyOwner& owner, QWidget* parent, int controlId)
    : CPanelAssnEdit(doc, parent, controlId), m_owner(owner)
{
}

int CDMTAssnEdit::Panel() const { return m_owner.DMTPanel(); }
int CDMTAssnEdit::PanelKind() const { return ItemKind::DMT102; }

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
    // Key 37 is slot 5 of setup page 2. A missing panel or page reads as kNoKey.
    const CDMTSetupPage* page = dmt ? dmt->Page(m_owner.DMTUnit(), key / 16) : nullptr;
    return page ? page->keys[size_t(key % 16)] : CDMT102::kNoKey;
}

KeyAssn CDMTAssnEdit::ReadAssignment() const { return DMTKeyValueToAssn(StoredValue(), m_owner.DMTUnit()); }

bool CDMTAssnEdit::StoreAssignment(const KeyAssn& assignment)
{
    CDMT102* dmt = PanelObject();
    CDMTSetupPage* page = dmt ? dmt->Page(m_owner.DMTUnit(), key / 16) : nullptr;
    if (!page)
        return false;
    const uint32_t value = DMTAssnToKeyValue(assignment);
    uint32_t& stored = page->keys[size_t(key % 16)];
    // Storing the same value again reports false and leaves the key's change flag and the panel's
    // modified mark alone.
    if (stored == value)
        return false;
    stored = value;
    page->keyChanged.SetAt(key % 16, true);
    dmt->SetModified();
    return true;
}

bool CDMTAssnEdit::IsStoredChanged() const
{
    return m_doc.IsDMT102KeyFlagSet(m_owner.DMTPanel(), key % 16, key / 16, m_owner.DMTUnit()) != 0;
}

std::vector<CPanelAssnEdit*> CDMTAssnEdit::FillEdits(bool forwards) const
{
    std::vector<CPanelAssnEdit*> edits;
    const int first = key / 16 * 16;
    // The range starts at this key and stops at the row's edge: from key 37 it is 37 to 47
    // forwards, and 37 down to 32 backwards.
    for (int k = key; k >= first && k < first + 16; k += forwards ? 1 : -1)
        if (CDMTAssnEdit* edit = m_owner.DMTKeyEdit(k))
            edits.push_back(edit);
    return edits;
}

std::unique_ptr<CContextMenu> CDMTAssnEdit::MakeKeyMenu() { return std::make_unique<CDMT102ViewMenu>(*this); }
