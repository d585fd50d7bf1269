// The frame's timers: the 1000 ms frame timer, the four poll timers, the
// link lamps, the pause states of polling and the full refresh. The
// decisions are FramePolling's; this file carries them out on the link and
// the widgets.

#include "shell/gui/MainFrame.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "comm/MEROComm.h"
#include "comm/ReplyDispatcher.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "ui/gui/ControlOwner.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "ui/gui/ZunStatusBar.h"

namespace {
// A read a dialog needs was not answered within its wait.
constexpr const char* kUnansweredText =
    "The intercom did not answer in time, so its settings cannot be shown.\n\n"
    "Check the connection to the intercom and try again.";
// The timer tick as a posted message (wParam the timer id): Connect and
// Change Intercom post it to run the going-online step at once.
constexpr uint32_t kMsgTimerTick = 0x0113;
constexpr const char* kPausedText = "Application auto-refresh paused.\n\nClick OK to resume refresh.";
constexpr const char* kNoTimerText = "Unable to obtain a Windows timer, application aborted";
// The full refresh also marks the IFB records pending first, as far as the
// IFB alphas are there to go with them.
constexpr int kRefreshIfbAlphaSlot = 78;
constexpr int kRefreshIfbSlot = 86;
// A pumping wait looks at its answer this often.

// Stamps the operator's input for the inactivity pause, and tells the frame
// when it is minimized or restored.
class FrameTimerEvents : public QObject {
public:
    // The frame is the QObject parent, so Qt deletes this filter together with the frame and
    // RegisterTimerHandlers need not keep its pointer.
    explicit FrameTimerEvents(CMainFrame& frame) : QObject(&frame), m_frame(frame)
    {
        // Installed on the application rather than the frame, so input to dialogs and other
        // windows passes through here as well.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_frame.StampInput();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            m_frame.StampInput();
            break;
        case QEvent::WindowStateChange:
            if (watched == &m_frame) {
                const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
                // Only a change across the minimized state counts: going from maximized to normal
                // calls neither handler, since neither the old nor the new state is minimized.
                if (m_frame.isMinimized() && !(old & Qt::WindowMinimized))
                    m_frame.OnMinimized();
                else if (!m_frame.isMinimized() && (old & Qt::WindowMinimized))
                    m_frame.OnRestored();
            }
            break;
        default: break;
        }
        // False passes the event on to its receiver; true would swallow the operator's keys and
        // clicks.
        return false;
    }

private:
    CMainFrame& m_frame;
};
} // namespace

// Creates and connects the timers but starts none. Every timer, and the posted tick too, ends in
// OnTimer with its id. This must run before StartTimers, which uses m_frameTimer without a null
// check.
void CMainFrame::RegisterTimerHandlers()
{
    m_frameTimer = new QTimer(this);
    m_frameTimer->setObjectName(QStringLiteral("FrameTimer"));
    connect(m_frameTimer, &QTimer::timeout, this, [this] { OnTimer(kFrameTimerId); });
    for (int lamp = 0; lamp < kLampCount; ++lamp) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        // The lamp number is folded into the timer id: lamp 2 ticks as kFirstLampTimerId + 2, so
        // the lamp ids must stay consecutive and clear of the other timer ids.
        const int id = kFirstLampTimerId + lamp;
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        m_lampTimers[size_t(lamp)] = timer;
    }
    for (CWndTimer& timer : m_pollTimers)
        connect(&timer, &CWndTimer::Timer, this, &CMainFrame::OnTimer);
    new FrameTimerEvents(*this);
    // Any state but active, so hidden and suspended too, is taken as leaving the application.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });

    SetCommandHandler(kCmdPauseAutoRefresh, [this] { OnPauseAutoRefresh(); });
    SetMessageHandler(kMsgTimerTick, [this](uintptr_t id, intptr_t) -> intptr_t {
        OnTimer(int(id));
        return 0;
    });
    SetMessageHandler(Msg::LinkLamps, [this](uintptr_t lamp, intptr_t) -> intptr_t {
        OnLinkActivity(int(lamp));
        return 0;
    });
}

// Answers 0 when the timers run. If the frame timer fails it closes the link and answers -1, with
// no poll timer started.
int CMainFrame::StartTimers()
{
    m_frameTimer->start(kFrameTimerPeriodMs);
    if (!m_frameTimer->isActive()) {
        ShowMessage(kNoTimerText, PromptButtons::Ok, PromptIcon::Warning);
        if (m_comm)
            m_comm->Close();
        return -1;
    }
    // Posted, so the first tick comes from the event loop after this method has returned, without
    // waiting for a timer to fall due.
    PostImmediateTick();
    // Timer, period and id are matched by index alone, so the three arrays must keep the same
    // order and length.
    for (size_t i = 0; i < m_pollTimers.size(); ++i)
        m_pollTimers[i].StartTimer(this, kPollPeriodsMs[i], kPollPeriodsMs[i], kPollTimerIds[i]);
    return 0;
}

bool CMainFrame::IsFrameTimerRunning() const { return m_frameTimer && m_frameTimer->isActive(); }

void CMainFrame::PostImmediateTick() { m_target.Post(kMsgTimerTick, kImmediateTickId, 0); }

void CMainFrame::SetPollClock(PollClock clock)
{
    m_pollClock = clock;
    // The copy into m_pollClock has to come first, because the move leaves clock unspecified. The
    // new PollingPause also drops whatever pause state the old one held.
    m_pause = PollingPause(std::move(clock));
}

// Gathers a fresh snapshot for one tick. The two callbacks refer to the current intercom and the
// document without owning them, so the result is to be used at once, as OnTimer does, and not
// stored.
PollConditions CMainFrame::CurrentPollConditions() const
{
    const CIntercom& icom = CIntercom::Current();
    const AppPreferences& prefs = CurrentPreferences();
    PollConditions c;
    c.online = m_mode.appMode == kAppModeOnline;
    c.server = m_mode.server;
    c.view = m_mode.view;
    c.linkUp = m_comm && m_comm->IsOnline();
    c.networkLink = m_comm && m_comm->IsNetworkLink();
    c.intercomLogin = ProgramReplyFlags().loggedIn.load();
    c.loggingAvailable = IsIntercomLoggingAvailable();
    c.standardLogging = prefs.logging.EnableStandardLogging;
    c.loggingFeature = CurrentRights().IsFeatureAllowed(kStandardLoggingFeature);
    c.hasCapability = [&icom](int bit) { return icom.HasCapability(bit); };
    c.ioCards = icom.numCardSlots;
    CMEROeditDoc* doc = m_document;
    c.cardType = [doc](int card) {
        // A missing document or a card outside the table gives -1: with 4 entries, cards 0 to 3
        // are looked up and card 4 answers -1.
        if (!doc || card < 0 || size_t(card) >= doc->m_cardTable.size())
            return -1;
        return int(doc->m_cardTable[size_t(card)].cardType);
    };
    return c;
}

PausePreferences CMainFrame::CurrentPausePreferences() const
{
    const AppPreferences& prefs = CurrentPreferences();
    PausePreferences p;
    p.onInactivity = prefs.general.PauseOnInactivity;
    p.onMinimize = prefs.general.PauseOnMinimize;
    p.onLostFocus = prefs.general.PauseOnLostFocus;
    p.thresholdMinutes = prefs.general.InactivityThreshold;
    return p;
}

void CMainFrame::OnTimer(int timerId)
{
    if (!m_pausePosted && m_pause.InactivityDue(m_mode.appMode == kAppModeOnline, CurrentPausePreferences())) {
        // Posted, once: the pause box must not run inside this tick, and
        // the ticks of other timers before it runs must not post another.
        m_pausePosted = true;
        PostWork([this] {
            m_pausePosted = false;
            // Asked again because input or a mode change may have come between the posting and
            // this run. The flag is already cleared, so if the pause is no longer due a later tick
            // can post it anew.
            if (m_pause.InactivityDue(m_mode.appMode == kAppModeOnline, CurrentPausePreferences()))
                OnPauseAutoRefresh();
        });
    }
    // Runs even when a pause was just posted; the pause takes effect only once that work is
    // reached.
    CarryOut(m_polling.OnTick(timerId, CurrentPollConditions()));
}

// Each field is independent of the others, and one tick may fill several. Without a link the
// requests are dropped, not kept for later, while the lamp and status work still goes ahead.
void CMainFrame::CarryOut(const TickActions& actions)
{
    if (m_comm) {
        for (int request : actions.controlRequests)
            m_comm->SetControlRequest(request, 0, true);
        if (actions.cardTypeItems > 0)
            m_comm->RequestItemsUpTo(uint32_t(actions.cardTypeItems), PollRequest::kCardTypesSlot);
        for (int card : actions.netCardRecords)
            m_comm->QueueNetCardRecord(card);
    }
    if (actions.clearUsersPane && m_statusBar)
        m_statusBar->SetPaneTextAutoWidth(kUsersPaneIndex, QString(), true);
    // A negative number means no lamp goes off. Otherwise it indexes m_lampTimers directly, so it
    // must be below kLampCount.
    if (actions.lampOff >= 0) {
        SetLinkLamp(actions.lampOff, false);
        m_lampTimers[size_t(actions.lampOff)]->stop();
    }
    if (actions.frameTick)
        OnFrameTick();
}

void CMainFrame::OnFrameTick()
{
    // Done on one tick only, as the flag is cleared first. An empty name or "ONLINE" becomes
    // "Untitled"; a real file name is kept.
    if (m_firstTickFile) {
        m_firstTickFile = false;
        m_mode.appMode = kAppModeFile;
        if (m_documentName.empty() || m_documentName == "ONLINE")
            m_documentName = "Untitled";
        UpdateFrameTitle();
        UpdateCommands();
    }
    RefreshStatusMessage();
}

// The mode panes are updated on every call, but the message in pane 0 is written only during a
// refresh. An empty text leaves what pane 0 already shows.
void CMainFrame::RefreshStatusMessage()
{
    UpdateModePanes();
    if (!m_statusBar || !m_refresh.IsRefreshing())
        return;
    // The upload texts are shown while the link is up.
    const int linkState = m_comm && m_comm->IsOnline() ? kLinkStateUp : m_linkPhase;
    const std::string text = StatusMessageText(m_mode, linkState, true, m_refresh.IsRemotePhase());
    if (!text.empty())
        m_statusBar->SetPaneText(0, QString::fromStdString(text));
}

// ---- lamps

void CMainFrame::OnLinkActivity(int lamp)
{
    // The number comes straight from a message parameter, and StartLampTimer uses it as an index,
    // so it is checked here.
    if (lamp < 0 || lamp >= kLampCount)
        return;
    SetLinkLamp(lamp, true);
    // A running timer is not started again, so steady traffic does not stretch its period:
    // activity halfway through leaves the original end time as it was.
    if (!IsLampTimerRunning(lamp))
        StartLampTimer(lamp, kLampPeriodMs);
}

void CMainFrame::SetLinkLamp(int lamp, bool on)
{
    if (!m_statusBar)
        return;
    const int value = on ? 1 : 0;
    switch (lamp) {
    case 0: m_statusBar->SetTransmitLamp(value); break;
    case 1: m_statusBar->SetReceiveLamp(value); break;
    case 2: m_statusBar->SetTransmitErrorLamp(value); break;
    case 3: m_statusBar->SetReceiveErrorLamp(value); break;
    default: break;
    }
}

void CMainFrame::StartLampTimer(int lamp, int periodMs)
{
    if (!m_polling.Lamps().Light(lamp))
        return;
    m_lampTimers[size_t(lamp)]->start(periodMs);
}

// Answers from the lamp record in m_polling, not from the QTimer, so the two must be started and
// stopped together.
bool CMainFrame::IsLampTimerRunning(int lamp) const { return m_polling.Lamps().IsTimerRunning(lamp); }

void CMainFrame::ClearCardTypesRequest() { m_polling.CardTypes().ClearRunning(); }

// ---- pause states

void CMainFrame::SuspendLink(PauseChange change)
{
    // The callers' m_pause has already changed state by now; without a link that change stands and
    // only the link call is left out.
    if (!m_comm)
        return;
    if (change == PauseChange::Suspend)
        m_comm->Suspend();
    else if (change == PauseChange::Resume)
        m_comm->Resume();
}

void CMainFrame::OnActivateApp(bool active)
{
    if (!active) {
        if (m_view)
            PostToWidget(m_view, kMsgCommitEdit, 0, 0);
        // The edit commit above is posted whether or not polling pauses. Unlike minimizing, losing
        // the focus also takes an open progress window into account.
        SuspendLink(m_pause.OnDeactivate(m_mode.appMode == kAppModeOnline, m_progressWindow != nullptr,
                                         CurrentPausePreferences()));
    } else {
        SuspendLink(m_pause.OnActivate());
    }
}

void CMainFrame::OnMinimized()
{
    SuspendLink(m_pause.OnMinimize(m_mode.appMode == kAppModeOnline, CurrentPausePreferences()));
}

void CMainFrame::OnRestored()
{
    // Restored with Shift held: the frame fits itself to the active view.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)
        adjustSize();
    SuspendLink(m_pause.OnRestore());
}

// Reached from the menu command and from the work OnTimer posts. The link stays suspended for as
// long as the box is open, and ResumeFromBox then decides whether it resumes.
void CMainFrame::OnPauseAutoRefresh()
{
    if (m_pause.OnPauseCommand(m_mode.appMode == kAppModeOnline, m_progressWindow != nullptr) != PauseCommand::Pause)
        return;
    SuspendLink(PauseChange::Suspend);
    ShowMessage(kPausedText, PromptButtons::Ok, PromptIcon::Information);
    SuspendLink(m_pause.ResumeFromBox());
}

// ---- full refresh

int CMainFrame::RestartPolling()
{
    m_refresh.Walk().Reset();
    if (!m_comm || !m_comm->StartFullUpload())
        return 0;
    const int ifbs = CIntercom::Current().numIFBs;
    int result = ifbs;
    CRequestMgr* ifbRecords = m_comm->GetManager(kRefreshIfbSlot);
    if (m_comm->GetManager(kRefreshIfbAlphaSlot) && ifbRecords && ifbRecords->GetCount() > 0 && ifbs > 0)
        result = m_comm->RequestItemsUpTo(uint32_t(ifbs), kRefreshIfbSlot) ? 1 : 0;
    // Must precede the status call, which writes its text only while a refresh is under way.
    m_refresh.Begin();
    RefreshStatusMessage();
    return result;
}

void CMainFrame::ClearRefreshFlags()
{
    m_refresh.Clear();
    RefreshStatusMessage();
}

void CMainFrame::NotifyRefreshFinished()
{
    // The palette lists what the whole refresh brought.
    RefreshPalette();
    if (m_view)
        PostToWidget(m_view, kMsgRefreshView, kRefreshFinishedHint, 0);
}

// Answers 1 while the refresh lasts and 0 once it is over. The capability picks how the end is
// found: by the link falling idle, or by pending requests followed by a walk through the remote
// alphas.
int CMainFrame::UpdateRefreshState()
{
    RefreshTracker::Update update;
    if (CIntercom::Current().HasCapability(PollCapability::kAutoRefreshAlphas)) {
        // The intercom's alphas come through its change counters after the
        // upload: the refresh lasts until the last list they call for is read.
        const bool busy = m_comm && (m_comm->IsUploadOrProgress() || m_comm->HasPendingUploadRequests() ||
                                     m_comm->HasAlphaCounterReadsLeft());
        update = m_refresh.UpdateAuto(busy);
    } else {
        const bool pending = m_comm && m_comm->HasPendingUploadRequests();
        update = m_refresh.UpdateManual(pending, CurrentPreferences().alphas.EnableTrunkingSupport,
                                        [this] { return RequestNextRemoteAlphas(); });
    }
    if (update.notifyViews)
        NotifyRefreshFinished();
    if (update.changed)
        RefreshStatusMessage();
    return m_refresh.IsRefreshing() ? 1 : 0;
}

// Takes one step of the remote alpha walk: the walk questions the link and document through the
// callbacks, and a request goes out only if the step names one. Without a document no matrix is
// present and the item counts are 0.
int CMainFrame::RequestNextRemoteAlphas()
{
    const CIntercom& icom = CIntercom::Current();
    CMEROeditDoc* doc = m_document;
    CMEROComm* comm = m_comm.get();
    RemoteAlphaSource source;
    source.answered = [comm] { return comm && comm->IsAnswered(PollRequest::kRemoteAlphas); };
    source.present = [doc](int matrix) { return doc && doc->m_definedMatrices.GetAt(matrix); };
    source.itemCount = [doc](int kind, int matrix) { return doc ? doc->GetItemCount(kind, matrix) : 0; };
    source.highestMatrix = icom.maxMatrices;
    const RemoteAlphasWalk::Step step = m_refresh.Walk().Next(source);
    if (step.request && comm) {
        // Cleared before sending, or the previous matrix's answer would pass for the answer to
        // this request.
        comm->ClearAnswered(PollRequest::kRemoteAlphas);
        comm->SetControlRequest(PollRequest::kRemoteAlphas, *step.request, true);
    }
    return step.result;
}

// ---- send and wait

void CMainFrame::ReportUnanswered()
{
    ShowMessage(kUnansweredText, PromptButtons::Ok, PromptIcon::Warning);
}

// Answers true when the request was answered in time, and at once when not online, where there is
// nothing to wait for. Without a link it answers false.
bool CMainFrame::SendRequestAndWait(int request, int timeoutSeconds, uint32_t data)
{
    if (m_mode.appMode != kAppModeOnline)
        return true;
    if (!m_comm)
        return false;
    PumpingWait wait(*this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A number outside the control slots sends nothing. kAnyAnswer then waits for whatever answer
    // comes; another such number can only run out the time and give false.
    const bool known = request >= 0 && request <= PollRequest::kLastControlSlot;
    if (known) {
        m_comm->ClearAnswered(request);
        m_comm->SetControlRequest(request, data, true);
    }
    // The link may go away while messages are pumped: look it up each time.
    const auto answered = [this, request, known] {
        // A link lost during the wait counts as unanswered, so the wait goes on until its time is
        // up.
        if (!m_comm)
            return false;
        if (request == PollRequest::kAnyAnswer)
            return m_comm->IsAnyAnswered();
        return known && m_comm->IsAnswered(request);
    };
    // A negative timeout is raised to 0, so -5 waits 0 seconds. Time is measured by m_pollClock,
    // the clock SetPollClock replaces.
    const bool result = WaitWithPumping(
        answered,
        PumpWaitSlice,
        std::chrono::seconds(std::max(0, timeoutSeconds)), m_pollClock);
    // Override cursors stack up, so each one set needs its own restore; a return added above this
    // line would leave the wait cursor showing.
    QApplication::restoreOverrideCursor();
    return result;
}
