// SERVER mode: the intercom's file requests, the logging commands and the
// daily server log.

#include "shell/gui/MainFrame.h"

void CMainFrame::RegisterServerHandlers() {}

void CMainFrame::WriteServerLog(const char*) {}

bool CMainFrame::AppendLogLine(const char*, bool) { return true; }

bool CMainFrame::IsIntercomLoggingAvailable() const { return false; }

bool CMainFrame::IsLoggingCommandAllowed() const { return false; }
