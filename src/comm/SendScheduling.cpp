// What the worker sends next: link and transfer control, the control slots
// round robin, the key assignment search, the data requests by priority, the
// alpha lists whose change counters moved, the alphas and descriptions in
// the background, and a poll when nothing else is wanted.

#include <shared_mutex>

#include "comm/MEROComm.h"
#include "comm/MsgDescriptor.h"
#include "comm/RequestBuilder.h"
#include "model/DocumentLock.h"
#include "platform/WindowMessages.h"
#include "icom/Intercom.h"

namespace {
constexpr int kCodeLogin = 257;
constexpr int kCodeSearch = 41;
// Takes the place of the unframed poll on a network link; NextMessage puts this code into the
// message there.
constexpr int kCodeLinkByte = 219;
// The intercom refreshes alphas itself and keeps change counters.
constexpr int kCapAlphaCounters = 58;
// wParam codes of the refresh message at the end of a read.
constexpr uintptr_t kRefreshReload = 1025;
constexpr uintptr_t kRefreshUploadDone = 1028;
} // namespace

// These are slot numbers, not message codes. They matter only when the intercom has capability 58;
// StartFullUpload then leaves these slots unmarked.
const std::set<int>& CMEROComm::SkipSet()
{
    static const std::set<int> skip = {2,  6,  10, 67,  78,  89,  98,  108, 117, 127, 141, 189, 200,
                                       3,  7,  68, 79,  90,  99,  109, 118, 128, 142, 190, 201, 4,
                                       8,  69, 80, 91,  100, 110, 119, 129, 143, 191, 202};
    return skip;
}

bool CMEROComm::BuildFromDescriptor(CMsgDescriptor& descriptor, CMessage& out)
{
    // Built in a local message and copied over only on success, so after false the caller's
    // message is as it was.
    CMEROMsg built;
    built.code = descriptor.code;
    if (!BuildRequestMessage(descriptor, built, m_context))
        return false;
    out.CopyFrom(built);
    return true;
}

// Picks a candidate in a fixed order: the queued login, then the start-up slots, then
// NextMessageLocked. The switch at the end turns a poll into what really goes out, depending on a
// running transfer, the kind of link and what was sent before. The rebuild lock is taken before
// m_stateLock; code that needs both must keep this order or risk a deadlock.
int CMEROComm::NextMessage(CMessage& out)
{
    // The builder reads the document; a rebuild must not run meanwhile.
    std::shared_lock rebuild(DocumentRebuildLock());
    std::lock_guard guard(m_stateLock);
    // Renewed on every call, ahead of the pending-replies check, so even a turn that sends nothing
    // resets these budgets.
    m_acError.retries = 5;
    m_acError.readAgainBudget = m_readAgainBudget;
    // The window thread handles every earlier reply before anything new goes out.
    if (m_repliesPending)
        return kNextNothing;

    int result;
    // While a login is queued only the login message and polls go out. Clearing the slot's pending
    // mark makes the login go once; polls follow until loggedIn is set. That turn sends nothing
    // and drops the flag, so normal selection resumes with the next call.
    if (m_loginQueued) {
        if (ProgramReplyFlags().loggedIn.load()) {
            m_loginQueued = false;
            return kNextNothing;
        }
        if (m_controlBank.IsPending(ControlSlot::kLogin)) {
            m_controlBank.ClearItem(ControlSlot::kLogin);
            CMsgDescriptor login(kCodeLogin, 0);
            BuildFromDescriptor(login, out);
            out.code = kCodeLogin;
            result = kNextFramed;
        } else {
            BuildPoll(out);
            result = kNextUnframedPoll;
        }
    } else if (m_startup && !m_deviceRefused && m_state == kStateOnline && AppMode() == 0) {
        // Polls at once drive the start-up sequence of a device whose hello
        // was accepted; a refused one is polled at the period.
        result = kNextUnframedAtOnce;
        // The poll is the fallback. The first pending slot replaces it, so the order of
        // kStartupControlSlots is the order of the start-up requests, one per call.
        BuildPoll(out);
        for (int slot : kStartupControlSlots) {
            if (!m_controlBank.IsPending(uint32_t(slot)))
                continue;
            m_controlBank.ClearItem(uint32_t(slot));
            CMessage built;
            CMsgDescriptor d(ControlSlotCode(slot), 0);
            BuildFromDescriptor(d, built);
            built.code = ControlSlotCode(slot);
            out = built;
            result = kNextFramed;
            break;
        }
    } else {
        result = NextMessageLocked(out);
    }

    switch (result) {
    case kNextUnframedPoll:
        if (m_transfer)
            return kNextNothing;
        // The first poll after a request goes at once, later ones at the period:
        // kNextUnframedAtOnce, then kNextUnframedPoll, or on a network link kNextFramed, then
        // kNextFramedPoll. These returns bypass the default branch, which would set the flag again
        // and keep the polls running without a pause.
        if (m_sentSincePoll) {
            m_sentSincePoll = false;
            if (m_networkLink) {
                out.code = kCodeLinkByte;
                return kNextFramed;
            }
            return kNextUnframedAtOnce;
        }
        if (m_networkLink) {
            out.code = kCodeLinkByte;
            return kNextFramedPoll;
        }
        return kNextUnframedPoll;
    case kNextUnframedAtOnce:
        if (m_networkLink) {
            out.code = kCodeLinkByte;
            return kNextFramed;
        }
        return result;
    case kNextNothing:
        return result;
    default:
        m_sentSincePoll = true;
        return result;
    }
}

bool CMEROComm::NextQuery(CMessage& out)
{
    CMsgDescriptor d;
    // A request that cannot be built is passed over, and the descriptor is reset so that nothing
    // of it leaks into the next one.
    while (m_controlBank.GetNextRequest(d)) {
        if (BuildFromDescriptor(d, out))
            return true;
        d.Reset();
    }
    return false;
}

bool CMEROComm::NextSpecial(CMessage& out)
{
    if (!m_searchRequest)
        return false;
    // Cleared before the build, so one search request yields one message. If the build fails, the
    // message still goes with its code set.
    m_searchRequest = false;
    CMsgDescriptor d(kCodeSearch, 0);
    if (!BuildFromDescriptor(d, out))
        out.code = kCodeSearch;
    return true;
}

bool CMEROComm::NextDataRequest(CMessage& out)
{
    if (!m_table.AreManagersBuilt())
        return false;
    // Descriptors that do not build are skipped and not counted; m_messagesSent grows only for a
    // message that is handed out.
    for (;;) {
        CMsgDescriptor d;
        if (!ChooseNextDataRequest(d))
            return false;
        if (BuildFromDescriptor(d, out))
            break;
    }
    ++m_messagesSent;
    if (m_progress)
        PostToOwner(Msg::ProgressCount, m_messagesSent, intptr_t(m_messagesTotal));
    return true;
}

// Takes no lock, though it changes flags that StartFullUpload sets under m_stateLock, so the
// caller must hold that lock. Background slots get a turn only when the priority slots and the
// alpha rereads have nothing left.
bool CMEROComm::ChooseNextDataRequest(CMsgDescriptor& descriptor)
{
    for (int slot : PriorityList()) {
        if (CRequestMgr* m = ManagerLocked(slot); m && m->GetNextRequest(descriptor))
            return true;
    }
    // Posted as soon as the priority slots run dry, without waiting for the background reads.
    if (m_reloadWanted) {
        PostToOwner(Msg::Refresh, kRefreshReload, 0);
        m_reloadWanted = false;
    }
    if (m_heldAlpha.NextReread(descriptor))
        return true;
    for (int slot : BackgroundList()) {
        if (CRequestMgr* m = ManagerLocked(slot); m && m->GetNextRequest(descriptor))
            return true;
    }
    // Nothing is left to ask for. The final count goes out before the done and reload messages,
    // and the flags are cleared below so that later idle calls do not post them again.
    if (m_progress || m_uploadRunning) {
        PostToOwner(Msg::ProgressCount, m_messagesSent, intptr_t(m_messagesTotal));
        PostToOwner(Msg::Refresh, kRefreshUploadDone, 0);
        PostToOwner(Msg::Refresh, kRefreshReload, 0);
    }
    m_uploadRunning = false;
    m_progress = false;
    m_reloadWanted = false;
    return false;
}

bool CMEROComm::IsSlotAllowed(int slot) const
{
    const CIntercom* icom = m_context.intercom;
    if (!icom)
        return false;
    // A gate of 58 allows the slot only with capability 58, a gate of -58 only without it.
    // kGateAlways has to be tested first, or it would be taken for such a number.
    const int gate = SlotGate(slot, icom->isVirn != 0);
    if (gate == kGateAlways)
        return true;
    if (gate >= 0)
        return icom->HasCapability(gate);
    return !icom->HasCapability(-gate);
}

bool CMEROComm::IsInSkipSet(int slot) const
{
    return m_context.intercom && m_context.intercom->HasCapability(kCapAlphaCounters) && SkipSet().count(slot) > 0;
}

bool CMEROComm::StartFullUpload()
{
    {
        // The lock ends with this block, before WakeThread, so the woken worker does not run into
        // it.
        std::lock_guard guard(m_stateLock);
        if (!m_table.AreManagersBuilt() || m_progress)
            return false;
        // With the held counters gone, HasAlphaCounterReadsLeft reports work for each compared set
        // until its counter is held again.
        if (m_context.intercom && m_context.intercom->HasCapability(kCapAlphaCounters)) {
            m_heldAlpha.Clear();
            m_latestAlpha.Clear();
        }
        m_itemsTotal = 0;
        for (int slot : BackgroundList()) {
            if (IsInSkipSet(slot))
                continue;
            CRequestMgr* m = ManagerLocked(slot);
            if (m && IsSlotAllowed(slot)) {
                m->MarkAll();
                m_itemsTotal += m->GetCount();
            }
        }
        // Set even when no slot was marked, so ChooseNextDataRequest still posts the end of the
        // upload.
        m_uploadRunning = true;
    }
    WakeThread();
    return true;
}

bool CMEROComm::HasPendingUploadRequests() const
{
    std::lock_guard guard(m_stateLock);
    if (!m_open)
        return false;
    for (int slot : BackgroundList()) {
        if (CRequestMgr* m = ManagerLocked(slot); m && m->GetPendingCount() > 0)
            return true;
    }
    return false;
}

bool CMEROComm::HasAlphaCounterReadsLeft() const
{
    std::lock_guard guard(m_stateLock);
    const CIntercom* icom = m_context.intercom;
    if (!m_open || !m_table.AreManagersBuilt() || !icom || !icom->HasCapability(kCapAlphaCounters))
        return false;
    // Work is left when a compared set has no held counter, or when the latest differs from it, as
    // with held 7 and latest 8. Sets count from 1 but their counters are stored from 0. Testing
    // for a difference, not for greater, also catches a counter that wrapped round.
    if (m_heldAlpha.HasRereadWork())
        return true;
    // The hello stores every stamp as the latest counter of its set and asks
    // for the counters when the held one differs; their reply copies the
    // latest to the held.
    for (int alphaSet = 1; alphaSet <= 3; ++alphaSet) {
        if (!IsAlphaStampCompared(*icom, alphaSet))
            continue;
        uint16_t held = 0, latest = 0;
        if (!m_heldAlpha.FindSetCounter(uint32_t(alphaSet - 1), held))
            return true;
        if (m_latestAlpha.FindSetCounter(uint32_t(alphaSet - 1), latest) && latest != held)
            return true;
    }
    return false;
}
