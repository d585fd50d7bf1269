#pragma once
// Acts on the next modal window as soon as it is open (a modal run blocks
// the test until the window is answered).

#include <functional>
#include <memory>

#include <QApplication>
#include <QWidget>

#include "WindowShownWatch.h"

inline void WhenModal(std::function<void(QWidget*)> act)
{
    // The watch ends itself once it has acted.
    auto shared = std::make_shared<WindowShownWatch*>(nullptr);
    *shared = new WindowShownWatch([shared, act] {
        WindowShownWatch* watch = *shared;
        QWidget* window = QApplication::activeModalWidget();
        if (!watch || !window)
            return;
        *shared = nullptr;
        watch->deleteLater();
        act(window);
    });
}
