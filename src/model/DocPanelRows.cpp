// Panel row accessors of the RWS-32 and MFL-32 panels. The two families are
// alike member for member; they differ only in the array they use.

#include "model/DocPanelRows.h"

#include "model/MEROeditDoc.h"
#include "panels/AssignmentPanel.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "icom/Intercom.h"

namespace {

constexpr int kPagesPerSet = CAssignmentPanel::kPagesPerSet;
constexpr int kKeysPerPage = CAssignmentPanel::kKeysPerPage;
constexpr int kPhysicalPanels = CAssignmentPanel::kPanelsPerSet;
// Held as int so that it compares directly with the signed page values of the parameters and of
// PanelPage.
constexpr int kNoPage = int(CAssignmentPanel::kNoPage);

// Both numbers count from 0, so a page equal to kPagesPerSet is already out of range.
bool IsPageAndKey(int page, int key)
{
    return page >= 0 && page < kPagesPerSet && key >= 0 && key < kKeysPerPage;
}

bool IsPageValue(int pageValue)
{
    return (pageValue >= 0 && pageValue < kPagesPerSet) || pageValue == kNoPage;
}

// The panel object of a setter: none above the intercom's panel count.
CAssignmentPanel* SetterPanel(const CItemArray& array, int panel)
{
    if (panel > CIntercom::Current().numPanels)
        return nullptr;
    // The cast gives null for an empty entry as well as for an object of another class, so the row
    // functions need only one null test.
    return dynamic_cast<CAssignmentPanel*>(array.GetAt(panel));
}

// The panel object of a getter: only the array bounds are checked.
const CAssignmentPanel* GetterPanel(const CItemArray& array, int panel)
{
    // With no look at the panel count, a panel above it can still be read although the setters
    // refuse it.
    return dynamic_cast<const CAssignmentPanel*>(array.GetAt(panel));
}

// The edit rule on one panel: a page or key out of range, an unchanged
// value, or a value from the intercom (userEdit 0) for a field with a
// pending user edit changes nothing; 1 when something was stored.

int PanelPage(const CAssignmentPanel& panel, int physicalPanel, int firstSet)
{
    // A nonzero firstSet reads panelPage1, zero reads panelPage2. The caller must have checked
    // physicalPanel: a negative number would become a huge index in the conversion to size_t.
    return int((firstSet ? panel.panelPage1 : panel.panelPage2)[size_t(physicalPanel)]);
}

int SetPanelRowKeyAssignment(CAssignmentPanel* panel, int key, int userEdit, int firstSet, int page,
                             const KeyAssn& assignment)
{
    if (!panel || !IsPageAndKey(page, key))
        return 0;
    // The key is read only after the range check, and compared before the pending-edit test, so an
    // equal value returns without reaching SetKeyAssn.
    KeyAssn current;
    panel->GetKeyAssn(current, page, key, firstSet);
    if (current == assignment)
        return 0;
    // The intercom's value never overwrites a pending user edit.
    if (!userEdit && panel->IsKeyChanged(page, key, firstSet))
        return 0;
    // The panel's setter receives userEdit as well, so it can tell a user's change from a value of
    // the intercom.
    panel->SetKeyAssn(page, assignment, key, userEdit, firstSet);
    return 1;
}

int SetPanelRowKeyRestricted(CAssignmentPanel* panel, int key, int userEdit, int firstSet, int page, int value)
{
    if (!panel || !IsPageAndKey(page, key))
        return 0;
    // Both sides are reduced to true or false first, so a value of 4 on a key that is already
    // restricted counts as unchanged.
    if ((panel->IsKeyRestricted(page, key, firstSet) != 0) == (value != 0))
        return 0;
    // The restriction has its own change query, apart from IsKeyChanged: a pending edit of the
    // key's assignment does not hold back an incoming restriction.
    if (!userEdit && panel->IsRestrictChanged(page, key, firstSet))
        return 0;
    // SetKeyRestricted takes the key before the page, while the queries above take the page first.
    // Both are plain ints, so the compiler would not notice a swap.
    panel->SetKeyRestricted(key, page, value != 0, userEdit, firstSet);
    return 1;
}

int SetPanelRowPageSetting(CAssignmentPanel* panel, int pageValue, int firstSet, int physicalPanel, int userEdit)
{
    if (!panel)
        return 0;
    const bool validIndex = physicalPanel >= 0 && physicalPanel < kPhysicalPanels;
    // PanelPage is called only for a valid index; for an invalid one the current value counts as
    // no page, which keeps the array access in range.
    const int current = validIndex ? PanelPage(*panel, physicalPanel, firstSet) : kNoPage;
    if (current == pageValue)
        return 0;
    // There is no fifth physical panel to store into, and a panel shows a
    // setup page 0..7 or none.
    if (!validIndex || !IsPageValue(pageValue))
        return 0;
    // The pending mark is asked for per physical panel and set, so an edit on one panel does not
    // block the intercom's value for another.
    if (!userEdit && panel->IsPanelPageChanged(physicalPanel, firstSet))
        return 0;
    panel->SetPanelPage(physicalPanel, uint32_t(pageValue), userEdit, firstSet);
    return 1;
}

int IsPanelRowKeyBitSet(const CAssignmentPanel* panel, int firstSet, int page, int key)
{
    if (!panel || !IsPageAndKey(page, key))
        return 0;
    // The answer is 0 for an unrestricted key and also for a missing panel or a bad page or key;
    // callers cannot tell these apart.
    return panel->IsKeyRestricted(page, key, firstSet) ? 1 : 0;
}

int GetPanelRowPageSetting(const CAssignmentPanel* panel, int physicalPanel, int firstSet)
{
    // A missing panel reads the same as a panel that shows no page.
    if (physicalPanel < 0 || physicalPanel >= kPhysicalPanels || !panel)
        return kNoPage;
    return PanelPage(*panel, physicalPanel, firstSet);
}

} // namespace

uint32_t ReadBigEndian32(std::span<const uint8_t>& cursor)
{
    if (cursor.size() < 4) {
        // One to three leftover bytes are dropped, so later reads answer 0 too. A caller that must
        // tell this from a real 0 has to check the cursor's size beforehand.
        cursor = cursor.subspan(cursor.size());
        return 0;
    }
    // The bytes 00 00 01 02 give 258. Each byte is widened to unsigned before the shift, because
    // as a promoted int a first byte of 0x80 or more would be shifted into the sign bit.
    const uint32_t value = uint32_t(cursor[0]) << 24 | uint32_t(cursor[1]) << 16 | uint32_t(cursor[2]) << 8 |
                           uint32_t(cursor[3]);
    cursor = cursor.subspan(4);
    return value;
}

// ---------------------------------------------------------------- document members

int CMEROeditDoc::IsRWS32KeyBitSet(int panel, int firstSet, int page, int key) const
{
    return IsPanelRowKeyBitSet(GetterPanel(m_rws32s, panel), firstSet, page, key);
}

int CMEROeditDoc::IsMFL32KeyBitSet(int panel, int firstSet, int page, int key) const
{
    return IsPanelRowKeyBitSet(GetterPanel(m_mfl32s, panel), firstSet, page, key);
}

int CMEROeditDoc::GetRWS32PageSetting(int panel, int physicalPanel, int firstSet) const
{
    return GetPanelRowPageSetting(GetterPanel(m_rws32s, panel), physicalPanel, firstSet);
}

int CMEROeditDoc::GetMFL32PageSetting(int panel, int physicalPanel, int firstSet) const
{
    return GetPanelRowPageSetting(GetterPanel(m_mfl32s, panel), physicalPanel, firstSet);
}

int CMEROeditDoc::SetRWS32KeyAssignment(int panel, int key, int userEdit, int firstSet, int page,
                                        const KeyAssn& assignment)
{
    return SetPanelRowKeyAssignment(SetterPanel(m_rws32s, panel), key, userEdit, firstSet, page, assignment);
}

int CMEROeditDoc::SetMFL32KeyAssignment(int panel, int key, int userEdit, int firstSet, int page,
                                        const KeyAssn& assignment)
{
    return SetPanelRowKeyAssignment(SetterPanel(m_mfl32s, panel), key, userEdit, firstSet, page, assignment);
}

int CMEROeditDoc::SetRWS32KeyRestricted(int panel, int key, int userEdit, int firstSet, int page, int value)
{
    return SetPanelRowKeyRestricted(SetterPanel(m_rws32s, panel), key, userEdit, firstSet, page, value);
}

int CMEROeditDoc::SetMFL32KeyRestricted(int panel, int key, int userEdit, int firstSet, int page, int value)
{
    return SetPanelRowKeyRestricted(SetterPanel(m_mfl32s, panel), key, userEdit, firstSet, page, value);
}

int CMEROeditDoc::SetRWS32PageSetting(int panel, int pageValue, int firstSet, int physicalPanel, int userEdit)
{
    // The setter takes firstSet before physicalPanel, the getter the other way round; all are
    // ints, so check the order at each call.
    return SetPanelRowPageSetting(SetterPanel(m_rws32s, panel), pageValue, firstSet, physicalPanel,
                                  userEdit);
}

int CMEROeditDoc::SetMFL32PageSetting(int panel, int pageValue, int firstSet, int physicalPanel, int userEdit)
{
    return SetPanelRowPageSetting(SetterPanel(m_mfl32s, panel), pageValue, firstSet, physicalPanel,
                                  userEdit);
}
