#pragma once
// The frame's menu bar as the operator reaches it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include "EventPump.h"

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

// The menu bar's menu titled title ("&File") and its item that runs the
// command, with the frame active to take what the operator does next.
inline void ReachMenuItem(QMainWindow& frame, const QString& title, int command, QAction*& menu, QAction*& item)
{
    for (QAction* action : frame.menuBar()->actions())
        if (action->text() == title)
            menu = action;
    ASSERT_NE(menu, nullptr) << "no menu " << title.toStdString();
    item = MenuAction(menu->menu()->actions(), command);
    ASSERT_NE(item, nullptr) << "no item " << command << " in " << title.toStdString();
    // A window manager gives the frame the keys back when a dialog it opened
    // closes; the offscreen platform leaves that to the operator's click.
    if (QApplication::activeWindow() != &frame && !QApplication::activePopupWidget()) {
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame)) << "the frame does not take the keys";
    }
}

// The menu bar by keys: Alt with the letter of the menu titled title
// ("&File"), then the letter of the item that runs the command (and Enter
// where another item has the same letter). A window the command opens is
// answered before this returns.
inline void ChooseByLetters(QMainWindow& frame, const QString& title, int command)
{
    QAction* menu = nullptr;
    QAction* item = nullptr;
    ASSERT_NO_FATAL_FAILURE(ReachMenuItem(frame, title, command, menu, item));
    // With no control focused the window itself takes the keys.
    if (!QApplication::focusWidget() && !QApplication::activePopupWidget())
        QTest::keyClick(&frame, MenuMnemonic(menu->text()), Qt::AltModifier);
    else
        OperatorPress(MenuMnemonic(menu->text()), Qt::AltModifier);
    ASSERT_TRUE(PumpEventsUntil([menu] { return menu->menu()->isVisible(); })) << title.toStdString() << " did not open";
    // A letter two items of the menu share moves between them; Enter runs
    // the one reached. A command that rebuilds the menu bar takes the menu
    // with it.
    const QPointer<QMenu> popup = menu->menu();
    const QString itemText = item->text();
    const Qt::Key letter = MenuMnemonic(itemText);
    OperatorPress(letter);
    for (qsizetype i = 0; popup && popup->isVisible() && popup->activeAction() != item && i < popup->actions().size(); ++i)
        OperatorPress(letter);
    if (popup && popup->isVisible() && popup->activeAction() == item)
        OperatorPress(Qt::Key_Return);
    EXPECT_FALSE(popup && popup->isVisible()) << itemText.toStdString() << " was not reached";
}

// The menu bar by mouse: a click on the title of the menu titled title
// ("O&ptions"), then one on the item that runs the command. A window the
// command opens is answered before this returns.
inline void ChooseByMouse(QMainWindow& frame, const QString& title, int command)
{
    QAction* menu = nullptr;
    QAction* item = nullptr;
    ASSERT_NO_FATAL_FAILURE(ReachMenuItem(frame, title, command, menu, item));
    QMenuBar* bar = frame.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu).center());
    QMenu* popup = menu->menu();
    ASSERT_TRUE(PumpEventsUntil([popup] { return popup->isVisible(); })) << title.toStdString() << " did not open";
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString() << " is greyed";
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(item).center());
}
