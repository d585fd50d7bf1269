#pragma once
// The USB link: packets of 32 bytes through the USB link driver. There is no
// open step: every read and write first makes sure the device is open, and an
// error closes it so that the next operation opens it again.

#include <chrono>
#include <memory>

#include "comm/Comm.h"
#include "comm/UsbDriver.h"

// Hardware ids that begin with this belong to devices of the other family and
// are passed over when choosing the device.
constexpr const char* kUsbSkippedHardwareId = "Dalvex";
constexpr size_t kUsbPacket = 32;

// A packet wait is made of waits this long, so that closing the link ends a
// read within one of them.
constexpr std::chrono::milliseconds kUsbWaitSlice{50};

// The waits of the USB link; tests shorten them.
struct UsbTimings {
    std::chrono::milliseconds wait{1000};      // one packet, and a read without data
    std::chrono::milliseconds openFailPause{200};
};

// The driver the program uses (libusb); nothing when libusb cannot start.
std::unique_ptr<CUSBDriver> LoadUsbDriver();

class CCommUSB : public CComm {
public:
    explicit CCommUSB(MessageTarget* owner, UsbDriverFactory factory = LoadUsbDriver,
                      UsbTimings timings = {});
    ~CCommUSB() override;

    int ReadImpl(uint8_t* buffer, size_t& count) override;
    int WriteImpl(const uint8_t* buffer, size_t length) override;

    bool IsDeviceOpen() const { return m_inPipe && m_outPipe && m_device; }

private:
    bool EnsureOpen();
    // One packet into pos: the driver's result, kUsbWaitTimeout when the wait
    // ran out or waits were cancelled. waited is set when the driver had to wait.
    uint32_t ReadPacket(uint8_t* pos, size_t& n, bool& waited);
    void CloseAfterError();

    // Used by the worker only.
    UsbHandle m_inPipe = 0;
    UsbHandle m_outPipe = 0;
    UsbHandle m_device = 0;
    std::unique_ptr<CUSBDriver> m_driver;
    UsbOverlapped m_io;
    UsbDriverFactory m_factory;
    UsbTimings m_timings;
};
