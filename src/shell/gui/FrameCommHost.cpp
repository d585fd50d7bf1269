#include "shell/gui/FrameCommHost.h"

#include <QApplication>

#include "comm/MEROComm.h"
#include "devices/gui/DlgSearchForIcom.h"
#include "model/MEROeditDoc.h"
#include "icom/Rights.h"
#include "shell/gui/MainFrame.h"

namespace {
// Capability of intercoms that run several sessions (auxiliary ports).
constexpr int kCapSeveralSessions = 24;
} // namespace

CMEROComm& CFrameCommHost::Link() { return *m_frame.Comm(); }

MessageTarget* CFrameCommHost::LinkOwner() { return &m_frame.Target(); }

bool CFrameCommHost::IsOnline() const { return m_frame.AppMode() == kAppModeOnline; }

bool CFrameCommHost::IsFileMode() const { return m_frame.AppMode() == kAppModeFile; }

bool CFrameCommHost::IsServerState() const { return m_frame.IsServer(); }

bool CFrameCommHost::IsViewState() const { return m_frame.IsView(); }

bool CFrameCommHost::HasSeveralSessions() const { return m_frame.HasCapability(kCapSeveralSessions); }

bool CFrameCommHost::MayChangeConnection() const { return m_frame.IsFeatureAllowed("Icom.Comm"); }

bool CFrameCommHost::MayChangeAuxPorts() const { return m_frame.IsFeatureAllowed("Icom.Comm.Advanced"); }

bool CFrameCommHost::IsUsbAvailable() const { return m_frame.Comm()->IsUsbDriverAvailable(); }

std::array<AuxPortSetting, 2> CFrameCommHost::AuxPorts() const { return m_frame.AuxPorts(); }

bool CFrameCommHost::SendAuxPortSettings() const { return m_frame.AppliesAuxPortsAtOnce(); }

void CFrameCommHost::ApplyAuxPorts(const std::array<AuxPortSetting, 2>& pending) { m_frame.ApplyAuxPorts(pending); }

void CFrameCommHost::DropToFileMode()
{
    // A setup edited in FILE mode never came from the link: a link that
    // could not be opened leaves it, its changes, its undo steps and its
    // history as they are.
    if (m_frame.Mode().appMode == kAppModeFile)
        return;
    m_frame.History().ClearHistory();
    m_frame.ClearUndo();
    if (m_frame.Mode().appMode != kAppModeFile) {
        m_frame.Mode().appMode = kAppModeFile;
        m_frame.UpdateModePanes();
        m_frame.UpdateCommands();
    }
    if (CMEROeditDoc* doc = m_frame.Document())
        doc->CreateDocumentData(0);
}

bool CFrameCommHost::SearchIntercom(std::string& address, std::string& partner)
{
    // Over the communications dialog that asks, when it is the open one.
    QWidget* parent = QApplication::activeModalWidget();
    std::string name;
    return CDlgSearchForIcom::Run(parent ? parent : &m_frame, name, address, partner);
}
