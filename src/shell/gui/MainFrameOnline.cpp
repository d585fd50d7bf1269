// The ONLINE commands of the frame: Connect, Abort Changes, Send Changes,
// Send File, Refresh Alphas and Communications.

#include "shell/gui/MainFrame.h"

void CMainFrame::RegisterOnlineHandlers() {}
