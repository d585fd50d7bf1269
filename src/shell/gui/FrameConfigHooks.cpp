/*
 * Binds the configuration sheet's operations to the main frame, its document and its link, and
 * supplies the size test window. The callbacks hold a plain frame pointer, so the frame must
 * outlive them. They look up the document or link at the moment they run and cope with either
 * being null. Sizing data travels through the link's control slots: a request goes out on a slot,
 * and its answer is read from there once the slot is marked answered.
 */
#include "shell/gui/FrameConfigHooks.h"

#include <any>

#include "comm/MEROComm.h"
#include "comm/RequestContext.h"
#include "model/MEROeditDoc.h"
#include "icom/SysConfig.h"
#include "setup/gui/DlgIcomSizeTest.h"
#include "shell/gui/MainFrame.h"

ConfigSheetHooks MakeFrameConfigHooks(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    ConfigSheetHooks hooks;
    hooks.rebuildMenu = [f] { f->RebuildMenu(); };
    hooks.rebuildDocument = [f] {
        // The trunked matrices' names and marks stay as the last ONLINE
        // session left them: the sheet resizes only the local intercom.
        if (CMEROeditDoc* doc = f->Document())
            doc->CreateDocumentData(0);
        // The palette lists the items of the new configuration.
        f->RefreshPalette();
    };
    hooks.clearUndoAndHistory = [f] {
        f->ClearUndo();
        f->History().ClearHistory();
    };
    hooks.refreshView = [f] { f->RefreshCurrentView(); };
    hooks.currentView = [f]() -> std::pair<int, int> {
        // A view kind without a context is reported with kind 0 as the second value.
        const int viewKind = f->CurrentViewKind();
        const CContext* context = f->Contexts().Of(viewKind);
        return {viewKind, context ? context->kind : 0};
    };
    hooks.switchView = [f](int viewKind) { f->SwitchView(0, viewKind); };
    hooks.requestSizingParameters = [f] {
        if (CMEROComm* comm = f->Comm())
            comm->SetControlRequest(kSizingParametersSlot, 0, true);
    };
    hooks.lastSizingParameters = [f]() -> std::optional<SystemConfiguration> {
        CMEROComm* comm = f->Comm();
        if (!comm || !comm->IsAnswered(kSizingParametersSlot))
            return std::nullopt;
        const std::any data = comm->GetQueryData(kSizingParametersSlot);
        // The pointer form of any_cast gives null for another stored type instead of throwing, so
        // such a slot reads as no answer.
        if (const auto* config = std::any_cast<SystemConfiguration>(&data))
            return *config;
        return std::nullopt;
    };
    hooks.sendSizing = [f](std::unique_ptr<SystemConfiguration> record) {
        if (CMEROComm* comm = f->Comm()) {
            // The mark is cleared before the request is set; otherwise the answer to an earlier
            // test could be taken for the answer to this one.
            comm->ClearAnswered(ControlData::kSizeTestSlot);
            comm->SetControlRequest(ControlData::kSizeTestSlot, std::move(record));
        }
    };
    hooks.reconfigurationSent = [f](bool madeDefault) { f->NoteReconfigurationSent(madeDefault); };
    hooks.resetRequests = [f] {
        if (CMEROComm* comm = f->Comm())
            comm->ResetRequests();
    };
    // Answers false without a link, so the caller sees that no managers were created.
    hooks.createRequestManagers = [f] {
        CMEROComm* comm = f->Comm();
        return comm && comm->CreateRequestManagers();
    };
    hooks.restartPolling = [f] { f->RestartPolling(); };
    return hooks;
}

// The parent is captured as a plain pointer and must still be alive whenever the returned function
// runs, not just when it is made.
std::function<void()> MakeFrameSizeTest(CMainFrame& frame, QWidget* parent)
{
    CMainFrame* f = &frame;
    return [f, parent] {
        // The result is read as the reply handling stored it, under the
        // link's state lock.
        CDlgIcomSizeTest::Source source;
        source.answered = [f] {
            CMEROComm* comm = f->Comm();
            return comm && comm->IsAnswered(ControlData::kSizeTestSlot);
        };
        source.result = [f] { return LastSizeTestResult(f->Comm()); };
        CDlgIcomSizeTest dialog(std::move(source), parent);
        dialog.DoModal();
    };
}

// The slot takes a SystemConfiguration on the way out and is read back as a SizeTestResult; a null
// link, an unanswered slot or another type gives nullopt.
std::optional<SizeTestResult> LastSizeTestResult(const CMEROComm* comm)
{
    if (!comm || !comm->IsAnswered(ControlData::kSizeTestSlot))
        return std::nullopt;
    const std::any data = comm->GetQueryData(ControlData::kSizeTestSlot);
    if (const auto* result = std::any_cast<SizeTestResult>(&data))
        return *result;
    return std::nullopt;
}
