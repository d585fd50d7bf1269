// The frame's timers: the 1000 ms frame timer, the four poll timers, the
// link lamps, the pause states of polling and the full refresh.

#include "shell/gui/MainFrame.h"

void CMainFrame::RegisterTimerHandlers() {}

int CMainFrame::StartTimers() { return 0; }

int CMainFrame::RestartPolling() { return 0; }

int CMainFrame::UpdateRefreshState() { return 0; }

void CMainFrame::ClearRefreshFlags() {}

bool CMainFrame::SendRequestAndWait(int, int, uint32_t) { return AppMode() != kAppModeOnline; }

void CMainFrame::PostImmediateTick() {}
