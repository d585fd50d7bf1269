/*
 * Drives a serial port through termios and poll, as the serial form of CComm. Open must come
 * first: it turns the port name into a device path and leaves the descriptor raw and non-blocking,
 * and the setters, reads and writes return LINK_STATE without it. SetBaudRate then fixes the line
 * format, and SetTimeouts stores the limits that ReadImpl and WriteImpl pass to PollFor. Those
 * waits also watch the cancel event, so another thread can end them early. An m_fd of -1 means
 * closed.
 */
#include "comm/SerialComm.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "comm/SerialPorts.h"

namespace {

// Only s is folded, and only ASCII letters, so the prefix must be given in upper case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// termios wants its own constants, not plain numbers. B0 stands for a rate that is not in the
// table, and SetBaudRate refuses it.
speed_t SpeedOf(int baud)
{
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    default: return B0;
    }
}

// 1 when the port is ready, 0 when the time ran out, kPollCancelled when the
// cancel event (if any, cancelFd >= 0) fired first, -1 on an error.
constexpr int kPollCancelled = 2;

int PollFor(int fd, short events, int timeoutMs, int cancelFd)
{
    pollfd p[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
    const nfds_t n = cancelFd >= 0 ? 2 : 1;
    for (;;) {
        const int r = ::poll(p, n, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r;
        // Looked at before the port, so a cancel wins when both are ready. Hang-up and error count
        // as ready below, which lets the following read or write report them.
        if (n == 2 && p[1].revents)
            return kPollCancelled;
        return (p[0].revents & (events | POLLHUP | POLLERR)) ? 1 : 0;
    }
}

// poll takes an int, and a negative one means wait without limit. 3000000000 becomes 2147483647
// instead of turning negative.
int ClampMs(uint64_t ms)
{
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : int(ms);
}

} // namespace

std::optional<std::string> SerialDevicePath(std::string_view portName)
{
    // COM numbers start at 1 and device numbers at 0, so "COM3" gives the prefix followed by 2.
    // "COM", "COM03" and "COM3x" are refused: the digits must fill the rest of the name and have
    // no leading zero.
    if (StartsWithNoCase(portName, "COM")) {
        const std::string_view digits = portName.substr(3);
        int n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
            digits[0] == '0' || n < 1 || n > kMaxComPortNumber)
            return std::nullopt;
        return std::string(kSerialDevicePrefix) + std::to_string(n - 1);
    }
    // A path from the settings opens nothing outside the device folder.
    if (portName.starts_with("/dev/") && portName.find("/../") == std::string_view::npos &&
        portName.find('\0') == std::string_view::npos)
        return std::string(portName);
    return std::nullopt;
}

std::optional<SerialTimeouts> SerialLinkTimeouts(int baud)
{
    if (baud <= 0)
        return std::nullopt;
    SerialTimeouts t;
    t.readConstant = baud == 9600 ? 2200 : 1100;
    t.writeConstant = t.readConstant;
    // Milliseconds per byte in whole numbers: 10 at 9600 baud, 5 at 19200, and 0 above 96000,
    // where only the constant limits a write.
    t.writeMultiplier = uint32_t(96000 / baud);
    return t;
}

CCommSerial::CCommSerial(MessageTarget* owner) : CComm(owner) {}

CCommSerial::~CCommSerial()
{
    ClosePort();
}

void CCommSerial::ClosePort()
{
    // The exclusive mark has to be lifted while the descriptor is still valid, so before close. A
    // second call does nothing.
    if (m_fd >= 0) {
        // Others may open the port again at once, even while another handle
        // (the intercom emulator's, a terminal program's) keeps it alive.
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
}

// On failure m_openError holds an errno value or one of the kNot constants. A call on an open port
// changes nothing. The speed is left as found until SetBaudRate.
int CCommSerial::Open(std::string_view portName)
{
    if (m_fd >= 0)
        return LINK_STATE;
    m_openError = 0;
    const auto path = SerialDevicePath(portName);
    if (!path) {
        m_openError = kNotAPortName;
        return LINK_OPEN;
    }
    // Non-blocking so that a device that waits for carrier cannot hang the open.
    const int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_openError = errno;
        return LINK_OPEN;
    }
    struct stat st {};
    termios tio {};
    // A character device alone is not enough: /dev/null is one but fails isatty. tcgetattr also
    // fills tio, the base for the changes below.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd) || ::tcgetattr(fd, &tio) != 0) {
        m_openError = kNotATerminal;
        ::close(fd);
        return LINK_OPEN;
    }
    // Exclusive use, as the port has always been opened; a device that does not
    // support it is still used.
    ::ioctl(fd, TIOCEXCL);
    ::cfmakeraw(&tio);
    // CLOCAL ignores the carrier line and CREAD turns the receiver on. With VMIN and VTIME at 0 a
    // read returns at once, so all waiting happens in PollFor.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        m_openError = errno;
        ::close(fd);
        return LINK_OPEN;
    }
    // Stored last, so a failure above leaves the object closed.
    m_fd = fd;
    return LINK_OK;
}

int CCommSerial::SetTimeouts(uint32_t interval, uint32_t readMultiplier, uint32_t readConstant,
                             uint32_t writeMultiplier, uint32_t writeConstant)
{
    if (m_fd < 0)
        return LINK_STATE;
    m_timeouts = {interval, readMultiplier, readConstant, writeMultiplier, writeConstant};
    return LINK_OK;
}

// Sets 8 data bits, no parity, one stop bit and no flow control.
int CCommSerial::SetBaudRate(int baud)
{
    if (m_fd < 0)
        return LINK_STATE;
    const speed_t speed = SpeedOf(baud);
    if (speed == B0) // also refuses a rate of 0, which would hang up the line
        return LINK_OPEN;
    termios tio {};
    if (::tcgetattr(m_fd, &tio) != 0)
        return LINK_OPEN;
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // The link carries binary data: with these flags on, bytes such as 0x11 and 0x13 would be
    // swallowed as flow control, or 0x0D changed to 0x0A.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return LINK_OPEN;
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return LINK_OPEN;
    // The modem lines: a pseudo-terminal or an adapter without them refuses
    // this, and the link works without.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
    m_baud = baud;
    return LINK_OK;
}

// On entry count is the buffer's capacity, on return the bytes stored, also after a timeout. The
// read constant applies to each byte anew, not to the whole read.
int CCommSerial::ReadImpl(uint8_t* buffer, size_t& count)
{
    const size_t capacity = count;
    count = 0;
    if (m_fd < 0)
        return LINK_STATE;
    for (;;) {
        // A full buffer is an error only without a terminator; with one set, the caller gets the
        // filled part as LINK_OK.
        if (count == capacity)
            return m_terminator == kNoTerminator ? LINK_BUFFER : LINK_OK;
        if (WaitsCancelled())
            return LINK_TIMEOUT;
        const int ready = PollFor(m_fd, POLLIN, ClampMs(m_timeouts.readConstant), CancelEvent());
        if (ready < 0)
            return LINK_IO;
        if (ready == kPollCancelled)
            return LINK_TIMEOUT;
        bool timedOut = ready == 0;
        if (!timedOut) {
            uint8_t b = 0;
            // One byte at a time, so whatever follows the terminator stays in the driver for the
            // next read.
            const ssize_t r = ::read(m_fd, &b, 1);
            if (r < 0) {
                if (errno != EAGAIN && errno != EINTR)
                    return LINK_IO;
                continue;
            }
            if (r == 0) {
                timedOut = true; // nothing came though the device said readable
            } else {
                buffer[count++] = b;
                if (m_terminator != kNoTerminator && b == uint8_t(m_terminator))
                    return LINK_OK;
                continue;
            }
        }
        // Without a terminator, silence marks the end of the data: 10 bytes and then a pause give
        // LINK_OK. With a terminator set the same 10 bytes give LINK_TIMEOUT.
        if (m_terminator == kNoTerminator && count > 0)
            return LINK_OK;
        return LINK_TIMEOUT;
    }
}

int CCommSerial::WriteImpl(const uint8_t* buffer, size_t length)
{
    if (m_fd < 0)
        return LINK_STATE;
    size_t done = 0;
    while (done < length) {
        const size_t left = length - done;
        // At 9600 baud, with the values of SerialLinkTimeouts, 100 bytes get 10 * 100 + 2200 =
        // 3200 ms. The budget is worked out anew for the rest after each stall, in 64 bits so that
        // the product cannot overflow.
        const uint64_t budget = uint64_t(m_timeouts.writeMultiplier) * left + m_timeouts.writeConstant;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budget);
        size_t wroteThisTurn = 0;
        while (done < length) {
            const auto now = std::chrono::steady_clock::now();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            if (ms < 0)
                break;
            // A cancelled write returns LINK_IO, while a cancelled read returns LINK_TIMEOUT.
            if (WaitsCancelled())
                return LINK_IO;
            const int ready = PollFor(m_fd, POLLOUT, ClampMs(uint64_t(ms)), CancelEvent());
            if (ready < 0 || ready == kPollCancelled)
                return LINK_IO;
            if (ready == 0)
                break;
            const ssize_t w = ::write(m_fd, buffer + done, length - done);
            if (w < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                return LINK_IO;
            }
            done += size_t(w);
            wroteThisTurn += size_t(w);
        }
        // A stalled write that moved some bytes goes on with the rest; one that
        // moved nothing has failed.
        if (done < length && wroteThisTurn == 0)
            return LINK_IO;
    }
    // The driver has accepted every byte; they may not have left the port yet. A length of 0 ends
    // here at once.
    return LINK_OK;
}
