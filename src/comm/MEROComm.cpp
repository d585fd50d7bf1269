/*
 * Takes a link to the intercom through a chain of states: asking for a link id on a network link,
 * connecting, staying online, and taking, using and giving back control for a transfer.
 * NextControlMessage turns the current state into the next message to send and moves the state on,
 * while ProcessReceived takes the queued request and reply pairs, completes the state change and
 * passes the pair on to a handler. CACError and CACVerify judge time-outs, link errors and
 * refusals, choosing between a resend, further reading and giving up. Other code asks for work by
 * marking a control slot and waking the worker. m_stateLock guards the shared state, and
 * ProcessReceived drops it around handlers, hooks and boxes.
 */
#include "comm/MEROComm.h"

#include <thread>
#include <utility>

#include "comm/MsgFrame.h"
#include "comm/UdpComm.h"
#include "platform/MessageTarget.h"
#include "platform/AfterReply.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "icom/Intercom.h"

#include <arpa/inet.h>

namespace {
// The link's user texts, by the program's string numbers.
constexpr int kTextControlDenied = 4789;
constexpr int kTextUnexpectedResponse = 4790;
constexpr int kTextEepromFailure = 4791;
constexpr const char* kTextControlLost = "Exclusive control not found; this operation cannot continue.";

// The link id answers of the network link.
constexpr uint32_t kLinkIdRefused = 0xFFFF;
constexpr uint32_t kLinkIdStandby = 0xFFFE;

// Codes the driver itself acts on.
constexpr int kCodeShortHello = 1;
constexpr int kCodeVersionedHello = 171;
constexpr int kCodeLinkId = 218;
constexpr int kCodeLinkByte = 219;
constexpr int kCodeControllerAddresses = 220;
constexpr int kCodeTerminalText = 217;
// Limit for text waiting to be sent; QueueTerminalChar stops adding once this many characters are
// held.
constexpr size_t kMaxTerminalText = 50;
// A request whose reply may come late: its time-outs are read past first.
constexpr int kCodeSlowAnswer = 82;
// Refused codes above the reply handling's table are always repeated.
constexpr int kLastTabledCode = 278;

// Query data is kept only for these control slots.
bool KeepsQueryData(int slot)
{
    // SetQueryData silently drops data offered for a slot outside this list.
    return slot == 1 || slot == 6 || slot == 8 || slot == 12 || slot == 13 || slot == 22;
}

// Slots are signed but the banks take unsigned numbers and the query data is an array, so a
// negative slot has to be stopped before the cast turns it into a huge index.
bool ValidSlot(int slot)
{
    return slot >= 0 && slot < kControlSlots;
}
} // namespace

// The reply handlers' view of the link driver.
class CMEROCommServices : public ReplyLinkServices {
public:
    explicit CMEROCommServices(CMEROComm& comm) : c(comm) {}
    bool SetControlRequest(int slot, uint32_t data, bool set) override { return c.SetControlRequest(slot, data, set); }
    bool IsControlRequestPending(int slot) const override { return c.IsControlPending(slot); }
    void MarkAnswered(int slot) override { c.MarkAnswered(slot); }
    void ClearAnswered(int slot) override { c.ClearAnswered(slot); }
    bool IsAnswered(int slot) const override { return c.IsAnswered(slot); }
    void SetQueryData(int slot, std::any data) override { c.SetQueryData(slot, std::move(data)); }
    std::any GetQueryData(int slot) const override { return c.GetQueryData(slot); }
    std::any GetControlData(int slot) const override { return c.GetControlAny(slot); }
    bool RequestItem(uint32_t item0, int slot) override { return c.RequestItem(item0, slot); }
    bool RequestItemsUpTo(uint32_t n, int slot) override { return c.RequestItemsUpTo(n, slot); }
    void RequestItemsOfKind(int kind, int item, int) override
    {
        // The last parameter of the override is not used. The wake lets the worker find the new
        // requests without waiting for its next poll.
        c.RequestItemsOfKind(kind, kind, true, item);
        c.WakeThread();
    }
    void CreateRequestManagers() override { c.CreateRequestManagers(); }
    void ResetRequests() override { c.ResetRequests(); }
    bool HasPendingUploadRequests() const override { return c.HasPendingUploadRequests(); }
    bool IsNetworkLink() const override { return c.IsNetworkLink(); }
    std::chrono::milliseconds PollPeriod() const override { return c.Timings().period; }
    bool IsLoginQueued() const override { return c.IsLoginQueued(); }
    void SetLoginQueued(bool queued) override { c.SetLoginQueued(queued); }
    // Alpha sets are counted from 1 here and from 0 in the cache, so set 3 is looked up as index
    // 2. For 0 or a negative set the answer is false and the cache is not consulted.
    bool HeldSetCounterEquals(int alphaSet, uint16_t value) const override
    {
        return alphaSet >= 1 && c.WithAlpha([&](CAlphaCounterCache& held, CAlphaCounterCache&) {
                   return held.SetCounterEquals(uint32_t(alphaSet - 1), value);
               });
    }
    // Writes to the latest cache and leaves the held one alone, so the two can differ until
    // CopyLatestSetCounterToHeld brings the value across.
    void SetLatestSetCounter(int alphaSet, uint16_t value) override
    {
        if (alphaSet >= 1)
            c.WithAlpha([&](CAlphaCounterCache&, CAlphaCounterCache& latest) {
                latest.SetSetCounter(uint32_t(alphaSet - 1), value);
                // WithAlpha hands back what the lambda returns, as the comparisons rely on; here
                // the value is a filler nobody reads.
                return 0;
            });
    }
    void CopyLatestSetCounterToHeld(int alphaSet) override
    {
        if (alphaSet >= 1)
            c.WithAlpha([&](CAlphaCounterCache& held, CAlphaCounterCache& latest) {
                uint16_t value = 0;
                // When the latest cache has no counter for the set, the held value stays as it was
                // and is not overwritten with 0.
                if (latest.FindSetCounter(uint32_t(alphaSet - 1), value))
                    held.SetSetCounter(uint32_t(alphaSet - 1), value);
                return 0;
            });
    }
    bool HeldCounterEquals(uint32_t key, uint16_t value) const override
    {
        return c.WithAlpha([&](CAlphaCounterCache& held, CAlphaCounterCache&) {
            return held.CounterEqualsKey(key, value);
        });
    }
    void SetLatestCounter(uint32_t key, uint16_t value) override
    {
        c.WithAlpha([&](CAlphaCounterCache&, CAlphaCounterCache& latest) {
            latest.SetCounterByKey(key, value);
            return 0;
        });
    }
    void QueueAlphaReread(uint32_t key) override
    {
        c.WithAlpha([&](CAlphaCounterCache& held, CAlphaCounterCache&) {
            held.QueueRereadKey(key);
            return 0;
        });
        // The key is queued first and the worker woken after WithAlpha has returned, so the worker
        // finds the reread when it looks.
        c.WakeThread();
    }
    void SetControllerRecords(const ControllerRecord& first, const ControllerRecord& partner,
                              uint32_t presence) override
    {
        c.SetControllerRecords(first, partner, presence);
    }
    void SetModifyResult(uint32_t first, uint32_t second) override { c.SetModifyResult(first, second); }
    void CopyLatestCounterToHeld(uint32_t key) override
    {
        c.WithAlpha([&](CAlphaCounterCache& held, CAlphaCounterCache& latest) {
            uint16_t value = 0;
            if (latest.FindCounter(key, value))
                held.SetCounterByKey(key, value);
            return 0;
        });
    }
    void SetAlphaContinuation(uint32_t key, bool active, int32_t nextItem) override
    {
        c.WithAlpha([&](CAlphaCounterCache& held, CAlphaCounterCache&) {
            uint32_t head = 0;
            // The comparison uses the low 24 bits of the key: 0x05001234 matches a head of
            // 0x001234. A continuation for a key that is not at the head of the queue is ignored,
            // so it cannot alter the progress of another reread.
            if (held.HeadKey(head) && head == (key & 0xFFFFFF)) {
                held.SetHeadActive(active);
                held.SetNextItem(nextItem);
            }
            return 0;
        });
    }
    bool IsUploadOrProgressRunning() const override { return c.IsUploadOrProgress(); }
    // Ending the start-up phase goes through SetStartup, which also wakes the worker.
    void ConfirmConfiguration() override { c.SetStartup(false); }
    bool TakeNewConnection() override { return c.TakeNewConnection(); }

private:
    CMEROComm& c;
};

CMEROComm::CMEROComm() : m_udpPort(kIntercomUdpPort), m_services(std::make_unique<CMEROCommServices>(*this))
{
    m_acError.retries = 5;
    // Starting allowance of extra reads for a slow answer. Once CACError::OnEvent has to refill
    // it, the allowance is 5.
    m_acError.readAgainBudget = 12;
}

CMEROComm::~CMEROComm()
{
    // Close comes first and outside the lock, so the request managers are deleted after the link
    // has been shut down.
    Close();
    std::lock_guard guard(m_stateLock);
    m_table.DeleteRequestManagers();
}

// Without a hook the mode is 0.
int CMEROComm::AppMode() const
{
    return m_hooks.appMode ? m_hooks.appMode() : 0;
}

// The static cast holds because Open builds a CMEROUDPFrame exactly when m_networkLink is set; the
// flag must therefore not change while a frame exists. Callers test the result, which is null on
// another kind of link or without a frame.
CMEROUDPFrame* CMEROComm::UdpFrame()
{
    return m_networkLink ? static_cast<CMEROUDPFrame*>(m_frame.get()) : nullptr;
}

// Unlike UdpFrame this has to test m_frame itself, since it dereferences the frame to reach the
// link.
CCommUDP* CMEROComm::UdpLink()
{
    return m_networkLink && m_frame ? static_cast<CCommUDP*>(&m_frame->Link()) : nullptr;
}

// Closes an earlier link, wraps the new one in the frame that suits its kind and starts the
// worker. A network link begins by asking for a link id, the other kind with the connect byte.
// With connectNow false the state is kStateNotConnected, in which NextControlMessage has nothing
// to send.
void CMEROComm::Open(std::unique_ptr<CComm> link, MessageTarget* owner, bool connectNow)
{
    Close();
    std::unique_ptr<CMsgFrame> frame;
    int state;
    if (m_networkLink) {
        auto udp = std::make_unique<CMEROUDPFrame>(std::move(link));
        udp->SetLinkId(Frame::kNoLinkIdYet);
        frame = std::move(udp);
        state = connectNow ? kStateAskLinkId : kStateNotConnected;
    } else {
        frame = std::make_unique<CMEROFrame>(std::move(link));
        state = connectNow ? kStateConnect : kStateNotConnected;
    }
    CreateWorker(std::move(frame), owner, state);
    {
        // The flags and the retry count are reset before StartWorker below, so nothing left from
        // the previous connection influences the first exchange.
        std::lock_guard guard(m_stateLock);
        m_acError.retries = 5;
        m_repliesPending = false;
        m_startup = true;
        m_deviceRefused = false;
    }
    // One error object fills two callback places, so both draw on the same retry count. The
    // callbacks and the announce mark are in place before the worker starts.
    m_worker->SetCallbacks(&m_acError, &m_acError, &m_acVerify, nullptr);
    m_answeredBank.MarkItem(ControlSlot::kAnnounce);
    StartWorker();
}

// The extendedHello flag selects the connect byte. CACError::OnEvent clears the flag when a
// connect attempt is given up, so the following attempt uses the plain byte.
void CMEROComm::BuildPoll(CMessage& message)
{
    message.code = 0;
    message.data[0] = ProgramReplyFlags().extendedHello.load() ? Frame::kConnectExtended : Frame::kConnect;
    message.length = 1;
}

// The same disconnect byte travels in two ways: inside a frame under code 219 on the network link,
// and as a bare byte otherwise. The return value tells the sender which of the two applies.
int CMEROComm::BuildCloseMessage(CMessage& message)
{
    message.data[0] = Frame::kDisconnect;
    message.length = 1;
    if (m_networkLink) {
        message.code = kCodeLinkByte;
        return kNextFramed;
    }
    message.code = 0;
    return kNextUnframedAtOnce;
}

// Moves the waiting text into the message behind a leading zero byte: "ab" becomes 0, 'a', 'b'
// with length 3. The queue is emptied here, so a caller that drops the message loses the text.
int CMEROComm::TakeTerminalText(CMessage& message)
{
    message.data[0] = 0;
    const size_t n = std::min(m_terminalText.size(), size_t(kMaxMessageData - 1));
    for (size_t i = 0; i < n; ++i)
        message.data[i + 1] = uint8_t(m_terminalText[i]);
    m_terminalText.clear();
    message.length = uint32_t(n + 1);
    return int(n + 1);
}

// Most steps move to their await state as the message is built, so a second call does not send the
// step again. kStateStandby, kStateAwaitFinish and kStateAwaitRelease stay as they are and repeat
// their request until a reply changes the state.
int CMEROComm::NextControlMessage(CMessage& message)
{
    // Steps that send a bare code rely on this zero length; the others set their own.
    message.length = 0;
    switch (m_state) {
    case kStateConnect:
        m_state = kStateAwaitConnect;
        BuildPoll(message);
        return kNextUnframedAtOnce;
    case kStateAskLinkId:
        // An id from an earlier connection is dropped before a new one is requested.
        if (auto* f = UdpFrame())
            f->SetLinkId(Frame::kNoLinkIdYet);
        m_state = kStateAwaitLinkId;
        message.code = kCodeLinkId;
        return kNextFramed;
    // The state is left to ProcessControllerAddressReply, which moves on once the addresses have
    // been handled.
    case kStateStandby:
        if (auto* f = UdpFrame())
            f->SetLinkId(Frame::kNoLinkIdYet);
        message.code = kCodeControllerAddresses;
        return kNextFramed;
    case kStateOnline:
        if (m_terminalText.empty())
            return kNextNothing;
        message.code = kCodeTerminalText;
        TakeTerminalText(message);
        return kNextFramed;
    case kStateDisconnect:
        m_state = kStateNotConnected;
        message.code = 0;
        message.data[0] = Frame::kDisconnect;
        message.length = 1;
        return kNextUnframedAtOnce;
    case kStateTransferBegun:
        m_state = kStateAwaitControl;
        message.code = TransferCode::kTakeControl;
        return kNextFramed;
    case kStateControlGranted:
        m_state = kStateAwaitOpen;
        message.code = TransferCode::kOpen;
        return kNextFramed;
    case kStateClosing:
        m_state = kStateAwaitFinish;
        message.code = TransferCode::kCommit;
        return kNextFramed;
    // Asked again at later calls while the device answers with the single byte 3; another answer
    // makes ProcessReceived move to kStateRelease.
    case kStateAwaitFinish:
        message.code = TransferCode::kFinishStatus;
        return kNextFramed;
    case kStateRelease:
    case kStateAwaitRelease:
        m_state = kStateAwaitRelease;
        message.code = TransferCode::kReleaseControl;
        return kNextFramed;
    default:
        return kNextNothing;
    }
}

// Takes no lock, although m_repliesPending is shared under m_stateLock, so the caller must already
// hold it.
void CMEROComm::OnPairQueuedLocked(const CDualMessage& pair)
{
    m_repliesPending = true;
    // The frame follows the link id the device last used. The range test keeps out values that
    // would be cut by the 16-bit cast, where 0x10005 would turn into 5.
    if (auto* f = UdpFrame(); f && pair.reply.linkId != f->GetLinkId() && pair.reply.linkId <= 0xFFFF)
        f->SetLinkId(uint16_t(pair.reply.linkId));
}

// Takes up to count pairs and returns how many it took, or 0 if the link is closed or another call
// is already at work. State changes are made under the lock, then the pair is dispatched without
// it. If pairs remain, the owner gets a ReplyWaiting message; otherwise the pending flag is
// cleared and the worker woken.
int CMEROComm::ProcessReceived(int, int count)
{
    {
        std::lock_guard guard(m_stateLock);
        if (!m_open)
            return 0;
        // One taker at a time. A handler runs with the lock dropped and may
        // open a box or a dialog whose loop asks again (the notice of the
        // pair a wait took, a wait inside the box): that call takes nothing
        // and leaves the flags alone, so nothing new goes out and no other
        // reply is handled until the handler returns. This call then takes
        // what came meanwhile.
        if (m_takingReplies)
            return 0;
        m_takingReplies = true;
    }
    // A box that only tells and a dialog or wait that watches the link wait
    // until every reply taken here is handled and the link is free again
    // (the mark ends after the flags are cleared below).
    const ReplyHandlingMark handling;
    int taken = 0;
    std::unique_lock guard(m_stateLock);
    CDualMessage pair;
    while (taken < count && TakeReceived(pair)) {
        ++taken;
        const CMessage& reply = pair.reply;
        bool wake = false;
        // The network link's own set-up before the device answers the
        // connect byte (its link id; from a standby controller, the
        // controllers' addresses) says nothing of the device: the link's
        // result waits for the device's answer.
        const bool linkSetUp =
            reply.code == kCodeLinkId || (reply.code == kCodeControllerAddresses && m_state == kStateStandby);
        // The connect byte can be answered by its echo in a frame of code 219 as well as by the
        // hello codes in the switch. Both paths need kStateAwaitConnect, so a repeated answer does
        // not wipe the caches of a connection already online. The length is tested before the
        // first byte is read.
        if (reply.code == kCodeLinkByte && reply.length >= 1 &&
            (reply.data[0] == Frame::kConnect || reply.data[0] == Frame::kConnectExtended) &&
            m_state == kStateAwaitConnect) {
            // Counters kept from before this connection may no longer match the device, so both
            // caches start empty.
            m_heldAlpha.Clear();
            m_latestAlpha.Clear();
            m_state = kStateOnline;
            m_transfer = false;
            m_newConnection = true;
            wake = true;
        }
        switch (reply.code) {
        case kCodeShortHello:
        case kCodeVersionedHello:
            if (m_state == kStateAwaitConnect) {
                m_heldAlpha.Clear();
                m_latestAlpha.Clear();
                m_state = kStateOnline;
                m_transfer = false;
                m_newConnection = true;
                wake = true;
            }
            break;
        case TransferCode::kOpen:
            // A transfer reply moves the state only while it is the one awaited. Out of turn it
            // changes nothing here, though it is still dispatched below.
            if (m_state == kStateAwaitOpen) {
                m_state = kStatePulling;
                PostToOwner(Msg::BulkNeedMessages, 0, 0);
            }
            break;
        case TransferCode::kTakeControl:
            if (m_state == kStateAwaitControl) {
                // Bit 0 of nak means that control was refused. The user is then asked whether to
                // try again, with the lock dropped so that the link's other methods are not
                // blocked while the question is open. Without a hook the answer counts as cancel.
                if (reply.nak & 1) {
                    guard.unlock();
                    const int answer = m_hooks.askExclusiveRetry ? m_hooks.askExclusiveRetry() : AnswerCancel;
                    if (answer != 1 && m_hooks.cancelTransferDialog)
                        m_hooks.cancelTransferDialog();
                    guard.lock();
                    if (answer == 1) {
                        // Going back to this state makes NextControlMessage send the request for
                        // control once more.
                        m_state = kStateTransferBegun;
                    } else {
                        m_state = kStateOnline;
                        m_transfer = false;
                    }
                    wake = true;
                } else {
                    m_state = kStateControlGranted;
                    wake = true;
                }
            }
            break;
        // A transfer whose finish status was bad is released by the same route, so BulkDone can
        // follow a BulkFailed posted earlier.
        case TransferCode::kReleaseControl:
            if (m_state == kStateAwaitRelease) {
                m_state = kStateOnline;
                m_transfer = false;
                PostToOwner(Msg::BulkDone, 0, 0);
            }
            break;
        case TransferCode::kFinishStatus:
            if (m_state == kStateAwaitFinish) {
                // One byte is expected: 0 or 1 ends the wait, 3 leaves the state alone so the
                // status is asked for again, and another value is reported as an EEPROM failure.
                // The answers 3, 3, 0 thus cost two more requests and then lead to release. A
                // reply of another length is reported as unexpected, and control is released then
                // too.
                if (reply.length == 1) {
                    const uint8_t b = reply.data[0];
                    if (b == 0 || b == 1) {
                        m_state = kStateRelease;
                    } else if (b != 3) {
                        PostToOwner(Msg::BulkFailed, 0, kTextEepromFailure);
                        m_state = kStateRelease;
                    }
                } else {
                    PostToOwner(Msg::BulkFailed, 0, kTextUnexpectedResponse);
                    m_state = kStateRelease;
                }
            }
            break;
        case kCodeLinkId:
            // The two special ids are acted on in whatever state they arrive, while an ordinary id
            // counts only when one is awaited.
            if (reply.linkId == kLinkIdRefused) {
                m_state = kStateNotConnected;
            } else if (reply.linkId == kLinkIdStandby) {
                m_state = kStateStandby;
            } else if (m_state == kStateAwaitLinkId) {
                if (auto* f = UdpFrame())
                    f->SetLinkId(uint16_t(reply.linkId));
                // The address is read under the lock and remembered after it is dropped. The state
                // moves to kStateConnect last, once the id and the address have been recorded.
                const uint32_t answering = UdpLink() ? UdpLink()->Destination() : kNoAddress;
                guard.unlock();
                RememberAnsweringAddress(answering);
                guard.lock();
                m_state = kStateConnect;
                wake = true;
            }
            break;
        default:
            break;
        }
        bool controlLost = false;
        // Bit 0 of ctrl during a transfer means that control is gone. The test follows the switch
        // so that it overrides a state just set there. An awaited release reply has already
        // cleared m_transfer, so the bit does not turn a finished transfer into a failed one.
        if ((reply.ctrl & 1) && m_transfer) {
            m_transfer = false;
            m_state = kStateOnline;
            PostToOwner(Msg::BulkFailed, 0, kTextControlDenied);
            controlLost = true;
        }
        // Handlers come back through CMEROCommServices into methods that take m_stateLock, so it
        // must not be held from here on.
        guard.unlock();
        if (controlLost) {
            // The worker sends nothing until the box is dismissed: it is
            // shown here, inside the handling, on purpose.
            HoldExchanges();
            PromptShownAtOnce().Ask(kTextControlLost, kProgramCaption, PromptButtons::Ok, PromptIcon::Error);
            ReleaseExchanges();
        }
        if (wake)
            WakeWorker();
        bool accepted = true;
        // A pair handler replaces the normal dispatch altogether. With neither a handler nor a
        // reply context the pair counts as accepted.
        if (m_pairHandler) {
            accepted = m_pairHandler(pair);
        } else if (m_replyContext) {
            CMERODualMsg dual(pair);
            accepted = dual.Dispatch(*m_replyContext);
        }
        if (accepted) {
            if (!linkSetUp) {
                // Asked after the dispatch, so the answer takes account of what this reply has
                // just changed. The hooks run without the lock; it is taken just to store the
                // result.
                const bool refused = m_hooks.configurationRefused && m_hooks.configurationRefused();
                guard.lock();
                m_deviceRefused = refused;
                guard.unlock();
                if (m_hooks.onLinkResult)
                    m_hooks.onLinkResult(!refused);
            }
            // Has to follow the dispatch, because the reply handlers can store the controller
            // addresses and presence bits that this step reads.
            if (m_networkLink && reply.code == kCodeControllerAddresses)
                ProcessControllerAddressReply(pair);
        } else {
            PostToOwner(Msg::LinkRefused, 0, 0);
        }
        WakeWorker();
        guard.lock();
    }
    // The queue is tested and the flags are cleared in one hold of the lock, so a pair queued
    // under that lock cannot arrive in between and have its pending mark wiped.
    const bool more = ReceivedCount() > 0;
    if (more) {
        PostToOwner(Msg::ReplyWaiting, 0, 0);
    } else {
        m_announce = true;
        m_repliesPending = false;
    }
    m_takingReplies = false;
    guard.unlock();
    if (!more)
        WakeWorker();
    return taken;
}

// Sets the addresses and presence bits alone and leaves m_controllerRecords untouched; the
// overload below updates both together.
void CMEROComm::SetControllerRecords(uint32_t first, uint32_t partner, uint32_t presence)
{
    std::lock_guard guard(m_stateLock);
    m_controllerFirst = first;
    m_controllerPartner = partner;
    m_controllerPresence = presence;
}

void CMEROComm::SetControllerRecords(const ControllerRecord& first, const ControllerRecord& partner,
                                     uint32_t presence)
{
    std::lock_guard guard(m_stateLock);
    m_controllerRecords = {first, partner};
    m_controllerFirst = first.address;
    m_controllerPartner = partner.address;
    m_controllerPresence = presence;
}

std::array<ControllerRecord, 2> CMEROComm::GetControllerRecords() const
{
    std::lock_guard guard(m_stateLock);
    return m_controllerRecords;
}

uint32_t CMEROComm::GetControllerPresence() const
{
    std::lock_guard guard(m_stateLock);
    return m_controllerPresence;
}

void CMEROComm::SetModifyResult(uint32_t first, uint32_t second)
{
    std::lock_guard guard(m_stateLock);
    m_modifyResult = {first, second};
}

std::array<uint32_t, 2> CMEROComm::GetModifyResult() const
{
    std::lock_guard guard(m_stateLock);
    return m_modifyResult;
}

// Works out which controller to use first. With A and B stored and B the current one, a standby
// reply gives A first and B second, since the controller that answered cannot serve; another reply
// gives B first and A second.
void CMEROComm::ProcessControllerAddressReply(const CDualMessage& pair)
{
    uint32_t first = kNoAddress;
    uint32_t second = kNoAddress;
    {
        std::lock_guard guard(m_stateLock);
        // Both low presence bits must be set. Otherwise the two addresses stay kNoAddress and
        // nothing is remembered.
        if ((m_controllerPresence & 3) == 3) {
            const uint32_t current = UdpLink() ? UdpLink()->Destination() : kNoAddress;
            // The controller addresses are stored in host byte order and the link's destination is
            // in network order, so they are converted before the comparison.
            const uint32_t a = htonl(m_controllerFirst);
            const uint32_t b = htonl(m_controllerPartner);
            // If the current address matches neither controller, the first one is taken as the
            // other.
            const uint32_t other = current == a ? b : a;
            if (pair.reply.linkId == kLinkIdStandby) {
                first = other;
                second = current;
            } else {
                first = current;
                second = other;
            }
        }
    }
    if (first != kNoAddress && second != kNoAddress)
        RememberControllerAddresses(first, second);
    // The lock is taken anew because the addresses are remembered without it, and the state is
    // therefore tested here rather than earlier. SwitchToAlternate is called with the lock held,
    // as in CACError::OnEvent.
    std::lock_guard guard(m_stateLock);
    if (m_state == kStateStandby) {
        // Without a usable address in this reply an alternative set earlier stays in force.
        if (first != kNoAddress)
            m_alternative = first;
        // A successful switch starts over with a link id request at the other controller; a failed
        // one leaves the link unconnected.
        m_state = SwitchToAlternate() ? kStateAskLinkId : kStateNotConnected;
    }
}

// ---------------------------------------------------------------- control bank

bool CMEROComm::SetControlRequest(int slot, uint32_t value, bool set)
{
    {
        // Mark and value change in one hold of the lock, so a reader that takes the lock does not
        // find the mark with an old value.
        std::lock_guard guard(m_stateLock);
        if (set) {
            m_controlBank.MarkItem(uint32_t(slot));
            m_context.control.SetValue(slot, value);
        } else if (ValidSlot(slot)) {
            // Withdrawing a request removes the mark but leaves the stored value.
            m_controlBank.ClearItem(uint32_t(slot));
        }
    }
    // The wake comes after the block has released the lock, so the woken worker does not have to
    // wait for it.
    WakeThread();
    return true;
}

// Takes ownership of the record. For a slot other than the size test slot the record is destroyed
// on return, no mark is set and the worker is not woken.
bool CMEROComm::SetControlRequest(int slot, std::unique_ptr<SystemConfiguration> sizeTest)
{
    {
        std::lock_guard guard(m_stateLock);
        if (slot != ControlData::kSizeTestSlot)
            return false;
        m_context.control.SetSizeTestRecord(std::move(sizeTest));
        m_controlBank.MarkItem(uint32_t(slot));
    }
    WakeThread();
    return true;
}

// Follows the same pattern as the size test overload, for the key state slot.
bool CMEROComm::SetControlRequest(int slot, std::unique_ptr<KeyStateRecord> keyState)
{
    {
        std::lock_guard guard(m_stateLock);
        if (slot != ControlData::kKeyStateSlot)
            return false;
        m_context.control.SetKeyStateRecord(std::move(keyState));
        m_controlBank.MarkItem(uint32_t(slot));
    }
    WakeThread();
    return true;
}

uint32_t CMEROComm::GetControlData(int slot) const
{
    std::lock_guard guard(m_stateLock);
    return m_context.control.GetValue(slot);
}

// The type inside the result depends on the slot: the key state slot gives a copy of its record if
// one is set, while other cases give the plain value. The reader has to cast to the matching type.
std::any CMEROComm::GetControlAny(int slot) const
{
    std::lock_guard guard(m_stateLock);
    if (slot == ControlData::kKeyStateSlot && m_context.control.GetKeyStateRecord())
        return *m_context.control.GetKeyStateRecord();
    return m_context.control.GetValue(slot);
}

void CMEROComm::SetControlData(int slot, uint32_t value)
{
    std::lock_guard guard(m_stateLock);
    m_context.control.SetValue(slot, value);
}

void CMEROComm::FreeControlData(int slot)
{
    std::lock_guard guard(m_stateLock);
    m_context.control.Free(slot);
}

// Returns a copy, so the caller may use it after the lock is gone; a slot out of range gives an
// empty value.
std::any CMEROComm::GetQueryData(int slot) const
{
    std::lock_guard guard(m_stateLock);
    return ValidSlot(slot) ? m_queryData[size_t(slot)] : std::any();
}

void CMEROComm::SetQueryData(int slot, std::any data)
{
    std::lock_guard guard(m_stateLock);
    if (KeepsQueryData(slot))
        m_queryData[size_t(slot)] = std::move(data);
}

void CMEROComm::FreeQueryData(int slot)
{
    std::lock_guard guard(m_stateLock);
    if (ValidSlot(slot))
        m_queryData[size_t(slot)].reset();
}

bool CMEROComm::IsAnswered(int slot) const
{
    return ValidSlot(slot) && m_answeredBank.IsPending(uint32_t(slot));
}

bool CMEROComm::IsAnyAnswered() const
{
    return m_answeredBank.GetPendingCount() > 0;
}

void CMEROComm::MarkAnswered(int slot)
{
    if (ValidSlot(slot))
        m_answeredBank.MarkItem(uint32_t(slot));
}

void CMEROComm::ClearAnswered(int slot)
{
    if (ValidSlot(slot))
        m_answeredBank.ClearItem(uint32_t(slot));
}

bool CMEROComm::IsControlPending(int slot) const
{
    return ValidSlot(slot) && m_controlBank.IsPending(uint32_t(slot));
}

void CMEROComm::WakeThread()
{
    WakeWorker();
}

// Without a worker the statistics are default values rather than an error.
LinkStatistics CMEROComm::GetLinkStatistics() const
{
    return m_worker ? m_worker->GetStatistics() : LinkStatistics{};
}

void CMEROComm::ResetLinkStatistics()
{
    if (m_worker)
        m_worker->ResetStatistics();
}

// ---------------------------------------------------------------- flags

void CMEROComm::SetSearchRequest()
{
    {
        std::lock_guard guard(m_stateLock);
        m_searchRequest = true;
    }
    WakeThread();
}

void CMEROComm::SetReloadWanted()
{
    {
        std::lock_guard guard(m_stateLock);
        m_reloadWanted = true;
    }
    // The view's requests go out now, not at the next poll.
    WakeThread();
}

void CMEROComm::ClearReloadWanted()
{
    std::lock_guard guard(m_stateLock);
    m_reloadWanted = false;
}

bool CMEROComm::IsReloadWanted() const
{
    std::lock_guard guard(m_stateLock);
    return m_reloadWanted;
}

// Reads and clears the flag in one hold of the lock, so one caller gets true for a new connection
// and later callers get false until the next one.
bool CMEROComm::TakeNewConnection()
{
    std::lock_guard guard(m_stateLock);
    return std::exchange(m_newConnection, false);
}

bool CMEROComm::IsStartup() const
{
    std::lock_guard guard(m_stateLock);
    return m_startup;
}

bool CMEROComm::AreRepliesPending() const
{
    std::lock_guard guard(m_stateLock);
    return m_repliesPending;
}

// Wakes the worker for both values, since leaving start-up matters to it as much as entering it.
void CMEROComm::SetStartup(bool on)
{
    {
        std::lock_guard guard(m_stateLock);
        m_startup = on;
    }
    WakeThread();
}

void CMEROComm::SetLoginQueued(bool on)
{
    std::lock_guard guard(m_stateLock);
    m_loginQueued = on;
}

bool CMEROComm::IsLoginQueued() const
{
    std::lock_guard guard(m_stateLock);
    return m_loginQueued;
}

void CMEROComm::SetProgress(bool on)
{
    std::lock_guard guard(m_stateLock);
    m_progress = on;
}

bool CMEROComm::IsUploadOrProgress() const
{
    std::lock_guard guard(m_stateLock);
    return m_uploadRunning || m_progress;
}

uint32_t CMEROComm::MessagesSent() const
{
    std::lock_guard guard(m_stateLock);
    return m_messagesSent;
}

uint32_t CMEROComm::ItemsTotal() const
{
    std::lock_guard guard(m_stateLock);
    return m_itemsTotal;
}

uint32_t CMEROComm::MessagesTotal() const
{
    std::lock_guard guard(m_stateLock);
    return m_messagesTotal;
}

void CMEROComm::ResetProgressCounters()
{
    std::lock_guard guard(m_stateLock);
    m_messagesSent = 0;
    m_itemsTotal = 0;
    m_messagesTotal = 0;
}

// ---------------------------------------------------------------- terminal

bool CMEROComm::QueueTerminalChar(char c, int repeat)
{
    // Adds as many repeats as fit and reports whether all of them did. With 48 characters held and
    // a repeat of 5, two are added, the worker is woken and the result is false. A repeat of 0
    // gives true without a wake.
    bool appended = false;
    bool all = true;
    {
        std::lock_guard guard(m_stateLock);
        for (int i = 0; i < repeat; ++i) {
            if (m_terminalText.size() >= kMaxTerminalText) {
                all = false;
                break;
            }
            m_terminalText.push_back(c);
            appended = true;
        }
    }
    if (appended)
        WakeThread();
    return all;
}

bool CMEROComm::HasTerminalText() const
{
    std::lock_guard guard(m_stateLock);
    return !m_terminalText.empty();
}

// ---------------------------------------------------------------- callbacks

int CACError::OnEvent(CDCErrorInfo& info)
{
    // A positive result asks for a resend, -1 for further reading without a resend, and 0 gives
    // the exchange up. Before giving up in a state that awaits something, the link state is set to
    // the point from which the connection starts again.
    CMEROComm& o = m_owner;
    std::lock_guard guard(o.m_stateLock);
    switch (o.m_state) {
    // These states await no reply, so the error costs no retry and changes nothing.
    case kStateNotConnected:
    case kStateConnect:
    case kStateDisconnect:
        return 0;
    case kStateAwaitLinkId:
        // A missing link id may mean that this controller is silent, so the address is switched
        // before a retry.
        if (retries > 0) {
            --retries;
            o.SwitchToAlternate();
            return 1;
        }
        // With the retries used up the worker is idled. The state goes back to the link id
        // request, so a later start begins there, and the owner receives that state with the
        // message.
        o.IdleWorker();
        o.m_state = kStateAskLinkId;
        o.PostToOwner(Msg::LinkRefused, kStateAskLinkId, 0);
        return 0;
    default:
        break;
    }
    if (info.result == LINK_TIMEOUT) {
        // The intercom takes its time over code 82; wait longer before resending.
        if (info.request.code == kCodeSlowAnswer && readAgainBudget != 0) {
            // With 12 reads and 5 retries left, twelve time-outs in a row are read past. The
            // thirteenth refills the allowance to 5 and costs a retry, after which five more are
            // read past before the next one.
            --readAgainBudget;
            return -1;
        }
        readAgainBudget = 5;
        // Returns the count before lowering it, so five retries give 5, 4, 3, 2, 1 and the next
        // failure falls through to giving up.
        if (retries > 0)
            return retries--;
    } else if (retries > 0) {
        // Other errors can come back at once, unlike a time-out that has already waited, so a
        // pause of half a second spaces the retries. Stopping the worker cuts it short.
        if (o.m_worker)
            o.m_worker->SleepUnlessStopped(std::chrono::milliseconds(500));
        return retries--;
    }
    // The device may not know the extended connect byte, so the next attempt is made with the
    // plain one.
    if (o.m_state == kStateAwaitConnect) {
        ProgramReplyFlags().extendedHello.store(false);
        o.IdleWorker();
        o.m_state = kStateConnect;
        o.PostToOwner(Msg::LinkRefused, kStateConnect, 0);
        return 0;
    }
    // The result is widened as a signed number first, which keeps a negative code intact through
    // the unsigned message parameter.
    if (o.m_transfer)
        o.PostToOwner(Msg::BulkFailed, uintptr_t(intptr_t(info.result)),
                      info.result == LINK_TIMEOUT ? 4915 : 4794);
    // A network link tries the other address and needs a new link id before it can connect, while
    // the other kind goes straight back to the connect byte.
    if (o.m_networkLink) {
        o.SwitchToAlternate();
        o.m_state = kStateAskLinkId;
    } else {
        o.m_state = kStateConnect;
        o.m_transfer = false;
    }
    // A login the link gave up on is no longer awaited: the connection made
    // anew asks for its own, by the AUTH flag of its replies, as the first
    // one did. Left queued, the restored link would send polls only.
    o.m_loginQueued = false;
    o.PostToOwner(Msg::LinkRefused, uintptr_t(o.m_state), 0);
    return 0;
}

int CACVerify::OnEvent(CDualMessage& pair)
{
    // Judges a reply before it is accepted: 0 accepts it, 1 sends the request again and -1 passes
    // over this reply and reads on. The tests are ordered, and an earlier one decides before the
    // later ones are reached.
    CMEROComm& o = m_owner;
    const CMessage& request = pair.request;
    const CMessage& reply = pair.reply;
    // A reply with the AUTH flag is accepted before its number is compared, so the demand for a
    // login gets through even if it does not match the request.
    if (reply.auth & 1)
        return 0;
    // A reply to another request is read past: request 12 answered with number 11 gives -1. A
    // refusal with code 0 is exempt and goes on to the tests below despite a different number.
    if (!((reply.nak & 1) && reply.code == 0) && reply.number != request.number)
        return -1;
    // Polls carry no request that could be repeated, so they are accepted here and the repeat
    // allowance is refilled.
    if (request.code == 0) {
        nakRepeatsLeft = kNakRepeats;
        return 0;
    }
    // The reply came from a standby controller. In the new state NextControlMessage asks for the
    // controllers' addresses.
    if (o.m_networkLink && reply.linkId == kLinkIdStandby) {
        std::lock_guard guard(o.m_stateLock);
        o.m_state = kStateStandby;
        return 0;
    }
    {
        std::lock_guard guard(o.m_stateLock);
        // During a transfer, a code 82 request whose first byte is 0 and whose answer begins with
        // 1 ends the transfer and reports it as failed, while the pair itself is accepted. Both
        // lengths are tested before the bytes are read.
        if (request.code == kCodeSlowAnswer && o.m_transfer && request.length > 0 && request.data[0] == 0 &&
            reply.length != 0 && reply.data[0] == 1) {
            o.m_state = kStateAwaitControl;
            o.m_transfer = false;
            o.PostToOwner(Msg::BulkFailed, uintptr_t(intptr_t(-7)), 4792);
            return 0;
        }
    }
    if (reply.nak & 1) {
        // The device no longer accepts the link id, so repeating the request under it would not
        // help; a new id is requested instead.
        if (o.m_networkLink && reply.linkId == kLinkIdRefused) {
            std::lock_guard guard(o.m_stateLock);
            o.m_state = kStateAskLinkId;
            return 0;
        }
        // The comparison comes first because it keeps codes beyond the table from being looked up:
        // 300 is repeated at once, while 278 is still looked up. A nakRepeated hook, if set, takes
        // the place of the table.
        if (reply.code > kLastTabledCode ||
            (nakRepeated ? nakRepeated(reply.code) : NakHandlingEntry(reply.code) == 1)) {
            // A refused request is repeated quietly, with a lamp signal and a pause of 10 ms,
            // until the allowance is used up. Only then is the owner asked.
            if (nakRepeatsLeft != 0) {
                o.PostToOwner(Msg::LinkLamps, kLampReadFailed, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                --nakRepeatsLeft;
                return 1;
            }
            // Refilled before the question, so a user who chooses to repeat gets a full set of
            // quiet repeats again.
            nakRepeatsLeft = kNakRepeats;
            if (!o.IsOpen())
                return 0; // nobody to ask
            // The owner's answer becomes the verdict itself, so 1 repeats the request and 0 goes
            // on without it. No lock is held here, which lets other threads use the link's state
            // while the question is open.
            const int answer = int(o.AskOwnerWindow(Msg::LinkRefused, uintptr_t(reply.code), 1, 0));
            // Going on without the request: a transfer must not count what
            // it carried as sent.
            if (answer == 0)
                o.NoteRefusedTransferRequest(request);
            return answer;
        }
    }
    // An accepted reply restores the allowance, so refusals spread over different requests do not
    // add up.
    nakRepeatsLeft = kNakRepeats;
    return 0;
}
