#pragma once
// Acts on the next modal window or popup menu as soon as it is open (a modal
// run or a menu's own loop blocks the test until the window is answered), or
// on a window the test holds once its own loop has run. An act that stops on
// a failed assertion leaves its window open; the window is then closed for
// it, so the test fails instead of waiting for an answer that never comes.

#include <functional>
#include <memory>
#include <source_location>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "ArmedWatches.h"
#include "WindowShownWatch.h"

// One armed watch. It ends itself once it has acted; Disarm ends it when its
// window did not come. A watch still armed when the test ends fails it.
class ModalWatch {
public:
    struct State {
        QObject* watch = nullptr; // what waits: a window watch or a timer
        bool acted = false;
    };
    explicit ModalWatch(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool Acted() const { return m_state->acted; }
    void Disarm() const
    {
        if (QObject* watch = std::exchange(m_state->watch, nullptr)) {
            ForgetArmedWatch(watch);
            watch->deleteLater();
        }
    }

private:
    std::shared_ptr<State> m_state;
};

// The fatal failures the running test has had so far.
inline int FatalFailureCount()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return 0;
    const ::testing::TestResult& result = *test->result();
    int count = 0;
    for (int i = 0; i < result.total_part_count(); ++i)
        count += result.GetTestPartResult(i).fatally_failed();
    return count;
}

// Answers a modal window the act left open on its failure path: a dialog is
// rejected, any other window closed.
inline void CloseLeftOpen(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

namespace modal_detail {

// Arms a watch that acts on the window find answers once one is shown.
inline ModalWatch WhenWindow(QWidget* (*find)(), std::function<void(QWidget*)> act, const std::source_location& where)
{
    auto state = std::make_shared<ModalWatch::State>();
    // The watch keeps the state for a caller that drops the handle.
    state->watch = new WindowShownWatch([state, find, act = std::move(act)] {
        QWidget* window = find();
        if (!state->watch || !window)
            return;
        state->acted = true;
        // The act may outlast the watch that held it.
        const std::function<void(QWidget*)> run = act;
        ModalWatch(state).Disarm();
        const QPointer<QWidget> answered(window);
        const int failuresBefore = FatalFailureCount();
        run(window);
        if (FatalFailureCount() > failuresBefore)
            CloseLeftOpen(answered);
    });
    NoteArmedWatch(state->watch, where);
    return ModalWatch(state);
}

} // namespace modal_detail

inline ModalWatch WhenModal(std::function<void(QWidget*)> act,
                            std::source_location where = std::source_location::current())
{
    return modal_detail::WhenWindow(&QApplication::activeModalWidget, std::move(act), where);
}

// A menu the operator opened: the act chooses from it or closes it.
inline ModalWatch WhenPopup(std::function<void(QWidget*)> act,
                            std::source_location where = std::source_location::current())
{
    return modal_detail::WhenWindow(&QApplication::activePopupWidget, std::move(act), where);
}

// Acts once the event loop has run, after ms, as the operator does on a
// window that is already up (from inside its modal run, or between the steps
// of a drag). With ms 0 the act is posted, so it comes after the events
// already posted, as a zero single shot does. The act refers to context,
// which the test holds: when context goes first the act never runs and the
// watch stays armed, so the test fails at the line that armed it rather than
// passing without the act.
inline ModalWatch ActAfter(int ms, QObject* context, std::function<void()> act,
                           std::source_location where = std::source_location::current())
{
    auto state = std::make_shared<ModalWatch::State>();
    auto contextGone = std::make_shared<bool>(false);
    auto* holder = new QTimer;
    QObject::connect(context, &QObject::destroyed, holder, [contextGone] { *contextGone = true; });
    const auto fire = [state, contextGone, act = std::move(act)] {
        if (!state->watch || *contextGone)
            return;
        state->acted = true;
        const std::function<void()> run = act;
        ModalWatch(state).Disarm();
        run();
    };
    state->watch = holder;
    NoteArmedWatch(holder, where);
    if (ms <= 0) {
        QMetaObject::invokeMethod(holder, fire, Qt::QueuedConnection);
    } else {
        holder->setSingleShot(true);
        QObject::connect(holder, &QTimer::timeout, fire);
        holder->start(ms);
    }
    return ModalWatch(state);
}

// Disarms the watch when the scope ends, for an act that refers to the
// caller's locals.
class ModalWatchScope {
public:
    explicit ModalWatchScope(ModalWatch watch) : m_watch(std::move(watch)) {}
    ~ModalWatchScope() { m_watch.Disarm(); }
    ModalWatchScope(const ModalWatchScope&) = delete;
    ModalWatchScope& operator=(const ModalWatchScope&) = delete;
    const ModalWatch& Watch() const { return m_watch; }

private:
    ModalWatch m_watch;
};
