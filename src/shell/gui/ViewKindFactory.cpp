/*
 * Maps a view kind number to a newly built view, handing each view just the parts of the frame it
 * uses. Most kinds need the open document and give null without one; kinds 0, 12 and 13 leave that
 * to their own creating functions, and 34 uses no document. The small helpers wrap frame methods
 * in callbacks, so views ask for the current state when they need it. These callbacks hold the
 * frame by reference, so the frame must outlive the views.
 */
#include "shell/gui/ViewKindFactory.h"

#include "devices/gui/PXB16Host.h"
#include "devices/gui/PXB16View.h"
#include "diagnostics/gui/DebugTermView.h"
#include "diagnostics/gui/IcomStatusView.h"
#include "diagnostics/gui/KLBLinkView.h"
#include "diagnostics/gui/LogView.h"
#include "diagnostics/gui/MemView.h"
#include "diagnostics/gui/StatusView.h"
#include "diagnostics/gui/TrunkInspectView.h"
#include "diagnostics/gui/VersionView.h"
#include "panels/gui/DMT102View.h"
#include "panels/gui/MFL32View.h"
#include "panels/gui/RWS32View.h"
#include "resources/gui/AsgnGroupView.h"
#include "resources/gui/DigitalInputsView.h"
#include "resources/gui/DimView.h"
#include "resources/gui/IFBAutoTableView.h"
#include "resources/gui/IFBPrioritiesView.h"
#include "resources/gui/IFBSLView.h"
#include "resources/gui/IFBView.h"
#include "resources/gui/ISOView.h"
#include "resources/gui/PGMLstnSrcView.h"
#include "resources/gui/PartyLineView.h"
#include "resources/gui/RelayView.h"
#include "resources/gui/SpecialListView.h"
#include "resources/gui/TrimView.h"
#include "resources/gui/UPLResourceView.h"
#include "resources/gui/UPLStatementView.h"
#include "resources/gui/VolumeView.h"
#include "resources/gui/VoxView.h"
#include "resources/gui/XptTableView.h"
#include "shell/gui/FrameAlphas.h"
#include "shell/gui/FrameAsgnGroup.h"
#include "shell/gui/MainFrame.h"
#include "shell/gui/MainFrameKeypanel.h"

namespace {

// What the resource views use of the frame's link.
ResourceViewLink LinkOf(CMainFrame& frame)
{
    // Each member asks the frame at the time of the call. A view that calls comm again after the
    // frame's link has changed gets the new one, which a pointer copied here would not give.
    ResourceViewLink link;
    link.comm = [&frame] { return frame.Comm(); };
    link.postImmediateTick = [&frame] { frame.PostImmediateTick(); };
    link.frameWaiting = [&frame] { return frame.IsWaitingForReply(); };
    link.fullRefresh = [&frame] { return frame.IsRefreshInProgress(); };
    return link;
}

// The smaller form of LinkOf, for views that need only the link itself and none of the refresh or
// waiting state.
std::function<CMEROComm*()> LinkGetter(CMainFrame& frame)
{
    return [&frame] { return frame.Comm(); };
}

// The device kind the version view shows: its place's kind.
int VersionKindOf(CMainFrame& frame)
{
    // There may be no place for this kind yet; 0 is then the kind shown. The number is read once,
    // when the view is built.
    const CContext* place = frame.Contexts().Of(CVersionView::kViewKind);
    return place ? place->kind : 0;
}

// The frame's first-pass flag of the UPL statement view.
UPLViewFirstPass UplFirstPassOf(CMainFrame& frame)
{
    // The order must match the members of UPLViewFirstPass: arm, ask, clear, then post the
    // warning. The last one hands the warning to the frame's PostWork instead of calling it
    // directly from the view.
    return {[&frame] { frame.ArmUplConflictWarning(); }, [&frame] { return frame.IsUplConflictWarningArmed(); },
            [&frame] { frame.ClearUplConflictWarning(); },
            [&frame] { frame.PostWork([&frame] { frame.OnUplConflictWarning(1); }); }};
}

// The kind of items the status view lists: its place's kind.
int StatusKindOf(CMainFrame& frame)
{
    // Looks up the status view's own place, so its kind is independent of the version view's.
    const CContext* place = frame.Contexts().Of(CStatusView::kViewKind);
    return place ? place->kind : 0;
}

} // namespace

// The views built in this switch are given no parent, so the caller has to place them in a window
// or delete them.
QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame)
{
    // May be null. The views take the document by reference, so each case that uses it tests it
    // before the dereference.
    CMEROeditDoc* doc = frame.Document();
    switch (viewKind) {
    // One line per built view kind, in kind order.
    case 0: return CreateKeypanelView(frame);
    // Some cases use a class constant and others a plain number. Two cases with the same value do
    // not compile, so a new kind cannot silently take over an existing one.
    case CPartyLineView::kViewKind: return doc ? new CPartyLineView(*doc, LinkOf(frame)) : nullptr;
    case 2: return doc ? new CIFBView(*doc, LinkOf(frame)) : nullptr;
    case CSpecialListView::kViewKind: return doc ? new CSpecialListView(*doc, LinkOf(frame)) : nullptr;
    case CRelayView::kViewKind: return doc ? new CRelayView(*doc, LinkOf(frame)) : nullptr;
    case CISOView::kViewKind: return doc ? new CISOView(*doc, LinkOf(frame)) : nullptr;
    case CDimView::kViewKind: return doc ? new CDimView(*doc, LinkOf(frame)) : nullptr;
    case CPGMLstnSrcView::kViewKind: return doc ? new CPGMLstnSrcView(*doc, LinkOf(frame)) : nullptr;
    case CIFBPrioritiesView::kViewKind: return doc ? new CIFBPrioritiesView(*doc, LinkOf(frame)) : nullptr;
    case CIFBSLView::kViewKind: return doc ? new CIFBSLView(*doc, LinkOf(frame)) : nullptr;
    case CAsgnGroupView::kViewKind: return doc ? new CAsgnGroupView(*doc, LinkOf(frame), AsgnGroupMemberChooser(frame)) : nullptr;
    case CIFBAutoTableView::kViewKind: return doc ? new CIFBAutoTableView(*doc, LinkOf(frame)) : nullptr;
    case CDigitalInputsView::kViewKind: return doc ? new CDigitalInputsView(*doc, LinkOf(frame)) : nullptr;
    // Both kinds go through one function, which gets the number to tell them apart.
    case 12: case 13: return CreateAlphasView(frame, viewKind);
    case CStatusView::kViewKind: return doc ? new CStatusView(*doc, StatusKindOf(frame), LinkGetter(frame)) : nullptr;
    case CVersionView::kViewKind: return doc ? new CVersionView(*doc, VersionKindOf(frame), LinkGetter(frame), PXB16Endpoints()) : nullptr;
    case 16: return doc ? new CXptTableView(*doc, LinkOf(frame)) : nullptr;
    // Gets the link as it is now, not a getter, so the view is not told by this argument of a
    // later change.
    case 20: return doc ? new CMemView(*doc, frame.Comm()) : nullptr;
    case 21: return doc ? new CTrimView(*doc, LinkOf(frame)) : nullptr;
    // Two kinds share one class here, and the constructor is not told which was asked for.
    case 23: case 24: return doc ? new CPortVolView(*doc, LinkOf(frame)) : nullptr;
    // The palette comes through a callback, so the view can ask again instead of keeping the value
    // from its creation.
    case CDMT102View::kViewKind: return doc ? new CDMT102View(*doc, LinkOf(frame), [&frame] { return frame.Palette(); }) : nullptr;
    case CUPLStatementView::kViewKind: return doc ? new CUPLStatementView(*doc, LinkOf(frame), UplFirstPassOf(frame)) : nullptr;
    case CUPLResourceView::kViewKind: return doc ? new CUPLResourceView(*doc, LinkOf(frame)) : nullptr;
    case CKLBLinkView::kViewKind: return doc ? new CKLBLinkView(*doc, LinkGetter(frame)) : nullptr;
    case CIcomStatusView::kViewKind: return doc ? new CIcomStatusView(*doc, LinkGetter(frame)) : nullptr;
    case CTrunkInspectView::kViewKind: return doc ? new CTrunkInspectView(*doc, LinkGetter(frame)) : nullptr;
    case 33: return doc ? new CLogView(*doc) : nullptr;
    // The one view built here without a document test: it needs only the link, taken at creation.
    case 34: return new CDebugTermView(frame.Comm());
    case CRWS32View::kViewKind: return doc ? new CRWS32View(*doc, LinkOf(frame), [&frame] { return frame.Palette(); }) : nullptr;
    case 38: return doc ? new CVoxView(*doc, LinkOf(frame)) : nullptr;
    case CMFL32View::kViewKind: return doc ? new CMFL32View(*doc, LinkOf(frame), [&frame] { return frame.Palette(); }) : nullptr;
    case CPXB16View::kViewKind: return doc ? new CPXB16View(*doc, frame.PXB16Services()) : nullptr;
    // An unknown number is a normal answer, not an error.
    default: return nullptr;
    }
}
