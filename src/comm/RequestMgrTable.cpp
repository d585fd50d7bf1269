/*
 * Builds the table of request managers, one per numbered slot, and holds the fixed tables that go
 * with the slot numbers: two slot orders and the gates. CreateRequestManagers is the way in: under
 * two locks it compares the current intercom description with the copy taken at the last build
 * and, if they differ, drops the managers and has CreateManagers size new ones. The alpha rows are
 * read twice, by BuildGates for gates and by CreateManagers for managers, so a slot can have a
 * gate and no manager. Gates and orders don't depend on the description and survive a rebuild.
 */
#include "comm/RequestMgrTable.h"

#include <shared_mutex>

#include "comm/MsgCatalogue.h"
#include "comm/RequestContext.h"
#include "model/DocumentLock.h"

namespace {

// Capability bits the factory reads when it builds the managers.
constexpr int kCapExtendedResources = 26;
constexpr int kCapMultipleAlphaSizes = 57;

// Stands for a missing slot, a missing item kind and a missing gate alike. As the default of the
// virn gate in BuildGates it means "same as the first gate" instead.
constexpr int kNone = -1;

// The message code each control slot sends; slot 28 sends nothing.
constexpr std::array<int, kControlSlots> kControlSlotCodes = {
    93,  40,  91,  96,  98,  1027, 132, 100, 105, 108, 99,  99,  92,  70,  69,  68,  67,  134, 133, 80,
    170, 197, 198, 199, 104, 201,  220, 221, 0,   230, 258, 259, 260, 257, 261, 262, 263, 273, 274,
};

// Slots 0 to 265 each appear exactly once over this list and kBackgroundList: 158 here and the 108
// slots of kAlphaRows there. A slot moved or added has to keep that split, or it is listed twice
// or not at all.
constexpr std::array<int, 158> kPriorityList = {
    230, 0,   1,   56,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,
    27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  57,  58,  59,
    60,  61,  54,  55,  236, 237, 238, 239, 240, 49,  50,  51,  52,  53,  234, 75,  76,  77,  233, 86,
    87,  88,  97,  106, 107, 116, 232, 125, 126, 150, 231, 151, 152, 153, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 135, 136, 137, 138, 139, 140, 149, 44,  241, 242, 243, 154, 155, 156, 181,
    182, 183, 184, 185, 186, 187, 198, 235, 188, 199, 247, 244, 245, 246, 249, 250, 251, 252, 248, 253,
    254, 255, 256, 257, 62,  63,  64,  65,  66,  258, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218,
    219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 259, 260, 261, 262, 263, 264, 265,
};

// Ordered by what a slot gives, not by item kind: the first alpha set of every row, then the
// descriptions, then the second sets, the third sets and the reserved slots, and last the alias
// slots, four per row.
constexpr std::array<int, 108> kBackgroundList = {
    2,   6,   10,  67,  78,  89,  98,  108, 117, 127, 141, 189, 200, 157, 158, 159, 160, 161, 162, 167,
    163, 164, 165, 166, 197, 208, 168, 169, 3,   7,   68,  79,  90,  99,  109, 118, 128, 142, 190, 201,
    4,   8,   69,  80,  91,  100, 110, 119, 129, 143, 191, 202, 5,   9,   70,  81,  92,  101, 111, 120,
    130, 144, 192, 203, 45,  46,  47,  48,  71,  72,  73,  74,  82,  83,  84,  85,  93,  94,  95,  96,
    102, 103, 104, 105, 112, 113, 114, 115, 121, 122, 123, 124, 131, 132, 133, 134, 145, 146, 147, 148,
    193, 194, 195, 196, 204, 205, 206, 207,
};

// Which count of the description sizes a manager.
enum class Count {
    Ports,
    PortsPlus1,
    PartyLines,
    IFBs,
    IFBSpecialLists,
    SpecialLists,
    GPIOutputs,
    GPIInputs,
    ISOs,
    Groups,
    Dims,
    CardSlots,
    Panels,
    UPLResources,
    UPLStatements,
    PXB16Units,
    SLFunctions,
    MatricesPlus1,
    None, // an empty alpha block
};

// One row of alpha and description slots of an item kind: three slots of
// alpha sets by code 9 and their reserved fourth, the same by code 50, and
// the description slot.
struct AlphaRow {
    // kNone in the two empty blocks, whose slots get gates but no manager.
    int kind;
    Count count;
    // Slot numbers; index i belongs to alpha set i + 1, and kNone leaves the place out.
    std::array<int, 3> alphas;
    // This slot and aliasReserved get gate 61 in BuildGates, while CreateManagers puts nothing
    // there, so GetManager gives null for them.
    int reserved;
    std::array<int, 3> aliases;
    int aliasReserved;
    int description;
};

// The slots named here are the same 108 that kBackgroundList holds, and BuildGates overrides some
// of them by number. Renumbering a row therefore means changing all three places.
constexpr std::array<AlphaRow, 17> kAlphaRows = {{
    {10, Count::Ports, {2, 3, 4}, 5, {kNone, kNone, kNone}, kNone, kNone},
    {0, Count::Ports, {6, 7, 8}, 9, {45, 46, 47}, 48, 157},
    {11, Count::Ports, {10, kNone, kNone}, kNone, {kNone, kNone, kNone}, kNone, kNone},
    {1, Count::PartyLines, {67, 68, 69}, 70, {71, 72, 73}, 74, 158},
    {2, Count::IFBs, {78, 79, 80}, 81, {82, 83, 84}, 85, 159},
    {14, Count::IFBSpecialLists, {89, 90, 91}, 92, {93, 94, 95}, 96, 160},
    {3, Count::SpecialLists, {98, 99, 100}, 101, {102, 103, 104}, 105, 161},
    {4, Count::GPIOutputs, {108, 109, 110}, 111, {112, 113, 114}, 115, 162},
    {5, Count::ISOs, {117, 118, 119}, 120, {121, 122, 123}, 124, 163},
    {kNone, Count::None, {127, 128, 129}, 130, {131, 132, 133}, 134, 164},
    {13, Count::Groups, {141, 142, 143}, 144, {145, 146, 147}, 148, 165},
    {32, Count::Dims, {kNone, kNone, kNone}, kNone, {kNone, kNone, kNone}, kNone, 166},
    {33, Count::GPIInputs, {kNone, kNone, kNone}, kNone, {kNone, kNone, kNone}, kNone, 167},
    {59, Count::CardSlots, {kNone, kNone, kNone}, kNone, {kNone, kNone, kNone}, kNone, 168},
    {55, Count::Panels, {kNone, kNone, kNone}, kNone, {kNone, kNone, kNone}, kNone, 169},
    {9, Count::UPLResources, {189, 190, 191}, 192, {193, 194, 195}, 196, 197},
    {kNone, Count::None, {200, 201, 202}, 203, {204, 205, 206}, 207, 208},
}};

constexpr int kAlphaCode = 9;
constexpr int kAliasCode = 50;
constexpr int kDescriptionCode = 78;

// Two gates per slot: virn is the one SlotGate reads when its virn argument is true, first the one
// it reads otherwise.
struct GateTables {
    std::array<int, kManagerSlots> first{};
    std::array<int, kManagerSlots> virn{};
};

// Works from general to particular: the row loop gives every alpha slot a gate by its place in the
// row, and the calls after it overwrite single slots. The last write wins, so an override moved
// above the loop would be lost.
GateTables BuildGates()
{
    GateTables g;
    // The arrays start out as zeros, which is not kNone; without the fill, a slot nobody sets
    // would seem to have gate 0.
    g.first.fill(kNone);
    g.virn.fill(kNone);
    // Writes both tables on every call. Without a third argument the virn gate becomes equal to
    // the first, even if an earlier call had set a different one, so an override that is to keep a
    // separate virn gate must pass it again, as slot 193 does.
    const auto set = [&g](int slot, int gate, int virnGate = kNone) {
        g.first[size_t(slot)] = gate;
        g.virn[size_t(slot)] = virnGate == kNone ? gate : virnGate;
    };
    // Both ends are included, and both tables get the same gate.
    const auto range = [&set](int from, int to, int gate) {
        for (int s = from; s <= to; ++s)
            set(s, gate);
    };
    constexpr int kTrunkInspect = 47;

    // Alpha and description slots by their place in the row.
    for (const AlphaRow& row : kAlphaRows) {
        // Slot 200 serves as the key of the second empty block, so its first alpha and first alias
        // get gate 45; the first empty block, from slot 127, gets kGateAlways like the ordinary
        // rows.
        const int first = row.alphas[0] == 200 ? 45 : kGateAlways; // the second empty block
        if (row.alphas[0] != kNone)
            set(row.alphas[0], first);
        for (int i = 1; i < 3; ++i)
            if (row.alphas[size_t(i)] != kNone)
                set(row.alphas[size_t(i)], 57);
        if (row.reserved != kNone)
            set(row.reserved, 61);
        if (row.aliases[0] != kNone)
            set(row.aliases[0], first, kTrunkInspect);
        // Second and third aliases differ between the tables: slot 46 ends with 53 in first and 47
        // in virn.
        for (int i = 1; i < 3; ++i)
            if (row.aliases[size_t(i)] != kNone)
                set(row.aliases[size_t(i)], 53, kTrunkInspect);
        if (row.aliasReserved != kNone)
            set(row.aliasReserved, 61);
        // Slot 208 is the description of the second empty block and follows that block's gate 45.
        if (row.description != kNone)
            set(row.description, row.description == 208 ? 45 : 13);
    }
    // Kinds with gates of their own.
    range(2, 4, 31);   // input alphas
    set(10, 33);       // lookup alphas
    // Covers the alphas, aliases and description of the row but not the reserved slots 92 and 96,
    // which keep 61. For 93 to 95 the virn gate becomes 75 as well.
    for (int s : {89, 90, 91, 93, 94, 95, 160}) // IFB special lists
        set(s, 75);
    for (int s : {141, 142, 143, 145, 146, 147, 165}) // assignment groups
        set(s, 73);
    set(189, 22);
    set(197, 22);
    set(193, 22, kTrunkInspect);
    set(168, 90);
    set(169, 89);

    // The other managers.
    set(0, kGateAlways);
    set(1, kGateAlways);
    set(11, kGateAlways);
    // Key assignment pages 1 to 14; page 0 is slot 11, set just above to kGateAlways.
    range(12, 25, 35);
    set(26, kGateAlways);
    set(27, kGateAlways);
    // Slot 28, the key label enables, together with all fifteen label pages in 29 to 43.
    range(28, 43, 77);
    set(44, kGateAlways);
    set(49, kGateAlways, kTrunkInspect);
    set(50, kGateAlways, kTrunkInspect);
    set(51, 19);
    set(52, 19);
    set(53, 82);
    set(54, 28);
    set(55, 29);
    set(56, kGateAlways);
    set(57, 15);
    set(58, 14);
    range(59, 61, 39);
    set(62, 44);
    set(63, 100);
    range(64, 66, 83);
    set(75, kGateAlways);
    set(76, 17);
    set(77, 41);
    set(86, kGateAlways);
    set(87, 21);
    set(88, 44);
    set(97, 75);
    set(106, kGateAlways);
    set(107, kGateAlways);
    set(116, kGateAlways);
    set(125, kGateAlways);
    set(126, kGateAlways);
    range(135, 139, kGateAlways);
    set(140, 51);
    set(149, 73);
    range(150, 154, kGateAlways);
    set(155, 3);
    set(156, 3);
    // Has to come before the calls for 174, 177 and 179, which replace the gate for three slots
    // inside this range; placed after them it would undo them.
    range(170, 179, kGateAlways);
    set(174, 75);
    set(177, 73);
    set(179, 22);
    set(180, 45);
    range(181, 186, 18);
    set(187, 40);
    set(188, 22);
    set(198, 22);
    set(199, 45);
    set(209, 50);
    set(210, 55);
    set(211, 84);
    range(212, 219, 74);
    range(220, 227, 94);
    set(228, 99);
    set(229, 62);
    set(230, 8);
    set(231, 11);
    set(232, 11);
    set(233, 16);
    set(234, 19);
    set(235, 22);
    set(236, 30);
    set(237, 30);
    range(238, 240, 83);
    range(241, 248, kGateAlways);
    range(249, 252, 25);
    set(253, 32);
    set(254, 32);
    set(255, 48);
    set(256, 80);
    set(257, 42);
    set(258, 46);
    range(259, 261, 58);
    set(262, 61);
    set(263, 64);
    set(264, 63);
    set(265, 63);
    return g;
}

const GateTables& Gates()
{
    // Built on the first call and shared from then on; C++ guarantees that threads arriving
    // together see one finished initialisation.
    static const GateTables gates = BuildGates();
    return gates;
}

} // namespace

// Returns 0 both for a slot out of range and for slot 28, so a caller can treat 0 as "nothing to
// send" without checking the slot first.
int ControlSlotCode(int slot)
{
    return slot >= 0 && slot < kControlSlots ? kControlSlotCodes[size_t(slot)] : 0;
}

// An out-of-range slot gives kNone. The argument matters only where the tables differ, for example
// slot 49: kGateAlways in first, 47 in virn.
int SlotGate(int slot, bool virn)
{
    if (slot < 0 || slot >= kManagerSlots)
        return kNone;
    return virn ? Gates().virn[size_t(slot)] : Gates().first[size_t(slot)];
}

// The span points at a constant array of static lifetime, so it can be kept across rebuilds,
// unlike a manager pointer.
std::span<const int> PriorityList()
{
    return kPriorityList;
}

std::span<const int> BackgroundList()
{
    return kBackgroundList;
}

// ------------------------------------------------------------ CRequestMgrTable

CRequestMgrTable::CRequestMgrTable(RequestContext& context) : m_context(context) {}

CRequestMgrTable::~CRequestMgrTable() = default;

// Null for a slot out of range and for one without a manager, such as 5, 127, 176 or 262, or any
// slot before the first build. The table keeps ownership: the pointer dies with the next rebuild
// or DeleteRequestManagers. No lock is taken here.
CRequestMgr* CRequestMgrTable::GetManager(int slot) const
{
    return slot >= 0 && slot < kManagerSlots ? m_slots[size_t(slot)].get() : nullptr;
}

// Takes no lock itself, because CreateRequestManagers calls it while holding both. No thread may
// still be inside a manager, as the manager's mutex is destroyed with it. Pending marks are lost.
void CRequestMgrTable::DeleteRequestManagers()
{
    for (auto& manager : m_slots)
        manager.reset();
    // Makes the next CreateRequestManagers build again even if the description has not changed.
    m_built = false;
}

// True when new managers were built, which means that marks made earlier are gone and old manager
// pointers are dead; false when the existing ones were kept. The caller must hold neither of the
// two locks, as both are taken here. m_context.intercom must not be null.
bool CRequestMgrTable::CreateRequestManagers(std::mutex& linkStateLock)
{
    // Taken exclusively, so it waits for the worker to leave GetNextRequest, which runs with this
    // lock held shared, and no manager is destroyed while it serves. It comes before the state
    // lock; code needing both must keep that order, or two threads can block each other.
    std::unique_lock rebuild(DocumentRebuildLock());
    std::lock_guard state(linkStateLock);
    const CIntercom& current = *m_context.intercom;
    // Returning here leaves the managers and their pending marks untouched. m_live describes the
    // managers only while m_built is set, so the flag is tested first.
    if (m_built && CIntercom::IsSameAs(m_live, current))
        return false;
    m_built = false;
    // A copy, since the object behind m_context.intercom can change in place and there would be
    // nothing left to compare with.
    m_live = current;
    DeleteRequestManagers();
    CreateManagers();
    // Set only after CreateManagers has returned: if an allocation throws halfway, the flag stays
    // false and the next call starts over instead of keeping a partly filled table.
    m_built = true;
    return true;
}

// Expects an emptied table and the locks of CreateRequestManagers. Counts and message codes are
// fixed in each manager at construction, so a changed size or capability only takes effect through
// a rebuild. Managers given icom or context keep a reference, which means those objects must
// outlive them.
void CRequestMgrTable::CreateManagers()
{
    const CIntercom& icom = *m_context.intercom;
    const RequestContext& context = m_context;

    const uint32_t ports = icom.numPorts;
    const uint32_t partyLines = icom.numPartyLines;
    const uint32_t ifbs = icom.numIFBs;
    const uint32_t specialLists = icom.numSpecialLists;
    const uint32_t gpiOutputs = icom.numGPIOutputs;
    const uint32_t gpiInputs = icom.numGPIInputs;
    const uint32_t isos = icom.numISOs;
    const uint32_t groups = icom.numGroups;
    const uint32_t ifbSpecialLists = icom.numIFBSpecialLists;
    const uint32_t dims = icom.numDims;
    const uint32_t cardSlots = icom.numCardSlots;
    const uint32_t panels = icom.numPanels;
    const uint32_t uplResources = icom.numUPLResources;
    const uint32_t uplStatements = icom.numUPLStatements;
    const uint32_t pxb16Units = icom.numPXB16Units;
    const uint32_t slFunctions = icom.numSLFunctions;
    const uint32_t portsPlus1 = ports + 1;
    // Widened before the addition, so the sum is computed unsigned.
    const uint32_t matricesPlus1 = uint32_t(icom.maxMatrices) + 1;
    const bool extended = icom.HasCapability(kCapExtendedResources);
    const bool multipleSizes = icom.HasCapability(kCapMultipleAlphaSizes);

    const auto countOf = [&](Count c) -> uint32_t {
        switch (c) {
        case Count::Ports: return ports;
        case Count::PortsPlus1: return portsPlus1;
        case Count::PartyLines: return partyLines;
        case Count::IFBs: return ifbs;
        case Count::IFBSpecialLists: return ifbSpecialLists;
        case Count::SpecialLists: return specialLists;
        case Count::GPIOutputs: return gpiOutputs;
        case Count::GPIInputs: return gpiInputs;
        case Count::ISOs: return isos;
        case Count::Groups: return groups;
        case Count::Dims: return dims;
        case Count::CardSlots: return cardSlots;
        case Count::Panels: return panels;
        case Count::UPLResources: return uplResources;
        case Count::UPLStatements: return uplStatements;
        case Count::PXB16Units: return pxb16Units;
        case Count::SLFunctions: return slFunctions;
        case Count::MatricesPlus1: return matricesPlus1;
        case Count::None: break;
        }
        // Only Count::None ends up here, and the row loop skips such rows before asking.
        return 0;
    };
    // Hands ownership to the table and destroys whatever the slot held. The slot is not
    // range-checked, so the numbers below must stay under kManagerSlots.
    const auto put = [this](int slot, std::unique_ptr<CRequestMgr> manager) { m_slots[size_t(slot)] = std::move(manager); };
    // For the messages whose code depends on capability 26; codes passed without it are the same
    // on every intercom.
    const auto code = [extended](int base) { return ResourceCode(base, extended); };

    // Alphas and descriptions.
    for (const AlphaRow& row : kAlphaRows) {
        // The empty blocks have gates only; their slots stay null.
        if (row.count == Count::None)
            continue;
        const uint32_t n = countOf(row.count);
        for (int i = 0; i < 3; ++i) {
            if (row.alphas[size_t(i)] != kNone) {
                // The lookup alphas always ask for set 1; the first set of
                // the others only on intercoms with several alpha sizes.
                int set = i + 1;
                // Without capability 57, slot 2 (kind 10) asks with selector 0 while slots 3 and 4
                // still ask with 2 and 3; slot 10 (kind 11) keeps 1 either way.
                if (i == 0 && row.kind != 11 && !multipleSizes)
                    set = 0;
                put(row.alphas[size_t(i)], std::make_unique<CMDRAlpha>(n, kAlphaCode, row.kind, set, icom));
            }
            // Aliases take their set number whatever the capability: slots 45, 46 and 47 ask for
            // 1, 2 and 3.
            if (row.aliases[size_t(i)] != kNone)
                put(row.aliases[size_t(i)], std::make_unique<CMDRAlpha>(n, kAliasCode, row.kind, i + 1, icom));
        }
        if (row.description != kNone)
            put(row.description, std::make_unique<CMDRAlpha>(n, kDescriptionCode, row.kind, 0, icom));
    }

    using namespace MsgCode;
    // The last argument is the chunk: with 300 ports all pending, a chunk of 200 takes two
    // requests, ports 1 to 200 and then 201 to 300.
    put(0, std::make_unique<CMDRNA_KpReq>(ports, QuerySetupPageMap, 200));
    put(1, std::make_unique<CMDRNA_AllItems>(ports, QuerySetupRestrict));
    // Page 0 goes to slots 11 and 29, page 14 to 25 and 43. Slots 26 to 28 lie between the two
    // runs, so a sixteenth page would collide with slot 26.
    for (int page = 0; page < 15; ++page) {
        put(11 + page, std::make_unique<CMDRNA_KeyAssn>(ports, QueryKeyAssignments, page, icom));
        put(29 + page, std::make_unique<CMDRNA_KeyLabel>(ports, QueryKeyLabels, page, icom));
    }
    put(26, std::make_unique<CMDRNA_AllItems>(ports, QueryIFBPriority));
    put(27, std::make_unique<CMDRNA_AllItems>(ports, QueryToneEnable));
    put(28, std::make_unique<CMDRNA_AllItems>(ports, QueryKeyLabelEnable));
    put(44, std::make_unique<CMDRNA_XptReq>(ports, QueryOutputCrosspoints));
    put(49, std::make_unique<CMDRNA_AllItems>(ports, QueryTrunkPriority));
    put(50, std::make_unique<CMDRNA_AllItems>(ports, QueryTrunkIFBPriority));
    put(51, std::make_unique<CMDRNA_AllItems>(ports, QueryPortIsBHV));
    put(52, std::make_unique<CMDRNA_AllItems>(ports, QueryPortIsActiveDevice));
    put(53, std::make_unique<CMDRNA_AllItems>(ports, QueryDoNotInterrupt));
    put(54, std::make_unique<CMDRNA_AllItems>(ports, QueryKeypanelPrivacy));
    put(55, std::make_unique<CMDRNA_SingleItem>(ports, QueryLatchDisables));
    put(56, std::make_unique<CMDRNA_SingleItem>(ports, QueryKeyRestricts));
    put(57, std::make_unique<CMDRNA_KpReq>(ports, QueryPollDelay, 64));
    put(58, std::make_unique<CMDRNA_AllItems>(ports, QueryDialoutRestrict));
    put(59, std::make_unique<CMDRNA_KpReq>(ports, QueryKeypanelType, 136));
    put(60, std::make_unique<CMDRNA_KpReq>(ports, QueryKeypanelTypeReported, 136));
    put(61, std::make_unique<CMDRNA_AllItems>(ports, QueryDefaultView));
    put(62, std::make_unique<CMDRNA_ItemRange>(ports, QueryIFBListenDestination, 32, 0, 0));
    // One item more than there are ports: with 100 ports, items 0 to 100 can be marked.
    put(63, std::make_unique<CMDRNA_ItemRange>(portsPlus1, QueryPGMListenSource, 32, 0, 0));
    put(64, std::make_unique<CMDRNA_AllItems>(ports, QueryVoxEnable));
    put(65, std::make_unique<CMDRNA_ItemRange>(ports, QueryVoxThreshold, 64, 0, 0));
    put(66, std::make_unique<CMDRNA_ItemRange>(ports, QueryVoxHoldTime, 64, 0, 0));
    // One party line per request, with the port count as its fixed member count, because any port
    // may be a member.
    put(75, std::make_unique<CMDRNA_OneItem>(partyLines, code(QueryPartyLineMembers), int(ports)));
    put(76, std::make_unique<CMDRNA_AllItems>(partyLines, QueryPartyLineLocalTally));
    put(77, std::make_unique<CMDRNA_AllItems>(partyLines, QueryPartyLineTrunkTally));
    put(86, std::make_unique<CMDRNA_ItemRange>(ifbs, code(QueryIFBs), 32, 0, 0));
    put(87, std::make_unique<CMDRNA_ItemRange>(ifbs, QueryIFBDim, 32, 0, 0));
    put(88, std::make_unique<CMDRNA_ItemRange>(ifbs, QueryIFBListenSource, 32, 0, 0));
    put(97, std::make_unique<CMDRNA_OneItem>(ifbSpecialLists, QueryIFBSpecialListMembers, int(ifbs)));
    put(106, std::make_unique<CMDRNA_OneItem>(specialLists, code(QuerySpecialListMembers), int(ports)));
    put(107, std::make_unique<CMDRNA_OneItem>(specialLists, code(QuerySpecialListFunctions), int(slFunctions)));
    put(116, std::make_unique<CMDRNA_ItemRange>(gpiOutputs, code(QueryGPIOutputs), 32, 0, 0));
    put(125, std::make_unique<CMDRNA_ItemRange>(isos, code(QueryISOOutputs), 64, 0, 0));
    put(126, std::make_unique<CMDRNA_AllItems>(isos, code(QueryISOSelf)));
    put(149, std::make_unique<CMDRNA_OneItem>(groups, QueryAssignmentGroupMembers, 200));
    put(150, std::make_unique<CMDRNA_ItemRange>(gpiInputs, code(QueryGPIInputs), 32, 0, 0));
    put(151, std::make_unique<CMDRNA_OneItem>(dims, code(QueryDimTableMembers), int(ports)));
    put(152, std::make_unique<CMDRNA_SingleItem>(dims, code(QueryDimTableGain)));
    put(153, std::make_unique<CMDRNA_SingleItem>(dims, code(QueryDimTableName)));
    put(154, std::make_unique<CMDRNA_ItemRange>(ports, QueryTrims, 64, 0, 0));
    // The two gain managers share a code and both count ports; the second parameter, 1 or 2, tells
    // them apart, and the fourth is the port count or the party line count to match.
    put(155, std::make_unique<CMDRNA_VolReq>(ports, QueryGains, 1, int(ports)));
    put(156, std::make_unique<CMDRNA_VolReq>(ports, QueryGains, 2, int(partyLines)));

    // Scroll flags of each resource kind (slot 176 has none).
    constexpr std::array<int, 10> kScrollKinds = {0, 1, 3, 2, 14, 5, kNone, 13, 4, 9};
    // The index fixes the slot and the table the kind, and these don't run in step: index 2 is
    // slot 172 with kind 3, index 3 is slot 173 with kind 2.
    for (int i = 0; i < 10; ++i) {
        const int kind = kScrollKinds[size_t(i)];
        if (kind == kNone)
            continue;
        // The last branch is meant for kind 14 but catches every kind not named above it, so a
        // kind added to kScrollKinds needs its own branch or it is sized by the IFB special lists.
        const Count c = kind == 0    ? Count::Ports
                        : kind == 1  ? Count::PartyLines
                        : kind == 2  ? Count::IFBs
                        : kind == 3  ? Count::SpecialLists
                        : kind == 4  ? Count::GPIOutputs
                        : kind == 5  ? Count::ISOs
                        : kind == 9  ? Count::UPLResources
                        : kind == 13 ? Count::Groups
                                     : Count::IFBSpecialLists;
        put(170 + i, std::make_unique<CMDRNA_FUNCRESReq>(countOf(c), QueryScrollFlags, kind));
    }

    // DMT-102 panels by mode.
    for (int mode = 0; mode < 3; ++mode) {
        // Modes interleave: mode 0 takes slots 181 and 182, mode 1 takes 183 and 184, mode 2 takes
        // 185 and 186.
        put(181 + 2 * mode, std::make_unique<CMDRNA_VolReq>(panels, QueryDMTKeyAssignments, mode, 64));
        put(182 + 2 * mode, std::make_unique<CMDRNA_DMTSetupReq>(panels, QueryDMTSetupPages, mode));
    }
    put(187, std::make_unique<CMDRNA_AllItems>(panels, QueryDMTModeEnables));
    // This class drops its marks and sends nothing, so the code 0 never goes out.
    put(188, std::make_unique<CMDRNA_Misc>(uplResources, 0));
    put(198, std::make_unique<CMDRNA_ItemRange>(uplStatements, QueryUPLStatements, 3, 0, 0));
    put(209, std::make_unique<CMDRNA_AllItems>(1, QueryScreenSaver));
    put(210, std::make_unique<CMDRNA_AllItems>(2, QueryMenuPasswords));
    put(211, std::make_unique<CMDRNA_AllItems>(1, QuerySystemPassword));

    // RWS-32 panels (212..219) and MFL-32 panels (220..227), first set then second.
    const std::array<std::array<int, 4>, 2> panelCodes = {{
        {QueryRWSKeyAssignments, QueryRWSKeyRestricts, QueryRWSSetupRestricts, QueryRWSSetupPageMap},
        {QueryMFLKeyAssignments, QueryMFLKeyRestricts, QueryMFLSetupRestricts, QueryMFLSetupPageMap},
    }};
    // Each family takes eight slots, two for each code. In family 1 the base is 220, and its
    // second set fills 221, 223, 225 and 227.
    for (int family = 0; family < 2; ++family) {
        const int base = 212 + 8 * family;
        const auto& c = panelCodes[size_t(family)];
        for (int set = 0; set < 2; ++set) {
            // Runs against the set index: the first set sends 1, the second 0.
            const int flag = set == 0 ? 1 : 0;
            put(base + set, std::make_unique<CMDRNA_VolReq>(panels, c[0], flag, 8));
            put(base + 2 + set, std::make_unique<CMDRNA_ItemRange>(panels, c[1], 10, flag, 8));
            // With the panel count as chunk, one request reaches from the lowest pending panel to
            // the end, whichever it is.
            put(base + 4 + set, std::make_unique<CMDRNA_ItemRange>(panels, c[2], panels, flag, 8));
            put(base + 6 + set, std::make_unique<CMDRNA_ItemRange>(panels, c[3], 60, flag, 4));
        }
    }
    put(228, std::make_unique<CMDRNA_ItemRange>(pxb16Units, QueryPXB16Units, pxb16Units, 0, 0));
    put(229, std::make_unique<CMDRNA_AllItems>(ports, QueryLeaveListenActive));
    put(230, std::make_unique<CMDRNA_OneItem>(ports, QueryKeyStates, 64));
    put(231, std::make_unique<CMDRNA_AllItems>(gpiInputs, QueryGPIInputStates));
    put(232, std::make_unique<CMDRNA_AllItems>(gpiOutputs, QueryGPIOutputStates));
    put(233, std::make_unique<CMDRNA_OneItem>(partyLines, code(QueryDynamicPartyLineMembers), int(ports)));
    put(234, std::make_unique<CMDRNA_AllItems>(ports, QueryBHVPortState));
    put(235, std::make_unique<CMDRNA_AllItems>(uplStatements, QueryUPLStatementStates));
    put(236, std::make_unique<CMDRNA_ItemRange>(ports, QueryLocalLogic, 64, 0, 0));
    put(237, std::make_unique<CMDRNA_AllItems>(ports, QueryLocalLogic2));
    put(238, std::make_unique<CMDRNA_AllItems>(ports, QueryVoxActivity2));
    put(239, std::make_unique<CMDRNA_AllItems>(ports, QueryVoxActivity));
    put(240, std::make_unique<CMDRNA_RealTimeVoxReq>(ports, SetVoxLive, context));
    put(241, std::make_unique<CMDRNA_XptReq>(ports, QueryInputCrosspoints));
    put(242, std::make_unique<CMDRNA_XptReq>(ports, QueryCrosspointState));
    put(243, std::make_unique<CMDRNA_XptReq>(ports, QueryCrosspointState2));
    put(244, std::make_unique<CMDRNA_CommClrReq>(ports, ClearCommErrors, context));
    put(245, std::make_unique<CMDRNA_MachStatReq>(ports, QueryMachineStatus, context));
    put(246, std::make_unique<CMDRNA_MachVerReq>(ports, QueryMachineVersion, context));
    put(247, std::make_unique<CMDRNA_CommStatReq>(ports, QueryCommStatus, context));
    // A single item serves as an on/off mark; what to read comes from the context when the request
    // is made.
    put(248, std::make_unique<CMDRNA_DevMemReq>(1, QueryDeviceMemory, context));
    put(249, std::make_unique<CMDRNA_KpParamReq>(ports, QueryPortParameters, context, 1));
    put(251, std::make_unique<CMDRNA_KpParamReq>(ports, QueryPortParameters, context, 0));
    // Pairs of slot and clear type. Types 1 and 0 sit right behind the parameter managers of the
    // same type, 249 and 251, which is why the types are not in rising order. The slot is also
    // passed to the manager.
    constexpr std::array<std::pair<int, int>, 6> kClears = {{{250, 1}, {252, 0}, {253, 2}, {254, 3}, {255, 4}, {256, 5}}};
    for (const auto& [slot, type] : kClears)
        put(slot, std::make_unique<CMDRNA_KpClrReq>(ports, ClearPortStatus, context, type, slot));
    put(257, std::make_unique<CMDRNA_RealTimeTrimReq>(ports, SetTrimsLive, context));
    put(258, std::make_unique<CMDRNA_KLReq>(cardSlots, QueryBusExpanderStatus, context));
    // Alpha sets count from 1 here, which puts them in slots 259 to 261; slot 262 stays empty.
    for (int set = 1; set <= 3; ++set)
        put(258 + set, std::make_unique<CMDRNA_AlphaCounterReq>(matricesPlus1, set));
    put(263, std::make_unique<CMDRNA_AllItems>(cardSlots, QueryCardTypes));
    put(264, std::make_unique<CMDRNA_SingleItem>(cardSlots, QueryLUMOCardConfig));
    put(265, std::make_unique<CMDRNA_SingleItem>(cardSlots, SetLUMOCardConfig));
}
