/*
 * Plays the controller's side of a search over one UDP socket, wholly in the calling thread:
 * nothing is answered until the test calls for it. A test points the search at the socket's port
 * through LoopbackSearchEndpoints, waits for the query, then has a SearchAnswer laid out as bytes,
 * framed and sent to the reply port. Raw bytes can also be sent unframed.
 */
#pragma once
// An intercom controller on 127.0.0.1 for the intercom search: it hears the
// search query on a port of its own and answers to the searching side's
// reply port with the link's framing.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "prefs/IcomSearchSocket.h"

// Host byte order: the socket code applies htonl itself, while the endpoints take the value as it
// is.
constexpr uint32_t kSearchLoopback = 0x7F000001;

// One controller's answer, before framing.
struct SearchAnswer {
    int type = 2; // a DALVEX intercom
    bool active = true;
    uint16_t total = 16;
    uint16_t available = 3;
    uint32_t partner = 0;
    std::string name;
    std::string description;
};

// The port counts aren't parameters, so total stays 16 and available 3 unless the caller changes
// the result.
inline SearchAnswer MakeSearchAnswer(std::string name, int type = 2, bool active = true, uint32_t partner = 0,
                                     std::string description = {})
{
    SearchAnswer a;
    a.name = std::move(name);
    a.type = type;
    a.active = active;
    a.partner = partner;
    a.description = std::move(description);
    return a;
}

inline std::vector<uint8_t> SearchAnswerPayload(const SearchAnswer& a)
{
    // Numbers go out high byte first: a total of 16 becomes 00 10. These 15 bytes are fixed, so an
    // answer with no name and no description is 17 bytes long.
    std::vector<uint8_t> p = {0xFF,
                              0xFF,
                              0xDE,
                              0x00,
                              0x01,
                              uint8_t(a.type),
                              uint8_t(a.active),
                              uint8_t(a.total >> 8),
                              uint8_t(a.total),
                              uint8_t(a.available >> 8),
                              uint8_t(a.available),
                              uint8_t(a.partner >> 24),
                              uint8_t(a.partner >> 16),
                              uint8_t(a.partner >> 8),
                              uint8_t(a.partner)};
    // A one-byte length goes before the text and no terminator follows: "AB" becomes 02 41 42. The
    // length can count up to 255 bytes.
    p.push_back(uint8_t(a.name.size()));
    p.insert(p.end(), a.name.begin(), a.name.end());
    p.push_back(uint8_t(a.description.size()));
    p.insert(p.end(), a.description.begin(), a.description.end());
    return p;
}

class FakeSearchController {
public:
    FakeSearchController()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kSearchLoopback);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The port was left 0, so bind let the system pick one; getsockname reads it back into the
        // same struct.
        socklen_t size = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    ~FakeSearchController() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    FakeSearchController(const FakeSearchController&) = delete;
    FakeSearchController& operator=(const FakeSearchController&) = delete;

    // The next datagram within 5 s; empty when none came.
    std::vector<uint8_t> Receive()
    {
        // A timeout and a poll error both come back as an empty vector, and so does a zero-length
        // datagram.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return {};
        std::vector<uint8_t> buffer(4096);
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        buffer.resize(n > 0 ? size_t(n) : 0);
        return buffer;
    }
    // A search query is 8 bytes once framed.
    bool QueryArrived() { return Receive().size() == 8; }

    // Leaves from the bound socket, so the receiver sees this controller's port as the sender.
    void SendTo(uint16_t toPort, const std::vector<uint8_t>& bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(kSearchLoopback);
        to.sin_port = htons(toPort);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    void SendFramed(uint16_t toPort, const std::vector<uint8_t>& payload)
    {
        SendTo(toPort, CIcomSearchSocket::FramePayload(payload));
    }
    void Answer(uint16_t toPort, const SearchAnswer& answer) { SendFramed(toPort, SearchAnswerPayload(answer)); }

    uint16_t port = 0;

private:
    int m_fd = -1;
};

// A port on 127.0.0.1 free at the time of asking.
inline uint16_t FreeLoopbackPort()
{
    // The probe's socket closes on return, which frees the port for the caller to bind.
    FakeSearchController probe;
    return probe.port;
}

// The search listening and sending on 127.0.0.1 only.
inline IcomSearchEndpoints LoopbackSearchEndpoints(uint16_t replyPort, uint16_t queryPort)
{
    // To reach a FakeSearchController, queryPort must be its port, and replyPort the one its
    // answers are sent to.
    IcomSearchEndpoints e;
    e.listenAddress = kSearchLoopback;
    e.replyPort = replyPort;
    e.queryAddress = kSearchLoopback;
    e.queryPort = queryPort;
    return e;
}
