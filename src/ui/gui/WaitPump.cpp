#include "ui/gui/WaitPump.h"

#include <thread>
#include <utility>

#include <QCoreApplication>

namespace {
// Window thread only, like every wait.
std::function<void()>& SliceWork()
{
    static std::function<void()> work;
    return work;
}
} // namespace

void PumpWaitSlice()
{
    // A copy: the work may end the registration (the frame closing).
    if (const std::function<void()> work = SliceWork())
        work();
    QCoreApplication::processEvents(QEventLoop::AllEvents, int(kWaitSliceEvents.count()));
    std::this_thread::sleep_for(kWaitSliceSleep);
}

WaitSliceWork::WaitSliceWork(std::function<void()> work) : m_previous(std::exchange(SliceWork(), std::move(work))) {}

WaitSliceWork::~WaitSliceWork() { SliceWork() = std::move(m_previous); }
