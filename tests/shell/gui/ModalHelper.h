#pragma once
// Acts on the next modal window as soon as it is open (a modal run blocks
// the test until the window is answered). An act that stops on a failed
// assertion leaves its window open; the window is then closed for it, so the
// test fails instead of waiting for an answer that never comes.

#include <functional>
#include <memory>
#include <source_location>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include "ArmedWatches.h"
#include "WindowShownWatch.h"

// One armed watch. It ends itself once it has acted; Disarm ends it when its
// window did not come. A watch still armed when the test ends fails it.
class ModalWatch {
public:
    struct State {
        WindowShownWatch* watch = nullptr;
        bool acted = false;
    };
    explicit ModalWatch(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool Acted() const { return m_state->acted; }
    void Disarm() const
    {
        if (WindowShownWatch* watch = std::exchange(m_state->watch, nullptr)) {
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

inline ModalWatch WhenModal(std::function<void(QWidget*)> act,
                            std::source_location where = std::source_location::current())
{
    auto state = std::make_shared<ModalWatch::State>();
    // The watch keeps the state for a caller that drops the handle.
    state->watch = new WindowShownWatch([state, act = std::move(act)] {
        QWidget* window = QApplication::activeModalWidget();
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
