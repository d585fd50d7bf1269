#pragma once
// Lets waiting events through while a walk over a setup file runs on the
// window thread: at once on the first call, then at most once a screen
// refresh, so a file of many small blocks pays a clock reading per block and
// no paint.

#include <chrono>
#include <string>

#include "setup/SetupFileFormat.h"

class FilePassPump {
public:
    // True when events are due; the caller brings the window up to date,
    // then calls Run.
    bool Due();
    // Paints, timers, the link and the window system's requests (a window's
    // close among them) go on; the operator's keys, clicks, wheel turns,
    // menus and drops are dropped, not kept: nothing the operator does
    // reaches the setup, the views or the frame's commands while the walk
    // runs, nor, typed ahead, the window that comes after it. A modal
    // window that something run meanwhile opens still takes its answer.
    void Run();
    // The same until no event waits any more, for at most kDrainLimit: a
    // window system's request reaches the window in more than one step
    // (read from the window system, then handed to the window).
    void Drain();

private:
    static constexpr std::chrono::milliseconds kInterval{16};
    static constexpr std::chrono::milliseconds kDrainLimit{50};

    bool m_pumped = false;
    std::chrono::steady_clock::time_point m_last;
};

// The progress of the scan a file gets before its description is shown: it
// has nothing to show, and keeps the window painting and its timers running
// however long the file.
class ScanPump : public SetupFileProgress {
public:
    void ShowProgress(long long position, long long total) override;
    void SetText(const std::string&) override {}

private:
    FilePassPump m_pump;
};
