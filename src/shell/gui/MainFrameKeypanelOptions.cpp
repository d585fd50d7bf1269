// The keypanel screen saver and password commands: ONLINE they first fetch
// the intercom's values, then open their dialog on the document.

#include "keypanel/gui/DlgKeypanelOptions.h"
#include "shell/CommandTable.h"
#include "shell/gui/MainFrame.h"
#include "ui/ListViewFrame.h"

void CMainFrame::RegisterKeypanelOptionCommands()
{
    for (int id : {kCmdKeypanelScreenSaver, kCmdKeypanelMenuPassword, kCmdDalvexPassword})
        SetCommandHandler(id, [this, id] { OnKeypanelOption(id); });
}

void CMainFrame::OnKeypanelOption(int commandId)
{
    CommandPreamble();
    if (!m_document || !WaitForKeypanelOption(commandId))
        return;
    RunKeypanelOptionDialog(commandId, *m_document, CurrentListViewFrame(), this);
}
