// The frame's command table: view and dialog commands, the edit commands
// routed to the active view and the remaining small commands.

#include "shell/gui/MainFrame.h"

void CMainFrame::RegisterCommandTable() {}
