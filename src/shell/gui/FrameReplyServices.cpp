#include "shell/gui/FrameReplyServices.h"

#include "comm/MEROComm.h"
#include "diagnostics/gui/DebugTermView.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "keypanel/gui/KeyAssnSearchCtrl.h"
#include "platform/Profile.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunStatusBar.h"

namespace {
// The lamp a refused reply lights.
constexpr uintptr_t kRefusedLamp = 3;
} // namespace

int CFrameReplyServices::GetAppMode() const { return m_frame.AppMode(); }

MessageTarget* CFrameReplyServices::MainWindow() { return &m_frame.Target(); }

void CFrameReplyServices::OnRequestStatus(uintptr_t wParam, intptr_t lParam) { m_frame.OnRequestStatus(wParam, lParam); }

// The lamp message lights the lamp and runs the lamp's own timer, as for
// any other traffic, so no timer is started here.
bool CFrameReplyServices::IsLampTimerRunning() const { return false; }
void CFrameReplyServices::LightRefusedLamp() { m_frame.OnPrivateMessage(Msg::LinkLamps, kRefusedLamp, 0); }
void CFrameReplyServices::StartLampTimer(int) {}

void CFrameReplyServices::RestartPolling() { m_frame.RestartPolling(); }
void CFrameReplyServices::RebuildMenu() { m_frame.RebuildMenu(); }
void CFrameReplyServices::ClearUndo() { m_frame.ClearUndo(); }
void CFrameReplyServices::ClearHistory() { m_frame.History().ClearHistory(); }
void CFrameReplyServices::ClearRefreshStates() { m_frame.ClearRefreshFlags(); }

void CFrameReplyServices::UpdateIntercomTypeIndicator()
{
    // The family pane names the intercom once its hello has arrived.
    m_frame.Mode().configured = ProgramReplyFlags().helloReceived.load();
    m_frame.UpdateModePanes();
}

void CFrameReplyServices::ReportError(int kind, const std::string& text) { m_frame.ReportError(kind, text); }

void CFrameReplyServices::SetRefusal(bool refused, int code)
{
    m_frame.m_configurationRefused = refused;
    if (refused)
        m_frame.m_attempt.SetReason(code);
}

bool CFrameReplyServices::IsDescriptionSynchronised() const { return m_frame.m_descriptionSynchronised; }
void CFrameReplyServices::SetDescriptionSynchronised(bool on) { m_frame.m_descriptionSynchronised = on; }
void CFrameReplyServices::SetDescriptionChanged(bool on) { m_frame.m_descriptionChanged = on; }
std::string CFrameReplyServices::ProfileName() const { return CurrentIntercomName(); }

const std::string* CFrameReplyServices::SetReportedName(const std::string& name)
{
    m_frame.m_reportedName = name;
    return &m_frame.m_reportedName;
}

int CFrameReplyServices::GetLogState() const { return m_frame.IntercomLogMode(); }
bool CFrameReplyServices::LogDestinationTest() const { return m_frame.IsIntercomLoggingAvailable(); }
bool CFrameReplyServices::LogPermissionTest() const { return m_frame.IsLoggingCommandAllowed(); }
int CFrameReplyServices::LogModePreference() const { return CurrentPreferences().logging.AutoSetLogMode; }
bool CFrameReplyServices::ServerModeSupport() const { return CurrentPreferences().advanced.EnableServerModeSupport; }
bool CFrameReplyServices::SaveAdvancedCommLocally() const { return CurrentPreferences().startup.AutoSetAdvancedComm; }

// The assignment search's answer and the keypanels it asked for again go
// to the frame's search control.
void CFrameReplyServices::OnSearchPortRefreshed(int port) { m_frame.SearchControl().OnPortRefreshed(port); }
void CFrameReplyServices::SetSearchMarkedPorts(std::span<const uint8_t> bits, int numPorts)
{
    m_frame.SearchControl().SetMarkedPorts(bits, numPorts);
}

// The keypanel option replies end the frame's wait for them.
void CFrameReplyServices::ClearScreenSaverRequest() { m_frame.ClearWaitingForReply(); }
void CFrameReplyServices::ClearPasswordRequest() { m_frame.ClearWaitingForReply(); }

// The intercom's auxiliary ports are kept by the frame.
void CFrameReplyServices::SendSavedAuxPortSettings() { m_frame.SendSavedAuxPortSettings(); }
void CFrameReplyServices::SetAuxPortCodes(int port, int baud, int protocol)
{
    m_frame.SetAuxPortCodes(port, baud, protocol);
}
void CFrameReplyServices::SaveAuxPortSettings() { m_frame.SaveAuxPortSettings(); }

// The card types arrived: the frame's timer may ask for the network audio
// cards' records.
void CFrameReplyServices::ClearCardTypesRequest() { m_frame.ClearCardTypesRequest(); }

void CFrameReplyServices::RearmFirstRequestFlags() { m_frame.RearmFirstRequestFlags(); }

void CFrameReplyServices::UpdateRefreshState() { m_frame.UpdateRefreshState(); }
void CFrameReplyServices::SetLogState(int state) { m_frame.SetIntercomLogMode(state); }

void CFrameReplyServices::SetStatusPaneText(int pane, const std::string& text)
{
    m_frame.StatusBar().SetPaneText(pane, QString::fromStdString(text));
}

void CFrameReplyServices::SetLogDestination(uint8_t target, uint32_t address)
{
    // The logging dialog shows them and the link sends them back from there.
    if (CMEROComm* comm = m_frame.Comm())
        comm->WithContext([&](RequestContext& context) {
            context.frame.logTarget = target;
            context.frame.logReceiver = address;
        });
}

void CFrameReplyServices::RefreshCurrentView() { m_frame.RefreshCurrentView(); }
void CFrameReplyServices::SaveAuthenticationKey() { CurrentPreferences().SaveAuthenticationKey(); }

MessageTarget* CFrameReplyServices::DebugTerminal()
{
    CDebugEdit* edit = CDebugEdit::Instance();
    return edit ? &edit->Target() : nullptr;
}

void CFrameReplyServices::MoveTerminalCaretToEnd()
{
    if (CDebugEdit* edit = CDebugEdit::Instance())
        edit->MoveCaretToEnd();
}
