/*
 * Shows a picture in a frameless window on top of the others and closes it by timer, by input or
 * on request. CSplash::Start decides whether it is wanted, creates it and records it in one shared
 * guarded pointer, through which the other static calls reach it. The window deletes itself on
 * closing, which clears that pointer.
 */
#include "shell/gui/Splash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "shell/CommandLine.h"
#include "shell/SplashRules.h"

// The pictures live in a static library; their registration must be pulled
// in by name, outside any namespace.
static void InitShellBitmaps() { Q_INIT_RESOURCE(ShellBitmaps); }

void EnsureShellBitmaps()
{
    // The static's initializer runs once, so repeated calls register the pictures a single time.
    static const bool done = [] {
        InitShellBitmaps();
        return true;
    }();
    (void)done;
}

namespace {
QPointer<CSplashWnd>& Shown()
{
    static QPointer<CSplashWnd> splash;
    return splash;
}
} // namespace

CSplashWnd::CSplashWnd(std::function<bool()> mainWindowExists)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_mainWindowExists(std::move(mainWindowExists))
{
    setObjectName(QStringLiteral("Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CSplashWnd::OnTimer);
}

CSplashWnd::~CSplashWnd() = default;

// Returns false before anything is shown when the picture cannot be loaded; the caller still owns
// the window then. A displayMs of -1 starts no timer, so the picture stays until something else
// closes it.
bool CSplashWnd::Create(int bitmapId, int displayMs, int flags)
{
    EnsureShellBitmaps();
    if (!m_dib.Load(bitmapId))
        return false;
    m_flags = flags;
    resize(m_dib.Size());
    // Centres the picture: on a 1920x1080 screen at the origin, a 400x300 one goes to (959-199,
    // 539-149) = (760, 390).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    // Paints at once, without waiting for the event loop, which may not run yet during startup.
    repaint();
    if (displayMs != -1)
        m_timer.start(displayMs);
    return true;
}

void CSplashWnd::OnTimer()
{
    const bool mainUp = m_mainWindowExists && m_mainWindowExists();
    // The timer is single shot, so each further wait has to start it again.
    if (OnSplashTimer(m_flags, mainUp) == SplashTick::WaitAgain) {
        m_timer.start(kSplashRetryMs);
        return;
    }
    close();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_dib.Draw(painter);
}

void CSplashWnd::keyPressEvent(QKeyEvent* event)
{
    if (m_flags & kSplashCloseOnInput) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSplashWnd::mousePressEvent(QMouseEvent* event)
{
    if ((m_flags & kSplashCloseOnInput) &&
        (event->button() == Qt::LeftButton || event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)) {
        event->accept();
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CSplashWnd::closeEvent(QCloseEvent* event)
{
    m_timer.stop();
    // The main window comes to the front once the picture is gone.
    if (QWidget* main = QApplication::activeWindow(); main && main != this)
        main->raise();
    emit Closed();
    QWidget::closeEvent(event);
}

CSplashWnd* CSplash::Start(const CCommandLineInfoEx& cmdInfo, std::function<bool()> mainWindowExists, int bitmapId,
                           int flags)
{
    // Negative arguments select the defaults.
    if (flags < 0)
        flags = kSplashFlags;
    if (bitmapId < 0)
        bitmapId = kSplashBitmapId;
    if (!IsSplashWanted(cmdInfo, flags))
        return nullptr;
    auto* splash = new CSplashWnd(std::move(mainWindowExists));
    // Never shown, so no close would delete it.
    if (!splash->Create(bitmapId, kSplashDisplayMs, flags)) {
        delete splash;
        return nullptr;
    }
    Shown() = splash;
    return splash;
}

// May still return a splash just closed, as its deletion waits for the event loop.
CSplashWnd* CSplash::Current() { return Shown().data(); }

void CSplash::CloseIfShown()
{
    if (CSplashWnd* splash = Shown().data())
        splash->close();
}
