// The key assignment search: the frame's search control and its "Search"
// window, the search command (Ctrl+F) with the remembered chooser state,
// and the replace transfer a replace of all or a selective replace runs.

#include "comm/gui/DlgReplaceAssns.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "keypanel/gui/KeyAssnSearchCtrl.h"
#include "keypanel/gui/SearchEx.h"
#include "shell/gui/FrameModifyAssnsHost.h"
#include "shell/gui/MainFrame.h"
#include "shell/gui/RemoteIcomClear.h"
#include "ui/ControlMessages.h"

namespace {

constexpr int kCmdSearchKeyAssignment = 32773;

class CFrameSearchHost : public SearchExHost {
public:
    explicit CFrameSearchHost(CMainFrame& frame) : m_frame(frame) {}
    CMEROeditDoc* Document() override { return m_frame.Document(); }
    int AppMode() const override { return m_frame.AppMode(); }
    void PostToFrame(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        m_frame.Target().Post(msg, wParam, lParam);
    }
    void PostCommand(int commandId) override { m_frame.Target().Post(CtlMsg::Command, uintptr_t(commandId), 0); }
    void RunReplaceDialog() override { m_frame.RunReplaceAssignments(); }
    void ReportError(int kind, const std::string& text) override { m_frame.ReportError(kind, text); }

private:
    CMainFrame& m_frame;
};

} // namespace

struct KeypanelSearchState {
    explicit KeypanelSearchState(CMainFrame& frame)
        : search([&frame] { return frame.Document(); }, [&frame] { return frame.Comm(); },
                 [&frame] { return frame.AppMode(); }),
          searchHost(frame), modifyHost(frame, search)
    {
    }
    CKeyAssnSearchCtrl search;
    CFrameSearchHost searchHost;
    CFrameModifyAssnsHost modifyHost;
    CSearchEx* window = nullptr; // a child of the frame, made when first needed
};

void CMainFrame::RegisterKeypanelSearchHandlers()
{
    m_searchState = std::make_shared<KeypanelSearchState>(*this);
    // The remote intercom status view's clear runs on the same host.
    InstallRemoteIcomClear();
    SetCommandHandler(kCmdSearchKeyAssignment, [this] { OnKeyAssnSearch(); });
}

CKeyAssnSearchCtrl& CMainFrame::SearchControl() { return m_searchState->search; }

// The window is made, hidden, with the frame and lives as the frame's child
// until the frame goes; commands only show and hide it.
CSearchEx* CMainFrame::SearchWindow()
{
    if (!m_searchState)
        return nullptr;
    if (!m_searchState->window) {
        m_searchState->window = new CSearchEx(m_searchState->search, m_searchState->searchHost, this);
        m_searchState->window->hide();
    }
    return m_searchState->window;
}

ModifyAssnsHost& CMainFrame::ModifyAssnsServices() { return m_searchState->modifyHost; }

void CMainFrame::OnKeyAssnSearch()
{
    CommandPreamble();
    if (!m_document)
        return;
    CDlgKeyAssnSelect dialog(*m_document, AssnSelectMode::SearchReplace, nullptr, this);
    dialog.SetSearchWindow(SearchWindow(), &m_searchState->search);
    dialog.RestoreState(SearchChooserMemory(0), 0);
    dialog.RestoreState(SearchChooserMemory(1), 1);
    const int result = dialog.DoModal();
    dialog.SaveState(0, SearchChooserMemory(0));
    dialog.SaveState(1, SearchChooserMemory(1));
    if (result == CDlgKeyAssnSelect::kResultReplaceAll)
        RunReplaceAssignments();
}

void CMainFrame::RunReplaceAssignments()
{
    CDlgReplaceAssns dialog(m_searchState->modifyHost, this);
    dialog.DoModal();
    SetProgressWindow(nullptr);
}
