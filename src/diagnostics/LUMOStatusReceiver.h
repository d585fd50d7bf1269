#pragma once
// The status sheet's side of the management protocol: a UDP socket bound to
// any local address and port, the polls sent from it, and the receiver
// thread that waits for the card's replies.
//
// The receiver touches no document object: the card's status record may be
// dropped by a reply of the link at any time on the window thread. It only
// checks a datagram (sender, type, page, length, channel) and queues it,
// posting 0x8426 to the window once until the window takes the queue; the
// window thread stores the replies. It waits in poll() on the socket and an
// eventfd, because on Linux closing a socket does not wake a blocked
// receive: Stop signals the eventfd, joins the thread, then closes.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class MessageTarget;

// A reply as it came: its sender (host order) and its bytes.
struct LUMOQueuedReply {
    uint32_t from = 0;
    std::vector<uint8_t> bytes;
};

class CLUMOStatusReceiver {
public:
    // Replies held for the window at most; later ones are dropped until it
    // takes them (a reply a second is what the card sends when asked).
    static constexpr size_t kQueueLimit = 32;
    // The pause after a receive error before the next wait.
    static constexpr int kRetryMs = 100;

    explicit CLUMOStatusReceiver(MessageTarget& window);
    ~CLUMOStatusReceiver();
    CLUMOStatusReceiver(const CLUMOStatusReceiver&) = delete;
    CLUMOStatusReceiver& operator=(const CLUMOStatusReceiver&) = delete;

    // Creates the socket and starts the receiver; false when the socket
    // cannot be made (then nothing runs).
    bool Open();
    // Wakes and joins the receiver, then closes the socket.
    void Stop();
    bool IsOpen() const { return m_socket >= 0; }
    bool IsReceiverRunning() const { return m_thread.joinable(); }
    // The local port the socket is bound to (0 when closed).
    uint16_t LocalPort() const;

    // What the receiver accepts instead of a card's status replies: any
    // datagram accept passes (its sender in host order). Set before Open.
    using Filter = std::function<bool(uint32_t sender, std::span<const uint8_t> datagram)>;
    void SetFilter(Filter accept) { m_filter = std::move(accept); }

    // What the receiver accepts: datagrams from this address (host order)
    // for this channel (-1: none). Window thread.
    void Expect(uint32_t cardAddress, int channel);
    // One datagram to address (host order) and port; a failed send is ignored.
    bool SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes);
    // The replies queued since the last call; re-arms the post. Window thread.
    std::deque<LUMOQueuedReply> TakeReplies();

private:
    void Run();
    // Waits kRetryMs or until Stop; true when stopping.
    bool PauseOrStop();

    MessageTarget& m_window;
    int m_socket = -1;
    int m_stopEvent = -1;
    std::thread m_thread;
    std::atomic<uint32_t> m_cardAddress{0};
    std::atomic<int> m_channel{-1};
    Filter m_filter; // set before the receiver starts, then only read by it
    std::mutex m_queueLock; // guards m_queue and m_posted
    std::deque<LUMOQueuedReply> m_queue;
    bool m_posted = false;
};
