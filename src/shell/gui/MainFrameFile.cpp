// The FILE side of the frame: New, Open, Save, Save As, Partial Save and
// Merge / Load File, the open and write drivers and the reset to an empty
// FILE-mode setup.

#include "shell/gui/MainFrame.h"

void CMainFrame::RegisterFileHandlers() {}

bool CMainFrame::ResetToFileMode(bool, bool, int, bool) { return false; }

bool CMainFrame::OpenSetupFile(int) { return false; }
