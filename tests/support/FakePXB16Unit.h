#pragma once
// PXB-16 GPIO units on 127.0.0.1 for the networked device protocol: one UDP
// socket on a port of its own (or a given one) that answers the device
// query, set configuration, version query and download commands from a
// table per unit. Every unit answers the queries and download commands it
// hears (as units behind one broadcast would); a set configuration is
// answered by the unit its MAC names. A unit can stay silent, answer twice,
// answer with another MAC, and report any status.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/NetDevice.h"

constexpr uint32_t kFakeUnitLoopback = 0x7F000001;

using MacAddress = std::array<uint8_t, 6>;

struct FakeUnitBehaviour {
    // What the device query reports (its MAC is the unit's own).
    CNetDevice info;
    std::string version = "PXB-16 1.00";
    // Status of a set-configuration answer; 0 also applies the settings.
    uint8_t configStatus = 0;
    // Status of the download answers by sub-command (start, block, end, abort).
    std::array<uint8_t, 4> downloadStatus{0, 0, 10, 2};
    bool silent = false;
    int answerCount = 1;
    std::optional<MacAddress> answerMac; // answer as another unit
    std::optional<std::vector<uint8_t>> rawAnswer; // sent as it stands to every request
};

class FakePXB16Unit {
public:
    // port 0 takes a free port.
    explicit FakePXB16Unit(MacAddress mac, uint16_t port = 0);
    ~FakePXB16Unit();
    FakePXB16Unit(const FakePXB16Unit&) = delete;
    FakePXB16Unit& operator=(const FakePXB16Unit&) = delete;

    // A further unit behind the same socket; returns its index.
    size_t AddUnit(MacAddress mac);
    // Changes a unit's table (index 0 is the first unit).
    template <typename F> void Change(size_t unit, F&& change)
    {
        std::lock_guard guard(m_lock);
        change(m_units.at(unit));
    }
    FakeUnitBehaviour Behaviour(size_t unit) const;

    // The next request heard within 5 s (in order); empty when none came.
    std::vector<uint8_t> NextRequest();
    // How many requests were heard so far; does not wait.
    size_t HeardCount() const;
    // The port the last request came from (0 before any).
    uint16_t LastSenderPort() const;
    // Sends raw bytes to a port on 127.0.0.1 from the unit's socket.
    void SendTo(uint16_t port, const std::vector<uint8_t>& bytes);

    // The device-information answer a unit gives.
    static std::vector<uint8_t> InfoAnswer(const FakeUnitBehaviour& unit, const MacAddress& mac);

    uint16_t port = 0;

private:
    void Serve();
    void Answer(const std::vector<uint8_t>& request, uint32_t fromAddress, uint16_t fromPort);

    int m_fd = -1;
    bool m_stop = false; // guarded by m_lock
    mutable std::mutex m_lock; // guards m_units, m_requests, m_stop
    std::condition_variable m_heard;
    std::vector<FakeUnitBehaviour> m_units;
    std::vector<std::vector<uint8_t>> m_requests;
    size_t m_nextRequest = 0;
    uint16_t m_lastSenderPort = 0;
    std::thread m_server;
};
