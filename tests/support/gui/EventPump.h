#pragma once
// Runs the window thread's events until a condition holds, for tests that
// wait on a link, a worker or a dialog.

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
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

// The same with deferred deletions carried out between checks, for a dialog
// that deletes what it closes; the dialogs run on short injected periods, so
// the limit is a few seconds. False when the time ran out first.
inline bool PumpWithDeletionsUntil(const std::function<bool()>& done,
                                   std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit.count())
        QTest::qWait(5);
    return done();
}
