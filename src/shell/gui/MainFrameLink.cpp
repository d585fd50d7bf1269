// What the frame makes of the link: the link coming up or failing, refused
// messages during a bulk operation, another intercom or configuration, and
// the routing of the link's private messages.

#include "shell/gui/MainFrame.h"

#include "comm/MEROComm.h"

void CMainFrame::RegisterLinkHandlers() {}

void CMainFrame::OnLinkResult(bool) {}

void CMainFrame::SetProgressWindow(QWidget* window) { m_progressWindow = window; }

void CMainFrame::SetNameCheckEnabled(bool) {}

void CMainFrame::ResetLinkAttempt() {}
