#pragma once
// The frame's menu bar as the operator reaches it.

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// The item that runs the command, in these actions' menus and submenus.
inline QAction* MenuAction(const QList<QAction*>& actions, int command)
{
    for (QAction* action : actions) {
        if (action->menu()) {
            if (QAction* found = MenuAction(action->menu()->actions(), command))
                return found;
        } else if (action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

// The item of the frame's menu bar, in any menu or submenu, that runs the
// command.
inline QAction* MenuAction(QMainWindow& frame, int command)
{
    return MenuAction(frame.menuBar()->actions(), command);
}
