// What the frame makes of the link: the link coming up or failing, refused
// messages during a bulk operation, another intercom or configuration, and
// the routing of the link's private messages.

#include "shell/gui/MainFrame.h"
#include "shell/gui/MainFrameKeypanel.h"

#include <QApplication>
#include <QDialog>

#include <atomic>
#include <optional>
#include <utility>

#include "comm/MEROComm.h"
#include "comm/MsgCatalogue.h"
#include "comm/ReplyDispatcher.h"
#include "comm/RequestContext.h"
#include "comm/gui/ExclCtlRetry.h"
#include "devices/gui/DlgIcomStatus.h"
#include "model/MEROeditDoc.h"
#include "platform/AfterReply.h"
#include "platform/HelpingPrompt.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "shell/gui/DlgWarnCapabilities.h"
#include "shell/gui/DlgWarnIcomConfigChange.h"
#include "shell/gui/FrameConfigHooks.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/MessageBoxEx.h"

namespace {
constexpr uint32_t kMsgShowSearchHit = 0x850F;
constexpr uint32_t kMsgConfigurationDiffers = 0x8412;
constexpr uint32_t kMsgResizeFailed = 0x841C;
constexpr uint32_t kMsgNameMismatch = 0x842C;
// The result that ends a progress dialog whose operation is already over.
constexpr int kProgressEndedResult = 1476;
// The keypanels' requests of one port.
constexpr int kKeypanelResourceType = 35;
// Update hints: everything changed; the read-only state changed.
constexpr int kHintAll = 1;
constexpr int kHintReadOnly = 3;

// Turns the SERVER or VIEW flag and tells the views when the read-only
// state changed.
void SetReadOnlyFlag(AppModeState& mode, bool& flag, bool on, bool otherFlag, CMEROeditDoc* document)
{
    if (flag == on)
        return;
    flag = on;
    if (document && ReadOnlyHintNeeded(on, otherFlag))
        document->UpdateAllViews(nullptr, kHintReadOnly, 0);
    (void)mode;
}

// VIEW as the link comes up: the operator's preference, the same as at
// start (Connect and Change Intercom clear it on the way).
bool ViewAtLinkUp() { return CurrentPreferences().startup.AutoEnterViewMode; }

// The progress window's own message handling, for messages sent to it.
intptr_t SendTo(QWidget* window, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (auto* receiver = dynamic_cast<PrivateMessageReceiver*>(window))
        return receiver->OnPrivateMessage(msg, wParam, lParam);
    return 0;
}

// Asks the frame's event loop for a run of the work kept while a reply was
// handled; the run may show a box or open a wait, so it runs as the frame's
// posted work does.
struct AskFrameForKeptWork {
    QPointer<CMainFrame> frame;
    const void* owner = nullptr;
    void operator()() const
    {
        if (frame)
            frame->PostWork(&RunKeptAfterReplyWork);
    }
};

bool IsFileName(const std::string& documentName)
{
    return documentName != LinkText::kDocumentUntitled && documentName != LinkText::kDocumentOnline;
}
} // namespace

void CMainFrame::RegisterLinkHandlers()
{
    const AppPreferences& prefs = CurrentPreferences();
    m_autoServerPending = prefs.startup.AutoEnterServerMode && prefs.advanced.EnableServerModeSupport;

    // The work kept while a reply was handled runs from this frame's event
    // loop, after the events posted before it was kept.
    AfterReplyNotifier previous = SetAfterReplyNotifier(AskFrameForKeptWork{this, this});
    m_afterReplyHookup = std::shared_ptr<void>(nullptr, [previous, ours = this](void*) {
        AfterReplyNotifier current = SetAfterReplyNotifier(previous);
        const auto* asked = current.target<AskFrameForKeptWork>();
        if (!asked || asked->owner != ours) {
            SetAfterReplyNotifier(std::move(current)); // another frame took it over since
            return;
        }
        // Nothing kept can be shown without this frame.
        DropKeptAfterReplyWork();
    });

    InstallAllReplyHandlers(m_replyHandlers);
    m_comm = std::make_unique<CMEROComm>();
    m_replyContext = ReplyContext{m_document, &CIntercom::Current(), &m_comm->ReplyServices(), &m_replyServices,
                                  &m_replyHandlers};
    m_comm->SetReplyContext(&m_replyContext);

    LinkFrameHooks hooks;
    hooks.askExclusiveRetry = [this] {
        PumpingWait wait(*this);
        CExclCtlRetry retry(m_progressWindow ? m_progressWindow.data() : this);
        return retry.DoModal();
    };
    hooks.cancelTransferDialog = [this] {
        if (auto* dialog = qobject_cast<QDialog*>(m_progressWindow.data()))
            dialog->done(AnswerCancel);
    };
    hooks.onLinkResult = [this](bool up) {
        if (up)
            m_linkPhase = kLinkStateUp;
        if (!up && m_mode.appMode == kAppModeOnline && !m_statusDialog) {
            // The connection-lost dialog watches the link until it comes
            // back, and no other reply is handled while this one is: it
            // opens once the handling is over.
            m_linkUp = false;
            RunAfterReplyHandling([frame = QPointer<CMainFrame>(this)] {
                if (frame && frame->m_mode.appMode == kAppModeOnline && !frame->m_linkUp)
                    frame->OnLinkResult(false);
            });
            return;
        }
        OnLinkResult(up);
    };
    hooks.configurationRefused = [this] { return m_configurationRefused; };
    // The worker asks while it chooses the next message.
    hooks.appMode = [this] { return std::atomic_ref<int>(m_mode.appMode).load(std::memory_order_relaxed); };
    m_comm->SetFrameHooks(std::move(hooks));

    SetMessageHandler(Msg::Refresh, [this](uintptr_t w, intptr_t l) -> intptr_t {
        OnRequestStatus(w, l);
        return 0;
    });
    SetMessageHandler(Msg::ProgressCount, [this](uintptr_t w, intptr_t l) -> intptr_t {
        if (m_progressWindow)
            PostToWidget(m_progressWindow, Msg::ProgressCount, w, l);
        return 0;
    });
    for (uint32_t msg = Msg::BulkNeedMessages; msg <= Msg::BulkAllSent; ++msg)
        SetMessageHandler(msg, [this, msg](uintptr_t w, intptr_t l) -> intptr_t {
            if (QWidget* target = m_progressWindow ? m_progressWindow.data() : m_view.data())
                PostToWidget(target, msg, w, l);
            return 0;
        });
    SetMessageHandler(Msg::ReplyWaiting, [this](uintptr_t, intptr_t) -> intptr_t {
        TakeWaitingReplies();
        return 0;
    });
    // The connection-lost dialog and the search hit's wait watch the link.
    SetMessageHandler(Msg::LinkRefused, [this](uintptr_t w, intptr_t l) -> intptr_t {
        return KeptUntilReplyHandled(Msg::LinkRefused, w, l) ? 0 : OnCommError(w, l);
    });
    SetMessageHandler(kMsgShowSearchHit, [this](uintptr_t w, intptr_t l) -> intptr_t {
        return KeptUntilReplyHandled(kMsgShowSearchHit, w, l) ? 0 : OnShowSearchHit(w, l);
    });
    SetMessageHandler(kMsgResizeFailed, [this](uintptr_t w, intptr_t) -> intptr_t {
        OnResizeFailed(w);
        return 0;
    });
    SetMessageHandler(kMsgNameMismatch, [this](uintptr_t, intptr_t l) -> intptr_t {
        OnIntercomNameMismatch(l);
        return 0;
    });
    SetMessageHandler(kMsgConfigurationDiffers, [this](uintptr_t w, intptr_t) -> intptr_t {
        OnConfigurationDiffers(w);
        return 0;
    });
}

bool CMainFrame::KeptUntilReplyHandled(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!IsHandlingReply())
        return false;
    RunAfterReplyHandling([frame = QPointer<CMainFrame>(this), msg, wParam, lParam] {
        if (frame)
            frame->OnPrivateMessage(msg, wParam, lParam);
    });
    return true;
}

void CMainFrame::TakeWaitingReplies()
{
    if (m_comm) {
        m_replyContext.doc = m_document;
        m_comm->ProcessReceived(0, kAllPairs);
    }
    UpdateRefreshState();
}

void CMainFrame::TakeRepliesIfWaiting()
{
    if (m_comm && m_comm->ReceivedCount() > 0)
        TakeWaitingReplies();
}

ReplyFrameServices& CMainFrame::ReplyServices() { return m_replyServices; }

int CMainFrame::LinkState() const { return m_comm ? m_comm->GetState() : 0; }

bool CMainFrame::OpenLink()
{
    if (!m_comm)
        return false;
    m_comm->WithContext([this](RequestContext& context) {
        context.document = m_document;
        context.intercom = &CIntercom::Current();
    });
    m_replyContext.doc = m_document;
    ResetLinkAttempt();
    m_comm->LoadConnectionSettings();
    const bool opened = m_comm->OpenConnection(&m_target);
    if (!opened)
        m_firstTickFile = true;
    return opened;
}

void CMainFrame::RearmFirstRequestFlags()
{
    // The statement view's first-pass flag is not armed here: the view arms
    // it when it is created, and arming it again at connect made an open
    // view warn a second time of the pairs it had already warned of.
    ProgramReplyFlags().fullRefreshDue = true;
    ProgramReplyFlags().allPortsRefreshDue = true;
}

void CMainFrame::ShutDownLink()
{
    if (!m_comm)
        return;
    // The worker reads the slots' data while it builds a message: it is
    // stopped and joined before anything it may read is freed.
    m_comm->Close();
    for (int slot = 0; slot < kControlSlots; ++slot) {
        m_comm->FreeQueryData(slot);
        m_comm->FreeControlData(slot);
    }
    m_comm->ResetRequests();
}

void CMainFrame::SetProgressWindow(QWidget* window) { m_progressWindow = window; }

void CMainFrame::SetNameCheckEnabled(bool on) { m_nameCheckEnabled = on; }

void CMainFrame::ResetLinkAttempt()
{
    m_attempt.Reset();
    m_sentResize.Forget();
    m_descriptionSynchronised = false;
    // The description in use may be the profile's again (FILE mode after a
    // lost link, File > New) or a file's: the intercom's capabilities are
    // taken afresh before it is accepted, or the reads chosen by them (its
    // alphas among them) follow the profile's.
    RearmHelloDescriptionSteps();
    m_helloSwitchSeen = false;
}

void CMainFrame::OnLinkResult(bool up)
{
    m_linkUp = up;
    if (m_statusDialog)
        m_statusDialog->SetConnected(up);
    // Only an automatic start asks whether the user may serve files.
    const bool serverAllowed = m_mode.appMode != kAppModeLaunching || !IsRestricted(kCmdServerMode);
    const int mode = m_mode.appMode;

    if (up) {
        switch (mode) {
        case kAppModeOnline:
        case kAppModeFile:
            return;
        case kAppModeLaunching:
            m_mode.appMode = kAppModeOnline;
            SetReadOnlyFlag(m_mode, m_mode.view, ViewAtLinkUp(), m_mode.server, m_document);
            if (!serverAllowed)
                m_autoServerPending = false;
            if (std::exchange(m_autoServerPending, false)) {
                ClearUndo();
                if (m_document)
                    m_document->ClearAllChanges();
                SetReadOnlyFlag(m_mode, m_mode.server, true, m_mode.view, m_document);
                WriteServerLog(LinkText::kLogAutoServer);
            }
            RestartPolling();
            SetDocumentName(LinkText::kDocumentOnline);
            break;
        case kAppModeGoingOnline:
            m_mode.appMode = kAppModeOnline;
            SetReadOnlyFlag(m_mode, m_mode.view, ViewAtLinkUp(), m_mode.server, m_document);
            SetDocumentName(LinkText::kDocumentOnline);
            break;
        default:
            m_mode.appMode = kAppModeOnline;
            SetReadOnlyFlag(m_mode, m_mode.view, ViewAtLinkUp(), m_mode.server, m_document);
            break;
        }
        UpdateModePanes();
        UpdateCommands();
        return;
    }

    switch (mode) {
    case kAppModeOnline: {
        // With a return to FILE mode kept, the operator's answer stands.
        if (m_statusDialog || m_fileModeKept)
            return;
        for (bool shownAgain = false, restored = false;;) {
            int answer = 0;
            {
                PumpingWait wait(*this);
                CDlgIcomStatus dialog(this);
                m_statusDialog = &dialog;
                if (shownAgain)
                    dialog.SetShownAgain(restored);
                answer = dialog.DoModal();
                m_statusDialog = nullptr;
            }
            if (answer != AnswerCancel)
                return;
            // Changes not sent yet go with the setup: the operator says so
            // first, and Cancel goes on waiting for the link.
            if (!m_document || !m_document->HasPendingChanges() || ConfirmLosingChanges(LinkText::kUnsentChangesLost))
                break;
            // Shown again as the link is now, by the last result the frame
            // was told while the question was open.
            shownAgain = true;
            restored = m_linkUp;
        }
        // Answered while a setup file is walked: FILE mode comes once the
        // command that walks it is over.
        if (KeepUntilPassCommandEnds([this] { LeaveOnlineAfterLoss(); }))
            return;
        LeaveOnlineAfterLoss();
        return;
    }
    case kAppModeFile:
        return;
    case kAppModeLaunching:
    case kAppModeGoingOnline:
        // The mode changes first: a failure that arrives while the box is
        // shown finds FILE mode and does nothing.
        m_mode.appMode = kAppModeFile;
        EndServerModeOutOfOnline(false);
        UpdateModePanes();
        if (const auto text = m_attempt.TakeFailureText()) {
            const uint32_t help = *text == LinkText::kNoIntercom ? kNoIntercomHelpContext : 0;
            ShowMessageWithHelp(*text, help, PromptButtons::Ok, PromptIcon::Warning);
        }
        if (mode == kAppModeLaunching) {
            if (std::exchange(m_autoServerPending, false)) {
                ShowMessage(LinkText::kAutoServerFailed, PromptButtons::Ok, PromptIcon::Error);
                WriteServerLog(LinkText::kLogAutoServerFailed);
            }
            if (m_viewKind != kViewKindSplash && m_document)
                m_document->UpdateAllViews(nullptr, kHintAll, 0);
            if (!IsFileName(m_documentName))
                SetDocumentName(LinkText::kDocumentUntitled);
        }
        break;
    default:
        m_mode.appMode = kAppModeFile;
        break;
    }
    UpdateModePanes();
    UpdateCommands();
}

void CMainFrame::LeaveOnlineAfterLoss()
{
    m_fileModeKept = false;
    ClearUndo();
    History().ClearHistory();
    m_mode.appMode = kAppModeFile;
    EndServerModeOutOfOnline(true);
    CIntercom::Current().LoadFromRegistry();
    RebuildMenu();
    if (m_comm)
        m_comm->ResetRequests();
    if (m_document)
        m_document->CreateDocumentData(0);
    SetDocumentName(LinkText::kDocumentUntitled);
    if (m_progressWindow)
        PostToWidget(m_progressWindow, Msg::ProgressCount, 0, 0);
    UpdateModePanes();
    UpdateCommands();
}

void CMainFrame::EndServerModeOutOfOnline(bool contactLost)
{
    // SERVER mode serves the intercom the program is ONLINE with: in FILE
    // mode there is none, and its read-only state would leave nothing to
    // edit and no way back.
    if (!m_mode.server)
        return;
    if (contactLost)
        WriteServerLog(LinkText::kLogLostContact);
    WriteServerLog(LinkText::kLogExitServer);
    SetReadOnlyFlag(m_mode, m_mode.server, false, m_mode.view, m_document);
}

intptr_t CMainFrame::OnCommError(uintptr_t wParam, intptr_t lParam)
{
    const bool helloSwitch = ProgramReplyFlags().extendedHello && !m_helloSwitchSeen;
    const CommErrorKind kind = ClassifyCommError(wParam, lParam, helloSwitch);
    if (kind == CommErrorKind::HelloSwitch) {
        // The link asks again with the extended hello by itself.
        m_helloSwitchSeen = true;
        return 0;
    }
    NoteResizeGivenUp(kind, wParam);
    if (m_statusDialog && kind == CommErrorKind::LinkFailure)
        m_statusDialog->SetConnected(false);
    if (m_inCommError) {
        // The worker waits for an answer to every refusal it asks about.
        if (kind == CommErrorKind::Refusal && m_comm)
            m_comm->AnswerOwnerWindow(0);
        return 0;
    }
    m_inCommError = true;
    intptr_t result = 0;
    if (kind == CommErrorKind::Refusal) {
        const bool running = m_comm && IsLinkOperationRunning(m_comm->GetState(), m_comm->IsUploadOrProgress());
        if (m_progressWindow && running) {
            int answer = CTimedARIDlg::kIdRetry;
            {
                PumpingWait wait(*this);
                CTimedARIDlg dialog(this);
                dialog.SetMessage(QString::fromStdString(RefusalText(wParam)));
                answer = dialog.DoModal();
            }
            if (answer == CTimedARIDlg::kIdRetry) {
                result = 1;
            } else if (answer == CTimedARIDlg::kIdAbort) {
                const bool stillRunning =
                    m_comm && IsLinkOperationRunning(m_comm->GetState(), m_comm->IsUploadOrProgress());
                if (stillRunning && m_progressWindow)
                    SendTo(m_progressWindow, Msg::BulkFailed, wParam, 1);
                else if (auto* dialog = qobject_cast<QDialog*>(m_progressWindow.data()))
                    dialog->done(kProgressEndedResult);
            }
        }
        if (m_comm)
            m_comm->AnswerOwnerWindow(result);
    } else {
        ProgramReplyFlags().helloReceived = false;
        ProgramReplyFlags().extendedHello = false;
        m_helloSwitchSeen = false;
        m_mode.configured = false;
        m_linkPhase = 0;
        UpdateModePanes();
        OnLinkResult(false);
    }
    m_inCommError = false;
    return result;
}

bool CMainFrame::AreItemsRequested() const { return m_comm ? m_comm->IsReloadWanted() : m_itemsRequested; }

void CMainFrame::SetItemsRequested()
{
    m_itemsRequested = true;
    if (m_comm)
        m_comm->SetReloadWanted();
}

void CMainFrame::ClearItemsRequested()
{
    m_itemsRequested = false;
    if (m_comm)
        m_comm->ClearReloadWanted();
}

void CMainFrame::OnRequestStatus(uintptr_t wParam, intptr_t lParam)
{
    const bool running = m_comm && IsLinkOperationRunning(m_comm->GetState(), m_comm->IsUploadOrProgress());
    if (m_progressWindow && running)
        SendTo(m_progressWindow, Msg::Refresh, wParam, lParam);
    else if (m_view)
        PostToWidget(m_view, Msg::Refresh, wParam, lParam);
}

intptr_t CMainFrame::OnShowSearchHit(uintptr_t wParam, intptr_t lParam)
{
    // The assignment travels as the program's own object; the sender keeps
    // it alive until the hit is shown.
    auto* assignment = reinterpret_cast<KeyAssn*>(lParam);
    const int port = int(wParam) - 1;
    if (!assignment || port < 0)
        return 0;
    const bool otherHit = port != m_lastHitPort || !(*assignment == m_lastHitAssignment);
    if (otherHit || m_viewKind != kViewKindKeypanel) {
        StartKeySearch(*assignment);
        m_lastHitAssignment = *assignment;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_comm && m_comm->AreManagersBuilt()) {
            m_comm->RequestItemsOfKind(0, kKeypanelResourceType, true, port + 1);
            m_comm->WakeThread();
            m_comm->SetReloadWanted();
            // The port's keypanels are read again before the view shows
            // them; an intercom that stops answering ends the wait at its
            // limit.
            PumpingWait wait(*this);
            const auto end = std::chrono::steady_clock::now() + m_searchHitWaitLimit;
            while (m_comm->HasPendingUploadRequests() && m_mode.appMode == kAppModeOnline &&
                   ProgramReplyFlags().helloReceived && std::chrono::steady_clock::now() < end)
                PumpWaitSlice();
            // The last reply may still be waiting to be taken.
            PumpWaitSlice();
        }
        QApplication::restoreOverrideCursor();
    }
    if (m_viewKind != kViewKindKeypanel || port != m_lastHitPort)
        if (const CContext* context = m_contexts.Of(m_viewKind))
            m_history.PushHistory(*context);
    m_lastHitPort = port;
    ShowPortBySetupPage(*this, port + 1);
    SwitchView(0, kViewKindKeypanel);
    if (!m_viewSwitchDeferred)
        ShowSearchedPort(*this);
    if (m_viewSwitchDeferred) {
        // The view re-creates itself first; the hit is shown again then,
        // and the search starts afresh for it.
        RefreshCurrentView();
        m_lastHitAssignment = KeyAssn::Cleared();
        m_target.Post(kMsgShowSearchHit, wParam, lParam);
        return 1;
    }
    FindNextSearchedKey(*this);
    delete assignment;
    return 0;
}

void CMainFrame::OnResizeFailed(uintptr_t bits)
{
    TellResizeOutcome(m_sentResize.Refused(bits));
}

void CMainFrame::NoteReconfigurationSent(bool madeDefault)
{
    m_sentResize.Sent(CIntercom::Current(), madeDefault);
}

std::optional<uint8_t> CMainFrame::SizeTestAnswer() const
{
    if (const std::optional<SizeTestResult> result = LastSizeTestResult(m_comm.get()))
        return result->resultFlags;
    return std::nullopt;
}

void CMainFrame::NoteResizeGivenUp(CommErrorKind kind, uintptr_t wParam)
{
    if (!m_sentResize.IsRemembered() || !m_comm)
        return;
    // Refused until the link gave it up; or lost with the link, which
    // drops the message it was waiting for: one neither answered nor still
    // queued was that message.
    // (During a bulk operation the operator may have it sent again.)
    const bool operation = m_progressWindow && IsLinkOperationRunning(m_comm->GetState(), m_comm->IsUploadOrProgress());
    const bool refused = kind == CommErrorKind::Refusal && !operation &&
                         (wParam == MsgCode::QuerySizeTest || wParam == MsgCode::QuerySizeTestExt);
    const bool lost = kind == CommErrorKind::LinkFailure && wParam != 0 &&
                      !m_comm->IsAnswered(ControlData::kSizeTestSlot) &&
                      !m_comm->IsControlPending(ControlData::kSizeTestSlot);
    if (!refused && !lost)
        return;
    const CSentResize::Verdict verdict = m_sentResize.GivenUp();
    // The link waits for this handler (a refusal is asked synchronously):
    // the operator is told once it has its answer.
    if (!verdict.text.empty() || verdict.restoreDefault)
        PostWork([this, verdict] { TellResizeOutcome(verdict); });
}

void CMainFrame::OnIntercomNameMismatch(intptr_t lParam)
{
    // Only the name this frame was given by the reply handling is read.
    if (lParam != reinterpret_cast<intptr_t>(&m_reportedName) || !m_nameCheckEnabled || m_fileModeKept)
        return;
    // Told while a setup file is walked: the reset comes once the command
    // that walks it is over, and the hellos meanwhile ask for it no more.
    if (KeepUntilPassCommandEnds([this] { ResetAfterNameMismatch(); }))
        return;
    ResetAfterNameMismatch();
}

void CMainFrame::ResetAfterNameMismatch()
{
    m_fileModeKept = false;
    CommandPreamble();
    m_nameCheckEnabled = false;
    ResetToFileMode(false, true, 1, false);
    ShowMessage(NameMismatchText(CurrentIntercomName(), m_reportedName), PromptButtons::Ok, PromptIcon::Error);
    m_nameCheckEnabled = true;
    m_reportedName.clear();
}

namespace {
// The connected intercom's description becomes the profile's default.
void StoreDescriptionAsDefault()
{
    const CIntercom& icom = CIntercom::Current();
    icom.SaveCapabilities();
    icom.SaveOptions();
    icom.SaveResources();
    icom.SaveKeypanels();
    icom.SavePriorities();
}
} // namespace

void CMainFrame::TellResizeOutcome(const CSentResize::Verdict& verdict)
{
    if (verdict.restoreDefault)
        StoreDescriptionAsDefault();
    if (!verdict.text.empty())
        ShowMessage(verdict.text, PromptButtons::Ok, PromptIcon::Warning);
}

void CMainFrame::OnConfigurationDiffers(uintptr_t wParam)
{
    // One at a time: the hellos go on under its box, and each that differs
    // asks again. Each of them has made its description the one in use, so
    // what follows the box takes the last.
    if (std::exchange(m_inConfigurationDiffers, true))
        return;
    bool reread = false;
    if (wParam == 1) {
        // After a reconfiguration the intercom did not take, its own
        // description is no resize: the operator is told that the resize
        // did not take place instead.
        const CSentResize::Verdict verdict = m_sentResize.Differs(CIntercom::Current(), SizeTestAnswer());
        if (m_comm)
            m_comm->Suspend();
        if (verdict.announce) {
            CDlgWarnIcomConfigChange dialog(this);
            {
                PumpingWait wait(*this);
                dialog.DoModal();
            }
            if (dialog.MakeDefault())
                StoreDescriptionAsDefault();
        } else {
            PumpingWait wait(*this);
            TellResizeOutcome(verdict);
        }
        reread = true;
    } else if (wParam == 0) {
        StartupPreferences& startup = CurrentPreferences().startup;
        if (startup.WarnOnCapabilities) {
            if (m_comm)
                m_comm->Suspend();
            CDlgWarnCapabilities dialog(this);
            {
                PumpingWait wait(*this);
                dialog.DoModal();
            }
            if (dialog.Choice() == CDlgWarnCapabilities::kChoiceYes) {
                StoreDescriptionAsDefault();
                if (dialog.DontShowAgain()) {
                    startup.WarnOnCapabilities = false;
                    WriteProfileString(CurrentUserKey() + "\\startup", "WarnOnCapabilities", "N");
                }
            }
            reread = true;
        } else {
            StoreDescriptionAsDefault();
        }
    }
    if (reread && m_comm) {
        m_comm->SetAllRequests(false);
        m_comm->StartFullUpload();
        m_comm->Resume();
    }
    RefreshCurrentView();
    m_inConfigurationDiffers = false;
}
