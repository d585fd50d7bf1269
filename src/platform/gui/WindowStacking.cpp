/*
 * Reads the stacking list that an X11 window manager keeps on the root window. The watch filters
 * native events for changes of that property and reports them through one queued callback per
 * burst, while StackedAbove fetches the list on each call and compares two positions. Both get the
 * property's atom from StackingAtom; without xcb the filter does nothing and StackedAbove answers
 * true.
 */
#include "platform/gui/WindowStacking.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <QGuiApplication>
#include <QMetaObject>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

namespace {

// The root window property in which the window manager lists the managed
// windows from the bottom of the stack to its top.
constexpr const char* kStackingList = "_NET_CLIENT_LIST_STACKING";
// The most windows read from that list.
constexpr uint32_t kMostListedWindows = 4096;

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Asks the server once per connection, since this runs for property events and a round trip each
// time would be slow. An answer of XCB_ATOM_NONE is kept as well.
xcb_atom_t StackingAtom(xcb_connection_t* connection)
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    static xcb_connection_t* of = nullptr;
    if (of == connection)
        return atom;
    of = connection;
    atom = XCB_ATOM_NONE;
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, uint16_t(std::strlen(kStackingList)), kStackingList);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

} // namespace
#endif

WindowStackingWatch::WindowStackingWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent), m_changed(std::move(changed))
{
#if QT_CONFIG(xcb)
    if (Connection())
        qGuiApp->installNativeEventFilter(this);
#endif
}

WindowStackingWatch::~WindowStackingWatch()
{
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

// The root window's property changes reach the program already: the
// platform plugin watches the root for its own properties.
bool WindowStackingWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#if QT_CONFIG(xcb)
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client, so it is masked off before the type
    // is compared.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    xcb_connection_t* connection = Connection();
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (!connection || property->atom != StackingAtom(connection) || m_queued)
        return false;
    // Further changes are ignored until the queued call has run, so ten changes in a row cost one
    // callback.
    m_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the callback, so a change seen while it runs queues another call.
            m_queued = false;
            if (m_changed)
                m_changed();
        },
        Qt::QueuedConnection);
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    // False lets Qt go on handling the event, which it may need for itself.
    return false;
}

bool StackedAbove(const QWindow& upper, const QWindow& lower)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = Connection();
    if (!connection || !upper.handle() || !lower.handle())
        return true;
    const xcb_atom_t atom = StackingAtom(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (atom == XCB_ATOM_NONE || !screen)
        return true;
    // The length is counted in 32-bit units, so one unit is one window id.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, screen->root, atom, XCB_ATOM_WINDOW, 0, kMostListedWindows);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // A property that does not exist comes back with format 0.
    if (!reply || reply->format != 32)
        return true;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are 3 windows.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t));
    const auto upperId = xcb_window_t(upper.winId());
    const auto lowerId = xcb_window_t(lower.winId());
    int upperAt = -1, lowerAt = -1;
    for (int i = 0; i < count; ++i) {
        if (windows[i] == upperId)
            upperAt = i;
        else if (windows[i] == lowerId)
            lowerAt = i;
    }
    // The list runs from bottom to top, so the larger index is the higher window: upper at 2 and
    // lower at 0 gives true. A window missing from the list also gives true.
    return upperAt < 0 || lowerAt < 0 || upperAt > lowerAt;
#else
    Q_UNUSED(upper);
    Q_UNUSED(lower);
    return true;
#endif
}
