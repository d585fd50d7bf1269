#pragma once
// The resource, status and link-service reply handlers (registered into the
// dispatcher's table by their families). Each reads the item range from the
// request that was sent and writes what the reply carries into its targets;
// a value from the intercom never overwrites a field with a pending user
// edit. A reply that does not have the size its request calls for is
// ignored whole; an item beyond the document's arrays is skipped alone;
// nothing is read past the reply's data.

#include <cstdint>
#include <span>

#include "comm/ReplyDispatcher.h"
#include "diagnostics/TrunkInspectResult.h"

class CIntercomLog;

// What one handler works with, taken from the pair and the dispatch context.
struct ReplyEnv {
    CMEROeditDoc& doc;
    const CIntercom& icom;
    ReplyContext& context;
    CMERODualMsg& pair;
    // The main frame's refresh notification.
    void notify(uint32_t wParam, uint32_t lParam) const
    {
        if (context.frame)
            context.frame->OnRequestStatus(wParam, intptr_t(lParam));
    }
};

// The used data bytes of a message (bounded by its data area).
inline std::span<const uint8_t> RequestData(const CMEROMsg& msg)
{
    return std::span<const uint8_t>(msg.data.data(), msg.length < msg.data.size() ? msg.length : msg.data.size());
}

// Runs one handler body when the context has a document and a description.
inline bool RunReply(CMERODualMsg& pair, ReplyContext& context,
                     void (*body)(const CMEROMsg& request, const CMEROMsg& reply, ReplyEnv& env))
{
    if (!context.doc || !context.icom)
        return true;
    ReplyEnv env{*context.doc, *context.icom, context, pair};
    body(pair.request, pair.reply, env);
    return true;
}

// ---- Resources ----
bool OnGpiOutputReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnGpiInputReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnIfbSettingsReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnIsoSettingsReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnGroupMembersReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnForcesByOutputReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnForcesByInputReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnCrosspointStateReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnIfbDimReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnIfbListenSourceReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnDimGainReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnDimNameReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnUplStatementsReply(CMERODualMsg& pair, ReplyContext& context, int argument);
// Alphas (9, 50) and descriptions (78, 202).
bool OnAlphasReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnDescriptionsReply(CMERODualMsg& pair, ReplyContext& context, int argument);
// Memberships and bit lists.
bool OnPartyLineMembersReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnSpecialListMembersReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnIfbListMembersReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnDimMembersReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnDynamicMembersReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnSpecialFunctionReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnIsoSelfReply(CMERODualMsg& pair, ReplyContext& context, int argument);
// argument 0: the local tally flags (114), 1: the trunk tally flags (188).
bool OnPartyLineFlagReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnGpiInputStatesReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnGpiOutputStatesReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnUplStatementStatesReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnUplStatementListReply(CMERODualMsg& pair, ReplyContext& context, int argument);

// ---- Status and cards ----
bool OnMachineStatusReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnCommStatusReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnMachineVersionReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnDeviceMemoryReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnBusExpanderStatusReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnLUMOCardConfigReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnCardTypesReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnLUMOCardConfigSetReply(CMERODualMsg& pair, ReplyContext& context, int argument);

// ---- Panel families (DMT-102, RWS-32, MFL-32) and PXB-16 units ----
void RegisterPanelReplies(ReplyHandlerTable& table); // PanelReplies.cpp

// ---- Link services ----
// The intercom log writer the log line reply appends to (null: lines are
// acknowledged but not kept); the shell installs it with the log folder of
// the preferences. Answers the previous one.
CIntercomLog* SetIntercomLogWriter(CIntercomLog* log);
// Whether the intercom log preference is on; the shell installs the answer.
using IntercomLogPreference = bool (*)();
IntercomLogPreference SetIntercomLogPreference(IntercomLogPreference query);

// The answer to a trunk route inspection as the waiting view takes it from
// the query data of its control slot: a refused inspection is not valid.
struct TrunkInspectAnswer {
    bool valid = false;
    CTrunkInspectResult result;
};

bool OnLogStateReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnIntercomLogReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnLogConfigReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnLoginReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnUserTableReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnUserTableEndReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnOnlineUsersReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnNetworkConfigReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnSNMPSettingsReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnServerStateReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnAuxPortsReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnFrameStatusReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnXptInspectReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnTrunkInspectReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnModifyResultReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnAllPortStatusReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnTrunkedIntercomsReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnStatusSummaryReply(CMERODualMsg& pair, ReplyContext& context, int argument);
bool OnTerminalTextReply(CMERODualMsg& pair, ReplyContext& context, int argument);
