/*
 * Connects the keypanel view to the frame through a host that posts commands and re-creation to
 * the frame's message target, but waits for the link in a modal dialog. A key search first stores
 * its target in the shared view state, then sets the port in the document and the view context;
 * the last two steps act on the active view, so the keypanel view must be open by then.
 */
#include "shell/gui/MainFrameKeypanel.h"

#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "comm/MEROComm.h"
#include "shell/gui/DlgSaveAsOnlineProgress.h"
#include "shell/gui/MainFrame.h"
#include "ui/ControlMessages.h"

namespace {

// Re-creating the keypanel view: the frame holds the switches' finishing
// steps until the posted message re-creates the current view.
constexpr uint32_t kMsgRecreateView = 0x8417;

class CFrameKeypanelHost : public KeypanelViewHost {
public:
    explicit CFrameKeypanelHost(CMainFrame& frame) : m_frame(frame) {}
    CMEROComm* Link() override { return m_frame.Comm(); }
    bool IsBusy() const override { return m_frame.IsViewSwitchDeferred(); }
    void RecreateView() override
    {
        // Deferred before posting, so the frame already holds its finishing steps when this
        // returns; posting lets the calling view finish before it is replaced.
        m_frame.DeferViewSwitch();
        m_frame.Target().Post(kMsgRecreateView, 0, 0);
    }
    void PostCommand(int commandId) override { m_frame.Target().Post(CtlMsg::Command, uintptr_t(commandId), 0); }
    void PostImmediateTick() override { m_frame.PostImmediateTick(); }
    bool WaitForLinkProgress() override
    {
        CMEROComm* link = m_frame.Comm();
        // Without a link there is nothing to wait for, which counts as success.
        if (!link)
            return true;
        CDlgSaveAsOnlineProgress progress(*link, [this] { return m_frame.AppMode(); }, &m_frame);
        // The frame routes link messages to its progress window, so the dialog is registered
        // before it runs and cleared before it is destroyed.
        m_frame.SetProgressWindow(&progress);
        const CMainFrame::PumpingWait pumping(m_frame);
        const int result = progress.DoModal();
        m_frame.SetProgressWindow(nullptr);
        return result == QDialog::Accepted;
    }

private:
    CMainFrame& m_frame;
};

} // namespace

QWidget* CreateKeypanelView(CMainFrame& frame)
{
    CMEROeditDoc* document = frame.Document();
    if (!document)
        return nullptr;
    return new CKeypanelView(*document, std::make_unique<CFrameKeypanelHost>(frame), &frame);
}

void StartKeySearch(const KeyAssn& target)
{
    KeypanelViewShared& shared = KeypanelShared();
    shared.searchTarget = target;
    shared.searchPosition = {};
}

void ShowPortBySetupPage(CMainFrame& frame, int port)
{
    if (CMEROeditDoc* document = frame.Document()) {
        // Ports count from 1 and these arrays from 0: port 5 sets index 4, while the context below
        // keeps 5.
        document->m_portViewModeSet.SetAt(port - 1, 1);
        document->m_portViewByPanelType.SetAt(port - 1, 0);
    }
    if (CContext* context = frame.Contexts().Of(kViewKindKeypanel))
        context->item = port;
}

void ShowSearchedPort(CMainFrame& frame)
{
    if (auto* view = qobject_cast<CKeypanelView*>(frame.ActiveView()))
        view->OnPrivateMessage(KeypanelMsg::ShowRequestedPort, 1, 0);
}

void FindNextSearchedKey(CMainFrame& frame)
{
    if (auto* view = qobject_cast<CKeypanelView*>(frame.ActiveView()))
        view->FindNextKeyAssn();
}
