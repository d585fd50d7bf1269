#pragma once
// Watches a named pipe for someone at its other end. A program that opens
// the pipe and waits there for a partner would hang the test; the watch
// becomes that partner as soon as anyone waits, which lets such an open
// return, and remembers that it happened. The test then fails on Seen()
// instead of hanging.
// PipeReaderWatch frees a reader (it opens the writing end while anyone
// holds the pipe open for reading); PipeWriterWatch frees a writer (it
// opens the reading end, and takes whatever the writer writes).

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class PipeWatch {
public:
    // look: one look at the pipe; true when someone was at the other end.
    // It may go on while it is served, as long as stop is false.
    using Look = bool (*)(const std::string& path, const std::atomic<bool>& stop);

    PipeWatch(std::string path, Look look) : m_path(std::move(path)), m_look(look), m_thread([this] { Run(); }) {}
    ~PipeWatch()
    {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    // Someone held the pipe's other end open while the watch looked. A
    // look under way is waited for: whoever it let go is done by the time
    // the test asks.
    bool Seen() const
    {
        std::lock_guard looking(m_lookLock);
        return m_seen;
    }

private:
    void Run()
    {
        std::unique_lock guard(m_lock);
        while (!m_stop) {
            guard.unlock();
            {
                std::lock_guard looking(m_lookLock);
                if (m_look(m_path, m_stop))
                    m_seen = true;
            }
            guard.lock();
            // How often it looks; someone waiting in open() waits until then.
            m_wake.wait_for(guard, std::chrono::milliseconds(20));
        }
    }

    const std::string m_path;
    const Look m_look;
    mutable std::mutex m_lookLock; // held through one look; guards m_seen
    bool m_seen = false;
    std::mutex m_lock; // guards the wait on m_stop
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::thread m_thread; // last: starts once the members above are built
};

class PipeReaderWatch : public PipeWatch {
public:
    explicit PipeReaderWatch(std::string path) : PipeWatch(std::move(path), &LookForReader) {}
    bool ReaderSeen() const { return Seen(); }

private:
    static bool LookForReader(const std::string& path, const std::atomic<bool>&)
    {
        // Without a reader a non-blocking open of the writing end fails at
        // once (ENXIO); with one it succeeds and wakes the reader.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
};

class PipeWriterWatch : public PipeWatch {
public:
    explicit PipeWriterWatch(std::string path) : PipeWatch(std::move(path), &LookForWriter) {}
    bool WriterSeen() const { return Seen(); }

private:
    static bool LookForWriter(const std::string& path, const std::atomic<bool>& stop)
    {
        // Opening the reading end never waits and wakes a writer waiting in
        // open(). That writer already counts as one: a read then answers
        // "try again" or bytes, and the end of the file only once no writer
        // is left.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool seen = false;
        // The reading end stays open until the writer is done, so that it
        // never writes into a pipe nobody reads.
        while (!stop) {
            char bytes[512];
            const ssize_t n = ::read(fd, bytes, sizeof bytes);
            if (n == 0)
                break;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                break;
            seen = true;
            if (n < 0) {
                pollfd wait{fd, POLLIN, 0};
                ::poll(&wait, 1, 20);
            }
        }
        ::close(fd);
        return seen;
    }
};
