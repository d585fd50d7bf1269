// SERVER mode: the intercom's file requests, the logging commands and the
// daily server log.

#include "shell/gui/MainFrame.h"

#include <QDialog>

#include <any>
#include <cstring>
#include <ctime>
#include <span>
#include <unistd.h>

#include "comm/FileRequestRules.h"
#include "comm/IntercomLog.h"
#include "comm/MEROComm.h"
#include "comm/ReplyFamilies.h"
#include "diagnostics/gui/LogView.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "icom/Preferences.h"
#include "setup/FileContents.h"
#include "icom/Intercom.h"
#include "setup/gui/DlgFileReadProgress.h"
#include "setup/gui/FilePassPump.h"
#include "shell/ServerFileName.h"
#include "shell/ServerLog.h"
#include "shell/gui/DlgSendAllList.h"

namespace {
constexpr int kCmdDisableLogging = 32829;
constexpr int kCmdLogToFile = 32830;
constexpr int kCmdLogToSerialPort = 32831;
constexpr int kCmdCheckLogDirectory = 2423;
constexpr uint32_t kMsgFileRequest = 0x841D;
constexpr uint32_t kMsgUplConflict = 0x841E;
// The control slot of the intercom's file request (code 132) and the value
// that fetches the request.
constexpr int kSlotFileRequest = 6;
constexpr uint32_t kFetchRequest = 1;
// The logging control slots: ask the mode, set the mode, the settings.
constexpr int kSlotLogQuery = 14;
constexpr int kSlotLogSet = 15;
constexpr int kSlotLogSettings = 16;
// Capability: several sessions.
constexpr int kCapSeveralSessions = 24;
// The I/O card alphas' resource kind.
constexpr int kKindIOCards = 59;
constexpr int kIOCardsOfSmallFrames = 8;
// Update hints: the views refill; the log view reloads; the read-only state changed.
constexpr int kHintRefill = 1;
constexpr int kHintReadOnly = 3;
constexpr int kHintLogReload = 4;
// The restricted-operation error kind of SERVER mode.
constexpr int kErrorKindServerMode = 10;
constexpr const char* kFeatureLoggingState = "Icom.Logging.State";

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string CurrentWorkingFolder()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}
} // namespace

void CMainFrame::RegisterServerHandlers()
{
    m_serverLog = std::make_shared<CIntercomLog>(LogDirectory(), kServerLogExtension);
    m_intercomLog = std::make_shared<CIntercomLog>(LogDirectory());
    // The intercom's log lines go to this frame's day files while it lives.
    CIntercomLog* const ours = m_intercomLog.get();
    CIntercomLog* const previous = SetIntercomLogWriter(ours);
    SetIntercomLogPreference([] { return CurrentPreferences().logging.EnableStandardLogging; });
    m_intercomLogHookup = std::shared_ptr<void>(nullptr, [ours, previous](void*) {
        CIntercomLog* const current = SetIntercomLogWriter(previous);
        if (current != ours)
            SetIntercomLogWriter(current); // another frame took it over since
    });

    SetCommandHandler(kCmdServerMode, [this] { OnServerMode(); });
    SetCommandHandler(kCmdDisableLogging, [this] { OnDisableLogging(); });
    SetCommandHandler(kCmdLogToFile, [this] { OnLogToFile(); });
    SetCommandHandler(kCmdLogToSerialPort, [this] { OnLogToSerialPort(); });
    SetCommandHandler(kCmdCheckLogDirectory, [this] { CheckLogDirectory(); });
    // Serving a request reads the file and sends it over the link.
    SetMessageHandler(kMsgFileRequest, [this](uintptr_t w, intptr_t l) -> intptr_t {
        if (!KeptUntilReplyHandled(kMsgFileRequest, w, l))
            OnIntercomFileRequest(w, l);
        return 0;
    });
    SetMessageHandler(kMsgUplConflict, [this](uintptr_t w, intptr_t) -> intptr_t {
        OnUplConflictWarning(w);
        return 0;
    });
}

// ---------------------------------------------------------------- the log

std::string CMainFrame::LogDirectory() const
{
    if (!m_logDirectoryOfRun.empty())
        return m_logDirectoryOfRun;
    return LogFolderOrCurrent(CurrentPreferences().logging.LogFilesDirectory);
}

std::string CMainFrame::LastServerLogFile() const { return m_serverLog ? m_serverLog->CurrentFile() : ""; }

std::string CMainFrame::LastIntercomLogFile() const { return m_intercomLog ? m_intercomLog->CurrentFile() : ""; }

void CMainFrame::WriteServerLog(const char* levelAndText)
{
    if (!CurrentPreferences().logging.EnableServerModeLogging)
        return;
    const std::string line = FormatServerLogLine(levelAndText ? levelAndText : "", LocalNow());
    AppendLogLine(line.c_str(), true);
    if (m_document)
        m_document->UpdateAllViews(nullptr, kHintLogReload, 0);
}

bool CMainFrame::AppendLogLine(const char* line, bool serverLog)
{
    CIntercomLog* log = serverLog ? m_serverLog.get() : m_intercomLog.get();
    if (!log || !line)
        return true;
    log->SetFolder(LogDirectory());
    const size_t length = std::min(std::strlen(line), CIntercomLog::kRecordSize);
    // A failure is reported once per run and log kind by the writer; the
    // line counts as written either way.
    log->Append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line), length));
    return true;
}

void CMainFrame::CheckLogDirectory()
{
    if (!IsLogFolderUsable(LogDirectory())) {
        if (ShowMessage(ServerText::kLogFolderInvalid, PromptButtons::YesNo, PromptIcon::Question) == AnswerYes) {
            PumpingWait wait(*this);
            // The log viewer's picker: a chosen folder is saved and the writers follow.
            ChooseLogDirectory(this);
        } else {
            m_logDirectoryOfRun = CurrentWorkingFolder();
            ShowMessage(ServerText::kLogFolderFallback, PromptButtons::Ok, PromptIcon::Information);
        }
    }
    // The writers follow the folder (the preference may have changed since
    // they last wrote).
    if (m_serverLog)
        m_serverLog->SetFolder(LogDirectory());
    if (m_intercomLog)
        m_intercomLog->SetFolder(LogDirectory());
}

// ---------------------------------------------------------------- logging commands

bool CMainFrame::IsLoggingCommandAllowed() const
{
    return !m_mode.view && !m_mode.server && CurrentPreferences().logging.EnableStandardLogging &&
           IsFeatureAllowed(kFeatureLoggingState);
}

bool CMainFrame::IsIntercomLoggingAvailable() const
{
    CMEROComm* comm = Comm();
    if (!comm || !comm->IsOnline())
        return false;
    const CIntercom& icom = CIntercom::Current();
    if (icom.options & IntercomOption::UseInputAlphas)
        return true;
    if (comm->IsNetworkLink() || comm->GetConnectionType() == kConnUsb)
        return false;
    return !icom.isMero || icom.HasCapability(kCapSeveralSessions) || icom.GetCountOf(kKindIOCards) == kIOCardsOfSmallFrames;
}

void CMainFrame::SetLogMode(int mode)
{
    CheckLogDirectory();
    if (m_intercomLogMode == mode)
        return;
    m_intercomLogMode = mode;
    CMEROComm* comm = Comm();
    if (!comm)
        return;
    if (mode != 0)
        comm->SetControlRequest(kSlotLogQuery, 0, true);
    comm->SetControlRequest(kSlotLogSet, uint32_t(mode), true);
    comm->SetControlRequest(kSlotLogSettings, 0, true);
}

void CMainFrame::OnDisableLogging() { SetLogMode(0); }

void CMainFrame::OnLogToFile() { SetLogMode(1); }

void CMainFrame::OnLogToSerialPort()
{
    // The VIRN and DALVEX families have no serial log output.
    const CIntercom& icom = CIntercom::Current();
    if (icom.isVirn || icom.isDalvex)
        return;
    SetLogMode(2);
}

// ---------------------------------------------------------------- SERVER mode

void CMainFrame::OnServerMode()
{
    CommandPreamble();
    if (m_mode.appMode != kAppModeOnline || !CurrentPreferences().advanced.EnableServerModeSupport ||
        IsRestricted(kCmdServerMode))
        return;
    if (m_mode.server) {
        m_mode.server = false;
        WriteServerLog(ServerLogText::kExiting);
    } else {
        if (m_document && m_document->HasPendingChanges()) {
            if (!ConfirmLosingChanges(ServerText::kEnterLosesChanges))
                return;
            ClearUndo();
            m_document->ClearAllChanges();
        }
        m_mode.server = true;
        // A request told before is offered, or tried again, from now on.
        m_toldRequestName.clear();
        WriteServerLog(ServerLogText::kEntering);
    }
    if (m_document && ReadOnlyHintNeeded(m_mode.server, m_mode.view))
        m_document->UpdateAllViews(nullptr, kHintReadOnly, 0);
    UpdateModePanes();
    UpdateCommands();
    if (!m_mode.server)
        return;

    CMEROComm* comm = Comm();
    if (!comm || !comm->IsAnswered(kSlotFileRequest))
        return;
    const std::any stored = comm->GetQueryData(kSlotFileRequest);
    const std::string* name = std::any_cast<std::string>(&stored);
    if (name && !name->empty()) {
        const std::string shown = ShowControlCharacters(*name);
        if (ShowMessage(FormatText(ServerText::kQueuedOffer, {shown}), PromptButtons::YesNo, PromptIcon::Question) ==
            AnswerYes) {
            m_target.Post(kMsgFileRequest, 1, 1);
            WriteServerLog(ServerLogText::kProcessingQueued);
            return;
        }
    }
    comm->ClearAnswered(kSlotFileRequest);
    WriteServerLog(ServerLogText::kAbandoningQueued);
}

void CMainFrame::OnIntercomFileRequest(uintptr_t wParam, intptr_t lParam)
{
    CommandPreamble();
    CMEROComm* comm = Comm();
    if (lParam == 0 || !comm)
        return;
    // The link keeps one request, and the reply handling has just put this
    // message's name there. In SERVER mode a request that arrives while
    // another is served gives the slot back to that one: it is the request
    // still queued when serving it fails, and the newcomer leaves nothing
    // behind but its log lines.
    const std::any stored = comm->GetQueryData(kSlotFileRequest);
    const auto keepServedRequest = [this, comm] {
        if (!m_requestInService)
            return;
        comm->SetQueryData(kSlotFileRequest, m_requestInServiceName);
        comm->MarkAnswered(kSlotFileRequest);
    };
    if (wParam == 0) {
        keepServedRequest();
        // The intercom announces a request: fetch it.
        if (FetchesFileRequests(CIntercom::Current(), CurrentPreferences().advanced.EnableServerModeSupport))
            comm->SetControlRequest(kSlotFileRequest, kFetchRequest, true);
        return;
    }
    if (!comm->IsAnswered(kSlotFileRequest))
        return;
    const std::string* requested = std::any_cast<std::string>(&stored);
    if (!requested || requested->empty()) {
        keepServedRequest();
        WriteServerLog(ServerLogText::kNoName);
        return;
    }
    // An intercom goes on announcing the request it has made, and each
    // announcement is fetched: the request queued is told (logged, shown or
    // tried) once, until it is served or SERVER mode is entered again. One
    // of another name takes its place.
    if (!m_requestInService) {
        if (*requested == m_toldRequestName)
            return;
        m_toldRequestName = *requested;
    }

    // The name comes from the intercom: only a file inside the setup-files
    // folder, reached without a link, is served; anything else counts as
    // not there.
    const std::string folder = CurrentPreferences().general.SetupFilesDirectory;
    const std::optional<std::string> relative = CheckServerFileName(*requested);
    ServerFileHandle file;
    const bool exists = relative && file.Open(folder, *relative);
    const std::string shown = exists ? ServerFileShownName(*relative) : ShowControlCharacters(*requested);

    if (!m_mode.server) {
        WriteServerLog(m_mode.appMode == kAppModeOnline ? ServerLogText::kReceivedOnline : ServerLogText::kReceivedFile);
        WriteServerLog(FormatText(ServerLogText::kQueueing, {shown}).c_str());
        ShowQueuedRequestMessage(shown, !exists);
        return;
    }

    WriteServerLog(ServerLogText::kReceivedServer);
    keepServedRequest();
    if (!exists) {
        WriteServerLog(FormatText(ServerLogText::kNonExistent, {shown}).c_str());
        if (!m_showingMissingMessage) {
            m_showingMissingMessage = true;
            ShowMessage(FormatText(ServerText::kMissingInServer, {shown, ShowControlCharacters(folder)}),
                        PromptButtons::Ok, PromptIcon::Information);
            m_showingMissingMessage = false;
        }
        return;
    }
    if (m_requestInService) {
        WriteServerLog(ServerLogText::kWhileServing);
        WriteServerLog(FormatText(ServerLogText::kDiscarding, {shown}).c_str());
        return;
    }
    m_requestInService = true;
    m_requestInServiceName = *requested;
    ServeFileRequest(file.PathOfOpenFile(), shown);
    m_requestInService = false;
}

void CMainFrame::ServeFileRequest(const std::string& path, const std::string& shownName)
{
    CMEROComm* comm = Comm();
    if (!comm || !m_document)
        return;
    // The scan, read and send pump messages and use the frame throughout.
    PumpingWait wait(*this);
    WriteServerLog(FormatText(ServerLogText::kLoading, {shownName}).c_str());
    CFileContents contents(CIntercom::Current());
    // A long file keeps the link and the window going while it is walked.
    ScanPump pump;
    const int scan = ScanSetupFile(path, contents, nullptr, &pump);
    if (scan == kSetupFileNotSetupFile) {
        WriteServerLog(FormatText(ServerLogText::kInvalidFile, {shownName}).c_str());
        ShowMessage(FormatText(ServerText::kInvalidInServer, {shownName}), PromptButtons::Ok, PromptIcon::Information);
        return; // the request stays queued
    }
    if (scan != kSetupFileDone) {
        WriteServerLog(FormatText(ServerLogText::kLoadFailed, {shownName}).c_str());
        return;
    }

    // While the file is scanned and read the operator may give the link up
    // ("Connection Status" Cancel; during the read FILE mode is kept until
    // this request has ended) or SERVER mode may end: the request is then
    // neither read nor sent, and ends as a cancelled send list does.
    const auto serving = [this] { return !m_fileModeKept && m_mode.appMode == kAppModeOnline && m_mode.server; };
    bool readFailed = false;
    if (serving()) {
        comm->ResetRequests();
        readFailed = CDlgFileReadProgress::Run(path, 0, *m_document, contents, this) != kSetupFileDone;
        if (comm->CreateRequestManagers()) {
            ClearRefreshFlags();
            RestartPolling();
        }
    }
    if (readFailed) {
        WriteServerLog(FormatText(ServerLogText::kLoadFailed, {shownName}).c_str());
    } else {
        bool confirmed = false;
        if (serving()) {
            {
                CDlgSendAllList list(*m_document, this);
                list.m_autoConfirm = true;
                confirmed = list.DoModal() == QDialog::Accepted;
            }
            WriteServerLog(FormatText(ServerLogText::kSending, {shownName}).c_str());
        }
        const int sent = confirmed ? RunSendProgress(FormatText(ServerText::kSendFileCaption, {shownName}),
                                                     ServerText::kSendFileText)
                                   : 2;
        if (sent == 2) {
            m_document->ClearAllChanges();
            RestartPolling();
            WriteServerLog(FormatText(ServerLogText::kNotSatisfied, {shownName}).c_str());
        } else {
            WriteServerLog(FormatText(ServerLogText::kSatisfied, {shownName}).c_str());
        }
    }
    m_document->UpdateAllViews(nullptr, kHintRefill, 0);
    comm->ClearAnswered(kSlotFileRequest);
    m_toldRequestName.clear();
}

void CMainFrame::ShowQueuedRequestMessage(const std::string& shownName, bool fileMissing)
{
    if (m_showingQueuedMessage)
        return;
    m_showingQueuedMessage = true;
    QueuedRequestFacts facts;
    facts.serverModeRestricted = IsRestricted(kCmdServerMode);
    facts.fileMissing = fileMissing;
    facts.pendingChanges = m_document && m_document->HasPendingChanges();
    facts.online = m_mode.appMode == kAppModeOnline;
    const std::string text = QueuedRequestMessage(
        shownName, ShowControlCharacters(CurrentPreferences().general.SetupFilesDirectory), facts);
    if (facts.serverModeRestricted)
        ReportError(kErrorKindServerMode, text);
    else
        ShowMessage(text, PromptButtons::Ok, PromptIcon::Information);
    m_showingQueuedMessage = false;
}

void CMainFrame::OnUplConflictWarning(uintptr_t wParam)
{
    if (m_showingUplWarning || !(wParam != 0 || m_uplWarningArmed))
        return;
    m_uplWarningArmed = false;
    m_showingUplWarning = true;
    ShowMessage(ServerText::kUplConflict, PromptButtons::Ok, PromptIcon::Information);
    m_showingUplWarning = false;
}
