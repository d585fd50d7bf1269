#pragma once
// The frame's menu bar as the operator reaches it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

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

// A key typed as the operator types it: to the open menu, else to the
// focused widget.
inline void OperatorPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target) {
        ADD_FAILURE() << "no widget takes the keys";
        return;
    }
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}

// Alt pressed and let go with no other key between: the menu bar takes the keys.
inline void PressAltAlone()
{
    QWidget* target = QApplication::focusWidget();
    if (!target) {
        ADD_FAILURE() << "no widget takes the keys";
        return;
    }
    QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
    QApplication::processEvents();
}

// The underlined letter of a menu text ("Cu&t": T).
inline Qt::Key MenuMnemonic(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? Qt::Key(text.at(at + 1).toUpper().unicode()) : Qt::Key_unknown;
}
