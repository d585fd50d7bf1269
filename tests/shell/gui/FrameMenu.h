#pragma once
// The frame's menu bar as the operator reaches it.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// The item of a top menu of the frame's bar that runs the command.
inline QAction* MenuAction(QMainWindow& frame, int command)
{
    for (QAction* top : frame.menuBar()->actions())
        if (top->menu())
            for (QAction* action : top->menu()->actions())
                if (action->data().toInt() == command)
                    return action;
    return nullptr;
}
