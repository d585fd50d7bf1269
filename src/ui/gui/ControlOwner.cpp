/*
 * Connects controls with the window that holds them and with resources they share. ControlParent
 * finds that window, and the post and send helpers wrap it in a WidgetMessageTarget, doing nothing
 * for a null target. The focus predicates all rest on IsMenuFocusChange. Bitmaps, the beep hook
 * and the fixed screen width are process-wide state, so a change to the hook or width affects
 * every control.
 */
#include "ui/gui/ControlOwner.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QHash>
#include <QScreen>
#include <QWidget>

#include "platform/gui/WidgetMessageTarget.h"
#include "ui/ControlMessages.h"
#include "ui/gui/PictureBake.h"
#include "ui/gui/ZunPropertyPage.h"

// The bitmaps live in a static library; their registration must be pulled in
// by name. Outside any namespace, as the resource compiler expects.
static void InitControlBitmaps() { Q_INIT_RESOURCE(ControlBitmaps); }

namespace {

// The hook is built on first use, so it can be set before this file's own globals are initialised.
std::function<void()>& BeepHook()
{
    static std::function<void()> hook;
    return hook;
}

int g_screenWidth = 0;

} // namespace

QWidget* ControlParent(const QWidget* control)
{
    if (!control)
        return nullptr;
    // The climb ends at the first top-level window, so a control never reports to a window behind
    // its own. A control in a frame of a plain window gets the frame, its direct parent.
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<CZunPropertyPage*>(w) || qobject_cast<QDialog*>(w) ||
            dynamic_cast<PrivateMessageReceiver*>(w))
            return w;
        if (w->isWindow())
            break;
    }
    return control->parentWidget();
}

void PostToWidget(QWidget* target, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (target)
        WidgetMessageTarget(target).Post(msg, wParam, lParam);
}

intptr_t SendToWidget(QWidget* target, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Without a target the answer is 0, which a caller can't tell from a receiver that answers 0.
    return target ? WidgetMessageTarget(target).Send(msg, wParam, lParam) : 0;
}

void PostCommand(QWidget* target, int commandId) { PostToWidget(target, CtlMsg::Command, uintptr_t(commandId), 0); }

bool IsMenuFocusChange(const QFocusEvent& event)
{
    return event.reason() == Qt::PopupFocusReason || event.reason() == Qt::MenuBarFocusReason;
}

bool CommitsOnFocusIn(const QFocusEvent& event) { return !IsMenuFocusChange(event); }

bool LeavesForAnotherControl(const QFocusEvent& event)
{
    return !IsMenuFocusChange(event) && event.reason() != Qt::ActiveWindowFocusReason;
}

uintptr_t MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    uintptr_t keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MouseKey::LeftButton;
    if (buttons & Qt::RightButton)
        keys |= MouseKey::RightButton;
    if (buttons & Qt::MiddleButton)
        keys |= MouseKey::MiddleButton;
    if (modifiers & Qt::ShiftModifier)
        keys |= MouseKey::Shift;
    if (modifiers & Qt::ControlModifier)
        keys |= MouseKey::Control;
    return keys;
}

intptr_t ScreenPointOf(const QWidget* widget, const QPoint& client)
{
    const QPoint p = widget ? widget->mapToGlobal(client) : client;
    return PackPoint(p.x(), p.y());
}

SystemColors CurrentSystemColors() { return SystemColorsOf(QApplication::palette()); }

void RegisterControlBitmaps()
{
    static bool registered = false;
    if (!registered) {
        InitControlBitmaps();
        registered = true;
    }
}

QPixmap ControlBitmap(int id)
{
    RegisterControlBitmaps();
    static QHash<int, QPixmap> cache;
    const auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    // The build decoded the control library's own bitmaps; any other one
    // under the same prefix is decoded here.
    QPixmap pixmap = BakedPicture(BakedBitmapName(id));
    if (pixmap.isNull())
        pixmap = QPixmap(QStringLiteral(":/bitmaps/%1.png").arg(id));
    // A null pixmap is cached too, so a missing number is searched for only once.
    cache.insert(id, pixmap);
    return pixmap;
}

void ControlBeep()
{
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}

void SetBeepHook(std::function<void()> hook) { BeepHook() = std::move(hook); }

int ControlScreenWidth()
{
    // Zero or a negative width hands the choice back to the primary screen; without a screen the
    // width is 0.
    if (g_screenWidth > 0)
        return g_screenWidth;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

void SetControlScreenWidth(int width) { g_screenWidth = width; }
