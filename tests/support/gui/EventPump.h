#pragma once
// Runs the window thread's events until a condition holds, for tests that
// wait on a link, a worker or a dialog.

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QThread>

// False when the time ran out first.
inline bool PumpEventsUntil(const std::function<bool()>& pred,
                            std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (pred())
            return true;
        QThread::msleep(2);
    }
    return false;
}
