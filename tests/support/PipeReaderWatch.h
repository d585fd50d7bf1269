#pragma once
// Watches a named pipe for a reader. A program that opens the pipe for
// reading and waits there for a writer would hang the test; the watch opens
// the writing end as soon as anyone holds the pipe open for reading, which
// lets such an open return, and remembers that it happened. The test then
// fails on ReaderSeen() instead of hanging.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class PipeReaderWatch {
public:
    explicit PipeReaderWatch(std::string path) : m_path(std::move(path)), m_thread([this] { Run(); }) {}
    ~PipeReaderWatch()
    {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    PipeReaderWatch(const PipeReaderWatch&) = delete;
    PipeReaderWatch& operator=(const PipeReaderWatch&) = delete;

    // Someone held the pipe open for reading while the watch looked.
    bool ReaderSeen() const { return m_seen; }

private:
    void Run()
    {
        std::unique_lock guard(m_lock);
        while (!m_stop) {
            // Without a reader a non-blocking open of the writing end fails
            // at once (ENXIO); with one it succeeds and wakes the reader.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_seen = true;
                ::close(fd);
            }
            // How often it looks; a reader waiting in open() waits until then.
            m_wake.wait_for(guard, std::chrono::milliseconds(20));
        }
    }

    const std::string m_path;
    std::atomic<bool> m_seen{false};
    std::mutex m_lock; // guards m_stop
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the members above are built
};
