#pragma once
// A small emulated intercom for tests: it speaks the framed link protocol on
// the master side of a pseudo-terminal (the program opens the slave path) or
// on a UDP socket bound to 127.0.0.1, answers hellos, reads and writes from
// its setup store, runs the bulk session and the login, and misbehaves on
// request. It runs on a thread of its own until Stop or destruction.
//
// Behaviour in brief:
// - Byte stream: outside a frame 9E (short hello, code 1) and AD (versioned
//   hello, code 171) are connect or poll and are answered with number 0; 1A
//   is disconnect and gets no answer. Noise before a start byte is skipped.
//   Each reply goes out with one write.
// - UDP: one frame per datagram with a link id, answered to its sender. 218
//   asks for a link id: answered with a new one in the frame header (0xFFFE
//   in standby mode, 0xFFFF when refusing). Any other request must carry the
//   current link id, else it is refused with NAK and link id 0xFFFF. 219
//   carries the single link bytes: 9E or AD are answered with 219, that byte
//   and the hello; 1A ends the session without an answer.
// - Every reply carries the request's code and number.
// - Only the reads of codes 38, 39, 196 and 272 are ever refused with NAK
//   (when nothing is stored for them); other reads get their stored or
//   default payload, possibly empty. Writes are acknowledged empty.
// - Bulk session: 46 grants exclusive control (NAK while denials are set
//   up), 4 opens a download (NAK without exclusive control), writes during a
//   download are held and take effect at 3 (commit; NAK without a download),
//   56 answers 3 (busy) as often as set up and then the commit result, 47
//   releases control and drops writes not committed. Writes outside a
//   download take effect at once. A disconnect or a new link id ends the
//   session the same way.
// - Login: while login is required every request, polls included, is
//   answered with the AUTH flag and no data (219 keeps its link byte) until a
//   257 names a known user with the right password. 218 and 257 themselves
//   are always answered.
// - Sizing: 40 and 228 are answered with the sizing parameters of the size
//   the hello reports, unless a test stored a reply for them. The resize
//   test and reconfiguration (92, 229) are answered as stored (default: may
//   be resized, no figures); with TakeResizes on, a reconfiguration (flag
//   byte 1) answered with result flags 0 takes effect: the hellos that
//   follow report the size it asked for.
// - Setup-file request (AnnounceFileRequest): the hellos announce it (status
//   0x08), 132 with 0 answers that one waits (1) or not (0), 132 with 1
//   names it; once named it is dropped unless it is kept announced.
// - Faults apply to the replies of chosen request codes, counted.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

#include "emulator/EmuFrame.h"
#include "emulator/EmuHello.h"
#include "emulator/EmuSetupStore.h"

inline constexpr int kEmuAnyCode = -1;
// The code under which an unframed byte of the byte stream is matched.
inline constexpr int kEmuRawByteCode = 0;

enum class EmuUdpMode {
    Normal,  // hands out link ids
    Standby, // answers as the standby controller: every reply carries 0xFFFE
    Refuse,  // answers 218 with 0xFFFF
};

enum class EmuFaultKind {
    Drop,          // no reply (the request still takes effect)
    Delay,         // reply sent after the fault's delay
    BadChecksum,   // checksum off by one
    ShortFrame,    // D5, two body bytes, DD
    WrongNumber,   // number one higher than the request's
    Duplicate,     // reply sent twice
    Late,          // reply held back and sent just before the next reply
    Nak,           // refused: NAK, no data, the request takes no effect
    Ctrl,          // CTRL, no data: exclusive control is lost, the request takes no effect
    Auth,          // AUTH, no data, the request takes no effect
    AuthAnswered,  // the reply as answered, its data kept, with the AUTH flag
                   // added; the request takes effect
    GarbageBefore, // noise bytes in front of the start byte, same write
    Oversized,     // in place of the reply: on UDP a datagram of `size` bytes,
                   // on a byte stream a frame with 2001 data bytes
    Truncated,     // the reply's data cut to its first `size` bytes (0: the
                   // header alone); the request still takes effect
};

// One fault: EmuFault(EmuFaultKind::Nak, 93).Count(2).Skip(1) refuses the
// second and third replies of code 93.
struct EmuFault {
    explicit EmuFault(EmuFaultKind k = EmuFaultKind::Drop, int c = kEmuAnyCode) : kind(k), code(c) {}
    EmuFault& Count(int n) { count = n; return *this; }
    EmuFault& Skip(int n) { skip = n; return *this; }
    EmuFault& Delay(std::chrono::milliseconds d) { delay = d; return *this; }
    EmuFault& Size(size_t bytes) { size = bytes; return *this; }
    EmuFault& Garbage(std::vector<uint8_t> bytes) { garbage = std::move(bytes); return *this; }

    EmuFaultKind kind;
    int code;               // request code whose replies it hits
    int count = 1;          // replies it hits
    int skip = 0;           // matching replies let through first
    std::chrono::milliseconds delay{0}; // Delay: 0 takes the options' fault delay
    size_t size = 0;                    // Oversized: 0 takes 8000; Truncated: bytes kept
    std::vector<uint8_t> garbage;       // GarbageBefore: empty takes 00 41 DD 17
};

struct EmuOptions {
    // How late a Delay fault sends its reply: past the program's 1000 ms
    // (UDP, USB) and 1100 ms (serial) read time-outs.
    std::chrono::milliseconds faultDelay{2500};
    uint16_t firstLinkId = 1;
    // The 4-byte mask the program scrambles password fields with; the
    // emulator unscrambles a login with it.
    std::array<uint8_t, 4> passwordMask{};
};

// One message as the emulator received it.
struct EmuReceived {
    bool framed = false;
    uint8_t rawByte = 0; // unframed byte of the byte stream
    EmuFrame frame;      // framed message
};

struct EmuStats {
    int frames = 0;          // good frames received
    int rawBytes = 0;        // unframed bytes received
    int hellos = 0;          // hellos sent (short and versioned, on 9E/AD or 219)
    int disconnects = 0;
    int checksumErrors = 0;
    int lengthErrors = 0;    // too short, too long, or not a frame
    int noiseBytes = 0;      // bytes skipped before a start byte, or broken frames
    int staleLinkIds = 0;    // UDP requests refused for their link id
    int replies = 0;         // replies written (each copy counted)
};

struct EmuUser {
    std::string name;
    std::string password;
    bool administrator = false;
    bool restrictionsRequired = false;
};

class IntercomEmulator {
public:
    explicit IntercomEmulator(EmuOptions options = {});
    ~IntercomEmulator();
    IntercomEmulator(const IntercomEmulator&) = delete;
    IntercomEmulator& operator=(const IntercomEmulator&) = delete;

    // Opens a pseudo-terminal in raw mode and serves its master side.
    bool StartPty(std::string* error = nullptr);
    // Binds a UDP socket to 127.0.0.1 (port 0: any free port) and serves it.
    bool StartUdp(uint16_t port = 0, std::string* error = nullptr);
    // The same on another loopback address (127.x.x.x only), for the partner
    // controller of a redundant intercom.
    bool StartUdpAt(const std::string& loopbackAddress, uint16_t port = 0, std::string* error = nullptr);
    // Serves a byte stream on an fd the caller owns (an in-process link).
    bool StartStreamFd(int fd, std::string* error = nullptr);
    void Stop();

    const std::string& SlavePath() const { return m_slavePath; } // pty
    uint16_t Port() const { return m_port; }                      // UDP, host order

    // Set-up; any thread, at any time.
    void SetHello(const EmuHelloConfig& hello);
    EmuHelloConfig Hello() const;
    void SetHelloStatus(uint16_t statusFlags);
    void SetHelloName(const std::string& name);
    void SetUdpMode(EmuUdpMode mode);
    // A reconfiguration the intercom accepts resizes it.
    void TakeResizes(bool on);
    // The intercom asks for the setup file name (empty: asks for none). With
    // keepAnnouncing it goes on announcing the request after it was fetched.
    // Replies stored for code 132 are no longer used.
    void AnnounceFileRequest(const std::string& name, bool keepAnnouncing);
    void DenyExclusiveControl(int times);
    void SetCommitOutcome(int busyReplies, uint8_t result);
    void RequireLogin(bool required);
    void AddUser(const EmuUser& user);
    void AddFault(const EmuFault& fault);
    void ClearFaults();
    void SetReply(int code, std::vector<uint8_t> request, std::vector<uint8_t> payload);
    void SetReply(int code, std::vector<uint8_t> payload);
    void SetHandler(int code, EmuHandler handler);
    void SetApplier(int code, EmuApplier applier);
    // Runs fn on the store under the emulator's lock.
    void WithStore(const std::function<void(EmuSetupStore&)>& fn);

    // What the emulator received and holds; any thread.
    std::vector<EmuReceived> Received() const;
    std::vector<EmuFrame> ReceivedFrames(int code = kEmuAnyCode) const;
    void ClearReceived();
    std::vector<EmuWrite> AppliedWrites() const;
    std::vector<EmuWrite> PendingWrites() const;
    EmuStats Stats() const;
    bool InAuthMode() const;
    bool HasExclusiveControl() const;
    bool DownloadOpen() const;
    uint16_t LinkId() const;      // 0xFFFF while no UDP session
    bool SessionOpen() const;     // UDP
    // Waits until at least count frames of code (any code: any message) have
    // been received; false when the time-out passed first.
    bool WaitForFrames(int code, size_t count, std::chrono::milliseconds timeout) const;
    // Waits until pred() holds; pred may call the accessors above.
    bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) const;

private:
    enum class Transport { None, Stream, Udp };
    struct Outgoing {
        std::vector<uint8_t> bytes;
        sockaddr_in to{};
        std::chrono::steady_clock::time_point due{};
    };
    struct ActiveFault {
        EmuFault fault;
        int skipLeft;
        int countLeft;
    };

    bool StartThread(Transport transport, int fd, std::string* error);
    void Run();
    void ReadStream(std::vector<Outgoing>& out);
    void ReadUdp(std::vector<Outgoing>& out);
    void Send(const Outgoing& item);
    bool WriteAll(const std::vector<uint8_t>& bytes);

    // The protocol, all under m_lock.
    void OnRawByte(uint8_t b, std::vector<Outgoing>& out);
    void OnFrame(const EmuFrame& request, std::vector<Outgoing>& out);
    EmuAnswer Answer(const EmuFrame& request, uint16_t replyCode);
    EmuAnswer AnswerSession(const EmuFrame& request);
    EmuAnswer AnswerLogin(const EmuFrame& request);
    void EndConnection();
    // fixed: answer is given (link-level answers), else the request is
    // answered by Answer unless the login or a fault refuses it.
    void Reply(int matchCode, EmuFrame reply, EmuAnswer answer, bool fixed, std::vector<Outgoing>& out);
    ActiveFault* TakeFault(int code);
    void Notify();

    const EmuOptions m_options;
    Transport m_transport = Transport::None;
    int m_fd = -1;          // pty master, UDP socket or the caller's stream fd
    bool m_ownsFd = false;
    int m_slaveFd = -1;     // kept open so the master never sees a hang-up
    int m_stopFd = -1;      // eventfd that ends the thread
    std::string m_slavePath;
    uint16_t m_port = 0;
    std::thread m_thread;
    EmuStreamSplitter m_splitter; // emulator thread only

    mutable std::mutex m_lock; // guards every field below
    mutable std::condition_variable m_changed;
    uint64_t m_generation = 0;
    EmuHelloConfig m_hello;
    EmuSetupStore m_store;
    std::vector<EmuReceived> m_received;
    EmuStats m_stats;
    std::deque<ActiveFault> m_faults;
    std::vector<Outgoing> m_delayed;
    std::vector<Outgoing> m_late;
    sockaddr_in m_peer{};
    EmuUdpMode m_udpMode = EmuUdpMode::Normal;
    uint16_t m_nextLinkId;
    uint16_t m_linkId = 0xFFFF;
    int m_denials = 0;
    bool m_exclusive = false;
    bool m_downloading = false;
    std::vector<EmuWrite> m_pending;
    bool m_commitRan = false;
    int m_commitBusy = 0;
    int m_commitBusyLeft = 0;
    uint8_t m_commitResult = 0;
    bool m_takeResizes = false;
    bool m_fileRequestMode = false; // 132 answered from the two below
    std::string m_fileRequest;      // the requested name; empty: none
    bool m_keepAnnouncing = false;
    bool m_loginRequired = false;
    bool m_authMode = false;
    std::vector<EmuUser> m_users;
};
