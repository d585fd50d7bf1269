// The frame's help commands: Help Topics, Using Help, What's This? and the
// frame's own F1, which opens the topic of the active view.

#include <QKeyEvent>
#include <QWhatsThis>

#include "shell/gui/AppHelp.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunFormView.h"

namespace {
constexpr int kCmdHelpTopics = 57667;
constexpr int kCmdUsingHelp = 57668;
constexpr int kCmdWhatsThis = 57669;
constexpr int kCmdHelp = 57670;
} // namespace

void CMainFrame::RegisterHelpHandlers()
{
    SetCommandHandler(kCmdHelpTopics, [] { ShowAppHelp(0, HelpCommand::Contents); });
    SetCommandHandler(kCmdUsingHelp, [] { ShowAppHelp(0, HelpCommand::HelpOnHelp); });
    SetCommandHandler(kCmdWhatsThis, [] {
        // The next click on a control shows its popup; the views answer
        // the help cursor through their hit test.
        if (!QWhatsThis::inWhatsThisMode())
            QWhatsThis::enterWhatsThisMode();
    });
    // The application's own command: the frame's help id is the active
    // view's (or the print preview's while one is shown).
    m_appCommandHandlers[kCmdHelp] = [this] {
        const CAppHelp* help = TheAppHelp();
        if (help && help->FrameHelpId() && qobject_cast<CZunFormView*>(ActiveView()))
            ShowAppHelp(TopicHelpId(help->FrameHelpId()), HelpCommand::Topic);
        else
            ShowAppHelp(0, HelpCommand::Contents);
    };
}

// F1 that no view or control took: the frame's help.
void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OnCommand(kCmdHelp);
        return;
    }
    QMainWindow::keyPressEvent(event);
}
