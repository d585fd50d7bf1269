#include "shell/gui/ViewKindFactory.h"

#include "devices/gui/PXB16Host.h"
#include "devices/gui/PXB16View.h"
#include "diagnostics/gui/DebugTermView.h"
#include "diagnostics/gui/LogView.h"
#include "diagnostics/gui/MemView.h"
#include "shell/gui/MainFrame.h"

QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame)
{
    switch (viewKind) {
    // One line per built view kind, in kind order.
    case 20: return frame.Document() ? new CMemView(*frame.Document(), frame.Comm()) : nullptr;
    case 33: return frame.Document() ? new CLogView(*frame.Document()) : nullptr;
    case 34: return new CDebugTermView(frame.Comm());
    case CPXB16View::kViewKind: return frame.Document() ? new CPXB16View(*frame.Document(), frame.PXB16Services()) : nullptr;
    default: return nullptr;
    }
}
