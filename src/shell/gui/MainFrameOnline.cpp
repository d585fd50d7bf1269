// The ONLINE commands of the frame: Connect, Abort Changes, Send Changes,
// Send File, Refresh Alphas and Communications.

#include "shell/gui/MainFrame.h"

#include <QDialog>


#include "comm/MEROComm.h"
#include "comm/WriteBuilder.h"
#include "comm/gui/DlgCommunications.h"
#include "comm/gui/DlgSendProgress.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "shell/ServerLog.h"
#include "shell/gui/DlgSendAllList.h"
#include "shell/gui/FrameCommHost.h"
#include "ui/MessageBoxRules.h"
#include "ui/gui/MessageBoxEx.h"

namespace {
constexpr int kCmdConnect = 32822;
constexpr int kCmdAbortChanges = 32824;
constexpr int kCmdSendChanges = 32825;
constexpr int kCmdSendFile = 32898;
constexpr int kCmdRefreshAlphas = 32911;
constexpr int kCmdCommunications = 32796;
// Control request of the auxiliary port settings message (code 134).
constexpr int kAuxPortsSendSlot = 17;
// The views fill again from the document.
constexpr int kHintRefill = 1;

constexpr const char* kInvalidPortText =
    "The specified COM port is not valid.  Please modify the communications parameters.";
constexpr const char* kConnectLosesChangesText =
    "You are about to enter ONLINE mode.  There are changes that have not been saved to file; they will be lost "
    "if you continue.";
constexpr const char* kAbortChangesText = "All changes that have not been sent to the intercom will be lost.";
constexpr const char* kSendFileLosesChangesText =
    "You are about to send an existing file to the intercom, however, there are changes that have not yet been "
    "sent to the intercom;  they will be lost if you continue.";
constexpr const char* kSendFilePickerTitle = "Send";
constexpr const char* kSendFileCaption = "Send File";
constexpr const char* kChangeCommText =
    "Qorvix is configured to communicate with the intercom named '%1', and\nyou have chosen to change the "
    "communication settings for this intercom.\n\n"
    "You should only change the communications settings if the current settings\nare incorrect, or if you are "
    "switching between Ethernet, Serial, and USB settings\nfor the same intercom.\n\n"
    "If you would like to communicate with a different intercom, you\nshould choose the 'Authentication | Change "
    "Intercom' menu instead.\n\nDo you want to continue with changing the communication settings for this "
    "intercom?";

} // namespace

void CMainFrame::RegisterOnlineHandlers()
{
    SetCommandHandler(kCmdConnect, [this] { OnConnect(); });
    SetCommandHandler(kCmdAbortChanges, [this] { OnAbortChanges(); });
    SetCommandHandler(kCmdSendChanges, [this] { OnSendChanges(); });
    SetCommandHandler(kCmdSendFile, [this] { OnSendFile(); });
    SetCommandHandler(kCmdRefreshAlphas, [this] { OnRefreshAlphas(); });
    SetCommandHandler(kCmdCommunications, [this] { OnCommunications(); });
}

// Only starts the connection: it switches the mode to going online, posts a tick and returns, so
// the link work happens after this method has ended.
void CMainFrame::OnConnect()
{
    CommandPreamble();
    CMEROComm* comm = Comm();
    // IsOpen takes the link lock itself.
    if (!comm || !comm->IsOpen() || !comm->IsOnline()) {
        ShowMessage(kInvalidPortText, PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    // Connect counts only from FILE mode; chosen again while the frame is already going online, it
    // ends here without a message.
    if (IsRestricted(kCmdConnect) || m_mode.appMode != kAppModeFile)
        return;
    if (m_document && m_document->HasPendingChanges() &&
        !ConfirmLosingChanges(kConnectLosesChangesText))
        return;
    ResetLinkAttempt();
    SetIntercomLogMode(-1);
    // The mode changes before the panes and commands are updated, so both are refreshed for the
    // new state, and the tick comes last, so whatever it starts finds the mode already switched.
    m_mode.appMode = kAppModeGoingOnline;
    m_mode.view = false;
    UpdateModePanes();
    UpdateCommands();
    PostImmediateTick();
}

// Asks even when nothing is pending. Polling is restarted after the changes are dropped so that
// the intercom's values are read again, and the views refill last.
void CMainFrame::OnAbortChanges()
{
    CommandPreamble();
    if (!ConfirmLosingChanges(kAbortChangesText))
        return;
    ClearUndo();
    if (m_document)
        m_document->ClearAllChanges();
    RestartPolling();
    if (m_document)
        m_document->UpdateAllViews(nullptr, kHintRefill, 0);
}

// Returns 1 when the send succeeded and 2 otherwise, also when there is no link or no document.
// Callers test for 2 to drop what was not sent. With an empty caption the text is ignored too and
// the window keeps its own wording.
int CMainFrame::RunSendProgress(const std::string& caption, const std::string& text)
{
    CMEROComm* comm = Comm();
    if (!comm || !m_document)
        return 2;
    // The window runs a nested loop that uses the frame and the document.
    PumpingWait wait(*this);
    // The context and the window live on this stack frame; DoModal returns only once the window
    // has closed, so both outlast the send.
    WriteContext context;
    context.intercom = &CIntercom::Current();
    context.document = m_document;
    CDlgSendProgress progress(*comm, context, this);
    if (!caption.empty())
        progress.SetCaptionAndText(caption, text);
    // The frame holds a pointer to a local object here, so it must be set back to null before this
    // method returns.
    SetProgressWindow(&progress);
    progress.DoModal();
    SetProgressWindow(nullptr);
    return progress.Progress().Succeeded() ? 1 : 2;
}

void CMainFrame::OnSendChanges()
{
    CommandPreamble();
    if (!m_document)
        return;
    // The inner block ends the list dialog and its wait before RunSendProgress opens a wait and a
    // window of its own.
    bool confirmed = false;
    {
        PumpingWait wait(*this);
        CDlgSendAllList list(*m_document, this);
        // The preference is inverted: with PreviewChangesOnSend set, the list is not confirmed
        // automatically.
        list.m_autoConfirm = !CurrentPreferences().general.PreviewChangesOnSend;
        confirmed = list.DoModal() == QDialog::Accepted;
    }
    if (!confirmed)
        return;
    // Reached only after confirmation, so cancelling the list keeps the undo steps.
    ClearUndo();
    RunSendProgress("", "");
    // Object 1: the views show their place again as it was, not anew.
    m_document->UpdateAllViews(nullptr, kHintRefill, 1);
}

void CMainFrame::OnSendFile()
{
    CommandPreamble();
    if (!m_document)
        return;
    // Remembers that changes were dropped before the file was chosen. If the picker is then
    // cancelled, discarded is true and cancelled false, so polling still restarts and undo is
    // cleared. With nothing pending at the start, the same cancel only refills the views.
    bool discarded = false;
    if (m_document->HasPendingChanges()) {
        if (!ConfirmLosingChanges(kSendFileLosesChangesText))
            return;
        m_document->ClearAllChanges();
        discarded = true;
    }
    SetPickerTitle(kSendFilePickerTitle);
    bool cancelled = false;
    if (OpenSetupFile(0)) {
        bool confirmed = false;
        {
            PumpingWait wait(*this);
            CDlgSendAllList list(*m_document, this);
            // The preview preference is not consulted here, unlike in OnSendChanges.
            list.m_autoConfirm = true;
            confirmed = list.DoModal() == QDialog::Accepted;
        }
        // A send that did not reach the intercom leaves none of the file's
        // items pending: the document shows the intercom's values again.
        if (!confirmed || RunSendProgress(kSendFileCaption, ServerText::kSendFileText) == 2) {
            m_document->ClearAllChanges();
            cancelled = true;
        }
    }
    if (discarded || cancelled) {
        RestartPolling();
        ClearUndo();
    }
    m_document->UpdateAllViews(nullptr, kHintRefill, 0);
}

// The alphas are not requested separately: polling as a whole starts over, and outside ONLINE mode
// nothing happens.
void CMainFrame::OnRefreshAlphas()
{
    if (m_mode.appMode == kAppModeOnline)
        RestartPolling();
}

void CMainFrame::OnCommunications()
{
    CommandPreamble();
    // Held by reference, so clearing WarnOnChangeComm below changes the current preferences and
    // not a copy.
    CommPreferences& comm = CurrentPreferences().communications;
    const std::string& profile = CurrentIntercomName();
    if (comm.WarnOnChangeComm && !EqualsNoCase(profile, std::string(kDefaultProfileName))) {
        const int answer = ShowMessageBoxEx(this, FormatText(kChangeCommText, {profile}),
                                            MsgBox::kYesNo | MsgBox::kIconWarning | MsgBox::kDontAskAgain);
        // Ticked: no more warnings in this run.
        if (uint32_t(answer) & MsgBox::kDontAskAgain)
            comm.WarnOnChangeComm = false;
        // The low 16 bits carry the button, and the tick is a separate flag handled first. Ticking
        // the box and answering No therefore leaves the dialog closed, but the next call opens it
        // without asking.
        if ((answer & 0xFFFF) != MsgBox::kIdYes)
            return;
    }
    if (!Comm())
        return;
    PumpingWait wait(*this);
    CFrameCommHost host(*this);
    CDlgCommunications dialog(host, this);
    dialog.DoModal();
}

// ---- the intercom's auxiliary ports

void CMainFrame::SetAuxPortCodes(int port, int baud, int protocol)
{
    // Ports count from 0; an index outside the array is ignored silently.
    if (port < 0 || port >= int(m_auxPorts.size()))
        return;
    // The setting takes the protocol first and the baud second, the reverse of the parameters.
    // Only memory changes here; SaveAuxPortSettings stores it.
    m_auxPorts[size_t(port)] = AuxPortSetting{protocol, baud};
}

// The leading :: selects the free function; the bare name would find this member, which takes no
// argument.
void CMainFrame::SaveAuxPortSettings() { ::SaveAuxPortSettings(m_auxPorts); }

// The stored settings go to the link and not into m_auxPorts; without a link they are dropped.
void CMainFrame::LoadAuxPortSettings()
{
    const std::array<AuxPortSetting, 2> stored = ::LoadAuxPortSettings();
    if (CMEROComm* comm = Comm())
        SetAuxPortsToSend(*comm, stored);
}

void CMainFrame::SendSavedAuxPortSettings()
{
    // Loading comes first so that the link holds the stored settings before the message carrying
    // them is requested.
    LoadAuxPortSettings();
    if (CMEROComm* comm = Comm())
        comm->SetControlRequest(kAuxPortsSendSlot, 0, true);
}

// The settings kept locally are the ones the operator chose: the intercom
// gets them at every connection, so they are kept as soon as they are chosen.
bool CMainFrame::AppliesAuxPortsAtOnce() const { return CurrentPreferences().startup.AutoSetAdvancedComm; }

// Replaces both ports and stores them at once, but sends nothing; SendSavedAuxPortSettings reads
// them back from storage.
void CMainFrame::ApplyAuxPorts(const std::array<AuxPortSetting, 2>& ports)
{
    m_auxPorts = ports;
    SaveAuxPortSettings();
}
