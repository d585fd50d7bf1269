/*
 * Builds and serves the table that ties each block signature to its count, record size, capability
 * and callbacks. Small factory functions fill the entries, and BuildEntries then patches the few
 * that fit no factory. The constructor indexes the result by signature, so lookups of small
 * signatures need no search. The scan callback is set at build time, but read and write stay null
 * until BindCallbacks supplies them, which must happen before a pass calls them. The entry methods
 * work out counts, record sizes and capability against whichever description the caller passes.
 */
#include "setup/FileSigTable.h"

#include "icom/ItemKind.h"
#include "setup/FileContents.h"
#include "icom/Intercom.h"
#include "icom/IntercomLimits.h"

namespace {

using R = BlockRecordSizeRule;
using C = BlockCodec;

// The setters share one signature so that entries can hold them as plain function pointers. The
// port and GPI counts go through methods of the description, the others are stored directly in its
// fields.
void SetPorts(CIntercom& i, uint16_t n) { i.SetPortCount(n); }
void SetPartyLines(CIntercom& i, uint16_t n) { i.numPartyLines = n; }
void SetIFBs(CIntercom& i, uint16_t n) { i.numIFBs = n; }
void SetISOs(CIntercom& i, uint16_t n) { i.numISOs = n; }
void SetSpecialLists(CIntercom& i, uint16_t n) { i.numSpecialLists = n; }
void SetGPIOutputs(CIntercom& i, uint16_t n) { i.SetGPIOutputCount(n); }
void SetGPIInputs(CIntercom& i, uint16_t n) { i.SetGPIInputCount(n); }
void SetDims(CIntercom& i, uint16_t n) { i.numDims = n; }
// Signatures 33, 79, 86 and 89 all set this one figure, so the block applied last decides
// numPanels.
void SetPanels(CIntercom& i, uint16_t n) { i.numPanels = n; }
void SetUPLStatements(CIntercom& i, uint16_t n) { i.numUPLStatements = n; }
void SetUPLResources(CIntercom& i, uint16_t n) { i.numUPLResources = n; }
void SetGroups(CIntercom& i, uint16_t n) { i.numGroups = n; }
void SetIFBSpecialLists(CIntercom& i, uint16_t n) { i.numIFBSpecialLists = n; }
void SetIOCards(CIntercom& i, uint16_t n) { i.numCardSlots = n; }
void SetPXB16Units(CIntercom& i, uint16_t n) { i.numPXB16Units = n; }

// Capability bits named by the table.
constexpr int kCapGains = 3;
constexpr int kCapDescriptions = 13;
constexpr int kCapAlphaRecordSizes = 61;
constexpr int kCapKeyLabels = 77;

// Base of every other factory: it takes the capability from the kind and attaches the common scan
// callback. The other factories call it first and then override fields, so a new default added
// here reaches all entries.
FileSigEntry Object(uint16_t sig, uint32_t id, const char* name, int kind, int countKind, uint16_t recordSize,
                    BlockCountSetterFn setter, R rule = R::Fixed)
{
    FileSigEntry e;
    e.signature = sig;
    e.nameId = id;
    e.name = name;
    e.codec = C::Object;
    e.kind = kind;
    e.countRule = BlockCountRule::OfKind;
    e.countKind = countKind;
    e.recordSizeRule = rule;
    e.fixedRecordSize = recordSize;
    e.capability = CIntercom::CapabilityOfType(kind);
    e.countSetter = setter;
    e.scan = &ScanSetupBlock;
    return e;
}

// The count comes from the table and not from the description, so there is no count kind, and the
// null setter means such a block has no description figure to set.
FileSigEntry Fixed(uint16_t sig, uint32_t id, const char* name, int kind, uint16_t count, uint16_t recordSize)
{
    FileSigEntry e = Object(sig, id, name, kind, -1, recordSize, nullptr);
    e.countRule = BlockCountRule::Fixed;
    e.fixedCount = count;
    return e;
}

// The kind here is an alpha code, which can differ from the kind that is counted: port input
// alphas carry code 10 but are counted as ports.
FileSigEntry Alpha(uint16_t sig, uint32_t id, const char* name, int alphaKind, int countKind,
                   BlockCountSetterFn setter)
{
    FileSigEntry e = Object(sig, id, name, alphaKind, countKind, 45, setter);
    e.codec = C::Alpha;
    e.capability = kCapAlphaRecordSizes;
    return e;
}

// An extra capability also makes the block conditional on writing. Only signatures 85 (capability
// 90) and 86 (capability 89) pass one; the others keep -1 and are not marked that way.
FileSigEntry Desc(uint16_t sig, uint32_t id, const char* name, int kind, int countKind, BlockCountSetterFn setter,
                  int extraCapability = -1)
{
    FileSigEntry e = Object(sig, id, name, kind, countKind, 24, setter);
    e.codec = C::Description;
    e.capability = kCapDescriptions;
    e.extraCapability = extraCapability;
    e.writtenOnlyWithCapability = extraCapability >= 0;
    return e;
}

// The fixed record size stays 0 because the rule supplies it: a record holds one byte per port or
// per party line. The item count is the port count for both rules.
FileSigEntry Gains(uint16_t sig, uint32_t id, const char* name, int kind, R rule)
{
    FileSigEntry e = Object(sig, id, name, kind, ItemKind::Port, 0, &SetPorts, rule);
    e.codec = C::Gains;
    e.capability = kCapGains;
    return e;
}

std::array<FileSigEntry, CFileSigTable::kEntryCount> BuildEntries()
{
    using K = ItemKind::Value;
    // The list must have exactly kEntryCount entries. Too many do not compile, but too few would
    // leave default entries with signature 0, and these would take over the index slot of the GPI
    // inputs.
    std::array<FileSigEntry, CFileSigTable::kEntryCount> t = {
        Object(0, 4458, "GPI Inputs", K::GPIInput, K::GPIInput, 10, &SetGPIInputs),
        Object(1, 4459, "Inter-panel Dims", K::InterPanelDim, K::InterPanelDim, 142, &SetDims),
        Object(2, 4453, "IFBs", K::IFB, K::IFB, 14, &SetIFBs),
        Object(3, 4456, "ISOs", K::ISO, K::ISO, 8, &SetISOs),
        Object(4, 4467, "Keypanels", K::Keypanel, K::Port, 824, &SetPorts),
        Object(5, 4451, "Ports", K::Port, K::Port, 8, &SetPorts),
        Object(6, 4452, "Party Lines", K::PartyLine, K::PartyLine, 261, &SetPartyLines),
        Object(7, 4455, "GPI Outputs", K::GPIOutput, K::GPIOutput, 9, &SetGPIOutputs),
        Object(8, 4454, "Special Lists", K::SpecialList, K::SpecialList, 133, &SetSpecialLists),
        Object(9, 4460, "Forces/Inhibits", K::ForcesInhibits, K::Port, 260, &SetPorts),
        Alpha(10, 4477, "IFB Alphas", 2, K::IFB, &SetIFBs),
        Alpha(11, 4478, "ISO Alphas", 5, K::ISO, &SetISOs),
        Alpha(12, 4479, "Party Line Alphas", 1, K::PartyLine, &SetPartyLines),
        Alpha(13, 4481, "Port Input Alphas", 10, K::Port, &SetPorts),
        Alpha(14, 4483, "GPI Output Alphas", 4, K::GPIOutput, &SetGPIOutputs),
        Alpha(15, 4485, "Special List Alphas", 3, K::SpecialList, &SetSpecialLists),
        Alpha(18, 4482, "Port Output Alphas", 0, K::Port, &SetPorts),
        Object(19, 4462, "Input/Output Gains", K::InputOutputGains, K::Port, 2, &SetPorts),
        Gains(21, 4464, "Crosspoint Gains", K::CrosspointGains, R::PortCount),
        Gains(22, 4465, "Party Line Gains", K::PartyLineGains, R::PartyLineCount),
        Desc(23, 4488, "Port Descriptions", K::Port, K::Port, &SetPorts),
        Desc(24, 4489, "Party Line Descriptions", K::PartyLine, K::PartyLine, &SetPartyLines),
        Desc(25, 4490, "IFB Descriptions", K::IFB, K::IFB, &SetIFBs),
        Desc(26, 4491, "Special List Descriptions", K::SpecialList, K::SpecialList, &SetSpecialLists),
        Desc(27, 4492, "ISO Descriptions", K::ISO, K::ISO, &SetISOs),
        Desc(28, 4493, "GPI Output Descriptions", K::GPIOutput, K::GPIOutput, &SetGPIOutputs),
        Desc(29, 4494, "GPI Input Descriptions", K::GPIInput, K::GPIInput, &SetGPIInputs),
        Desc(30, 4495, "Inter Panel Dim Descriptions", K::InterPanelDim, K::InterPanelDim, &SetDims),
        Fixed(32, 4537, "File Signature Table", -1, 1024, 32),
        Object(33, 4470, "DMT-102s", K::DMT102, K::DMT102, 416, &SetPanels),
        Object(34, 4471, "UPL Statements", K::UPLStatement, K::UPLStatement, 64, &SetUPLStatements),
        Object(35, 4472, "UPL Resources", K::UPLResource, K::UPLResource, 5, &SetUPLResources),
        Alpha(36, 4487, "UPL Resource Alphas", 9, K::UPLResource, &SetUPLResources),
        Desc(37, 4497, "UPL Resource Descriptions", K::UPLResource, K::UPLResource, &SetUPLResources),
        Object(39, 4574, "Extended Keypanel Data", K::Keypanel, K::Port, 0, &SetPorts, R::ExtendedKeypanel),
        Object(40, 4424, "Keypanel Type Information", K::KeypanelType, K::Port, 16, &SetPorts),
        Object(41, 4475, "Special List Functions", K::SpecialListFunction, K::SpecialList, 0, &SetSpecialLists,
               R::SLFunctions),
        Fixed(45, 4917, "Keypanel Screen Saver", K::KeypanelScreenSaver, 1, 84),
        Fixed(46, 4946, "Keypanel Passwords", K::KeypanelPasswords, 2, 34),
        Object(69, 5200, "Assignment Groups", K::AssignmentGroup, K::AssignmentGroup, 811, &SetGroups),
        Alpha(70, 5198, "Assignment Group Alphas", 13, K::AssignmentGroup, &SetGroups),
        Desc(71, 5199, "Assignment Group Descriptions", K::AssignmentGroup, K::AssignmentGroup, &SetGroups),
        Object(74, 5205, "IFB Special Lists", K::IFBSpecialList, K::IFBSpecialList, 73, &SetIFBSpecialLists),
        Alpha(75, 5203, "IFB Special List Alphas", 14, K::IFBSpecialList, &SetIFBSpecialLists),
        Desc(76, 5204, "IFB Special List Descriptions", K::IFBSpecialList, K::IFBSpecialList, &SetIFBSpecialLists),
        Object(79, 5289, "RWS-32s", K::RWS32, K::RWS32, 1108, &SetPanels),
        Fixed(80, 5334, "Key Labels", 31, 1, 0),
        Object(82, 5376, "Vox Settings", K::VoxSettings, K::Port, 4, &SetPorts),
        Fixed(83, 5383, "Dalvex Passwords", K::DalvexPasswords, 1, 22),
        Fixed(84, 5399, "Intercom Configuration", -1, 1, 0),
        Desc(85, 5464, "I/O Card Descriptions", K::IOCard, K::IOCard, &SetIOCards, 90),
        Desc(86, 5463, "RWS and DMT Descriptions", K::RWS, K::RWS, &SetPanels, 89),
        Object(89, 5498, "MFL-32s", K::MFL32, K::MFL32, 1108, &SetPanels),
        Object(90, 5520, "PXB-16s", K::PXB16, K::PXB16, 8, &SetPXB16Units),
        Object(91, 5542, "PGM Listen Sources", K::PGMListenSources, -1, 8, nullptr),
    };
    // Patches are matched by signature, not by position, so entries can be moved in the list
    // without touching this switch.
    for (auto& e : t) {
        switch (e.signature) {
        case 32:
            // The kind is -1 here and for signature 84, so both get capability -1 explicitly,
            // which IsCapable treats as no requirement.
            e.codec = C::BlockNames;
            e.capability = -1;
            break;
        case 80:
            e.codec = C::KeyLabels;
            e.recordSizeRule = R::KeyLabels;
            e.capability = kCapKeyLabels;
            e.writtenOnlyWithCapability = true;
            break;
        case 82:
        case 83:
            // These two keep the codec and the capability their factory gave them; only the
            // writing condition changes.
            e.writtenOnlyWithCapability = true;
            break;
        case 84:
            e.codec = C::Sizing;
            e.recordSizeRule = R::Sizing;
            e.capability = -1;
            break;
        case 91:
            // Replaces the OfKind rule set by Object, whose count kind of -1 names nothing to
            // count.
            e.countRule = BlockCountRule::PortsPlusOne;
            break;
        default:
            break;
        }
    }
    return t;
}

} // namespace

uint16_t FileSigEntry::CountIn(const CIntercom& icom) const
{
    switch (countRule) {
    case BlockCountRule::Fixed: return fixedCount;
    // With 136 ports this gives 137.
    case BlockCountRule::PortsPlusOne: return uint16_t(icom.numPorts + 1);
    case BlockCountRule::OfKind: return icom.GetMaxCount(countKind);
    }
    return 0;
}

// An upper bound for counts found in a file, independent of any description. It is 32 bits wide,
// so the port limit plus one cannot wrap.
uint32_t FileSigEntry::MaxCount() const
{
    switch (countRule) {
    case BlockCountRule::Fixed: return 0xFFFF; // their readers want exactly their count
    case BlockCountRule::PortsPlusOne: return uint32_t(kMaxPorts) + 1;
    case BlockCountRule::OfKind: return MaxCountOfKind(countKind);
    }
    return 0;
}

// With 136 ports and 96 party lines, a crosspoint gain record takes 136 bytes and a party line
// gain record 96.
size_t FileSigEntry::RecordSizeIn(const CIntercom& icom) const
{
    switch (recordSizeRule) {
    case BlockRecordSizeRule::Fixed: return fixedRecordSize;
    case BlockRecordSizeRule::PortCount: return icom.numPorts;
    case BlockRecordSizeRule::PartyLineCount: return icom.numPartyLines;
    case BlockRecordSizeRule::ExtendedKeypanel: return icom.RecordSize(ItemKind::Keypanel);
    case BlockRecordSizeRule::SLFunctions: return icom.RecordSize(ItemKind::SpecialListFunction);
    case BlockRecordSizeRule::Sizing: return icom.SizingRecordSize();
    // A 0 here means that the size is not known at this level, not that the record is empty.
    case BlockRecordSizeRule::KeyLabels: return 0;
    }
    return 0;
}

bool FileSigEntry::IsCapable(const CIntercom& icom) const
{
    // This test must come before the capability check, since Alpha stores 61 in the entry and an
    // intercom lacking it would otherwise be refused its ordinary 45-byte alphas.
    if (codec == BlockCodec::Alpha)
        return true; // 61 matters only for other record sizes
    if (capability >= 0 && !icom.HasCapability(capability))
        return false;
    // Both capabilities are needed when both are set; a negative number means that no such
    // condition exists.
    return extraCapability < 0 || icom.HasCapability(extraCapability);
}

CFileSigTable::CFileSigTable() : m_entries(BuildEntries())
{
    // Positions are stored as int8_t with -1 for none, which leaves 0 to 127 for entries.
    static_assert(kEntryCount <= INT8_MAX, "a table position is kept in one byte");
    // Must run before the loop, because the member starts out as zeros and 0 is a valid position,
    // so unknown signatures would resolve to the first entry.
    m_positions.fill(-1);
    for (int i = 0; i < kEntryCount; ++i) {
        const uint16_t signature = m_entries[size_t(i)].signature;
        // Signatures from 128 up get no slot and are found by FindUnindexed. Should a signature
        // occur twice below that, the later entry would win.
        if (signature < kIndexedSignatures)
            m_positions[signature] = int8_t(i);
    }
}

// The reference is not const because BindCallbacks changes entries in place; all callers share the
// same table and thus the same bindings.
CFileSigTable& CFileSigTable::Global()
{
    static CFileSigTable table;
    return table;
}

// Linear search that FindBySignature falls back on for signatures of 128 and above. The highest
// signature in the table is 91, so at present such a lookup ends in -1.
int CFileSigTable::FindUnindexed(uint16_t signature) const
{
    for (int i = 0; i < kEntryCount; ++i)
        if (m_entries[size_t(i)].signature == signature)
            return i;
    return -1;
}

const char* CFileSigTable::NameAt(int position) const
{
    const FileSigEntry* e = EntryAt(position);
    // EntryAt returns null for a position out of range, including the -1 of a failed lookup, so a
    // search result can be passed in directly.
    return e ? e->name : kUnknownDataTypeText;
}

bool CFileSigTable::BindCallbacks(uint16_t signature, BlockReadFn read, BlockWriteFn write)
{
    const int i = FindBySignature(signature);
    if (i < 0)
        return false;
    // Both pointers are replaced on every call, so binding one callback later means passing the
    // other again, or it is lost.
    m_entries[size_t(i)].read = read;
    m_entries[size_t(i)].write = write;
    return true;
}
