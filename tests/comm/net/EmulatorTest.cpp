// The intercom emulator over a real pseudo-terminal and real UDP on
// 127.0.0.1, driven by a tiny client with a frame encoding of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "emulator/EmuSeededSetup.h"
#include "emulator/IntercomEmulator.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr auto kWait = 5000ms; // for replies that must come

// ------------------------------------------------ the client's own encoding

struct ClientMsg {
    // Present on the wire only in the UDP form. A frame read from the pseudo-terminal leaves the
    // default 0xFFFF here.
    uint16_t linkId = 0xFFFF;
    // Ten bits on the wire: the low eight travel in the first header byte, the upper two in the
    // second.
    int code = 0;
    // Eleven bits on the wire, 0 to 2047; Wire drops higher bits.
    int number = 0;
    bool nak = false, ctrl = false, auth = false;
    Bytes data;
};

// Bytes that may not stand unescaped inside a frame. D5 and DD mark its ends and DA is the escape
// itself; 9E, AD and 1A also act as single raw bytes outside frames, so an unescaped one would cut
// a frame in two.
bool Reserved(uint8_t b)
{
    static const Bytes reserved = {0x1A, 0x9E, 0xA5, 0xAD, 0xD5, 0xDA, 0xDD};
    return std::count(reserved.begin(), reserved.end(), b) != 0;
}

// Builds the frame in two passes: first the plain body with its checksum, then the escaped form
// between D5 and DD. Code 700 with number 1234, NAK and data 01 DD gives the body BC A4 D2 01 DD
// F0, and the DD in the data goes out as DA DD.
Bytes Wire(const ClientMsg& m, bool udp)
{
    Bytes body;
    if (udp)
        body = {uint8_t(m.linkId >> 8), uint8_t(m.linkId)};
    body.push_back(uint8_t(m.code));
    // Bit 7 is NAK, bit 6 CTRL, bits 5 and 4 the top of the code, bit 3 AUTH and bits 2 to 0 the
    // top of the number. For code 700 (0x2BC), number 1234 (0x4D2) and NAK this is 80 + 20 + 04 =
    // A4.
    body.push_back(uint8_t((m.nak ? 0x80 : 0) | (m.ctrl ? 0x40 : 0) | (m.code >> 8 & 3) << 4 | (m.auth ? 0x08 : 0) |
                           (m.number >> 8 & 7)));
    body.push_back(uint8_t(m.number));
    body.insert(body.end(), m.data.begin(), m.data.end());
    int sum = 0;
    for (uint8_t b : body)
        sum += b;
    // Makes the body add up to 0 modulo 256. It is taken before escaping, so the DA bytes added
    // below do not count, while the UDP link id does.
    body.push_back(uint8_t(-sum));
    Bytes out = {0xD5};
    // The checksum is part of this loop too: when it happens to be a reserved value it needs its
    // escape like any other body byte.
    for (uint8_t b : body) {
        if (Reserved(b))
            out.push_back(0xDA);
        out.push_back(b);
    }
    out.push_back(0xDD);
    return out;
}

// The outcomes are tested in the order length, then checksum, so a frame that fails both is
// reported as Short.
enum class Parsed { Ok, Short, Checksum };

// raw: noise, then D5 .. DD.
Parsed Unwire(const Bytes& raw, bool udp, ClientMsg& m)
{
    // Starting at the first D5 means that a DD in the noise before it is not mistaken for the end
    // of the frame.
    auto it = std::find(raw.begin(), raw.end(), 0xD5);
    Bytes body;
    for (++it; it != raw.end() && *it != 0xDD; ++it) {
        // The byte after a DA is taken as it stands, so an escaped DD lands in the body and does
        // not end the loop.
        if (*it == 0xDA)
            ++it;
        if (it != raw.end())
            body.push_back(*it);
    }
    // The three header bytes, with the two link id bytes before them in the UDP form. At least one
    // more byte, the checksum, must follow; a body of exactly head + 1 bytes is a message without
    // data.
    const size_t head = udp ? 5 : 3;
    if (body.size() < head + 1)
        return Parsed::Short;
    int sum = 0;
    for (uint8_t b : body)
        sum += b;
    if (sum % 256)
        return Parsed::Checksum;
    // Reached only after both checks, so a Short or Checksum result leaves the caller's message as
    // it was.
    m = ClientMsg{};
    if (udp)
        m.linkId = uint16_t(body[0] << 8 | body[1]);
    // Past the link id the two forms are the same, so one set of offsets serves both.
    const uint8_t* h = &body[udp ? 2 : 0];
    m.code = (h[1] >> 4 & 3) << 8 | h[0];
    m.number = (h[1] & 7) << 8 | h[2];
    m.nak = h[1] & 0x80;
    m.ctrl = h[1] & 0x40;
    m.auth = h[1] & 0x08;
    // Leaves out the checksum, the last body byte.
    m.data.assign(body.begin() + long(head), body.end() - 1);
    return Parsed::Ok;
}

// A frame that does not parse marks the test as failed but does not stop it; the caller then gets
// a default message with code 0 and no data.
ClientMsg Decoded(const Bytes& raw, bool udp)
{
    ClientMsg m;
    EXPECT_EQ(Unwire(raw, udp, m), Parsed::Ok);
    return m;
}

// The default link id suits pseudo-terminal requests, where it is not sent, and UDP requests made
// before an id has been handed out.
ClientMsg Request(int code, int number, Bytes data = {}, uint16_t linkId = 0xFFFF)
{
    ClientMsg m;
    m.code = code;
    m.number = number;
    m.data = std::move(data);
    m.linkId = linkId;
    return m;
}

// ------------------------------------------------ the client's two links

class PtyClient {
public:
    explicit PtyClient(const std::string& path)
    {
        // Non-blocking, because Next does its waiting in poll and must not hang in read. O_NOCTTY
        // keeps the terminal from becoming the controlling terminal of the test process.
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        if (m_fd >= 0 && tcgetattr(m_fd, &tio) == 0) {
            // Frames are binary. In the default mode the terminal could echo them, hold input back
            // until a line end, translate CR and LF, and act on control bytes such as 1A.
            cfmakeraw(&tio);
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~PtyClient()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    // A short write fails the test, but the assertion leaves only this function; the calling test
    // goes on.
    void Send(const Bytes& bytes) { ASSERT_EQ(write(m_fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // The next frame with whatever noise came before it; nullopt on time-out.
    std::optional<Bytes> Next(std::chrono::milliseconds timeout = kWait)
    {
        // One deadline for the whole call, so bytes trickling in do not extend the wait.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // The held bytes are scanned again from the start byte after each read. The escape
            // state is thus rebuilt each time, and a DA at the end of one read still covers the
            // first byte of the next.
            auto start = std::find(m_held.begin(), m_held.end(), 0xD5);
            bool escaped = false;
            for (auto it = start; it != m_held.end(); ++it) {
                if (it == start)
                    continue;
                if (escaped)
                    escaped = false;
                else if (*it == 0xDA)
                    escaped = true;
                else if (*it == 0xDD) {
                    // Cut from the beginning of the held bytes, not from D5, so that tests can
                    // look at the noise. Bytes after DD stay held: two replies arriving in one
                    // read come out of two calls.
                    Bytes frame(m_held.begin(), it + 1);
                    m_held.erase(m_held.begin(), it + 1);
                    return frame;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            // The time left is tested first because poll takes a negative time-out as an endless
            // wait.
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0)
                return std::nullopt;
            uint8_t buffer[8192];
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            // A read that gives nothing is not reported; the loop goes round until the deadline
            // ends it.
            if (n > 0)
                m_held.insert(m_held.end(), buffer, buffer + n);
        }
    }
    // Takes the next frame as the answer without matching code or number, so a test that cares
    // must compare them itself. An unread earlier reply would be returned here in place of the
    // right one. On time-out the test is marked failed and a default message comes back.
    ClientMsg Exchange(const ClientMsg& request)
    {
        Send(Wire(request, false));
        const auto raw = Next();
        if (!raw) {
            ADD_FAILURE() << "no reply to code " << request.code;
            return {};
        }
        return Decoded(*raw, false);
    }

private:
    int m_fd = -1;
    Bytes m_held;
};

class UdpClient {
public:
    // Bound to the loopback address with port 0, which lets the system pick a free port. The
    // emulator's address is kept in m_to and given with each send, as the socket is not connected.
    explicit UdpClient(uint16_t port)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(port);
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~UdpClient() { close(m_fd); }
    void Send(const ClientMsg& m)
    {
        const Bytes bytes = Wire(m, true);
        ASSERT_EQ(sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to),
                  ssize_t(bytes.size()));
    }
    // One datagram per call, returned whole with any garbage before its start byte; unlike the
    // pseudo-terminal client there is nothing to hold over between calls.
    std::optional<Bytes> Next(std::chrono::milliseconds timeout = kWait)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, int(timeout.count())) <= 0)
            return std::nullopt;
        // Larger than any UDP payload, so even the oversized reply of a fault arrives uncut.
        Bytes datagram(65536);
        const ssize_t n = recv(m_fd, datagram.data(), datagram.size(), 0);
        datagram.resize(size_t(std::max<ssize_t>(n, 0)));
        return datagram;
    }
    ClientMsg Exchange(const ClientMsg& request)
    {
        Send(request);
        const auto raw = Next();
        if (!raw) {
            ADD_FAILURE() << "no reply to code " << request.code;
            return {};
        }
        return Decoded(*raw, true);
    }

private:
    int m_fd = -1;
    sockaddr_in m_to{};
};

// Takes its first argument by value, so the caller's bytes stay unchanged.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A password field as the program sends it: text, a zero, filler, scrambled.
Bytes LoginBlock(const std::string& name, const std::string& password, const std::array<uint8_t, 4>& mask)
{
    // Layout: byte 0 is 1 for a login, the name starts at byte 1, the 24 scrambled password bytes
    // fill 26 to 49, and byte 50 stays zero. A name may have up to 25 characters; a longer one
    // would run into the password field.
    Bytes block(51, 0);
    block[0] = 1;
    std::copy(name.begin(), name.end(), block.begin() + 1);
    for (size_t k = 0; k < 24; ++k) {
        // With a six-character password, k = 6 gives the closing zero, sent as mask[2] itself, and
        // k = 7 gives the filler 0x47, sent XORed with mask[3]. A password of 24 characters or
        // more leaves no room for the zero.
        const uint8_t clear = k < password.size() ? uint8_t(password[k]) : k == password.size() ? 0 : uint8_t(0x40 + k);
        block[26 + k] = uint8_t(clear ^ mask[k % 4]);
    }
    return block;
}

// ------------------------------------------------ the codec

TEST(EmulatorFrame, WorkedExamplesBothWays)
{
    struct Case { const char* name; bool udp; EmuFrame frame; Bytes wire; };
    EmuFrame e46;
    e46.code = 46;
    e46.number = 5;
    EmuFrame e218;
    e218.code = 218;
    EmuFrame e700;
    e700.code = 700;
    e700.number = 1234;
    e700.nak = true;
    e700.data = {0x01, 0xDD};
    // The checksums by hand: 2E + 00 + 05 is 33, so CD follows. In the UDP case FF + FF + DA is
    // 0x2D8, so 28 follows, and the code byte DA, being the escape value itself, is doubled.
    const Case cases[] = {
        {"46 #5", false, e46, {0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD}},
        {"UDP 218", true, e218, {0xD5, 0xFF, 0xFF, 0xDA, 0xDA, 0x00, 0x00, 0x28, 0xDD}},
        {"700 #1234 NAK", false, e700, {0xD5, 0xBC, 0xA4, 0xD2, 0x01, 0xDA, 0xDD, 0xF0, 0xDD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EmuEncodeFrame(c.frame, c.udp), c.wire);
        EmuFrame decoded;
        ASSERT_EQ(EmuDecodeFrame(c.wire, c.udp, decoded), EmuDecodeResult::Ok);
        EXPECT_EQ(decoded, c.frame);
        // The test client's encoding agrees, so the two cannot share a mistake.
        ClientMsg m;
        // CTRL and AUTH are not copied because no case sets them.
        m.linkId = c.frame.linkId;
        m.code = c.frame.code;
        m.number = c.frame.number;
        m.nak = c.frame.nak;
        m.data = c.frame.data;
        EXPECT_EQ(Wire(m, c.udp), c.wire);
    }
}

TEST(EmulatorFrame, RefusesBadFramesAndLeavesTheMessageAlone)
{
    struct Case { const char* name; bool udp; Bytes wire; EmuDecodeResult result; };
    // Three zero header bytes and 2001 zero data bytes. Zero is not a reserved value, so escaping
    // does not add to the data.
    const Bytes big = EmuEscapeBody(Bytes(3 + 2001, 0));
    // Each case is built to fail for one reason. In the unescaping case DA + DA + 4C is 512, so
    // the checksum holds and only the length can refuse it. In the last case the DD follows a DA,
    // which makes it data and leaves the frame without an end.
    const Case cases[] = {
        {"checksum", false, {0xD5, 0x2E, 0x00, 0x05, 0xCE, 0xDD}, EmuDecodeResult::Checksum},
        {"four bytes", false, {0xD5, 0x01, 0x00, 0xDD}, EmuDecodeResult::Short},
        // Seven raw bytes, but only four after the escapes go.
        {"short after unescaping", true, {0xD5, 0xDA, 0xDA, 0xDA, 0xDA, 0x4C, 0xDD}, EmuDecodeResult::Short},
        {"2001 data bytes", false, big, EmuDecodeResult::TooLong},
        {"escaped end byte", false, {0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDA, 0xDD}, EmuDecodeResult::NotAFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmuFrame untouched;
        // A marker value, so that a decoder that cleared or partly filled the frame before
        // refusing it would be noticed.
        untouched.code = 77;
        EmuFrame frame = untouched;
        EXPECT_EQ(EmuDecodeFrame(c.wire, c.udp, frame), c.result);
        EXPECT_EQ(frame, untouched);
    }
}

TEST(EmulatorFrame, SplitterFindsRawBytesFramesAndNoise)
{
    EmuStreamSplitter splitter;
    // Noise, a poll, a frame whose data is an escaped DD, a disconnect, and a
    // frame cut off by a poll byte.
    const Bytes stream = {0x00, 0x41, 0x9E, 0xD5, 0x2E, 0x00, 0x05, 0xDA, 0xDD, 0xF0, 0xDD, 0x1A, 0xD5, 0x2E, 0xAD};
    std::vector<EmuStreamSplitter::Piece> pieces;
    // The splitter has to carry its state from one call to the next: inside a frame, after an
    // escape, or outside.
    for (uint8_t b : stream) { // one byte at a time, as a slow line gives them
        auto got = splitter.Feed(Bytes{b});
        pieces.insert(pieces.end(), got.begin(), got.end());
    }
    using P = EmuStreamSplitter::Piece;
    // Expected order: 00 and 41 as noise, the poll 9E, the frame, the disconnect 1A, the broken
    // piece begun by the second D5, and the poll AD.
    std::vector<P::Kind> kinds;
    for (const auto& p : pieces)
        kinds.push_back(p.kind);
    // Noise comes out byte by byte when fed byte by byte.
    EXPECT_EQ(kinds, (std::vector<P::Kind>{P::Noise, P::Noise, P::RawByte, P::Frame, P::RawByte, P::Broken, P::RawByte}));
    // Bytes 3 to 10 of the stream, escapes still in place. The DD at index 8 follows a DA and so
    // does not end the frame; the one at index 10 does.
    EXPECT_EQ(pieces[3].raw, Bytes(stream.begin() + 3, stream.begin() + 11));
    // The AD that cuts the second frame off is not lost with it; it still comes out as a poll.
    EXPECT_EQ(pieces[6].byte, 0xAD);
}

TEST(EmulatorHello, ShortAndVersionedForms)
{
    // Each multi-byte field gets two different bytes, so that swapped byte order shows up in the
    // checks below.
    EmuHelloConfig hello;
    hello.statusFlags = 0x0112; // the short form keeps the low byte
    hello.numPorts = 0x0123;
    hello.numFrames = 2;
    hello.numCardSlots = 34;
    const Bytes shortForm = EmuShortHello(hello);
    ASSERT_EQ(shortForm.size(), 27u);
    EXPECT_EQ(shortForm[0], 0x12);
    EXPECT_EQ(shortForm[5], 0x01);
    EXPECT_EQ(shortForm[6], 0x23);
    EXPECT_EQ(shortForm[14], 2);
    EXPECT_EQ(shortForm[15], 34);

    struct Case { uint16_t version; size_t size; };
    // Status and version words, then 44, 2, 2, 2, 8, 2, 4, 16, 4 and 4 bytes
    // of sections 1 to 10; from version 11 on more follows.
    const Case cases[] = {{1, 48}, {4, 54}, {5, 62}, {7, 68}, {8, 84}, {10, 92}, {11, 94}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        hello.configVersion = c.version;
        const Bytes versioned = EmuVersionedHello(hello);
        EXPECT_EQ(versioned.size(), c.size);
        EXPECT_EQ(versioned[0], 0x01);
        // The versioned form carries the whole status word 0x0112, high byte first, where the
        // short form had just 12.
        EXPECT_EQ(versioned[1], 0x12);
        EXPECT_EQ(versioned[3], c.version);
        EXPECT_EQ(versioned[4], 0x01); // ports
        EXPECT_EQ(versioned[5], 0x23);
    }
}

// ------------------------------------------------ over a pseudo-terminal

class EmulatorPty : public ::testing::Test {
protected:
    // The emulator has to start first, since the path the client opens is known only afterwards;
    // that is also why the client is an optional. A failed assertion here keeps the test body from
    // running.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(emu.StartPty(&error)) << error;
        client.emplace(emu.SlavePath());
        ASSERT_TRUE(client->ok());
    }
    // Sends the bare byte without a frame around it and returns the framed hello that answers it.
    // The byte picks the form: 9E brings code 1, AD brings code 171.
    ClientMsg Poll(uint8_t byte)
    {
        client->Send({byte});
        const auto raw = client->Next();
        if (!raw) {
            ADD_FAILURE() << "no hello";
            return {};
        }
        return Decoded(*raw, false);
    }

    // Called while the emu member is being initialised, so it must not use other members. Tests
    // call it again to get the same mask for their login blocks.
    EmuOptions options() const
    {
        EmuOptions o;
        o.passwordMask = {0x5A, 0x13, 0xC4, 0x7E};
        return o;
    }
    IntercomEmulator emu{options()};
    // Declared after the emulator and therefore destroyed first, which closes the client's end
    // while the emulator still exists.
    std::optional<PtyClient> client;
};

TEST_F(EmulatorPty, AnswersPollsWithTheHelloOfTheirByte)
{
    emu.SetHelloStatus(kEmuHelloExtended | kEmuHelloCapabilities);
    const ClientMsg hello = Poll(0x9E);
    EXPECT_EQ(hello.code, 1);
    EXPECT_EQ(hello.number, 0);
    ASSERT_EQ(hello.data.size(), 27u);
    EXPECT_EQ(hello.data[0], 0x14);
    EXPECT_EQ(hello.data, EmuShortHello(emu.Hello()));

    // The name fills the last four bytes of the version 10 hello; an empty name is sent as four
    // spaces.
    struct Case { const char* name; std::string name4; Bytes wireName; };
    const Case names[] = {{"empty", "", {' ', ' ', ' ', ' '}}, {"LOCL", "LOCL", {'L', 'O', 'C', 'L'}},
                          {"profile", "MAIN", {'M', 'A', 'I', 'N'}}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        emu.SetHelloName(c.name4);
        const ClientMsg extended = Poll(0xAD);
        EXPECT_EQ(extended.code, 171);
        EXPECT_EQ(extended.number, 0);
        ASSERT_EQ(extended.data.size(), 92u); // version 10: sections 1 to 10
        EXPECT_EQ(extended.data[3], 10);
        EXPECT_EQ(Bytes(extended.data.end() - 4, extended.data.end()), c.wireName);
    }
    // One short hello for the 9E and one extended hello for each of the three names.
    EXPECT_EQ(emu.Stats().hellos, 4);
}

TEST_F(EmulatorPty, ReadsEchoCodeAndNumberAndSkipNoise)
{
    // The reply is stored under the code together with the request data, so a read of 00 06 02
    // does not find what was stored for 00 05 02.
    emu.SetReply(9, {0x00, 0x05, 0x02}, {'A', 'B', 'C', 'D'});
    struct Case { const char* name; ClientMsg request; bool nak; Bytes data; };
    // 2047 is the largest number eleven bits hold, which checks that the upper three bits are
    // echoed too.
    const Case cases[] = {
        {"capabilities default", Request(93, 7), false, Bytes(13, 0)},
        {"stored alphas", Request(9, 2047, {0x00, 0x05, 0x02}), false, {'A', 'B', 'C', 'D'}},
        {"other alphas", Request(9, 8, {0x00, 0x06, 0x02}), false, {}},
        {"unsupported read is not refused", Request(131, 9, {0, 0}), false, {}},
        {"machine version of no machine", Request(38, 10, {0, 3}), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three noise bytes go before each request. A5 needs an escape inside a frame, yet between
        // frames it counts as noise like the other two, hence 3 * 5 below.
        client->Send(Concat({0x00, 0x41, 0xA5}, Wire(c.request, false)));
        const auto raw = client->Next();
        ASSERT_TRUE(raw);
        const ClientMsg reply = Decoded(*raw, false);
        EXPECT_EQ(reply.code, c.request.code);
        EXPECT_EQ(reply.number, c.request.number);
        EXPECT_EQ(reply.nak, c.nak);
        EXPECT_EQ(reply.data, c.data);
    }
    EXPECT_EQ(emu.Stats().noiseBytes, 3 * 5);
    EXPECT_EQ(emu.ReceivedFrames().size(), 5u);

    // A frame with a bad checksum is dropped without an answer; the next one is served.
    Bytes bad = Wire(Request(93, 11), false);
    // The byte before the closing DD is the checksum: 5D + 0B is 68, so it is 98 and becomes 99.
    // Neither value is reserved, so no escape gets in the way.
    bad[bad.size() - 2] ^= 0x01;
    client->Send(bad);
    // The dropped request is shown by the number: an answer to 11 would have been read first and
    // would fail this check.
    EXPECT_EQ(client->Exchange(Request(93, 12)).number, 12);
    EXPECT_EQ(emu.Stats().checksumErrors, 1);
}

TEST_F(EmulatorPty, BulkSessionHoldsWritesUntilCommit)
{
    // The next request for exclusive control is refused once, which is why code 46 appears twice
    // in the steps.
    emu.DenyExclusiveControl(1);
    // The outcome read, code 56, answers 3 twice and then 1, as checked after the commit.
    emu.SetCommitOutcome(2, 1);
    const Bytes alpha = {0x00, 0x01, 0x00, 'M', 'I', 'C', '1'};
    const Bytes ifb = {0x00, 0x00, 0x03, 0x00, 0x04, 0xFF, 0xFF};
    struct Step { const char* name; ClientMsg request; bool nak; Bytes data; };
    // The order matters: 46 takes exclusive control, 4 opens the download and is refused without
    // that control, and the writes after it are acknowledged but only held.
    const Step steps[] = {
        {"download without control", Request(4, 1), true, {}},
        {"control denied", Request(46, 2), true, {}},
        {"control granted", Request(46, 3), false, {}},
        {"download", Request(4, 4), false, {}},
        {"alpha write", Request(10, 5, alpha), false, {}},
        {"IFB write", Request(14, 6, ifb), false, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const ClientMsg reply = client->Exchange(s.request);
        EXPECT_EQ(reply.code, s.request.code);
        EXPECT_EQ(reply.number, s.request.number);
        EXPECT_EQ(reply.nak, s.nak);
        EXPECT_EQ(reply.data, s.data);
    }
    // Held in the order they were sent; the commit below must keep that order.
    const std::vector<EmuWrite> both = {{10, alpha}, {14, ifb}};
    EXPECT_EQ(emu.PendingWrites(), both);
    EXPECT_TRUE(emu.AppliedWrites().empty());

    // Code 3 commits: the held writes move to the applied ones.
    EXPECT_FALSE(client->Exchange(Request(3, 7)).nak);
    EXPECT_EQ(emu.AppliedWrites(), both);
    EXPECT_EQ(client->Exchange(Request(56, 8)).data, Bytes{3});
    EXPECT_EQ(client->Exchange(Request(56, 9)).data, Bytes{3});
    EXPECT_EQ(client->Exchange(Request(56, 10)).data, Bytes{1});
    // Code 47 gives exclusive control back.
    EXPECT_FALSE(client->Exchange(Request(47, 11)).nak);
    EXPECT_FALSE(emu.HasExclusiveControl());

    // Released before the commit: the held write is dropped.
    client->Exchange(Request(46, 12));
    client->Exchange(Request(4, 13));
    client->Exchange(Request(10, 14, alpha));
    client->Exchange(Request(47, 15));
    // Still the two writes of the first session, so the alpha write numbered 14 had no effect.
    EXPECT_EQ(emu.AppliedWrites(), both);
    EXPECT_TRUE(client->Exchange(Request(3, 16)).nak); // nothing to commit

    // Outside a session a write takes effect at once.
    client->Exchange(Request(14, 17, ifb));
    // The two committed writes and this one, applied without 46, 4 or 3.
    EXPECT_EQ(emu.AppliedWrites().size(), 3u);

    // A lost exclusive control (CTRL) ends the session and drops what was held.
    client->Exchange(Request(46, 18));
    client->Exchange(Request(4, 19));
    client->Exchange(Request(10, 20, alpha));
    // Set only after write 20 has been answered, so the fault hits the reply to write 21 and there
    // is already a held write to lose.
    emu.AddFault(EmuFault(EmuFaultKind::Ctrl, 10));
    const ClientMsg lost = client->Exchange(Request(10, 21, alpha));
    EXPECT_TRUE(lost.ctrl);
    EXPECT_FALSE(emu.HasExclusiveControl());
    EXPECT_TRUE(emu.PendingWrites().empty());
}

TEST_F(EmulatorPty, AnswersEverythingWithAuthUntilAValidLogin)
{
    emu.RequireLogin(true);
    emu.AddUser({"operator", "s3cret", true, false});
    // The login blocks must be scrambled with the mask the emulator was built with, or even the
    // right password would be refused.
    const auto mask = options().passwordMask;

    const ClientMsg poll = Poll(0x9E);
    EXPECT_TRUE(poll.auth);
    EXPECT_EQ(poll.code, 1);
    // The poll is still answered under its own code, but with AUTH set and no hello in the data.
    EXPECT_TRUE(poll.data.empty());
    EXPECT_TRUE(client->Exchange(Request(93, 1)).auth);
    EXPECT_TRUE(client->Exchange(Request(10, 2, {0, 0, 0, 'X', 'X', 'X', 'X'})).auth);
    EXPECT_TRUE(emu.AppliedWrites().empty());

    // The data of code 257 starts with 0 for a check and 1 for a login. The answer 0 0 0 therefore
    // depends on the question: after a login attempt it means refused, after a check it means that
    // no login is needed any more.
    EXPECT_EQ(client->Exchange(Request(257, 3, {0})).data, (Bytes{1, 0, 0})); // check: not logged in
    // A password one character short and a name differing only in case are both refused, and
    // neither attempt ends the login mode.
    EXPECT_EQ(client->Exchange(Request(257, 4, LoginBlock("operator", "s3cre", mask))).data, (Bytes{0, 0, 0}));
    EXPECT_EQ(client->Exchange(Request(257, 5, LoginBlock("Operator", "s3cret", mask))).data, (Bytes{0, 0, 0}));
    EXPECT_TRUE(emu.InAuthMode());
    EXPECT_EQ(client->Exchange(Request(257, 6, LoginBlock("operator", "s3cret", mask))).data, (Bytes{1, 1, 0}));
    EXPECT_FALSE(emu.InAuthMode());
    EXPECT_EQ(Poll(0x9E).data.size(), 27u);
    EXPECT_EQ(client->Exchange(Request(257, 7, {0})).data, (Bytes{0, 0, 0}));

    // A new connection has to log in again.
    client->Send({0x1A});
    // The disconnect byte brings no reply to wait for, so the counter shows that it has been
    // handled.
    ASSERT_TRUE(emu.WaitUntil([&] { return emu.Stats().disconnects == 1; }, kWait));
    EXPECT_TRUE(Poll(0x9E).auth);
}

// A wait whose condition never holds answers false at its time-out, its
// condition reading the emulator as the callers' conditions do.
TEST_F(EmulatorPty, AWaitThatTimesOutAnswersFalse)
{
    // An answered poll first shows that the emulator is serving; no frame of code 93 is sent in
    // this test, so the condition below cannot come true.
    EXPECT_EQ(Poll(0x9E).code, 1);
    EXPECT_FALSE(emu.WaitUntil([&] { return !emu.ReceivedFrames(93).empty(); }, 20ms));
}

TEST_F(EmulatorPty, FaultsHitTheHelloOfARawPoll)
{
    // Each fault is used up by one reply, in the order added: the first hello gets the garbage,
    // the second is oversized and the third is normal.
    emu.AddFault(EmuFault(EmuFaultKind::GarbageBefore, kEmuRawByteCode));
    emu.AddFault(EmuFault(EmuFaultKind::Oversized, kEmuRawByteCode));
    client->Send({0x9E});
    auto raw = client->Next();
    ASSERT_TRUE(raw);
    // The default garbage contains a DD. It comes before the start byte, so neither Next nor
    // Unwire may take it for the end of the frame.
    EXPECT_EQ(Bytes(raw->begin(), raw->begin() + 5), (Bytes{0x00, 0x41, 0xDD, 0x17, 0xD5}));
    EXPECT_EQ(Decoded(*raw, false).data.size(), 27u);
    client->Send({0x9E});
    raw = client->Next();
    ASSERT_TRUE(raw);
    EXPECT_EQ(Decoded(*raw, false).data.size(), 2001u); // more than a message holds
    EXPECT_EQ(Poll(0x9E).data.size(), 27u);
}

TEST_F(EmulatorPty, AnAppliedWriteChangesWhatIsRead)
{
    // An applier keeps the intercom's copy: the alpha write sets what the
    // alpha read of the same item answers.
    emu.SetApplier(10, [](EmuSetupStore& store, const EmuWrite& write) {
        // The first three data bytes of the write are the key of the read, the rest its answer: 00
        // 07 01 T X 0 1 makes the read of 00 07 01 answer TX01.
        store.SetReply(9, Bytes(write.data.begin(), write.data.begin() + 3),
                       Bytes(write.data.begin() + 3, write.data.end()));
    });
    // Read once before the write, so that the later answer can only come from the applier.
    EXPECT_TRUE(client->Exchange(Request(9, 1, {0, 7, 1})).data.empty());
    client->Exchange(Request(10, 2, {0, 7, 1, 'T', 'X', '0', '1'}));
    EXPECT_EQ(client->Exchange(Request(9, 3, {0, 7, 1})).data, (Bytes{'T', 'X', '0', '1'}));
}

// Crosspoint writes change the forces and inhibits the intercom holds: 30
// names an output and gives the forced and inhibited bits of its changed
// inputs in input order, 32 names an input and gives full bit sets over
// the outputs. The counter read answers the counters of each matrix asked.
TEST_F(EmulatorPty, HoldsCrosspointWritesAndAnswersAlphaCounters)
{
    using State = EmuCrosspoints::State;
    // Copies the map out of the store, so the comparisons run outside the callback.
    const auto held = [this] {
        std::map<std::pair<int, int>, State> states;
        emu.WithStore([&](EmuSetupStore& store) { states = store.Crosspoints().Held(); });
        return states;
    };
    // Output 5: inputs 1 and 7 changed, 1 forced, 7 inhibited.
    client->Exchange(Request(30, 1, {0x00, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x41, 0x00, 0x01, 0x02}));
    // In the request, 00 04 is output 5 counted from zero and 00 0C covers 12 inputs. The changed
    // set 41 00 has bits 0 and 6, inputs 1 and 7. The next two bytes have one bit per changed
    // input: 01 forces the first of them, input 1, and 02 inhibits the second, input 7.
    EXPECT_EQ(held(), (std::map<std::pair<int, int>, State>{{{5, 1}, State::kForced}, {{5, 7}, State::kInhibited}}));
    // Input 5: outputs 3 and 10 changed, 3 forced, 10 inhibited; output 5's
    // own crosspoint from input 1 is released by a later 30.
    client->Exchange(Request(32, 2, {0x00, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x02, 0x04, 0x00, 0x00, 0x02}));
    // Input 1 is marked as changed but neither forced nor inhibited, which releases it. Input 7 is
    // not marked and keeps its state.
    client->Exchange(Request(30, 3, {0x00, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x00, 0x00}));
    // Cut short: taken (recorded) but changes nothing.
    client->Exchange(Request(30, 4, {0x00, 0x08, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x01}));
    // A released crosspoint stays in the map as kFree and is not removed. For output 9 nothing
    // appears, since its write lacked the byte of inhibited bits.
    EXPECT_EQ(held(), (std::map<std::pair<int, int>, State>{{{3, 5}, State::kForced},
                                                            {{5, 1}, State::kFree},
                                                            {{5, 7}, State::kInhibited},
                                                            {{10, 5}, State::kInhibited}}));
    EXPECT_EQ(emu.AppliedWrites().size(), 4u);
    // The seeded forces read answers what the writes left over its own
    // states: output 5, inputs 1 to 8 (the seed forces input 7 and inhibits
    // input 3).
    EmuSeedMoreKinds(emu);
    // The first byte holds the forced inputs, the second the inhibited ones. Input 1 was released
    // and the written inhibit of input 7 wins over the seeded force, so nothing is forced; bit 2
    // for input 3 and bit 6 for input 7 make 44.
    EXPECT_EQ(client->Exchange(Request(29, 7, {0x00, 0x04, 0x00, 0x00, 0x00, 0x08})).data, (Bytes{0x00, 0x44}));

    emu.WithStore([](EmuSetupStore& store) {
        // The arguments are alpha set, matrix, kind and value. Set 1 gets a value of its own,
        // which would show up below if the sets were mixed.
        store.AlphaCounters().Set(2, 0, 0, 0x1234);
        store.AlphaCounters().Set(2, 1, 14, 0x0102);
        store.AlphaCounters().Set(1, 0, 0, 0x7777); // another alpha set
    });
    const Bytes counters = client->Exchange(Request(209, 5, {2, 0x00, 0x00, 0x00, 0x02})).data;
    // One byte for the number of kinds, then 2 matrices of 15 two-byte counters: 61 bytes.
    ASSERT_EQ(counters.size(), 1u + 2u * 15u * 2u);
    EXPECT_EQ(counters[0], 15) << "kinds per matrix";
    // Kind 0 as set, high byte first, then kind 1, which was not set and reads as zero.
    EXPECT_EQ(Bytes(counters.begin() + 1, counters.begin() + 5), (Bytes{0x12, 0x34, 0x00, 0x00}));
    EXPECT_EQ(Bytes(counters.end() - 2, counters.end()), (Bytes{0x01, 0x02})) << "matrix 1, kind 14";
    EXPECT_TRUE(client->Exchange(Request(209, 6, {2, 0x00})).data.empty()) << "a request cut short";
}

TEST(EmulatorStream, ServesAnInProcessByteStream)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    {
        // The inner scope destroys the emulator before the test closes the two descriptors it was
        // working with.
        IntercomEmulator emu;
        ASSERT_TRUE(emu.StartStreamFd(pair[0]));
        const uint8_t poll = 0xAD;
        ASSERT_EQ(write(pair[1], &poll, 1), 1);
        Bytes got;
        // A stream may deliver the hello in pieces, so reads are gathered until the last byte is
        // DD.
        while (got.size() < 2 || got.back() != 0xDD) {
            pollfd p{pair[1], POLLIN, 0};
            // The scope operator is needed because the local byte named poll hides the function.
            ASSERT_GT(::poll(&p, 1, int(kWait.count())), 0);
            uint8_t buffer[512];
            const ssize_t n = read(pair[1], buffer, sizeof buffer);
            ASSERT_GT(n, 0);
            got.insert(got.end(), buffer, buffer + n);
        }
        EXPECT_EQ(Decoded(got, false).code, 171);
    }
    close(pair[0]);
    close(pair[1]);
}

// ------------------------------------------------ over UDP

class EmulatorUdp : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // Port 0 asks for a free port, so parallel runs do not collide; the client learns the real
        // one from Port().
        ASSERT_TRUE(emu.StartUdp(0, &error)) << error;
        ASSERT_NE(emu.Port(), 0);
        client.emplace(emu.Port());
    }
    // Asks for a link id with code 218. The id comes back in the frame's link id field, not in the
    // data, and the caller judges it: a usable id, 0xFFFE from a standby controller or 0xFFFF for
    // a refusal.
    uint16_t Connect()
    {
        const ClientMsg reply = client->Exchange(Request(218, 1));
        EXPECT_EQ(reply.code, 218);
        EXPECT_TRUE(reply.data.empty());
        return reply.linkId;
    }
    IntercomEmulator emu;
    std::optional<UdpClient> client;
};

TEST_F(EmulatorUdp, LinkIdSessionFromRequestToDisconnect)
{
    // Nothing but 218 is served before a link id has been handed out.
    ClientMsg stale = client->Exchange(Request(219, 0, {0x9E}));
    EXPECT_TRUE(stale.nak);
    EXPECT_EQ(stale.linkId, 0xFFFF);

    const uint16_t id = Connect();
    // 0xFFFE and 0xFFFF have meanings of their own and may not be handed out as session ids.
    EXPECT_LT(id, 0xFFFE);
    EXPECT_EQ(emu.LinkId(), id);

    // Over UDP the raw poll byte travels as the data of a code 219 frame, and the answer repeats
    // it before the hello.
    ClientMsg hello = client->Exchange(Request(219, 2, {0x9E}, id));
    EXPECT_EQ(hello.code, 219);
    EXPECT_EQ(hello.number, 2);
    EXPECT_EQ(hello.linkId, id);
    EXPECT_EQ(hello.data, Concat({0x9E}, EmuShortHello(emu.Hello())));
    hello = client->Exchange(Request(219, 0, {0xAD}, id)); // a poll on the period: number 0
    EXPECT_EQ(hello.number, 0);
    EXPECT_EQ(hello.data, Concat({0xAD}, EmuVersionedHello(emu.Hello())));

    // As id is below 0xFFFE, id + 1 cannot wrap and is not 0xFFFF, so this is a wrong id and not a
    // missing one. The refusal keeps code and number but carries 0xFFFF as its link id.
    stale = client->Exchange(Request(93, 3, {}, uint16_t(id + 1)));
    EXPECT_TRUE(stale.nak);
    EXPECT_EQ(stale.code, 93);
    EXPECT_EQ(stale.number, 3);
    EXPECT_EQ(stale.linkId, 0xFFFF);

    // Disconnect gets no answer and ends the session: the old id is stale.
    client->Send(Request(219, 4, {0x1A}, id));
    stale = client->Exchange(Request(219, 5, {0x9E}, id));
    // Number 5 proves that the disconnect, number 4, got no answer; such an answer would have been
    // read first.
    EXPECT_EQ(stale.number, 5);
    EXPECT_TRUE(stale.nak);
    EXPECT_FALSE(emu.SessionOpen());
    EXPECT_EQ(emu.Stats().disconnects, 1);
    // The poll before the connect, the request with id + 1 and the poll after the disconnect.
    EXPECT_EQ(emu.Stats().staleLinkIds, 3);

    const uint16_t next = Connect();
    EXPECT_NE(next, id);
    EXPECT_FALSE(client->Exchange(Request(93, 6, {}, next)).nak);
}

TEST_F(EmulatorUdp, StandbyAndRefusingControllers)
{
    emu.SetUdpMode(EmuUdpMode::Standby);
    emu.SetReply(220, Bytes(43, 0x11));
    EXPECT_EQ(Connect(), 0xFFFE);
    // Sent with the default link id. The standby controller still answers this read, and marks its
    // reply with 0xFFFE.
    const ClientMsg settings = client->Exchange(Request(220, 2));
    EXPECT_EQ(settings.linkId, 0xFFFE);
    EXPECT_EQ(settings.data, Bytes(43, 0x11));
    emu.SetUdpMode(EmuUdpMode::Refuse);
    EXPECT_EQ(Connect(), 0xFFFF);
    EXPECT_FALSE(emu.SessionOpen());
}

TEST_F(EmulatorUdp, FaultsOnTheRepliesOfOneCode)
{
    const uint16_t id = Connect();
    struct Case {
        const char* name;
        EmuFault fault;
        // Zero for a dropped reply, two for a duplicated one.
        size_t datagrams; // before the poll's reply
        std::function<void(const std::vector<Bytes>&)> check;
    };
    // Returns a copy of the first datagram; at() throws if there is none.
    const auto one = [](const std::vector<Bytes>& got) { return got.at(0); };
    const Case cases[] = {
        {"drop", EmuFault(EmuFaultKind::Drop, 93), 0, [](auto&) {}},
        {"bad checksum", EmuFault(EmuFaultKind::BadChecksum, 93), 1,
         [&](auto& got) { ClientMsg m; EXPECT_EQ(Unwire(one(got), true, m), Parsed::Checksum); }},
        {"short frame", EmuFault(EmuFaultKind::ShortFrame, 93), 1,
         [&](auto& got) {
             EXPECT_EQ(one(got).size(), 4u);
             ClientMsg m;
             EXPECT_EQ(Unwire(one(got), true, m), Parsed::Short);
         }},
        {"wrong number", EmuFault(EmuFaultKind::WrongNumber, 93), 1,
         [&](auto& got) { EXPECT_EQ(Decoded(one(got), true).number, 101); }},
        {"duplicate", EmuFault(EmuFaultKind::Duplicate, 93), 2,
         [&](auto& got) {
             EXPECT_EQ(got.at(0), got.at(1));
             EXPECT_EQ(Decoded(got.at(1), true).number, 100);
         }},
        {"nak", EmuFault(EmuFaultKind::Nak, 93), 1,
         [&](auto& got) {
             const ClientMsg m = Decoded(one(got), true);
             EXPECT_TRUE(m.nak);
             EXPECT_TRUE(m.data.empty());
         }},
        {"auth", EmuFault(EmuFaultKind::Auth, 93), 1,
         [&](auto& got) { EXPECT_TRUE(Decoded(one(got), true).auth); }},
        {"auth on the answer", EmuFault(EmuFaultKind::AuthAnswered, 93), 1,
         [&](auto& got) {
             const ClientMsg m = Decoded(one(got), true);
             EXPECT_TRUE(m.auth);
             EXPECT_EQ(m.data.size(), 13u);
         }},
        {"garbage before the start byte", EmuFault(EmuFaultKind::GarbageBefore, 93).Garbage({0x01, 0x02}),
         1,
         [&](auto& got) {
             EXPECT_EQ(one(got).at(0), 0x01);
             EXPECT_EQ(one(got).at(2), 0xD5);
             EXPECT_EQ(Decoded(one(got), true).data.size(), 13u);
         }},
        {"oversized datagram", EmuFault(EmuFaultKind::Oversized, 93), 1,
         [&](auto& got) { EXPECT_GT(one(got).size(), 7192u); }},
        {"not for this code", EmuFault(EmuFaultKind::Drop, 98), 1,
         [&](auto& got) { EXPECT_EQ(Decoded(one(got), true).data.size(), 13u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault that did not match, as in the last case, would otherwise stay armed for whatever
        // follows.
        emu.ClearFaults();
        emu.AddFault(c.fault);
        client->Send(Request(93, 100, {}, id));
        // The poll serves as an end marker. Without it a dropped reply could only be noticed by
        // waiting for a time-out, and a duplicate might be left for the next case.
        client->Send(Request(219, 102, {0x9E}, id));
        // Replies come in request order, so whatever precedes the poll's
        // hello belongs to the faulty request.
        std::vector<Bytes> got;
        for (;;) {
            auto raw = client->Next();
            ASSERT_TRUE(raw);
            ClientMsg m;
            // Damaged replies do not parse as Ok and so are collected; the code is looked at only
            // when m has been filled.
            if (Unwire(*raw, true, m) == Parsed::Ok && m.code == 219)
                break;
            got.push_back(*raw);
        }
        // Checked before the case's own check runs, so the datagrams it looks at are there.
        ASSERT_EQ(got.size(), c.datagrams);
        c.check(got);
    }
}

TEST_F(EmulatorUdp, LateAndDelayedReplies)
{
    const uint16_t id = Connect();
    // Late: held back until the next reply goes out, then sent just before it.
    emu.AddFault(EmuFault(EmuFaultKind::Late, 93));
    client->Send(Request(93, 10, {}, id));
    // The request must have arrived before the silence is measured, or the short wait below would
    // prove nothing.
    ASSERT_TRUE(emu.WaitForFrames(93, 1, kWait));
    EXPECT_FALSE(client->Next(200ms)); // it never comes on its own
    client->Send(Request(98, 11, {}, id));
    EXPECT_EQ(Decoded(*client->Next(), true).number, 10);
    EXPECT_EQ(Decoded(*client->Next(), true).number, 11);

    // Delayed: the next request overtakes it.
    emu.AddFault(EmuFault(EmuFaultKind::Delay, 93).Delay(2000ms));
    client->Send(Request(93, 12, {}, id));
    client->Send(Request(98, 13, {}, id));
    // Request 13 is answered while 12 is still held back, so a delay does not block later replies.
    EXPECT_EQ(Decoded(*client->Next(), true).number, 13);
    // The wait is well above the 2000 ms delay, leaving room for a slow machine.
    const auto late = client->Next(10000ms);
    ASSERT_TRUE(late);
    EXPECT_EQ(Decoded(*late, true).number, 12);

    // Skip and count: the second and third replies of code 93 are refused.
    emu.AddFault(EmuFault(EmuFaultKind::Nak, 93).Count(2).Skip(1));
    std::vector<bool> naks;
    // Request 20 is skipped, 21 and 22 use up the count of two, and 23 is answered normally again.
    for (int n = 20; n < 24; ++n)
        naks.push_back(client->Exchange(Request(93, n, {}, id)).nak);
    EXPECT_EQ(naks, (std::vector<bool>{false, true, true, false}));
}

} // namespace
