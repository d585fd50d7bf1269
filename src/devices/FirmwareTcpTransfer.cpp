/*
 * Sends one firmware image over TCP to a list of cards, one after another, on a worker thread that
 * reports by posted messages. Start launches Run, which calls SendTarget for each target and ends
 * at the first failure. A card gets a 12-byte header, must accept it, takes the image in pieces
 * and must then confirm the save. Socket waits go through WaitFor, which also watches an eventfd
 * so that RequestStop can interrupt them. The image is held by pointer and must stay alive and
 * unchanged until the worker ends.
 */
#include "devices/FirmwareTcpTransfer.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "devices/CodeImage.h"
#include "devices/FirmwareStatus.h"
#include "platform/MessageTarget.h"

CFirmwareTcpTransfer::~CFirmwareTcpTransfer()
{
    // The stop has to precede the join: the waits have no timeout, so a silent card could hold the
    // destructor indefinitely.
    RequestStop();
    Join();
}

std::array<uint8_t, 12> CFirmwareTcpTransfer::BuildHeader(uint16_t signature, uint16_t position,
                                                          const std::array<uint8_t, 4>& alpha, uint32_t length)
{
    // High byte first whatever the host's byte order: length 0x00012345 goes out as 00 01 23 45.
    return {uint8_t(signature >> 8), uint8_t(signature), uint8_t(position >> 8), uint8_t(position),
            alpha[0],               alpha[1],           alpha[2],              alpha[3],
            uint8_t(length >> 24),  uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
}

bool CFirmwareTcpTransfer::Start(const CCodeImage& image, TcpFirmwareJob job, MessageTarget* window)
{
    // A joinable thread with m_idle set has at most its last message left to post, so the Join
    // below is brief.
    if (m_thread.joinable() && !m_idle.load())
        return false;
    Join();
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return false;
    m_image = &image;
    m_window = window;
    m_job = std::move(job);
    // Both flags are reset before the thread exists; a stop left from the previous run would end
    // the new one at once.
    m_stop = false;
    m_idle = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CFirmwareTcpTransfer::RequestStop()
{
    // The flag is set before the wake-up, so a woken worker finds it. Nothing reads the eventfd,
    // so it stays readable and later polls return at once too.
    m_stop = true;
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
    }
}

void CFirmwareTcpTransfer::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the thread has ended, because the worker polls this descriptor.
    if (m_wake >= 0) {
        close(m_wake);
        m_wake = -1;
    }
}

void CFirmwareTcpTransfer::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (m_window)
        m_window->Post(msg, wParam, lParam);
}

void CFirmwareTcpTransfer::CloseSocket()
{
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
}

void CFirmwareTcpTransfer::Run()
{
    bool lastSucceeded = false;
    for (const TcpFirmwareTarget& target : m_job.targets) {
        if (m_stop)
            break;
        lastSucceeded = SendTarget(target);
        if (!lastSucceeded)
            break;
    }
    CloseSocket();
    // A failed target has already posted its own code, so no further result follows. A stop during
    // a wait gives that failure code first, then kAborted.
    if (m_stop)
        Post(FirmwareStatus::kMsgStatus, 0, FirmwareStatus::kAborted);
    else if (lastSucceeded)
        Post(FirmwareStatus::kMsgStatus, 0, FirmwareStatus::kComplete);
    // Set before the last message, so that a window handling kWorkerEnded can call Start again
    // straight away.
    m_idle = true;
    Post(FirmwareStatus::kMsgStatus, 0, FirmwareStatus::kWorkerEnded);
}

bool CFirmwareTcpTransfer::SendTarget(const TcpFirmwareTarget& target)
{
    const uintptr_t number = uintptr_t(target.number);
    const auto fail = [&](uint32_t code) {
        Post(FirmwareStatus::kMsgStatus, number, intptr_t(code));
        return false;
    };
    Post(FirmwareStatus::kMsgStatus, number, FirmwareStatus::kContacting);
    if (!target.resolved)
        return fail(FirmwareStatus::kNotLumoDevice);
    const uint32_t length = m_image->GetLength();
    Post(FirmwareStatus::kMsgProgress, 0, intptr_t(length));

    CloseSocket();
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0)
        return fail(FirmwareStatus::kNoSocket);
    // A card without an address would be 0.0.0.0, which is this computer.
    if (target.address == 0)
        return fail(FirmwareStatus::kNoConnect);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_job.port);
    to.sin_addr.s_addr = htonl(target.address);
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS || !WaitFor(m_socket, POLLOUT))
            return fail(FirmwareStatus::kNoConnect);
        // A writable socket only means that the connection attempt is over; SO_ERROR tells whether
        // it succeeded.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return fail(FirmwareStatus::kNoConnect);
    }
    Post(FirmwareStatus::kMsgStatus, number, FirmwareStatus::kSendingImage);

    const auto header = BuildHeader(m_job.signature, target.position, m_job.alpha, length);
    if (!SendAll(m_socket, header.data(), header.size()))
        return fail(FirmwareStatus::kSendError);
    uint32_t word = 0;
    if (!ReceiveWord(m_socket, word))
        return fail(FirmwareStatus::kReceiveError);
    if (word != kAcceptWord)
        return fail(CardAnswerStatus(word));

    // Every byte of the image in order: data chunks and fill runs alike,
    // a long run in several pieces.
    const uint8_t* data = m_image->GetData();
    uint32_t offset = 0;
    while (offset < length) {
        // The loop condition keeps length - offset above 0, and the last piece is whatever
        // remains. The progress posted before each piece counts the bytes already handed to the
        // socket.
        const uint32_t piece = std::min<uint32_t>(uint32_t(kPieceSize), length - offset);
        Post(FirmwareStatus::kMsgProgress, offset, intptr_t(length));
        if (!SendAll(m_socket, data + offset, piece))
            return fail(FirmwareStatus::kSendError);
        offset += piece;
    }
    Post(FirmwareStatus::kMsgProgress, length, intptr_t(length));
    Post(FirmwareStatus::kMsgStatus, number, FirmwareStatus::kSaving);
    if (!ReceiveWord(m_socket, word))
        return fail(FirmwareStatus::kReceiveError);
    if (word != kSavedWord)
        return fail(CardAnswerStatus(word));
    return true;
}

bool CFirmwareTcpTransfer::WaitFor(int fd, short events)
{
    for (;;) {
        if (m_stop)
            return false;
        pollfd fds[2] = {{fd, events, 0}, {m_wake, POLLIN, 0}};
        const int n = poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (fds[1].revents != 0 || m_stop)
            return false;
        // Errors and hang-ups count as ready, so the caller's next socket call reports them
        // instead of this loop spinning.
        if (fds[0].revents & (events | POLLERR | POLLHUP))
            return true;
    }
}

bool CFirmwareTcpTransfer::SendAll(int fd, const uint8_t* data, size_t count)
{
    while (count > 0) {
        if (!WaitFor(fd, POLLOUT))
            return false;
        // MSG_NOSIGNAL turns a connection closed by the card into an error return instead of a
        // SIGPIPE that could end the process. send may take fewer bytes than asked, hence the
        // loop.
        const ssize_t n = send(fd, data, count, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return false;
        }
        data += n;
        count -= size_t(n);
    }
    return true;
}

bool CFirmwareTcpTransfer::ReceiveWord(int fd, uint32_t& word)
{
    uint8_t bytes[4];
    size_t got = 0;
    while (got < sizeof bytes) {
        if (!WaitFor(fd, POLLIN))
            return false;
        const ssize_t n = recv(fd, bytes + got, sizeof bytes - got, 0);
        // 0 means the card closed the connection; a word cut short counts as a failure and leaves
        // the caller's value untouched.
        if (n == 0)
            return false;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return false;
        }
        got += size_t(n);
    }
    // High byte first, as in the header: DE AD 00 06 becomes 0xDEAD0006, which is kInvalidCrc.
    word = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return true;
}
