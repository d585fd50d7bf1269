#include "shell/gui/ViewKindFactory.h"

#include "devices/gui/PXB16Host.h"
#include "devices/gui/PXB16View.h"
#include "shell/gui/MainFrame.h"

QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame)
{
    (void)frame;
    switch (viewKind) {
    // One line per built view kind, in kind order.
    case CPXB16View::kViewKind: return frame.Document() ? new CPXB16View(*frame.Document(), frame.PXB16Services()) : nullptr;
    default: return nullptr;
    }
}
