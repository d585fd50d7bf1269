#pragma once
// The change counters of the intercom's alpha lists. The link driver keeps
// two: the counters as this program last read the lists (held, which also
// queues the lists to read again) and the counters the intercom last
// reported (latest). A list whose two counters differ is read again, so
// only lists that changed in the intercom cost messages.
//
// No lock of its own: the reply handling writes it on the window thread and
// the scheduler reads it on the worker under the link state lock while the
// window thread has no reply left to handle.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class CIntercom;
class CMsgDescriptor;

// Whether a hello's stamp of alpha set 1..3 is compared with the counters
// held: every set's when the intercom keeps alphas of several sizes, else
// only the set of the alpha size in use.
bool IsAlphaStampCompared(const CIntercom& icom, int alphaSet);

class CAlphaCounterCache {
public:
    // Key of one list: (alpha set << 16) | (matrix << 8) | item kind.
    static uint32_t Key(int alphaSet, int matrix, int kind);

    void Clear();
    void SetCounter(int alphaSet, int matrix, int kind, uint16_t counter);
    uint16_t GetCounter(int alphaSet, int matrix, int kind) const;
    // False when the cache has no counter for the list.
    bool CounterEquals(int alphaSet, int matrix, int kind, uint16_t counter) const;
    bool CounterEqualsKey(uint32_t key, uint16_t counter) const;
    bool FindCounter(uint32_t key, uint16_t& counter) const;
    void SetCounterByKey(uint32_t key, uint16_t counter) { m_counters[key & 0xFFFFFF] = counter; }
    // False (value untouched) when the counter of index was never set.
    bool FindSetCounter(uint32_t index, uint16_t& value) const
    {
        if (index >= m_setCounters.size() || !m_setCounters[index])
            return false;
        value = *m_setCounters[index];
        return true;
    }
    void SetSetCounter(uint32_t index, uint16_t value);
    // False when the counter of index was never set.
    bool SetCounterEquals(uint32_t index, uint16_t value) const;

    // Appends the list to the re-read queue (again when already queued); the
    // caller wakes the worker.
    void QueueReread(int alphaSet, int matrix, int kind);
    void QueueRereadKey(uint32_t key);
    // The next alpha read of the head list (code 9, 24 alphas from the next
    // item); drops a finished head first.
    bool NextReread(CMsgDescriptor& descriptor);

    // The reply handling moves through the head list with these.
    bool IsHeadActive() const { return m_headActive; }
    void SetHeadActive(bool active) { m_headActive = active; }
    int32_t GetNextItem() const { return m_nextItem; }
    void SetNextItem(int32_t item) { m_nextItem = item; }
    size_t QueuedCount() const { return m_queue.size(); }
    // A queued list has alphas left to read: the head list is being read,
    // or another list waits behind a finished one.
    bool HasRereadWork() const { return !m_queue.empty() && (m_headActive || m_queue.size() > 1); }
    // The list at the head of the queue; false when the queue is empty.
    bool HeadKey(uint32_t& key) const
    {
        if (m_queue.empty())
            return false;
        key = m_queue.front();
        return true;
    }
    bool IsEmpty() const { return m_counters.empty() && m_setCounters.empty() && m_queue.empty(); }

private:
    std::map<uint32_t, uint16_t> m_counters;
    // Growing for a higher index sets none of the lower ones.
    std::vector<std::optional<uint16_t>> m_setCounters;
    std::deque<uint32_t> m_queue;
    bool m_headActive = true;
    int32_t m_nextItem = 0;
};
