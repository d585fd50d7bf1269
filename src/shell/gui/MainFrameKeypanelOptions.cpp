// The keypanel screen saver and password commands: ONLINE they first fetch
// the intercom's values, then open their dialog on the document. And the
// warning a keypanel view gives for a port that is an IFB's output bus.

#include "keypanel/gui/DlgKeypanelOptions.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "keypanel/gui/KeypanelView.h"
#include "shell/CommandTable.h"
#include "shell/gui/MainFrame.h"
#include "ui/ListViewFrame.h"

void CMainFrame::RegisterKeypanelOptionCommands()
{
    for (int id : {kCmdKeypanelScreenSaver, kCmdKeypanelMenuPassword, kCmdDalvexPassword})
        SetCommandHandler(id, [this, id] { OnKeypanelOption(id); });
    // The view runs inside a frame; the warning names the port from that
    // frame's document.
    SetIfbBusWarningRunner([](QWidget* parent, int port) {
        auto* frame = qobject_cast<CMainFrame*>(parent ? parent->window() : nullptr);
        if (frame && frame->Document())
            RunIfbBusWarning(parent, port, *frame->Document());
    });
}

void CMainFrame::OnKeypanelOption(int commandId)
{
    CommandPreamble();
    if (!m_document || !WaitForKeypanelOption(commandId))
        return;
    RunKeypanelOptionDialog(commandId, *m_document, CurrentListViewFrame(), this);
}
