#pragma once
// An in-process USB device behind the link driver interface: the test lists
// devices, queues the packets the device sends and reads back what was
// written, packet by packet. Every load of the driver makes a new
// FakeUsbDriver over the same FakeUsbDevice, as reopening the link does.

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comm/UsbDriver.h"

struct FakeUsbDevice {
    mutable std::mutex lock; // guards every field below
    std::condition_variable arrived;

    // What the device list shows; walkResult as the list's walk ends.
    std::vector<std::vector<std::string>> hardwareIds{{"USB\\VID_1234&PID_0001"}};
    uint32_t walkResult = kUsbOk;
    bool loadable = true;
    // Failures to give: the result of OpenDevice, of each OpenPipe, of reads and writes.
    uint32_t openDeviceResult = kUsbOk;
    uint32_t openPipeResult = kUsbOk;
    uint32_t readResult = kUsbOk;  // immediate result of ReadPipe (kUsbOk = normal)
    uint32_t waitResult = kUsbOk;  // result of WaitIO when it would succeed
    uint32_t writeResult = kUsbOk; // immediate result of WritePipe (kUsbOk = normal)
    bool completeAtOnce = false;   // reads and writes finish without a wait

    // Observed.
    int loads = 0;
    int devicesOpened = 0;
    int devicesClosed = 0;
    int pipesClosed = 0;
    std::vector<size_t> openedIndexes;
    std::vector<uint32_t> controlRequests;
    std::vector<std::vector<uint8_t>> writtenPackets;
    // Packets the device sends, oldest first; an empty one is a zero-length packet.
    std::deque<std::vector<uint8_t>> incoming;
    // Called (lock held) with each written packet, e.g. to answer it.
    std::function<void(FakeUsbDevice&, const std::vector<uint8_t>&)> onWrite;

    void Send(std::vector<uint8_t> packet)
    {
        {
            std::lock_guard guard(lock);
            incoming.push_back(std::move(packet));
        }
        arrived.notify_all();
    }
    // Splits bytes into packets of at most 32.
    void SendBytes(const std::vector<uint8_t>& bytes)
    {
        for (size_t i = 0; i < bytes.size(); i += 32)
            Send(std::vector<uint8_t>(bytes.begin() + long(i), bytes.begin() + long(std::min(bytes.size(), i + 32))));
    }
    std::vector<uint8_t> WrittenBytes() const
    {
        std::lock_guard guard(lock);
        std::vector<uint8_t> all;
        for (const auto& p : writtenPackets)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

class FakeUsbDriver : public CUSBDriver {
public:
    explicit FakeUsbDriver(FakeUsbDevice& device) : m_dev(device) {}

    uint32_t GetDeviceList(UsbDeviceList& list) override
    {
        std::lock_guard guard(m_dev.lock);
        list.hardwareIds = m_dev.hardwareIds;
        list.walkResult = m_dev.walkResult;
        list.token = 1;
        return kUsbOk;
    }
    uint32_t OpenDevice(const UsbDeviceList&, size_t index, UsbHandle& device) override
    {
        std::lock_guard guard(m_dev.lock);
        m_dev.openedIndexes.push_back(index);
        if (m_dev.openDeviceResult != kUsbOk)
            return m_dev.openDeviceResult;
        ++m_dev.devicesOpened;
        device = 0x100;
        return kUsbOk;
    }
    uint32_t CloseDevice(UsbHandle) override
    {
        std::lock_guard guard(m_dev.lock);
        ++m_dev.devicesClosed;
        return kUsbOk;
    }
    uint32_t OpenPipe(UsbHandle, uint8_t endpoint, UsbHandle& pipe) override
    {
        std::lock_guard guard(m_dev.lock);
        if (m_dev.openPipeResult != kUsbOk)
            return m_dev.openPipeResult;
        pipe = 0x200 + endpoint;
        return kUsbOk;
    }
    uint32_t ClosePipe(UsbHandle& pipe) override
    {
        std::lock_guard guard(m_dev.lock);
        ++m_dev.pipesClosed;
        pipe = 0;
        return kUsbOk;
    }
    uint32_t ReadPipe(UsbHandle, uint8_t* buffer, size_t& count, UsbOverlapped& io) override
    {
        std::unique_lock guard(m_dev.lock);
        if (m_dev.readResult != kUsbOk)
            return m_dev.readResult;
        io.buffer = buffer;
        io.length = count;
        io.isRead = true;
        if (m_dev.completeAtOnce && !m_dev.incoming.empty()) {
            count = TakePacket(io);
            return kUsbOk;
        }
        return kUsbPending;
    }
    uint32_t WritePipe(UsbHandle, const uint8_t* buffer, size_t length, UsbOverlapped& io) override
    {
        std::lock_guard guard(m_dev.lock);
        if (m_dev.writeResult != kUsbOk)
            return m_dev.writeResult;
        std::vector<uint8_t> packet(buffer, buffer + length);
        m_dev.writtenPackets.push_back(packet);
        io.length = length;
        io.isRead = false;
        if (m_dev.onWrite)
            m_dev.onWrite(m_dev, packet);
        m_dev.arrived.notify_all();
        return m_dev.completeAtOnce ? kUsbOk : kUsbPending;
    }
    uint32_t WaitIO(UsbHandle, size_t& count, uint32_t timeoutMs, UsbOverlapped& io) override
    {
        std::unique_lock guard(m_dev.lock);
        count = 0;
        if (!io.isRead) {
            count = io.length;
            return m_dev.waitResult;
        }
        if (!m_dev.arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                    [this] { return !m_dev.incoming.empty(); }))
            return kUsbWaitTimeout;
        if (m_dev.waitResult != kUsbOk)
            return m_dev.waitResult;
        count = TakePacket(io);
        return kUsbOk;
    }
    uint32_t CancelIO(UsbHandle, UsbOverlapped&) override { return kUsbOk; }
    uint32_t DeviceControl(UsbHandle, uint32_t request) override
    {
        std::lock_guard guard(m_dev.lock);
        m_dev.controlRequests.push_back(request);
        return kUsbOk;
    }

private:
    // Lock held. Stores at most the room the read gave, as a real driver's
    // packet size does; a larger packet is a test's mistake and is cut.
    size_t TakePacket(UsbOverlapped& io)
    {
        std::vector<uint8_t> p = std::move(m_dev.incoming.front());
        m_dev.incoming.pop_front();
        const size_t n = std::min(p.size(), io.length);
        if (n)
            std::memcpy(io.buffer, p.data(), n);
        return n;
    }

    FakeUsbDevice& m_dev;
};

inline UsbDriverFactory FakeUsbFactory(FakeUsbDevice& device)
{
    return [&device]() -> std::unique_ptr<CUSBDriver> {
        {
            std::lock_guard guard(device.lock);
            ++device.loads;
            if (!device.loadable)
                return nullptr;
        }
        return std::make_unique<FakeUsbDriver>(device);
    };
}
