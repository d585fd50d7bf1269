/*
 * Destroys handed-over items on one worker thread, so the caller need not wait for their
 * destructors. Hand queues an item and wakes Run, which frees items in the order they came; Wait
 * blocks until the last one is gone. If no thread can be started or the queue cannot grow, the
 * calling thread frees the item itself.
 */
#include "platform/BackgroundFree.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

class Freer {
public:
    ~Freer()
    {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void Hand(std::unique_ptr<BackgroundFreeItem> item)
    {
        std::unique_lock guard(m_lock);
        if (!m_thread.joinable() && !m_stop) {
            try {
                m_thread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                // Unlocked first because a destructor that hands over another item would lock
                // m_lock again. m_thread stays unstarted, so the next call tries again.
                guard.unlock();
                item.reset();
                return;
            }
        }
        if (!m_thread.joinable()) {
            // The program is ending: the item is freed here.
            guard.unlock();
            item.reset();
            return;
        }
        try {
            m_queue.push_back(std::move(item));
        } catch (const std::bad_alloc&) {
            guard.unlock();
            item.reset();
            return;
        }
        guard.unlock();
        m_wake.notify_one();
    }

    // Must not be called from an item's destructor on the worker: m_busy stays true until that
    // destructor returns.
    void Wait()
    {
        std::unique_lock guard(m_lock);
        m_idle.wait(guard, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    void Run()
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stop || !m_queue.empty(); });
            // At the end of the program the queue is emptied first.
            if (m_queue.empty())
                return;
            std::unique_ptr<BackgroundFreeItem> item = std::move(m_queue.front());
            m_queue.pop_front();
            // Covers the item already off the queue but still being destroyed; without it Wait
            // could return too early.
            m_busy = true;
            guard.unlock();
            item.reset();
            guard.lock();
            m_busy = false;
            if (m_queue.empty())
                m_idle.notify_all();
        }
    }

    // Guards m_queue, m_busy and m_stop.
    std::mutex m_lock;
    std::condition_variable m_wake; // work queued or stop
    std::condition_variable m_idle; // queue empty and nothing being freed
    std::deque<std::unique_ptr<BackgroundFreeItem>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

Freer& TheFreer()
{
    static Freer freer;
    return freer;
}

} // namespace

void FreeInBackground(std::unique_ptr<BackgroundFreeItem> item) noexcept
{
    if (item)
        TheFreer().Hand(std::move(item));
}

void WaitForBackgroundFrees() { TheFreer().Wait(); }
