#pragma once
// The device-link base and its worker thread. Every exchange with the intercom
// is one request and one reply: the worker asks its owner for the next
// message, frames and writes it, reads and checks the reply, retries through
// its callbacks and hands the pair back to the owner, which queues it for the
// window thread. CDEVICEComm also runs the bulk-transfer states: exclusive
// control, streaming the generator's messages, commit and release.
//
// Lock order (never the other way round; no lock is re-entrant):
//   1. the worker's exchange lock (taken only by the worker, per exchange)
//   2. the worker's state lock
//   3. the link state lock of CDEVICEComm
//   4. the outgoing-queue lock or the received-queue lock
// Leaves, taken with nothing further inside them: the worker's event lock,
// the worker's sniffer lock, the window-question lock.
// Window-thread operations that wake the worker release the link state lock
// first. No lock is held while the window thread shows a message box: where
// the worker must send nothing until a box is dismissed, the window thread
// holds the worker (HoldExchanges); where the worker needs the window thread's
// answer, it posts and waits (AskOwnerWindow), and closing the link ends that
// wait.

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "comm/Message.h"
#include "comm/MsgFrame.h"
#include "comm/SendAll.h"

class MessageTarget;
class CDEVICEComm;

// Link states. The base runs 0, 1, 2, 6, 7 and the transfer states; the link
// driver adds the network link-id exchange (3 to 5) and the code 4 step.
enum LinkState : int {
    kStateNotConnected = 0,
    kStateConnect = 1,
    kStateAwaitConnect = 2,
    kStateAskLinkId = 3,
    kStateAwaitLinkId = 4,
    kStateStandby = 5,
    kStateOnline = 6,
    kStateDisconnect = 7,
    kStateTransferBegun = 8,
    kStateAwaitControl = 9,
    kStateControlGranted = 10,
    kStateAwaitOpen = 11,
    kStatePulling = 12,
    kStateSending = 13,
    kStateAllSent = 14,
    kStateClosing = 15,
    kStateAwaitFinish = 16,
    kStateRelease = 17,
    kStateAwaitRelease = 18,
};

// Message codes of the transfer that the base itself sends or acts on.
namespace TransferCode {
constexpr int kHello = 1;
constexpr int kCommit = 3;
constexpr int kOpen = 4;
constexpr int kTakeControl = 46;
constexpr int kReleaseControl = 47;
constexpr int kFinishStatus = 56;
} // namespace TransferCode

// Results of NextMessage as the worker reads them.
constexpr int kNextFramed = 0;         // framed, with the next sequence number
constexpr int kNextUnframedAtOnce = 1; // data bytes only, sent at once
constexpr int kNextUnframedPoll = -1;  // data bytes only, only when the period ran out
constexpr int kNextFramedPoll = -2;    // framed with number 0, only when the period ran out
constexpr int kNextNothing = -3;

// ProcessReceived's count for "every waiting pair".
constexpr int kAllPairs = INT_MAX;

// The waits and counts of the link; tests shorten them.
struct CommTimings {
    std::chrono::milliseconds period{1000};         // the worker's wait, and the poll period
    std::chrono::milliseconds afterFinishStatus{500}; // after each reply to code 56
    int retries = 5;                                // resends after read time-outs per message
};

// A failed write or read: its result code and the request.
class CDCErrorInfo {
public:
    int result = 0;
    CMessage request;
};

// Steers the worker: greater than 0 resend the request, less than 0 read
// again, 0 done (a write-error callback resends on any non-zero answer).
// Error callbacks get a CDCErrorInfo, the reply callback the pair.
class CCallback {
public:
    virtual ~CCallback() = default;
    virtual int OnEvent(CDCErrorInfo& info);
    virtual int OnEvent(CDualMessage& pair);
};

// The base's error callback: resends after read time-outs while retries are
// left, else falls back to connecting (a running transfer is reported failed).
class CDCError : public CCallback {
public:
    explicit CDCError(CDEVICEComm& owner) : m_owner(owner) {}
    using CCallback::OnEvent;
    int OnEvent(CDCErrorInfo& info) override;

    // Guarded by the owner's link state lock.
    int retries = 5;

private:
    CDEVICEComm& m_owner;
};

// The worker's ten counters, in the order the statistics show them.
struct LinkStatistics {
    uint32_t sent = 0;
    uint32_t goodReplies = 0;
    uint32_t timeouts = 0;       // -6
    uint32_t bufferFailures = 0; // -2
    uint32_t shortFrames = 0;    // -102
    uint32_t checksumErrors = 0; // -101
    uint32_t otherFailures = 0;
    uint32_t nakReplies = 0;
    uint32_t ctrlReplies = 0;
    uint32_t authReplies = 0;
};

class CCommWorker {
public:
    CCommWorker(CDEVICEComm& owner, CMsgFrame& frame, std::chrono::milliseconds period);
    // Stops the thread and waits for it.
    ~CCommWorker();
    CCommWorker(const CCommWorker&) = delete;
    CCommWorker& operator=(const CCommWorker&) = delete;

    // Installed before Start; any may be null. Not owned.
    void SetCallbacks(CCallback* writeError, CCallback* readError, CCallback* reply, CCallback* preSend);
    void Start();
    // Sets the stop event and waits for the thread to end. Never on the worker.
    void Stop();
    bool IsStarted() const { return m_thread.joinable(); }
    bool IsWorkerThread() const { return std::this_thread::get_id() == m_threadId.load(); }

    // Sets the work event. Other threads first pass through the state lock, so
    // that a wake is never lost between the worker's question and its idling.
    void Wake();
    // Clears the work event.
    void Idle();
    void SetPause(bool pause);
    // Clears the pause flag and wakes.
    void Resume();

    // While held, no exchange starts (one under way finishes). Counted.
    void Hold();
    void Release();

    LinkStatistics GetStatistics() const;
    void ResetStatistics();
    // The request and reply of the latest good exchange. Secret payloads
    // (logins, passwords, SNMP communities) are kept blanked.
    void GetLastMessages(CMessage& request, CMessage& reply) const;

    // Sleeps for d unless the worker is told to stop first; true when stopped.
    bool SleepUnlessStopped(std::chrono::milliseconds d);

private:
    enum Counter { kSent, kGood, kTimeout, kBuffer, kShort, kChecksum, kOther, kNak, kCtrl, kAuth, kCounters };

    void Run();
    bool StopRequested();
    void ClearWorkLocked(); // event lock taken inside
    void Exchange(CMessage& request, int kind);
    void CountReadFailure(int result);

    CDEVICEComm& m_owner;
    CMsgFrame& m_frame;
    const std::chrono::milliseconds m_period;
    CCallback* m_writeError = nullptr;
    CCallback* m_readError = nullptr;
    CCallback* m_reply = nullptr;
    CCallback* m_preSend = nullptr;

    std::mutex m_exchangeLock; // held by the worker through one exchange

    std::mutex m_stateLock; // guards m_pause; held while asking the owner for the next message
    bool m_pause = false;
    int m_sequence = 0; // worker only

    std::mutex m_eventLock; // guards m_work, m_stop, m_holds
    std::condition_variable m_eventCv;
    bool m_work = true; // set at creation: the first exchange starts at once
    bool m_stop = false;
    int m_holds = 0;

    std::array<std::atomic<uint32_t>, kCounters> m_counters{};

    mutable std::mutex m_snifferLock; // guards m_lastRequest, m_lastReply
    CMessage m_lastRequest;
    CMessage m_lastReply;

    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
};

class CDEVICEComm {
public:
    CDEVICEComm();
    // A derived link driver must Close in its own destructor: the worker
    // calls its overrides until it has ended.
    virtual ~CDEVICEComm();
    CDEVICEComm(const CDEVICEComm&) = delete;
    CDEVICEComm& operator=(const CDEVICEComm&) = delete;

    // Timings for the next Open.
    void SetTimings(const CommTimings& timings) { m_timings = timings; }
    const CommTimings& Timings() const { return m_timings; }

    // Closes, then frames the link, starts the worker and connects (state 1)
    // when connectNow is set, else waits in state 0.
    virtual void Open(std::unique_ptr<CComm> link, MessageTarget* owner, bool connectNow);
    // Stops the worker, writes the disconnect message and drops the frame and
    // link. Window thread only; does nothing on the worker.
    virtual void Close();
    virtual int PullSessionMessages(int count);
    // Window thread, for 0x8507: takes up to count waiting pairs in order.
    virtual int ProcessReceived(int ignored, int count);
    // The steps the worker's scheduling asks for; all called by NextMessage
    // with the link state lock held, so they must not take it.
    virtual int NextControlMessage(CMessage& message);
    virtual bool SendNextQueued(CMessage& message);
    virtual bool NextQuery(CMessage& message);
    virtual bool NextDataRequest(CMessage& message);
    virtual bool NextSpecial(CMessage& message);
    // 0 framed, 1 unframed, kNextNothing for nothing.
    virtual int BuildCloseMessage(CMessage& message);
    virtual void BuildPoll(CMessage& message);
    // Worker thread, with the worker's state lock held.
    virtual int NextMessage(CMessage& message);
    // Worker thread: queue the pair for the window thread.
    virtual void OnMessageReceived(CDualMessage& pair);
    // Called by OnMessageReceived under the state lock once the pair is queued.
    virtual void OnPairQueuedLocked(const CDualMessage&) {}

    void Suspend();
    void Resume();
    bool IsOnline() const;
    int GetState() const;
    bool IsOpen() const;
    // Only in state 6; the generator is dropped unused otherwise (false).
    bool BeginSession(std::unique_ptr<CSendAll> generator);
    void ContinueSession();
    void AcknowledgeSession();
    void EndSession();
    void FlushQueue();
    // The requests of the current or last transfer that the intercom refused
    // and the user chose to go on without; taking them empties the list. The
    // transfer's owner keeps what they carried pending.
    std::vector<CMessage> TakeRefusedTransferRequests();

    // Queue operations.
    void QueueOutgoing(const CMessage& message);
    bool TakeOutgoing(CMessage& message);
    size_t OutgoingCount() const;
    void QueueReceived(const CDualMessage& pair);
    bool TakeReceived(CDualMessage& pair);
    size_t ReceivedCount() const;

    // The worker of the open link (statistics, sniffer); null when closed.
    CCommWorker* GetWorker() { return m_worker.get(); }
    CMsgFrame* GetFrame() { return m_frame.get(); }

    // No exchange starts until released (the window thread shows a box the
    // worker must wait for). Call without the link state lock held.
    void HoldExchanges();
    void ReleaseExchanges();

    // Worker side: posts msg to the owner window and waits for
    // AnswerOwnerWindow; answers ifClosed when the link closes meanwhile.
    // Call without the link state lock held.
    intptr_t AskOwnerWindow(uint32_t msg, uintptr_t wParam, intptr_t lParam, intptr_t ifClosed);
    // Window side: the answer to the question the worker is waiting on.
    void AnswerOwnerWindow(intptr_t answer);

protected:
    friend class CDCError;

    // The parts of Open, for link drivers with frames and callbacks of their own.
    void CreateWorker(std::unique_ptr<CMsgFrame> frame, MessageTarget* owner, int state);
    void StartWorker();
    // The scheduling skeleton; the link state lock is held by the caller.
    int NextMessageLocked(CMessage& message);
    // Sets the work event; call without the link state lock held.
    void WakeWorker();
    // Makes the worker idle (clears the work event).
    void IdleWorker();
    void PostToOwner(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Worker side: a request of the running transfer was refused and passed
    // over. Call without the link state lock held.
    void NoteRefusedTransferRequest(const CMessage& request);
    // Window thread, no lock held: each pair ProcessReceived took, in order.
    virtual void OnPairTaken(const CDualMessage& pair);

    CommTimings m_timings;
    std::unique_ptr<CMsgFrame> m_frame;     // window thread; the worker uses it between Open and Close
    std::unique_ptr<CCommWorker> m_worker;  // window thread
    CDCError m_error{*this};

    // Set by Open before the worker starts; read by both threads.
    MessageTarget* m_owner = nullptr;

    mutable std::mutex m_stateLock; // guards the fields below down to m_generator, and m_error.retries
    bool m_announce = true;
    bool m_open = false;
    bool m_transfer = false;
    bool m_pollOnly = false;
    bool m_more = false;
    int m_lastPullCount = 0;
    int m_state = kStateNotConnected;
    std::unique_ptr<CSendAll> m_generator;
    std::vector<CMessage> m_refusedInTransfer;

    mutable std::mutex m_outgoingLock; // guards m_outgoing
    std::deque<CMessage> m_outgoing;

    mutable std::mutex m_receivedLock; // guards m_received
    std::deque<CDualMessage> m_received;

private:
    std::mutex m_questionLock; // guards the four fields below
    std::condition_variable m_questionCv;
    bool m_questionAsked = false;
    bool m_questionAnswered = false;
    bool m_closing = false;
    intptr_t m_answer = 0;
};
