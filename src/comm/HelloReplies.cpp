// The replies that keep the program's picture of the connected intercom
// current: the hello with its start-up sequence of queries and the rebuild
// of the document and the request managers when the announced description
// differs, the capability bits, the priority ranges, the alpha change
// counters, the sizing parameters and the resize test answer.

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <memory>

#include "comm/AlphaCounterCache.h"
#include "comm/FileRequestRules.h"
#include "comm/ReplyDispatcher.h"
#include "platform/TextFormat.h"
#include "model/MEROeditDoc.h"
#include "platform/ByteIO.h"
#include "platform/MessageTarget.h"
#include "icom/Intercom.h"
#include "icom/SysConfig.h"
#include "icom/XptGainTable.h"

namespace {

// Control slots the start-up sequence and these replies use.
constexpr int kSlotCapabilities = 0;    // code 93
constexpr int kSlotSystemConfig = 1;    // code 40 / 228
constexpr int kSlotFrameStatus = 2;     // code 91
constexpr int kSlotGainTable = 3;       // code 96
constexpr int kSlotPriorities = 4;      // code 98
constexpr int kSlotFileRequest = 6;     // code 132
constexpr int kSlotSizeTest = 12;       // code 92 / 229
constexpr int kSlotLogLine = 13;        // code 70
constexpr int kSlotLogSetA = 14;        // code 69
constexpr int kSlotLogSetB = 15;        // code 68
constexpr int kSlotLogState = 16;       // code 67
constexpr int kSlotAuxLocal = 17;
constexpr int kSlotAuxPorts = 18;       // code 133
constexpr int kSlotUplEnables = 20;     // code 170
constexpr int kSlotPortList = 21;       // code 197
constexpr int kSlotControllers = 26;    // code 220
// The alpha counter managers of alpha sets 1..3.
constexpr int kAlphaCounterManagerSlot = 259;

// Window messages and commands the hello posts to the frame.
constexpr uint32_t kMsgConfigChanged = 0x8412;
constexpr uint32_t kMsgNameMismatch = 0x842C;
constexpr uint32_t kMsgSizeRefused = 0x841C;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uintptr_t kCmdLogToFile = 32830;

constexpr int kErrorKindLookupAlphas = 11;
constexpr const char* kLookupAlphasText =
    "The intercom is currently configured to use look-up alphas. Unless you are using this feature to support "
    "RN9400+ keypad programming sequences (which require a special version of keypanel firmware), it is "
    "recommended that you reconfigure the intercom and disable look-up alphas.";

// Bits of the hello's status word.
constexpr uint16_t kStatusRestart = 0x01;
constexpr uint16_t kStatusLogLines = 0x02;
constexpr uint16_t kStatusCapabilities = 0x04;
constexpr uint16_t kStatusFileRequest = 0x08;
constexpr uint16_t kStatusExtendedHello = 0x10;

// The capability reply carries this many bits.
constexpr int kCapabilityReplyBits = 103;
// Never changed by the capability reply.
constexpr int kCapabilityKeptBit = 93;

// Which steps of the start-up sequence are still due. Program-wide, as the
// sequence spans connections.
struct HelloSequence {
    bool log = true, controller = true, capabilities = true, priorities = true, frameStatus = true,
         gainTable = true, auxPorts = true, uplEnables = true, portList = true, spare = true;
    bool capabilityDefaultsApplied = false;
    bool priorityDefaultsApplied = false;
    bool restart = false;

    void SetAllSteps()
    {
        log = controller = capabilities = priorities = frameStatus = gainTable = auxPorts = uplEnables = portList =
            spare = true;
    }
};

HelloSequence& Sequence()
{
    static HelloSequence sequence;
    return sequence;
}


// When the hello last asked about an announced setup-file request.
// Program-wide, as the answered mark it goes with spans connections.
std::chrono::steady_clock::time_point& LastFileRequestQuery()
{
    static std::chrono::steady_clock::time_point asked;
    return asked;
}

void Queue(ReplyContext& context, int slot, uint32_t data)
{
    context.link->SetControlRequest(slot, data, true);
}

// One step of the optional queries: queue it when the intercom has the
// capability (answer true: the handler ends), else forget the old answer.
bool RunStep(ReplyContext& context, bool& due, int capability, int slot, int answeredSlot)
{
    if (!due)
        return false;
    due = false;
    if (context.icom->HasCapability(capability)) {
        Queue(context, slot, 0);
        return true;
    }
    context.link->ClearAnswered(answeredSlot);
    return false;
}

bool FilePassRunning(const ReplyContext& context) { return context.doc && context.doc->IsFilePassRunning(); }

// Whether a step of the start-up sequence would still reset the
// description's capabilities or priorities, or ask the intercom for them.
bool DescriptionStepsDue(const HelloSequence& seq, const ReplyLinkServices& link)
{
    return seq.capabilities || seq.priorities ||
           (!seq.capabilityDefaultsApplied && !link.IsAnswered(kSlotCapabilities)) ||
           (!seq.priorityDefaultsApplied && !link.IsAnswered(kSlotPriorities));
}

// Walks the start-up sequence; true when a step queued its query and the
// hello ends there.
bool RunStartupSequence(ReplyContext& context, uint16_t status, const CSysConfigRecord& record, int appMode)
{
    HelloSequence& seq = Sequence();
    ReplyLinkServices& link = *context.link;
    ReplyFrameServices& frame = *context.frame;
    CIntercom& icom = *context.icom;

    if (seq.log) {
        seq.log = false;
        if (frame.LogDestinationTest() && frame.LogPermissionTest()) {
            Queue(context, kSlotLogSetA, 0);
            const int state = frame.GetLogState();
            if (state != -1)
                Queue(context, kSlotLogSetB, uint32_t(state));
            else if (frame.LogModePreference() >= 0)
                Queue(context, kSlotLogSetB, uint32_t(frame.LogModePreference()));
        }
        Queue(context, kSlotLogState, 0);
    }
    if (seq.controller) {
        seq.controller = false;
        if (link.IsNetworkLink() && icom.HasCapability(68))
            Queue(context, kSlotControllers, 0);
    }
    if (appMode == kAppModeFile)
        return true;

    // A setup file being read or written walks the description's
    // capabilities and priorities: the steps that reset them or ask the
    // intercom for them wait until the pass has ended, as a rebuild does.
    if (FilePassRunning(context) && DescriptionStepsDue(seq, link))
        return true;

    if (seq.capabilities) {
        seq.capabilities = false;
        if (status & kStatusCapabilities) {
            Queue(context, kSlotCapabilities, 0);
            return true;
        }
        link.ClearAnswered(kSlotCapabilities);
    }
    if (!seq.capabilityDefaultsApplied && !link.IsAnswered(kSlotCapabilities)) {
        seq.capabilityDefaultsApplied = true;
        icom.ResetCapabilities(0);
    }
    if ((status & kStatusCapabilities) && !link.IsAnswered(kSlotCapabilities)) {
        seq.capabilities = true;
        seq.capabilityDefaultsApplied = false;
        return true;
    }

    if (RunStep(context, seq.priorities, 5, kSlotPriorities, kSlotPriorities))
        return true;
    if (!seq.priorityDefaultsApplied && !link.IsAnswered(kSlotPriorities)) {
        seq.priorityDefaultsApplied = true;
        icom.minIFBPriority = 1;
        icom.maxIFBPriority = 3;
        icom.minTrunkIFBPriority = 1;
        icom.maxTrunkIFBPriority = 3;
        icom.minTrunkPriority = 0;
        icom.maxTrunkPriority = 10;
    }
    if (icom.HasCapability(5) && !link.IsAnswered(kSlotPriorities)) {
        seq.priorities = true;
        seq.priorityDefaultsApplied = false;
        return true;
    }

    if (frame.IsDescriptionSynchronised()) {
        if (RunStep(context, seq.frameStatus, 1, kSlotFrameStatus, kSlotFrameStatus))
            return true;
        if (RunStep(context, seq.gainTable, 3, kSlotGainTable, kSlotGainTable))
            return true;
        if (seq.auxPorts) {
            seq.auxPorts = false;
            if (icom.HasCapability(24)) {
                if (frame.SaveAdvancedCommLocally())
                    frame.SendSavedAuxPortSettings();
                else
                    Queue(context, kSlotAuxPorts, 0);
                return true;
            }
            link.ClearAnswered(frame.SaveAdvancedCommLocally() ? kSlotAuxLocal : kSlotAuxPorts);
        }
        if (seq.uplEnables) {
            seq.uplEnables = false;
            if (icom.HasCapability(22) && record.numUPLStatements != 0) {
                Queue(context, kSlotUplEnables, 0);
                return true;
            }
            link.ClearAnswered(kSlotUplEnables);
        }
        if (RunStep(context, seq.portList, 47, kSlotPortList, kSlotPortList))
            return true;
    }
    return false;
}

// Whether two descriptions name the same intercom family.
bool SameFamily(const CIntercom& a, const CIntercom& b)
{
    const auto family = [](const CIntercom& icom) {
        return std::array{icom.isVirn, icom.isMero, icom.isRn9x, icom.isMeroSlave, icom.isDalvex};
    };
    return family(a) == family(b);
}

bool OnHelloReply(CMERODualMsg& pair, ReplyContext& context, int longForm)
{
    if (!context.icom || !context.link || !context.frame)
        return true;
    ReplyFrameServices& frame = *context.frame;
    HelloSequence& seq = Sequence();

    const CSysConfigRecord record(pair.ReplyData(), longForm ? CSysConfigRecord::kVersionedForm
                                                             : CSysConfigRecord::kShortForm);
    // Bytes that do not fit their form refuse the link at once; figures
    // beyond what the program holds are refused below with their message.
    if (!record.valid && !record.beyondLimits)
        return false;

    int extendedHello = 0;
    const int result = ValidateHelloRecord(record, longForm, extendedHello);
    ProgramReplyFlags().helloReceived = true;
    if (context.link->TakeNewConnection()) {
        ProgramReplyFlags().fullRefreshDue = true;
        ProgramReplyFlags().allPortsRefreshDue = true;
    }
    frame.UpdateIntercomTypeIndicator();

    if (extendedHello) {
        if (record.statusFlags & kStatusRestart)
            seq.restart = true;
        return false;
    }
    if (result < 0) {
        frame.SetRefusal(true, result);
        return true;
    }
    frame.SetRefusal(false, 0);
    const uint16_t status = record.statusFlags;
    const int appMode = frame.GetAppMode();

    if ((status & kStatusRestart) || seq.restart) {
        seq.restart = false;
        seq.SetAllSteps();
        frame.RearmFirstRequestFlags();
        seq.capabilityDefaultsApplied = false;
        seq.priorityDefaultsApplied = false;
    } else {
        if ((status & kStatusLogLines) || frame.GetLogAcknowledge()) {
            uint32_t data = frame.GetLogAcknowledge() ? 1 : 0;
            if (context.icom->HasCapability(67))
                data |= uint32_t(CIntercom::AlphaSizeIndex(context.icom->GetAlphaSize()) & 7) << 4;
            Queue(context, kSlotLogLine, data);
            frame.SetLogAcknowledge(false);
            if (frame.GetLogState() == -1 && frame.MainWindow())
                frame.MainWindow()->Post(kWmCommand, kCmdLogToFile, 0);
        }
        // Asked only where the frame fetches the answer, and while a request
        // is queued at most once a poll period: an intercom keeps announcing
        // a request it has made, and each answer is followed at once by the
        // next hello.
        if ((status & kStatusFileRequest) && FetchesFileRequests(*context.icom, frame.ServerModeSupport()) &&
            !context.link->IsControlRequestPending(kSlotFileRequest)) {
            auto& lastAsked = LastFileRequestQuery();
            const auto now = std::chrono::steady_clock::now();
            if (IsFileRequestQueryDue(context.link->IsAnswered(kSlotFileRequest), now - lastAsked,
                                      context.link->PollPeriod())) {
                lastAsked = now;
                Queue(context, kSlotFileRequest, 0);
            }
        }
    }

    // An intercom answering under another name than the profile's.
    if (appMode != kAppModeFile && !record.name.empty() && !EqualsNoCase(record.name, "LOCL") &&
        frame.ProfileName() != "Default" && frame.ProfileName() != record.name) {
        const std::string* text = frame.SetReportedName(record.name);
        if (frame.MainWindow())
            frame.MainWindow()->Post(kMsgNameMismatch, 0, reinterpret_cast<intptr_t>(text));
        return true;
    }

    if (RunStartupSequence(context, status, record, appMode))
        return true;

    CIntercom next = *context.icom;
    next.AssignSysConfig(record);
    // The family goes with the intercom's description, never before it is
    // accepted: the assignment takes the figures only.
    record.SetKindFlags(next);

    // A setup file being read or written walks the description in use and
    // the document's arrays: they stay until the pass has ended, and the
    // first hello after it finds the same difference and acts on it. The
    // family counts too: the sizing block a write puts in the file names it.
    if (context.doc && context.doc->IsFilePassRunning() &&
        !(frame.IsDescriptionSynchronised() && CIntercom::IsSameAs(next, *context.icom) &&
          SameFamily(next, *context.icom)))
        return true;

    if (frame.IsDescriptionSynchronised()) {
        if (CIntercom::IsSameAs(next, *context.icom)) {
            context.icom->statusFlags = record.statusFlags;
            // The comparison leaves the family out.
            if (!SameFamily(next, *context.icom)) {
                record.SetKindFlags(*context.icom);
                frame.UpdateIntercomTypeIndicator();
            }
            frame.SetDescriptionChanged(false);
            // The start-up sequence has run to its end for the description
            // in use: the link driver's normal reading begins.
            context.link->ConfirmConfiguration();
            if (context.icom->HasCapability(58)) {
                for (int i = 0; i < 3; ++i) {
                    if (IsAlphaStampCompared(*context.icom, i + 1) &&
                        !context.link->HeldSetCounterEquals(i + 1, record.alphaStamps[size_t(i)]))
                        context.link->RequestItemsUpTo(uint32_t(context.icom->maxMatrices) + 1,
                                                       kAlphaCounterManagerSlot + i);
                }
                for (int i = 0; i < 3; ++i)
                    context.link->SetLatestSetCounter(i + 1, record.alphaStamps[size_t(i)]);
            }
            return true;
        }
        if (frame.MainWindow())
            frame.MainWindow()->Post(kMsgConfigChanged, 1, 0);
    } else {
        // Both sides as a store and load leave them: what the profile has no
        // value for (or keeps only under a capability) cannot make an
        // intercom whose description was made the default differ again.
        CIntercom saved;
        saved.LoadFromRegistry();
        if (!CIntercom::IsSameAs(CIntercom::AsStoredAndLoaded(saved), CIntercom::AsStoredAndLoaded(next)) &&
            frame.MainWindow())
            frame.MainWindow()->Post(kMsgConfigChanged, 0, 0);
    }

    if (frame.IsDescriptionSynchronised())
        context.link->ResetRequests();
    else
        frame.SetDescriptionSynchronised(true);

    *context.icom = next;
    if (!context.icom->HasCapability(79))
        context.icom->DistributePortsOverFrames();
    context.icom->RecalcSlotLayout();

    // Both rebuilds take DocumentRebuildLock() exclusively, so the worker
    // is never choosing or building a request from the arrays meanwhile.
    if (context.doc)
        context.doc->CreateDocumentData(1);
    context.link->CreateRequestManagers();
    frame.ClearRefreshStates();
    frame.RestartPolling();
    frame.ClearUndo();
    frame.ClearHistory();
    frame.RebuildMenu();
    // The family pane names the family of the description now in use.
    frame.UpdateIntercomTypeIndicator();

    frame.SetDescriptionChanged(true);
    seq.restart = true;

    if (context.icom->options & IntercomOption::UseLookupAlphas)
        frame.ReportError(kErrorKindLookupAlphas, kLookupAlphasText);
    return true;
}

bool OnConnectReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    const auto data = pair.ReplyData();
    if (data.empty() || (data[0] != 0x9E && data[0] != 0xAD))
        return true;
    auto inner = std::make_unique<CMERODualMsg>();
    inner->request = pair.request;
    inner->reply.code = data[0] == 0x9E ? 1 : 171;
    std::copy(data.begin() + 1, data.end(), inner->reply.data.begin());
    inner->reply.length = uint32_t(data.size() - 1);
    return inner->Dispatch(context);
}

bool OnCapabilitiesReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (!context.icom || !context.link)
        return true;
    // Asked again once the setup file being walked is done with.
    if (FilePassRunning(context)) {
        Sequence().capabilities = true;
        return true;
    }
    CIntercom& icom = *context.icom;
    const auto data = pair.ReplyData();
    bool changed = false;
    for (int r = 0; r < kCapabilityReplyBits; ++r) {
        const int c = CapabilityOfReplyBit(r);
        if (c < 0 || c == kCapabilityKeptBit)
            continue;
        const bool bit = ReplyBit(data, uint32_t(r));
        if (icom.HasCapability(c) != bit) {
            icom.SetCapability(c, bit);
            changed = true;
        }
    }
    if (icom.HasCapability(63) && !icom.HasCapability(64)) {
        icom.SetCapability(64, true);
        changed = true;
    }
    if (!icom.HasCapability(87))
        ProgramReplyFlags().loggedIn = false;

    context.link->MarkAnswered(kSlotCapabilities);
    context.link->CreateRequestManagers();
    if (context.frame) {
        context.frame->ClearRefreshStates();
        context.frame->RestartPolling();
        if (changed)
            context.frame->RebuildMenu();
    }
    return true;
}

// The intercom's crosspoint gain table, asked for while going online: it
// replaces the program's table whole and goes to the intercom profile's
// settings; a count of 0, above 256 or beyond the bytes changes nothing.
bool OnGainTableReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (context.icom)
        CXptGainTable::Current().DecodeReply(pair.ReplyData(), *context.icom);
    return true;
}

bool OnPrioritiesReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (!context.icom || !context.link)
        return true;
    ByteReader in(pair.ReplyData());
    uint8_t first[3], count[3];
    for (int i = 0; i < 3; ++i) {
        first[i] = in.u8();
        count[i] = in.u8();
    }
    // A reply without its three ranges would set nonsense limits.
    if (in.failed())
        return true;
    // Asked again once the setup file being walked is done with.
    if (FilePassRunning(context)) {
        Sequence().priorities = true;
        return true;
    }
    auto last = [&](int i) { return uint8_t(first[i] + count[i] - 1); };
    CIntercom& icom = *context.icom;
    icom.minIFBPriority = first[0];
    icom.maxIFBPriority = last(0);
    icom.minTrunkIFBPriority = first[1];
    icom.maxTrunkIFBPriority = last(1);
    icom.minTrunkPriority = first[2];
    icom.maxTrunkPriority = last(2);
    context.link->MarkAnswered(kSlotPriorities);
    NotifyFrame(context, 98, 0);
    return true;
}

bool OnAlphaCountersReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (!context.icom || !context.link)
        return true;
    ByteReader req(pair.RequestData());
    const int alphaSet = req.u8();
    const uint32_t m0 = req.u16be();
    const uint32_t n = req.u16be();
    if (req.failed() || alphaSet < 1 || alphaSet > 3)
        return true;
    ByteReader in(pair.ReplyData());
    const uint32_t k = in.u8();
    if (in.failed())
        return true;
    context.link->CopyLatestSetCounterToHeld(alphaSet);
    for (uint32_t m = m0; m < m0 + n; ++m) {
        for (uint32_t j = 0; j < k; ++j) {
            const uint16_t v = in.u16be();
            if (in.failed())
                return true; // nothing is read past the counters that came
            if (m > 0xFF || j > 0xFF)
                continue;
            // A list this intercom does not have is never read: its
            // counter would never be held, so it would be read again after
            // every counter reply.
            if (!context.icom->IsTypeAvailable(int(m), int(j)))
                continue;
            const uint32_t key = uint32_t(alphaSet) << 16 | m << 8 | j;
            context.link->SetLatestCounter(key, v);
            if (!context.link->HeldCounterEquals(key, v))
                context.link->QueueAlphaReread(key);
        }
    }
    return true;
}

bool OnSystemConfigReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (!context.link)
        return true;
    SystemConfiguration config;
    config.extended = pair.request.code == 228;
    const auto data = pair.ReplyData();
    // A reply cut short or running over its form is no answer: the record
    // held and its answered mark stay as they are.
    if (data.size() != config.WireSize())
        return true;
    if (!config.Decode(data)) {
        // Sizes beyond what the program holds: the intercom is refused as a
        // hello with no usable layout is, and nothing held changes.
        if (context.frame)
            context.frame->SetRefusal(true, kHelloBadLayout);
        return true;
    }
    context.link->SetQueryData(kSlotSystemConfig, config);
    context.link->MarkAnswered(kSlotSystemConfig);
    return true;
}

bool OnSizeTestReply(CMERODualMsg& pair, ReplyContext& context, int)
{
    if (!context.link)
        return true;
    SizeTestResult result;
    // An answer too short for the figures is no answer: marking it answered
    // would show the size test's success for an intercom that said nothing.
    if (!result.Decode(pair.ReplyData()))
        return true;
    context.link->SetQueryData(kSlotSizeTest, result);
    context.link->MarkAnswered(kSlotSizeTest);
    const auto request = pair.RequestData();
    if (!request.empty() && request[0] != 0 && result.resultFlags != 0 && context.frame && context.frame->MainWindow())
        context.frame->MainWindow()->Post(kMsgSizeRefused, result.resultFlags, 0);
    return true;
}

} // namespace

int CapabilityOfReplyBit(int r)
{
    if (r < 0 || r >= kCapabilityReplyBits)
        return -1;
    if (r <= 14 || (r >= 16 && r <= 20))
        return r;
    if (r == 22)
        return 15;
    if ((r >= 23 && r <= 34) || r >= 36)
        return r - 2;
    return -1; // 15, 21 and 35 carry nothing
}

void ResetHelloSequence()
{
    Sequence() = HelloSequence{};
    LastFileRequestQuery() = {};
}

void RearmHelloDescriptionSteps()
{
    HelloSequence& seq = Sequence();
    seq.capabilities = true;
    seq.priorities = true;
    seq.capabilityDefaultsApplied = false;
    seq.priorityDefaultsApplied = false;
}

int ValidateHelloRecord(const CSysConfigRecord& record, int longForm, int& extendedHello)
{
    extendedHello = 0;
    // The record is judged by its own figures: nothing of it, not even its
    // family, reaches the description in use here. A refused device, and
    // any hello in FILE mode, leave that description as it is.
    if (record.beyondLimits || !record.valid)
        return kHelloBadLayout;
    if (!longForm && (record.statusFlags & kStatusExtendedHello)) {
        ProgramReplyFlags().extendedHello = true;
        extendedHello = 1;
    }
    if (record.rn9xMarker != 0)
        return kHelloNotIntercom;
    const uint32_t frames = record.numFrames;
    const uint32_t slots = record.numCardSlots;
    if (frames == 0 || slots / frames <= 4) {
        if (slots != 0 && !record.IsDalvex())
            return kHelloNotIntercom;
    }
    if (frames != 0 && slots / frames > 4 && record.numPorts == 0)
        return kHelloSlaveController;
    return kHelloAcceptable;
}

void RegisterHelloReplies(ReplyHandlerTable& table)
{
    table.Register(1, OnHelloReply, 0);
    table.Register(171, OnHelloReply, 1);
    table.Register(219, OnConnectReply);
    table.Register(93, OnCapabilitiesReply);
    table.Register(98, OnPrioritiesReply);
    table.Register(96, OnGainTableReply);
    table.Register(209, OnAlphaCountersReply);
    table.Register(40, OnSystemConfigReply);
    table.Register(228, OnSystemConfigReply);
    table.Register(92, OnSizeTestReply);
    table.Register(229, OnSizeTestReply);
}
