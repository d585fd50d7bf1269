#include "setup/gui/FilePassPump.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// While it lives, drops the operator's input for every window, except for
// a modal window opened after it.
class OperatorInputHold : public QObject {
public:
    OperatorInputHold() : m_modal(QApplication::activeModalWidget()) { qApp->installEventFilter(this); }
    ~OperatorInputHold() override { qApp->removeEventFilter(this); }
    OperatorInputHold(const OperatorInputHold&) = delete;
    OperatorInputHold& operator=(const OperatorInputHold&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return IsOperatorInput(event->type()) && QApplication::activeModalWidget() == m_modal.data();
    }

private:
    static bool IsOperatorInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::NativeGesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    // The modal window the hold began under (none for a walk without a
    // window): input goes on being dropped while it is still the one on top.
    QPointer<QWidget> m_modal;
};

} // namespace

bool FilePassPump::Due()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_pumped && now - m_last < kInterval)
        return false;
    m_pumped = true;
    m_last = now;
    return true;
}

void FilePassPump::Run()
{
    // All events, the window system's user input among them: a request to
    // close a window is delivered now, where the window answers it, instead
    // of being kept for a later loop that may drop it. The keys and clicks
    // would be kept too, for whatever window comes next: the hold drops
    // them here.
    const OperatorInputHold hold;
    QCoreApplication::processEvents();
}

void FilePassPump::Drain()
{
    const OperatorInputHold hold;
    QCoreApplication::processEvents(QEventLoop::AllEvents, int(kDrainLimit.count()));
}

void ScanPump::ShowProgress(long long, long long)
{
    if (m_pump.Due())
        m_pump.Run();
}
