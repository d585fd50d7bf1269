#include "shell/gui/RemoteIcomClear.h"

#include "comm/gui/DlgClearAssns.h"
#include "diagnostics/gui/IcomStatusView.h"

void InstallRemoteIcomClear(std::function<ModifyAssnsHost*()> host)
{
    if (!host) {
        CIcomStatusView::SetClearRunner({});
        return;
    }
    CIcomStatusView::SetClearRunner([host](int intercom, bool inaccessibleOnly, QWidget* parent) {
        ModifyAssnsHost* frameHost = host();
        if (!frameHost)
            return;
        CDlgClearAssns dialog(*frameHost, intercom, inaccessibleOnly, parent);
        dialog.DoModal();
    });
}
