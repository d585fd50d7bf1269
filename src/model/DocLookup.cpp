// Item lookup by specifier, the counts of the local intercom and of trunked
// matrices, and the copies of items that undo records, paste and drag keep.

#include <algorithm>
#include <type_traits>
#include <utility>

#include "devices/PXB16.h"
#include "icom/ItemKind.h"
#include "model/KPPassword.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/Matrix.h"
#include "model/PartyLine.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "model/PortVolumeArray.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "panels/DMT102.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "resources/AsgnGroup.h"
#include "resources/DigitalInput.h"
#include "resources/DimTable.h"
#include "resources/IFB.h"
#include "resources/IFBSpecialList.h"
#include "resources/ISO.h"
#include "resources/KPScreenSaver.h"
#include "resources/Relay.h"
#include "resources/SLFunction.h"
#include "resources/SpecialList.h"
#include "resources/Trim.h"
#include "resources/UPLResource.h"
#include "resources/UPLStatement.h"
#include "resources/VoxSettings.h"
#include "resources/XptFIMap.h"
#include "icom/Intercom.h"

namespace {

// Spec classes.
constexpr int kSpecObject = 0;
constexpr int kSpecAlpha = 1;
constexpr int kSpecDesc = 2;
// A column spec names one setting across the whole intercom instead of one item, so CloneItem and
// CopyItemInto never read spec.number for it.
constexpr int kSpecColumn = 3;

// Bits of the column snapshots.
constexpr uint32_t kTrimPending = 0x10000;
// These flags fill the low byte of a vox snapshot value. The threshold sits in bits 16 to 23 and
// the hold time in bits 24 to 31, so a further flag has to stay below bit 16.
constexpr uint32_t kVoxEnabledChanged = 0x01;
constexpr uint32_t kVoxThresholdChanged = 0x02;
constexpr uint32_t kVoxHoldTimeChanged = 0x04;
constexpr uint32_t kVoxEnabled = 0x08;

// A new object of T copied from source with T's copy operation; null when
// source is not a T.
template <class T>
std::unique_ptr<CIcomObject> CopyAs(const CIcomObject& source, std::unique_ptr<T> target = nullptr)
{
    // The dynamic_cast guards the assignment below: an object of another class yields null rather
    // than a copy made through the wrong type. A class derived from T passes too, but only its T
    // part is copied.
    const T* typed = dynamic_cast<const T*>(&source);
    if (!typed)
        return nullptr;
    // A caller passes its own target when T must be built with a size before it can take the copy.
    // This fallback is still compiled for each T used here, so all of them need a default
    // constructor as well.
    if (!target)
        target = std::make_unique<T>();
    *target = *typed;
    return target;
}

// A column snapshot of items 1..count: value(item, number) for each item the
// array holds, 0 for the others.
template <class T, class F>
void FillColumn(std::vector<uint32_t>& column, const CTypedItemArray<T>& items, int count, F&& value)
{
    // Starting from zeros leaves a defined value at the place of a missing item and keeps entry i
    // - 1 in step with item i. The count must not be negative, since the cast would turn it into a
    // huge size.
    column.assign(size_t(count), 0);
    for (int i = 1; i <= count; ++i)
        if (const T* item = items.Get(i))
            column[size_t(i) - 1] = value(*item, i);
}

// Puts a column snapshot back into items 1..count: apply(item, value) for
// each item the array holds. A snapshot taken before a rebuild may hold more
// or fewer items than there are now.
template <class T, class F>
void PutColumn(const std::vector<uint32_t>& column, const CTypedItemArray<T>& items, int count, F&& apply)
{
    // The smaller of the two sizes bounds the loop. With 128 values saved and 64 items now, values
    // 65 to 128 are dropped; with 64 saved and 128 items now, items 65 to 128 stay as they are. An
    // empty column changes nothing.
    const int held = std::min<int>(count, int(column.size()));
    for (int i = 1; i <= held; ++i)
        if (T* item = items.Get(i))
            apply(*item, column[size_t(i) - 1]);
}

// Copies source into target with T's copy operation when both are Ts.
template <class T>
bool AssignAs(CIcomObject& target, const CIcomObject& source)
{
    // Both casts are checked before anything is written, so a false answer means the target is
    // untouched.
    T* to = dynamic_cast<T*>(&target);
    const T* from = dynamic_cast<const T*>(&source);
    if (!to || !from)
        return false;
    *to = *from;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Lookup

CItemArray* CMEROeditDoc::FindItemArray(const CItemSpec& spec) const
{
    // The method is const but hands out arrays that callers may change, hence the cast. The arrays
    // are members of the document, so the caller gets a pointer it must not delete.
    auto* self = const_cast<CMEROeditDoc*>(this);
    switch (spec.specClass) {
    case kSpecObject:
        switch (spec.kind) {
        case ItemKind::Port: return &self->m_ports;
        case ItemKind::PartyLine: return &self->m_partyLines;
        case ItemKind::IFB: return &self->m_ifbs;
        case ItemKind::SpecialList: return &self->m_specialLists;
        case ItemKind::GPIOutput: return &self->m_gpiOutputs;
        case ItemKind::ISO: return &self->m_isos;
        case ItemKind::UPLResource: return &self->m_uplResources;
        case ItemKind::AssignmentGroup: return &self->m_groups;
        case ItemKind::IFBSpecialList: return &self->m_ifbSpecialLists;
        case ItemKind::InterPanelDim: return &self->m_dimTables;
        case ItemKind::GPIInput: return &self->m_gpiInputs;
        case ItemKind::ForcesInhibits: return &self->m_xptMaps;
        case ItemKind::Keypanel: return &self->m_keypanels;
        case ItemKind::InputOutputGains: return &self->m_trims;
        case ItemKind::CrosspointGains: return &self->m_xptGains;
        case ItemKind::PartyLineGains: return &self->m_partyLineGains;
        case ItemKind::VoxSettings: return &self->m_voxSettings;
        case ItemKind::DMT102: return &self->m_dmt102s;
        case ItemKind::UPLStatement: return &self->m_uplStatements;
        case ItemKind::KeypanelType: return &self->m_panelConfigurations;
        case ItemKind::SpecialListFunction: return &self->m_slFunctions;
        case ItemKind::KeypanelScreenSaver: return &self->m_screenSavers;
        case ItemKind::KeypanelPasswords: return &self->m_kpPasswords;
        case ItemKind::RWS32: return &self->m_rws32s;
        case ItemKind::DalvexPasswords: return &self->m_dalvexPasswords;
        case ItemKind::MFL32: return &self->m_mfl32s;
        case ItemKind::PXB16: return &self->m_pxb16s;
        case ItemKind::PGMListenSources: return &self->m_pgmListenSources;
        // The matrices (kind 7) are no data objects; see GetMatrix.
        default: return nullptr;
        }
    case kSpecAlpha:
        if (spec.matrix != 0)
            return nullptr; // a trunked matrix keeps its alphas itself
        switch (spec.kind) {
        // Port alphas are held in three separate arrays and the variant picks one of them. For the
        // other kinds the variant is not looked at.
        case ItemKind::Port:
            switch (spec.variant) {
            case 0: return &self->m_portAlphas0;
            case 1: return &self->m_portAlphas1;
            case 2: return &self->m_portAlphas2;
            default: return nullptr;
            }
        case ItemKind::PartyLine: return &self->m_partyLineAlphas;
        case ItemKind::IFB: return &self->m_ifbAlphas;
        case ItemKind::SpecialList: return &self->m_specialListAlphas;
        case ItemKind::GPIOutput: return &self->m_gpiOutputAlphas;
        case ItemKind::ISO: return &self->m_isoAlphas;
        // Special functions and matrices have alphas here although the object class above has no
        // array for them, so a spec of these kinds resolves only as an alpha.
        case ItemKind::SpecialFunction: return &self->m_specialFunctionAlphas;
        case ItemKind::MTX: return &self->m_matrixAlphas;
        case ItemKind::UPLResource: return &self->m_uplResourceAlphas;
        case ItemKind::AssignmentGroup: return &self->m_groupAlphas;
        case ItemKind::IFBSpecialList: return &self->m_ifbSpecialListAlphas;
        default: return nullptr;
        }
    case kSpecDesc:
        switch (spec.kind) {
        case ItemKind::Port: return &self->m_portDescs;
        case ItemKind::PartyLine: return &self->m_partyLineDescs;
        case ItemKind::IFB: return &self->m_ifbDescs;
        case ItemKind::SpecialList: return &self->m_specialListDescs;
        case ItemKind::GPIOutput: return &self->m_gpiOutputDescs;
        case ItemKind::ISO: return &self->m_isoDescs;
        case ItemKind::UPLResource: return &self->m_uplResourceDescs;
        case ItemKind::AssignmentGroup: return &self->m_groupDescs;
        case ItemKind::IFBSpecialList: return &self->m_ifbSpecialListDescs;
        case ItemKind::InterPanelDim: return &self->m_dimTableDescs;
        case ItemKind::GPIInput: return &self->m_gpiInputDescs;
        // The RWS and IOCard kinds are found by description only; the object and alpha classes
        // answer null for them.
        case ItemKind::RWS: return &self->m_rwsDescs;
        case ItemKind::IOCard: return &self->m_ioCardDescs;
        default: return nullptr;
        }
    // Column specs land here too: they cover a run of items, so no single array lookup applies and
    // FindItem answers null for them.
    default:
        return nullptr;
    }
}

// Finds the one item a spec names. The number counts from 1 and is checked against the count of
// the kind before any array is touched, so 0, negative numbers and numbers past the configured
// count give null. The item stays owned by its holder, and the pointer may also be null for an
// empty place.
CIcomObject* CMEROeditDoc::FindItem(const CItemSpec& spec) const
{
    if (spec.number <= 0 || spec.number > GetItemCount(spec.kind, spec.matrix))
        return nullptr;
    // Alphas of a trunked matrix live in its CMatrix object, and FindItemArray refuses them, so
    // this branch has to come first.
    if (spec.specClass == kSpecAlpha && spec.matrix != 0) {
        const CMatrix* matrix = GetMatrix(spec.matrix);
        // A negative slot means the matrix keeps no table for this kind, so GetAlpha is asked only
        // for kinds that have one.
        if (!matrix || CMatrix::SlotOfKind(spec.kind) < 0)
            return nullptr;
        return matrix->GetAlpha(spec.kind, spec.number);
    }
    const CItemArray* array = FindItemArray(spec);
    return array ? array->GetAt(spec.number) : nullptr;
}

// Matrix n is kept at index n + 1, so matrix 2 is at index 3 and needs a list of at least four
// entries. Numbers out of range give null, as does an empty entry, so callers have to test the
// result.
CMatrix* CMEROeditDoc::GetMatrix(int matrix) const
{
    const long item = long(matrix) + 1;
    if (matrix < 0 || item >= long(m_matrices.size()))
        return nullptr;
    return m_matrices[size_t(item)].get();
}

namespace {

// Lets the getters below pass on GetMatrix's result unchecked: an unknown matrix simply counts 0
// items.
int MatrixCount(const CMatrix* matrix, int kind) { return matrix ? matrix->GetCount(kind) : 0; }

} // namespace

// Matrix 0 stands for the local intercom, whose counts are read from the current CIntercom at each
// call; other numbers ask the trunked matrix. The count getters that follow work the same way
// unless they say otherwise.
int CMEROeditDoc::GetPortCount(int matrix) const
{
    return matrix == 0 ? CIntercom::Current().numPorts : MatrixCount(GetMatrix(matrix), ItemKind::Port);
}

int CMEROeditDoc::GetPartyLineCount(int matrix) const
{
    return matrix == 0 ? CIntercom::Current().numPartyLines : MatrixCount(GetMatrix(matrix), ItemKind::PartyLine);
}

int CMEROeditDoc::GetIFBCount(int matrix) const
{
    return matrix == 0 ? CIntercom::Current().numIFBs : MatrixCount(GetMatrix(matrix), ItemKind::IFB);
}

int CMEROeditDoc::GetSpecialListCount(int matrix) const
{
    return matrix == 0 ? CIntercom::Current().numSpecialLists
                       : MatrixCount(GetMatrix(matrix), ItemKind::SpecialList);
}

int CMEROeditDoc::GetGPIOutputCount(int matrix) const
{
    return matrix == 0 ? CIntercom::Current().numGPIOutputs : MatrixCount(GetMatrix(matrix), ItemKind::GPIOutput);
}

int CMEROeditDoc::GetISOCount(int matrix) const
{
    return matrix == 0 ? CIntercom::Current().numISOs : MatrixCount(GetMatrix(matrix), ItemKind::ISO);
}

int CMEROeditDoc::GetSpecialFunctionCount(int matrix) const
{
    // Special functions belong to the local intercom only.
    return matrix == 0 ? CIntercom::Current().numSpecialFunctions : 0;
}

int CMEROeditDoc::GetUPLResourceCount(int matrix) const
{
    return matrix == 0 ? CIntercom::Current().numUPLResources
                       : MatrixCount(GetMatrix(matrix), ItemKind::UPLResource);
}

int CMEROeditDoc::GetGroupCount(int matrix) const
{
    // Groups have no place in a matrix's tables.
    return matrix == 0 ? CIntercom::Current().numGroups : MatrixCount(GetMatrix(matrix), ItemKind::AssignmentGroup);
}

int CMEROeditDoc::GetIFBSpecialListCount(int matrix) const
{
    return matrix == 0 ? CIntercom::Current().numIFBSpecialLists
                       : MatrixCount(GetMatrix(matrix), ItemKind::IFBSpecialList);
}

// Sets how many items of a kind there are, for the local intercom or for one trunked matrix.
// Nothing is reported back: a count out of range, an unknown matrix or a kind not listed leaves
// things as they were.
void CMEROeditDoc::SetItemCount(int kind, int count, int matrix)
{
    if (matrix == 0) {
        // The intercom takes a 16-bit count. Without this test the cast would wrap, so that 65536
        // would arrive as 0 and 65537 as 1.
        if (count >= 0 && count <= 0xFFFF)
            CIntercom::Current().SetMaxCount(uint16_t(count), kind);
        return;
    }
    CMatrix* target = GetMatrix(matrix);
    if (!target)
        return;
    switch (kind) {
    case ItemKind::Port:
    case ItemKind::PartyLine:
    case ItemKind::IFB:
    case ItemKind::SpecialList:
    case ItemKind::GPIOutput:
    case ItemKind::ISO:
    case ItemKind::UPLResource:
    case ItemKind::AssignmentGroup: // no place in the matrix: CMatrix ignores it
    case ItemKind::IFBSpecialList:
        target->SetCount(kind, count);
        break;
    // In a trunked matrix the special list functions share the count of the special lists, so
    // setting either kind changes the same number.
    case ItemKind::SpecialListFunction:
        target->SetCount(ItemKind::SpecialList, count);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Clone and copy

namespace {

// Calls visit with the data class of kind (as std::type_identity) for the
// kinds whose objects copy with their class's copy operation; answers what
// visit answers, or none for the other kinds.
template <class R, class F>
R VisitObjectClass(int kind, R none, F&& visit)
{
    // The kinds here match those of the object class in FindItemArray. A kind added there but not
    // here could be found, but CloneItem would give null for it and CopyItemInto would do nothing.
    // The class named must be the one the array holds, or the casts in CopyAs and AssignAs fail.
    switch (kind) {
    case ItemKind::Port: return visit(std::type_identity<CPort>{});
    case ItemKind::PartyLine: return visit(std::type_identity<CPartyLine>{});
    case ItemKind::IFB: return visit(std::type_identity<CIFB>{});
    case ItemKind::SpecialList: return visit(std::type_identity<CSpecialList>{});
    case ItemKind::GPIOutput: return visit(std::type_identity<CRelay>{});
    case ItemKind::ISO: return visit(std::type_identity<CISO>{});
    case ItemKind::UPLResource: return visit(std::type_identity<CUPLResource>{});
    case ItemKind::AssignmentGroup: return visit(std::type_identity<CAsgnGroup>{});
    case ItemKind::IFBSpecialList: return visit(std::type_identity<CIFBSpecialList>{});
    case ItemKind::InterPanelDim: return visit(std::type_identity<CDimTable>{});
    case ItemKind::GPIInput: return visit(std::type_identity<CDigitalInput>{});
    case ItemKind::ForcesInhibits: return visit(std::type_identity<CXptFIMap>{});
    case ItemKind::Keypanel: return visit(std::type_identity<CKeypanel>{});
    case ItemKind::InputOutputGains: return visit(std::type_identity<CTrim>{});
    // Both gain kinds use the same class, so the type checks cannot tell one from the other; only
    // the kind in the spec keeps them apart.
    case ItemKind::CrosspointGains:
    case ItemKind::PartyLineGains: return visit(std::type_identity<CPortVolumeArray>{});
    case ItemKind::VoxSettings: return visit(std::type_identity<CVoxSettings>{});
    case ItemKind::DMT102: return visit(std::type_identity<CDMT102>{});
    case ItemKind::UPLStatement: return visit(std::type_identity<CUPLStatement>{});
    case ItemKind::KeypanelType: return visit(std::type_identity<CKeypanelConfiguration>{});
    case ItemKind::SpecialListFunction: return visit(std::type_identity<CSLFunction>{});
    case ItemKind::KeypanelScreenSaver: return visit(std::type_identity<CKPScreenSaver>{});
    case ItemKind::KeypanelPasswords: return visit(std::type_identity<CKPPassword>{});
    case ItemKind::RWS32: return visit(std::type_identity<CRWS32>{});
    case ItemKind::MFL32: return visit(std::type_identity<CMFL32>{});
    case ItemKind::DalvexPasswords: return visit(std::type_identity<CDalvexPassword>{});
    case ItemKind::PXB16: return visit(std::type_identity<CPXB16>{});
    case ItemKind::PGMListenSources: return visit(std::type_identity<CPgmLstnSrc>{});
    default: return none;
    }
}

// The class copy of the kinds that have one; null for the others. A port's
// copy is made without links, so it owns no keypanel; a forces and inhibits
// map is made for the intercom's ports, a keypanel with the source's pages.
std::unique_ptr<CIcomObject> CloneObject(int kind, const CIcomObject& source, int ports)
{
    // The lambda is compiled once per class, and if constexpr keeps each special constructor call
    // to the class that has it. All branches must return the same pointer type, which is why the
    // empty result is spelled out.
    return VisitObjectClass(kind, std::unique_ptr<CIcomObject>(), [&]<class T>(std::type_identity<T>) {
        if constexpr (std::is_same_v<T, CXptFIMap>) {
            return CopyAs<T>(source, std::make_unique<T>(ports));
        } else if constexpr (std::is_same_v<T, CKeypanel>) {
            // The page count has to be read from the source before the new keypanel is built, so
            // the type is checked here already and not just in CopyAs.
            const auto* keypanel = dynamic_cast<const CKeypanel*>(&source);
            if (!keypanel)
                return std::unique_ptr<CIcomObject>();
            return CopyAs<T>(source, std::make_unique<T>(keypanel->GetPageCount()));
        } else {
            return CopyAs<T>(source);
        }
    });
}

bool AssignObject(int kind, CIcomObject& target, const CIcomObject& source)
{
    // False covers both a kind without a class copy and objects that are not of the kind's class;
    // the target is unchanged in either case.
    return VisitObjectClass(kind, false, [&]<class T>(std::type_identity<T>) { return AssignAs<T>(target, source); });
}

} // namespace

// Takes a snapshot of what the spec names: an object for the object, alpha and description
// classes, or packed values for a column. The caller owns the result and hands it to CopyItemInto
// to put the state back. Null means that nothing was found or that the kind cannot be copied.
std::unique_ptr<CItemSnapshot> CMEROeditDoc::CloneItem(const CItemSpec& spec)
{
    const CIntercom& icom = CIntercom::Current();
    const int ports = icom.numPorts;
    auto copy = std::make_unique<CItemCopy>();
    switch (spec.specClass) {
    case kSpecObject: {
        // This kind has no array of its own, because its data is spread over the maps of all
        // inputs. It is therefore gathered here, before FindItem, which would answer null.
        if (spec.kind == ItemKind::ForcesInhibitsOfOutput) {
            // Port n as the listening side: element x tells how the crosspoint
            // from port x to port n stands, as element n of port x's map.
            const int n = spec.number;
            if (n < 1 || n > ports)
                return nullptr;
            auto map = std::make_unique<CXptFIMap>(ports);
            // The result is turned round: for output 3, what input 5 holds at element 3 of its map
            // is stored at element 5 of the new map. CopyItemInto turns it back.
            for (int x = 1; x <= ports; ++x) {
                // Forced is asked first, so a crosspoint is recorded as forced or inhibited but
                // never both. The changed mark is recorded separately, since a crosspoint that is
                // neither may still carry it.
                if (IsXptForced(n, x))
                    map->SetForced(x, 0);
                else if (IsXptInhibited(n, x))
                    map->SetInhibited(x, 0);
                if (IsXptChanged(n, x))
                    map->MarkChanged(x);
            }
            copy->object = std::move(map);
            return copy;
        }
        const CIcomObject* source = FindItem(spec);
        if (!source)
            return nullptr;
        // The intercom's port count is passed along because a forces and inhibits map is built to
        // that size; the other classes do not use it.
        copy->object = CloneObject(spec.kind, *source, ports);
        if (!copy->object)
            return nullptr;
        return copy;
    }
    case kSpecAlpha: {
        // A null from FindItem passes through the cast as null, so one test covers both a missing
        // item and an item of another class.
        const auto* alpha = dynamic_cast<const CSystemAlpha*>(FindItem(spec));
        if (!alpha)
            return nullptr;
        copy->object = std::make_unique<CSystemAlpha>(*alpha);
        return copy;
    }
    case kSpecDesc: {
        const auto* desc = dynamic_cast<const CSystemDesc*>(FindItem(spec));
        if (!desc)
            return nullptr;
        auto made = std::make_unique<CSystemDesc>();
        *made = *desc;
        copy->object = std::move(made);
        return copy;
    }
    // Leaves the switch for the column code below; the other classes have all returned by then.
    case kSpecColumn:
        break;
    default:
        return nullptr;
    }

    // Column snapshots: one value per port.
    std::vector<uint32_t>& column = copy->column;
    switch (spec.kind) {
    case ItemKind::InputOutputGains:
        // The input gain goes in bits 0 to 7, the output gain in bits 8 to 15 and the pending mark
        // in bit 16. Gains 0x12 and 0x34 with a pending change give 0x13412. The lock is taken for
        // each trim, so the three parts of one value belong together, while different ports may be
        // read at different moments.
        FillColumn(column, m_trims, ports, [this](const CTrim& trim, int) {
            std::lock_guard<std::mutex> guard(m_lock);
            return uint32_t(trim.inputGain) | uint32_t(trim.outputGain) << 8 | (trim.IsModified(1) ? kTrimPending : 0);
        });
        return copy;
    case ItemKind::VoxSettings:
        // Example: enabled with a pending enable change, threshold 5 and hold time 10 gives flags
        // 0x09 and the value 0x0A050009.
        FillColumn(column, m_voxSettings, ports, [](const CVoxSettings& vox, int) {
            return (vox.enabledChanged ? kVoxEnabledChanged : 0) | (vox.thresholdChanged ? kVoxThresholdChanged : 0) |
                   (vox.holdTimeChanged ? kVoxHoldTimeChanged : 0) | (vox.enabled ? kVoxEnabled : 0) |
                   uint32_t(vox.threshold) << 16 | uint32_t(vox.holdTime) << 24;
        });
        return copy;
    case ItemKind::IFBListenDestinations:
        // A destination of 0 is recorded as the port's own number. Port 7 with destination 0 and a
        // changed mark of 1 gives 0x10007, and putting that back writes 7 into the port, not 0.
        FillColumn(column, m_ports, ports, [](const CPort& port, int i) {
            const uint32_t destination = port.listenDestination ? port.listenDestination : uint32_t(i);
            return (destination & 0xFFFF) | uint32_t(port.listenDestinationChanged) << 16;
        });
        return copy;
    case ItemKind::IFBPriorities:
        // The priority takes the low byte and the changed mark the next one. The mark is masked to
        // 8 bits so that it cannot spill further; priority 2 with mark 1 gives 0x0102.
        FillColumn(column, m_ports, ports, [](const CPort& port, int) {
            return uint32_t(uint16_t(port.ifbPriority | (port.ifbPriorityChanged & 0xFF) << 8));
        });
        return copy;
    case ItemKind::PGMListenSources:
        // This array is read one entry past the port count. CopyItemInto uses the same ports + 1,
        // and the two must stay equal or the last entry is lost.
        FillColumn(column, m_pgmListenSources, ports + 1, [](const CPgmLstnSrc& source, int) {
            return uint32_t(source.source) | uint32_t(source.sourceChanged) << 16;
        });
        return copy;
    default:
        return nullptr;
    }
}

// Writes a snapshot from CloneItem into the item that spec names, which need not be the one it was
// taken from. Existing objects are assigned to and not replaced, so pointers to them stay valid. A
// snapshot that does not fit the spec, or a target that does not exist, is silently passed over.
void CMEROeditDoc::CopyItemInto(const CItemSnapshot& snapshot, const CItemSpec& spec)
{
    const auto* copy = dynamic_cast<const CItemCopy*>(&snapshot);
    if (!copy)
        return;
    const int ports = CIntercom::Current().numPorts;

    if (spec.specClass == kSpecObject && spec.kind == ItemKind::ForcesInhibitsOfOutput) {
        const auto* source = dynamic_cast<const CXptFIMap*>(copy->object.get());
        const int n = spec.number;
        if (!source || n < 1 || n > ports)
            return;
        for (int x = 1; x <= ports; ++x) {
            // Undoes the turn made in CloneItem: element x of the snapshot goes to element n of
            // input x's map. Since n comes from the spec, a snapshot of output 3 can be written to
            // output 5. Inputs without a map are skipped.
            CXptFIMap* map = GetXptMapOfInput(x);
            if (!map)
                continue;
            // All three states are written out. Without the release, a crosspoint forced since the
            // snapshot was taken would stay forced.
            if (source->IsForced(x))
                map->SetForced(n, 0);
            else if (source->IsInhibited(x))
                map->SetInhibited(n, 0);
            else
                map->Release(n, 0);
            // The mark is set or cleared after the state, so it ends as the snapshot has it
            // whatever the calls above did to it.
            if (source->IsChanged(x))
                map->MarkChanged(n);
            else
                map->ClearChanged(n);
        }
        return;
    }

    if (spec.specClass == kSpecObject || spec.specClass == kSpecAlpha || spec.specClass == kSpecDesc) {
        // The target is looked up afresh by its number, so an item that has gone since the
        // snapshot was taken is simply not restored.
        CIcomObject* target = FindItem(spec);
        if (!target || !copy->object)
            return;
        if (spec.specClass == kSpecAlpha) {
            AssignAs<CSystemAlpha>(*target, *copy->object);
            return;
        }
        if (spec.specClass == kSpecDesc) {
            AssignAs<CSystemDesc>(*target, *copy->object);
            return;
        }
        // If the classes do not match, nothing was copied, and the duplicate check below must not
        // run for an unchanged statement.
        if (!AssignObject(spec.kind, *target, *copy->object))
            return;
        if (spec.kind == ItemKind::UPLStatement) {
            // Putting back a statement that drives another's output warns
            // every time; the armed warning is left for the next decode.
            const bool armed = std::exchange(m_uplWarningArmed, false);
            // The check comes after the assignment because it has to judge the statement as
            // restored. The armed flag is down while it runs and gets its earlier value back
            // afterwards.
            if (UpdateUPLDuplicateMark(spec.number))
                PostUPLDuplicateWarning();
            m_uplWarningArmed = armed;
        }
        return;
    }

    if (spec.specClass != kSpecColumn)
        return;
    const std::vector<uint32_t>& column = copy->column;
    switch (spec.kind) {
    case ItemKind::InputOutputGains:
        // The lock is not recursive, so nothing called in here may take m_lock again.
        PutColumn(column, m_trims, ports, [this](CTrim& trim, uint32_t v) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (trim.inputGain != uint8_t(v))
                trim.inputGain = uint8_t(v);
            if (trim.outputGain != uint8_t(v >> 8))
                trim.outputGain = uint8_t(v >> 8);
            // The gains fill only the low 16 bits, so any value from 0x10000 up carries the
            // pending mark: 0x13412 restores 0x12 and 0x34 and marks the trim modified, while
            // 0x3412 restores the same gains and clears the mark.
            if (v >= kTrimPending)
                trim.SetModified();
            else
                trim.ClearModified();
        });
        break;
    case ItemKind::VoxSettings:
        PutColumn(column, m_voxSettings, ports, [](CVoxSettings& vox, uint32_t v) {
            // Old marks are cleared first and those of the snapshot are set after the values.
            // Clearing later would wipe the marks just restored.
            vox.ClearChanges();
            vox.enabled = (v & kVoxEnabled) ? 1 : 0;
            vox.threshold = uint8_t(v >> 16);
            vox.holdTime = uint8_t(v >> 24);
            vox.enabledChanged = (v & kVoxEnabledChanged) ? 1 : 0;
            vox.thresholdChanged = (v & kVoxThresholdChanged) ? 1 : 0;
            vox.holdTimeChanged = (v & kVoxHoldTimeChanged) ? 1 : 0;
            // The item is flagged as modified only if at least one of the three changes was
            // pending in the snapshot; the enabled bit alone does not count.
            if (v & (kVoxEnabledChanged | kVoxThresholdChanged | kVoxHoldTimeChanged))
                vox.SetModified();
        });
        break;
    case ItemKind::IFBListenDestinations:
        PutColumn(column, m_ports, ports, [](CPort& port, uint32_t v) {
            if (port.listenDestination != uint16_t(v))
                port.listenDestination = uint16_t(v);
            // The upper half goes back whole as the changed mark: 0x10007 gives destination 7 and
            // mark 1.
            port.listenDestinationChanged = int32_t(v >> 16);
        });
        break;
    case ItemKind::IFBPriorities:
        PutColumn(column, m_ports, ports, [](CPort& port, uint32_t v) {
            if (port.ifbPriority != uint8_t(v))
                port.ifbPriority = uint8_t(v);
            // Only 8 bits of the mark were saved, so the mask matches the packing in CloneItem.
            port.ifbPriorityChanged = int32_t((v >> 8) & 0xFF);
        });
        break;
    case ItemKind::PGMListenSources:
        PutColumn(column, m_pgmListenSources, ports + 1, [](CPgmLstnSrc& source, uint32_t v) {
            if (source.source != uint16_t(v))
                source.source = uint16_t(v);
            source.sourceChanged = int32_t(v >> 16);
            // A value below 0x10000 has an upper half of 0, meaning no change was pending, so the
            // modified state follows the restored mark.
            if (v < 0x10000)
                source.ClearModified();
            else
                source.SetModified();
        });
        break;
    default:
        break;
    }
}

// The leading colons are needed: inside the class the plain name finds this one-argument member
// and hides the global function.
std::string CMEROeditDoc::GetItemKindName(int kind) const { return ::GetItemKindName(0, kind); }
