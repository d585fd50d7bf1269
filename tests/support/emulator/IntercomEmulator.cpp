/*
 * Plays the remote end of a framed request/reply protocol for tests, over a pseudo-terminal, a
 * caller's stream descriptor or a loopback UDP socket. One thread waits for input, cuts it into
 * frames and raw bytes, and passes each through fault matching, the login check and the answer
 * code. Replies are collected while m_lock is held and written after it is released. The lock
 * guards the session state, the set-up store, the faults and the records of what arrived, so tests
 * can change or read them while the thread runs. One transport runs at a time, and Stop must come
 * before another start.
 */
#include "emulator/IntercomEmulator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Doubles as the value of m_linkId while no link is open and as the link id in a reply that
// refuses one.
constexpr uint16_t kNoLinkId = 0xFFFF;
// Ids handed out stay below this value, so neither special id can be mistaken for a real link.
constexpr uint16_t kStandbyLinkId = 0xFFFE;
constexpr size_t kDefaultOversize = 8000;
const std::vector<uint8_t> kDefaultGarbage = {0x00, 0x41, 0xDD, 0x17};
// Longest a reply write may stall on a peer that does not read before the
// reply is given up.
constexpr int kWriteStallMs = 5000;

// The password field of a login is 24 bytes, scrambled with a 4-byte mask;
// the clear text ends at the first zero byte.
std::string ClearField(const uint8_t* field, size_t size, const std::array<uint8_t, 4>* mask)
{
    std::string text;
    for (size_t k = 0; k < size; ++k) {
        // The mask repeats every four bytes, so byte 5 is combined with mask byte 1. The zero test
        // comes after unmasking, because a scrambled zero is usually not zero on the line. A field
        // without a zero yields all size bytes.
        const uint8_t b = mask ? uint8_t(field[k] ^ (*mask)[k % 4]) : field[k];
        if (b == 0)
            break;
        text.push_back(char(b));
    }
    return text;
}

// The thread must come back to poll to notice a stop, so no read or write on the transport may
// block. The other status flags of the descriptor are kept.
bool SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Reads errno, so it has to be called before any clean-up such as close, which could overwrite it.
// A null error pointer means the caller does not want the text.
void Fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
}

} // namespace

IntercomEmulator::IntercomEmulator(EmuOptions options) : m_options(options), m_nextLinkId(options.firstLinkId) {}

IntercomEmulator::~IntercomEmulator()
{
    // Destroying a std::thread that is still joinable ends the process, so the thread is joined
    // here even if the test never called Stop.
    Stop();
}

bool IntercomEmulator::StartPty(std::string* error)
{
    if (m_transport != Transport::None) {
        if (error)
            *error = "already started";
        return false;
    }
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        Fail(error, "openpty");
        return false;
    }
    // Raw from the start: an echoing terminal would hand the emulator its own
    // replies back.
    termios tio{};
    char name[256] = {};
    // The steps run left to right and the first failure skips the rest. cfmakeraw returns nothing,
    // hence the comma expression that runs it just before its result is applied.
    if (tcgetattr(slave, &tio) != 0 || (cfmakeraw(&tio), tcsetattr(slave, TCSANOW, &tio)) != 0 ||
        ttyname_r(slave, name, sizeof name) != 0 || !SetNonBlocking(master)) {
        Fail(error, "pseudo-terminal set-up");
        close(master);
        close(slave);
        return false;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // The slave side stays open here for the whole run. On Linux, reading the master fails with
    // EIO once no slave is open, and Run would take that for the end of the stream when a client
    // merely closes and reopens the path.
    m_slaveFd = slave;
    m_slavePath = name;
    m_ownsFd = true;
    return StartThread(Transport::Stream, master, error);
}

bool IntercomEmulator::StartUdp(uint16_t port, std::string* error)
{
    return StartUdpAt("127.0.0.1", port, error);
}

bool IntercomEmulator::StartUdpAt(const std::string& loopbackAddress, uint16_t port, std::string* error)
{
    in_addr local{};
    // Loopback only: the tests never put a datagram on a real network.
    if (inet_pton(AF_INET, loopbackAddress.c_str(), &local) != 1 || (ntohl(local.s_addr) >> 24) != 127) {
        if (error)
            *error = "not a loopback address: " + loopbackAddress;
        return false;
    }
    if (m_transport != Transport::None) {
        if (error)
            *error = "already started";
        return false;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Fail(error, "socket");
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr = local;
    socklen_t len = sizeof addr;
    // With port 0 the system picks a free port at bind, and getsockname reads the chosen one back
    // into addr for m_port.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        Fail(error, "bind " + loopbackAddress);
        close(fd);
        return false;
    }
    m_port = ntohs(addr.sin_port);
    m_ownsFd = true;
    return StartThread(Transport::Udp, fd, error);
}

// The descriptor remains the caller's: Stop leaves it open, and it stays in non-blocking mode
// afterwards.
bool IntercomEmulator::StartStreamFd(int fd, std::string* error)
{
    if (m_transport != Transport::None) {
        if (error)
            *error = "already started";
        return false;
    }
    if (fd < 0 || !SetNonBlocking(fd)) {
        Fail(error, "stream fd");
        return false;
    }
    m_ownsFd = false;
    return StartThread(Transport::Stream, fd, error);
}

// Last step of all the start methods. If the event descriptor cannot be made, it closes whatever
// the emulator owns and leaves m_transport at None, so a start can be tried again.
bool IntercomEmulator::StartThread(Transport transport, int fd, std::string* error)
{
    m_stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_stopFd < 0) {
        Fail(error, "eventfd");
        if (m_ownsFd)
            close(fd);
        if (m_slaveFd >= 0)
            close(m_slaveFd);
        m_slaveFd = -1;
        return false;
    }
    // Run reads these members without the lock, so they must be set before the thread exists and
    // may change again only after it is joined.
    m_fd = fd;
    m_transport = transport;
    m_splitter.Reset();
    m_thread = std::thread([this] { Run(); });
    return true;
}

// Does nothing when not started, so it can be called twice. It must not be called from a handler,
// which runs on the very thread being joined. Received frames, faults, the link id and the session
// state are not reset, so a later start carries on with them.
void IntercomEmulator::Stop()
{
    if (m_transport == Transport::None)
        return;
    const uint64_t one = 1;
    // Makes m_stopFd readable, which wakes the thread both from the poll in Run and from a stalled
    // write in WriteAll.
    if (write(m_stopFd, &one, sizeof one) < 0) {
        // The counter cannot overflow from one write; nothing else can fail here.
    }
    // Joining comes before the closes: a thread still running could otherwise use a closed
    // descriptor, or one whose number has already been given to something else.
    if (m_thread.joinable())
        m_thread.join();
    if (m_ownsFd)
        close(m_fd);
    if (m_slaveFd >= 0)
        close(m_slaveFd);
    close(m_stopFd);
    m_fd = m_slaveFd = m_stopFd = -1;
    m_transport = Transport::None;
}

// ---------------------------------------------------------------- the thread

void IntercomEmulator::Run()
{
    bool streamOpen = true;
    for (;;) {
        // Without a delayed reply the poll waits without limit, until input or a stop arrives.
        int timeout = -1;
        {
            std::lock_guard guard(m_lock);
            if (!m_delayed.empty()) {
                const auto due = std::min_element(m_delayed.begin(), m_delayed.end(),
                                                  [](const Outgoing& a, const Outgoing& b) { return a.due < b.due; })
                                     ->due;
                // Rounded up so that the poll does not end just before the reply is due: 0.4 ms
                // left becomes 1 ms, where rounding down would give 0 and spin. An overdue reply
                // gives a negative wait, raised to 0 below because a negative timeout would wait
                // forever.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
                timeout = int(std::max<int64_t>(0, wait.count()));
            }
        }
        // poll skips a negative descriptor, so a finished stream no longer wakes the loop while
        // the stop event still does.
        pollfd fds[2] = {{streamOpen ? m_fd : -1, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int n = poll(fds, 2, timeout);
        if (n < 0 && errno != EINTR)
            return;
        // A stop wins over input that is ready at the same moment; that input and any delayed
        // replies are left unhandled.
        if (n > 0 && fds[1].revents)
            return;

        // Filled under m_lock but sent after it is released, because Send takes the lock itself
        // and a stalled write would otherwise block every accessor a test calls.
        std::vector<Outgoing> out;
        if (n > 0 && fds[0].revents) {
            if (m_transport == Transport::Udp) {
                ReadUdp(out);
            } else {
                uint8_t buffer[4096];
                const ssize_t got = read(m_fd, buffer, sizeof buffer);
                if (got > 0) {
                    // A single read can hold several pieces. They are handled in order under one
                    // lock, so a test sees the effect of the whole read at once.
                    const auto pieces = m_splitter.Feed({buffer, size_t(got)});
                    std::lock_guard guard(m_lock);
                    for (const auto& piece : pieces) {
                        switch (piece.kind) {
                        case EmuStreamSplitter::Piece::RawByte:
                            OnRawByte(piece.byte, out);
                            break;
                        case EmuStreamSplitter::Piece::Frame: {
                            EmuFrame frame;
                            const EmuDecodeResult result = EmuDecodeFrame(piece.raw, false, frame);
                            if (result == EmuDecodeResult::Ok)
                                OnFrame(frame, out);
                            else if (result == EmuDecodeResult::Checksum)
                                ++m_stats.checksumErrors;
                            else
                                ++m_stats.lengthErrors;
                            break;
                        }
                        case EmuStreamSplitter::Piece::Noise:
                        case EmuStreamSplitter::Piece::Broken:
                            m_stats.noiseBytes += int(piece.raw.size());
                            break;
                        }
                    }
                    Notify();
                } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    // The other end is gone for good (a closed socket pair);
                    // keep serving delayed replies until stopped.
                    streamOpen = false;
                }
            }
        }
        {
            std::lock_guard guard(m_lock);
            const auto now = std::chrono::steady_clock::now();
            // Sorting stably keeps replies with the same due time in the order they were queued.
            // Due replies are appended after those produced in this round.
            std::stable_sort(m_delayed.begin(), m_delayed.end(),
                             [](const Outgoing& a, const Outgoing& b) { return a.due < b.due; });
            while (!m_delayed.empty() && m_delayed.front().due <= now) {
                out.push_back(std::move(m_delayed.front()));
                m_delayed.erase(m_delayed.begin());
            }
        }
        for (const auto& item : out)
            Send(item);
    }
}

// Handles every datagram that is waiting, until the non-blocking recvfrom reports there are no
// more. The lock is taken per datagram.
void IntercomEmulator::ReadUdp(std::vector<Outgoing>& out)
{
    // Larger than any UDP payload can be, so a datagram is never cut short by the buffer.
    std::vector<uint8_t> datagram(65536);
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t got =
            recvfrom(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (got < 0)
            return;
        std::lock_guard guard(m_lock);
        // Replies go to whoever sent last. Reply copies this address into each item, so a delayed
        // reply still goes to the sender of its own request.
        m_peer = from;
        std::span<const uint8_t> bytes(datagram.data(), size_t(got));
        size_t start = 0;
        // Bytes ahead of the start byte count as noise: with three of them, decoding begins at
        // offset 3 and noiseBytes grows by 3. If no start byte is found, the whole datagram is
        // noise and the decoder gets an empty span.
        while (start < bytes.size() && bytes[start] != kEmuStartByte)
            ++start;
        m_stats.noiseBytes += int(start);
        EmuFrame frame;
        const EmuDecodeResult result = EmuDecodeFrame(bytes.subspan(start), true, frame);
        if (result == EmuDecodeResult::Ok)
            OnFrame(frame, out);
        else if (result == EmuDecodeResult::Checksum)
            ++m_stats.checksumErrors;
        else
            ++m_stats.lengthErrors;
        Notify();
    }
}

// Must be called without m_lock held. Only a reply that went out completely is counted, and a
// duplicated reply counts twice.
void IntercomEmulator::Send(const Outgoing& item)
{
    bool sent = false;
    if (m_transport == Transport::Udp) {
        sent = sendto(m_fd, item.bytes.data(), item.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&item.to),
                      sizeof item.to) == ssize_t(item.bytes.size());
    } else {
        sent = WriteAll(item.bytes);
    }
    if (sent) {
        std::lock_guard guard(m_lock);
        ++m_stats.replies;
        Notify();
    }
}

// Continues after partial writes until everything is out. The stall limit applies to each wait for
// room, not to the reply as a whole, so a slow but steady reader is served. On false, part of the
// frame may already be on the line.
bool IntercomEmulator::WriteAll(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_stopFd, POLLIN, 0}};
        const int ready = poll(fds, 2, kWriteStallMs);
        // Gives up when the peer made no room in time or when Stop was called, so that Stop does
        // not have to wait out the stall limit.
        if (ready <= 0 || fds[1].revents)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- protocol

void IntercomEmulator::Notify()
{
    ++m_generation;
    m_changed.notify_all();
}

// Finds the fault that hits this request, trying the faults in the order they were added. With
// skip 2 and count 1, two matching requests pass and the third is hit. A fault that is still
// skipping lets later ones try the same request, but those behind a hit do not see it and use up
// none of their skips. The caller removes a fault whose count is spent.
IntercomEmulator::ActiveFault* IntercomEmulator::TakeFault(int code)
{
    for (auto& active : m_faults) {
        if (active.fault.code != kEmuAnyCode && active.fault.code != code)
            continue;
        if (active.skipLeft > 0) {
            --active.skipLeft;
            continue;
        }
        --active.countLeft;
        return &active;
    }
    return nullptr;
}

// Drops exclusive control, an open download and its held writes, and asks for the login again if
// one is required. The link id is left to the caller, and the faults and the store outlive the
// connection.
void IntercomEmulator::EndConnection()
{
    m_exclusive = false;
    m_downloading = false;
    m_pending.clear();
    m_commitRan = false;
    m_authMode = m_loginRequired;
}

void IntercomEmulator::OnRawByte(uint8_t b, std::vector<Outgoing>& out)
{
    ++m_stats.rawBytes;
    // Recorded before Reply is called, because Reply takes the request from the back of
    // m_received. OnFrame keeps the same order.
    m_received.push_back({false, b, {}});
    if (b == kEmuDisconnectByte) {
        ++m_stats.disconnects;
        EndConnection();
        return;
    }
    // A raw byte carries no number, so its hello goes out with number 0.
    EmuFrame reply;
    reply.code = b == kEmuExtendedConnectByte ? 171 : 1;
    reply.number = 0;
    Reply(kEmuRawByteCode, reply, {}, false, out);
}

// On a stream each frame goes straight to Reply. On UDP the link is checked first: code 218 opens
// one, and other requests must carry the current id unless the emulator is in standby.
void IntercomEmulator::OnFrame(const EmuFrame& request, std::vector<Outgoing>& out)
{
    ++m_stats.frames;
    m_received.push_back({true, 0, request});
    const bool udp = m_transport == Transport::Udp;

    EmuFrame reply;
    reply.code = request.code;
    reply.number = request.number;
    reply.linkId = m_linkId;
    if (udp) {
        if (request.code == 218) {
            // A new link id is a new connection.
            EndConnection();
            switch (m_udpMode) {
            case EmuUdpMode::Refuse:
                reply.linkId = kNoLinkId;
                break;
            case EmuUdpMode::Standby:
                reply.linkId = kStandbyLinkId;
                break;
            case EmuUdpMode::Normal:
                // Keeps clear of 0 and the two special ids. After 0xFFFD has been handed out the
                // counter stands at 0xFFFE, so the next link gets 1.
                if (m_nextLinkId == 0 || m_nextLinkId >= kStandbyLinkId)
                    m_nextLinkId = 1;
                m_linkId = m_nextLinkId++;
                reply.linkId = m_linkId;
                break;
            }
            // Passed as a fixed answer, so opening a link needs no login and never reaches the
            // store. Faults can still hit it.
            Reply(request.code, reply, {}, true, out);
            return;
        }
        if (m_udpMode == EmuUdpMode::Standby) {
            reply.linkId = kStandbyLinkId;
        } else if (m_linkId == kNoLinkId || request.linkId != m_linkId) {
            // The request is recorded but refused before it can take effect, and the reply carries
            // 0xFFFF in place of the id sent.
            ++m_stats.staleLinkIds;
            reply.linkId = kNoLinkId;
            EmuAnswer refused;
            refused.nak = true;
            Reply(request.code, reply, refused, true, out);
            return;
        }
        // Ends the UDP link without a reply. Later requests count as stale until code 218 opens a
        // new link.
        if (request.code == 219 && request.data.size() == 1 && request.data[0] == kEmuDisconnectByte) {
            ++m_stats.disconnects;
            EndConnection();
            m_linkId = kNoLinkId;
            return;
        }
    }
    Reply(request.code, reply, {}, false, out);
}

// Builds the answer of a request that passed the link checks.
EmuAnswer IntercomEmulator::Answer(const EmuFrame& request, uint16_t replyCode)
{
    // Runs with m_lock held, so handlers should work on the store they are given and not call the
    // emulator's own methods, which lock again. The reply code is passed separately because a raw
    // byte leaves an empty request frame whose code says nothing.
    EmuAnswer answer;
    if (replyCode == 1 || replyCode == 171) { // the answer to an unframed 9E or AD
        ++m_stats.hellos;
        answer.data = replyCode == 1 ? EmuShortHello(m_hello) : EmuVersionedHello(m_hello);
        return answer;
    }
    const EmuHandler* handler = m_store.Handler(request.code);
    if (EmuIsWriteCode(request.code)) {
        // A handler sees a write before it takes effect, and its nak keeps the write out of both
        // the store and the held list.
        if (handler)
            answer = (*handler)(m_store, request);
        if (answer.nak)
            return answer;
        EmuWrite write{request.code, request.data};
        // During a download writes are only held, and reach the store at the commit. Outside one
        // they are applied at once.
        if (m_downloading)
            m_pending.push_back(std::move(write));
        else
            m_store.Apply(write);
        return answer;
    }
    // A handler for any other code replaces everything below, including the built-in login and
    // session answers.
    if (handler)
        return (*handler)(m_store, request);
    switch (request.code) {
    case 219:
        if (!request.data.empty() &&
            (request.data[0] == kEmuConnectByte || request.data[0] == kEmuExtendedConnectByte)) {
            ++m_stats.hellos;
            answer.data = {request.data[0]};
            const auto hello = request.data[0] == kEmuConnectByte ? EmuShortHello(m_hello) : EmuVersionedHello(m_hello);
            answer.data.insert(answer.data.end(), hello.begin(), hello.end());
        }
        return answer;
    case 257:
        return AnswerLogin(request);
    case 132:
        if (!m_fileRequestMode)
            return m_store.AnswerRead(request);
        // The first byte tells whether a name waits. A request starting with 1 also takes it: for
        // the name "ab" the answer is 01 61 62 00, and with nothing waiting it is 00 00.
        answer.data = {uint8_t(m_fileRequest.empty() ? 0 : 1)};
        if (request.data.empty() || request.data[0] != 1)
            return answer; // the query: whether one waits
        answer.data.insert(answer.data.end(), m_fileRequest.begin(), m_fileRequest.end());
        answer.data.push_back(0);
        // Once taken, the name and the matching hello flag go together, so the next hello no
        // longer announces a request that is gone.
        if (!m_keepAnnouncing) {
            m_fileRequest.clear();
            m_hello.statusFlags &= uint16_t(~kEmuHelloFileRequest);
        }
        return answer;
    case 40:
    case 228:
        // A reply stored by the test wins over the sizes worked out from m_hello.
        if (!m_store.StoredReply(request.code, request.data))
            answer.data = EmuSizingParameters(m_hello, request.code == 228);
        else
            answer = m_store.AnswerRead(request);
        return answer;
    case 92:
    case 229:
        answer = m_store.AnswerRead(request);
        // Sizes are taken over only if the request starts with 1 and the store's answer starts
        // with 0. That first request byte is stripped, and m_hello is what codes 40 and 228 answer
        // from.
        if (m_takeResizes && !answer.nak && !request.data.empty() && request.data[0] == 1 && !answer.data.empty() &&
            answer.data[0] == 0)
            EmuTakeSizing(m_hello, std::vector<uint8_t>(request.data.begin() + 1, request.data.end()),
                          request.code == 229);
        return answer;
    case 3:
    case 4:
    case 46:
    case 47:
    case 56:
        return AnswerSession(request);
    default:
        return m_store.AnswerRead(request);
    }
}

// Expects code 46, then 4, the writes, 3 and 56, with 47 to finish. Code 4 without exclusive
// control and code 3 without an open download are refused. A commit keeps exclusive control, so
// another download may follow.
EmuAnswer IntercomEmulator::AnswerSession(const EmuFrame& request)
{
    EmuAnswer answer;
    switch (request.code) {
    case 46: // exclusive control asked
        if (m_denials > 0) {
            --m_denials;
            answer.nak = true;
        } else {
            m_exclusive = true;
        }
        break;
    case 4: // download begins
        if (!m_exclusive) {
            answer.nak = true;
        } else {
            m_downloading = true;
            m_pending.clear();
            m_commitRan = false;
        }
        break;
    case 3: // commit: the held writes take effect, in the order received
        if (!m_downloading) {
            answer.nak = true;
        } else {
            for (const auto& write : m_pending)
                m_store.Apply(write);
            m_pending.clear();
            m_downloading = false;
            m_commitRan = true;
            m_commitBusyLeft = m_commitBusy;
        }
        break;
    case 56: // commit result: 3 while busy, then the outcome
        // With a busy count of 2, the first two queries after a commit get 3 and the third gets
        // the result. Without a commit the result is given directly.
        if (m_commitRan && m_commitBusyLeft > 0) {
            --m_commitBusyLeft;
            answer.data = {3};
        } else {
            answer.data = {m_commitResult};
        }
        break;
    case 47: // release: whatever was not committed is dropped
        m_exclusive = false;
        m_downloading = false;
        m_pending.clear();
        m_commitRan = false;
        break;
    default:
        break;
    }
    return answer;
}

EmuAnswer IntercomEmulator::AnswerLogin(const EmuFrame& request)
{
    EmuAnswer answer;
    // A check (first byte 0) is answered 0 when logged in.
    if (request.data.empty() || request.data[0] == 0) {
        // The meaning of the first byte is reversed between the two forms: in a check 1 means a
        // login is still needed, while in a login attempt 1 means it succeeded.
        answer.data = {uint8_t(m_authMode ? 1 : 0), 0, 0};
        return answer;
    }
    answer.data = {0, 0, 0};
    // First byte, user name field (24 bytes and a zero), password field
    // (24 scrambled bytes and a zero).
    if (request.data.size() < 51)
        return answer;
    const std::string name = ClearField(&request.data[1], 24, nullptr);
    const std::string password = ClearField(&request.data[26], 24, &m_options.passwordMask);
    for (const auto& user : m_users) {
        if (user.name == name && user.password == password) {
            m_authMode = false;
            answer.data = {1, uint8_t(user.administrator ? 1 : 0), uint8_t(user.restrictionsRequired ? 1 : 0)};
            break;
        }
    }
    return answer;
}

// Answers one request: the fault that hits it decides whether the request is
// refused before it takes effect, and how the reply goes on the line.
void IntercomEmulator::Reply(int matchCode, EmuFrame reply, EmuAnswer answer, bool fixed, std::vector<Outgoing>& out)
{
    const bool udp = m_transport == Transport::Udp;
    ActiveFault* active = TakeFault(matchCode);
    // Copied because the erase below can remove the entry that active points into. After that,
    // active may only be compared with null.
    const EmuFault fault = active ? active->fault : EmuFault{};
    if (active && active->countLeft <= 0) {
        m_faults.erase(std::find_if(m_faults.begin(), m_faults.end(),
                                    [active](const ActiveFault& f) { return &f == active; }));
    }
    const bool faulty = active != nullptr;

    // Valid only because the caller has just recorded the request under the same lock.
    const EmuFrame& request = m_received.back().frame;
    const bool linkByte = reply.code == 219 && m_received.back().framed && !request.data.empty();
    const auto refuse = [&](bool nak, bool ctrl, bool auth) {
        reply.data.clear();
        // A refused link byte still says which byte it answers.
        if (auth && linkByte)
            reply.data = {request.data[0]};
        reply.nak = nak;
        reply.ctrl = ctrl;
        reply.auth = auth;
    };

    // The order decides what the request does. Nak, Ctrl and Auth faults come first and keep it
    // from taking effect, then fixed answers, then the login check, which lets only code 257
    // through. With the remaining fault kinds the request is carried out normally and only its
    // reply is spoilt.
    if (faulty && fault.kind == EmuFaultKind::Nak) {
        refuse(true, false, false);
    } else if (faulty && fault.kind == EmuFaultKind::Ctrl) {
        // Exclusive control is lost: the session ends and nothing held survives.
        m_exclusive = false;
        m_downloading = false;
        m_pending.clear();
        refuse(false, true, false);
    } else if (faulty && fault.kind == EmuFaultKind::Auth) {
        refuse(false, false, true);
    } else if (fixed) {
        reply.data = answer.data;
        reply.nak = answer.nak;
    } else if (m_authMode && reply.code != 257) {
        refuse(false, false, true);
    } else {
        answer = Answer(request, reply.code);
        if (!answer.reply)
            return;
        reply.data = std::move(answer.data);
        reply.nak = answer.nak;
    }
    if (faulty && fault.kind == EmuFaultKind::Truncated && reply.data.size() > fault.size)
        reply.data.resize(fault.size);
    if (faulty && fault.kind == EmuFaultKind::AuthAnswered)
        reply.auth = true;

    Outgoing item;
    item.to = m_peer;
    std::vector<Outgoing> now;
    // Nak, Ctrl and Auth only changed the reply's flags above.
    const bool onTheLine = faulty && fault.kind != EmuFaultKind::Nak && fault.kind != EmuFaultKind::Ctrl &&
                           fault.kind != EmuFaultKind::Auth;
    // Nak stands for "no line fault" here: it has no case of its own and falls to the default.
    // Truncated and AuthAnswered land there too, since their change to the reply is already made.
    switch (onTheLine ? fault.kind : EmuFaultKind::Nak) {
    // The request has already taken effect, so a client that repeats it makes it happen twice.
    // Replies held by an earlier Late fault stay held.
    case EmuFaultKind::Drop:
        return;
    case EmuFaultKind::BadChecksum:
        item.bytes = EmuEscapeBody(EmuFrameBody(reply, udp), 1);
        now.push_back(item);
        break;
    case EmuFaultKind::ShortFrame: {
        const auto body = EmuFrameBody(reply, udp);
        item.bytes = {kEmuStartByte, body[0], body[1], kEmuEndByte};
        now.push_back(item);
        break;
    }
    case EmuFaultKind::WrongNumber:
        // Numbers wrap within 11 bits, so 2047 is followed by 0.
        reply.number = uint16_t((reply.number + 1) & 0x7FF);
        item.bytes = EmuEncodeFrame(reply, udp);
        now.push_back(item);
        break;
    case EmuFaultKind::Duplicate:
        item.bytes = EmuEncodeFrame(reply, udp);
        now.push_back(item);
        now.push_back(item);
        break;
    case EmuFaultKind::GarbageBefore: {
        item.bytes = fault.garbage.empty() ? kDefaultGarbage : fault.garbage;
        const auto frame = EmuEncodeFrame(reply, udp);
        item.bytes.insert(item.bytes.end(), frame.begin(), frame.end());
        now.push_back(item);
        break;
    }
    case EmuFaultKind::Oversized: {
        const size_t size = fault.size ? fault.size : kDefaultOversize;
        // On UDP the fault's size less 8 becomes the data length: the default 8000 gives 7992 zero
        // bytes, and 8 or less gives none. On a stream the size is ignored and the data is one
        // byte over the limit.
        reply.data.assign(udp ? (size > 8 ? size - 8 : 0) : kEmuMaxData + 1, 0);
        item.bytes = EmuEscapeBody(EmuFrameBody(reply, udp));
        now.push_back(item);
        break;
    }
    case EmuFaultKind::Delay:
        item.bytes = EmuEncodeFrame(reply, udp);
        // A zero delay in the fault means the default from the options. Run works out its poll
        // timeout from this due time on its next round.
        item.due = std::chrono::steady_clock::now() + (fault.delay.count() ? fault.delay : m_options.faultDelay);
        m_delayed.push_back(item);
        return;
    case EmuFaultKind::Late:
        item.bytes = EmuEncodeFrame(reply, udp);
        for (auto& late : m_late)
            out.push_back(std::move(late));
        // Holds the reply back until a later request is answered. Anything held from before goes
        // out now, so at most one reply is kept.
        m_late.assign(1, item);
        return;
    default: // the reply as it is
        item.bytes = EmuEncodeFrame(reply, udp);
        now.push_back(item);
        break;
    }
    // A held reply goes out just ahead of the current one, so the client meets the answer to an
    // older request first.
    for (auto& late : m_late)
        out.push_back(std::move(late));
    m_late.clear();
    for (auto& copy : now)
        out.push_back(std::move(copy));
}

// ---------------------------------------------------------------- set-up

void IntercomEmulator::TakeResizes(bool on)
{
    std::lock_guard guard(m_lock);
    m_takeResizes = on;
}

// An empty name withdraws the announcement but leaves this mode on, so code 132 is still answered
// here and not from the store. The flag lives in the hello status, so SetHello or SetHelloStatus
// called afterwards overwrites it.
void IntercomEmulator::AnnounceFileRequest(const std::string& name, bool keepAnnouncing)
{
    std::lock_guard guard(m_lock);
    m_fileRequestMode = true;
    m_fileRequest = name;
    m_keepAnnouncing = keepAnnouncing;
    if (name.empty())
        m_hello.statusFlags &= uint16_t(~kEmuHelloFileRequest);
    else
        m_hello.statusFlags |= kEmuHelloFileRequest;
}

void IntercomEmulator::SetHello(const EmuHelloConfig& hello)
{
    std::lock_guard guard(m_lock);
    m_hello = hello;
}

EmuHelloConfig IntercomEmulator::Hello() const
{
    std::lock_guard guard(m_lock);
    return m_hello;
}

void IntercomEmulator::SetHelloStatus(uint16_t statusFlags)
{
    std::lock_guard guard(m_lock);
    m_hello.statusFlags = statusFlags;
}

void IntercomEmulator::SetHelloName(const std::string& name)
{
    std::lock_guard guard(m_lock);
    m_hello.name = name;
}

// Refuse affects only the opening of a link, so one already open goes on working. Standby changes
// the reply id of all UDP requests from then on.
void IntercomEmulator::SetUdpMode(EmuUdpMode mode)
{
    std::lock_guard guard(m_lock);
    m_udpMode = mode;
}

// With 2, the next two requests for exclusive control are refused and the third is granted. A
// request refused by a fault does not use up a denial.
void IntercomEmulator::DenyExclusiveControl(int times)
{
    std::lock_guard guard(m_lock);
    m_denials = times;
}

void IntercomEmulator::SetCommitOutcome(int busyReplies, uint8_t result)
{
    std::lock_guard guard(m_lock);
    // The busy count is copied when the commit arrives, so a change afterwards affects only the
    // next commit. The result is read at each query and changes at once.
    m_commitBusy = busyReplies;
    m_commitResult = result;
}

// Takes effect on the current connection at once, and through EndConnection on each later one.
// Passing true also logs out a client that is already logged in.
void IntercomEmulator::RequireLogin(bool required)
{
    std::lock_guard guard(m_lock);
    m_loginRequired = required;
    m_authMode = required;
}

void IntercomEmulator::AddUser(const EmuUser& user)
{
    std::lock_guard guard(m_lock);
    m_users.push_back(user);
}

void IntercomEmulator::AddFault(const EmuFault& fault)
{
    std::lock_guard guard(m_lock);
    // A count of zero or less adds nothing, so each listed fault has at least one hit left. When
    // several match the same code, the one added first is used first.
    if (fault.count > 0)
        m_faults.push_back({fault, fault.skip, fault.count});
}

void IntercomEmulator::ClearFaults()
{
    std::lock_guard guard(m_lock);
    // Replies that are already delayed or held back are not touched and still go out.
    m_faults.clear();
}

void IntercomEmulator::SetReply(int code, std::vector<uint8_t> request, std::vector<uint8_t> payload)
{
    std::lock_guard guard(m_lock);
    m_store.SetReply(code, std::move(request), std::move(payload));
}

void IntercomEmulator::SetReply(int code, std::vector<uint8_t> payload)
{
    std::lock_guard guard(m_lock);
    m_store.SetReply(code, std::move(payload));
}

void IntercomEmulator::SetHandler(int code, EmuHandler handler)
{
    std::lock_guard guard(m_lock);
    m_store.SetHandler(code, std::move(handler));
}

void IntercomEmulator::SetApplier(int code, EmuApplier applier)
{
    std::lock_guard guard(m_lock);
    m_store.SetApplier(code, std::move(applier));
}

// The function runs with the lock held, which keeps the thread from answering in the middle of a
// change. It must use only the store it is given, as the emulator's own methods would lock again.
void IntercomEmulator::WithStore(const std::function<void(EmuSetupStore&)>& fn)
{
    std::lock_guard guard(m_lock);
    fn(m_store);
}

// ---------------------------------------------------------------- observation

std::vector<EmuReceived> IntercomEmulator::Received() const
{
    std::lock_guard guard(m_lock);
    return m_received;
}

std::vector<EmuFrame> IntercomEmulator::ReceivedFrames(int code) const
{
    std::lock_guard guard(m_lock);
    std::vector<EmuFrame> frames;
    for (const auto& r : m_received) {
        if (r.framed && (code == kEmuAnyCode || r.frame.code == code))
            frames.push_back(r.frame);
    }
    return frames;
}

void IntercomEmulator::ClearReceived()
{
    std::lock_guard guard(m_lock);
    // Cannot disturb a request being answered, because recording it and building its reply happen
    // under one hold of the lock.
    m_received.clear();
}

std::vector<EmuWrite> IntercomEmulator::AppliedWrites() const
{
    std::lock_guard guard(m_lock);
    return m_store.Applied();
}

// Holds entries only while a download is open. A commit, a release, a lost session or a disconnect
// empties the list.
std::vector<EmuWrite> IntercomEmulator::PendingWrites() const
{
    std::lock_guard guard(m_lock);
    return m_pending;
}

EmuStats IntercomEmulator::Stats() const
{
    std::lock_guard guard(m_lock);
    return m_stats;
}

bool IntercomEmulator::InAuthMode() const
{
    std::lock_guard guard(m_lock);
    return m_authMode;
}

bool IntercomEmulator::HasExclusiveControl() const
{
    std::lock_guard guard(m_lock);
    return m_exclusive;
}

bool IntercomEmulator::DownloadOpen() const
{
    std::lock_guard guard(m_lock);
    return m_downloading;
}

uint16_t IntercomEmulator::LinkId() const
{
    std::lock_guard guard(m_lock);
    return m_linkId;
}

// Link ids are handed out only on UDP, so on a stream this tells nothing about hellos or logins.
bool IntercomEmulator::SessionOpen() const
{
    std::lock_guard guard(m_lock);
    return m_linkId != kNoLinkId;
}

// Counts everything since the last ClearReceived, not since the call: asked for 2 with one already
// recorded, it waits for one more. A frame is counted once handled, which can be before its reply
// has been sent.
bool IntercomEmulator::WaitForFrames(int code, size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] {
        size_t n = 0;
        for (const auto& r : m_received) {
            if (r.framed && (code == kEmuAnyCode || r.frame.code == code))
                ++n;
        }
        return n >= count;
    });
}

bool IntercomEmulator::WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard guard(m_lock);
            // Read before pred runs. If the thread changes something while pred is returning
            // false, the number no longer matches and the wait below ends at once instead of
            // missing the change.
            seen = m_generation;
        }
        if (pred())
            return true;
        std::unique_lock lock(m_lock);
        if (!m_changed.wait_until(lock, deadline, [&] { return m_generation != seen; })) {
            // pred takes the lock itself through the accessors it calls.
            lock.unlock();
            // One last check after the deadline, so even a zero timeout evaluates the condition.
            return pred();
        }
    }
}
