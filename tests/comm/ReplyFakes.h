/*
 * Lets reply handlers run without a link or a window. ReplyFixtureBase joins a document, the two
 * fakes and a handler table in one ReplyContext, and Send puts bytes into a message pair and
 * dispatches it against that context. The handlers then call the fakes, which store the calls in
 * public members for the test to read, and the test can set the same members beforehand to steer a
 * handler. The intercom description is program-wide, so the fixture saves it first and puts it
 * back at the end.
 */
#pragma once
// Recording stand-ins for the link driver and the main frame as the reply
// handlers see them.

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "comm/ReplyDispatcher.h"
#include "model/DocumentLock.h"
#include "model/MEROeditDoc.h"
#include "icom/Intercom.h"
#include "RecordingMessageTarget.h"
#include "devices/SNMPSettings.h"
#include "icom/LoginCredentials.h"
#include "prefs/AuthTable.h"
#include "prefs/MEROeditRestrictions.h"
#include "prefs/OnlineUserList.h"

// Forgets what reply handlers store program-wide: the loaded rights, the
// authentication table, the online users, the SNMP settings and the login.
inline void ForgetReplyGlobals()
{
    TheRestrictions().Unload();
    CurrentAuthTable().Clear();
    CurrentOnlineUsers().Clear();
    g_SNMPSettings.Clear();
    CurrentLogin().record.Reset();
    ProgramReplyFlags().loggedIn = false;
}

// Stands for the link with plain containers. The vectors keep each call in order, repeats
// included, while pending and answered hold a slot at most once.
class FakeReplyLink : public ReplyLinkServices {
public:
    // Setting a request appends to queued and marks the slot pending; clearing only removes the
    // mark. A slot set, cleared and set again therefore leaves two entries in queued and one in
    // pending.
    bool SetControlRequest(int slot, uint32_t data, bool set) override
    {
        if (set) {
            queued.push_back({slot, data});
            pending.insert(slot);
        } else {
            pending.erase(slot);
        }
        return true;
    }
    bool IsControlRequestPending(int slot) const override { return pending.count(slot) != 0; }
    void MarkAnswered(int slot) override { answered.insert(slot); }
    void ClearAnswered(int slot) override { answered.erase(slot); }
    bool IsAnswered(int slot) const override { return answered.count(slot) != 0; }
    void SetQueryData(int slot, std::any data) override { query[slot] = std::move(data); }
    // A slot without data gives an empty std::any, so the caller has to check before it casts.
    std::any GetQueryData(int slot) const override
    {
        auto it = query.find(slot);
        return it == query.end() ? std::any{} : it->second;
    }
    std::any GetControlData(int) const override { return {}; }
    bool RequestItem(uint32_t item0, int slot) override
    {
        // Stored with the slot first, the reverse of the parameter order, so that items and upTo
        // read like queued.
        items.push_back({slot, item0});
        return true;
    }
    bool RequestItemsUpTo(uint32_t n, int slot) override
    {
        upTo.push_back({slot, n});
        return true;
    }
    void RequestItemsOfKind(int, int, int) override {}
    void CreateRequestManagers() override
    {
        // The rebuild must be able to take the lock exclusively.
        std::unique_lock guard(DocumentRebuildLock());
        // Counted after the lock is taken, so a count above zero also shows that the handler had
        // let go of the lock.
        ++managerBuilds;
    }
    void ResetRequests() override { ++managerResets; }
    void ConfirmConfiguration() override { ++confirmations; }
    bool HasPendingUploadRequests() const override { return false; }
    bool IsNetworkLink() const override { return network; }
    std::chrono::milliseconds PollPeriod() const override { return period; }
    bool IsLoginQueued() const override { return loginQueued; }
    void SetLoginQueued(bool q) override { loginQueued = q; }
    // The held counters as the link driver keeps them: absent until set,
    // and an absent one equals nothing.
    bool HeldSetCounterEquals(int set, uint16_t v) const override
    {
        const auto it = heldSet.find(set);
        return it != heldSet.end() && it->second == v;
    }
    void SetLatestSetCounter(int set, uint16_t v) override { latestSet[set] = v; }
    // Without a latest value nothing is copied. Creating a zero entry instead would make
    // HeldSetCounterEquals(set, 0) turn true.
    void CopyLatestSetCounterToHeld(int set) override
    {
        if (const auto it = latestSet.find(set); it != latestSet.end())
            heldSet[set] = it->second;
    }
    // SetLatestCounter fills only latest, and no method of this class writes held, so a test that
    // needs a match puts the entry there itself.
    bool HeldCounterEquals(uint32_t key, uint16_t v) const override
    {
        const auto it = held.find(key);
        return it != held.end() && it->second == v;
    }
    void SetLatestCounter(uint32_t key, uint16_t v) override { latest[key] = v; }
    void QueueAlphaReread(uint32_t key) override { reread.push_back(key); }

    std::vector<std::pair<int, uint32_t>> queued;
    std::set<int> pending, answered;
    std::map<int, std::any> query;
    std::vector<std::pair<int, uint32_t>> items, upTo;
    int managerBuilds = 0, managerResets = 0, confirmations = 0;
    bool network = false, loginQueued = false;
    std::chrono::milliseconds period{1000};
    std::map<int, uint16_t> latestSet, heldSet;
    std::map<uint32_t, uint16_t> latest, held;
    std::vector<uint32_t> reread;
};

// Stands for the main frame. Methods with an empty body accept the call and leave no trace, so a
// test can check only what lands in the members below.
class FakeReplyFrame : public ReplyFrameServices {
public:
    int GetAppMode() const override { return appMode; }
    MessageTarget* MainWindow() override { return &window; }
    // Kept in order of arrival until a test clears the list; Count of the fixture searches it.
    void OnRequestStatus(uintptr_t w, intptr_t l) override { status.push_back({w, l}); }
    bool IsLampTimerRunning() const override { return lampTimer; }
    void LightRefusedLamp() override { ++lampLit; }
    // IsLampTimerRunning reports this flag from now on, and nothing here resets it, so a second
    // refusal finds the timer running.
    void StartLampTimer(int) override { lampTimer = true; }
    void RestartPolling() override { ++restarts; }
    void RebuildMenu() override { ++menuBuilds; }
    void ClearUndo() override { ++undoClears; }
    void ClearHistory() override {}
    void ClearRefreshStates() override {}
    void UpdateIntercomTypeIndicator() override {}
    void ReportError(int kind, const std::string&) override { errors.push_back(kind); }
    void SetRefusal(bool r, int code) override { refused = r, refusalCode = code; }
    bool IsDescriptionSynchronised() const override { return synchronised; }
    void SetDescriptionSynchronised(bool on) override { synchronised = on; }
    void SetDescriptionChanged(bool on) override { descriptionChanged = on; }
    std::string ProfileName() const override { return profile; }
    // The pointer leads into this object: it lives as long as the frame, and the text behind it
    // changes with the next call.
    const std::string* SetReportedName(const std::string& name) override
    {
        reportedName = name;
        return &reportedName;
    }
    bool GetLogAcknowledge() const override { return false; }
    void SetLogAcknowledge(bool) override {}
    int GetLogState() const override { return 0; }
    bool LogDestinationTest() const override { return false; }
    bool LogPermissionTest() const override { return false; }
    int LogModePreference() const override { return -1; }
    bool ServerModeSupport() const override { return serverModeSupport; }
    bool SaveAdvancedCommLocally() const override { return false; }
    void SendSavedAuxPortSettings() override {}
    void ClearScreenSaverRequest() override {}
    void ClearPasswordRequest() override {}
    void OnSearchPortRefreshed(int port) override { refreshedPorts.push_back(port); }
    void SetSearchMarkedPorts(std::span<const uint8_t>, int) override {}
    void RearmFirstRequestFlags() override {}
    void ClearCardTypesRequest() override {}
    void UpdateRefreshState() override {}
    void SetLogState(int) override {}
    void SetStatusPaneText(int, const std::string&) override {}
    void SetLogDestination(uint8_t, uint32_t) override {}
    void SetAuxPortCodes(int, int, int) override {}
    void SaveAuxPortSettings() override {}
    void RefreshCurrentView() override {}
    void SaveAuthenticationKey() override {}
    MessageTarget* DebugTerminal() override { return nullptr; }
    void MoveTerminalCaretToEnd() override {}

    int appMode = kAppModeOnline;
    bool serverModeSupport = false;
    RecordingMessageTarget window;
    std::vector<std::pair<uintptr_t, intptr_t>> status;
    bool lampTimer = false;
    int lampLit = 0, restarts = 0, menuBuilds = 0, undoClears = 0;
    std::vector<int> errors;
    bool refused = false;
    int refusalCode = 0;
    bool synchronised = false, descriptionChanged = false;
    std::string profile = "Default", reportedName;
    std::vector<int> refreshedPorts;
};

// A document sized from the default description with the fakes around it.
struct ReplyFixtureBase {
    // The program-wide description the test found comes back afterwards, so
    // a reply that resized it does not reach the next test.
    const CIntercom savedIcom = CIntercom::Current();

    ReplyFixtureBase()
    {
        // The reset comes before the document is created, because the arrays take their sizes from
        // this description.
        CIntercom::Current() = CIntercom();
        doc.CreateDocumentData(0);
        RegisterDispatcherReplies(table);
        RegisterHelloReplies(table);
        RegisterPortReplies(table);
        // The context holds addresses of the members below. They are already constructed when this
        // body runs, but a copied fixture would still point into the old one.
        context = ReplyContext{&doc, &CIntercom::Current(), &link, &frame, &table};
        // The hello sequence is kept outside the fixture, so progress made by an earlier test
        // would otherwise carry over.
        ResetHelloSequence();
    }
    // Only the description is put back; rights, login and flags that a reply changed are the
    // business of ForgetReplyGlobals.
    ~ReplyFixtureBase() { CIntercom::Current() = savedIcom; }
    // Dispatches reply bytes for a request.
    bool Send(int code, std::vector<uint8_t> request, std::vector<uint8_t> reply, int nak = 0, int auth = 0)
    {
        CMERODualMsg pair;
        pair.request.code = code;
        pair.reply.code = code;
        pair.reply.nak = nak;
        pair.reply.auth = auth;
        // Nothing checks the size here, so the given bytes must fit into the data area of the
        // message.
        std::copy(request.begin(), request.end(), pair.request.data.begin());
        pair.request.length = uint32_t(request.size());
        std::copy(reply.begin(), reply.end(), pair.reply.data.begin());
        // The length marks how much of the data area is valid; an empty vector gives a reply of
        // length 0.
        pair.reply.length = uint32_t(reply.size());
        return pair.Dispatch(context);
    }
    // Both halves of the pair must match, so a notification with the right code and another second
    // value is not counted.
    int Count(uintptr_t w, intptr_t l) const
    {
        return int(std::count(frame.status.begin(), frame.status.end(), std::pair<uintptr_t, intptr_t>{w, l}));
    }

    CMEROeditDoc doc;
    FakeReplyLink link;
    FakeReplyFrame frame;
    ReplyHandlerTable table;
    ReplyContext context;
};
