#pragma once
// Acts on the next modal window as soon as it is open (a modal run blocks
// the test until the window is answered).

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

inline void WhenModal(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start();
}
