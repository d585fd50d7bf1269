/*
 * Gives the byte links their common reporting and cancelling. Read and Write pass the call to the
 * virtual ReadImpl and WriteImpl and post the outcome to the owner, so a link that overrides only
 * those two still drives the lamps. Cancellation is kept twice: as a flag for code that checks
 * between waits, and as an event descriptor that wakes a poll. CancelWaits sets both and
 * ResumeWaits clears both.
 */
#include "comm/Comm.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <thread>

#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"

CComm::CComm(MessageTarget* owner)
    : m_owner(owner), m_cancelEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

CComm::~CComm()
{
    if (m_cancelEvent >= 0)
        ::close(m_cancelEvent);
}

void CComm::CancelWaits()
{
    m_cancelled.store(true);
    if (m_cancelEvent >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(m_cancelEvent, &one, sizeof one);
    }
}

void CComm::ResumeWaits()
{
    m_cancelled.store(false);
    if (m_cancelEvent >= 0) {
        // One read takes the whole eventfd counter back to zero, however many cancels came before;
        // otherwise poll would go on reporting the descriptor as readable.
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(m_cancelEvent, &count, sizeof count);
    }
}

bool CComm::PauseUnlessCancelled(std::chrono::milliseconds d) const
{
    if (WaitsCancelled())
        return false;
    if (m_cancelEvent < 0) {
        std::this_thread::sleep_for(d);
        return !WaitsCancelled();
    }
    const auto deadline = std::chrono::steady_clock::now() + d;
    pollfd p{m_cancelEvent, POLLIN, 0};
    // The time left is worked out anew each round: a 100 ms pause interrupted after 30 ms waits
    // only 70 more.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return !WaitsCancelled();
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        // Zero means the time ran out; a readable event or a poll error counts as cancelled.
        return r == 0 && !WaitsCancelled();
    }
}

int CComm::Read(uint8_t* buffer, size_t& count)
{
    const int result = ReadImpl(buffer, count);
    // A read time-out is the idle case and would only make the lamp flicker.
    if (m_owner && result != LINK_TIMEOUT)
        m_owner->Post(Msg::LinkLamps, result >= 0 ? kLampReadOk : kLampReadFailed, result);
    return result;
}

int CComm::Write(const uint8_t* buffer, size_t length)
{
    const int result = WriteImpl(buffer, length);
    if (m_owner)
        m_owner->Post(Msg::LinkLamps, result >= 0 ? kLampWriteOk : kLampWriteFailed, result);
    return result;
}

int CComm::ReadImpl(uint8_t*, size_t& count)
{
    count = 0;
    return LINK_NOT_SUPPORTED;
}

int CComm::WriteImpl(const uint8_t*, size_t)
{
    return LINK_NOT_SUPPORTED;
}

void CComm::SetParams(int first, int terminator)
{
    m_firstParam = first;
    m_terminator = terminator;
}
