#include "shell/gui/ViewKindFactory.h"

#include "shell/gui/FrameAlphas.h"
#include "shell/gui/MainFrame.h"

QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame)
{
    (void)frame;
    switch (viewKind) {
    // One line per built view kind, in kind order.
    case 12: case 13: return CreateAlphasView(frame, viewKind);
    default: return nullptr;
    }
}
