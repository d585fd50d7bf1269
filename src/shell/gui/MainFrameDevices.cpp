// The frame's PXB-16 commands: the unit configuration dialog, and what the
// PXB-16 view and its dialogs use of the frame (the controllers' settings
// and the link driver).

#include "shell/gui/MainFrame.h"

#include "comm/MEROComm.h"
#include "devices/gui/DlgGPIOConfig.h"
#include "devices/gui/PXB16Host.h"
#include "model/MEROeditDoc.h"
#include "shell/FramePolling.h"

namespace {
constexpr int kCmdPXB16Configuration = 33067;
// The active master controller (control request 2) and the capability
// that offers it.
constexpr int kRequestActiveController = 2;
constexpr int kCapabilityActiveController = 1;
constexpr int kControllerWaitSeconds = 5;
} // namespace

void CMainFrame::RegisterDeviceHandlers()
{
    SetCommandHandler(kCmdPXB16Configuration, [this] { OnPXB16Configuration(); });
}

void CMainFrame::ReadControllerSettings()
{
    if (HasCapability(kCapabilityActiveController))
        SendRequestAndWait(kRequestActiveController, kControllerWaitSeconds, 0);
    if (HasCapability(PollCapability::kQueryNetIP))
        SendRequestAndWait(PollRequest::kControllerAddresses, kControllerWaitSeconds, 0);
}

ControllerAddresses CMainFrame::Controllers() const
{
    ControllerAddresses controllers;
    if (m_comm) {
        const auto records = m_comm->GetControllerRecords();
        controllers.first = records[0].address;
        controllers.second = records[1].address;
        controllers.presence = m_comm->GetControllerPresence();
    }
    if (m_document)
        controllers.active = m_document->m_frameStatus[0];
    return controllers;
}

PXB16FrameServices CMainFrame::PXB16Services()
{
    PXB16FrameServices services;
    services.readControllers = [this] { ReadControllerSettings(); };
    services.controllers = [this] { return Controllers(); };
    services.link = [this] { return Comm(); };
    return services;
}

void CMainFrame::OnPXB16Configuration()
{
    CommandPreamble();
    ReadControllerSettings();
    CDlgGPIOConfig dialog(PXB16Services(), this);
    dialog.DoModal();
}
