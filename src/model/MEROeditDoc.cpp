/*
 * Builds, empties, copies and swaps the document's object arrays, whose sizes come from a
 * CIntercom description. CreateDocumentData deletes the old data under the rebuild lock, makes the
 * port, resource and, on request, matrix objects, fills in default alphas, sets the restricted
 * marks and then tells the observers. Items are numbered from 1 and element 0 stays empty.
 * CopyDocumentObjects clones another document's objects into this one, and the two swap functions
 * exchange contents between documents. Deletion, the copy's size check and the swap all walk
 * m_arrayList, so an array missing from it would be passed over by them.
 */
#include "model/MEROeditDoc.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "devices/PXB16.h"
#include "model/DocNaming.h"
#include "model/DocumentLock.h"
#include "icom/ItemKind.h"
#include "model/KPPassword.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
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
#include "platform/UserPrompt.h"
#include "prefs/AuthTable.h"
#include "icom/Rights.h"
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
#include "icom/XptGainTable.h"

namespace {

// Restriction tables of the kinds the document flags at creation.
constexpr int kTablePorts = 0;
// These numbers go unchanged to IsItemRestrictedInTable, so they must agree with the tables of the
// user's rights and cannot be renumbered here alone. Numbers 8 and 10 have no constant in this
// list.
constexpr int kTablePartyLines = 1;
constexpr int kTableIFBs = 2;
constexpr int kTableIFBSpecialLists = 3;
constexpr int kTableSpecialLists = 4;
constexpr int kTableGPIOutputs = 5;
constexpr int kTableISOs = 6;
constexpr int kTableGPIInputs = 7;
constexpr int kTableGroups = 9;
constexpr int kTableUPLResources = 11;
constexpr int kTableUPLStatements = 12;
constexpr int kTableDims = 13;
constexpr int kTableDMT102s = 14;
constexpr int kTableRWS32s = 15;
constexpr int kTableMFL32s = 16;
constexpr int kTableIOCards = 17;

// Features that decide the flag of the one-of-a-kind objects.
constexpr int kFeatureScreenSaver = 29;
constexpr int kFeatureKPPasswords = 30;
constexpr int kFeatureDalvexPasswords = 181;
constexpr int kFeaturePXB16 = 192;

// Capability of the MERO-CS screen saver text.
constexpr int kCapMeroCS = 43;

// Ports numbered above this also scroll on the local and panel lists.
constexpr int kLocalScrollFromPort = 200;

constexpr int kKPPasswordCount = 2;
constexpr int kScreenSaverLineWidth = 40;

bool Restricted(int number, int table) { return CurrentRights().IsItemRestrictedInTable(number, table); }

// Turns the question round: the rights answer whether a feature is allowed, the marks need to know
// whether it is restricted.
bool FeatureRestricted(int feature) { return !CurrentRights().IsFeatureAllowed(feature); }

std::string Padded(std::string text, size_t width)
{
    // resize fills a short text with blanks and also cuts one longer than width, so the result is
    // width characters long in either case.
    text.resize(width, ' ');
    return text;
}

// Test hook: the rebuild runs out of memory after this many objects.
int g_objectLimit = -1;
// Shared by the rebuild and the copy; each sets it to 0 when it starts, so a limit counts the
// objects of one run.
int g_objectsMade = 0;

} // namespace

// A negative limit switches the hook off. With a limit of 5, five objects are made and the sixth
// throws std::bad_alloc.
void CMEROeditDoc::SetObjectLimitForTest(int limit) { g_objectLimit = limit; }

// Builds only the list of arrays; the items come with CreateDocumentData. If memory runs out here,
// m_arrayList stays empty and the document still comes into being, which is why
// CopyDocumentObjects compares the list lengths before it starts.
CMEROeditDoc::CMEROeditDoc()
{
    try {
        BuildArrayList();
    } catch (const std::bad_alloc&) {
        ShowMessage(kInsufficientMemoryText, PromptButtons::Ok, PromptIcon::Warning);
    }
}

CMEROeditDoc::~CMEROeditDoc()
{
    // DeleteDocumentData does not touch these three, so they outlast a rebuild and are emptied
    // only here.
    m_busExpanderLinks.clear();
    m_versionTexts.clear();
    m_blockNames.clear();
    DeleteDocumentData(1);
}

// The order matters as well as the content: SwapDocumentData and the size check in
// CopyDocumentObjects pair the arrays of two documents by their index in this list. Both documents
// fill it through this function, so index i names the same member in each. A new item array must
// be entered here to be deleted and swapped with the rest.
void CMEROeditDoc::BuildArrayList()
{
    m_arrayList = {&m_gpiInputs,         &m_gpiInputDescs,      &m_dimTables,
                   &m_dimTableDescs,     &m_groups,             &m_groupAlphas,
                   &m_groupDescs,        &m_ifbs,               &m_ifbAlphas,
                   &m_ifbDescs,          &m_ifbSpecialLists,    &m_ifbSpecialListAlphas,
                   &m_ifbSpecialListDescs, &m_isos,             &m_isoAlphas,
                   &m_isoDescs,          &m_keypanels,          &m_panelConfigurations,
                   &m_screenSavers,      &m_kpPasswords,        &m_dalvexPasswords,
                   &m_ports,             &m_portAlphas1,        &m_portAlphas2,
                   &m_portAlphas0,       &m_portDescs,          &m_xptGains,
                   &m_partyLineGains,    &m_trims,              &m_voxSettings,
                   &m_pgmListenSources,  &m_partyLines,         &m_partyLineAlphas,
                   &m_partyLineDescs,    &m_specialLists,       &m_slFunctions,
                   &m_specialListAlphas, &m_specialListDescs,   &m_specialFunctionAlphas,
                   &m_gpiOutputs,        &m_gpiOutputAlphas,    &m_gpiOutputDescs,
                   &m_xptMaps,           &m_dmt102s,            &m_rws32s,
                   &m_mfl32s,            &m_pxb16s,             &m_uplStatements,
                   &m_uplResources,      &m_uplResourceAlphas,  &m_uplResourceDescs,
                   &m_ioCardDescs,       &m_rwsDescs,           &m_matrixAlphas};
}

// A document without a shell counts as being in file mode.
int CMEROeditDoc::GetAppMode() const { return m_shell ? m_shell->GetAppMode() : kAppModeFile; }

void CMEROeditDoc::AddObserver(DocumentObserver* observer)
{
    // Null and repeated registrations are ignored, so an observer gets one call per update and a
    // single RemoveObserver takes it off the list.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CMEROeditDoc::RemoveObserver(DocumentObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// The sender is not left out: it gets the call as well and can recognize itself by the first
// argument.
void CMEROeditDoc::UpdateAllViews(DocumentObserver* sender, int hint, int hintObject)
{
    // A view may register or leave while it reloads; tell the ones present now.
    const std::vector<DocumentObserver*> observers = m_observers;
    for (DocumentObserver* observer : observers) {
        // The copied list may hold an observer that an earlier OnUpdate has removed and perhaps
        // destroyed, so each one is looked up in the live list before it is called. An observer
        // added during the round is not told until the next update.
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            observer->OnUpdate(sender, hint, hintObject);
    }
}

// ---------------------------------------------------------------------------
// Building and deleting the arrays

namespace {

// Stores a new object as item n; MarkRestrictedItems decides its
// restricted flag once the arrays are built.
template <class T, class... Args>
T* Make(CItemArray& array, int n, Args&&... args)
{
    // The limit is tested before anything is allocated, so a simulated failure leaves the array
    // element as it was.
    if (g_objectLimit >= 0 && g_objectsMade >= g_objectLimit)
        throw std::bad_alloc();
    ++g_objectsMade;
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    // The pointer is taken before the move because object is null afterwards. The array owns the
    // object; callers may use the result but must not delete it.
    T* raw = object.get();
    array.SetAt(n, std::move(object));
    return raw;
}

// Sizes an array for count items (count + 1 elements, element 0 empty).
void Size(CItemArray& array, int count) { array.SetSize(count + 1); }

} // namespace

// Rebuilds from the current description. The authorization table is cleared only after the check
// for a running rebuild, so a refused call leaves it alone. The overload that takes a description
// does not clear it, and a scratch document can be built without touching that table.
int CMEROeditDoc::CreateDocumentData(int withMatrices)
{
    CIntercom& icom = CIntercom::Current();
    if (icom.creatingDocument)
        return 0;
    CurrentAuthTable().Clear();
    return CreateDocumentData(withMatrices, icom);
}

int CMEROeditDoc::CreateDocumentData(int withMatrices, CIntercom& icom)
{
    // A rebuild already running on this description makes the call answer 0 with nothing changed.
    // The mark is on the description and not on the document, so it also holds back a second
    // document that is built from the same one.
    if (icom.creatingDocument)
        return 0;
    icom.creatingDocument = 1;

    m_partialFile = 0;
    if (m_shell)
        m_shell->BeginWaitCursor();

    // Carries the outcome out of the locked block, so that the message for a failure is shown only
    // after the lock, the creating mark and the wait cursor have been released.
    bool done = true;
    {
        // Held exclusively while objects are deleted and made, so a thread that takes the same
        // lock shared cannot see half-built arrays. The block ends before ShowMessage and
        // UpdateAllViews: std::shared_mutex is not recursive, and a view that locks it while
        // reloading would otherwise block on its own thread.
        std::unique_lock<std::shared_mutex> rebuild(DocumentRebuildLock());
        // Without withMatrices both the deletion and the creation pass over the matrices, so the
        // matrices and their alphas survive the rebuild.
        DeleteDocumentData(withMatrices);
        g_objectsMade = 0;
        try {
            CreatePortData(icom);
            CreateResourceData(icom);
            if (withMatrices)
                CreateMatrixData(icom);
            Size(m_specialFunctionAlphas, icom.numSpecialFunctions);
            for (int n = 1; n <= icom.numSpecialFunctions; ++n)
                Make<CSystemAlpha>(m_specialFunctionAlphas, n);
            // Needs all alpha arrays filled, since it writes into existing alphas and skips
            // missing ones. The marks follow last because they too are set on objects that must
            // already exist.
            InitDefaultAlphas(icom);
            MarkRestrictedItems();
        } catch (const std::bad_alloc&) {
            done = false;
        }
    }

    icom.creatingDocument = 0;
    if (m_shell)
        m_shell->EndWaitCursor();
    if (!done) {
        ShowMessage(kCreateDataFailedText, PromptButtons::Ok, PromptIcon::Warning);
        return 0;
    }
    // Only a complete rebuild is announced. A failed one has shown its message and answered 0
    // above.
    UpdateAllViews(nullptr, kHintDocumentRebuilt, 0);
    return 1;
}

namespace {

// How the user's rights decide the restricted mark of one array's items:
// item by item in a restriction table, for all of them by a feature, or
// never.
struct RestrictionRule {
    // Never clears the mark on every item of the array and Always sets it; for these two the
    // number in which has no meaning.
    enum class By { Table, Feature, Never, Always };
    By by;
    int which = 0; // the restriction table or the feature
};
constexpr RestrictionRule ByTable(int table) { return {RestrictionRule::By::Table, table}; }
constexpr RestrictionRule ByFeature(int feature) { return {RestrictionRule::By::Feature, feature}; }

} // namespace

// Writes the restricted mark of every existing item in the listed arrays from the current user's
// rights. An item's number in its array is also its number in the restriction table, so item 5 of
// m_ports, of m_keypanels and of m_portDescs all follow entry 5 of the port table and get the same
// mark.
void CMEROeditDoc::MarkRestrictedItems()
{
    constexpr RestrictionRule kNever{RestrictionRule::By::Never};
    const std::pair<CItemArray*, RestrictionRule> rules[] = {
        {&m_dalvexPasswords, ByFeature(kFeatureDalvexPasswords)},
        {&m_kpPasswords, ByFeature(kFeatureKPPasswords)},
        {&m_screenSavers, ByFeature(kFeatureScreenSaver)},
        {&m_pxb16s, ByFeature(kFeaturePXB16)},
        {&m_pgmListenSources, ByTable(kTablePorts)},
        {&m_voxSettings, ByTable(kTablePorts)},
        {&m_panelConfigurations, ByTable(kTablePorts)},
        {&m_keypanels, ByTable(kTablePorts)},
        {&m_ports, ByTable(kTablePorts)},
        {&m_portAlphas0, ByTable(kTablePorts)},
        {&m_portAlphas1, ByTable(kTablePorts)},
        {&m_portAlphas2, ByTable(kTablePorts)},
        {&m_portDescs, ByTable(kTablePorts)},
        {&m_xptGains, ByTable(kTablePorts)},
        {&m_partyLineGains, ByTable(kTablePorts)},
        {&m_trims, ByTable(kTablePorts)},
        // The crosspoint view decides per crosspoint.
        {&m_xptMaps, kNever},
        {&m_partyLines, ByTable(kTablePartyLines)},
        {&m_partyLineAlphas, ByTable(kTablePartyLines)},
        {&m_partyLineDescs, ByTable(kTablePartyLines)},
        {&m_specialLists, ByTable(kTableSpecialLists)},
        {&m_slFunctions, ByTable(kTableSpecialLists)},
        {&m_specialListAlphas, ByTable(kTableSpecialLists)},
        {&m_specialListDescs, ByTable(kTableSpecialLists)},
        {&m_ifbs, ByTable(kTableIFBs)},
        {&m_ifbAlphas, ByTable(kTableIFBs)},
        {&m_ifbDescs, ByTable(kTableIFBs)},
        {&m_groups, ByTable(kTableGroups)},
        {&m_groupAlphas, ByTable(kTableGroups)},
        {&m_groupDescs, ByTable(kTableGroups)},
        {&m_ifbSpecialLists, ByTable(kTableIFBSpecialLists)},
        {&m_ifbSpecialListAlphas, ByTable(kTableIFBSpecialLists)},
        {&m_ifbSpecialListDescs, ByTable(kTableIFBSpecialLists)},
        {&m_isos, ByTable(kTableISOs)},
        {&m_isoAlphas, ByTable(kTableISOs)},
        {&m_isoDescs, ByTable(kTableISOs)},
        {&m_gpiOutputs, ByTable(kTableGPIOutputs)},
        {&m_gpiOutputAlphas, ByTable(kTableGPIOutputs)},
        {&m_gpiOutputDescs, ByTable(kTableGPIOutputs)},
        {&m_gpiInputs, ByTable(kTableGPIInputs)},
        {&m_gpiInputDescs, ByTable(kTableGPIInputs)},
        {&m_dimTables, ByTable(kTableDims)},
        {&m_dimTableDescs, ByTable(kTableDims)},
        {&m_dmt102s, ByTable(kTableDMT102s)},
        {&m_rws32s, ByTable(kTableRWS32s)},
        {&m_rwsDescs, ByTable(kTableRWS32s)},
        {&m_mfl32s, ByTable(kTableMFL32s)},
        {&m_ioCardDescs, ByTable(kTableIOCards)},
        {&m_uplStatements, ByTable(kTableUPLStatements)},
        {&m_uplResources, ByTable(kTableUPLResources)},
        {&m_uplResourceAlphas, ByTable(kTableUPLResources)},
        {&m_uplResourceDescs, ByTable(kTableUPLResources)},
        {&m_specialFunctionAlphas, {RestrictionRule::By::Always}},
        {&m_matrixAlphas, kNever},
    };
    for (const auto& [array, rule] : rules) {
        // A feature or fixed rule gives one answer for the whole array, so it is worked out once;
        // only table rules ask for each item.
        const bool all = rule.by == RestrictionRule::By::Always ||
                         (rule.by == RestrictionRule::By::Feature && FeatureRestricted(rule.which));
        for (int n = 1; n < array->GetSize(); ++n) {
            // The mark is written for both answers, 1 to set and 0 to clear, so another run after
            // a change of rights also lifts marks that no longer apply.
            if (CIcomObject* object = array->GetAt(n))
                object->SetFlags(kStatusRestricted,
                                 (rule.by == RestrictionRule::By::Table ? Restricted(n, rule.which) : all) ? 1 : 0);
        }
    }
}

// Makes everything counted by ports, along with the passwords and the screen saver, and sizes the
// live state tables. Each item array is sized before its objects are stored, and the live tables
// start empty.
void CMEROeditDoc::CreatePortData(const CIntercom& icom)
{
    const int ports = icom.numPorts;
    const CXptGainTable& gains = CXptGainTable::Current();

    Size(m_dalvexPasswords, 1);
    Make<CDalvexPassword>(m_dalvexPasswords, 1);
    Size(m_kpPasswords, kKPPasswordCount);
    for (int n = 1; n <= kKPPasswordCount; ++n)
        Make<CKPPassword>(m_kpPasswords, n);
    Size(m_screenSavers, 1);
    Make<CKPScreenSaver>(m_screenSavers, 1);
    // Must follow the creation of item 1, because InitScreenSaver does nothing when that object is
    // missing.
    InitScreenSaver(icom);

    // There is one source more than there are ports. MarkRestrictedItems looks up the extra one in
    // the port table as well, under the number ports + 1.
    Size(m_pgmListenSources, ports + 1);
    for (int n = 1; n <= ports + 1; ++n)
        Make<CPgmLstnSrc>(m_pgmListenSources, n);

    // The casts give all entries the one type that a braced list in a range-for needs, as the
    // arrays hold different item classes.
    for (CItemArray* array : {static_cast<CItemArray*>(&m_ports), static_cast<CItemArray*>(&m_keypanels),
                              static_cast<CItemArray*>(&m_panelConfigurations), static_cast<CItemArray*>(&m_xptMaps),
                              static_cast<CItemArray*>(&m_portAlphas1), static_cast<CItemArray*>(&m_portAlphas2),
                              static_cast<CItemArray*>(&m_portAlphas0), static_cast<CItemArray*>(&m_portDescs),
                              static_cast<CItemArray*>(&m_xptGains), static_cast<CItemArray*>(&m_partyLineGains),
                              static_cast<CItemArray*>(&m_trims), static_cast<CItemArray*>(&m_voxSettings)})
        Size(*array, ports);
    // Sizes of ports + 1 make the 1-based port number a valid index, with index 0 spare.
    m_keyLabelsNotEnabled.SetSize(ports + 1);
    m_noKeyLabelsAdded.SetSize(ports + 1);
    m_someKeyLabelsNotAdded.SetSize(ports + 1);
    m_portParams1.assign(size_t(ports) + 1, 0);
    m_portParams2.assign(size_t(ports) + 1, 0);

    for (int n = 1; n <= ports; ++n) {
        // The VOX settings, panel configuration and keypanel come first because the port is handed
        // pointers to them. Their own arrays keep ownership, so all four objects with number n
        // belong together and have to be replaced together.
        CVoxSettings* vox = Make<CVoxSettings>(m_voxSettings, n);
        CKeypanelConfiguration* configuration = Make<CKeypanelConfiguration>(m_panelConfigurations, n);
        CKeypanel* keypanel = Make<CKeypanel>(m_keypanels, n, int(icom.pagesPerPort));
        CPort* port = Make<CPort>(m_ports, n, keypanel, configuration, vox);
        port->ifbPriority = 1;
        port->trunkIfbPriority = 1;
        port->trunkPriority = 1;
        // Each port starts with itself as its listen destination.
        port->listenDestination = uint16_t(n);
        // Port 200 keeps the flags it was made with; port 201 is the first to get both.
        if (n > kLocalScrollFromPort)
            port->scrollFlags |= CScrollableIcomObject::kLocalScroll | CScrollableIcomObject::kPanelScroll;
        Make<CXptFIMap>(m_xptMaps, n, ports + 1);
        Make<CSystemAlpha>(m_portAlphas1, n);
        Make<CSystemAlpha>(m_portAlphas2, n);
        Make<CSystemAlpha>(m_portAlphas0, n);
        Make<CSystemDesc>(m_portDescs, n);
        // Both gain arrays of a port are made with the unity index of the current gain table: one
        // has an entry count of ports, the other of party lines.
        Make<CPortVolumeArray>(m_xptGains, n, ports, gains.unityIndex);
        Make<CPortVolumeArray>(m_partyLineGains, n, int(icom.numPartyLines), gains.unityIndex);
        Make<CTrim>(m_trims, n, icom);
    }

    FreeLiveTables();
    // One table serves ports, card slots, panels and PXB16 units, so it is made for the largest
    // count plus one. With 64 ports, 20 card slots, 8 panels and 4 units that is 65 entries.
    // make_unique value-initializes them, so no old status shows through.
    m_liveStatusCount = std::max({ports + 1, icom.numCardSlots + 1, icom.numPanels + 1, icom.numPXB16Units + 1});
    m_liveStatus = std::make_unique<LiveStatusEntry[]>(size_t(m_liveStatusCount));

    m_xptState33.SetSize(ports);
    m_xptState34.SetSize(ports);

    m_gpiOutputStates.SetSize(icom.numGPIOutputs);
    m_gpiInputStates.SetSize(icom.numGPIInputs);
    m_dynamicPLMembers1.SetSize(ports);
    m_dynamicPLMembers2.SetSize(ports);
    // These two have exactly ports entries, so the last valid index is ports - 1, while
    // m_portParams1 and m_portParams2 above also accept ports itself.
    m_localLogic1.assign(size_t(ports), 0);
    m_localLogic2.assign(size_t(ports), 0);
    for (CBitArray* set :
         {&m_portViewModeSet, &m_portViewByPanelType, &m_localLogicBits, &m_phones, &m_portStatusBits})
        set->SetSize(ports);
    m_statusSummary.SetSize((ports + 6) / 8);
    m_voxActivity1.SetSize(ports);
    m_voxActivity2.SetSize(ports);

    // The entry of a card is found under its 1-based slot number, as the card lists do; entry 0 is
    // there only to make that work.
    m_cardTable.assign(size_t(icom.numCardSlots) + 1, CardSlotEntry{});
}

// Makes the items whose counts do not depend on the ports. In each group the object, its alpha and
// its description share one number, so the arrays of a group must have the same size. A count of 0
// leaves an array with just its empty element 0 and skips the loop.
void CMEROeditDoc::CreateResourceData(const CIntercom& icom)
{
    const CXptGainTable& gains = CXptGainTable::Current();

    Size(m_partyLines, icom.numPartyLines);
    Size(m_partyLineAlphas, icom.numPartyLines);
    Size(m_partyLineDescs, icom.numPartyLines);
    for (int n = 1; n <= icom.numPartyLines; ++n) {
        Make<CPartyLine>(m_partyLines, n);
        Make<CSystemAlpha>(m_partyLineAlphas, n);
        Make<CSystemDesc>(m_partyLineDescs, n);
    }

    Size(m_specialLists, icom.numSpecialLists);
    Size(m_slFunctions, icom.numSpecialLists);
    Size(m_specialListAlphas, icom.numSpecialLists);
    Size(m_specialListDescs, icom.numSpecialLists);
    for (int n = 1; n <= icom.numSpecialLists; ++n) {
        Make<CSpecialList>(m_specialLists, n);
        Make<CSLFunction>(m_slFunctions, n);
        Make<CSystemAlpha>(m_specialListAlphas, n);
        Make<CSystemDesc>(m_specialListDescs, n);
    }

    Size(m_ifbs, icom.numIFBs);
    Size(m_ifbAlphas, icom.numIFBs);
    Size(m_ifbDescs, icom.numIFBs);
    for (int n = 1; n <= icom.numIFBs; ++n) {
        // An IFB is made with the gain table's mute index, unlike the port gains, which are made
        // with the unity index.
        Make<CIFB>(m_ifbs, n, uint16_t(gains.muteIndex));
        Make<CSystemAlpha>(m_ifbAlphas, n);
        Make<CSystemDesc>(m_ifbDescs, n);
    }

    Size(m_groups, icom.numGroups);
    Size(m_groupAlphas, icom.numGroups);
    Size(m_groupDescs, icom.numGroups);
    for (int n = 1; n <= icom.numGroups; ++n) {
        Make<CAsgnGroup>(m_groups, n);
        Make<CSystemAlpha>(m_groupAlphas, n);
        Make<CSystemDesc>(m_groupDescs, n);
    }

    Size(m_ifbSpecialLists, icom.numIFBSpecialLists);
    Size(m_ifbSpecialListAlphas, icom.numIFBSpecialLists);
    Size(m_ifbSpecialListDescs, icom.numIFBSpecialLists);
    for (int n = 1; n <= icom.numIFBSpecialLists; ++n) {
        Make<CIFBSpecialList>(m_ifbSpecialLists, n);
        Make<CSystemAlpha>(m_ifbSpecialListAlphas, n);
        Make<CSystemDesc>(m_ifbSpecialListDescs, n);
    }

    Size(m_isos, icom.numISOs);
    Size(m_isoAlphas, icom.numISOs);
    Size(m_isoDescs, icom.numISOs);
    for (int n = 1; n <= icom.numISOs; ++n) {
        Make<CISO>(m_isos, n);
        Make<CSystemAlpha>(m_isoAlphas, n);
        Make<CSystemDesc>(m_isoDescs, n);
    }

    Size(m_gpiOutputs, icom.numGPIOutputs);
    Size(m_gpiOutputAlphas, icom.numGPIOutputs);
    Size(m_gpiOutputDescs, icom.numGPIOutputs);
    for (int n = 1; n <= icom.numGPIOutputs; ++n) {
        Make<CRelay>(m_gpiOutputs, n);
        Make<CSystemAlpha>(m_gpiOutputAlphas, n);
        Make<CSystemDesc>(m_gpiOutputDescs, n);
    }

    Size(m_gpiInputs, icom.numGPIInputs);
    Size(m_gpiInputDescs, icom.numGPIInputs);
    for (int n = 1; n <= icom.numGPIInputs; ++n) {
        Make<CDigitalInput>(m_gpiInputs, n);
        Make<CSystemDesc>(m_gpiInputDescs, n);
    }

    Size(m_dimTables, icom.numDims);
    Size(m_dimTableDescs, icom.numDims);
    for (int n = 1; n <= icom.numDims; ++n) {
        CDimTable* dim = Make<CDimTable>(m_dimTables, n);
        // Number 7 gives "Dim 07" and two blanks, 8 characters; number 100 gives "Dim 100" and two
        // blanks, 9 characters. The buffer has room for any int.
        char name[24];
        std::snprintf(name, sizeof name, "Dim %.2d  ", n);
        // Three-digit numbers lose a trailing blank so the name still fits.
        dim->SetName(std::string(name).substr(0, CDimTable::kNameWidth));
        Make<CSystemDesc>(m_dimTableDescs, n);
    }

    // Each of the three panel classes gets an object for every panel number, so panel n has an
    // entry in all three arrays. Descriptions are made once per number, in m_rwsDescs.
    Size(m_dmt102s, icom.numPanels);
    for (int n = 1; n <= icom.numPanels; ++n)
        Make<CDMT102>(m_dmt102s, n);
    Size(m_rws32s, icom.numPanels);
    Size(m_rwsDescs, icom.numPanels);
    for (int n = 1; n <= icom.numPanels; ++n) {
        Make<CRWS32>(m_rws32s, n);
        Make<CSystemDesc>(m_rwsDescs, n);
    }
    Size(m_mfl32s, icom.numPanels);
    for (int n = 1; n <= icom.numPanels; ++n)
        Make<CMFL32>(m_mfl32s, n);

    Size(m_pxb16s, icom.numPXB16Units);
    for (int n = 1; n <= icom.numPXB16Units; ++n)
        Make<CPXB16>(m_pxb16s, n);

    // Only the descriptions of the cards are item objects; the channel counts and flags of the
    // cards are in m_cardTable, which CreatePortData has sized.
    Size(m_ioCardDescs, icom.numCardSlots);
    for (int n = 1; n <= icom.numCardSlots; ++n)
        Make<CSystemDesc>(m_ioCardDescs, n);

    Size(m_uplStatements, icom.numUPLStatements);
    for (int n = 1; n <= icom.numUPLStatements; ++n)
        Make<CUPLStatement>(m_uplStatements, n);
    // Both hold one entry per statement with no spare one, unlike the item array above, which has
    // an extra element 0.
    m_uplStatementStates.SetSize(icom.numUPLStatements);
    m_uplDuplicateMarks.SetSize(icom.numUPLStatements);

    Size(m_uplResources, icom.numUPLResources);
    Size(m_uplResourceAlphas, icom.numUPLResources);
    Size(m_uplResourceDescs, icom.numUPLResources);
    for (int n = 1; n <= icom.numUPLResources; ++n) {
        Make<CUPLResource>(m_uplResources, n);
        Make<CSystemAlpha>(m_uplResourceAlphas, n);
        Make<CSystemDesc>(m_uplResourceDescs, n);
    }
}

void CMEROeditDoc::CreateMatrixData(const CIntercom& icom)
{
    // Matrix m is stored as item m + 1, so matrices 0 to maxMatrices need maxMatrices + 1 items,
    // and the vector one element more for the unused 0. With maxMatrices 31 that makes 32 items in
    // 33 elements.
    const int items = icom.maxMatrices + 1;
    m_definedMatrices.SetSize(icom.maxMatrices + 2);
    m_trunkedIntercoms.SetSize(icom.maxMatrices + 2);
    Size(m_matrixAlphas, items);
    // Clearing before the resize drops the old matrices, so every element is null until the loop
    // fills it, even when the size stays the same.
    m_matrices.clear();
    m_matrices.resize(size_t(items) + 1);
    for (int n = 1; n <= items; ++n) {
        Make<CSystemAlpha>(m_matrixAlphas, n);
        // Repeats the test of Make because m_matrices is a plain vector and not an item array. An
        // item therefore counts as two objects, its alpha and its matrix.
        if (g_objectLimit >= 0 && g_objectsMade >= g_objectLimit)
            throw std::bad_alloc();
        ++g_objectsMade;
        m_matrices[size_t(n)] = std::make_unique<CMatrix>();
    }
}

void CMEROeditDoc::InitScreenSaver(const CIntercom& icom)
{
    CKPScreenSaver* saver = m_screenSavers.Get(1);
    if (!saver)
        return;
    std::string line1;
    // The first match wins: isDalvex goes before isVirn, and the capability is asked only when
    // neither is set. The leading blanks belong to the text and must be kept.
    if (icom.isDalvex)
        line1 = "DALVEX";
    else if (icom.isVirn)
        line1 = "  VIRN";
    else if (icom.HasCapability(kCapMeroCS))
        line1 = " MERO-CS";
    else
        line1 = "  MERO";
    // Both lines are filled up to 40 characters; "DALVEX" gets 34 blanks behind it. The comparison
    // below relies on this, as an unpadded text would differ from a stored line of full width.
    const std::string wanted[2] = {Padded(line1, kScreenSaverLineWidth), Padded("Intercom", kScreenSaverLineWidth)};
    for (int line = 0; line < 2; ++line) {
        if (saver->GetText(line) != wanted[line])
            saver->SetText(wanted[line], line, 0);
    }
}

void CMEROeditDoc::DeleteDocumentData(int withMatrices)
{
    // The swap functions raise this count too. A changed value therefore means that items have
    // been deleted or exchanged, and pointers to them fetched earlier must not be used any more.
    ++m_rebuildCount;
    for (CItemArray* array : m_arrayList) {
        // The alphas of the matrices are the only listed array that a rebuild without matrices
        // keeps; m_matrices is kept along with them below.
        if (!withMatrices && array == &m_matrixAlphas)
            continue;
        array->DeleteAll();
    }
    if (withMatrices)
        m_matrices.clear();
    FreeLiveTables();
    m_cardTable.clear();
    m_localLogic1.clear();
    m_localLogic2.clear();
    m_portParams1.clear();
    m_portParams2.clear();
    // CreateDocumentData does not fill these two again, so after a rebuild there are no card
    // configurations until something stores them.
    m_lumoStatus.clear();
    m_lumoConfigs.clear();
}

void CMEROeditDoc::FreeLiveTables()
{
    // The table and its count are reset together, so that a loop up to m_liveStatusCount never
    // runs over a missing table.
    m_liveStatus.reset();
    m_liveStatusCount = 0;
}

void CMEROeditDoc::InitDefaultAlphas() { InitDefaultAlphas(CIntercom::Current()); }

void CMEROeditDoc::InitDefaultAlphas(const CIntercom& icom)
{
    // The arrays are reached directly: FindItem checks numbers against the
    // current description, which a scratch document is not built from.
    const auto alphaAt = [this](const CAlphaSpec& spec) -> CSystemAlpha* {
        const CItemArray* array = FindItemArray(spec);
        // Null covers both an unknown array and an empty element, and the callers below pass over
        // either.
        return array ? static_cast<CSystemAlpha*>(array->GetAt(spec.number)) : nullptr;
    };
    CSystemAlpha scratch;
    for (int n = 1; n <= icom.numPorts; ++n) {
        // A port's output, input and lookup alphas start the same: the
        // default is built once for the three.
        bool built = false;
        // Variants 0 to 2 select the three alpha arrays of a port. The first variant that has an
        // alpha builds the text and the others reuse scratch, so a missing first alpha does not
        // keep the rest from being filled.
        for (int variant = 0; variant <= 2; ++variant) {
            CAlphaSpec spec;
            spec.kind = ItemKind::Port;
            spec.number = n;
            spec.variant = variant;
            if (CSystemAlpha* alpha = alphaAt(spec)) {
                if (!built)
                    BuildDefaultAlpha(icom, 0, ItemKind::Port, variant, n, scratch);
                built = true;
                *alpha = scratch;
            }
        }
    }
    // Ports are left out because the loop above has done them. Matrix alphas are not filled by
    // this function either.
    static constexpr int kKinds[] = {ItemKind::PartyLine,      ItemKind::SpecialList, ItemKind::IFB,
                                     ItemKind::IFBSpecialList, ItemKind::ISO,         ItemKind::AssignmentGroup,
                                     ItemKind::GPIOutput,      ItemKind::UPLResource, ItemKind::SpecialFunction};
    for (int kind : kKinds) {
        // The count comes from the description that was passed in, which for a scratch document
        // may differ from the current one.
        const int count = icom.GetMaxCount(kind);
        for (int n = 1; n <= count; ++n) {
            CAlphaSpec spec;
            spec.kind = kind;
            spec.number = n;
            if (CSystemAlpha* alpha = alphaAt(spec)) {
                BuildDefaultAlpha(icom, 0, kind, 0, n, scratch);
                *alpha = scratch;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Scratch copies for the setup-file passes

namespace {

// One more object for the copy; the rebuild's test limit applies too.
void CountCopiedObject()
{
    // Has the same effect as the check in Make, but is called before copies that do not go through
    // Make, so a test can make the copy fail after a chosen number of objects.
    if (g_objectLimit >= 0 && g_objectsMade >= g_objectLimit)
        throw std::bad_alloc();
    ++g_objectsMade;
}

// The whole status byte: an assignment carries only the modified state.
void CopyStatus(CIcomObject& to, const CIcomObject& from)
{
    // First clears all eight bits, then sets those that are set in from. The second call alone
    // would leave bits standing that only the target had.
    to.SetFlags(0xFF, 0);
    to.SetFlags(from.TestFlags(0xFF), 1);
}

// Every object of from copied with its class's copy constructor, which
// copies every field and the status byte.
template <class T>
void CopyArray(CTypedItemArray<T>& to, const CTypedItemArray<T>& from)
{
    // The old objects go first, then the array takes the source's size. Elements that are empty in
    // the source stay empty here, so item numbers keep their meaning.
    to.DeleteAll();
    to.SetSize(from.GetSize());
    for (int n = 1; n < from.GetSize(); ++n) {
        if (const T* object = from.Get(n)) {
            CountCopiedObject();
            to.SetAt(n, std::make_unique<T>(*object));
        }
    }
}

} // namespace

// Fills this document with copies of the source's item objects, the linked port objects first,
// then the independent arrays. It answers false when the lists differ, memory runs out or the
// sizes disagree at the end; this document may then be partly filled. The matrices, the card table
// and the live tables are not copied, only the matrix alphas are.
bool CMEROeditDoc::CopyDocumentObjects(const CMEROeditDoc& source)
{
    if (m_arrayList.size() != source.m_arrayList.size())
        return false;
    g_objectsMade = 0;
    try {
        // A port and the keypanel, panel configuration and VOX settings it
        // links: the port's assignment copies into this document's own
        // linked objects; what assignments leave out is put right after.
        for (CItemArray* array : {static_cast<CItemArray*>(&m_ports), static_cast<CItemArray*>(&m_keypanels),
                                  static_cast<CItemArray*>(&m_panelConfigurations),
                                  static_cast<CItemArray*>(&m_voxSettings)})
            array->DeleteAll();
        // The linked arrays are sized and filled before the ports, because each port is
        // constructed with pointers to its linked objects.
        m_keypanels.SetSize(source.m_keypanels.GetSize());
        m_panelConfigurations.SetSize(source.m_panelConfigurations.GetSize());
        m_voxSettings.SetSize(source.m_voxSettings.GetSize());
        m_ports.SetSize(source.m_ports.GetSize());
        for (int n = 1; n < m_keypanels.GetSize(); ++n) {
            if (const CKeypanel* from = source.m_keypanels.Get(n)) {
                CountCopiedObject();
                // The page count has to match the source, since the keypanel assignment copies
                // only the pages both sides have. A 20-page keypanel assigned to one of the
                // default 15 pages would lose five.
                m_keypanels.SetAt(n, std::make_unique<CKeypanel>(from->GetPageCount()));
            }
        }
        for (int n = 1; n < m_panelConfigurations.GetSize(); ++n) {
            if (source.m_panelConfigurations.Get(n)) {
                CountCopiedObject();
                // An empty configuration is enough here, as the assignments further down fill it
                // in.
                m_panelConfigurations.SetAt(n, std::make_unique<CKeypanelConfiguration>());
            }
        }
        CopyArray(m_voxSettings, source.m_voxSettings);
        for (int n = 1; n < m_ports.GetSize(); ++n) {
            const CPort* from = source.m_ports.Get(n);
            if (!from)
                continue;
            CountCopiedObject();
            // A link is rebuilt only where the source port points at the object with its own
            // number; any other link becomes null. The new port must never point into the source
            // document, whose objects have a different owner.
            auto port = std::make_unique<CPort>(
                from->GetKeypanel() == source.m_keypanels.Get(n) ? m_keypanels.Get(n) : nullptr,
                from->GetPanelConfiguration() == source.m_panelConfigurations.Get(n) ? m_panelConfigurations.Get(n)
                                                                                      : nullptr,
                from->GetVoxSettings() == source.m_voxSettings.Get(n) ? m_voxSettings.Get(n) : nullptr);
            *port = *from;
            // Has to come after the assignment, which may change the status and does not carry all
            // of it.
            CopyStatus(*port, *from);
            m_ports.SetAt(n, std::move(port));
        }
        // The port assignment reaches only linked keypanels, so every keypanel is assigned again
        // here. The status and the live key states, which the assignment leaves out, are then
        // copied one by one.
        for (int n = 1; n < m_keypanels.GetSize(); ++n) {
            CKeypanel* to = m_keypanels.Get(n);
            const CKeypanel* from = source.m_keypanels.Get(n);
            if (!to || !from)
                continue;
            *to = *from;
            CopyStatus(*to, *from);
            to->talkKeyStates = from->talkKeyStates;
            to->listenKeyStates = from->listenKeyStates;
        }
        for (int n = 1; n < m_panelConfigurations.GetSize(); ++n) {
            CKeypanelConfiguration* to = m_panelConfigurations.Get(n);
            const CKeypanelConfiguration* from = source.m_panelConfigurations.Get(n);
            if (!to || !from)
                continue;
            *to = *from;
            CopyStatus(*to, *from);
            // The assignment skips the reported types while the program is online, so they are
            // copied directly to make the copy complete in both modes.
            to->reportedType = from->reportedType;
        }
        // The settings were copied before the ports, and the port assignment has written into them
        // since, so their status is set once more. The source object exists wherever a copy does,
        // because CopyArray made one from the other.
        for (int n = 1; n < m_voxSettings.GetSize(); ++n)
            if (CVoxSettings* to = m_voxSettings.Get(n))
                CopyStatus(*to, *source.m_voxSettings.Get(n));

        CopyArray(m_screenSavers, source.m_screenSavers);
        CopyArray(m_kpPasswords, source.m_kpPasswords);
        CopyArray(m_dalvexPasswords, source.m_dalvexPasswords);
        CopyArray(m_partyLines, source.m_partyLines);
        CopyArray(m_specialLists, source.m_specialLists);
        CopyArray(m_slFunctions, source.m_slFunctions);
        CopyArray(m_ifbs, source.m_ifbs);
        CopyArray(m_isos, source.m_isos);
        CopyArray(m_gpiInputs, source.m_gpiInputs);
        CopyArray(m_dimTables, source.m_dimTables);
        CopyArray(m_gpiOutputs, source.m_gpiOutputs);
        CopyArray(m_xptMaps, source.m_xptMaps);
        CopyArray(m_groups, source.m_groups);
        CopyArray(m_ifbSpecialLists, source.m_ifbSpecialLists);
        CopyArray(m_xptGains, source.m_xptGains);
        CopyArray(m_partyLineGains, source.m_partyLineGains);
        {
            // The source's lock is held just for the trims, so threads that need it are not kept
            // waiting during the rest of the copy.
            const std::lock_guard<std::mutex> trims(source.m_lock);
            CopyArray(m_trims, source.m_trims);
        }
        // The pairs in one braced list must all have the same type, so the alphas and the
        // descriptions each need a loop of their own.
        for (auto [to, from] : {std::pair{&m_portAlphas1, &source.m_portAlphas1},
                                std::pair{&m_portAlphas2, &source.m_portAlphas2},
                                std::pair{&m_portAlphas0, &source.m_portAlphas0},
                                std::pair{&m_partyLineAlphas, &source.m_partyLineAlphas},
                                std::pair{&m_specialListAlphas, &source.m_specialListAlphas},
                                std::pair{&m_ifbAlphas, &source.m_ifbAlphas},
                                std::pair{&m_isoAlphas, &source.m_isoAlphas},
                                std::pair{&m_gpiOutputAlphas, &source.m_gpiOutputAlphas},
                                std::pair{&m_specialFunctionAlphas, &source.m_specialFunctionAlphas},
                                std::pair{&m_matrixAlphas, &source.m_matrixAlphas},
                                std::pair{&m_uplResourceAlphas, &source.m_uplResourceAlphas},
                                std::pair{&m_groupAlphas, &source.m_groupAlphas},
                                std::pair{&m_ifbSpecialListAlphas, &source.m_ifbSpecialListAlphas}})
            CopyArray(*to, *from);
        for (auto [to, from] : {std::pair{&m_portDescs, &source.m_portDescs},
                                std::pair{&m_partyLineDescs, &source.m_partyLineDescs},
                                std::pair{&m_specialListDescs, &source.m_specialListDescs},
                                std::pair{&m_ifbDescs, &source.m_ifbDescs},
                                std::pair{&m_isoDescs, &source.m_isoDescs},
                                std::pair{&m_gpiOutputDescs, &source.m_gpiOutputDescs},
                                std::pair{&m_gpiInputDescs, &source.m_gpiInputDescs},
                                std::pair{&m_dimTableDescs, &source.m_dimTableDescs},
                                std::pair{&m_ioCardDescs, &source.m_ioCardDescs},
                                std::pair{&m_rwsDescs, &source.m_rwsDescs},
                                std::pair{&m_uplResourceDescs, &source.m_uplResourceDescs},
                                std::pair{&m_groupDescs, &source.m_groupDescs},
                                std::pair{&m_ifbSpecialListDescs, &source.m_ifbSpecialListDescs}})
            CopyArray(*to, *from);
        CopyArray(m_dmt102s, source.m_dmt102s);
        CopyArray(m_rws32s, source.m_rws32s);
        CopyArray(m_mfl32s, source.m_mfl32s);
        CopyArray(m_pxb16s, source.m_pxb16s);
        CopyArray(m_pgmListenSources, source.m_pgmListenSources);
        CopyArray(m_uplStatements, source.m_uplStatements);
        CopyArray(m_uplResources, source.m_uplResources);
        m_blockNames = source.m_blockNames;
        m_missingCapabilities = source.m_missingCapabilities;
        // The marks and the armed state belong to the statements copied above; without them the
        // copy would start with marks that do not fit its statements.
        m_uplDuplicateMarks = source.m_uplDuplicateMarks;
        m_uplWarningArmed = source.m_uplWarningArmed;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // An array added to the document but not to the copy above would come
    // out empty: refuse the copy rather than lose its objects.
    for (size_t i = 0; i < m_arrayList.size(); ++i)
        if (m_arrayList[i]->GetSize() != source.m_arrayList[i]->GetSize())
            return false;
    return true;
}

// Exchanges the matrices one by one, with their alphas and marks, instead of swapping whole
// containers. Documents of different size thus keep their own array sizes: with 33 and 17
// elements, items 1 to 16 change places and the larger document keeps the rest.
void CMEROeditDoc::SwapMatrices(CMEROeditDoc& other) noexcept
{
    ++m_rebuildCount;
    ++other.m_rebuildCount;
    // Matrix m is item m + 1 of the matrix arrays and bit m of the marks.
    const size_t items = std::min(m_matrices.size(), other.m_matrices.size());
    for (size_t n = 1; n < items; ++n) {
        m_matrices[n].swap(other.m_matrices[n]);
        m_matrixAlphas.SwapItem(int(n), other.m_matrixAlphas);
    }
    for (auto [mine, theirs] : {std::pair{&m_definedMatrices, &other.m_definedMatrices},
                                std::pair{&m_trunkedIntercoms, &other.m_trunkedIntercoms}}) {
        // The marks have their own size and are limited separately; the loop starts at 0 because
        // bit 0 belongs to matrix 0, while item 0 above is unused.
        const int bits = std::min(mine->GetSize(), theirs->GetSize());
        for (int m = 0; m < bits; ++m) {
            // The old bit is saved first, since the next statement overwrites it.
            const bool a = mine->GetAt(m);
            mine->SetAt(m, theirs->GetAt(m));
            theirs->SetAt(m, a);
        }
    }
}

// Exchanges the item arrays and what goes with them. With withRebuilt it also exchanges what a
// rebuild creates anew, such as matrices, the card table and live states; without it both
// documents keep their own. No lock is taken here, so a caller must keep other threads out while
// it runs.
void CMEROeditDoc::SwapDocumentData(CMEROeditDoc& other, int withRebuilt)
{
    ++m_rebuildCount;
    ++other.m_rebuildCount;
    // Index i must stand for the same array in both lists, which holds because BuildArrayList
    // fills both.
    for (size_t i = 0; i < m_arrayList.size() && i < other.m_arrayList.size(); ++i)
        m_arrayList[i]->Swap(*other.m_arrayList[i]);
    m_blockNames.swap(other.m_blockNames);
    m_missingCapabilities.Swap(other.m_missingCapabilities);
    // The duplicate-output marks and warning follow the statements, on a
    // merge as well; a warning the other document held reaches the window.
    m_uplDuplicateMarks.Swap(other.m_uplDuplicateMarks);
    std::swap(m_uplWarningArmed, other.m_uplWarningArmed);
    std::swap(m_uplWarningHeld, other.m_uplWarningHeld);
    // Tested after the swap, so this is the flag that came from the other document. Only this
    // document posts the warning; one that moved the other way stays held there.
    if (m_uplWarningHeld)
        PostUPLDuplicateWarning();
    // A merge ends here, so the live states and card data of this document stay in place.
    if (!withRebuilt)
        return;
    m_matrices.swap(other.m_matrices);
    // The table and its count have to change sides together, or one document would index past the
    // end of a shorter table.
    m_liveStatus.swap(other.m_liveStatus);
    std::swap(m_liveStatusCount, other.m_liveStatusCount);
    m_cardTable.swap(other.m_cardTable);
    m_localLogic1.swap(other.m_localLogic1);
    m_localLogic2.swap(other.m_localLogic2);
    m_portParams1.swap(other.m_portParams1);
    m_portParams2.swap(other.m_portParams2);
    m_lumoConfigs.swap(other.m_lumoConfigs);
    m_lumoStatus.swap(other.m_lumoStatus);
    // These sets were sized for the description their document was built from, so they move with
    // its tables. Leaving one out would pair the new items with a set of the old size.
    for (auto [mine, theirs] :
         {std::pair{&m_keyLabelsNotEnabled, &other.m_keyLabelsNotEnabled},
          std::pair{&m_noKeyLabelsAdded, &other.m_noKeyLabelsAdded},
          std::pair{&m_someKeyLabelsNotAdded, &other.m_someKeyLabelsNotAdded},
          std::pair{&m_xptState33, &other.m_xptState33}, std::pair{&m_xptState34, &other.m_xptState34},
          std::pair{&m_gpiOutputStates, &other.m_gpiOutputStates},
          std::pair{&m_gpiInputStates, &other.m_gpiInputStates},
          std::pair{&m_dynamicPLMembers1, &other.m_dynamicPLMembers1},
          std::pair{&m_dynamicPLMembers2, &other.m_dynamicPLMembers2},
          std::pair{&m_portViewModeSet, &other.m_portViewModeSet},
          std::pair{&m_portViewByPanelType, &other.m_portViewByPanelType},
          std::pair{&m_localLogicBits, &other.m_localLogicBits},
          std::pair{&m_phones, &other.m_phones}, std::pair{&m_portStatusBits, &other.m_portStatusBits},
          std::pair{&m_statusSummary, &other.m_statusSummary},
          std::pair{&m_uplStatementStates, &other.m_uplStatementStates},
          std::pair{&m_voxActivity1, &other.m_voxActivity1}, std::pair{&m_voxActivity2, &other.m_voxActivity2},
          std::pair{&m_definedMatrices, &other.m_definedMatrices},
          std::pair{&m_trunkedIntercoms, &other.m_trunkedIntercoms}})
        mine->Swap(*theirs);
}
