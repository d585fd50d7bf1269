#pragma once
// The USB link driver: the nine operations the USB link calls, as one
// interface. The program's implementation sits on libusb (LibUsbDriver); tests
// plug in an in-process fake. Results are 0 for success, kUsbPending for an
// operation still under way and kUsbWaitTimeout for a wait that ran out; any
// other value is a failure.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t kUsbOk = 0;
constexpr uint32_t kUsbPending = 0xE01F0006;
constexpr uint32_t kUsbWaitTimeout = 0xE01F0007;
// What the device list reports when it could not be read to its end.
constexpr uint32_t kUsbListFailed = 0xE01F0001;

// The endpoints of the intercom's two pipes.
constexpr uint8_t kUsbOutEndpoint = 0x01;
constexpr uint8_t kUsbInEndpoint = 0x82;
// The device control request sent after opening and before closing after an
// error; what it does is the driver's business.
constexpr uint32_t kUsbResetRequest = 0x70DD2030;

using UsbHandle = uintptr_t; // 0 = none

// The devices the driver offers: each member's hardware ids (the first is the
// one that counts), and how the walk over them ended (kUsbOk when every member
// was read). The driver may keep its own token to find the members again.
struct UsbDeviceList {
    std::vector<std::vector<std::string>> hardwareIds;
    uint32_t walkResult = kUsbOk;
    uintptr_t token = 0;
};

// One operation in progress on a pipe; the link keeps one for its lifetime.
struct UsbOverlapped {
    uint8_t* buffer = nullptr;
    size_t length = 0;
    bool isRead = false;
    uintptr_t driverState = 0;
};

class CUSBDriver {
public:
    virtual ~CUSBDriver() = default;

    virtual uint32_t GetDeviceList(UsbDeviceList& list) = 0;
    virtual uint32_t OpenDevice(const UsbDeviceList& list, size_t index, UsbHandle& device) = 0;
    virtual uint32_t CloseDevice(UsbHandle device) = 0;
    virtual uint32_t OpenPipe(UsbHandle device, uint8_t endpoint, UsbHandle& pipe) = 0;
    // Leaves pipe 0; the link relies on that to open again after an error.
    virtual uint32_t ClosePipe(UsbHandle& pipe) = 0;
    // Reads at most count bytes (one packet) into buffer. Answers kUsbOk with
    // count set when done at once, or kUsbPending: the wait finishes it, and
    // buffer must stay valid until the wait returned.
    virtual uint32_t ReadPipe(UsbHandle pipe, uint8_t* buffer, size_t& count, UsbOverlapped& io) = 0;
    virtual uint32_t WritePipe(UsbHandle pipe, const uint8_t* buffer, size_t length, UsbOverlapped& io) = 0;
    // Waits for the pending operation; count is what it moved. On a time-out
    // the operation is over too: nothing is written into the buffer afterwards.
    virtual uint32_t WaitIO(UsbHandle pipe, size_t& count, uint32_t timeoutMs, UsbOverlapped& io) = 0;
    virtual uint32_t CancelIO(UsbHandle pipe, UsbOverlapped& io) = 0;

    // The device's control request (not one of the library's operations).
    virtual uint32_t DeviceControl(UsbHandle device, uint32_t request) = 0;
};

// Loads the driver; nothing when it is not available. The link calls it anew
// whenever it has to open the device.
using UsbDriverFactory = std::function<std::unique_ptr<CUSBDriver>()>;
