// How the rest of the program asks for intercom data: it marks items pending
// in a manager slot and wakes the worker.

#include <algorithm>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"

namespace {
// The last slot a bulk mark of everything covers; the live status and
// keypanel state slots above it are asked for only on demand.
constexpr int kLastBulkSlot = 229;
// The status managers a change of device kind empties.
constexpr int kStatusSlots[] = {247, 245, 246, 244, 248};
// With this capability the key page slots are listed one per page from slot 11 up; without it slot
// 11 stands alone.
constexpr int kCapKeyPages = 35;
// Looked at only when the intercom has isVirn set; lacking it there leaves out the code-50 alpha
// slots as well as slots 49 and 50.
constexpr int kCapAltAlphasOnVirn = 47;

// Resource types of RequestItemsOfKind that stand for all descriptions or
// all alphas of the kind given.
constexpr int kTypeDescriptions = 16380;
constexpr int kTypeAlphas = 16381;

// The order inside alphaSlots matters: SlotsOfResourceType cuts the list at codeNineCount and
// drops its last entry as the description. A new row must keep the description last and the count
// exact.
struct KindSlots {
    int kind;
    std::vector<int> alphaSlots; // code-9 slots, then code-50 slots, then the description
    int codeNineCount;           // how many of alphaSlots are code-9 slots
    int description;             // -1 none
};

// Built on the first call and constant afterwards, so the pointers AlphaListOf hands out into it
// stay valid.
const std::vector<KindSlots>& AlphaLists()
{
    static const std::vector<KindSlots> lists = {
        {0, {6, 7, 8, 2, 3, 4, 10, 45, 46, 47, 157}, 7, 157},
        {1, {67, 68, 69, 71, 72, 73, 158}, 3, 158},
        {2, {78, 79, 80, 82, 83, 84, 159}, 3, 159},
        {3, {98, 99, 100, 102, 103, 104, 161}, 3, 161},
        {4, {108, 109, 110, 112, 113, 114, 162}, 3, 162},
        {5, {117, 118, 119, 121, 122, 123, 163}, 3, 163},
        {9, {189, 190, 191, 193, 194, 195, 197}, 3, 197},
        {13, {141, 142, 143, 145, 146, 147, 165}, 3, 165},
        {14, {89, 90, 91, 93, 94, 95, 160}, 3, 160},
        {32, {166}, 0, 166},
        {33, {167}, 0, 167},
        {55, {169}, 0, 169},
        {59, {168}, 0, 168},
    };
    return lists;
}

// Null means the kind has no alphas here, as for 34; callers then mark nothing.
const KindSlots* AlphaListOf(int kind)
{
    for (const auto& l : AlphaLists())
        if (l.kind == kind)
            return &l;
    return nullptr;
}

// Both ends are included, and a last below first gives an empty list: with zero pages, Range(11,
// 10) adds no slot.
std::vector<int> Range(int first, int last)
{
    std::vector<int> v;
    for (int s = first; s <= last; ++s)
        v.push_back(s);
    return v;
}
} // namespace

// The table is given the lock itself, so it is not held during the call; it is taken here only to
// reset the progress flag after a successful build.
bool CMEROComm::CreateRequestManagers()
{
    const bool built = m_table.CreateRequestManagers(m_stateLock);
    if (built) {
        std::lock_guard guard(m_stateLock);
        m_progress = false;
    }
    return built;
}

bool CMEROComm::AreManagersBuilt() const
{
    std::lock_guard guard(m_stateLock);
    return m_table.AreManagersBuilt();
}

// Null until the managers are built. The lock covers the lookup alone, not what the caller does
// with the pointer.
CRequestMgr* CMEROComm::GetManager(int slot) const
{
    std::lock_guard guard(m_stateLock);
    return m_table.AreManagersBuilt() ? m_table.GetManager(slot) : nullptr;
}

// item0 counts from zero, and anything at or past the manager's count is refused. The inner block
// ends before the wake, so the woken thread need not wait for a lock still held here.
bool CMEROComm::RequestItem(uint32_t item0, int slot)
{
    {
        std::lock_guard guard(m_stateLock);
        CRequestMgr* m = m_table.AreManagersBuilt() ? ManagerLocked(slot) : nullptr;
        if (!m || item0 >= m->GetCount())
            return false;
        m->MarkItem(item0);
    }
    WakeThread();
    return true;
}

// n is a count, not an index, and is cut to what the manager holds: 300 asked of a manager with
// 128 items marks 128. A manager without items is refused.
bool CMEROComm::RequestItemsUpTo(uint32_t n, int slot)
{
    {
        std::lock_guard guard(m_stateLock);
        CRequestMgr* m = m_table.AreManagersBuilt() ? ManagerLocked(slot) : nullptr;
        if (!m || m->GetCount() == 0)
            return false;
        m->MarkFirst(std::min(n, m->GetCount()));
    }
    WakeThread();
    return true;
}

// The two directions cover different slots: on totals messages and items over the allowed slots up
// to 229, while off clears every manager, allowed or not, including the live slots above. Both
// totals drop to zero even when no managers exist.
void CMEROComm::SetAllRequests(bool on)
{
    std::lock_guard guard(m_stateLock);
    m_itemsTotal = 0;
    m_messagesTotal = 0;
    if (!m_table.AreManagersBuilt())
        return;
    if (on) {
        for (int slot = 0; slot <= kLastBulkSlot; ++slot) {
            CRequestMgr* m = ManagerLocked(slot);
            if (m && IsSlotAllowed(slot)) {
                m_messagesTotal += uint32_t(m->CountByDraining());
                m_itemsTotal += m->GetCount();
            }
        }
    } else {
        for (int slot = 0; slot < kManagerSlots; ++slot)
            if (CRequestMgr* m = ManagerLocked(slot))
                m->ClearAll();
    }
}

// Unlike SetAllRequests this counts all slots without the allowed check and leaves the item total
// alone. Without managers the old message total stays.
void CMEROComm::CountPendingMessages()
{
    std::lock_guard guard(m_stateLock);
    if (!m_table.AreManagersBuilt())
        return;
    uint32_t total = 0;
    for (int slot = 0; slot < kManagerSlots; ++slot)
        if (CRequestMgr* m = ManagerLocked(slot))
            total += uint32_t(m->CountBySnapshot());
    m_messagesTotal = total;
}

// The description is marked too, since it closes each list. Slots in the skip set are left out
// here, though RequestItemAlphas does not consult it.
void CMEROComm::RequestAlphasOfKind(int kind)
{
    std::lock_guard guard(m_stateLock);
    const KindSlots* list = AlphaListOf(kind);
    if (!list || !m_table.AreManagersBuilt())
        return;
    for (int slot : list->alphaSlots) {
        CRequestMgr* m = ManagerLocked(slot);
        if (m && IsSlotAllowed(slot) && !IsInSkipSet(slot))
            m->MarkAll();
    }
}

// item counts from one while managers count from zero, so item 5 marks index 4 in each slot;
// anything below 1 is ignored before the subtraction could wrap.
void CMEROComm::RequestItemAlphas(int kind, int item)
{
    std::lock_guard guard(m_stateLock);
    const KindSlots* list = AlphaListOf(kind);
    if (!list || !m_table.AreManagersBuilt() || item < 1)
        return;
    for (int slot : list->alphaSlots) {
        CRequestMgr* m = ManagerLocked(slot);
        if (m && IsSlotAllowed(slot))
            m->MarkItem(uint32_t(item - 1));
    }
}

// Takes no lock itself though it reads the shared context; RequestItemsOfKind calls it with the
// lock held. kind matters only for the description and alpha types, and an unknown type gives an
// empty list.
std::vector<int> CMEROComm::SlotsOfResourceType(int kind, int resourceType) const
{
    const CIntercom* icom = m_context.intercom;
    // With no intercom this is false, so the full lists are returned.
    const bool virnNo47 = icom && icom->isVirn && !icom->HasCapability(kCapAltAlphasOnVirn);
    switch (resourceType) {
    case 0: {
        std::vector<int> v = {170, 26, 62};
        if (!virnNo47) {
            v.push_back(49);
            v.push_back(50);
        }
        return v;
    }
    case 1: return {171, 75, 76, 77};
    case 2: return {173, 86, 87, 88};
    case 3: return {172, 106, 107};
    case 4: return {178, 116};
    case 5: return {175, 125, 126};
    case 9: return {188, 179};
    case 13: return {177, 149};
    // Asking for everything about IFB special lists marks their own list
    // manager, not the IFB one.
    case 14: return {174, 97};
    case 32: return {151, 153, 152};
    case 33: return {150};
    case 34: return {44};
    case 35: {
        // The limit of 15 keeps both page ranges off their neighbours: they end at most at 25 and
        // 43, below slot 26 of type 0 and slot 44 of type 34. Four pages give 11 to 14 and 29 to
        // 32.
        const int pages = icom ? std::clamp<int>(icom->pagesPerPort, 0, 15) : 0;
        std::vector<int> v;
        if (icom && icom->HasCapability(kCapKeyPages))
            v = Range(11, 10 + pages);
        else
            v = {11};
        for (int s : {1, 0, 27, 28, 51, 52, 57, 56, 58, 54, 55, 53})
            v.push_back(s);
        for (int s : Range(29, 28 + pages))
            v.push_back(s);
        return v;
    }
    case 36: return {154};
    case 38: return {155};
    case 39: return {156};
    // The VOX settings of the ports: enable, threshold and hold time.
    case 40: return {64, 65, 66};
    case 41: return Range(181, 187);
    case 42: return {198};
    case 43: return {59, 60, 61};
    case 45: return {209};
    case 46: return {210};
    case 47: return Range(212, 219);
    case 72: return {211};
    case 74: return Range(220, 227);
    case 75: return {228};
    case 76: return {63};
    case kTypeDescriptions: {
        const KindSlots* l = AlphaListOf(kind);
        return l && l->description >= 0 ? std::vector<int>{l->description} : std::vector<int>{};
    }
    case kTypeAlphas: {
        const KindSlots* l = AlphaListOf(kind);
        // Kinds such as 32 or 55 have only a description, which is not returned as an alpha.
        if (!l || l->codeNineCount == 0)
            return {};
        std::vector<int> v(l->alphaSlots.begin(), l->alphaSlots.begin() + l->codeNineCount);
        // Stopping one short of the end leaves the description out: kind 1 yields 67, 68, 69, then
        // 71, 72, 73, but not 158.
        if (!virnNo47)
            v.insert(v.end(), l->alphaSlots.begin() + l->codeNineCount, l->alphaSlots.end() - 1);
        return v;
    }
    default: return {};
    }
}

void CMEROComm::RequestItemsOfKind(int kind, int resourceType, bool mark, int item)
{
    std::lock_guard guard(m_stateLock);
    if (!m_table.AreManagersBuilt())
        return;
    const std::vector<int> slots = SlotsOfResourceType(kind, resourceType);
    // Raised before the item check, so a call with item 0 still sets the flag while touching no
    // marks.
    if (!slots.empty())
        m_progress = true;
    if (item < 1)
        return;
    for (int slot : slots) {
        CRequestMgr* m = ManagerLocked(slot);
        if (!m || !IsSlotAllowed(slot))
            continue;
        if (mark)
            m->MarkItem(uint32_t(item - 1));
        else
            m->ClearItem(uint32_t(item - 1));
    }
}

// Setting the same kind again keeps the pending status marks. On a change, the marks are cleared
// and the new kind stored under one lock, so no holder of it sees the new kind with the old marks.
void CMEROComm::SetStatusDeviceKind(int kind)
{
    std::lock_guard guard(m_stateLock);
    if (kind == m_context.statusDeviceKind)
        return;
    if (m_table.AreManagersBuilt())
        for (int slot : kStatusSlots)
            if (CRequestMgr* m = ManagerLocked(slot))
                m->ClearAll();
    m_context.statusDeviceKind = kind;
}

// The lock is released around Resume and taken again to delete the managers.
void CMEROComm::ResetRequests()
{
    {
        std::lock_guard guard(m_stateLock);
        m_progress = false;
    }
    Resume();
    std::lock_guard guard(m_stateLock);
    m_table.DeleteRequestManagers();
}

// n counts from one. The test for n below 1 must come first, or n - 1 would wrap to a huge index.
void CMEROComm::QueueOne(int slot, int n)
{
    {
        std::lock_guard guard(m_stateLock);
        CRequestMgr* m = m_table.AreManagersBuilt() ? ManagerLocked(slot) : nullptr;
        if (!m || n < 1 || uint32_t(n - 1) >= m->GetCount())
            return;
        m->MarkItem(uint32_t(n - 1));
    }
    WakeThread();
}

// Each half locks, checks and wakes on its own, so one can be queued when the other slot refuses
// n.
void CMEROComm::QueuePair(int firstSlot, int n)
{
    QueueOne(firstSlot, n);
    QueueOne(firstSlot + 1, n);
}
