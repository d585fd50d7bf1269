// Replies to the control requests that serve the connection rather than the
// document: the intercom log, inspections and status bit lists. Answers that
// a waiting dialog reads are stored as the slot's query data with its
// answered mark, through the link driver, which takes its state lock.

#include <algorithm>
#include <vector>

#include "comm/IntercomLog.h"
#include "comm/Message.h"
#include "comm/ReplyDispatcher.h"
#include "comm/ReplyFamilies.h"
#include "model/MEROeditDoc.h"
#include "platform/ByteIO.h"
#include "setup/Intercom.h"

namespace {

CIntercomLog* g_intercomLog = nullptr;
IntercomLogPreference g_logPreference = nullptr;

// A log line reply: a flag byte and one 72-byte line.
constexpr size_t kLogReplySize = 1 + CIntercomLog::kRecordSize;
// The log viewer reloads on this update hint.
constexpr int kHintLogReload = 4;

bool Bit(std::span<const uint8_t> bits, size_t i) { return i / 8 < bits.size() && (bits[i / 8] & (1u << (i % 8))); }

void DoIntercomLog(const CMEROMsg&, const CMEROMsg& reply, ReplyEnv& env)
{
    const auto bytes = RequestData(reply);
    if (!(g_logPreference && g_logPreference()) || bytes.size() != kLogReplySize || bytes[0] == 0)
        return;
    // The writer reports its own failure once; the line counts as received.
    if (g_intercomLog)
        g_intercomLog->Append(bytes.subspan(1));
    if (env.context.frame)
        env.context.frame->SetLogAcknowledge(true);
    env.doc.UpdateAllViews(nullptr, kHintLogReload, nullptr);
}

void DoXptInspect(const CMEROMsg&, const CMEROMsg& reply, ReplyEnv& env)
{
    const auto bytes = RequestData(reply);
    // The reply's length (low byte first) and its data, kept whole.
    std::vector<uint8_t> block(bytes.size() + 2);
    block[0] = uint8_t(bytes.size() & 0xFF);
    block[1] = uint8_t(bytes.size() >> 8);
    std::copy(bytes.begin(), bytes.end(), block.begin() + 2);
    if (env.context.link) {
        env.context.link->SetQueryData(8, std::move(block));
        env.context.link->MarkAnswered(8);
    }
}

void DoAllPortStatus(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const uint32_t first = req.u16be();
    const uint32_t count = req.u16be();
    const auto bits = RequestData(reply);
    if (!req.ok() || bits.size() < (size_t(count) + 7) / 8)
        return;
    CBitArray& set = env.doc.m_portStatusBits;
    for (uint32_t i = 0; i < count; ++i)
        if (int(first + i) < set.GetSize())
            set.SetAt(int(first + i), Bit(bits, i));
    if (env.context.link)
        env.context.link->MarkAnswered(21);
    env.notify(197, 0);
}

void DoTrunkedIntercoms(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env)
{
    ByteReader req(RequestData(request));
    const uint32_t count = req.u16be();
    const auto bits = RequestData(reply);
    if (!req.ok() || bits.size() < (size_t(count) + 7) / 8)
        return;
    CBitArray& set = env.doc.m_trunkedIntercoms;
    for (uint32_t m = 0; m < count && int(m) < set.GetSize(); ++m)
        set.SetAt(int(m), Bit(bits, m));
    if (env.context.link)
        env.context.link->MarkAnswered(23);
    env.notify(199, 0);
}

void DoStatusSummary(const CMEROMsg&, const CMEROMsg& reply, ReplyEnv& env)
{
    // A short list is accepted: only the bits it carries are taken.
    const auto bits = RequestData(reply);
    CBitArray& set = env.doc.m_statusSummary;
    const size_t n = std::min(size_t(set.GetSize()), bits.size() * 8);
    for (size_t i = 0; i < n; ++i)
        set.SetAt(int(i), Bit(bits, i));
    if (env.context.link)
        env.context.link->MarkAnswered(29);
    env.notify(230, 0);
}

} // namespace

CIntercomLog* SetIntercomLogWriter(CIntercomLog* log)
{
    CIntercomLog* previous = g_intercomLog;
    g_intercomLog = log;
    return previous;
}

void SetIntercomLogPreference(IntercomLogPreference query) { g_logPreference = query; }

bool OnIntercomLogReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoIntercomLog); }
bool OnXptInspectReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoXptInspect); }
bool OnAllPortStatusReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoAllPortStatus); }
bool OnTrunkedIntercomsReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoTrunkedIntercoms); }
bool OnStatusSummaryReply(CMERODualMsg& pair, ReplyContext& context, int) { return RunReply(pair, context, DoStatusSummary); }

void RegisterServiceReplies(ReplyHandlerTable& table)
{
    table.Register(70, OnIntercomLogReply);
    table.Register(105, OnXptInspectReply);
    table.Register(197, OnAllPortStatusReply);
    table.Register(199, OnTrunkedIntercomsReply);
    table.Register(230, OnStatusSummaryReply);
}
