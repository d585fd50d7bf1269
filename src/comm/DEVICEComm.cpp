/*
 * Runs request-and-reply traffic over a device link on a worker thread and moves the link through
 * connecting, idling and bulk transfer. The loop in Run asks NextMessage what to send, Exchange
 * writes it and reads the answer, and OnMessageReceived queues the pair. ProcessReceived then
 * takes the pairs on the window side, and the replies it recognises advance m_state, which steers
 * what NextMessage picks next. Transfer messages go the other way: PullSessionMessages fills the
 * outgoing queue from the generator and SendNextQueued drains it. The worker has to end before the
 * frame it refers to is destroyed, the order Close keeps.
 */
#include "comm/DEVICEComm.h"

#include <utility>

#include "comm/SecretCodes.h"
#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"

// ---------------------------------------------------------------- callbacks

int CCallback::OnEvent(CDCErrorInfo&)
{
    // Zero means done, so by default a failed request is given up without a resend.
    return 0;
}

int CCallback::OnEvent(CDualMessage&)
{
    // Zero here lets Exchange pass the pair on to OnMessageReceived.
    return 0;
}

// Runs on the worker from inside Exchange, for failed writes and failed reads alike, since Open
// installs one object for both. The worker's state lock is free at that point, so taking the link
// state lock keeps the lock order.
int CDCError::OnEvent(CDCErrorInfo& info)
{
    std::lock_guard guard(m_owner.m_stateLock);
    switch (m_owner.m_state) {
    case kStateNotConnected:
    case kStateConnect:
    case kStateDisconnect:
        return 0;
    case kStateAwaitConnect:
        // The connect byte goes out again at the next period.
        m_owner.IdleWorker();
        m_owner.m_state = kStateConnect;
        return 0;
    default:
        break;
    }
    // The value before the decrement is returned, so it is above zero and asks for a resend. With
    // retries at 5 the answers are 5, 4, 3, 2, 1; the sixth time-out finds 0 and falls through,
    // after six sends in all. NextMessageLocked refills the count for the next message.
    if (info.result == LINK_TIMEOUT && retries > 0)
        return retries--;
    // The result is widened as a signed value first, so a negative code keeps its sign when wParam
    // is cast back. m_transfer stays set here; the hello reply that brings the link online again
    // clears it.
    if (m_owner.m_transfer)
        m_owner.PostToOwner(Msg::BulkFailed, uintptr_t(intptr_t(info.result)), 0);
    m_owner.m_state = kStateConnect;
    return 0;
}

// ---------------------------------------------------------------- worker

CCommWorker::CCommWorker(CDEVICEComm& owner, CMsgFrame& frame, std::chrono::milliseconds period)
    : m_owner(owner), m_frame(frame), m_period(period)
{
}

CCommWorker::~CCommWorker()
{
    Stop();
}

void CCommWorker::SetCallbacks(CCallback* writeError, CCallback* readError, CCallback* reply, CCallback* preSend)
{
    m_writeError = writeError;
    m_readError = readError;
    m_reply = reply;
    m_preSend = preSend;
}

void CCommWorker::Start()
{
    // After Stop the thread is no longer joinable, so a worker can be started again, with its
    // counters at zero and m_stop lowered.
    if (m_thread.joinable())
        return;
    for (auto& c : m_counters)
        c.store(0);
    {
        std::lock_guard guard(m_eventLock);
        m_stop = false;
    }
    m_thread = std::thread([this] {
        // Stored before Run, so that a Wake or Idle made from within NextMessage already
        // recognises the worker and does not try to lock the state lock it holds.
        m_threadId.store(std::this_thread::get_id());
        Run();
    });
}

void CCommWorker::Stop()
{
    // A thread cannot join itself, and a worker not started or already joined leaves nothing to
    // wait for.
    if (!m_thread.joinable() || IsWorkerThread())
        return;
    {
        // Set under the event lock, or the worker could test its wait condition, miss the change
        // and then sleep through the notify.
        std::lock_guard guard(m_eventLock);
        m_stop = true;
    }
    m_eventCv.notify_all();
    // A read or write under way ends now rather than at its time-out; the
    // link waits normally again once the worker is gone (the close message
    // still goes out through it).
    m_frame.Link().CancelWaits();
    m_thread.join();
    m_frame.Link().ResumeWaits();
    // The system may give a finished thread's id to a new thread; clearing it keeps IsWorkerThread
    // from taking that one for the worker.
    m_threadId.store(std::thread::id());
}

bool CCommWorker::StopRequested()
{
    std::lock_guard guard(m_eventLock);
    return m_stop;
}

bool CCommWorker::SleepUnlessStopped(std::chrono::milliseconds d)
{
    std::unique_lock guard(m_eventLock);
    // Wake notifies the same condition variable, but only m_stop ends this wait, so new work is
    // served once the sleep is over.
    return m_eventCv.wait_for(guard, d, [this] { return m_stop; });
}

void CCommWorker::ClearWorkLocked()
{
    std::lock_guard guard(m_eventLock);
    m_work = false;
}

void CCommWorker::Wake()
{
    // The worker itself holds its state lock while it asks for work; a wake
    // from its own scheduling needs no barrier.
    if (!IsWorkerThread()) {
        // Taken and dropped at once. If the window thread queues a message just after NextMessage
        // found none, a work flag set without this wait could be wiped by ClearWorkLocked, and the
        // message would sit until the period ran out, 1000 ms by default.
        std::lock_guard state(m_stateLock);
    }
    {
        std::lock_guard guard(m_eventLock);
        m_work = true;
    }
    m_eventCv.notify_all();
}

void CCommWorker::Idle()
{
    if (!IsWorkerThread()) {
        std::lock_guard state(m_stateLock);
    }
    ClearWorkLocked();
}

void CCommWorker::SetPause(bool pause)
{
    std::lock_guard state(m_stateLock);
    m_pause = pause;
}

void CCommWorker::Resume()
{
    SetPause(false);
    Wake();
}

void CCommWorker::Hold()
{
    // Through the state lock, so that a question already being asked finishes
    // first and every later one sees the hold.
    std::lock_guard state(m_stateLock);
    std::lock_guard guard(m_eventLock);
    ++m_holds;
}

void CCommWorker::Release()
{
    {
        std::lock_guard guard(m_eventLock);
        // A release without a matching hold is ignored; a count of -1 would fail the m_holds == 0
        // tests in Run and stall the worker.
        if (m_holds > 0)
            --m_holds;
    }
    m_eventCv.notify_all();
}

LinkStatistics CCommWorker::GetStatistics() const
{
    // Each counter is read atomically but the set is not one instant: while an exchange runs, sent
    // can be ahead of the replies and failures.
    LinkStatistics s;
    s.sent = m_counters[kSent].load();
    s.goodReplies = m_counters[kGood].load();
    s.timeouts = m_counters[kTimeout].load();
    s.bufferFailures = m_counters[kBuffer].load();
    s.shortFrames = m_counters[kShort].load();
    s.checksumErrors = m_counters[kChecksum].load();
    s.otherFailures = m_counters[kOther].load();
    s.nakReplies = m_counters[kNak].load();
    s.ctrlReplies = m_counters[kCtrl].load();
    s.authReplies = m_counters[kAuth].load();
    return s;
}

void CCommWorker::ResetStatistics()
{
    std::lock_guard state(m_stateLock);
    for (auto& c : m_counters)
        c.store(0);
}

void CCommWorker::GetLastMessages(CMessage& request, CMessage& reply) const
{
    std::lock_guard guard(m_snifferLock);
    request = m_lastRequest;
    reply = m_lastReply;
}

void CCommWorker::CountReadFailure(int result)
{
    switch (result) {
    case LINK_TIMEOUT: ++m_counters[kTimeout]; break;
    case LINK_BUFFER: ++m_counters[kBuffer]; break;
    case FRAME_LENGTH: ++m_counters[kShort]; break;
    case FRAME_CHECKSUM: ++m_counters[kChecksum]; break;
    default: ++m_counters[kOther]; break;
    }
}

void CCommWorker::Run()
{
    for (;;) {
        bool timedOut = false;
        {
            std::unique_lock ev(m_eventLock);
            // False from wait_for means the period ended without work to do, and that is what
            // permits a poll. During a hold the condition stays false even with m_work set, so the
            // period can run out then too.
            timedOut = !m_eventCv.wait_for(ev, m_period, [this] { return m_stop || (m_work && m_holds == 0); });
            // A period that ran out while held waits for the release.
            m_eventCv.wait(ev, [this] { return m_stop || m_holds == 0; });
            if (m_stop)
                break;
        }

        std::unique_lock exchange(m_exchangeLock);
        std::unique_lock state(m_stateLock);
        {
            std::lock_guard ev(m_eventLock);
            // A hold may have come in between the wait above and the state lock, so the count is
            // checked again. Hold needs the same state lock and cannot slip in between this test
            // and the unlock below.
            if (m_holds > 0)
                continue;
        }
        // A paused worker goes on only when the period ran out. The work flag must be cleared
        // here, because left set it would end the next wait at once and the loop would spin.
        if (m_pause && !timedOut) {
            ClearWorkLocked();
            continue;
        }
        CMessage request;
        const int kind = m_owner.NextMessage(request);
        // A poll built before the period ran out is dropped, so polls go out only after a full
        // period without work. Any state change NextMessage made on the way stays in force.
        if (kind == kNextNothing || ((kind == kNextUnframedPoll || kind == kNextFramedPoll) && !timedOut)) {
            ClearWorkLocked();
            continue;
        }
        // An exchange can last through several time-outs. Freeing the state lock lets Wake,
        // SetPause and Hold on other threads return meanwhile, while the exchange lock stays held.
        state.unlock();

        if (kind == kNextFramed) {
            request.number = ++m_sequence;
        } else {
            request.number = 0;
        }
        // Numbers run 1 .. 2046, then 2, 3, ...
        if (m_sequence >= m_frame.MaxNumber())
            m_sequence = 1;

        Exchange(request, kind);
        if (StopRequested())
            break;
    }
}

// The outer loop sends and the inner loop reads, with the callbacks' answers choosing between
// them. Run assigns the sequence number once before the call, so a resend does not draw a new one.
void CCommWorker::Exchange(CMessage& request, int kind)
{
    const bool framed = kind == kNextFramed || kind == kNextFramedPoll;
    for (;;) { // one pass per send of the request
        if (StopRequested())
            return;
        // Called before each send, resends included. The info object holds its own copy of the
        // request, so changes made there do not alter what is written, and the answer is ignored.
        if (m_preSend) {
            CDCErrorInfo info{0, request};
            m_preSend->OnEvent(info);
        }
        const int written = framed ? m_frame.Write(request) : m_frame.WriteRaw(request);
        if (written != LINK_OK) {
            // A write cut short by the close is no fault of the link.
            if (!m_writeError || StopRequested())
                return;
            CDCErrorInfo info{written, request};
            if (m_writeError->OnEvent(info) != 0)
                continue;
            return;
        }
        ++m_counters[kSent];

        bool resend = false;
        for (;;) { // one pass per read of a reply
            if (StopRequested())
                return;
            CMessage reply;
            const int read = m_frame.Read(reply);
            if (read != LINK_OK) {
                if (StopRequested())
                    return;
                // Counted per failed read, not per request: a request that times out six times
                // adds 6 here and 6 to the sent counter.
                CountReadFailure(read);
                if (!m_readError)
                    return;
                CDCErrorInfo info{read, request};
                const int answer = m_readError->OnEvent(info);
                if (answer > 0) {
                    resend = true;
                    break;
                }
                if (answer < 0)
                    continue;
                return;
            }

            // A reply that passed the frame checks counts as good even with its nak bit set, so it
            // then adds to both counters.
            ++m_counters[kGood];
            {
                std::lock_guard guard(m_snifferLock);
                m_lastRequest = request;
                m_lastReply = reply;
                // A secret code on either side blanks both payloads. Only these stored copies are
                // cleared; the pair handed on below keeps its data.
                if (IsSecretMessageCode(request.code) || IsSecretMessageCode(reply.code)) {
                    m_lastRequest.data.fill(0);
                    m_lastReply.data.fill(0);
                }
            }
            CDualMessage pair(request, reply);
            if (reply.nak & 1)
                ++m_counters[kNak];
            if (reply.ctrl & 1)
                ++m_counters[kCtrl];
            if (reply.auth & 1)
                ++m_counters[kAuth];

            if (m_reply) {
                // A non-zero answer bypasses OnMessageReceived, so this pair is not queued for the
                // window thread, although the counters and the sniffer copies already include it.
                const int answer = m_reply->OnEvent(pair);
                if (answer > 0) {
                    resend = true;
                    break;
                }
                if (answer < 0)
                    continue;
            }
            m_owner.OnMessageReceived(pair);
            return;
        }
        if (!resend)
            return;
    }
}

// ---------------------------------------------------------------- device link

CDEVICEComm::CDEVICEComm() = default;

CDEVICEComm::~CDEVICEComm()
{
    // A link driver closes in its own destructor while its overrides still
    // exist; this one catches a base that was never closed.
    CDEVICEComm::Close();
}

void CDEVICEComm::PostToOwner(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (m_owner)
        m_owner->Post(msg, wParam, lParam);
}

// An earlier worker must be gone before this runs, since it refers to the frame replaced here. The
// period is copied into the new worker, so a later SetTimings does not change it until the next
// worker is created.
void CDEVICEComm::CreateWorker(std::unique_ptr<CMsgFrame> frame, MessageTarget* owner, int state)
{
    m_frame = std::move(frame);
    m_owner = owner;
    m_worker = std::make_unique<CCommWorker>(*this, *m_frame, m_timings.period);
    {
        std::lock_guard guard(m_stateLock);
        m_transfer = false;
        m_pollOnly = false;
        m_open = true;
        m_state = state;
        m_error.retries = m_timings.retries;
    }
    std::lock_guard guard(m_questionLock);
    m_closing = false;
    m_questionAsked = false;
    m_questionAnswered = false;
}

void CDEVICEComm::StartWorker()
{
    if (m_worker && !m_worker->IsStarted())
        m_worker->Start();
}

void CDEVICEComm::Open(std::unique_ptr<CComm> link, MessageTarget* owner, bool connectNow)
{
    Close();
    // The new worker's work flag is already set, so with connectNow the connect byte goes out at
    // once. Otherwise the first question only turns kStateNotConnected into kStateConnect,
    // provided no received pairs are waiting, and the byte follows one period later.
    CreateWorker(std::make_unique<CMEROFrame>(std::move(link)), owner,
                 connectNow ? kStateConnect : kStateNotConnected);
    m_worker->SetCallbacks(&m_error, &m_error, nullptr, nullptr);
    StartWorker();
}

void CDEVICEComm::Close()
{
    {
        std::lock_guard guard(m_stateLock);
        // Lets Open and the destructor call Close without asking whether a link is open.
        if (!m_open)
            return;
    }
    if (m_worker && m_worker->IsWorkerThread())
        return; // the worker cannot wait for itself to end
    {
        // A worker waiting for the window's answer must not hold up the close.
        std::lock_guard guard(m_questionLock);
        m_closing = true;
    }
    m_questionCv.notify_all();
    if (m_worker)
        m_worker->Stop();

    CMessage last;
    int kind;
    {
        std::lock_guard guard(m_stateLock);
        // Built under the lock because an override may look at the link state, but written after
        // it is released. The worker has ended by now, so nothing else is using the frame.
        kind = BuildCloseMessage(last);
    }
    // Written even on a broken link; its result does not matter.
    if (m_frame) {
        if (kind == kNextFramed)
            m_frame->Write(last);
        else if (kind == kNextUnframedAtOnce)
            m_frame->WriteRaw(last);
    }
    // The worker goes first because it holds a reference to the frame.
    m_worker.reset();
    m_frame.reset();
    std::lock_guard guard(m_stateLock);
    m_open = false;
    m_pollOnly = false;
    m_state = kStateNotConnected;
}

// Moves up to count messages from the generator to the outgoing queue. With count 10 and 3
// messages left, the fourth call to the generator fails, m_more becomes false and 3 is returned.
// With exactly 10 left, m_more stays true and one more pull is needed to find the end.
int CDEVICEComm::PullSessionMessages(int count)
{
    int pulled = 0;
    bool wake = false;
    {
        std::lock_guard guard(m_stateLock);
        m_lastPullCount = count;
        m_more = true;
        if (!m_open || !m_transfer)
            return 0;
        while (pulled < count) {
            CMessage message;
            if (!m_generator || !m_generator->GetNextMessage(message)) {
                m_more = false;
                break;
            }
            QueueOutgoing(message);
            ++pulled;
        }
        // While pulling, the window is asked again and again until the generator runs dry, so the
        // whole supply is queued before BulkContinue is posted. While sending, the worker may be
        // idle on an empty queue and has to be woken.
        if (m_state == kStatePulling) {
            if (m_more)
                PostToOwner(Msg::BulkNeedMessages, 0, 0);
            else
                PostToOwner(Msg::BulkContinue, OutgoingCount(), 0);
        } else if (m_state == kStateSending) {
            wake = true;
        }
    }
    if (wake)
        WakeWorker();
    return pulled;
}

int CDEVICEComm::ProcessReceived(int, int count)
{
    std::deque<CDualMessage> taken;
    bool wake = false;
    {
        std::lock_guard guard(m_stateLock);
        CDualMessage pair;
        // Each reply code acts only in the state that waits for it, so a late or repeated reply is
        // still taken and passed on but leaves the state alone.
        while (int(taken.size()) < count && TakeReceived(pair)) {
            switch (pair.reply.code) {
            case TransferCode::kHello:
                if (m_state == kStateAwaitConnect) {
                    m_state = kStateOnline;
                    m_transfer = false;
                    wake = true;
                }
                break;
            case TransferCode::kCommit:
                if (m_state == kStateClosing)
                    m_state = kStateAwaitFinish;
                break;
            case TransferCode::kOpen:
                if (m_state == kStateAwaitOpen) {
                    m_state = kStatePulling;
                    PostToOwner(Msg::BulkNeedMessages, 0, 0);
                }
                break;
            case TransferCode::kReleaseControl:
                if (m_state == kStateAwaitRelease) {
                    m_state = kStateOnline;
                    m_transfer = false;
                    PostToOwner(Msg::BulkDone, 0, 0);
                }
                break;
            case TransferCode::kTakeControl:
                // The base has no step out of kStateControlGranted. A link driver's override has
                // to send the open request and set kStateAwaitOpen, or the transfer stops here.
                if (m_state == kStateAwaitControl) {
                    m_state = kStateControlGranted;
                    wake = true;
                }
                break;
            case TransferCode::kFinishStatus:
                if (m_state == kStateAwaitFinish)
                    m_state = kStateRelease;
                break;
            default:
                break;
            }
            taken.push_back(pair);
        }
        // One ReplyWaiting post stands for however many pairs are queued. If three arrive and
        // count is 2, the third needs this second post; once the queue is empty, m_announce is
        // armed so that the next arrival posts again.
        if (ReceivedCount() > 0)
            PostToOwner(Msg::ReplyWaiting, 0, 0);
        else
            m_announce = true;
    }
    if (wake)
        WakeWorker();
    // Called after the lock is released, so an override may use methods that take the link state
    // lock.
    for (const auto& pair : taken)
        OnPairTaken(pair);
    return int(taken.size());
}

void CDEVICEComm::OnPairTaken(const CDualMessage&) {}

// The state moves on as the message is handed out, before it is written. If the exchange then
// fails for good, CDCError sets the state back to kStateConnect.
int CDEVICEComm::NextControlMessage(CMessage& message)
{
    switch (m_state) {
    case kStateConnect:
        m_state = kStateAwaitConnect;
        message.code = 0;
        message.data[0] = Frame::kConnect;
        message.length = 1;
        return kNextUnframedAtOnce;
    case kStateDisconnect:
        m_state = kStateNotConnected;
        message.code = 0;
        message.data[0] = Frame::kDisconnect;
        message.length = 1;
        return kNextUnframedAtOnce;
    case kStateTransferBegun:
        m_state = kStateAwaitControl;
        message.code = TransferCode::kTakeControl;
        message.length = 0;
        return kNextFramed;
    case kStateClosing:
        m_state = kStateAwaitFinish;
        message.code = TransferCode::kCommit;
        message.length = 0;
        return kNextFramed;
    // The state does not change, so the question is repeated until ProcessReceived has handled a
    // reply to it. The pause in OnMessageReceived spaces these repeats, 500 ms by default.
    case kStateAwaitFinish:
        message.code = TransferCode::kFinishStatus;
        message.length = 0;
        return kNextFramed;
    case kStateRelease:
        m_state = kStateAwaitRelease;
        message.code = TransferCode::kReleaseControl;
        message.length = 0;
        return kNextFramed;
    default:
        return kNextNothing;
    }
}

bool CDEVICEComm::SendNextQueued(CMessage& message)
{
    if (m_state != kStateSending)
        return false;
    if (TakeOutgoing(message)) {
        PostToOwner(Msg::BulkMessageTaken, OutgoingCount(), 0);
        return true;
    }
    // The queue ran empty before the generator did. The request to the window is posted again each
    // time the worker asks and still finds nothing, until PullSessionMessages delivers messages or
    // clears m_more.
    if (m_more) {
        PostToOwner(Msg::BulkNeedMessages, 0, 0);
        IdleWorker();
        return false;
    }
    // Leaving kStateSending makes this post happen once per transfer; the commit waits for
    // AcknowledgeSession.
    m_state = kStateAllSent;
    PostToOwner(Msg::BulkAllSent, 0, 0);
    return false;
}

bool CDEVICEComm::NextQuery(CMessage&)
{
    return false;
}

bool CDEVICEComm::NextDataRequest(CMessage&)
{
    return false;
}

bool CDEVICEComm::NextSpecial(CMessage&)
{
    return false;
}

int CDEVICEComm::BuildCloseMessage(CMessage& message)
{
    message.code = 0;
    message.data[0] = Frame::kDisconnect;
    message.length = 1;
    return kNextUnframedAtOnce;
}

// Called whenever nothing else is due, even if Run then drops the poll, so an override should not
// count on the message being sent.
void CDEVICEComm::BuildPoll(CMessage& message)
{
    message.code = 0;
    message.data[0] = Frame::kConnect;
    message.length = 1;
}

int CDEVICEComm::NextMessage(CMessage& message)
{
    std::lock_guard guard(m_stateLock);
    return NextMessageLocked(message);
}

// Picks by priority: connecting, polls alone while suspended, control steps, queued transfer
// messages, then queries, specials and data requests, and last a poll. Returning kNextNothing
// makes the worker wait for a wake or the next period.
int CDEVICEComm::NextMessageLocked(CMessage& message)
{
    m_error.retries = m_timings.retries;
    if (m_state == kStateNotConnected || m_state == kStateAwaitConnect) {
        // A waiting pair may be the hello reply that the window thread has not processed yet, so
        // connecting is not restarted until the queue is empty.
        if (ReceivedCount() == 0)
            m_state = kStateConnect;
        return kNextNothing;
    }
    if (m_pollOnly) {
        BuildPoll(message);
        return kNextUnframedPoll;
    }
    const int control = NextControlMessage(message);
    if (control != kNextNothing)
        return control;
    if (SendNextQueued(message))
        return kNextFramed;
    // During a transfer no ordinary requests are mixed in; when the transfer has nothing to send,
    // the link is kept going by polls.
    if (!m_transfer) {
        if (NextQuery(message) || NextSpecial(message))
            return kNextFramed;
        if (NextDataRequest(message))
            return kNextFramed;
    }
    BuildPoll(message);
    return kNextUnframedPoll;
}

void CDEVICEComm::OnMessageReceived(CDualMessage& pair)
{
    {
        std::lock_guard guard(m_stateLock);
        QueueReceived(pair);
        // Tested and cleared under the same lock that ProcessReceived uses to arm it, so a pair
        // queued just as the window empties the queue is still announced.
        if (m_announce) {
            PostToOwner(Msg::ReplyWaiting, 0, 0);
            m_announce = false;
        }
        OnPairQueuedLocked(pair);
    }
    // The intercom needs a moment between finish-status questions.
    if (pair.request.code == TransferCode::kFinishStatus && m_worker)
        m_worker->SleepUnlessStopped(m_timings.afterFinishStatus);
}

void CDEVICEComm::Suspend()
{
    bool changed = false;
    {
        std::lock_guard guard(m_stateLock);
        if (!m_pollOnly) {
            m_pollOnly = true;
            changed = true;
        }
    }
    // SetPause takes the worker's state lock, which ranks before the link state lock, so it is
    // called after that one is released. Resume follows the same pattern.
    if (changed && m_worker)
        m_worker->SetPause(true);
}

void CDEVICEComm::Resume()
{
    bool changed = false;
    {
        std::lock_guard guard(m_stateLock);
        if (m_pollOnly) {
            m_pollOnly = false;
            changed = true;
        }
    }
    if (changed && m_worker)
        m_worker->Resume();
}

bool CDEVICEComm::IsOnline() const
{
    std::lock_guard guard(m_stateLock);
    return !(m_state == kStateNotConnected || m_state == kStateConnect || m_state == kStateAwaitConnect ||
             m_state == kStateDisconnect);
}

int CDEVICEComm::GetState() const
{
    std::lock_guard guard(m_stateLock);
    return m_state;
}

bool CDEVICEComm::IsOpen() const
{
    std::lock_guard guard(m_stateLock);
    return m_open;
}

bool CDEVICEComm::BeginSession(std::unique_ptr<CSendAll> generator)
{
    {
        std::lock_guard guard(m_stateLock);
        // A refused call leaves the running transfer, its queue and its generator untouched.
        if (m_state != kStateOnline)
            return false;
        {
            // Messages left over from a transfer that broke off would otherwise be sent at the
            // head of this one.
            std::lock_guard queue(m_outgoingLock);
            m_outgoing.clear();
        }
        m_generator = std::move(generator);
        if (m_generator)
            m_generator->Reset();
        m_refusedInTransfer.clear();
        m_transfer = true;
        m_state = kStateTransferBegun;
    }
    WakeWorker();
    return true;
}

void CDEVICEComm::ContinueSession()
{
    {
        std::lock_guard guard(m_stateLock);
        if (m_state != kStatePulling)
            return;
        m_state = kStateSending;
    }
    WakeWorker();
}

void CDEVICEComm::AcknowledgeSession()
{
    {
        std::lock_guard guard(m_stateLock);
        if (m_state != kStateAllSent)
            return;
        m_state = kStateClosing;
    }
    WakeWorker();
}

void CDEVICEComm::EndSession()
{
    {
        std::lock_guard guard(m_stateLock);
        // Exclusive control has not been asked for yet, so there is nothing to release and the
        // link simply goes back online.
        if (m_state == kStateTransferBegun) {
            m_state = kStateOnline;
            m_transfer = false;
            return;
        }
        // Only a transfer that may hold exclusive control releases it; a link
        // that is connecting or idle is left as it is (sending the release
        // there would skip the connect handshake).
        if (m_state < kStateAwaitControl || m_state > kStateAwaitFinish)
            return;
        // The range test above relies on the numeric order of LinkState. kStateRelease and
        // kStateAwaitRelease lie past its end, so a second call does not send the release twice.
        m_state = kStateRelease;
    }
    WakeWorker();
}

std::vector<CMessage> CDEVICEComm::TakeRefusedTransferRequests()
{
    std::lock_guard guard(m_stateLock);
    return std::exchange(m_refusedInTransfer, {});
}

void CDEVICEComm::NoteRefusedTransferRequest(const CMessage& request)
{
    // Requests reported after the transfer has ended are dropped, so the list holds only what
    // belongs to a transfer.
    std::lock_guard guard(m_stateLock);
    if (m_transfer)
        m_refusedInTransfer.push_back(request);
}

void CDEVICEComm::FlushQueue()
{
    // m_announce is left as it is: if a ReplyWaiting post is still outstanding, new pairs are not
    // announced until ProcessReceived runs and arms it again.
    std::lock_guard guard(m_receivedLock);
    m_received.clear();
}

void CDEVICEComm::QueueOutgoing(const CMessage& message)
{
    std::lock_guard guard(m_outgoingLock);
    m_outgoing.push_back(message);
}

bool CDEVICEComm::TakeOutgoing(CMessage& message)
{
    std::lock_guard guard(m_outgoingLock);
    if (m_outgoing.empty())
        return false;
    message = m_outgoing.front();
    m_outgoing.pop_front();
    return true;
}

size_t CDEVICEComm::OutgoingCount() const
{
    std::lock_guard guard(m_outgoingLock);
    return m_outgoing.size();
}

void CDEVICEComm::QueueReceived(const CDualMessage& pair)
{
    std::lock_guard guard(m_receivedLock);
    m_received.push_back(pair);
}

bool CDEVICEComm::TakeReceived(CDualMessage& pair)
{
    std::lock_guard guard(m_receivedLock);
    if (m_received.empty())
        return false;
    pair = m_received.front();
    m_received.pop_front();
    return true;
}

size_t CDEVICEComm::ReceivedCount() const
{
    std::lock_guard guard(m_receivedLock);
    return m_received.size();
}

// With the link state lock held, the window thread would wait here for the worker's state lock
// while the worker, inside NextMessage, waited for the link state lock, and neither could go on.
void CDEVICEComm::WakeWorker()
{
    if (m_worker)
        m_worker->Wake();
}

// SendNextQueued and CDCError call this with the link state lock held. That works only because
// they run on the worker, where Idle skips the worker's state lock.
void CDEVICEComm::IdleWorker()
{
    if (m_worker)
        m_worker->Idle();
}

void CDEVICEComm::HoldExchanges()
{
    if (m_worker)
        m_worker->Hold();
}

void CDEVICEComm::ReleaseExchanges()
{
    if (m_worker)
        m_worker->Release();
}

intptr_t CDEVICEComm::AskOwnerWindow(uint32_t msg, uintptr_t wParam, intptr_t lParam, intptr_t ifClosed)
{
    {
        std::lock_guard guard(m_questionLock);
        if (m_closing || !m_owner)
            return ifClosed; // no window to answer: never wait
        // Both flags are set before the post, since the window may answer before this thread
        // starts to wait. An answer left from an earlier question is cleared as well. There is one
        // set of flags, so only one question can be open at a time.
        m_questionAsked = true;
        m_questionAnswered = false;
    }
    PostToOwner(msg, wParam, lParam);
    std::unique_lock guard(m_questionLock);
    m_questionCv.wait(guard, [this] { return m_questionAnswered || m_closing; });
    m_questionAsked = false;
    // If an answer and the close both arrive before this thread wakes, the answer wins.
    if (!m_questionAnswered)
        return ifClosed;
    m_questionAnswered = false;
    return m_answer;
}

void CDEVICEComm::AnswerOwnerWindow(intptr_t answer)
{
    {
        std::lock_guard guard(m_questionLock);
        if (!m_questionAsked)
            return; // the question was given up (link closing); nothing waits
        // The value is stored before the flag is raised, both under the lock, so the waiting
        // worker cannot see the flag with an old answer.
        m_answer = answer;
        m_questionAnswered = true;
    }
    m_questionCv.notify_all();
}
