// Document-wide change tracking: whether anything waits to be sent, which
// item of a kind is the next to send, clearing all changes after a send or a
// save, the save selection marks on every item, and the key-label results
// of a send-all.

#include <algorithm>
#include <mutex>
#include <utility>

#include "devices/PXB16.h"
#include "icom/ItemKind.h"
#include "model/KPPassword.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "model/PortVolumeArray.h"
#include "model/SetupPage.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "resources/KPScreenSaver.h"
#include "resources/Trim.h"
#include "resources/XptFIMap.h"
#include "platform/TextFormat.h"
#include "icom/Intercom.h"

namespace {

// Send-result codes of the key-label reply.
constexpr int kSomeLabelsNotAdded = 1;
constexpr int kNoLabelsAdded = 2;

// Pending-change codes of FindNextModifiedItem besides the object's own test.
constexpr int kCodeIFBPriority = 6;
constexpr int kCodeIFBListenDestination = 193;
constexpr int kCodeScrollFlags = 24;
// Any code other than the three above asks the object itself.
constexpr int kCodeGeneric = 0;

// The object kinds in the two fixed orders of the bulk operations.
constexpr int kMarkingOrder[] = {72, 46, 45, 43, 35, 0, 1, 2, 14, 3, 44, 5, 4, 33,
                                 32, 34, 36, 40, 38, 39, 41, 47, 74, 75, 42, 9, 76, 13};
// Holds the same kinds as kMarkingOrder, with only 4, 5 and 13 in other places. A kind present in
// just one of the two would be marked but never flagged, or the reverse.
constexpr int kFlagOrder[] = {72, 46, 45, 43, 35, 0, 1, 2, 14, 3, 44, 4, 5, 13,
                              33, 32, 34, 36, 40, 38, 39, 41, 47, 74, 75, 42, 9, 76};
constexpr int kMarkingAlphaKinds[] = {0, 1, 2, 14, 3, 5, 4, 13, 9};
constexpr int kFlagAlphaKinds[] = {0, 1, 2, 14, 3, 4, 5, 13, 9};
constexpr int kMarkingDescKinds[] = {0, 1, 2, 14, 3, 4, 5, 13, 9, 33, 32, 55, 59};
// The same kinds as kMarkingDescKinds, with 55 and 59 swapped.
constexpr int kFlagDescKinds[] = {0, 1, 2, 14, 3, 4, 5, 13, 9, 33, 32, 59, 55};

// Capability and option of the lookup alphas in the save selection.
constexpr int kCapLookupAlphas = 33;

// Report lines of the key-label results.
constexpr const char* kLabelsNotEnabledText = "Key labels not enabled for port %1";
constexpr const char* kSomeLabelsNotAddedText = "One or more key labels not added for port %1";
constexpr const char* kNoLabelsAddedText = "No key labels added for port %1";

// Null until a dialog is installed; until then failures are still worked out but not shown.
CMEROeditDoc::KeyLabelFailureDialog g_keyLabelFailureDialog = nullptr;

bool IsScrollableKind(int kind)
{
    return (kind >= 0 && kind <= 5) || kind == 9 || kind == 13 || kind == 14;
}

// Fetched at each use, so the counts follow the intercom that is current at that moment.
const CIntercom& Icom() { return CIntercom::Current(); }

CResSpec ObjectSpec(int kind, int number)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = number;
    return spec;
}

// The variant tells a port's three alphas apart: 0 is the plain one, 1 the input alpha and 2 the
// lookup alpha. Other kinds stay at 0.
CAlphaSpec AlphaSpec(int kind, int number, int variant = 0)
{
    CAlphaSpec spec;
    spec.kind = kind;
    spec.number = number;
    spec.variant = variant;
    return spec;
}

CDescSpec DescSpec(int kind, int number)
{
    CDescSpec spec;
    spec.kind = kind;
    spec.number = number;
    return spec;
}

} // namespace

// ---------------------------------------------------------------------------
// Finding pending changes

int CMEROeditDoc::FindNextModifiedItem(int start, int kind, int code) const
{
    const int count = Icom().GetMaxCount(kind);
    // Both flags are members of CPort, and the loop reaches them by static_cast. Letting another
    // kind through would read an object of the wrong type.
    if ((code == kCodeIFBPriority || code == kCodeIFBListenDestination) && kind != ItemKind::Port)
        return -1;
    if (code == kCodeScrollFlags && !IsScrollableKind(kind))
        return -1;
    // The search includes start itself, so a caller stepping through changes must pass the last
    // hit plus one; passing 5 while item 5 is still modified returns 5 again. A start of 0 or less
    // begins at item 1.
    for (int n = std::max(start, 1); n <= count; ++n) {
        const CIcomObject* item = FindItem(ObjectSpec(kind, n));
        // Numbers without an object are gaps, not the end of the list, so the search goes on.
        if (!item)
            continue;
        switch (code) {
        case kCodeIFBPriority:
            if (n <= Icom().numPorts && static_cast<const CPort*>(item)->ifbPriorityChanged)
                return n;
            break;
        case kCodeIFBListenDestination:
            if (n <= Icom().numPorts && static_cast<const CPort*>(item)->listenDestinationChanged)
                return n;
            break;
        case kCodeScrollFlags:
            // The kind test above does not prove the object's type, so the cast is checked and an
            // object that is not scrollable is passed over.
            if (const auto* scrollable = dynamic_cast<const CScrollableIcomObject*>(item);
                scrollable && scrollable->scrollChanged)
                return n;
            break;
        default:
            if (item->IsModified(1))
                return n;
            break;
        }
    }
    return -1;
}

// Takes the kind before the start, the reverse of the other finders. Both are plain ints, so
// swapped arguments compile without complaint.
int CMEROeditDoc::FindNextScrollFlagChange(int kind, int start) const
{
    return IsScrollableKind(kind) ? FindNextModifiedItem(start, kind, kCodeScrollFlags) : -1;
}

int CMEROeditDoc::FindNextModifiedAlpha(int start, int kind) const
{
    int alphaKind = kind;
    int variant = 0;
    // Input and lookup alphas have kinds of their own but are stored as variants of the port's
    // alpha: item 7 of PortInputAlphas is looked up as Port, number 7, variant 1. When the
    // intercom does not use them the answer is -1, so edits in them do not count as pending.
    if (kind == ItemKind::PortInputAlphas) {
        if (!Icom().UsesInputAlphas())
            return -1;
        alphaKind = ItemKind::Port;
        variant = 1;
    } else if (kind == ItemKind::PortLookupAlphas) {
        if (!Icom().UsesLookupAlphas())
            return -1;
        alphaKind = ItemKind::Port;
        variant = 2;
    }
    // The upper limit comes from the kind asked for, while the lookup below uses the translated
    // alphaKind.
    const int count = Icom().GetMaxCount(kind);
    for (int n = std::max(start, 1); n <= count; ++n) {
        const CIcomObject* alpha = FindItem(AlphaSpec(alphaKind, n, variant));
        if (alpha && alpha->IsModified(0))
            return n;
    }
    return -1;
}

int CMEROeditDoc::FindNextModifiedDesc(int start, int kind) const
{
    const int count = Icom().GetMaxCount(kind);
    for (int n = std::max(start, 1); n <= count; ++n) {
        const CIcomObject* desc = FindItem(DescSpec(kind, n));
        if (desc && desc->IsModified(0))
            return n;
    }
    return -1;
}

// Returns the first port, from startPort on, whose keypanel has the given setup page modified. The
// page number stays fixed, so a full check needs one pass per page.
int CMEROeditDoc::FindNextModifiedSetupPage(int startPort, int setupPage) const
{
    for (int port = std::max(startPort, 1); port <= Icom().numPorts; ++port) {
        const CKeypanel* keypanel = m_keypanels.Get(port);
        const CSetupPage* page = keypanel ? keypanel->GetSetupPage(setupPage) : nullptr;
        if (page && page->IsModified())
            return port;
    }
    return -1;
}

int CMEROeditDoc::FindNextKeyLabelChange(int startPort, int setupPage) const
{
    for (int port = std::max(startPort, 1); port <= Icom().numPorts; ++port) {
        const CKeypanel* keypanel = m_keypanels.Get(port);
        const CSetupPage* page = keypanel ? keypanel->GetSetupPage(setupPage) : nullptr;
        // FindNextSet gives an index, and a change at index 0 counts too, hence the test against 0
        // rather than for a nonzero value.
        if (page && page->labelChanged.FindNextSet(0) >= 0)
            return port;
    }
    return -1;
}

// Answers 1 at the first change found, so the order of the groups affects only the time taken.
// Objects, port flags, scroll flags, alphas and descriptions are each asked separately; a new kind
// must be entered in every group where it can hold changes, or its edits go unnoticed here.
int CMEROeditDoc::HasPendingChanges() const
{
    for (int kind : {41, 47, 74, 75, 33, 32, 13, 2, 14, 5, 35, 43, 45, 46, 72, 0}) {
        if (FindNextModifiedItem(1, kind, kCodeGeneric) >= 0)
            return 1;
    }
    // These two port flags have codes of their own, which the generic pass over the ports does not
    // use.
    if (FindNextModifiedItem(1, ItemKind::Port, kCodeIFBPriority) >= 0 ||
        FindNextModifiedItem(1, ItemKind::Port, kCodeIFBListenDestination) >= 0)
        return 1;
    // Kind 62 has no items of its own; it is asked like the rest and finds nothing.
    for (int kind : {76, 1, 39, 4, 3, 44, 36, 40, 34, 62, 38}) {
        if (FindNextModifiedItem(1, kind, kCodeGeneric) >= 0)
            return 1;
    }
    // A kind can belong to several of these classes, so the three tests are independent and not
    // alternatives.
    for (int kind = 0; kind <= 14; ++kind) {
        if (CIntercom::IsBasicListType(kind) && FindNextScrollFlagChange(kind, 1) >= 0)
            return 1;
        if (CIntercom::IsAlphaType(kind) && FindNextModifiedAlpha(1, kind) >= 0)
            return 1;
        if (CIntercom::IsDescriptionType(kind) && FindNextModifiedDesc(1, kind) >= 0)
            return 1;
    }
    // A query under a plain kind looks only at alpha variant 0. The input and lookup alphas of the
    // ports would be missed without these two.
    if (FindNextModifiedAlpha(1, ItemKind::PortInputAlphas) >= 0 ||
        FindNextModifiedAlpha(1, ItemKind::PortLookupAlphas) >= 0)
        return 1;
    for (int kind : {33, 32, 59, 55}) {
        if (FindNextModifiedDesc(1, kind) >= 0)
            return 1;
    }
    for (int kind : {42, 9}) {
        if (FindNextModifiedItem(1, kind, kCodeGeneric) >= 0)
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Clearing

void CMEROeditDoc::ClearAllChanges() { ClearChangesExcept({}); }

namespace {
// Kinds whose items are numbered by port; their objects hang off the port
// rows the clear walks.
constexpr int kPortRowKinds[] = {
    ItemKind::Port,           ItemKind::PortInputAlphas, ItemKind::PortLookupAlphas, ItemKind::ForcesInhibits,
    ItemKind::Keypanel,       ItemKind::InputOutputGains, ItemKind::CrosspointGains, ItemKind::PartyLineGains,
    ItemKind::VoxSettings,    ItemKind::KeypanelType,    ItemKind::PanelKeys,        ItemKind::PGMListenSources,
};
} // namespace

// Clears whatever no run in kept holds; with an empty kept it clears everything it walks.
// Protection works by number and not by single object: a Port run with first 5 and count 3 keeps
// all that the port loop handles for ports 5, 6 and 7, while port 8 is cleared.
void CMEROeditDoc::ClearChangesExcept(const ChangeRuns& kept)
{
    // True when a run of any of the given kinds covers number n. Runs may overlap or come in any
    // order, since the first match decides.
    const auto keeps = [&kept](std::initializer_list<int> kinds, int n) {
        for (const ChangeRun& run : kept)
            for (int kind : kinds)
                if (run.Holds(kind, n))
                    return true;
        return false;
    };
    // Ignores item numbers, for objects that are kept or cleared as a whole. A run with count 0
    // holds nothing and does not protect its kind.
    const auto keepsKind = [&kept](int kind) {
        for (const ChangeRun& run : kept)
            if (run.HoldsKind(kind))
                return true;
        return false;
    };
    // Rows may be empty, so null is accepted and skipped.
    const auto clear = [](CIcomObject* object) {
        if (object)
            object->ClearChanges();
    };
    // A map of one input across every output touches every port's map.
    const bool keepAllPorts = keepsKind(ItemKind::ForcesInhibitsOfOutput);
    // One pending kind keeps the whole port row. The port's own clear reaches into related
    // objects, so clearing it for the sake of the others could lose the very change that has to
    // stay. The price is that some changes already sent may remain pending.
    const auto keepsPort = [&](int n) {
        if (keepAllPorts)
            return true;
        for (int kind : kPortRowKinds)
            if (keeps({kind}, n))
                return true;
        return false;
    };
    const CIntercom& icom = Icom();
    for (int n = 1; n <= icom.numPorts; ++n) {
        if (keepsPort(n))
            continue;
        // The port's own clear also reaches its keypanel, configuration and VOX settings.
        clear(m_ports.Get(n));
        clear(m_xptMaps.Get(n));
        clear(m_portAlphas1.Get(n));
        clear(m_portAlphas2.Get(n));
        clear(m_portAlphas0.Get(n));
        {
            // The comm worker reads trims under the same lock.
            std::lock_guard<std::mutex> guard(m_lock);
            clear(m_trims.Get(n));
        }
        clear(m_xptGains.Get(n));
        clear(m_partyLineGains.Get(n));
        clear(m_portDescs.Get(n));
    }
    // Runs one number past the ports: with 64 ports it covers 1 to 65, which is why it stands
    // outside the port loop. Only a run of PGMListenSources counts here; an entry is cleared even
    // when its port was kept for another kind.
    for (int n = 1; n <= icom.numPorts + 1; ++n)
        if (!keeps({ItemKind::PGMListenSources}, n))
            clear(m_pgmListenSources.Get(n));
    // There is a single object, at number 1, so a run of this kind protects it whatever item
    // number the run carries.
    if (!keepsKind(ItemKind::KeypanelScreenSaver))
        clear(m_screenSavers.Get(1));
    // Both password objects stand or fall together: any nonempty run of the kind keeps 1 and 2.
    if (!keepsKind(ItemKind::KeypanelPasswords)) {
        clear(m_kpPasswords.Get(1));
        clear(m_kpPasswords.Get(2));
    }
    if (!keepsKind(ItemKind::DalvexPasswords))
        clear(m_dalvexPasswords.Get(1));

    // Walks numbers 1 to count and clears the same number in each array. The arrays of one call
    // share their numbering, so a run of any listed kind keeps an item together with its alpha and
    // description. An array with a different numbering needs a call of its own.
    const auto clearKind = [&](std::initializer_list<int> kinds, int count, std::initializer_list<CItemArray*> arrays) {
        for (int n = 1; n <= count; ++n) {
            if (keeps(kinds, n))
                continue;
            for (CItemArray* array : arrays)
                clear(array->GetAt(n));
        }
    };
    using namespace ItemKind;
    clearKind({PartyLine}, icom.numPartyLines, {&m_partyLines, &m_partyLineAlphas, &m_partyLineDescs});
    clearKind({IFB}, icom.numIFBs, {&m_ifbs, &m_ifbAlphas, &m_ifbDescs});
    clearKind({IFBSpecialList}, icom.numIFBSpecialLists,
              {&m_ifbSpecialLists, &m_ifbSpecialListAlphas, &m_ifbSpecialListDescs});
    // Lists and their functions share numbers: a run of SpecialListFunction with first 3 and count
    // 1 also keeps special list 3, its alpha and its description.
    clearKind({SpecialList, SpecialListFunction}, icom.numSpecialLists,
              {&m_specialLists, &m_slFunctions, &m_specialListAlphas, &m_specialListDescs});
    clearKind({ISO}, icom.numISOs, {&m_isos, &m_isoAlphas, &m_isoDescs});
    clearKind({AssignmentGroup}, icom.numGroups, {&m_groups, &m_groupAlphas, &m_groupDescs});
    clearKind({GPIInput}, icom.numGPIInputs, {&m_gpiInputs, &m_gpiInputDescs});
    clearKind({InterPanelDim}, icom.numDims, {&m_dimTables, &m_dimTableDescs});
    clearKind({GPIOutput}, icom.numGPIOutputs, {&m_gpiOutputs, &m_gpiOutputAlphas, &m_gpiOutputDescs});
    clearKind({DMT102}, icom.numPanels, {&m_dmt102s});
    // Either kind protects the panel number, since both kinds are served by the same two arrays.
    clearKind({RWS32, RWS}, icom.numPanels, {&m_rws32s, &m_rwsDescs});
    clearKind({MFL32}, icom.numPanels, {&m_mfl32s});
    clearKind({PXB16}, icom.numPXB16Units, {&m_pxb16s});
    clearKind({IOCard}, icom.numCardSlots, {&m_ioCardDescs});
    clearKind({UPLStatement}, icom.numUPLStatements, {&m_uplStatements});
    clearKind({UPLResource}, icom.numUPLResources, {&m_uplResources, &m_uplResourceAlphas, &m_uplResourceDescs});
}

// ---------------------------------------------------------------------------
// Marking and flags over all items

void CMEROeditDoc::VisitAlphas(int kind, const std::function<void(CIcomObject&)>& visit)
{
    const int count = Icom().GetMaxCount(kind);
    // All three port variants are visited whether or not the intercom uses them, unlike in
    // SetAlphaFlags, which may leave out the lookup alpha.
    const int variants = kind == ItemKind::Port ? 3 : 1;
    for (int n = 1; n <= count; ++n) {
        for (int variant = 0; variant < variants; ++variant) {
            if (CIcomObject* alpha = FindItem(AlphaSpec(kind, n, variant)))
                visit(*alpha);
        }
    }
}

void CMEROeditDoc::VisitDescriptions(int kind, const std::function<void(CIcomObject&)>& visit)
{
    const int count = Icom().GetMaxCount(kind);
    for (int n = 1; n <= count; ++n) {
        if (CIcomObject* desc = FindItem(DescSpec(kind, n)))
            visit(*desc);
    }
}

void CMEROeditDoc::VisitKind(int kind, const std::function<void(CIcomObject&)>& visit)
{
    const int count = Icom().GetMaxCount(kind);
    for (int n = 1; n <= count; ++n) {
        if (CIcomObject* item = FindItem(ObjectSpec(kind, n)))
            visit(*item);
    }
}

// An item's alpha, description and object are separate, so one item can be visited up to three
// times, or five for a port with its three alphas. The visitor gets no kind or number and must
// treat every object alike.
void CMEROeditDoc::VisitAllMarkable(const std::function<void(CIcomObject&)>& visit)
{
    for (int kind : kMarkingAlphaKinds)
        VisitAlphas(kind, visit);
    for (int kind : kMarkingDescKinds)
        VisitDescriptions(kind, visit);
    for (int kind : kMarkingOrder)
        VisitKind(kind, visit);
}

void CMEROeditDoc::MarkAlphasByFlags(int kind, int a, int b, int c)
{
    VisitAlphas(kind, [=](CIcomObject& object) { object.MarkByFlags(a, b, c); });
}

void CMEROeditDoc::MarkDescriptionsByFlags(int kind, int a, int b, int c)
{
    VisitDescriptions(kind, [=](CIcomObject& object) { object.MarkByFlags(a, b, c); });
}

void CMEROeditDoc::MarkKindByFlags(int kind, int a, int b, int c)
{
    VisitKind(kind, [=](CIcomObject& object) { object.MarkByFlags(a, b, c); });
}

void CMEROeditDoc::MarkAllItemsByFlags(int a, int b, int c)
{
    VisitAllMarkable([=](CIcomObject& object) { object.MarkByFlags(a, b, c); });
}

void CMEROeditDoc::SetAlphaFlags(int kind, int mask, int on)
{
    const int count = Icom().GetMaxCount(kind);
    // A port's lookup alpha belongs to the setup only when the intercom uses them.
    const bool lookup = Icom().HasCapability(kCapLookupAlphas) && (Icom().options & IntercomOption::UseLookupAlphas);
    // Capability and option must both be present for variant 2 to be included. Otherwise only
    // variants 0 and 1 are touched, and an existing lookup alpha keeps the flags it had, even when
    // on is 0.
    const int variants = kind == ItemKind::Port ? (lookup ? 3 : 2) : 1;
    for (int n = 1; n <= count; ++n) {
        for (int variant = 0; variant < variants; ++variant) {
            if (CIcomObject* alpha = FindItem(AlphaSpec(kind, n, variant)))
                alpha->SetFlags(mask, on);
        }
    }
}

void CMEROeditDoc::SetDescFlags(int kind, int mask, int on)
{
    const int count = Icom().GetMaxCount(kind);
    for (int n = 1; n <= count; ++n) {
        if (CIcomObject* desc = FindItem(DescSpec(kind, n)))
            desc->SetFlags(mask, on);
    }
}

void CMEROeditDoc::SetItemFlags(int kind, int mask, int on)
{
    const int count = Icom().GetMaxCount(kind);
    for (int n = 1; n <= count; ++n) {
        if (CIcomObject* item = FindItem(ObjectSpec(kind, n)))
            item->SetFlags(mask, on);
    }
}

// Takes on before mask, while the three setters it calls take mask before on. Mixing them up
// compiles but sets the wrong bits.
void CMEROeditDoc::SetFlagsOnAllItems(int on, int mask)
{
    for (int kind : kFlagAlphaKinds)
        SetAlphaFlags(kind, mask, on);
    for (int kind : kFlagDescKinds)
        SetDescFlags(kind, mask, on);
    for (int kind : kFlagOrder)
        SetItemFlags(kind, mask, on);
}

// ---------------------------------------------------------------------------
// Key-label results of a send-all

void CMEROeditDoc::ClearSendResultBits()
{
    // Building the report does not reset these sets. Unless they are cleared before the next send,
    // the old failures would be reported again and would hold the label changes pending again.
    m_keyLabelsNotEnabled.SetAll(false);
    m_noKeyLabelsAdded.SetAll(false);
    m_someKeyLabelsNotAdded.SetAll(false);
}

// Bits are indexed by the port number itself, so port 1 uses bit 1, and BuildKeyLabelFailureLines
// reads them the same way. Other result codes are ignored, and the set for labels not enabled is
// not filled from here.
void CMEROeditDoc::SetSendResultBit(int result, int port)
{
    // The port number comes from a reply: bits outside the sets change nothing.
    if (result == kSomeLabelsNotAdded)
        m_someKeyLabelsNotAdded.SetAt(port, true);
    else if (result == kNoLabelsAdded)
        m_noKeyLabelsAdded.SetAt(port, true);
}

// Does more than build text: it also sets keepLabelChanges on each keypanel, so it has to run
// after a send even when nobody will read the lines. A port without a keypanel gives no line,
// whatever its bits say.
std::vector<std::string> CMEROeditDoc::BuildKeyLabelFailureLines()
{
    std::vector<std::string> lines;
    for (int port = 1; port <= Icom().numPorts; ++port) {
        CKeypanel* keypanel = m_keypanels.Get(port);
        if (!keypanel)
            continue;
        // The count before this port shows whether the port added anything: 4 lines growing to 5
        // sets keepLabelChanges to 1, while 4 staying 4 resets it to 0. A port may add up to three
        // lines.
        const size_t before = lines.size();
        const std::string number = std::to_string(port);
        if (m_keyLabelsNotEnabled.GetAt(port))
            lines.push_back(FormatText(kLabelsNotEnabledText, {number}));
        if (m_someKeyLabelsNotAdded.GetAt(port))
            lines.push_back(FormatText(kSomeLabelsNotAddedText, {number}));
        if (m_noKeyLabelsAdded.GetAt(port))
            lines.push_back(FormatText(kNoLabelsAddedText, {number}));
        // The labels the intercom did not take stay pending for the next send.
        keypanel->keepLabelChanges = lines.size() > before ? 1 : 0;
    }
    return lines;
}

void CMEROeditDoc::ReportKeyLabelFailures()
{
    // Built before the dialog is tested for, because the keypanels need their flags even when no
    // dialog is installed.
    const std::vector<std::string> lines = BuildKeyLabelFailureLines();
    if (!lines.empty() && g_keyLabelFailureDialog)
        g_keyLabelFailureDialog(lines);
}

// Returns the dialog that was set before, so a caller can put it back later. Passing null turns
// the display off.
CMEROeditDoc::KeyLabelFailureDialog CMEROeditDoc::SetKeyLabelFailureDialog(KeyLabelFailureDialog dialog)
{
    return std::exchange(g_keyLabelFailureDialog, dialog);
}
