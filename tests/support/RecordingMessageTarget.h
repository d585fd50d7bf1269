/*
 * Stands in for a window in tests: posts and sends go into one list in the order they take the
 * lock, with a flag telling the two apart, and nothing is dispatched. Tests compare a copy of that
 * list with the messages they expect.
 */
#pragma once
// A message target that records every posted and sent message, in order.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/MessageTarget.h"

class RecordingMessageTarget : public MessageTarget {
public:
    struct Message {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
        bool sent;
        friend bool operator==(const Message&, const Message&) = default;
    };

    void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        std::lock_guard guard(m_lock);
        m_messages.push_back({msg, wParam, lParam, false});
    }
    intptr_t Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        std::lock_guard guard(m_lock);
        m_messages.push_back({msg, wParam, lParam, true});
        return sendResult;
    }
    // Copies under the lock, so a caller can walk the result while other threads go on posting.
    std::vector<Message> Messages() const
    {
        std::lock_guard guard(m_lock);
        return m_messages;
    }
    void Clear()
    {
        std::lock_guard guard(m_lock);
        m_messages.clear();
    }

    // What Send answers; assigning it takes no lock, so set it before another thread may send.
    intptr_t sendResult = 0;

private:
    mutable std::mutex m_lock; // guards m_messages
    std::vector<Message> m_messages;
};

// How many of the recorded messages, posted or sent, are msg.
inline size_t CountPosted(const RecordingMessageTarget& t, uint32_t msg)
{
    size_t n = 0;
    for (const auto& m : t.Messages())
        n += m.msg == msg;
    return n;
}
