#pragma once
// The USB link driver over libusb-1.0. It offers the devices that have the
// intercom's two bulk pipes (out 0x01, in 0x82), with Windows-style hardware
// ids ("USB\VID_xxxx&PID_xxxx&REV_xxxx", then without the revision). Reads and
// writes always answer "pending"; the wait runs the transfer with its time-out,
// so no transfer outlives the call that waited for it.

#include <map>
#include <vector>
#include <memory>

#include "comm/UsbDriver.h"

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

class LibUsbDriver : public CUSBDriver {
public:
    // Nothing when libusb cannot start (no USB support on the machine).
    static std::unique_ptr<LibUsbDriver> Create();
    ~LibUsbDriver() override;

    uint32_t GetDeviceList(UsbDeviceList& list) override;
    uint32_t OpenDevice(const UsbDeviceList& list, size_t index, UsbHandle& device) override;
    uint32_t CloseDevice(UsbHandle device) override;
    uint32_t OpenPipe(UsbHandle device, uint8_t endpoint, UsbHandle& pipe) override;
    uint32_t ClosePipe(UsbHandle& pipe) override;
    uint32_t ReadPipe(UsbHandle pipe, uint8_t* buffer, size_t& count, UsbOverlapped& io) override;
    uint32_t WritePipe(UsbHandle pipe, const uint8_t* buffer, size_t length, UsbOverlapped& io) override;
    uint32_t WaitIO(UsbHandle pipe, size_t& count, uint32_t timeoutMs, UsbOverlapped& io) override;
    uint32_t CancelIO(UsbHandle pipe, UsbOverlapped& io) override;
    // The request has no meaning for these devices; it is accepted and does nothing.
    uint32_t DeviceControl(UsbHandle device, uint32_t request) override;

private:
    struct Device {
        libusb_device_handle* handle = nullptr;
        int interfaceNumber = -1;
        bool claimed = false;
        int pipes = 0;
    };
    struct Pipe {
        Device* device = nullptr;
        uint8_t endpoint = 0;
    };

    explicit LibUsbDriver(libusb_context* context);
    void FreeList();
    Device* FindDevice(UsbHandle h);
    Pipe* FindPipe(UsbHandle h);

    libusb_context* m_context = nullptr;
    libusb_device** m_list = nullptr; // the last device list handed out
    std::vector<libusb_device*> m_offered;
    std::map<UsbHandle, std::unique_ptr<Device>> m_devices;
    std::map<UsbHandle, std::unique_ptr<Pipe>> m_pipes;
};
