/*
 * Builds a callback that runs the assignment chooser modally over a view; it keeps a reference to
 * the frame, which must outlive it.
 */
#include "shell/gui/FrameAsgnGroup.h"

#include "keypanel/KeyAssnSelect.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "shell/gui/MainFrame.h"

AsgnMemberChooser AsgnGroupMemberChooser(CMainFrame& frame)
{
    return [&frame](QWidget* view) {
        CMEROeditDoc* doc = frame.Document();
        if (!doc)
            return;
        CDlgKeyAssnSelect dialog(*doc, AssnSelectMode::AddMembers, view, view);
        dialog.DoModal();
    };
}
