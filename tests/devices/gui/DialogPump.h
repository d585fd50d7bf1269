#pragma once
// Runs the window thread's events, deferred deletions included, until a
// dialog's condition holds or a generous limit passes; the dialogs run on
// short injected periods, so nothing here waits on real seconds.

#include <QElapsedTimer>
#include <QTest>

template <class Done>
bool PumpUntil(Done done, int limitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QTest::qWait(5);
    return done();
}
