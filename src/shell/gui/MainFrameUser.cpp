// Changing the intercom profile or the user while the program runs, the
// intercom login and password, and the preferences lock.

#include "shell/gui/MainFrame.h"

void CMainFrame::RegisterUserHandlers() {}
