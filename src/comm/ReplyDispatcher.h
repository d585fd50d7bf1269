#pragma once
// The window-thread half of the link: every received request and reply pair
// is handed here, checked (AUTH, NAK, application mode) and given to the
// reply handler of its code, which writes the received values into the
// document, the current intercom description, the link driver and the main
// frame. A value from the intercom never overwrites a field that holds a
// pending user edit: handlers call the document's setters with userEdit 0 or
// test the field's own changed mark themselves.
//
// The handler families live in their own files and fill one table
// (ReplyHandlerTable) through their Register...Replies function. What the
// handlers need of the link driver is the interface ReplyLinkServices
// (implemented by CMEROComm); what they need of the main frame is
// ReplyFrameServices (implemented by the shell; tests use fakes).
//
// Threads: everything here runs on the window thread. The link driver does
// not hold its state lock while Dispatch runs; ReplyLinkServices operations
// that touch the driver's data (control and query data, answered marks,
// managers, alpha counters) take that lock themselves.

#include <any>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "comm/Message.h"

class CIntercom;
class CSysConfigRecord;
class CMEROeditDoc;
class MessageTarget;
class CMERODualMsg;
struct ReplyContext;

// One controller's block of the network settings reply (code 220), kept by
// the link driver for the partner switch and the network settings dialog.
struct ControllerRecord {
    uint8_t flags = 0;    // bit 0: the controller uses DHCP
    uint32_t address = 0; // IPv4, host order
    uint32_t mask = 0;
    uint32_t gateway = 0;
    uint16_t value = 0;   // sent back unchanged with the network settings
    std::string hardwareAddress; // "XX:XX:XX:XX:XX:XX"
    friend bool operator==(const ControllerRecord&, const ControllerRecord&) = default;
};

// ---- What the handlers need of the link driver ----
class ReplyLinkServices {
public:
    virtual ~ReplyLinkServices() = default;

    // Control bank (slots 0..38). Queues slot with its control data and
    // wakes the worker (set false clears the request).
    virtual bool SetControlRequest(int slot, uint32_t data, bool set) = 0;
    virtual bool IsControlRequestPending(int slot) const = 0;
    // Answered bank: the mark that a control slot's reply was handled.
    virtual void MarkAnswered(int slot) = 0;
    virtual void ClearAnswered(int slot) = 0;
    virtual bool IsAnswered(int slot) const = 0;
    // Query data of a control slot, kept under the link state lock; storing
    // replaces (and frees) what was held. Slots 1 (SystemConfiguration),
    // 6, 8, 12 (SizeTestResult), 13 and 22 keep data; others ignore it.
    virtual void SetQueryData(int slot, std::any data) = 0;
    // A copy of the slot's query data, taken under the link state lock;
    // empty when none. Also answers the control data a dialog stored with a
    // request (the key state record of slot 24 and the like).
    virtual std::any GetQueryData(int slot) const = 0;
    virtual std::any GetControlData(int slot) const = 0;

    // Data request managers (manager slots 0..265). item0 is 0-based; both
    // wake the worker and answer false when the slot has no manager (or the
    // item is beyond its count).
    virtual bool RequestItem(uint32_t item0, int managerSlot) = 0;
    virtual bool RequestItemsUpTo(uint32_t n, int managerSlot) = 0;
    // Every request concerning one item of a kind (1-based item).
    virtual void RequestItemsOfKind(int kind, int item, int matrix) = 0;

    // Rebuild of the request managers from the current description. Takes
    // DocumentRebuildLock() exclusively itself; the caller holds no link lock.
    virtual void CreateRequestManagers() = 0;
    // Deletes every manager (under the rebuild lock and the state lock).
    virtual void ResetRequests() = 0;
    virtual bool HasPendingUploadRequests() const = 0;

    // Link driver flags.
    virtual bool IsNetworkLink() const = 0;
    // How long the worker waits before it polls when nothing else is due.
    virtual std::chrono::milliseconds PollPeriod() const = 0;
    virtual bool IsLoginQueued() const = 0;
    virtual void SetLoginQueued(bool queued) = 0;

    // Alpha change counters: key = (alpha set << 16) | (matrix << 8) | kind.
    // The held cache is what this program last read, the latest what the
    // intercom last reported. Set counters are per alpha set 1..3. A held
    // counter the cache does not have equals no value: after the caches
    // are cleared every list counts as changed until it has been read.
    virtual bool HeldSetCounterEquals(int alphaSet, uint16_t value) const = 0;
    virtual void SetLatestSetCounter(int alphaSet, uint16_t value) = 0;
    // Copies the latest set counter of alphaSet into the held cache.
    virtual void CopyLatestSetCounterToHeld(int alphaSet) = 0;
    virtual bool HeldCounterEquals(uint32_t key, uint16_t value) const = 0;
    virtual void SetLatestCounter(uint32_t key, uint16_t value) = 0;
    // Queues an alpha list for reading again.
    virtual void QueueAlphaReread(uint32_t key) = 0;
    // The list key has been read: the held cache takes its latest counter.
    virtual void CopyLatestCounterToHeld(uint32_t key) { (void)key; }
    // Where the read of list key goes on: active from nextItem, or (false,
    // 0) once the list has been read to its end. Only the list being read
    // again (the head of the held cache's queue) takes it.
    virtual void SetAlphaContinuation(uint32_t key, bool active, int32_t nextItem)
    {
        (void)key, (void)active, (void)nextItem;
    }
    // A full upload runs or progress counts are being posted.
    virtual bool IsUploadOrProgressRunning() const { return false; }

    // The controllers' network settings (code 220): the active controller's
    // record first, the standby's second; presence bit 0 and bit 1 tell
    // which is valid. The link driver learns the partner's address from them.
    virtual void SetControllerRecords(const ControllerRecord&, const ControllerRecord&, uint32_t) {}
    // The two values of a modify transfer's result (code 201).
    virtual void SetModifyResult(uint32_t, uint32_t) {}
    // The hello matched the intercom description: the start-up requests are
    // over and the link driver's normal reading begins.
    virtual void ConfirmConfiguration() {}
    // True once for the first hello after the link (re)connected.
    virtual bool TakeNewConnection() { return false; }
};

// ---- What the handlers need of the main frame and the application ----
class ReplyFrameServices {
public:
    virtual ~ReplyFrameServices() = default;

    // The application mode word (kAppModeOnline, kAppModeFile, ...).
    virtual int GetAppMode() const = 0;
    // The frame window (0x8412, 0x842C, 0x841C, command posts); null: none.
    virtual MessageTarget* MainWindow() = 0;
    // The refresh message 0x8401 handled at once on the window thread: to
    // the progress window or posted to the active view.
    virtual void OnRequestStatus(uintptr_t wParam, intptr_t lParam) = 0;

    // The fourth activity lamp, lit for a refused reply and switched off
    // by the frame's lamp timer at its first tick.
    virtual bool IsLampTimerRunning() const = 0;
    virtual void LightRefusedLamp() = 0;                // lamp on
    virtual void StartLampTimer(int periodMs) = 0;      // timer 19, id kept by the frame

    // Frame operations after a rebuild.
    virtual void RestartPolling() = 0;
    virtual void RebuildMenu() = 0;
    virtual void ClearUndo() = 0;
    virtual void ClearHistory() = 0;
    virtual void ClearRefreshStates() = 0; // the two refresh-state words
    virtual void UpdateIntercomTypeIndicator() = 0;
    // Reports an error through the application (error kind, text).
    virtual void ReportError(int kind, const std::string& text) = 0;

    // Hello bookkeeping of the frame.
    virtual void SetRefusal(bool refused, int code) = 0;
    virtual bool IsDescriptionSynchronised() const = 0;
    virtual void SetDescriptionSynchronised(bool on) = 0;
    virtual void SetDescriptionChanged(bool on) = 0;
    // The current intercom profile's name ("Default" never checks names).
    virtual std::string ProfileName() const = 0;
    // Makes the frame's name-check text hold name and arms the check; the
    // handler then posts 0x842C with the text's address.
    virtual const std::string* SetReportedName(const std::string& name) = 0;

    // Logging settings of the frame.
    virtual bool GetLogAcknowledge() const = 0;
    virtual void SetLogAcknowledge(bool on) = 0;
    virtual int GetLogState() const = 0; // -1 not known
    virtual bool LogDestinationTest() const = 0;
    virtual bool LogPermissionTest() const = 0;
    // Preferences the hello reply reads.
    virtual int LogModePreference() const = 0;
    virtual bool ServerModeSupport() const = 0;
    virtual bool SaveAdvancedCommLocally() const = 0;
    // Sends the auxiliary port settings saved in the profile.
    virtual void SendSavedAuxPortSettings() = 0;

    // Request flags cleared by replies.
    virtual void ClearScreenSaverRequest() = 0;
    virtual void ClearPasswordRequest() = 0;
    // The card types reply answers the frame's card types request.
    virtual void ClearCardTypesRequest() = 0;
    // The assignment search: in its refresh state (2) the port leaves the
    // set of ports still to be refreshed.
    virtual void OnSearchPortRefreshed(int port) = 0;
    // Code 41: the ports whose keypanels hold the searched assignment.
    virtual void SetSearchMarkedPorts(std::span<const uint8_t> bits, int numPorts) = 0;
    // The view flags of other subsystems re-armed when the start-up sequence
    // starts again.
    virtual void RearmFirstRequestFlags() = 0;
    // After alphas or descriptions arrived: when the pending full refresh has
    // finished, the views are told.
    virtual void UpdateRefreshState() = 0;

    // Link service replies. Every one is the frame's to carry out: none has
    // a default that would let a reply fall on the floor.
    // The logging mode (0 off, 1 file, 2 serial port, -1 not known).
    virtual void SetLogState(int state) = 0;
    // A status bar pane's text.
    virtual void SetStatusPaneText(int pane, const std::string& text) = 0;
    // The logging destination byte and its receiver's IPv4 address (host order).
    virtual void SetLogDestination(uint8_t target, uint32_t address) = 0;
    // An auxiliary port's (0 or 1) baud rate and protocol codes, and their
    // saving into the intercom profile.
    virtual void SetAuxPortCodes(int port, int baud, int protocol) = 0;
    virtual void SaveAuxPortSettings() = 0;
    // Recreates the current view of the same kind.
    virtual void RefreshCurrentView() = 0;
    // Stores the remembered login of the current user (after a login).
    virtual void SaveAuthenticationKey() = 0;
    // The open debug terminal (null: none) and the move of its caret to the
    // end of its text.
    virtual MessageTarget* DebugTerminal() = 0;
    virtual void MoveTerminalCaretToEnd() = 0;
};

// ---- Program-wide flags the replies keep ----
struct ReplyProgramFlags {
    std::atomic<bool> extendedHello{false}; // polls and connects use 0xAD
    std::atomic<bool> helloReceived{false};
    // The intercom accepted the last login: the one flag the link and the
    // frame's commands read. Set and cleared by the login's answer, cleared
    // by a reply with the AUTH flag and by capabilities without a login.
    std::atomic<bool> loggedIn{false};
    // The keypanel view's next timer refresh asks for the whole shown port
    // (full) and, once, for every port's setup page map (all ports); a
    // (re)connection sets both, because the intercom may have changed
    // anything while the link was down.
    std::atomic<bool> fullRefreshDue{false};
    std::atomic<bool> allPortsRefreshDue{false};
};
ReplyProgramFlags& ProgramReplyFlags();

// ---- Handlers and their table ----
// The handler of one code; argument is the table entry's own value (an
// option flag number, the long form of a hello ...). Answers false only to
// refuse the link (the hello).
using ReplyHandler = bool (*)(CMERODualMsg& pair, ReplyContext& context, int argument);

class ReplyHandlerTable {
public:
    // Codes 0..kMaxCode have entries.
    static constexpr int kMaxCode = 278;
    struct Entry {
        ReplyHandler handler = nullptr;
        int argument = 0;
        // The handler writes setup items of the document (ports, resources,
        // panels, alphas and descriptions, memberships): while a merge reads
        // into a copy of the document, the reply is applied to the copy too.
        bool writesSetupItems = false;
    };

    void Register(int code, ReplyHandler handler, int argument = 0);
    // Marks the codes that families registers with the same handler as
    // writing setup items.
    void MarkSetupItemReplies(const ReplyHandlerTable& families);
    // Null for a code without a handler or outside 0..kMaxCode.
    const Entry* Find(int code) const;

private:
    std::array<Entry, kMaxCode + 1> m_entries{};
};

// Each handler family registers its codes.
void RegisterDispatcherReplies(ReplyHandlerTable& table); // the inline entries
void RegisterHelloReplies(ReplyHandlerTable& table);      // HelloReplies.cpp
void RegisterPortReplies(ReplyHandlerTable& table);       // PortReplies.cpp
void RegisterResourceReplies(ReplyHandlerTable& table);   // ResourceReplies.cpp
void RegisterStatusReplies(ReplyHandlerTable& table);     // StatusReplies.cpp
void RegisterServiceReplies(ReplyHandlerTable& table);    // ServiceReplies.cpp
// All six families (ReplyHandlerInstall.cpp), the port, resource and panel
// families marked as writing setup items; the link driver builds its table
// with it once.
void InstallAllReplyHandlers(ReplyHandlerTable& table);

// Everything one dispatch works with. The link driver owns it; the
// pointers outlive every dispatch.
struct ReplyContext {
    CMEROeditDoc* doc = nullptr;
    CIntercom* icom = nullptr; // the current intercom description
    ReplyLinkServices* link = nullptr;
    ReplyFrameServices* frame = nullptr;
    const ReplyHandlerTable* handlers = nullptr;
};

// A NAK of this code is an answer that reaches its handler (false: a
// failure, dropped). Codes above 278 are failures.
bool IsNakAnswer(int code);
// The reply verification of the link driver reads the same table.
uint32_t NakHandlingEntry(int code);

// One received pair as the handlers see it.
class CMERODualMsg {
public:
    // The notification a handler sends when one item changed.
    static constexpr uintptr_t kItemChanged = 1028;
    // The lamp timer's period.
    static constexpr int kLampPeriodMs = 250;

    CMERODualMsg() = default;
    // Copies code, number, flags, data and length of both messages; the
    // link id is not carried.
    explicit CMERODualMsg(const CDualMessage& pair);

    // Checks and hands the pair to its handler. False only when the hello
    // handler refuses the intercom.
    bool Dispatch(ReplyContext& context);

    // The used data bytes (length bounded by the data area).
    std::span<const uint8_t> RequestData() const;
    std::span<const uint8_t> ReplyData() const;

    int itemsChanged = 0;
    CMEROMsg request;
    CMEROMsg reply;
};

// ---- Helpers shared by the handlers ----
// The first item (0-based) and count of a request whose item numbers are
// one byte, or two bytes with capability 26. False when the request is too
// short.
bool ReadItemRange(const CMERODualMsg& pair, const CIntercom& icom, uint32_t& first, uint32_t& count);
// Ports p, n: bytes 0-1 first port - 1, bytes 2-3 count.
bool ReadPortRange(const CMERODualMsg& pair, uint32_t& first, uint32_t& count);
// Bit i of a least-significant-bit-first list; false beyond the bytes.
bool ReplyBit(std::span<const uint8_t> bits, uint32_t i);
// Notification through the frame (nothing without one).
void NotifyFrame(ReplyContext& context, uintptr_t wParam, intptr_t lParam);

// ---- Hello handling (HelloReplies.cpp) ----
// Hello refusal codes.
constexpr int kHelloAcceptable = 0;
constexpr int kHelloNotIntercom = -1;
constexpr int kHelloSlaveController = -2;
constexpr int kHelloBadLayout = -3;
// 0 when the device is acceptable, else a refusal code; the record's family
// is judged from its figures and written nowhere. extendedHello tells that a
// short hello announced the extended one.
int ValidateHelloRecord(const CSysConfigRecord& record, int longForm, int& extendedHello);
// The start-up sequence as at program start: every step due, no defaults
// applied, no restart pending, no file request asked about.
void ResetHelloSequence();
// A new connection: the steps that shape the intercom's description before
// it is accepted (its capabilities and priority ranges read, or their
// defaults applied) are due again, as at program start. FILE mode may have
// put the profile's or a file's description in use since they last ran, and
// the next connection builds the intercom's description from that one.
void RearmHelloDescriptionSteps();
// The capability bit a capability reply bit sets; -1 for the reply bits
// that set none.
int CapabilityOfReplyBit(int replyBit);
