#pragma once
// Sends a firmware image to network audio cards (and the devices behind
// their channels) over TCP, one connection per target in turn, on a thread
// of its own: a 12-byte header, the target's acceptance word, the image in
// pieces of at most 1024 bytes, the target's saved word. It stops at the
// first target that fails. The worker only posts to its window (progress
// 0x8403, status 0x8427, and kWorkerEnded last); every address is resolved
// on the window thread before it starts, so the worker reads no document
// record a reply may change. Stop wakes every wait at once.

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class CCodeImage;
class MessageTarget;

// One target: its number (shown, 1-based), its position in the header and
// its address, or none when it is not a network audio card or device.
struct TcpFirmwareTarget {
    int number = 0;
    uint16_t position = 0;
    bool resolved = false;
    uint32_t address = 0; // host order
};

struct TcpFirmwareJob {
    std::vector<TcpFirmwareTarget> targets;
    uint16_t signature = 0;         // the header's upper 16 bits, by target kind
    std::array<uint8_t, 4> alpha{}; // the local matrix alpha, zero bytes after a shorter one
    uint16_t port = 2082;
};

class CFirmwareTcpTransfer {
public:
    static constexpr uint16_t kPort = 2082;
    static constexpr size_t kPieceSize = 1024;
    // Left to us by the target firmware; one value each, not yet checked
    // against real cards.
    static constexpr uint32_t kAcceptWord = 0x4F4B0001;
    static constexpr uint32_t kSavedWord = 0x4F4B0002;
    static constexpr uint16_t kSignatureLUMO1 = 0x4C31;     // card type 128
    static constexpr uint16_t kSignatureLUMOIO = 0x4C49;    // card type 129
    static constexpr uint16_t kSignatureLUMOSlots4 = 0x4C34; // LUMO cards, capability 65
    static constexpr uint16_t kSignatureLUMO = 0x4C4E;      // other LUMO cards

    CFirmwareTcpTransfer() = default;
    ~CFirmwareTcpTransfer();
    CFirmwareTcpTransfer(const CFirmwareTcpTransfer&) = delete;
    CFirmwareTcpTransfer& operator=(const CFirmwareTcpTransfer&) = delete;

    // Starts the worker; false when one runs. image must stay loaded and
    // unchanged, and window must stay, until the worker has ended.
    bool Start(const CCodeImage& image, TcpFirmwareJob job, MessageTarget* window);
    // Window thread: the worker stops at its next wait (a pending connect,
    // send or receive fails at once).
    void RequestStop();
    // Window thread: waits for the worker to end (it never waits for the
    // window, so this is short once it has been asked to stop or has posted
    // kWorkerEnded).
    void Join();
    bool WasStarted() const { return m_thread.joinable(); }
    bool IsIdle() const { return m_idle.load(); }

    // The 12-byte header.
    static std::array<uint8_t, 12> BuildHeader(uint16_t signature, uint16_t position,
                                               const std::array<uint8_t, 4>& alpha, uint32_t length);

private:
    void Run();
    // One target; false stops the run.
    bool SendTarget(const TcpFirmwareTarget& target);
    // Waits until fd is ready for events or the stop is asked; false on stop or error.
    bool WaitFor(int fd, short events);
    bool SendAll(int fd, const uint8_t* data, size_t count);
    bool ReceiveWord(int fd, uint32_t& word);
    void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    void CloseSocket();

    const CCodeImage* m_image = nullptr;
    MessageTarget* m_window = nullptr;
    TcpFirmwareJob m_job;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_idle{true};
    int m_wake = -1;   // eventfd the stop signals; made by Start, closed by Join
    int m_socket = -1; // worker only
};
