#include "shell/gui/ViewKindFactory.h"

#include "resources/gui/TrimView.h"
#include "resources/gui/VolumeView.h"
#include "resources/gui/VoxView.h"
#include "resources/gui/XptTableView.h"
#include "shell/gui/MainFrame.h"

namespace {

// What the resource views use of the frame's link.
ResourceViewLink LinkOf(CMainFrame& frame)
{
    ResourceViewLink link;
    link.comm = [&frame] { return frame.Comm(); };
    link.postImmediateTick = [&frame] { frame.PostImmediateTick(); };
    return link;
}

} // namespace

QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame)
{
    CMEROeditDoc* doc = frame.Document();
    if (!doc)
        return nullptr;
    switch (viewKind) {
    // One line per built view kind, in kind order.
    case 16: return new CXptTableView(*doc, LinkOf(frame));
    case 21: return new CTrimView(*doc, LinkOf(frame));
    case 23: case 24: return new CPortVolView(*doc, LinkOf(frame));
    case 38: return new CVoxView(*doc, LinkOf(frame));
    default: return nullptr;
    }
}
