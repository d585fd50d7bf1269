// The frame's part of a firmware download: the multi-list and link views'
// firmware commands end in the download dialog, which reaches the link and
// the frame's progress window through the frame.

#include <QPointer>

#include "comm/MEROComm.h"
#include "diagnostics/gui/DlgDownLoad.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/MultiListView.h"

namespace {

class FrameFirmwareHost : public FirmwareDownloadHost {
public:
    explicit FrameFirmwareHost(CMainFrame& frame) : m_frame(frame) {}
    CMEROeditDoc* Document() override { return m_frame.Document(); }
    CDEVICEComm* Link() override { return m_frame.Comm(); }
    void SetProgressWindow(QWidget* window) override { m_frame.SetProgressWindow(window); }

private:
    CMainFrame& m_frame;
};

} // namespace

void CMainFrame::RegisterFirmwareHandlers()
{
    QPointer<CMainFrame> frame(this);
    CMultiListView::SetFirmwareDownloader([frame](const CMultiListView::FirmwareDownloadJob& job, QWidget* parent) {
        if (!frame || !frame->Document())
            return;
        FrameFirmwareHost host(*frame);
        CDlgDownLoad dialog(host, parent ? parent : frame.data());
        dialog.SetFile(job.path, job.fileTitle);
        dialog.SetTargets(job.viewKind, job.cardCode, job.subIdIndex, job.keys);
        dialog.DoModal();
    });
}
