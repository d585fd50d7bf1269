#include "shell/gui/FrameConfigHooks.h"

#include <any>

#include "comm/MEROComm.h"
#include "comm/RequestContext.h"
#include "model/MEROeditDoc.h"
#include "icom/SysConfig.h"
#include "shell/gui/MainFrame.h"

namespace {
// The control slot that holds the intercom's sizing parameters once answered.
constexpr int kSizingParametersSlot = 1;
} // namespace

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
        const int viewKind = f->CurrentViewKind();
        const CContext* context = f->Contexts().Of(viewKind);
        return {viewKind, context ? context->kind : 0};
    };
    hooks.switchView = [f](int viewKind) { f->SwitchView(0, viewKind); };
    hooks.lastSizingParameters = [f]() -> std::optional<SystemConfiguration> {
        CMEROComm* comm = f->Comm();
        if (!comm || !comm->IsAnswered(kSizingParametersSlot))
            return std::nullopt;
        const std::any data = comm->GetQueryData(kSizingParametersSlot);
        if (const auto* config = std::any_cast<SystemConfiguration>(&data))
            return *config;
        return std::nullopt;
    };
    hooks.sendSizing = [f](std::unique_ptr<SystemConfiguration> record) {
        if (CMEROComm* comm = f->Comm()) {
            comm->ClearAnswered(ControlData::kSizeTestSlot);
            comm->SetControlRequest(ControlData::kSizeTestSlot, std::move(record));
        }
    };
    hooks.resetRequests = [f] {
        if (CMEROComm* comm = f->Comm())
            comm->ResetRequests();
    };
    hooks.createRequestManagers = [f] {
        CMEROComm* comm = f->Comm();
        return comm && comm->CreateRequestManagers();
    };
    hooks.restartPolling = [f] { f->RestartPolling(); };
    return hooks;
}
