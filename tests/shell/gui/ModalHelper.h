#pragma once
// Acts on the next modal window as soon as it is open (a modal run blocks
// the test until the window is answered).

#include <functional>
#include <memory>
#include <source_location>
#include <utility>

#include <QApplication>
#include <QWidget>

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
        run(window);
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
