/*
 * Tracks which items still have to be asked for and hands them out as message descriptors. Marking
 * sets bits in m_bits; a NextRequestLocked override picks from them, fills a descriptor and clears
 * what it covered, so repeated calls drain a manager until it answers false. GetNextRequest and
 * the marking calls take m_lock, while methods ending in Locked expect it to be held already.
 * Items count from 0 in the bits and from 1 in descriptors. The classes in the second half also
 * read the shared RequestContext, for the device kind, the matrix or the open document.
 */
#include "comm/RequestMgr.h"

#include <algorithm>

#include "comm/MsgCatalogue.h"
#include "comm/RequestContext.h"
#include "comm/RequestMgrTable.h"
#include "diagnostics/MemoryDump.h"
#include "model/MEROeditDoc.h"
#include "icom/Intercom.h"

namespace {

// Capability bits the request classes look at.
constexpr int kCapFrameStatus = 0;
constexpr int kCapPageKeyAssignments = 35;
constexpr int kCapKLBSystem = 46;
constexpr int kCapAlphaSizeConfiguration = 53;
constexpr int kCapMultipleAlphaSizes = 57;
constexpr int kCapDalvex = 65;
constexpr int kCapSlaveRWSS = 70;
constexpr int kCapKeyLabels = 77;

// Alpha requests carry up to 24 alphas, description requests up to 10.
constexpr uint32_t kAlphasPerRequest = 24;
// Both limits are the most one message asks for; CMDRAlpha chooses between them by its message
// code.
constexpr uint32_t kDescriptionsPerRequest = 10;
// The key assignment request without pages asks for pages 0 to 3.
constexpr int kFixedKeyAssignmentPages = 4;

// A live status entry with this bit belongs to a device that is there.
constexpr uint8_t kDevicePresent = 0x80;

} // namespace

// ---------------------------------------------------------------- CRequestMgr

CRequestMgr::CRequestMgr(uint32_t count) : m_count(count), m_low(count), m_high(count), m_bits(int(count)) {}

// The overrides fill the descriptor only when they answer true, so on false it is as the caller
// passed it.
bool CRequestMgr::GetNextRequest(CMsgDescriptor& descriptor)
{
    std::lock_guard lock(m_lock);
    return NextRequestLocked(descriptor);
}

int CRequestMgr::MessagesStillNeeded()
{
    std::lock_guard lock(m_lock);
    return MessagesStillNeededLocked();
}

int CRequestMgr::CountByDraining()
{
    std::lock_guard lock(m_lock);
    return CountByDrainingLocked();
}

int CRequestMgr::CountBySnapshot()
{
    std::lock_guard lock(m_lock);
    return CountBySnapshotLocked();
}

// Counts the messages of a full refresh by really producing them. The marks held before are lost:
// everything is pending afterwards. The lock is held throughout, so another thread cannot see or
// mark the half-drained set.
int CRequestMgr::CountByDrainingLocked()
{
    MarkAllLocked();
    int messages = 0;
    for (;;) {
        CMsgDescriptor dropped; // never built; frees a member set with itself
        if (!NextRequestLocked(dropped))
            break;
        ++messages;
    }
    MarkAllLocked();
    return messages;
}

// Counts the messages for the marks as they stand, without losing them. It runs the real request
// logic, so capabilities and absent devices are taken into account.
int CRequestMgr::CountBySnapshotLocked()
{
    const CBitArray bits = m_bits;
    const uint32_t low = m_low, high = m_high, pending = m_pending;
    int messages = 0;
    for (;;) {
        CMsgDescriptor dropped;
        if (!NextRequestLocked(dropped))
            break;
        ++messages;
    }
    // The four fields describe one set and have to be put back together.
    m_bits = bits;
    m_low = low;
    m_high = high;
    m_pending = pending;
    return messages;
}

void CRequestMgr::MarkItem(uint32_t item)
{
    std::lock_guard lock(m_lock);
    MarkItemLocked(item);
}

void CRequestMgr::MarkItemLocked(uint32_t item)
{
    // An item already marked is skipped so that m_pending counts it once.
    if (item >= m_count || m_bits.GetAt(int(item)))
        return;
    m_bits.SetAt(int(item), true);
    ++m_pending;
    m_low = std::min(m_low, item);
    m_high = std::max(m_high, item);
}

void CRequestMgr::MarkFirst(uint32_t n)
{
    std::lock_guard lock(m_lock);
    if (m_count == 0 || n == 0)
        return;
    // Limited to the manager's size: asking for 50 of 20 items marks all 20.
    const uint32_t marked = std::min(n, m_count);
    m_low = 0;
    m_high = std::max(m_high, marked - 1);
    m_bits.SetRange(0, int(marked), true);
    // Some of the first items may have been marked before, so the bits are counted again instead
    // of adding to m_pending.
    m_pending = uint32_t(m_bits.GetCount());
}

void CRequestMgr::MarkAll()
{
    std::lock_guard lock(m_lock);
    MarkAllLocked();
}

void CRequestMgr::MarkAllLocked()
{
    // An empty manager has nothing to mark; its marks stay at the count.
    if (m_count == 0)
        return;
    m_low = 0;
    // The count is unsigned and would wrap here if it were 0, which is why the empty case leaves
    // first.
    m_high = m_count - 1;
    m_pending = m_count;
    m_bits.SetAll(true);
}

void CRequestMgr::ClearItem(uint32_t item)
{
    std::lock_guard lock(m_lock);
    ClearItemLocked(item);
}

void CRequestMgr::ClearItemLocked(uint32_t item)
{
    // Clearing an unmarked item must not lower m_pending a second time.
    if (item >= m_count || !m_bits.GetAt(int(item)))
        return;
    m_bits.SetAt(int(item), false);
    --m_pending;
    // Comes after the bit and the count are updated, because it reads both.
    RecomputeMarks(item, item);
}

void CRequestMgr::ClearRange(uint32_t n, uint32_t first)
{
    std::lock_guard lock(m_lock);
    ClearRangeLocked(n, first);
}

void CRequestMgr::ClearRangeLocked(uint32_t n, uint32_t first)
{
    if (first >= m_count || n == 0)
        return;
    // Limiting n to what is left also keeps the sum from overflowing. With 100 items, a run of 24
    // from 90 ends at 100.
    const uint32_t end = first + std::min(n, m_count - first);
    m_bits.SetRange(int(first), int(end - first), false);
    // The run may include items that were not marked, so its length cannot simply be subtracted.
    m_pending = uint32_t(m_bits.GetCount());
    RecomputeMarks(first, end - 1);
}

// Expects the bits and m_pending to be up to date already. An empty set puts the marks at m_count,
// one past the last item.
void CRequestMgr::RecomputeMarks(uint32_t firstCleared, uint32_t lastCleared)
{
    if (m_pending == 0) {
        m_low = m_count;
        m_high = m_count;
        return;
    }
    // The bits are searched only if the cleared run could have included the lowest mark. Clearing
    // items above it leaves it valid.
    if (firstCleared <= m_low)
        m_low = uint32_t(m_bits.FindNextSet(0));
    if (lastCleared >= m_high)
        m_high = uint32_t(m_bits.FindLastSet());
}

void CRequestMgr::ClearAll()
{
    std::lock_guard lock(m_lock);
    ClearAllLocked();
}

void CRequestMgr::ClearAllLocked()
{
    m_low = m_count;
    m_high = m_count;
    m_pending = 0;
    m_bits.SetAll(false);
}

bool CRequestMgr::IsPending(uint32_t item) const
{
    std::lock_guard lock(m_lock);
    return item < m_count && m_bits.GetAt(int(item));
}

uint32_t CRequestMgr::GetPendingCount() const
{
    std::lock_guard lock(m_lock);
    return m_pending;
}

uint32_t CRequestMgr::GetLowMark() const
{
    std::lock_guard lock(m_lock);
    return m_low;
}

uint32_t CRequestMgr::GetHighMark() const
{
    std::lock_guard lock(m_lock);
    return m_high;
}

// The length of a run of up to k items, cut at the end of the manager: with 100 items, 24 from 96
// gives 4. A k of 0 counts as 1, so a request always covers at least one item. Whether the items
// are marked is not looked at.
uint32_t CRequestMgr::RunFrom(uint32_t first, uint32_t k) const
{
    if (first >= m_count)
        return 0;
    return std::min(m_count - first, std::max<uint32_t>(k, 1));
}

// Rounds up: with 100 items, the low mark at 10 and chunks of 24, the remaining 90 items take 4
// messages. Gaps between marks are counted as if they were pending, so for scattered marks this is
// an upper limit.
int CRequestMgr::ChunksToEnd(uint32_t chunk) const
{
    if (m_pending == 0 || m_low >= m_count)
        return 0;
    const uint32_t k = std::max<uint32_t>(chunk, 1);
    return int((m_count - m_low + k - 1) / k);
}

// ----------------------------------------------------------- CQueryRequestMgr

CQueryRequestMgr::CQueryRequestMgr() : CRequestMgr(uint32_t(kControlSlots)) {}

uint32_t CQueryRequestMgr::GetCursor() const
{
    std::lock_guard lock(m_lock);
    return m_cursor;
}

// Serves the control slots in turn, so a slot that is marked again and again cannot hold up the
// others. With the cursor at 5 and slots 3 and 9 pending, 9 goes first and then 3.
bool CQueryRequestMgr::NextRequestLocked(CMsgDescriptor& descriptor)
{
    while (AnyPending()) {
        // The slots after the cursor first, wrapping round, the cursor's own last.
        uint32_t slot = m_cursor;
        for (uint32_t step = 1; step <= m_count; ++step) {
            // The last step, m_count, leads back to the cursor itself.
            const uint32_t candidate = (m_cursor + step) % m_count;
            if (m_bits.GetAt(int(candidate))) {
                slot = candidate;
                break;
            }
        }
        // The cursor moves even if the slot turns out to carry no request, and the search goes on
        // from there.
        m_cursor = slot;
        ClearItemLocked(slot);
        // A slot that carries no request has nothing to send; its mark goes.
        const int code = ControlSlotCode(int(slot));
        if (code == 0)
            continue;
        // Only the code is handed over. The slot's argument stays in ControlData, where the
        // request builder looks it up.
        descriptor = CMsgDescriptor(code, 0);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- data kinds

bool CMDRNA_AlphaCounterReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    // A single mark is enough to ask for the counters of all items in one message.
    descriptor = CMsgDescriptor(MsgCode::QueryAlphaCounter, m_alphaSet, 1, int32_t(m_count));
    ClearAllLocked();
    return true;
}

// Asks for a run that starts at the lowest mark. With 100 alphas pending the requests start at 1,
// 25, 49, 73 and 97, and the last asks for 4.
bool CMDRAlpha::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    uint32_t k = kAlphasPerRequest;
    int size = 0;
    if (m_code == MsgCode::QueryDescriptions) {
        k = kDescriptionsPerRequest;
    } else if (m_icom.HasCapability(kCapAlphaSizeConfiguration)) {
        // A size chosen for this manager wins. Only 0 falls back to the intercom's own alpha size,
        // and only if it supports several; otherwise 0 is sent.
        size = m_sizeSelector;
        if (size == 0 && m_icom.HasCapability(kCapMultipleAlphaSizes))
            size = CIntercom::AlphaSizeIndex(m_icom.GetAlphaSize());
    }
    const uint32_t n = RunFrom(first, k);
    // The size index sits above the 12 bits of the count: index 2 and 24 alphas make 0x2018.
    descriptor = CMsgDescriptor(m_code, 0, m_itemKind, int32_t(first + 1), int32_t((uint32_t(size) << 12) | n));
    // Clears the whole run, marked or not, since the message asks for all of it.
    ClearRangeLocked(n, first);
    return true;
}

bool CMDRNA_SingleItem::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    descriptor = CMsgDescriptor(m_code, int32_t(first + 1), 1);
    ClearItemLocked(first);
    return true;
}

bool CMDRNA_AllItems::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    // Whatever is marked, the message covers every item, so all marks go with it.
    descriptor = CMsgDescriptor(m_code, 1, int32_t(m_count));
    ClearAllLocked();
    return true;
}

bool CMDRNA_KeyAssn::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    // Page requests need both the capability and a page that exists. Failing that, only the
    // manager of page 0 asks, in the older form that covers four pages at once.
    if (m_icom.HasCapability(kCapPageKeyAssignments) && m_pageIndex < int(m_icom.pagesPerPort)) {
        descriptor = CMsgDescriptor(MsgCode::QueryPageKeyAssignments, int32_t(first + 1), m_pageIndex, 0, m_icom.keysPerPage);
    } else if (m_pageIndex == 0) {
        // Without pages the intercom answers for the first four setup pages at once.
        descriptor = CMsgDescriptor(MsgCode::QueryKeyAssignments, int32_t(first + 1), 0, kFixedKeyAssignmentPages);
    } else {
        // The marks must go, or this manager would stay pending with nothing it can ask.
        ClearAllLocked();
        return false;
    }
    ClearItemLocked(first);
    return true;
}

bool CMDRNA_KeyLabel::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    // Without key labels, or for a page the ports do not have, there is no request to make and the
    // marks are dropped.
    if (!m_icom.HasCapability(kCapKeyLabels) || m_pageIndex >= int(m_icom.pagesPerPort)) {
        ClearAllLocked();
        return false;
    }
    const uint32_t first = m_low;
    descriptor = CMsgDescriptor(m_code, int32_t(first + 1), m_pageIndex, 0, m_icom.keysPerPage);
    ClearItemLocked(first);
    return true;
}

bool CMDRNA_KpReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    // A lone item is asked for by itself instead of with a whole chunk. With chunks of 16 and only
    // item 7 pending the count is 1; with 7 and 9 pending one run of 16 from 7 covers both.
    if (m_pending == 1) {
        descriptor = CMsgDescriptor(m_code, int32_t(first + 1), 1);
        ClearItemLocked(first);
        return true;
    }
    const uint32_t n = RunFrom(first, m_chunk);
    descriptor = CMsgDescriptor(m_code, int32_t(first + 1), int32_t(n));
    ClearRangeLocked(n, first);
    return true;
}

bool CMDRNA_XptReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    // One message for each marked item, covering its whole row from 1 to m_count.
    descriptor = CMsgDescriptor(m_code, int32_t(first + 1), 1, int32_t(m_count));
    ClearItemLocked(first);
    return true;
}

bool CMDRNA_OneItem::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    descriptor = CMsgDescriptor(m_code, int32_t(first + 1), 1, m_fixed);
    ClearItemLocked(first);
    return true;
}

bool CMDRNA_ItemRange::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    const uint32_t n = RunFrom(first, m_chunk);
    // m_third and m_fourth go along unchanged with each run of the range.
    descriptor = CMsgDescriptor(m_code, int32_t(first + 1), int32_t(n), m_third, m_fourth);
    ClearRangeLocked(n, first);
    return true;
}

bool CMDRNA_FUNCRESReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    const uint32_t n = RunFrom(first, kChunk);
    descriptor = CMsgDescriptor(m_code, m_itemKind, int32_t(first + 1), int32_t(n));
    ClearRangeLocked(n, first);
    return true;
}

bool CMDRNA_VolReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    descriptor = CMsgDescriptor(m_code, int32_t(first + 1), m_second, 1, m_fourth);
    ClearItemLocked(first);
    return true;
}

bool CMDRNA_DMTSetupReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    descriptor = CMsgDescriptor(m_code, 1, int32_t(m_count), m_third);
    ClearItemLocked(m_low);
    return true;
}

// Never has a message to send; it drops its marks so that it does not stay pending.
bool CMDRNA_Misc::NextRequestLocked(CMsgDescriptor&)
{
    ClearAllLocked();
    return false;
}

// ------------------------------------------------- managers using the context

int32_t CMDRNA_ParamReq::MatrixItem(uint32_t item1) const
{
    // The matrix goes above the 12 bits of the item: matrix 2 and item 5 give 0x2005, and Less1 in
    // the builder makes that 0x2004. Matrix 0 leaves the item as it is. Items must stay below 4096
    // or they run into the matrix.
    return int32_t((uint32_t(m_context.statusMatrix) << 12) | item1);
}

const CIntercom& CMDRNA_ParamIcomReq::Icom() const
{
    return *m_context.intercom;
}

// How many devices of the status kind there are to ask about. Kind 0 uses the number of frames if
// either capability is there. The result can be smaller than the manager's own item count, so
// callers limit their runs by it.
uint32_t CMDRNA_ParamIcomReq::CommStatusLimit() const
{
    const CIntercom& icom = Icom();
    if (m_context.statusDeviceKind == 0 && (icom.HasCapability(kCapDalvex) || icom.HasCapability(kCapSlaveRWSS)))
        return icom.numFrames;
    return icom.GetCountOf(m_context.statusDeviceKind);
}

bool CMDRNA_KpClrReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    descriptor = CMsgDescriptor(m_code, m_clearType, MatrixItem(1), int32_t(m_count));
    // The marks are copied before ClearAllLocked empties them; the other way round the message
    // would clear no ports. The descriptor owns the copy until the builder takes it.
    descriptor.memberSet = std::make_unique<CBitArray>(m_bits);
    ClearAllLocked();
    return true;
}

bool CMDRNA_KpParamReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    // Every port's parameter of the type in one request, addressed like the
    // port status clears of the same ports (a table selector, the first port
    // with the status matrix, the count).
    if (!AnyPending())
        return false;
    descriptor = CMsgDescriptor(m_code, m_paramType, MatrixItem(1), int32_t(m_count));
    ClearAllLocked();
    return true;
}

bool CMDRNA_DevMemReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const CIntercom& icom = *m_context.intercom;
    // DALVEX I/O cards are addressed in 32-bit words, except LUMO cards.
    int cardType = -1;
    if (const CMEROeditDoc* doc = m_context.document) {
        // Cards count from 0 in the context and from 1 in the table. The sum is made in 64 bits
        // because the largest 32-bit card number would otherwise wrap to entry 0.
        const uint64_t entry = uint64_t(m_context.memoryCard) + 1;
        if (entry < doc->m_cardTable.size())
            cardType = doc->m_cardTable[size_t(entry)].cardType;
    }
    const int unit = MemoryAddressUnit(icom.isDalvex != 0, uint32_t(m_context.statusDeviceKind), cardType);
    // Turns the view's address into the device's addressing unit: with a unit of 4, 0x100 becomes
    // 0x40. The length is passed on as it was set.
    const uint32_t address = m_context.memoryAddress / uint32_t(unit);
    descriptor = CMsgDescriptor(m_code, m_context.statusDeviceKind, int32_t(m_context.memoryCard), int32_t(address),
                                int32_t(m_context.memoryLength));
    ClearAllLocked();
    return true;
}

bool CMDRNA_RealTimeTrimReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    const CMEROeditDoc* doc = m_context.document;
    // Without a document there are no values to send, and the marks are dropped so they do not
    // wait for one.
    if (!doc) {
        ClearAllLocked();
        return false;
    }
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    const int port = int(first + 1);
    // The trims are read when the message is made, not when the port was marked. Several changes
    // before that lead to one message with the latest values.
    descriptor = CMsgDescriptor(m_code, port, doc->GetTrimIn(port), doc->GetTrimOut(port));
    ClearItemLocked(first);
    return true;
}

bool CMDRNA_RealTimeVoxReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    const CMEROeditDoc* doc = m_context.document;
    if (!doc) {
        ClearAllLocked();
        return false;
    }
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    const int port = int(first + 1);
    // As with the trims, the values are those the document holds at this moment.
    descriptor = CMsgDescriptor(m_code, port, doc->GetVoxEnabled(port), doc->GetVoxThreshold(port),
                                doc->GetVoxHoldTime(port));
    ClearItemLocked(first);
    return true;
}

namespace {

// Whether the device of a live status entry is there. The document's table
// holds only the local intercom's devices: for another matrix it cannot tell,
// so every pending device of that matrix is asked for.
bool IsDevicePresent(const CMEROeditDoc& doc, int32_t statusMatrix, uint32_t entry)
{
    if (statusMatrix != 0)
        return true;
    if (entry >= uint32_t(doc.m_liveStatusCount) || !doc.m_liveStatus)
        return false;
    LiveStatusEntry& e = doc.m_liveStatus[entry];
    // The entry's lock is taken while the manager's m_lock is held. Code that holds an entry's
    // lock must therefore not call into a manager, or the two threads could block each other.
    std::lock_guard lock(e.lock);
    return (e.status & kDevicePresent) != 0;
}

} // namespace

bool CMDRNA_MachVerReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    const CMEROeditDoc* doc = m_context.document;
    if (!doc) {
        ClearAllLocked();
        return false;
    }
    // Absent devices are passed over without a message, so the answer can be false although items
    // were pending. Each mark is cleared before the test, which keeps the loop moving.
    while (AnyPending()) {
        const uint32_t first = m_low;
        ClearItemLocked(first);
        if (IsDevicePresent(*doc, m_context.statusMatrix, first + 1)) {
            descriptor = CMsgDescriptor(m_code, m_context.statusDeviceKind, MatrixItem(first + 1));
            return true;
        }
    }
    return false;
}

bool CMDRNA_KLReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    const CMEROeditDoc* doc = m_context.document;
    if (!doc) {
        ClearAllLocked();
        return false;
    }
    // The same walk as in CMDRNA_MachVerReq, but the descriptor carries only the item number,
    // without device kind or matrix.
    while (AnyPending()) {
        const uint32_t first = m_low;
        ClearItemLocked(first);
        if (IsDevicePresent(*doc, m_context.statusMatrix, first + 1)) {
            descriptor = CMsgDescriptor(m_code, int32_t(first + 1));
            return true;
        }
    }
    return false;
}

bool CMDRNA_MachStatReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const CIntercom& icom = Icom();
    const int32_t kind = m_context.statusDeviceKind;
    int32_t item = MatrixItem(1);
    int32_t count = icom.GetCountOf(kind);
    // For the frames themselves, the capabilities can call for a request over all numFrames
    // frames, and the item then carries no matrix. In the other cases the matrix is included and
    // the count is that of the device kind.
    if (kind == 0 && icom.HasCapability(kCapFrameStatus) &&
        (!icom.HasCapability(kCapKLBSystem) || icom.HasCapability(kCapSlaveRWSS))) {
        item = 1;
        count = icom.numFrames;
    }
    descriptor = CMsgDescriptor(m_code, kind, item, count);
    ClearAllLocked();
    return true;
}

bool CMDRNA_CommStatReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    const uint32_t first = m_low;
    const uint32_t limit = CommStatusLimit();
    if (limit <= first) {
        // The device kind has no device from here on: nothing to ask, and
        // the marks must go or the same empty request would repeat forever.
        ClearAllLocked();
        return false;
    }
    // Limited by the devices that exist, not by the manager's size: with a limit of 40 and a first
    // item of 32, at most 8 are asked for.
    const uint32_t n = std::min(limit - first, kChunk);
    descriptor = CMsgDescriptor(m_code, m_context.statusDeviceKind, MatrixItem(first + 1), int32_t(n));
    ClearRangeLocked(n, first);
    return true;
}

bool CMDRNA_CommClrReq::NextRequestLocked(CMsgDescriptor& descriptor)
{
    if (!AnyPending())
        return false;
    // One message clears the errors of every device up to the limit, whichever of them were
    // marked.
    descriptor = CMsgDescriptor(m_code, m_context.statusDeviceKind, MatrixItem(1), int32_t(CommStatusLimit()));
    ClearAllLocked();
    return true;
}
