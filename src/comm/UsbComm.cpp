#include "comm/UsbComm.h"

#include <algorithm>
#include <string_view>

CCommUSB::CCommUSB(MessageTarget* owner, UsbDriverFactory factory, UsbTimings timings)
    : CComm(owner), m_factory(std::move(factory)), m_timings(timings)
{
}

CCommUSB::~CCommUSB()
{
    if (m_driver) {
        if (m_outPipe)
            m_driver->ClosePipe(m_outPipe);
        if (m_inPipe)
            m_driver->ClosePipe(m_inPipe);
        if (m_device)
            m_driver->CloseDevice(m_device);
    }
}

bool CCommUSB::EnsureOpen()
{
    if (m_outPipe && m_inPipe && m_device)
        return true;
    m_driver.reset();
    m_driver = m_factory ? m_factory() : nullptr;
    if (!m_driver)
        return false;

    UsbDeviceList list;
    const uint32_t walk = m_driver->GetDeviceList(list);
    size_t chosen = 0;
    for (size_t i = 0; i < list.hardwareIds.size(); ++i) {
        const auto& ids = list.hardwareIds[i];
        const std::string_view first = ids.empty() ? std::string_view() : std::string_view(ids.front());
        if (!first.starts_with(kUsbSkippedHardwareId))
            chosen = i;
    }
    if (walk != kUsbOk || list.walkResult != kUsbOk)
        return false;

    bool ok = m_driver->OpenDevice(list, chosen, m_device) == kUsbOk && m_device != 0;
    ok = ok && m_driver->OpenPipe(m_device, kUsbOutEndpoint, m_outPipe) == kUsbOk;
    ok = ok && m_driver->OpenPipe(m_device, kUsbInEndpoint, m_inPipe) == kUsbOk;
    if (!ok) {
        PauseUnlessCancelled(m_timings.openFailPause);
        return false;
    }
    m_driver->DeviceControl(m_device, kUsbResetRequest);
    return true;
}

void CCommUSB::CloseAfterError()
{
    if (m_driver) {
        if (m_device)
            m_driver->DeviceControl(m_device, kUsbResetRequest);
        if (m_outPipe)
            m_driver->ClosePipe(m_outPipe);
        if (m_inPipe)
            m_driver->ClosePipe(m_inPipe);
        if (m_device)
            m_driver->CloseDevice(m_device);
    }
    m_outPipe = 0;
    m_inPipe = 0;
    m_device = 0;
}

int CCommUSB::ReadImpl(uint8_t* buffer, size_t& count)
{
    const size_t capacity = count;
    count = 0;
    if (!EnsureOpen())
        return LINK_IO;
    if (capacity == 0)
        return LINK_OK;
    // The driver stores a whole packet; with less room than that it could
    // write past the caller's buffer.
    if (capacity < kUsbPacket)
        return LINK_BUFFER;

    const auto began = std::chrono::steady_clock::now();
    size_t room = capacity;
    for (;;) {
        if (WaitsCancelled())
            return LINK_TIMEOUT;
        uint8_t* pos = buffer + count;
        size_t n = 0;
        bool waited = false;
        const uint32_t r = ReadPacket(pos, n, waited);
        if (r == kUsbWaitTimeout)
            return LINK_TIMEOUT;
        if (r != kUsbOk) {
            if (!waited)
                return LINK_IO;
            CloseAfterError();
            return LINK_TIMEOUT;
        }
        n = std::min(n, kUsbPacket);
        if (n > 0) {
            count += n;
            room -= n;
            if (m_terminator != kNoTerminator &&
                std::find(pos, pos + n, uint8_t(m_terminator)) != pos + n)
                return LINK_OK;
            if (room < kUsbPacket)
                return LINK_BUFFER;
            continue;
        }
        // A zero-length packet after a wait ends a read that has data. Before
        // any data, and whenever one completes at once, it is passed over until
        // the wait time is over (so a device that only sends those cannot keep
        // the read going for ever).
        if (waited && count > 0)
            return LINK_OK;
        const auto now = std::chrono::steady_clock::now();
        if (now < began || now - began > m_timings.wait)
            return LINK_TIMEOUT;
    }
}

uint32_t CCommUSB::ReadPacket(uint8_t* pos, size_t& n, bool& waited)
{
    const auto deadline = std::chrono::steady_clock::now() + m_timings.wait;
    for (;;) {
        n = kUsbPacket;
        uint32_t r = m_driver->ReadPipe(m_inPipe, pos, n, m_io);
        if (r != kUsbPending)
            return r;
        waited = true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const auto slice = std::clamp(left, std::chrono::milliseconds(0), kUsbWaitSlice);
        n = 0;
        r = m_driver->WaitIO(m_inPipe, n, uint32_t(slice.count()), m_io);
        // A wait that ran out ended its operation; the next slice starts a new one.
        if (r != kUsbWaitTimeout)
            return r;
        if (WaitsCancelled() || std::chrono::steady_clock::now() >= deadline)
            return kUsbWaitTimeout;
    }
}

int CCommUSB::WriteImpl(const uint8_t* buffer, size_t length)
{
    if (!EnsureOpen())
        return LINK_IO;
    size_t pos = 0;
    // A transfer whose length is a multiple of the packet size would end on a
    // full packet, which the device takes as "more to come"; a leading zero
    // byte (skipped by the intercom, it comes before the start byte) makes the
    // last packet short.
    if (length > 0 && length % kUsbPacket == 0) {
        uint8_t first[kUsbPacket];
        first[0] = 0;
        std::copy(buffer, buffer + kUsbPacket - 1, first + 1);
        uint32_t r = m_driver->WritePipe(m_outPipe, first, kUsbPacket, m_io);
        size_t moved = kUsbPacket;
        if (r == kUsbPending) {
            r = m_driver->WaitIO(m_outPipe, moved, uint32_t(m_timings.wait.count()), m_io);
            if (r == kUsbWaitTimeout)
                return LINK_TIMEOUT;
        }
        if (r != kUsbOk) {
            CloseAfterError();
            return LINK_IO;
        }
        pos = kUsbPacket - 1;
    }
    while (pos < length) {
        // A packet under way is not cut (the device would see half a frame);
        // a cancel stops the write between packets.
        if (WaitsCancelled())
            return LINK_IO;
        const size_t n = std::min(kUsbPacket, length - pos);
        uint32_t r = m_driver->WritePipe(m_outPipe, buffer + pos, n, m_io);
        size_t moved = n;
        if (r == kUsbPending) {
            moved = 0;
            r = m_driver->WaitIO(m_outPipe, moved, uint32_t(m_timings.wait.count()), m_io);
            if (r == kUsbWaitTimeout)
                return LINK_TIMEOUT;
        }
        if (r != kUsbOk) {
            CloseAfterError();
            return LINK_IO;
        }
        // A wait that moved nothing would loop for ever; the device is stuck.
        if (moved == 0) {
            CloseAfterError();
            return LINK_IO;
        }
        pos += std::min(moved, n);
    }
    return LINK_OK;
}
