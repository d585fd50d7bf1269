#include "shell/gui/ViewKindFactory.h"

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
    default: return nullptr;
    }
}
