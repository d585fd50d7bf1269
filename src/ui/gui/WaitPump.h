#pragma once
// Waits that pump messages while the link runs (a send-and-wait, a dialog
// waiting for the intercom's answer). Such a wait may start inside the
// delivery of a queued event, and the event loop need not deliver the events
// queued behind that one until something new is posted; the link's own
// "replies waiting" notice may be among them, while the link sends nothing
// more until its received replies are taken. So no wait leaves the link's
// replies to the order of delivery: every slice first runs the work the
// frame registered (taking those replies), then the waiting events.

#include <chrono>
#include <functional>

// Longest a slice spends on waiting events, and its sleep after them, so a
// wait neither starves the window nor keeps a core busy.
inline constexpr std::chrono::milliseconds kWaitSliceEvents{10};
inline constexpr std::chrono::milliseconds kWaitSliceSleep{5};

// One slice of a wait: the registered work, the waiting events, a sleep.
void PumpWaitSlice();

// While it lives, every slice runs work first. The frame holds one for its
// life; an earlier registration comes back when this one ends.
class WaitSliceWork {
public:
    explicit WaitSliceWork(std::function<void()> work);
    ~WaitSliceWork();
    WaitSliceWork(const WaitSliceWork&) = delete;
    WaitSliceWork& operator=(const WaitSliceWork&) = delete;

private:
    std::function<void()> m_previous;
};
