// The diagnostic windows of the link (message sniffer, communication
// statistics) and the log viewer's command and log folder.

#include "shell/gui/MainFrame.h"

#include "comm/IntercomLog.h"
#include "comm/MEROComm.h"
#include "diagnostics/gui/DlgIcomComm.h"
#include "diagnostics/gui/LogView.h"
#include "diagnostics/gui/MsgSniff.h"

namespace {
constexpr int kCmdViewLog = 32835;
constexpr int kViewKindLog = 33;
} // namespace

void CMainFrame::RegisterDiagnosticHandlers()
{
    SetCommandHandler(kCmdViewLog, [this] { OnViewLog(); });
    // The log viewer starts its folder picker where the logs go now, and a
    // folder it chooses moves both log writers there.
    LogFolderHooks hooks;
    hooks.current = [this] { return LogDirectory(); };
    hooks.chosen = [this] {
        m_logDirectoryOfRun.clear();
        if (m_serverLog)
            m_serverLog->SetFolder(LogDirectory());
        if (m_intercomLog)
            m_intercomLog->SetFolder(LogDirectory());
    };
    auto previous = std::make_shared<LogFolderHooks>(SetLogFolderHooks(std::move(hooks)));
    m_logFolderHookup = std::shared_ptr<void>(nullptr, [previous](void*) { SetLogFolderHooks(*previous); });
}

void CMainFrame::ShowLinkWatchWindow(int commandId)
{
    if (commandId == kCmdMessageTrace) {
        if (m_messageSniffer)
            return;
        auto* sniffer = new CMsgSniff(Comm(), this);
        m_messageSniffer = sniffer;
        sniffer->show();
        return;
    }
    if (commandId != kCmdCommDiagnostics)
        return;
    if (m_commStatistics) {
        m_commStatistics->showNormal();
        m_commStatistics->raise();
        m_commStatistics->activateWindow();
        return;
    }
    auto* statistics = new CDlgIcomComm(Comm(), this);
    m_commStatistics = statistics;
    statistics->show();
    const QWidget* client = centralWidget() ? centralWidget() : this;
    const QPoint corner = client->mapToGlobal(QPoint(client->width(), 0));
    statistics->move(corner.x() - statistics->frameGeometry().width(), corner.y());
}

void CMainFrame::OnViewLog()
{
    CommandPreamble();
    CheckLogDirectory();
    OpenView(kViewKindLog, 0);
}
