#pragma once
// Runs what the window thread has queued, a few rounds over: a posted
// message (one that ends a dialog or refreshes a view) may post another.

#include <QCoreApplication>

inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
