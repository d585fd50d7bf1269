#include "shell/gui/ViewKindFactory.h"

#include "shell/gui/MainFrame.h"

QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame)
{
    (void)frame;
    switch (viewKind) {
    // One line per built view kind, in kind order.
    default: return nullptr;
    }
}
