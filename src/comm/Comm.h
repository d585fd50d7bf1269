#pragma once
// A byte link to one intercom: the base of the serial, network and USB links.
// Only the comm worker reads and writes through a link; every read and write
// is also reported to the owner window, which lights its link activity lamps.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

class MessageTarget;

// Result codes of the links (the frames add their own two, see MsgFrame.h).
constexpr int LINK_OK = 0;
constexpr int LINK_NOT_SUPPORTED = -1; // the link type has no read or write of its own
constexpr int LINK_BUFFER = -2;        // the caller's buffer cannot take the input
constexpr int LINK_IO = -3;            // a device read or write failed
constexpr int LINK_STATE = -4;         // not open (or already open when opening)
constexpr int LINK_OPEN = -5;          // opening or configuring the port failed
constexpr int LINK_TIMEOUT = -6;       // nothing complete arrived in time

// wParam of the link activity message (0x8509).
constexpr uintptr_t kLampWriteOk = 0;
constexpr uintptr_t kLampReadOk = 1;
constexpr uintptr_t kLampWriteFailed = 2;
constexpr uintptr_t kLampReadFailed = 3; // also the NAK lamp

// The terminator value meaning "none".
constexpr int kNoTerminator = -1;

class CComm {
public:
    explicit CComm(MessageTarget* owner);
    virtual ~CComm();
    CComm(const CComm&) = delete;
    CComm& operator=(const CComm&) = delete;

    // count is the buffer's capacity on entry and the bytes stored on return.
    // Posts the activity message unless the read timed out.
    virtual int Read(uint8_t* buffer, size_t& count);
    // Posts the activity message with the outcome.
    virtual int Write(const uint8_t* buffer, size_t length);
    virtual int ReadImpl(uint8_t* buffer, size_t& count);
    virtual int WriteImpl(const uint8_t* buffer, size_t length);
    // Stores both values; terminator kNoTerminator or a byte value at which a
    // serial or USB read returns.
    virtual void SetParams(int first, int terminator);

    int GetTerminator() const { return m_terminator; }

    // Called from another thread to end a wait of the link at once: a read or
    // write that waits for the line returns (a read as LINK_TIMEOUT), and so
    // does every later one until ResumeWaits. Closing a link calls it so that
    // the worker never sits out a read time-out before it can end.
    virtual void CancelWaits();
    void ResumeWaits();

protected:
    bool WaitsCancelled() const { return m_cancelled.load(); }
    // An event descriptor that is readable while waits are cancelled, for a
    // link to add to its poll set; -1 when the system gave none (the link then
    // still sees WaitsCancelled between its waits).
    int CancelEvent() const { return m_cancelEvent; }
    // Sleeps for the given time unless waits are (or get) cancelled first;
    // false when cancelled.
    bool PauseUnlessCancelled(std::chrono::milliseconds d) const;

    // Written before the worker starts (the frame sets it when made), read by
    // the worker only; no lock.
    int m_firstParam = -1;
    int m_terminator = kNoTerminator;
    MessageTarget* m_owner = nullptr;

private:
    std::atomic<bool> m_cancelled{false};
    int m_cancelEvent = -1; // eventfd, owned; counter non-zero while cancelled
};
