#include "shell/gui/ViewKindFactory.h"

#include "shell/gui/MainFrame.h"
#include "shell/gui/MainFrameKeypanel.h"

QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame)
{
    switch (viewKind) {
    // One line per built view kind, in kind order.
    case 0: return CreateKeypanelView(frame);
    default: return nullptr;
    }
}
