#pragma once
// The link driver: the one object through which the program talks to the
// connected intercom. It opens and keeps the link (serial, USB or network,
// with the redundant partner controller), decides what the worker sends next
// (link and transfer control, the control slots, the request managers, the
// alpha lists that changed, polls), steers retries after failures and odd
// replies, and hands each received pair to the reply handling on the window
// thread.
//
// Locks: m_stateLock of CDEVICEComm guards every field below marked "state
// lock"; the window thread takes it for the control bank and the queue
// operations, the worker while it chooses and builds the next message.
// DocumentRebuildLock() is taken before it (shared by the worker while it
// builds, exclusively by the manager factory). A manager's or bank's own
// lock comes after it.

#include <any>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "comm/AlphaCounterCache.h"
#include "comm/DEVICEComm.h"
#include "comm/RequestContext.h"
#include "comm/RequestMgrTable.h"
#include "comm/ReplyDispatcher.h"
#include "comm/UsbDriver.h"
#include "icom/SysConfig.h"

class CMEROComm;
class CMEROUDPFrame;
class CCommUDP;
class CMEROCommServices;


// The message code of each control slot, and the slots of special meaning.
namespace ControlSlot {
constexpr int kSizeTest = 12;
constexpr int kAnnounce = 2;
constexpr int kControllerAddresses = 26;
constexpr int kLogin = 33;
} // namespace ControlSlot

// Connection types of the settings.
enum ConnectionType : int { kConnNone = 0, kConnSerial = 1, kConnUsb = 2, kConnNetwork = 3 };

// An IPv4 address in network byte order meaning "none".
constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

// The connection settings' registry names under the intercom profile.
namespace ConnKey {
constexpr const char* kSection = "qorvix";
constexpr const char* kComPort = "ComPort";
constexpr const char* kBaudRate = "BaudRate";
constexpr const char* kNetAddress = "NetAddress";
constexpr const char* kPartnerAddress = "PartnerAddress";
constexpr const char* kConnectToPartner = "ConnectToPartner";
constexpr const char* kConnectionType = "ConnectionType";
} // namespace ConnKey

// Write and read failures: resend while retries are left, then fall back to
// connecting (the network link tries the other controller).
class CACError : public CCallback {
public:
    explicit CACError(CMEROComm& owner) : m_owner(owner) {}
    using CCallback::OnEvent;
    int OnEvent(CDCErrorInfo& info) override;

    // Guarded by the owner's link state lock.
    int retries = 5;
    int readAgainBudget = 12;

private:
    CMEROComm& m_owner;
};

// Checks each reply before it is handed on: stray numbers are read past,
// refused requests repeated, a standby or lost link id moves the link.
class CACVerify : public CCallback {
public:
    explicit CACVerify(CMEROComm& owner) : m_owner(owner) {}
    using CCallback::OnEvent;
    int OnEvent(CDualMessage& pair) override;

    // How often a refused request is repeated before the user is asked.
    static constexpr int kNakRepeats = 50;
    // Worker only.
    int nakRepeatsLeft = kNakRepeats;
    // Whether a refused request of the code is repeated; unset: as the reply
    // handling's NAK table says (a refusal that is itself an answer, such as
    // a denied exclusive control, goes to its handler at once).
    std::function<bool(int code)> nakRepeated;

private:
    CMEROComm& m_owner;
};

// What the frame window does for the link driver; each may be left unset.
struct LinkFrameHooks {
    // The exclusive control retry question: 1 retry, anything else cancel.
    std::function<int()> askExclusiveRetry;
    // Ends the running transfer dialog with cancel.
    std::function<void()> cancelTransferDialog;
    // A pair was accepted: the frame's link result (true when the frame has
    // not refused the configuration). Not called for the network link's own
    // set-up replies, which come before the device has answered.
    std::function<void(bool)> onLinkResult;
    std::function<bool()> configurationRefused;
    // The application mode word; ONLINE when unset.
    std::function<int()> appMode;
};

class CMEROComm : public CDEVICEComm {
public:
    // Hands one received pair to the reply handling; answers false when the
    // pair is refused.
    using PairHandler = std::function<bool(const CDualMessage&)>;

    CMEROComm();
    ~CMEROComm() override;

    // ---- opening and keeping the link
    void Open(std::unique_ptr<CComm> link, MessageTarget* owner, bool connectNow) override;
    // One call at a time: a call made while another one handles a reply (from
    // a box or a wait that reply's handling opened) takes nothing, changes
    // nothing and answers 0.
    int ProcessReceived(int ignored, int count) override;
    int NextControlMessage(CMessage& message) override;
    bool NextQuery(CMessage& message) override;
    bool NextDataRequest(CMessage& message) override;
    bool NextSpecial(CMessage& message) override;
    int BuildCloseMessage(CMessage& message) override;
    void BuildPoll(CMessage& message) override;
    int NextMessage(CMessage& message) override;
    void OnPairQueuedLocked(const CDualMessage& pair) override;

    // The reply handling: each pair goes to the handler when one is set,
    // else to the reply dispatcher with the context (not owned), else it is
    // taken as accepted.
    void SetPairHandler(PairHandler handler) { m_pairHandler = std::move(handler); }
    void SetReplyContext(ReplyContext* context) { m_replyContext = context; }
    // What the reply handlers use of the link driver.
    ReplyLinkServices& ReplyServices() { return *m_services; }
    void SetFrameHooks(LinkFrameHooks hooks) { m_hooks = std::move(hooks); }
    // Tests inject the intercom's UDP port.
    void SetRemoteUdpPort(uint16_t port) { m_udpPort = port; }
    void SetNakHandling(std::function<bool(int code)> repeated) { m_acVerify.nakRepeated = std::move(repeated); }

    // ---- control bank (window thread; each takes the link state lock)
    bool SetControlRequest(int slot, uint32_t value, bool set);
    bool SetControlRequest(int slot, std::unique_ptr<SystemConfiguration> sizeTest);
    bool SetControlRequest(int slot, std::unique_ptr<KeyStateRecord> keyState);
    uint32_t GetControlData(int slot) const;
    // The slot's argument as the reply handlers read it (the key state
    // record of slot 24, else the number).
    std::any GetControlAny(int slot) const;
    // Runs fn(held, latest) on the alpha counter caches under the state lock.
    template <class F>
    auto WithAlpha(F fn)
    {
        std::lock_guard guard(m_stateLock);
        return fn(m_heldAlpha, m_latestAlpha);
    }
    // Runs fn(context) on the request context under the state lock (the
    // frame's settings that control messages carry).
    template <class F>
    auto WithContext(F fn)
    {
        std::lock_guard guard(m_stateLock);
        return fn(m_context);
    }
    void SetControlData(int slot, uint32_t value);
    void FreeControlData(int slot);
    // Query data is kept only for slots 1, 6, 8, 12, 13 and 22.
    std::any GetQueryData(int slot) const;
    void SetQueryData(int slot, std::any data);
    void FreeQueryData(int slot);
    // The answered marks (the reply handling marks, a waiting caller polls).
    bool IsAnswered(int slot) const;
    bool IsAnyAnswered() const;
    void MarkAnswered(int slot);
    void ClearAnswered(int slot);
    bool IsControlPending(int slot) const;

    void WakeThread();
    LinkStatistics GetLinkStatistics() const;
    void ResetLinkStatistics();

    // ---- scheduling
    bool ChooseNextDataRequest(CMsgDescriptor& descriptor);
    bool IsSlotAllowed(int slot) const;
    bool IsInSkipSet(int slot) const;
    bool StartFullUpload();
    bool HasPendingUploadRequests() const;
    // With alpha change counters: alpha reads the counters still call for.
    // The counters of an alpha set the hellos compare are not read since the
    // caches were cleared or since the intercom's stamp moved (still to be
    // asked, asked, or answered and not yet handled), or a list they queued
    // is not read to its end. A full refresh lasts while any is left.
    bool HasAlphaCounterReadsLeft() const;
    static const std::set<int>& SkipSet();
    static constexpr int kStartupControlSlots[] = {6, 0, 4, 3, 18, 20, 21};

    // ---- queue operations (window thread)
    bool CreateRequestManagers();
    bool AreManagersBuilt() const;
    CRequestMgr* GetManager(int slot) const; // caller holds no lock; window thread
    bool RequestItem(uint32_t item0, int slot);
    bool RequestItemsUpTo(uint32_t n, int slot);
    void SetAllRequests(bool on);
    void CountPendingMessages();
    void RequestAlphasOfKind(int kind);
    void RequestItemAlphas(int kind, int item);
    void RequestItemsOfKind(int kind, int resourceType, bool mark, int item);
    void SetStatusDeviceKind(int kind);
    void ResetRequests();
    void QueueKeypanelTypeA(int n) { QueueOne(59, n); }
    void QueueKeypanelTypeB(int n) { QueueOne(60, n); }
    void QueueCode111(int n) { QueueOne(57, n); }
    void QueueKeyLabelPage(int page, int n) { QueueOne(29 + page, n); }
    void QueueCode103(int n) { QueueOne(230, n); }
    void QueueRWS32Data1(int n) { QueuePair(212, n); }
    void QueueRWS32Data2(int n) { QueuePair(214, n); }
    void QueueRWS32Data3(int n) { QueuePair(216, n); }
    void QueueRWS32Data4(int n) { QueuePair(218, n); }
    void QueueMFL32Data1(int n) { QueuePair(220, n); }
    void QueueMFL32Data2(int n) { QueuePair(222, n); }
    void QueueMFL32Data3(int n) { QueuePair(224, n); }
    void QueueMFL32Data4(int n) { QueuePair(226, n); }
    void QueuePXB16Unit(int n) { QueueOne(228, n); }
    void QueueRealTimeVox(int n) { QueueOne(240, n); }
    void QueueRealTimeTrim(int n) { QueueOne(257, n); }
    void QueueCommErrorClear(int n) { QueueOne(244, n); }
    void QueuePortParams1(int n) { QueueOne(249, n); }
    void QueuePortClear1(int n) { QueueOne(250, n); }
    void QueuePortParams0(int n) { QueueOne(251, n); }
    void QueuePortClear0(int n) { QueueOne(252, n); }
    void QueuePortClear2(int n) { QueueOne(253, n); }
    void QueuePortClear3(int n) { QueueOne(254, n); }
    void QueuePortClear4(int n) { QueueOne(255, n); }
    void QueuePortClear5(int n) { QueueOne(256, n); }
    void QueueCode214(int n) { QueueOne(263, n); }
    void QueueNetCardRecord(int n) { QueueOne(264, n); }
    void QueueNetCardConfig(int n) { QueueOne(265, n); }
    // The slot lists of RequestItemsOfKind and the alpha lists (for tests).
    std::vector<int> SlotsOfResourceType(int kind, int resourceType) const;

    CAlphaCounterCache& HeldAlphaCounters() { return m_heldAlpha; }
    CAlphaCounterCache& LatestAlphaCounters() { return m_latestAlpha; }
    RequestContext& Context() { return m_context; }

    // ---- connection settings and the partner controller (window thread)
    void LoadConnectionSettings();
    bool OpenConnection(MessageTarget* owner);
    // The USB link driver library: whether it can be used on this machine
    // (a driver loads and is freed again), and the loader a USB link uses
    // (tests put a fake one in).
    bool IsUsbDriverAvailable() const;
    void SetUsbDriverFactory(UsbDriverFactory factory) { m_usbDriverFactory = std::move(factory); }
    static uint32_t ResolveHost(const std::string& text);
    bool SwitchToAlternate(); // link state lock held by the caller
    void RememberAnsweringAddress(uint32_t address);
    void RememberControllerAddresses(uint32_t a, uint32_t b);
    // The controller records of the controllers' addresses reply (code 220);
    // host byte order; presence bit 0 first, bit 1 partner.
    void SetControllerRecords(uint32_t first, uint32_t partner, uint32_t presence);
    // The whole records as the reply handling stores them (active first).
    void SetControllerRecords(const ControllerRecord& first, const ControllerRecord& partner, uint32_t presence);
    std::array<ControllerRecord, 2> GetControllerRecords() const;
    uint32_t GetControllerPresence() const;
    // The two values of the last modify transfer's result (code 201).
    void SetModifyResult(uint32_t first, uint32_t second);
    std::array<uint32_t, 2> GetModifyResult() const;

    bool QueueTerminalChar(char c, int repeat);
    bool HasTerminalText() const;

    int GetConnectionType() const { return m_connectionType; }
    const std::string& GetComPort() const { return m_comPort; }
    int GetBaudRate() const { return m_baudRate; }
    uint32_t GetNetAddress() const { return m_netAddress; }
    uint32_t GetPartnerAddress() const { return m_partnerAddress; }
    uint32_t GetAlternativeAddress() const { return m_alternative; }
    bool GetConnectToPartner() const { return m_connectToPartner; }
    bool IsNetworkLink() const { return m_networkLink; }

    // Flags (state lock).
    void SetSearchRequest();
    // The open view's data requests are queued (a view sets it after
    // queueing them); the worker clears it once the first group of data
    // requests has been sent and posts 0x8401 with 1025, after which the
    // view asks again. A view switch clears it.
    void SetReloadWanted();
    void ClearReloadWanted();
    bool IsReloadWanted() const;
    bool IsStartup() const;
    // Received replies are not all handled yet: the worker sends nothing
    // until the window thread has handled every one (state lock).
    bool AreRepliesPending() const;
    // True once after each connect the intercom answered (state lock).
    bool TakeNewConnection();
    void SetStartup(bool on);
    void SetLoginQueued(bool on);
    bool IsLoginQueued() const;
    void SetProgress(bool on);
    // A full upload runs or progress counts are posted.
    bool IsUploadOrProgress() const;
    uint32_t MessagesSent() const;
    uint32_t ItemsTotal() const;
    uint32_t MessagesTotal() const;
    void ResetProgressCounters();

private:
    friend class CACError;
    friend class CACVerify;

    bool BuildFromDescriptor(CMsgDescriptor& descriptor, CMessage& out);
    void QueueOne(int slot, int n);
    void QueuePair(int firstSlot, int n);
    CRequestMgr* ManagerLocked(int slot) const { return m_table.GetManager(slot); }
    CMEROUDPFrame* UdpFrame();
    CCommUDP* UdpLink();
    int TakeTerminalText(CMessage& message);
    int AppMode() const;
    void ProcessControllerAddressReply(const CDualMessage& pair);

    CAlphaCounterCache m_heldAlpha;   // state lock (see AlphaCounterCache.h)
    CAlphaCounterCache m_latestAlpha; // state lock
    CACError m_acError{*this};
    CACVerify m_acVerify{*this};

    RequestContext m_context;         // state lock
    CRequestMgrTable m_table{m_context}; // state lock

    CQueryRequestMgr m_controlBank;   // own lock
    CQueryRequestMgr m_answeredBank;  // own lock
    std::array<std::any, kControlSlots> m_queryData; // state lock

    // State lock from here down.
    uint32_t m_messagesSent = 0;
    uint32_t m_itemsTotal = 0;
    uint32_t m_messagesTotal = 0;
    int m_readAgainBudget = 5;
    std::string m_terminalText;
    bool m_repliesPending = false;
    bool m_takingReplies = false; // a ProcessReceived call is handling replies
    bool m_searchRequest = false;
    bool m_sentSincePoll = false;
    bool m_reloadWanted = false;
    bool m_uploadRunning = false;
    bool m_progress = false;
    bool m_startup = true;
    bool m_deviceRefused = false; // the frame's verdict at the last accepted answer of the device
    bool m_newConnection = false;
    bool m_loginQueued = false;
    uint32_t m_controllerFirst = 0;   // host order
    uint32_t m_controllerPartner = 0; // host order
    uint32_t m_controllerPresence = 0;
    std::array<ControllerRecord, 2> m_controllerRecords{};
    std::array<uint32_t, 2> m_modifyResult{};

    // Window thread while no link is open; read by the worker afterwards.
    bool m_networkLink = false;
    bool m_usbLink = false;
    int m_connectionType = kConnSerial;
    std::string m_comPort = "COM1";
    int m_baudRate = 38400;
    uint32_t m_netAddress = kNoAddress;
    uint32_t m_partnerAddress = kNoAddress;
    bool m_connectToPartner = false;
    uint32_t m_alternative = kNoAddress; // state lock once the link is open
    uint16_t m_udpPort;
    UsbDriverFactory m_usbDriverFactory; // window thread

    PairHandler m_pairHandler; // window thread
    ReplyContext* m_replyContext = nullptr; // window thread
    std::unique_ptr<ReplyLinkServices> m_services;
    LinkFrameHooks m_hooks;    // window thread
};
