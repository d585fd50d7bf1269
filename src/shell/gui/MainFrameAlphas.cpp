// The main frame's alpha commands: editing the current item's alpha from any
// view, the whole-setup duplicate alpha check, the duplicate warning the
// document shows on store, and the alphas views.

#include "shell/gui/FrameAlphas.h"
#include "shell/gui/MainFrame.h"

#include "comm/MEROComm.h"
#include "icom/Preferences.h"
#include "model/DocDuplicates.h"
#include "resources/gui/AlphasView.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "resources/gui/DlgDuplicateAlphas.h"
#include "shell/CommandTable.h"
#include "shell/FileCommands.h"
#include "ui/gui/ZunFormView.h"

namespace {

constexpr int kCmdEditAlpha = 32884;

} // namespace

// Builds the view over the frame's document and returns null when there is none, so callers must
// be ready for no widget. No parent is passed, which leaves the caller to give the new widget an
// owner.
QWidget* CreateAlphasView(CMainFrame& frame, int viewKind)
{
    CMEROeditDoc* doc = frame.Document();
    if (!doc)
        return nullptr;
    CMainFrame* owner = &frame;
    AlphaReads reads;
    // Both callbacks ask the frame for its link when they run, not when the view is built, so a
    // link that comes or goes later is noticed. Without one the read is skipped. They keep a bare
    // frame pointer, so the frame has to outlive them.
    reads.allOfKind = [owner](int kind) {
        if (CMEROComm* comm = owner->Comm())
            comm->RequestAlphasOfKind(kind);
    };
    reads.item = [owner](int kind, int item) {
        if (CMEROComm* comm = owner->Comm())
            comm->RequestItemAlphas(kind, item);
    };
    return new CAlphasView(*doc, viewKind, std::move(reads));
}

void CMainFrame::RegisterAlphaHandlers()
{
    static DuplicateAlphaWarningDialog warning; // outlives every frame of the run
    SetDuplicateAlphaWarning(&warning);
    RegisterDefaultContextMenu();
    SetCommandHandler(kCmdEditAlpha, [this] { OnEditCurrentAlpha(); });
    SetCommandHandler(kCmdCheckDuplicateAlphas, [this] { OnCheckDuplicateAlphas(); });
}

void CMainFrame::OnEditCurrentAlpha()
{
    if (!m_document || m_mode.view || m_mode.server || !CurrentPreferences().alphas.AllowAlphaEditFromAllViews)
        return;
    const CContext* place = m_contexts.Of(m_viewKind);
    if (!place)
        return;
    // Not every view's context leads to an alpha, and an item number below 1 also ends the command
    // before a dialog is built.
    const std::optional<AlphaTarget> target = EditAlphaTarget(m_viewKind, *place);
    if (!target || target->item < 1)
        return;
    CDlgAlphaDescEdit dialog(*m_document, nullptr, this);
    dialog.SetItem(target->kind, target->item);
    dialog.DoModal();
    // A dialog closed without storing leaves the view alone. The cast gives null when the active
    // view is not a form view, and then nothing is sent.
    if (dialog.HasStored())
        if (auto* view = qobject_cast<CZunFormView*>(ActiveView()))
            view->OnPrivateMessage(kMsgAlphaEdited, 0, 0);
}

void CMainFrame::OnCheckDuplicateAlphas()
{
    if (!m_document)
        return;
    CDlgDuplicateAlphaCheck dialog(*m_document, this);
    dialog.DoModal();
}
