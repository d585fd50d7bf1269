#pragma once
// What the program's controls share: the window their messages go to (the
// dialog, property page or view that holds them, past any layout frames in
// between), sending and posting private messages and commands to it, the
// key state and screen point of mouse messages, the state colours from the
// application palette, the control library's bitmaps, and the beep of a
// refused key.

#include <cstdint>
#include <functional>

#include <QColor>
#include <QPixmap>
#include <QPoint>

#include "ui/gui/Colors.h"

class QFocusEvent;
class QWidget;

// The window a control reports to: the nearest ancestor that is a property
// page, a dialog or a receiver of private messages (a view or the frame);
// the direct parent when there is none.
QWidget* ControlParent(const QWidget* control);

// Private messages to a window; nothing happens without one.
void PostToWidget(QWidget* target, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t SendToWidget(QWidget* target, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// A menu command for a window (CtlMsg::Command with the command id).
void PostCommand(QWidget* target, int commandId);

// Whether the focus moves into a menu or back out of one: a pop-up or
// context menu, or the menu bar chosen by mouse or keys (Alt, its letters,
// the arrows). The operator is choosing a command about the control that
// has the focus, not moving to another control.
bool IsMenuFocusChange(const QFocusEvent& event);
// Whether a control that takes the focus asks its owner to commit the
// pending edit (0x842B). Not when a menu hands the focus back to the
// control that had it before: nothing was edited elsewhere in between, and
// the owner must keep what the menu's command is about to act on (a
// keypanel view's selected key block, which the commit ends).
bool CommitsOnFocusIn(const QFocusEvent& event);
// Whether a control that loses the focus is left for another control, so
// that it validates or lets go of what it holds: not when a menu or another
// application takes the focus. A control that gave the focus to the menu
// bar and is left from there for another control gets a second focus-out,
// with that control's reason (MenuBarLeaveWatch).
bool LeavesForAnotherControl(const QFocusEvent& event);

// The key-state bits of a mouse message.
uintptr_t MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// A client point of widget in screen coordinates, packed as mouse messages carry it.
intptr_t ScreenPointOf(const QWidget* widget, const QPoint& client);

// The system colours of the state scheme, from the application palette
// (ToQColor turns the program's colours into Qt's).
SystemColors CurrentSystemColors();

// The control library's bitmaps by their resource number (":/bitmaps/<id>.png");
// a null pixmap when there is no such bitmap.
QPixmap ControlBitmap(int id);
// Makes the bitmaps reachable by path (":/bitmaps/<id>.png"); ControlBitmap
// does it by itself.
void RegisterControlBitmaps();

// The default beep of a refused key. Tests count beeps through the hook.
void ControlBeep();
void SetBeepHook(std::function<void()> hook);

// The screen width the box strips are chosen by; tests may fix it (0: the
// primary screen's).
int ControlScreenWidth();
void SetControlScreenWidth(int width);
