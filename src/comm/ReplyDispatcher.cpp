#include "comm/ReplyDispatcher.h"

#include <algorithm>
#include <optional>

#include "comm/MsgCatalogue.h"
#include "model/MEROeditDoc.h"
#include "platform/ByteIO.h"
#include "icom/Intercom.h"

namespace {

// Codes whose NAK is an answer the handler sees; every other NAK is a
// failure and is dropped.
constexpr int kNakAnswerCodes[] = {2, 3, 4, 38, 39, 46, 47, 56, 196, 272};

// The replies still handled while the program works on files: the hello and
// connect replies, sizing, logging, capabilities, the server state, the
// network settings and the connected users.
constexpr int kFileModeCodes[] = {1, 171, 40, 228, 67, 70, 93, 132, 219, 220, 261};

// The login request's control slot.
constexpr int kLoginControlSlot = 33;
// The auxiliary ports read-back slot, and the answered marks of the inline
// write confirmations.
constexpr int kAuxPortsReadSlot = 18;
constexpr int kNetworkSetSlot = 27;
constexpr int kSnmpSetSlot = 36;
constexpr int kLogConfigSetSlot = 38;

// The link as the handling of a reply that the link has taken already sees
// it: what it holds is read, nothing is changed or asked for again.
class ReadOnlyReplyLink final : public ReplyLinkServices {
public:
    explicit ReadOnlyReplyLink(const ReplyLinkServices& link) : m_link(link) {}

    bool SetControlRequest(int, uint32_t, bool) override { return false; }
    bool IsControlRequestPending(int slot) const override { return m_link.IsControlRequestPending(slot); }
    void MarkAnswered(int) override {}
    void ClearAnswered(int) override {}
    bool IsAnswered(int slot) const override { return m_link.IsAnswered(slot); }
    void SetQueryData(int, std::any) override {}
    std::any GetQueryData(int slot) const override { return m_link.GetQueryData(slot); }
    std::any GetControlData(int slot) const override { return m_link.GetControlData(slot); }
    bool RequestItem(uint32_t, int) override { return false; }
    bool RequestItemsUpTo(uint32_t, int) override { return false; }
    void RequestItemsOfKind(int, int, int) override {}
    void CreateRequestManagers() override {}
    void ResetRequests() override {}
    bool HasPendingUploadRequests() const override { return m_link.HasPendingUploadRequests(); }
    bool IsNetworkLink() const override { return m_link.IsNetworkLink(); }
    std::chrono::milliseconds PollPeriod() const override { return m_link.PollPeriod(); }
    bool IsLoginQueued() const override { return m_link.IsLoginQueued(); }
    void SetLoginQueued(bool) override {}
    bool HeldSetCounterEquals(int alphaSet, uint16_t value) const override
    {
        return m_link.HeldSetCounterEquals(alphaSet, value);
    }
    void SetLatestSetCounter(int, uint16_t) override {}
    void CopyLatestSetCounterToHeld(int) override {}
    bool HeldCounterEquals(uint32_t key, uint16_t value) const override { return m_link.HeldCounterEquals(key, value); }
    void SetLatestCounter(uint32_t, uint16_t) override {}
    void QueueAlphaReread(uint32_t) override {}
    bool IsUploadOrProgressRunning() const override { return m_link.IsUploadOrProgressRunning(); }

private:
    const ReplyLinkServices& m_link;
};

// A merge reads its file into a copy of the document and swaps the copy in
// at its end: a reply that writes setup items meanwhile is applied to the
// copy as well, against the same description, or the swap would put back
// what the document held when the read began. The items the file set are
// pending edits in the copy, which no reply overwrites. The link and the
// frame have taken the reply already: this handling reads the link and
// tells the frame nothing.
void ApplyToMergeCopy(const CMERODualMsg& pair, const ReplyContext& context, const ReplyHandlerTable::Entry& entry)
{
    CMEROeditDoc* copy = context.doc ? context.doc->MergeCopy() : nullptr;
    if (!copy)
        return;
    std::optional<ReadOnlyReplyLink> link;
    if (context.link)
        link.emplace(*context.link);
    ReplyContext copyContext{copy, context.icom, link ? &*link : nullptr, nullptr, context.handlers};
    CMERODualMsg again = pair;
    entry.handler(again, copyContext, entry.argument);
}

bool Contains(std::span<const int> codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool OnCommErrorsCleared(CMERODualMsg&, ReplyContext& context, int)
{
    NotifyFrame(context, 37, 0);
    return true;
}

bool OnSearchResultReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (context.frame && context.icom)
        context.frame->SetSearchMarkedPorts(pair.ReplyData(), context.icom->numPorts);
    return true;
}

bool OnAuxPortsSetReply(CMERODualMsg&, ReplyContext& context, int)
{
    if (context.link)
        context.link->SetControlRequest(kAuxPortsReadSlot, 0, true);
    return true;
}

bool OnSetConfirmed(CMERODualMsg&, ReplyContext& context, int slot)
{
    if (context.link)
        context.link->MarkAnswered(slot);
    return true;
}

} // namespace

ReplyProgramFlags& ProgramReplyFlags()
{
    static ReplyProgramFlags flags;
    return flags;
}

void ReplyHandlerTable::Register(int code, ReplyHandler handler, int argument)
{
    if (code < 0 || code > kMaxCode)
        return;
    m_entries[size_t(code)] = Entry{handler, argument, false};
}

void ReplyHandlerTable::MarkSetupItemReplies(const ReplyHandlerTable& families)
{
    for (size_t code = 0; code < m_entries.size(); ++code)
        if (m_entries[code].handler && m_entries[code].handler == families.m_entries[code].handler)
            m_entries[code].writesSetupItems = true;
}

const ReplyHandlerTable::Entry* ReplyHandlerTable::Find(int code) const
{
    if (code < 0 || code > kMaxCode || !m_entries[size_t(code)].handler)
        return nullptr;
    return &m_entries[size_t(code)];
}

void RegisterDispatcherReplies(ReplyHandlerTable& table)
{
    table.Register(37, OnCommErrorsCleared);
    table.Register(41, OnSearchResultReply);
    table.Register(134, OnAuxPortsSetReply);
    table.Register(221, OnSetConfirmed, kNetworkSetSlot);
    table.Register(263, OnSetConfirmed, kSnmpSetSlot);
    table.Register(274, OnSetConfirmed, kLogConfigSetSlot);
}

uint32_t NakHandlingEntry(int code)
{
    if (code < 0 || code > ReplyHandlerTable::kMaxCode)
        return 1;
    return Contains(kNakAnswerCodes, code) ? 0 : 1;
}

bool IsNakAnswer(int code)
{
    return NakHandlingEntry(code) == 0;
}

CMERODualMsg::CMERODualMsg(const CDualMessage& pair)
{
    request.CopyFrom(pair.request);
    reply.CopyFrom(pair.reply);
}

std::span<const uint8_t> CMERODualMsg::RequestData() const
{
    return {request.data.data(), std::min<size_t>(request.length, request.data.size())};
}

std::span<const uint8_t> CMERODualMsg::ReplyData() const
{
    return {reply.data.data(), std::min<size_t>(reply.length, reply.data.size())};
}

void NotifyFrame(ReplyContext& context, uintptr_t wParam, intptr_t lParam)
{
    if (context.frame)
        context.frame->OnRequestStatus(wParam, lParam);
}

bool CMERODualMsg::Dispatch(ReplyContext& context)
{
    itemsChanged = 0;
    const int appMode = context.frame ? context.frame->GetAppMode() : kAppModeFile;
    const int code = reply.code;

    if (reply.auth) {
        // The intercom wants a login first: ask for it once, decode nothing.
        ProgramReplyFlags().loggedIn = false;
        // A login (not a check) answered this way was refused, whatever its
        // bytes say: its handler asks the operator again. Queuing one more
        // login of the same name and password would only be refused again,
        // and leaving it at that would leave the link sending polls only,
        // waiting for a login that nothing ends.
        const auto asked = RequestData();
        const bool refusedLogin = code == MsgCode::Login && !asked.empty() && asked[0] != 0;
        if (context.link && !context.link->IsLoginQueued() && appMode == kAppModeOnline) {
            if (!refusedLogin)
                context.link->SetControlRequest(kLoginControlSlot, 1, true);
            context.link->SetLoginQueued(true);
        }
        if (!refusedLogin)
            return true;
    }

    if (reply.nak) {
        if (!Contains(kNakAnswerCodes, code) && context.frame) {
            context.frame->LightRefusedLamp();
            if (!context.frame->IsLampTimerRunning())
                context.frame->StartLampTimer(kLampPeriodMs);
        }
        // A refused login is still the login's answer: dropped, it would
        // leave the link sending polls only, waiting for a login that never
        // comes, with nobody told. Its handler asks the operator again.
        if (NakHandlingEntry(code) == 1 && code != MsgCode::Login)
            return true;
    }

    if (appMode == kAppModeFile && !Contains(kFileModeCodes, code))
        return true;

    const ReplyHandlerTable::Entry* entry = context.handlers ? context.handlers->Find(code) : nullptr;
    if (!entry)
        return true;
    const bool result = entry->handler(*this, context, entry->argument);
    if (entry->writesSetupItems)
        ApplyToMergeCopy(*this, context, *entry);

    if (itemsChanged)
        NotifyFrame(context, kItemChanged, 0);
    return result;
}

bool ReadItemRange(const CMERODualMsg& pair, const CIntercom& icom, uint32_t& first, uint32_t& count)
{
    ByteReader in(pair.RequestData());
    if (icom.HasCapability(26)) {
        first = in.u16be();
        count = in.u16be();
    } else {
        first = in.u8();
        count = in.u8();
    }
    return in.ok();
}

bool ReadPortRange(const CMERODualMsg& pair, uint32_t& first, uint32_t& count)
{
    ByteReader in(pair.RequestData());
    first = in.u16be();
    count = in.u16be();
    return in.ok();
}

bool ReplyBit(std::span<const uint8_t> bits, uint32_t i)
{
    const size_t byte = i / 8;
    if (byte >= bits.size())
        return false;
    return (bits[byte] >> (i % 8)) & 1;
}
