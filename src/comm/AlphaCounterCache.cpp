/*
 * Holds the counters of alpha lists in a map under packed 24-bit keys and queues the same keys for
 * reading again. NextReread turns the front key into a request but does not advance the position,
 * so a second call gives the same request until SetNextItem moves it on. A list finished with
 * SetHeadActive(false) stays at the front until the following NextReread drops it.
 */
#include "comm/AlphaCounterCache.h"

#include "comm/MsgDescriptor.h"
#include "icom/Intercom.h"

namespace {
// The alpha request code and how many alphas one re-read asks for.
constexpr int kAlphaRequestCode = 9;
constexpr int kAlphasPerReread = 24;
// The intercom keeps alphas of several sizes, each set with its own stamp.
constexpr int kCapMultipleAlphaSizes = 57;
} // namespace

bool IsAlphaStampCompared(const CIntercom& icom, int alphaSet)
{
    return icom.HasCapability(kCapMultipleAlphaSizes) || alphaSet == CIntercom::AlphaSizeIndex(icom.GetAlphaSize());
}

uint32_t CAlphaCounterCache::Key(int alphaSet, int matrix, int kind)
{
    // Each part is cut to 8 bits so it cannot spill into its neighbour: set 2, matrix 1, kind 3
    // gives 0x020103.
    return (uint32_t(alphaSet & 0xFF) << 16) | (uint32_t(matrix & 0xFF) << 8) | uint32_t(kind & 0xFF);
}

void CAlphaCounterCache::Clear()
{
    m_counters.clear();
    m_setCounters.clear();
    m_queue.clear();
    m_headActive = false;
    m_nextItem = 0;
}

void CAlphaCounterCache::SetCounter(int alphaSet, int matrix, int kind, uint16_t counter)
{
    m_counters[Key(alphaSet, matrix, kind)] = counter;
}

uint16_t CAlphaCounterCache::GetCounter(int alphaSet, int matrix, int kind) const
{
    const auto it = m_counters.find(Key(alphaSet, matrix, kind));
    // A list without a counter also reads as 0; FindCounter tells the two apart.
    return it == m_counters.end() ? 0 : it->second;
}

bool CAlphaCounterCache::CounterEquals(int alphaSet, int matrix, int kind, uint16_t counter) const
{
    return CounterEqualsKey(Key(alphaSet, matrix, kind), counter);
}

bool CAlphaCounterCache::CounterEqualsKey(uint32_t key, uint16_t counter) const
{
    const auto it = m_counters.find(key & 0xFFFFFF);
    return it != m_counters.end() && it->second == counter;
}

void CAlphaCounterCache::SetSetCounter(uint32_t index, uint16_t value)
{
    if (index >= m_setCounters.size())
        m_setCounters.resize(size_t(index) + 1);
    m_setCounters[index] = value;
}

bool CAlphaCounterCache::SetCounterEquals(uint32_t index, uint16_t value) const
{
    uint16_t held = 0;
    return FindSetCounter(index, held) && held == value;
}

void CAlphaCounterCache::QueueReread(int alphaSet, int matrix, int kind)
{
    QueueRereadKey(Key(alphaSet, matrix, kind));
}

void CAlphaCounterCache::QueueRereadKey(uint32_t key)
{
    // A non-empty queue keeps its flag and position, since they belong to the list in front;
    // resetting them here would start that list over, even a finished one.
    if (m_queue.empty()) {
        m_headActive = true;
        m_nextItem = 0;
    }
    m_queue.push_back(key & 0xFFFFFF);
}

bool CAlphaCounterCache::FindCounter(uint32_t key, uint16_t& counter) const
{
    const auto it = m_counters.find(key & 0xFFFFFF);
    if (it == m_counters.end())
        return false;
    counter = it->second;
    return true;
}

bool CAlphaCounterCache::NextReread(CMsgDescriptor& descriptor)
{
    if (!m_headActive) {
        if (m_queue.empty())
            return false;
        m_queue.pop_front();
        m_nextItem = 0;
        m_headActive = true;
    }
    if (m_queue.empty())
        return false;
    // Items count from 1; 0 marks a list not yet started.
    if (m_nextItem == 0)
        m_nextItem = 1;
    const uint32_t key = m_queue.front();
    descriptor.Reset();
    descriptor.code = kAlphaRequestCode;
    descriptor.param1 = int32_t((key >> 8) & 0xFF);
    descriptor.param2 = int32_t(key & 0xFF);
    descriptor.param3 = m_nextItem;
    // The set sits in bits 12 to 15, above the count: set 2 gives 8192 + 24 = 8216.
    descriptor.param4 = int32_t((((key >> 16) & 15) << 12) | kAlphasPerReread);
    return true;
}
