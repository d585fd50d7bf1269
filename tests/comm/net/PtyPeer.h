#pragma once
// The other end of a pseudo-terminal for the serial link tests: the test
// writes and reads the master side, the link opens the slave path.

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

class PtyPeer {
public:
    PtyPeer()
    {
        char name[256] = {};
        termios raw {};
        ::cfmakeraw(&raw);
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) == 0)
            m_path = name;
    }
    ~PtyPeer()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }

    void Send(const std::vector<uint8_t>& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (w <= 0)
                return;
            done += size_t(w);
        }
    }
    // Everything that arrives until nothing more comes for quiet.
    std::vector<uint8_t> Receive(std::chrono::milliseconds quiet = std::chrono::milliseconds(100),
                                 size_t atLeast = 0)
    {
        std::vector<uint8_t> got;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            pollfd p{m_master, POLLIN, 0};
            const int wait = got.size() < atLeast ? 200 : int(quiet.count());
            if (::poll(&p, 1, wait) <= 0) {
                if (got.size() >= atLeast || std::chrono::steady_clock::now() > limit)
                    return got;
                continue;
            }
            uint8_t buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                return got;
            got.insert(got.end(), buf, buf + n);
        }
    }

private:
    int m_master = -1;
    int m_slave = -1; // held so that the master never sees a hang-up
    std::string m_path;
};
