// The intercom's SNMP agent, controller Ethernet and logging settings
// dialogs. Each reads the intercom's values first and opens only when they
// came within the wait.

#include "shell/gui/MainFrame.h"

#include "comm/MEROComm.h"
#include "comm/RequestContext.h"
#include "devices/SNMPSettings.h"
#include "devices/gui/DlgIPConfig.h"
#include "devices/gui/DlgLogConfig.h"
#include "model/MEROeditDoc.h"
#include "setup/gui/DlgSNMPConfig.h"
#include "shell/AppMode.h"

namespace {
constexpr int kCmdSNMPConfiguration = 33051;
constexpr int kCmdEthernetSetup = 32984;
constexpr int kCmdConfigureLogging = 33066;
// Control requests of the link driver and their message codes.
constexpr int kRequestActiveController = 2; // 91
constexpr int kRequestControllerNetwork = 26; // 220
constexpr int kRequestSNMPSettings = 35;      // 262
constexpr int kRequestLogConfiguration = 37;  // 273
// How long the intercom has to answer before a dialog opens.
constexpr int kAnswerWaitSeconds = 5;
// The intercom answers which master controller is active (request 2), as
// every other dialog that marks the controllers asks it.
constexpr int kCapActiveController = 1;
} // namespace

void CMainFrame::RegisterNetSettingsHandlers()
{
    SetCommandHandler(kCmdSNMPConfiguration, [this] { OnSNMPConfiguration(); });
    SetCommandHandler(kCmdEthernetSetup, [this] { OnEthernetSetup(); });
    SetCommandHandler(kCmdConfigureLogging, [this] { OnConfigureLogging(); });
    // The SNMP write carries the program's settings; sending them takes
    // their change marks, as the intercom then holds them.
    if (m_comm)
        m_comm->WithContext([](RequestContext& context) {
            context.encodeSNMPSettings = [](std::span<uint8_t> out) { return g_SNMPSettings.Encode(out, true); };
        });
}

void CMainFrame::OnSNMPConfiguration()
{
    CommandPreamble();
    if (AppMode() == kAppModeOnline && !SendRequestAndWait(kRequestSNMPSettings, kAnswerWaitSeconds, 0)) {
        ReportUnanswered();
        return;
    }
    CDlgSNMPConfig dialog(
        g_SNMPSettings, [this] { return AppMode(); },
        [this](int slot, int seconds) { return SendRequestAndWait(slot, seconds, 0); }, this);
    dialog.DoModal();
}

void CMainFrame::OnEthernetSetup()
{
    CommandPreamble();
    // Which controller is active only marks it in the dialog: without that
    // answer the question is withdrawn (the link would otherwise go on
    // repeating it ahead of the Ethernet read) and the settings are still read.
    if (HasCapability(kCapActiveController) && !SendRequestAndWait(kRequestActiveController, kAnswerWaitSeconds, 0) &&
        m_comm)
        m_comm->SetControlRequest(kRequestActiveController, 0, false);
    if (!SendRequestAndWait(kRequestControllerNetwork, kAnswerWaitSeconds, 0)) {
        ReportUnanswered();
        return;
    }
    const int active = m_document ? m_document->m_frameStatus[0] : 0;
    CDlgIPConfig dialog(
        Comm(), active, [this](int slot, int seconds) { return SendRequestAndWait(slot, seconds, 0); }, this);
    dialog.DoModal();
}

void CMainFrame::OnConfigureLogging()
{
    CommandPreamble();
    if (!SendRequestAndWait(kRequestLogConfiguration, kAnswerWaitSeconds, 0))
        return;
    uint8_t target = 0;
    uint32_t receiver = 0;
    if (m_comm)
        m_comm->WithContext([&](RequestContext& context) {
            target = context.frame.logTarget;
            receiver = context.frame.logReceiver;
        });
    CDlgLogConfig dialog(
        target, receiver, Comm(), [this] { return AppMode(); },
        [this](int slot, int seconds) { return SendRequestAndWait(slot, seconds, 0); }, this);
    dialog.DoModal();
}
