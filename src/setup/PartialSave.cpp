/*
 * Keeps the choice for a partial save as a flag on the document's own objects and turns that flag
 * into the archived mark before the file is written. The selection class stores just the list's
 * type and kind beside its two references, so rows and tests are read afresh from the document at
 * each call. Preselect gives the starting choice, SetSelected and ApplyAdvanced edit it, and
 * Finish gathers it and asks about an empty one. SavePartialSetupFile takes no selection object:
 * it works from the flags found on the document when it runs.
 */
#include "setup/PartialSave.h"

#include "icom/IcomObject.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "platform/UserPrompt.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "setup/SetupFileIO.h"
#include "ui/ResourceKindTable.h"

namespace {

// The third port alpha set belongs to the setup only when the intercom has
// lookup alphas and uses them.
constexpr int kCapLookupAlphas = 33;

// Operations of the document's mark-by-flags: set the mask where the test
// matches or misses, clear it where it matches or misses.
constexpr int kMarkSetWhereMatches = 0;
constexpr int kMarkSetWhereMisses = 1;
constexpr int kMarkClearWhereMatches = 2;
constexpr int kMarkClearWhereMisses = 3;

// Feature rights that close a whole kind to the user.
struct KindFeature {
    int kind;
    int feature;        // by number, or
    const char* name;   // by name
};
// A row that has a name carries -1 as its number, which is not read because IsRestrictedForUser
// prefers the name. A kind without a row here is judged by the restriction tables alone.
constexpr KindFeature kKindFeatures[] = {
    {ItemKind::ForcesInhibits, 10, nullptr},
    {ItemKind::InputOutputGains, 13, nullptr},
    {ItemKind::CrosspointGains, 11, nullptr},
    {ItemKind::PartyLineGains, 12, nullptr},
    {ItemKind::KeypanelType, 42, nullptr},
    {ItemKind::SpecialListFunction, 89, nullptr},
    {ItemKind::VoxSettings, -1, "KP.Vox.Settings"},
    {ItemKind::KeypanelScreenSaver, -1, "KP.Screen.Saver"},
    {ItemKind::KeypanelPasswords, -1, "KP.Menu.Passwords"},
    {ItemKind::DalvexPasswords, -1, "Icom.Passwords"},
};

// Rows marks a row as changed by this test and ApplyAdvanced keeps objects out of Unchanged by it,
// so the list and that choice agree as long as both call it.
bool IsStatusChanged(const CIcomObject& object)
{
    return object.TestFlags(kStatusModified) != 0 || object.IsModified(0) != 0;
}

CIcomObject* FindObject(const CMEROeditDoc& doc, int kind, int number)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = number;
    return doc.FindItem(spec);
}

// The variant picks one of the stored alpha sets: 0 is the one whose flag decides the list, while
// 1 and 2 are asked for by ObjectsOf for ports.
CIcomObject* FindAlpha(const CMEROeditDoc& doc, int kind, int number, int variant)
{
    CAlphaSpec spec;
    spec.kind = kind;
    spec.number = number;
    spec.variant = variant;
    return doc.FindItem(spec);
}

CIcomObject* FindDesc(const CMEROeditDoc& doc, int kind, int number)
{
    CDescSpec spec;
    spec.kind = kind;
    spec.number = number;
    return doc.FindItem(spec);
}

// The mark-by-flags operation and test of an advanced choice (All items
// needs none: it sets or clears everything).
void MarkOperation(PartialSaveItems items, bool on, int& op, int& test)
{
    // Unrestricted and Unarchived test the same flag as their opposites but act where it is
    // absent, so they differ in this switch alone.
    bool whereMatches = true;
    switch (items) {
    case PartialSaveItems::Changed: test = kStatusModified; break;
    case PartialSaveItems::Restricted: test = kStatusRestricted; break;
    case PartialSaveItems::Unrestricted: test = kStatusRestricted; whereMatches = false; break;
    case PartialSaveItems::Archived: test = kStatusArchived; break;
    case PartialSaveItems::Unarchived: test = kStatusArchived; whereMatches = false; break;
    case PartialSaveItems::Unchanged: // ApplyAdvanced selects these by their pending changes
    case PartialSaveItems::All: test = 0; break;
    }
    // Removing the unrestricted items, for example, arrives with on false and whereMatches false,
    // which gives kMarkClearWhereMisses (3) with kStatusRestricted: the selection is cleared where
    // the restricted flag is not set.
    if (on)
        op = whereMatches ? kMarkSetWhereMatches : kMarkSetWhereMisses;
    else
        op = whereMatches ? kMarkClearWhereMatches : kMarkClearWhereMisses;
}

} // namespace

CPartialSaveSelection::CPartialSaveSelection(CMEROeditDoc& doc, const CIntercom& icom) : m_doc(doc), m_icom(icom)
{
}

void CPartialSaveSelection::Preselect()
{
    // The clearing has to come first, because the two passes below only add to the selection. This
    // document call takes the value before the mask, the reverse of an object's SetFlags.
    m_doc.SetFlagsOnAllItems(0, kStatusSelected);
    m_doc.MarkAllItemsByFlags(kMarkSetWhereMatches, kStatusSelected, kStatusModified);
    // An item that is both modified and archived is simply set twice; together the passes select
    // the union of the two groups.
    m_doc.MarkAllItemsByFlags(kMarkSetWhereMatches, kStatusSelected, kStatusArchived);
}

// The kind matters only for the two pseudo types. With an ordinary type WalkKind returns the type
// itself, so whatever is passed as kind has no effect on the list.
void CPartialSaveSelection::SetType(int type, int kind)
{
    m_type = type;
    m_kind = kind;
}

bool CPartialSaveSelection::IsPseudoType() const
{
    return m_type == kResourceKindAlphas || m_type == kResourceKindDescriptions;
}

int CPartialSaveSelection::WalkKind() const { return IsPseudoType() ? m_kind : m_type; }

// Item numbers run from 1 to this count inclusive, which is the range Rows walks and SetSelected
// accepts.
int CPartialSaveSelection::ItemCount() const { return m_icom.GetMaxCount(WalkKind()); }

bool CPartialSaveSelection::UsesLookupAlphas() const
{
    return m_icom.HasCapability(kCapLookupAlphas) && (m_icom.options & IntercomOption::UseLookupAlphas) != 0;
}

// For alphas only set 0 is looked at, even where a port has more sets; SetSelected writes them
// together so that this one can speak for the others.
CIcomObject* CPartialSaveSelection::TestObject(int number) const
{
    if (m_type == kResourceKindAlphas)
        return FindAlpha(m_doc, m_kind, number, 0);
    if (m_type == kResourceKindDescriptions)
        return FindDesc(m_doc, m_kind, number);
    return FindObject(m_doc, m_type, number);
}

bool CPartialSaveSelection::IsSelected(int number) const
{
    const CIcomObject* object = TestObject(number);
    // A number without an object counts as not selected.
    return object && object->TestFlags(kStatusSelected);
}

bool CPartialSaveSelection::IsRestrictedForUser(int number) const
{
    const int kind = WalkKind();
    const UserRights& rights = CurrentRights();
    // A denied feature closes the kind for every item number, so it is tested before the table
    // that restricts single items.
    for (const KindFeature& f : kKindFeatures) {
        if (f.kind != kind)
            continue;
        const int feature = f.name ? FindFeature(f.name) : f.feature;
        // A negative feature number is passed over, so a name that FindFeature answers with a
        // negative value restricts nothing by itself.
        if (feature >= 0 && !rights.IsFeatureAllowed(feature))
            return true;
    }
    // The screen saver and the two password kinds have no item table.
    if (kind == ItemKind::KeypanelScreenSaver || kind == ItemKind::KeypanelPasswords ||
        kind == ItemKind::DalvexPasswords)
        return false;
    return rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind));
}

// The two calls, with selected true and false, split the numbers between them. With three items of
// which only number 2 is selected, true gives row 2 and false gives rows 1 and 3.
std::vector<PartialSaveRow> CPartialSaveSelection::Rows(bool selected, int alphaSize) const
{
    std::vector<PartialSaveRow> rows;
    const int kind = WalkKind();
    const int count = ItemCount();
    for (int n = 1; n <= count; ++n) {
        const CIcomObject* object = TestObject(n);
        // A missing object still gets a row in the list of unselected items, with changed left
        // false. Adding such a row has no effect, since ObjectsOf finds nothing to flag.
        const bool isSelected = object && object->TestFlags(kStatusSelected);
        if (isSelected != selected)
            continue;
        CSystemAlpha alpha;
        // The alpha is looked up by the walked kind, so a list of descriptions shows the names of
        // the items they belong to.
        m_doc.GetItemAlpha(0, n, kind, 0, alpha);
        PartialSaveRow row;
        row.number = n;
        row.numberText = alpha.GetText(alphaSize, CSystemAlpha::kNumberTextSet);
        row.alphaText = alpha.GetText(alphaSize, 0);
        row.restricted = IsRestrictedForUser(n);
        row.changed = object && IsStatusChanged(*object);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<CIcomObject*> CPartialSaveSelection::ObjectsOf(int type, int kind, int number) const
{
    std::vector<CIcomObject*> objects;
    // Missing objects are dropped here, so callers can use the returned pointers without a null
    // test.
    const auto add = [&objects](CIcomObject* object) {
        if (object)
            objects.push_back(object);
    };
    if (type == kResourceKindDescriptions) {
        add(FindDesc(m_doc, kind, number));
    } else if (type == kResourceKindAlphas) {
        add(FindAlpha(m_doc, kind, number, 0));
        // A port's alpha is stored as output and input alpha; both go into
        // the file, so a port never arrives with only half its name.
        if (kind == ItemKind::Port) {
            add(FindAlpha(m_doc, kind, number, 1));
            if (UsesLookupAlphas())
                add(FindAlpha(m_doc, kind, number, 2));
        }
    } else {
        add(FindObject(m_doc, type, number));
    }
    return objects;
}

void CPartialSaveSelection::SetSelected(std::span<const int> numbers, bool on)
{
    const int count = ItemCount();
    for (int number : numbers) {
        // Numbers outside the current type's range are passed over and the rest are still applied.
        if (number < 1 || number > count)
            continue;
        for (CIcomObject* object : ObjectsOf(m_type, m_kind, number))
            object->SetFlags(kStatusSelected, on ? 1 : 0);
    }
}

void CPartialSaveSelection::ApplyAdvanced(PartialSaveItems items, PartialSaveScope scope, bool on)
{
    if (items == PartialSaveItems::Unchanged) {
        // Unchanged is what has no pending change of any kind: neither the
        // modified mark nor a change the object's own test sees (a port's
        // IFB priority or listen destination).
        const auto mark = [on](CIcomObject& object) {
            if (!IsStatusChanged(object))
                object.SetFlags(kStatusSelected, on ? 1 : 0);
        };
        if (scope == PartialSaveScope::AllResources)
            m_doc.VisitAllMarkable(mark);
        else if (m_type == kResourceKindAlphas)
            m_doc.VisitAlphas(WalkKind(), mark);
        else if (m_type == kResourceKindDescriptions)
            m_doc.VisitDescriptions(WalkKind(), mark);
        else
            m_doc.VisitKind(WalkKind(), mark);
        // Without this return the code below would go on to a second marking, with the test value
        // 0 that MarkOperation gives for Unchanged.
        return;
    }
    int op = 0;
    int test = 0;
    MarkOperation(items, on, op, test);
    const bool all = items == PartialSaveItems::All;
    // AllResources disregards the list's type. For the current type, alphas, descriptions and
    // items each have their own call, because the kind number alone does not tell which of the
    // three is meant.
    if (scope == PartialSaveScope::AllResources) {
        if (all)
            m_doc.SetFlagsOnAllItems(on ? 1 : 0, kStatusSelected);
        else
            m_doc.MarkAllItemsByFlags(op, kStatusSelected, test);
        return;
    }
    const int kind = WalkKind();
    if (m_type == kResourceKindAlphas) {
        if (all)
            m_doc.SetAlphaFlags(kind, kStatusSelected, on ? 1 : 0);
        else
            m_doc.MarkAlphasByFlags(kind, op, kStatusSelected, test);
    } else if (m_type == kResourceKindDescriptions) {
        if (all)
            m_doc.SetDescFlags(kind, kStatusSelected, on ? 1 : 0);
        else
            m_doc.MarkDescriptionsByFlags(kind, op, kStatusSelected, test);
    } else if (all) {
        m_doc.SetItemFlags(kind, kStatusSelected, on ? 1 : 0);
    } else {
        m_doc.MarkKindByFlags(kind, op, kStatusSelected, test);
    }
}

// Walks the kinds offered by SelectResourceKinds rather than the list's current type, so the
// answer does not depend on SetType. The two pseudo types are expanded through a second list of
// the kinds that have alphas or descriptions.
bool CPartialSaveSelection::CollectSelection(PartialSaveRequests* requests) const
{
    bool any = false;
    const auto walk = [&](int type, int kind) {
        const int count = m_icom.GetMaxCount(kind);
        for (int n = 1; n <= count; ++n) {
            CIcomObject* object = nullptr;
            if (type == kResourceKindAlphas)
                object = FindAlpha(m_doc, kind, n, 0);
            else if (type == kResourceKindDescriptions)
                object = FindDesc(m_doc, kind, n);
            else
                object = FindObject(m_doc, kind, n);
            const bool selected = object && object->TestFlags(kStatusSelected);
            // The walk does not stop at the first hit, because requests must also hear of the
            // items that are not selected in order to clear their marks.
            any = any || selected;
            if (requests)
                requests->RequestItemsOfKind(kind, type, selected, n);
        }
    };
    for (const ResourceKindChoice& choice : SelectResourceKinds(ResourceComboMode::All, m_icom)) {
        if (choice.type == kResourceKindAlphas || choice.type == kResourceKindDescriptions) {
            const ResourceComboMode mode =
                choice.type == kResourceKindAlphas ? ResourceComboMode::Alphas : ResourceComboMode::Descriptions;
            for (const ResourceKindChoice& second : SelectResourceKinds(mode, m_icom))
                walk(choice.type, second.type);
        } else {
            walk(choice.type, choice.type);
        }
    }
    return any;
}

int CPartialSaveSelection::Finish(PartialSaveRequests* requests) const
{
    // The states are handed over before the question is asked, so with nothing selected the
    // requests have already been told to unmark the items, even if the user then cancels.
    if (CollectSelection(requests)) {
        if (requests) {
            // The counters are started again only after the requests are marked and before the
            // pending ones are counted, so the count covers this choice.
            requests->ResetProgressCounters();
            requests->CountPendingMessages();
        }
        return AnswerOk;
    }
    // Any answer other than OK is turned into AnswerCancel, so callers have just two results to
    // handle.
    return ShowMessage(kEmptyPartialSaveText, PromptButtons::OkCancel, PromptIcon::Question) == AnswerOk
               ? AnswerOk
               : AnswerCancel;
}

void MarkPartialSaveItemsArchived(CMEROeditDoc& doc)
{
    // Old archived marks must go first. An item archived by an earlier read or save but not
    // selected now would otherwise keep its mark and be written too. The selected flags are left
    // as they are.
    doc.SetFlagsOnAllItems(0, kStatusArchived);
    doc.MarkAllItemsByFlags(kMarkSetWhereMatches, kStatusArchived, kStatusSelected);
}

int SavePartialSetupFile(const std::string& path, CMEROeditDoc& doc, int writeFlag, bool keepBackup,
                         SetupFileProgress* progress)
{
    // Must precede the write, because the block writers include an object only if its archived
    // flag is set.
    MarkPartialSaveItemsArchived(doc);
    return BackupAndWriteSetupFile(path, writeFlag, 1, doc, keepBackup, progress);
}
