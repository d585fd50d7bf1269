#pragma once
// A frame without a line for the worker tests: every write is logged in a
// wire record the test keeps (it outlives the frame, which the link drops on
// close) and answered by a responder with any number of read outcomes.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "comm/MsgFrame.h"

struct FakeWire {
    struct Sent {
        CMessage message;
        bool raw;
    };
    struct Outcome {
        int result;
        CMessage reply;
    };
    using Responder = std::function<std::vector<Outcome>(const CMessage& sent, bool raw)>;

    // The intercom as the base expects it: a raw byte answered with code 1
    // (number 0), a framed message answered with its own code and number.
    static std::vector<Outcome> Echo(const CMessage& sent, bool raw)
    {
        CMessage reply;
        reply.code = raw ? 1 : sent.code;
        reply.number = raw ? 0 : sent.number;
        return {{LINK_OK, reply}};
    }

    mutable std::mutex lock; // guards everything below
    std::condition_variable changed;
    std::vector<Sent> sent;
    std::deque<Outcome> pending;
    Responder responder = Echo;
    int writeFailures = 0; // the next writes fail with LINK_IO
    std::chrono::milliseconds readWait{200};

    std::vector<Sent> Log() const
    {
        std::lock_guard guard(lock);
        return sent;
    }
    size_t SentCount() const
    {
        std::lock_guard guard(lock);
        return sent.size();
    }
    // Waits (generously) until pred holds over the sent log.
    bool WaitFor(const std::function<bool(const std::vector<Sent>&)>& pred,
                 std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, limit, [&] { return pred(sent); });
    }
};

class FakeFrame : public CMsgFrame {
public:
    explicit FakeFrame(std::shared_ptr<FakeWire> wire)
        : CMsgFrame(std::make_unique<CComm>(nullptr)), m_wire(std::move(wire))
    {
    }

    int Read(CMessage& message) override
    {
        std::unique_lock guard(m_wire->lock);
        if (!m_wire->changed.wait_for(guard, m_wire->readWait, [this] { return !m_wire->pending.empty(); }))
            return LINK_TIMEOUT;
        FakeWire::Outcome o = m_wire->pending.front();
        m_wire->pending.pop_front();
        if (o.result == LINK_OK)
            message = o.reply;
        return o.result;
    }
    int Write(const CMessage& message) override { return Put(message, false); }
    int WriteRaw(const CMessage& message) override { return Put(message, true); }
    int MaxNumber() const override { return Frame::kMaxNumber; }

private:
    int Put(const CMessage& message, bool raw)
    {
        bool failed = false;
        {
            std::lock_guard guard(m_wire->lock);
            m_wire->sent.push_back({message, raw});
            failed = m_wire->writeFailures > 0;
            if (failed) {
                --m_wire->writeFailures;
            } else {
                m_wire->pending.clear(); // a late reply is not the answer to this one
                for (auto& o : m_wire->responder(message, raw))
                    m_wire->pending.push_back(o);
            }
        }
        m_wire->changed.notify_all();
        return failed ? LINK_IO : LINK_OK;
    }

    std::shared_ptr<FakeWire> m_wire;
};
