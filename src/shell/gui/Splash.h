#pragma once
// The splash screen: the program's picture, shown on top while the main
// window comes up, for five seconds once the main window exists, closed
// early by the first key or mouse button pressed on it or by any frame
// command. Qt keeps widgets on the window thread, so the splash runs there
// with its own timer instead of a thread of its own.

#include <functional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/gui/Dib.h"

class CCommandLineInfoEx;

// Makes the shell's own pictures (splash, about) loadable by id.
void EnsureShellBitmaps();

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    // mainWindowExists answers whether the application's main window is up.
    explicit CSplashWnd(std::function<bool()> mainWindowExists);
    ~CSplashWnd() override;

    // Loads the picture and shows the window centred at the picture's size;
    // false (and no window) when the picture is missing. A time of -1
    // starts no timer.
    bool Create(int bitmapId, int displayMs, int flags);

    int Flags() const { return m_flags; }
    // The remaining wait of the running timer (tests read the retry step).
    int TimerInterval() const { return m_timer.interval(); }
    bool IsTimerRunning() const { return m_timer.isActive(); }
    // The display time is up (the timer's tick).
    void OnTimer();

signals:
    void Closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CDib m_dib;
    QTimer m_timer;
    int m_flags = 0;
    std::function<bool()> m_mainWindowExists;
};

// The application's splash: starts the window unless the command line says
// "nologo" or the picture is missing; the pointer clears itself when the
// window goes, so a close request never reaches a window that is gone.
class CSplash {
public:
    // Returns the window, or null when none is shown.
    static CSplashWnd* Start(const CCommandLineInfoEx& cmdInfo, std::function<bool()> mainWindowExists,
                             int bitmapId = -1, int flags = -1);
    // The splash shown now, if any.
    static CSplashWnd* Current();
    // Closes the splash if it is still shown (the frame's command preamble).
    static void CloseIfShown();
};
