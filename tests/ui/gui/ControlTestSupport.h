/*
 * Lets a control test see what its control tells the outside world and under which application
 * state it does so. Private messages reach a window as events, are unpacked by Dispatch and end in
 * the window's log; posted ones arrive only once events are processed, so a test acts, calls Pump
 * and then reads the log. The state source and the beep hook are process-wide and are installed by
 * constructors and taken out by destructors, so these helpers belong in local scope.
 */
#pragma once
// Owners for the control tests: windows that record the private messages,
// commands and keys their controls send them, and a switchable application
// state (VIEW, SERVER).

#include <cstdint>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "platform/gui/WidgetMessageTarget.h"
#include "ui/AppState.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunPropertyPage.h"

namespace controltest {

struct Received {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Received&) const = default;
};

// Collects messages; counts those of one number.
struct MessageLog {
    std::vector<Received> messages;
    std::vector<int> keys;
    int Count(uint32_t msg) const
    {
        int n = 0;
        for (const Received& r : messages)
            n += r.msg == msg;
        return n;
    }
    // Searches from the newest message back and gives null if there is none. The pointer goes into
    // the vector, so the next message or Clear may invalidate it.
    const Received* Last(uint32_t msg) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->msg == msg)
                return &*it;
        return nullptr;
    }
    void Clear()
    {
        messages.clear();
        keys.clear();
    }
};

// A view-like window (the frame or a view) that takes private messages.
class RecordingWindow : public QWidget, public PrivateMessageReceiver {
public:
    RecordingWindow() { resize(400, 300); }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        log.messages.push_back({msg, wParam, lParam});
        // Also the answer that a control gets back when it sends the message instead of posting
        // it.
        return 0;
    }
    MessageLog log;

protected:
    bool event(QEvent* e) override
    {
        // Private messages are taken out first; whatever Dispatch does not claim goes on to the
        // normal widget handling.
        if (WidgetMessageTarget::Dispatch(e, *this))
            return true;
        return QWidget::event(e);
    }
    // The key is not passed to the base class, so it ends here and goes to no parent.
    void keyPressEvent(QKeyEvent* e) override { log.keys.push_back(e->key()); }
};

class RecordingDialog : public CZunDialog {
public:
    explicit RecordingDialog(uint16_t id = 900) : CZunDialog(id) {}
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        log.messages.push_back({msg, wParam, lParam});
        return 0;
    }
    MessageLog log;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        log.keys.push_back(e->key());
        // Unlike RecordingWindow, the dialog passes the key on, so its own key handling still runs
        // after the logging.
        CZunDialog::keyPressEvent(e);
    }
};

class RecordingPage : public CZunPropertyPage, public PrivateMessageReceiver {
public:
    RecordingPage() : CZunPropertyPage(700, QStringLiteral("Page")) {}
    void LoadPageValues(bool) override {}
    void StorePageValues(bool) override {}
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        log.messages.push_back({msg, wParam, lParam});
        return 0;
    }
    MessageLog log;

protected:
    bool event(QEvent* e) override
    {
        if (WidgetMessageTarget::Dispatch(e, *this))
            return true;
        return CZunPropertyPage::event(e);
    }
};

class SwitchableAppState : public AppStateSource {
public:
    // Remembers the source it replaces so that the destructor can put it back; nested instances
    // must therefore end in reverse order.
    SwitchableAppState() { m_previous = SetAppStateSource(this); }
    ~SwitchableAppState() override { SetAppStateSource(m_previous); }
    bool IsViewState() const override { return view; }
    bool IsServerState() const override { return server; }
    void CancelAssignmentStamp() override { ++stampCancels; }
    bool view = false;
    bool server = false;
    int stampCancels = 0;

private:
    AppStateSource* m_previous = nullptr;
};

// Counts the beeps the controls give while it lives.
struct BeepCounter {
    BeepCounter() { SetBeepHook([this] { ++beeps; }); }
    // The hook captures this, so it has to go before the counter does. It is cleared rather than
    // handed back to an earlier counter, so two counters must not overlap.
    ~BeepCounter() { SetBeepHook(nullptr); }
    int beeps = 0;
};

// Lets posted events arrive.
inline void Pump()
{
    // More than one round, because handling a posted event may post another.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace controltest
