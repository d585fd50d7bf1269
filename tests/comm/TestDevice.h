#pragma once
// The base device link as the comm tests drive it: a queue of data requests,
// the link driver's code 4 step (so that a transfer runs through), the pairs
// the window thread took, and access to the state for table tests.

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <functional>
#include <thread>

#include "FakeFrame.h"
#include "RecordingMessageTarget.h"
#include "comm/DEVICEComm.h"

// Waits (generously) until pred holds.
inline bool WaitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline CMessage Framed(int code, std::vector<uint8_t> data = {})
{
    CMessage m;
    m.code = code;
    m.SetData(data);
    return m;
}

// A generator of n numbered messages (code 100 + i).
class CountingGenerator : public CSendAll {
public:
    explicit CountingGenerator(int n) : m_total(n) {}
    void Reset() override { m_next = 0; }
    bool GetNextMessage(CMessage& message) override
    {
        if (m_next >= m_total)
            return false;
        message = Framed(100 + m_next++);
        return true;
    }

private:
    int m_total;
    int m_next = 99; // Reset must run before the first message
};

// A callback with a script of answers (0 once the script is used up).
class ScriptedCallback : public CCallback {
public:
    using CCallback::OnEvent;
    int OnEvent(CDCErrorInfo& info) override
    {
        results.push_back(info.result);
        return Next();
    }
    int OnEvent(CDualMessage& pair) override
    {
        replies.push_back(pair.reply);
        return Next();
    }
    std::deque<int> answers;
    std::vector<int> results;
    std::vector<CMessage> replies;

private:
    int Next()
    {
        if (answers.empty())
            return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

class TestDevice : public CDEVICEComm {
public:
    ~TestDevice() override { Close(); }

    // Runs the worker over a fake frame that the returned wire records.
    std::shared_ptr<FakeWire> Start(MessageTarget* owner, int state, CommTimings timings = Fast(),
                                    CCallback* writeError = nullptr, CCallback* readError = nullptr,
                                    CCallback* reply = nullptr)
    {
        auto wire = std::make_shared<FakeWire>();
        wire->readWait = std::chrono::milliseconds(20);
        StartOn(std::make_unique<FakeFrame>(wire), owner, state, timings, writeError, readError, reply);
        return wire;
    }
    // Runs the worker over any frame (a real link), in the given state.
    void StartOn(std::unique_ptr<CMsgFrame> frame, MessageTarget* owner, int state, CommTimings timings = Fast(),
                 CCallback* writeError = nullptr, CCallback* readError = nullptr, CCallback* reply = nullptr)
    {
        Close();
        SetTimings(timings);
        CreateWorker(std::move(frame), owner, state);
        m_worker->SetCallbacks(writeError ? writeError : &m_error, readError ? readError : &m_error, reply, nullptr);
        StartWorker();
    }
    static CommTimings Fast()
    {
        CommTimings t;
        t.period = std::chrono::seconds(10); // nothing happens by the period unless a test asks for it
        t.afterFinishStatus = std::chrono::milliseconds(1);
        return t;
    }

    void AddDataRequest(const CMessage& m)
    {
        {
            std::lock_guard guard(m_stateLock);
            m_data.push_back(m);
        }
        WakeWorker();
    }
    void Force(int state, bool transfer = false)
    {
        std::lock_guard guard(m_stateLock);
        m_state = state;
        m_transfer = transfer;
    }
    bool Transfer() const
    {
        std::lock_guard guard(m_stateLock);
        return m_transfer;
    }
    void SetOwnerOnly(MessageTarget* owner) { m_owner = owner; }
    void Poke() { WakeWorker(); }
    int ErrorCallback(int result)
    {
        CDCErrorInfo info;
        info.result = result;
        return m_error.OnEvent(info);
    }
    int Retries() const
    {
        std::lock_guard guard(m_stateLock);
        return m_error.retries;
    }

    bool NextDataRequest(CMessage& m) override
    {
        if (m_data.empty())
            return false;
        m = m_data.front();
        m_data.pop_front();
        return true;
    }
    int NextControlMessage(CMessage& m) override
    {
        if (sendOpen && m_state == kStateControlGranted) {
            m_state = kStateAwaitOpen;
            m = Framed(TransferCode::kOpen);
            return kNextFramed;
        }
        return CDEVICEComm::NextControlMessage(m);
    }
    void OnMessageReceived(CDualMessage& pair) override
    {
        if (!queueReplies) {
            ++m_dropped;
            return;
        }
        CDEVICEComm::OnMessageReceived(pair);
    }
    void OnPairTaken(const CDualMessage& pair) override { taken.push_back(pair); }

    bool sendOpen = true;
    std::atomic<bool> queueReplies{true};
    std::vector<CDualMessage> taken;

private:
    std::deque<CMessage> m_data; // guarded by m_stateLock
    std::atomic<int> m_dropped{0};
};

