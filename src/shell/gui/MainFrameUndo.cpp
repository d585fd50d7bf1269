// Undo and redo of the setup's edits, and the main menu: rebuilt whenever
// the intercom, user, mode or capabilities change, trimmed to what the
// intercom offers.

#include "shell/gui/MainFrame.h"

#include "ui/UndoObject.h"

void CMainFrame::RegisterUndoMenuHandlers() {}

void CMainFrame::ClearUndo() {}

void CMainFrame::PushUndoRecord(std::unique_ptr<CUndoEntry>) {}

void CMainFrame::RebuildMenu() {}
