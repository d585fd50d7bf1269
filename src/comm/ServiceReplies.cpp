// Replies to the control requests that serve the connection and its users
// rather than the setup: logging, login and the authentication table, the
// connected users, the controllers' network settings, SNMP, the server
// state, the auxiliary ports, frame status, inspections, the modify result,
// status bit lists and the debug terminal. Answers that a waiting dialog
// reads are stored as the slot's query data with its answered mark, through
// the link driver, which takes its state lock for both.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "comm/IntercomLog.h"
#include "comm/Message.h"
#include "comm/ReplyDispatcher.h"
#include "comm/ReplyFamilies.h"
#include "devices/SNMPSettings.h"
#include "model/MEROeditDoc.h"
#include "platform/ByteIO.h"
#include "platform/MessageTarget.h"
#include "prefs/AuthTable.h"
#include "icom/LoginCredentials.h"
#include "prefs/MEROeditRestrictions.h"
#include "prefs/OnlineUserList.h"
#include "icom/Intercom.h"

namespace {

CIntercomLog* g_intercomLog = nullptr;
IntercomLogPreference g_logPreference = nullptr;

// Control slots answered here.
constexpr int kSlotCapabilities = 0; // code 93
constexpr int kSlotFrameStatus = 2;  // code 91
constexpr int kSlotServerState = 6;  // code 132
constexpr int kSlotXptInspect = 8;   // code 105
constexpr int kSlotAuxPorts = 18;    // code 133
constexpr int kSlotPortStatus = 21;  // code 197
constexpr int kSlotTrunkInspect = 22; // code 198
constexpr int kSlotTrunkedIcoms = 23; // code 199
constexpr int kSlotModifyResult = 25; // code 201
constexpr int kSlotNetwork = 26;     // code 220
constexpr int kSlotStatusSummary = 29; // code 230
constexpr int kSlotUserTable = 30;   // code 258
constexpr int kSlotUserTableEnd = 31; // code 259
constexpr int kSlotOnlineUsers = 34; // code 261
constexpr int kSlotSnmp = 35;        // code 262
constexpr int kSlotLogConfig = 37;   // code 273

// A log line reply: a flag byte and one 72-byte line.
constexpr size_t kLogReplySize = 1 + CIntercomLog::kRecordSize;
// The log viewer reloads on this update hint.
constexpr int kHintLogReload = 4;
// Logging modes: off, to file, to the serial port; anything else not known.
constexpr int kLogModeUnknown = -1;
constexpr int kLogModeLast = 2;
// Status bar panes and their texts.
constexpr int kPaneLog = 6;
constexpr int kPaneUsers = 8;
constexpr const char* kLogPaneText = "LOG";
constexpr const char* kUsersPaneText = "USERS:%u";
// The logging configuration reply: destination byte and IPv4 address.
constexpr size_t kLogConfigReplySize = 5;
// The login reply: logged in, administrator, restrictions required.
constexpr size_t kLoginReplySize = 3;
// The authentication table reply's head: flags word and count byte.
constexpr size_t kUserTableHead = 3;
// The controllers' network settings reply and its two blocks.
constexpr size_t kNetworkReplySize = 43;
constexpr const char* kHardwareAddressFormat = "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X";
// The modify result: two 32-bit values.
constexpr size_t kModifyResultSize = 8;
// The two auxiliary ports (J9 and J10).
constexpr uint32_t kAuxPortCount = 2;

// Window messages and commands posted here.
constexpr uint32_t kWmCommand = 0x0111;
constexpr uintptr_t kCmdLoginPrompt = 33037;
constexpr uint32_t kMsgServerState = 0x841D;
constexpr uint32_t kMsgTerminalChar = 0x8428;
constexpr uint8_t kCarriageReturn = 13;

bool Bit(std::span<const uint8_t> bits, size_t i) { return i / 8 < bits.size() && (bits[i / 8] & (1u << (i % 8))); }

void MarkAnswered(ReplyContext& context, int slot)
{
    if (context.link)
        context.link->MarkAnswered(slot);
}

// ---------------------------------------------------------------- logging

bool DoLogState(CMERODualMsg& pair, ReplyContext& context, int)
{
    const auto bytes = pair.ReplyData();
    if (bytes.empty() || !context.frame)
        return true;
    int mode = int8_t(bytes[0]);
    if (mode < 0 || mode > kLogModeLast)
        mode = kLogModeUnknown;
    context.frame->SetLogState(mode);
    context.frame->SetStatusPaneText(kPaneLog, mode != 0 ? kLogPaneText : "");
    return true;
}

void DoIntercomLog(const CMEROMsg&, const CMEROMsg& reply, ReplyEnv& env)
{
    const auto bytes = RequestData(reply);
    if (!(g_logPreference && g_logPreference()) || bytes.size() != kLogReplySize || bytes[0] == 0)
        return;
    // A line is acknowledged only once it is kept: while the writer fails
    // (it reports that once) the intercom keeps the line and sends it again.
    if (!g_intercomLog || !g_intercomLog->Append(bytes.subspan(1)))
        return;
    if (env.context.frame)
        env.context.frame->SetLogAcknowledge(true);
    env.doc.UpdateAllViews(nullptr, kHintLogReload, 0);
}

bool DoLogConfig(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader in(pair.ReplyData());
    if (in.remaining() != kLogConfigReplySize)
        return true;
    const uint8_t destination = in.u8();
    const uint32_t address = in.u32be();
    if (context.frame)
        context.frame->SetLogDestination(destination, address);
    MarkAnswered(context, kSlotLogConfig);
    return true;
}

// ---------------------------------------------------------------- users

bool DoLogin(CMERODualMsg& pair, ReplyContext& context, int)
{
    const auto request = pair.RequestData();
    const auto reply = pair.ReplyData();
    LoginState& login = CurrentLogin();
    const bool check = request.empty() || request[0] == 0;
    if (check) {
        // The check answers 0 while the session is logged in; a refused or
        // empty answer says nothing.
        if (reply.empty() || pair.reply.nak)
            return true;
        ProgramReplyFlags().loggedIn = reply[0] == 0;
        return true;
    }
    // A login refused outright, answered with the AUTH flag or too short to
    // read is a refused login: ignored, the link would wait for it for good,
    // sending nothing but polls. The rights stay as they were: none of them
    // can be read (an AUTH reply is never decoded).
    const bool readable = !pair.reply.nak && !pair.reply.auth && reply.size() >= kLoginReplySize;
    const bool loggedIn = readable && reply[0] != 0;
    ProgramReplyFlags().loggedIn = loggedIn;
    if (readable) {
        login.record.administrator = reply[1] != 0;
        login.record.requiresRestrictions = reply[2] != 0;
    }

    MessageTarget* mainWindow = context.frame ? context.frame->MainWindow() : nullptr;
    if (!loggedIn) {
        // A refused login asks again and leaves the rights as they are: a
        // failed login never lifts restrictions.
        if (mainWindow)
            mainWindow->Post(kWmCommand, kCmdLoginPrompt, 0);
        return true;
    }
    if (login.record.administrator && context.link)
        context.link->SetControlRequest(kSlotUserTable, 0, true);
    if (context.frame)
        context.frame->SaveAuthenticationKey();

    // A loaded restrictions file rules over what the intercom says.
    CMEROeditRestrictions& restrictions = TheRestrictions();
    if (mainWindow && !restrictions.IsLoaded()) {
        if (login.record.requiresRestrictions)
            restrictions.SetEnabled(true);
        else
            restrictions.Unload();
        // The setup's items take the rights the login brought.
        if (context.doc)
            context.doc->MarkRestrictedItems();
        context.frame->RebuildMenu();
        context.frame->RefreshCurrentView();
    }
    return true;
}

bool DoUserTable(CMERODualMsg& pair, ReplyContext& context, int)
{
    const auto bytes = pair.ReplyData();
    if (bytes.size() < kUserTableHead || bytes.size() != kUserTableHead + kUserRecordSize * bytes[2])
        return true;
    // Unsent local edits of the table are kept.
    CAuthTable& table = CurrentAuthTable();
    if (!table.changed)
        table.Parse(bytes, false);
    MarkAnswered(context, kSlotUserTable);
    return true;
}

bool DoUserTableEnd(CMERODualMsg&, ReplyContext& context, int)
{
    MarkAnswered(context, kSlotUserTableEnd);
    // Storing the table may change what the intercom offers.
    if (context.link)
        context.link->SetControlRequest(kSlotCapabilities, 0, true);
    return true;
}

bool DoOnlineUsers(CMERODualMsg& pair, ReplyContext& context, int)
{
    COnlineUserList& users = CurrentOnlineUsers();
    users.Parse(pair.ReplyData());
    MarkAnswered(context, kSlotOnlineUsers);
    if (context.frame) {
        char text[32];
        std::snprintf(text, sizeof text, kUsersPaneText, unsigned(users.GetCount()));
        context.frame->SetStatusPaneText(kPaneUsers, text);
    }
    return true;
}

// ---------------------------------------------------------------- devices

ControllerRecord ReadController(ByteReader& in)
{
    ControllerRecord record;
    record.flags = in.u8();
    record.address = in.u32be();
    record.mask = in.u32be();
    record.gateway = in.u32be();
    record.value = in.u16be();
    uint8_t mac[6] = {};
    in.bytes(mac, sizeof mac);
    char text[24];
    std::snprintf(text, sizeof text, kHardwareAddressFormat, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    record.hardwareAddress = text;
    return record;
}

bool DoNetworkConfig(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader in(pair.ReplyData());
    if (in.remaining() != kNetworkReplySize)
        return true;
    const uint32_t presence = in.u8();
    const ControllerRecord active = ReadController(in);
    const ControllerRecord standby = ReadController(in);
    // The link driver switches to the partner from these records once the
    // reply has been handled.
    if (context.link)
        context.link->SetControllerRecords(active, standby, presence);
    MarkAnswered(context, kSlotNetwork);
    return true;
}

bool DoSnmpSettings(CMERODualMsg& pair, ReplyContext& context, int)
{
    const auto bytes = pair.ReplyData();
    if (bytes.size() != CSNMPSettings::kBlockSize)
        return true;
    // The operator's unsent edits stay; the waiting dialog is still answered.
    if (g_SNMPSettings.m_bChanged != 0 || g_SNMPSettings.Decode(bytes, false) != 0)
        MarkAnswered(context, kSlotSnmp);
    return true;
}

bool DoServerState(CMERODualMsg& pair, ReplyContext& context, int)
{
    const auto request = pair.RequestData();
    const auto reply = pair.ReplyData();
    if (reply.empty())
        return true;
    // The setup file name ends at its first zero or with the reply.
    const auto name = reply.subspan(1);
    const auto end = std::find(name.begin(), name.end(), uint8_t(0));
    std::string text(name.begin(), end);
    if (context.link) {
        context.link->SetQueryData(kSlotServerState, std::move(text));
        context.link->MarkAnswered(kSlotServerState);
    }
    if (context.frame && context.frame->MainWindow())
        context.frame->MainWindow()->Post(kMsgServerState, request.empty() ? 0 : request[0], reply[0]);
    return true;
}

bool DoAuxPorts(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader req(pair.RequestData());
    const uint32_t first = req.u8();
    const uint32_t count = req.u8();
    if (!req.ok())
        return true;
    const uint32_t taken = first < kAuxPortCount ? std::min(count, kAuxPortCount - first) : 0;
    const auto reply = pair.ReplyData();
    if (reply.size() < 2 * size_t(taken))
        return true;
    if (context.frame)
        for (uint32_t k = 0; k < taken; ++k)
            context.frame->SetAuxPortCodes(int(first + k), reply[2 * k], reply[2 * k + 1]);
    MarkAnswered(context, kSlotAuxPorts);
    if (context.frame)
        context.frame->SaveAuxPortSettings();
    return true;
}

// ---------------------------------------------------------------- status

// The frame index the request asked for (the slot's control data).
bool FrameStatusIndex(ReplyLinkServices& link, uint32_t& index)
{
    const std::any data = link.GetControlData(kSlotFrameStatus);
    if (const auto* v = std::any_cast<uint32_t>(&data))
        index = *v;
    else if (const auto* i = std::any_cast<int>(&data); i && *i >= 0)
        index = uint32_t(*i);
    else
        return false;
    index &= 0xFFFF;
    return true;
}

void DoFrameStatus(const CMEROMsg&, const CMEROMsg& reply, ReplyEnv& env)
{
    const auto bytes = RequestData(reply);
    uint32_t index = 0;
    if (bytes.empty() || !env.context.link || !FrameStatusIndex(*env.context.link, index))
        return;
    if (index < env.doc.m_frameStatus.size())
        env.doc.m_frameStatus[index] = bytes[0];
    // With per-frame status the next frame is asked until all are known.
    if (env.icom.HasCapability(70) && index + 1 < env.icom.numFrames)
        env.context.link->SetControlRequest(kSlotFrameStatus, index + 1, true);
    else
        env.context.link->MarkAnswered(kSlotFrameStatus);
    env.notify(91, 0);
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
        env.context.link->SetQueryData(kSlotXptInspect, std::move(block));
        env.context.link->MarkAnswered(kSlotXptInspect);
    }
}

bool DoTrunkInspect(CMERODualMsg& pair, ReplyContext& context, int)
{
    TrunkInspectAnswer answer;
    // A refused inspection is kept as an invalid answer so that the waiting
    // view shows the failure.
    answer.valid = !pair.reply.nak;
    if (answer.valid)
        CTrunkInspectResult::Decode(pair.ReplyData(), answer.result);
    if (context.link) {
        context.link->SetQueryData(kSlotTrunkInspect, std::move(answer));
        context.link->MarkAnswered(kSlotTrunkInspect);
    }
    NotifyFrame(context, 198, 0);
    return true;
}

bool DoModifyResult(CMERODualMsg& pair, ReplyContext& context, int)
{
    ByteReader in(pair.ReplyData());
    if (in.remaining() != kModifyResultSize)
        return true;
    const uint32_t first = in.u32be();
    const uint32_t second = in.u32be();
    if (context.link) {
        context.link->SetModifyResult(first, second);
        context.link->MarkAnswered(kSlotModifyResult);
    }
    return true;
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
        if (int64_t(first) + i < set.GetSize())
            set.SetAt(int(first + i), Bit(bits, i));
    if (env.context.link)
        env.context.link->MarkAnswered(kSlotPortStatus);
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
        env.context.link->MarkAnswered(kSlotTrunkedIcoms);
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
        env.context.link->MarkAnswered(kSlotStatusSummary);
    env.notify(230, 0);
}

bool DoTerminalText(CMERODualMsg& pair, ReplyContext& context, int)
{
    MessageTarget* terminal = context.frame ? context.frame->DebugTerminal() : nullptr;
    if (!terminal)
        return true;
    // The text continues after whatever the terminal shows; the terminal
    // makes its own new lines, so carriage returns are left out.
    context.frame->MoveTerminalCaretToEnd();
    for (const uint8_t c : pair.ReplyData())
        if (c != kCarriageReturn)
            terminal->Send(kMsgTerminalChar, c, 1);
    return true;
}

} // namespace

CIntercomLog* SetIntercomLogWriter(CIntercomLog* log)
{
    CIntercomLog* previous = g_intercomLog;
    g_intercomLog = log;
    return previous;
}

IntercomLogPreference SetIntercomLogPreference(IntercomLogPreference query)
{
    return std::exchange(g_logPreference, query);
}

bool OnLogStateReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoLogState(p, c, a); }
bool OnIntercomLogReply(CMERODualMsg& p, ReplyContext& c, int) { return RunReply(p, c, DoIntercomLog); }
bool OnLogConfigReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoLogConfig(p, c, a); }
bool OnLoginReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoLogin(p, c, a); }
bool OnUserTableReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoUserTable(p, c, a); }
bool OnUserTableEndReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoUserTableEnd(p, c, a); }
bool OnOnlineUsersReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoOnlineUsers(p, c, a); }
bool OnNetworkConfigReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoNetworkConfig(p, c, a); }
bool OnSNMPSettingsReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoSnmpSettings(p, c, a); }
bool OnServerStateReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoServerState(p, c, a); }
bool OnAuxPortsReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoAuxPorts(p, c, a); }
bool OnFrameStatusReply(CMERODualMsg& p, ReplyContext& c, int) { return RunReply(p, c, DoFrameStatus); }
bool OnXptInspectReply(CMERODualMsg& p, ReplyContext& c, int) { return RunReply(p, c, DoXptInspect); }
bool OnTrunkInspectReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoTrunkInspect(p, c, a); }
bool OnModifyResultReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoModifyResult(p, c, a); }
bool OnAllPortStatusReply(CMERODualMsg& p, ReplyContext& c, int) { return RunReply(p, c, DoAllPortStatus); }
bool OnTrunkedIntercomsReply(CMERODualMsg& p, ReplyContext& c, int) { return RunReply(p, c, DoTrunkedIntercoms); }
bool OnStatusSummaryReply(CMERODualMsg& p, ReplyContext& c, int) { return RunReply(p, c, DoStatusSummary); }
bool OnTerminalTextReply(CMERODualMsg& p, ReplyContext& c, int a) { return DoTerminalText(p, c, a); }

void RegisterServiceReplies(ReplyHandlerTable& table)
{
    table.Register(67, OnLogStateReply);
    table.Register(70, OnIntercomLogReply);
    table.Register(273, OnLogConfigReply);
    table.Register(257, OnLoginReply);
    table.Register(258, OnUserTableReply);
    table.Register(259, OnUserTableEndReply);
    table.Register(261, OnOnlineUsersReply);
    table.Register(220, OnNetworkConfigReply);
    table.Register(262, OnSNMPSettingsReply);
    table.Register(132, OnServerStateReply);
    table.Register(133, OnAuxPortsReply);
    table.Register(91, OnFrameStatusReply);
    table.Register(105, OnXptInspectReply);
    table.Register(198, OnTrunkInspectReply);
    table.Register(201, OnModifyResultReply);
    table.Register(197, OnAllPortStatusReply);
    table.Register(199, OnTrunkedIntercomsReply);
    table.Register(230, OnStatusSummaryReply);
    table.Register(217, OnTerminalTextReply);
}
