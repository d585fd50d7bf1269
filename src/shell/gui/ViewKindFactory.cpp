#include "shell/gui/ViewKindFactory.h"

#include "devices/gui/PXB16Host.h"
#include "devices/gui/PXB16View.h"
#include "diagnostics/gui/DebugTermView.h"
#include "diagnostics/gui/KLBLinkView.h"
#include "diagnostics/gui/LogView.h"
#include "diagnostics/gui/MemView.h"
#include "diagnostics/gui/VersionView.h"
#include "panels/gui/DMT102View.h"
#include "resources/gui/IFBView.h"
#include "resources/gui/RelayView.h"
#include "resources/gui/TrimView.h"
#include "resources/gui/VolumeView.h"
#include "resources/gui/VoxView.h"
#include "resources/gui/XptTableView.h"
#include "shell/gui/FrameAlphas.h"
#include "shell/gui/MainFrame.h"
#include "shell/gui/MainFrameKeypanel.h"

namespace {

// What the resource views use of the frame's link.
ResourceViewLink LinkOf(CMainFrame& frame)
{
    ResourceViewLink link;
    link.comm = [&frame] { return frame.Comm(); };
    link.postImmediateTick = [&frame] { frame.PostImmediateTick(); };
    return link;
}

std::function<CMEROComm*()> LinkGetter(CMainFrame& frame)
{
    return [&frame] { return frame.Comm(); };
}

// The device kind the version view shows: its place's kind.
int VersionKindOf(CMainFrame& frame)
{
    const CContext* place = frame.Contexts().Of(CVersionView::kViewKind);
    return place ? place->kind : 0;
}

} // namespace

QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame)
{
    CMEROeditDoc* doc = frame.Document();
    switch (viewKind) {
    // One line per built view kind, in kind order.
    case 0: return CreateKeypanelView(frame);
    case 2: return doc ? new CIFBView(*doc, LinkOf(frame)) : nullptr;
    case CRelayView::kViewKind: return doc ? new CRelayView(*doc, LinkOf(frame)) : nullptr;
    case 12: case 13: return CreateAlphasView(frame, viewKind);
    case CVersionView::kViewKind: return doc ? new CVersionView(*doc, VersionKindOf(frame), LinkGetter(frame), PXB16Endpoints()) : nullptr;
    case 16: return doc ? new CXptTableView(*doc, LinkOf(frame)) : nullptr;
    case 20: return doc ? new CMemView(*doc, frame.Comm()) : nullptr;
    case 21: return doc ? new CTrimView(*doc, LinkOf(frame)) : nullptr;
    case 23: case 24: return doc ? new CPortVolView(*doc, LinkOf(frame)) : nullptr;
    case CDMT102View::kViewKind: return doc ? new CDMT102View(*doc, LinkOf(frame), [&frame] { return frame.Palette(); }) : nullptr;
    case CKLBLinkView::kViewKind: return doc ? new CKLBLinkView(*doc, LinkGetter(frame)) : nullptr;
    case 33: return doc ? new CLogView(*doc) : nullptr;
    case 34: return new CDebugTermView(frame.Comm());
    case 38: return doc ? new CVoxView(*doc, LinkOf(frame)) : nullptr;
    case CPXB16View::kViewKind: return doc ? new CPXB16View(*doc, frame.PXB16Services()) : nullptr;
    default: return nullptr;
    }
}
