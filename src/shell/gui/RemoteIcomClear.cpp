/*
 * Registers a callback that opens the clear dialog over the status view; without a parent, or
 * outside a CMainFrame window, it does nothing.
 */
#include "shell/gui/RemoteIcomClear.h"

#include "comm/gui/DlgClearAssns.h"
#include "diagnostics/gui/IcomStatusView.h"
#include "shell/gui/MainFrame.h"

void InstallRemoteIcomClear()
{
    CIcomStatusView::SetClearRunner([](int intercom, bool inaccessibleOnly, QWidget* parent) {
        auto* frame = parent ? dynamic_cast<CMainFrame*>(parent->window()) : nullptr;
        if (!frame)
            return;
        CDlgClearAssns dialog(frame->ModifyAssnsServices(), intercom, inaccessibleOnly, parent);
        dialog.DoModal();
    });
}
