/*
 * Finds USB devices that carry both intercom bulk pipes, opens them through libusb and moves bytes
 * over them behind the CUSBDriver interface. GetDeviceList comes first, because OpenDevice takes
 * an index into the list it leaves behind. A pipe is then opened on the device, ReadPipe or
 * WritePipe notes a request, and WaitIO carries it out. The handles given out are the addresses of
 * the Device and Pipe objects and also their map keys, so a handle is looked up before it is used.
 */
#include "comm/LibUsbDriver.h"

#include <cstdio>
#include <libusb.h>

#include "comm/UsbComm.h"

namespace {

constexpr uint32_t kUsbFailed = 0xE01F0002;

// The interface that has both pipes of the intercom as bulk endpoints, or -1.
int IntercomInterface(libusb_device* dev)
{
    libusb_config_descriptor* config = nullptr;
    // An unconfigured device has no active configuration, so its first one is read instead.
    if (libusb_get_active_config_descriptor(dev, &config) != 0 &&
        libusb_get_config_descriptor(dev, 0, &config) != 0)
        return -1;
    int found = -1;
    for (int i = 0; i < config->bNumInterfaces && found < 0; ++i) {
        const libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting && found < 0; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            bool in = false, out = false;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                if ((ep.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_BULK)
                    continue;
                in = in || ep.bEndpointAddress == kUsbInEndpoint;
                out = out || ep.bEndpointAddress == kUsbOutEndpoint;
            }
            // Both endpoints must sit in the same alternate setting, as the flags start afresh for
            // each one. The result is the descriptor's own number, which claiming needs, not the
            // loop index.
            if (in && out)
                found = alt.bInterfaceNumber;
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

} // namespace

std::unique_ptr<CUSBDriver> LoadUsbDriver()
{
    return LibUsbDriver::Create();
}

std::unique_ptr<LibUsbDriver> LibUsbDriver::Create()
{
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0)
        return nullptr;
    return std::unique_ptr<LibUsbDriver>(new LibUsbDriver(context));
}

LibUsbDriver::LibUsbDriver(libusb_context* context) : m_context(context) {}

LibUsbDriver::~LibUsbDriver()
{
    // Order matters: pipes point into devices, interfaces are released before their handle closes,
    // and the context goes last.
    m_pipes.clear();
    for (auto& [h, dev] : m_devices) {
        if (dev->claimed)
            libusb_release_interface(dev->handle, dev->interfaceNumber);
        libusb_close(dev->handle);
    }
    m_devices.clear();
    FreeList();
    libusb_exit(m_context);
}

void LibUsbDriver::FreeList()
{
    // The 1 also drops the list's reference on each device, so the pointers in m_offered must go
    // with it. An open handle keeps its own reference and outlives the list.
    if (m_list)
        libusb_free_device_list(m_list, 1);
    m_list = nullptr;
    m_offered.clear();
}

LibUsbDriver::Device* LibUsbDriver::FindDevice(UsbHandle h)
{
    const auto it = m_devices.find(h);
    return it == m_devices.end() ? nullptr : it->second.get();
}

LibUsbDriver::Pipe* LibUsbDriver::FindPipe(UsbHandle h)
{
    const auto it = m_pipes.find(h);
    return it == m_pipes.end() ? nullptr : it->second.get();
}

uint32_t LibUsbDriver::GetDeviceList(UsbDeviceList& list)
{
    FreeList();
    list = {};
    const ssize_t n = libusb_get_device_list(m_context, &m_list);
    // A failed listing is told through walkResult, while the call itself still answers kUsbOk.
    if (n < 0) {
        m_list = nullptr;
        list.walkResult = kUsbListFailed;
        return kUsbOk;
    }
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device* dev = m_list[i];
        if (IntercomInterface(dev) < 0)
            continue;
        libusb_device_descriptor desc {};
        if (libusb_get_device_descriptor(dev, &desc) != 0)
            continue;
        char full[64];
        char brief[64];
        // For example, vendor 0x1234, product 0x00AB and revision 0x0100 give
        // "USB\VID_1234&PID_00AB&REV_0100".
        std::snprintf(full, sizeof full, "USB\\VID_%04X&PID_%04X&REV_%04X", desc.idVendor, desc.idProduct,
                      desc.bcdDevice);
        std::snprintf(brief, sizeof brief, "USB\\VID_%04X&PID_%04X", desc.idVendor, desc.idProduct);
        list.hardwareIds.push_back({full, brief});
        // Filled in step with hardwareIds, so one index means the same device in both; skipped
        // devices take no index.
        m_offered.push_back(dev);
    }
    list.token = reinterpret_cast<uintptr_t>(m_list);
    return kUsbOk;
}

uint32_t LibUsbDriver::OpenDevice(const UsbDeviceList& list, size_t index, UsbHandle& device)
{
    device = 0;
    if (list.token != reinterpret_cast<uintptr_t>(m_list) || index >= m_offered.size())
        return kUsbFailed;
    libusb_device* dev = m_offered[index];
    auto d = std::make_unique<Device>();
    d->interfaceNumber = IntercomInterface(dev);
    if (d->interfaceNumber < 0 || libusb_open(dev, &d->handle) != 0)
        return kUsbFailed;
    libusb_set_auto_detach_kernel_driver(d->handle, 1);
    // The key is taken before the move empties d; the object itself keeps its address.
    device = reinterpret_cast<UsbHandle>(d.get());
    m_devices.emplace(device, std::move(d));
    return kUsbOk;
}

uint32_t LibUsbDriver::CloseDevice(UsbHandle device)
{
    Device* d = FindDevice(device);
    if (!d)
        return kUsbFailed;
    // Pipes of this device go first, since they point to it. Closing one of them later answers
    // kUsbFailed.
    for (auto it = m_pipes.begin(); it != m_pipes.end();)
        it = it->second->device == d ? m_pipes.erase(it) : std::next(it);
    if (d->claimed)
        libusb_release_interface(d->handle, d->interfaceNumber);
    libusb_close(d->handle);
    m_devices.erase(device);
    return kUsbOk;
}

uint32_t LibUsbDriver::OpenPipe(UsbHandle device, uint8_t endpoint, UsbHandle& pipe)
{
    pipe = 0;
    Device* d = FindDevice(device);
    if (!d)
        return kUsbFailed;
    // The first pipe claims the interface and later ones share it; with two pipes open, only the
    // second ClosePipe releases it.
    if (!d->claimed) {
        if (libusb_claim_interface(d->handle, d->interfaceNumber) != 0)
            return kUsbFailed;
        d->claimed = true;
    }
    auto p = std::make_unique<Pipe>();
    p->device = d;
    p->endpoint = endpoint;
    ++d->pipes;
    pipe = reinterpret_cast<UsbHandle>(p.get());
    m_pipes.emplace(pipe, std::move(p));
    return kUsbOk;
}

uint32_t LibUsbDriver::ClosePipe(UsbHandle& pipe)
{
    Pipe* p = FindPipe(pipe);
    pipe = 0;
    if (!p)
        return kUsbFailed;
    Device* d = p->device;
    // The caller's handle is already zeroed, so the key is rebuilt from p, whose device was saved
    // beforehand.
    m_pipes.erase(reinterpret_cast<UsbHandle>(p));
    if (--d->pipes == 0 && d->claimed) {
        libusb_release_interface(d->handle, d->interfaceNumber);
        d->claimed = false;
    }
    return kUsbOk;
}

uint32_t LibUsbDriver::ReadPipe(UsbHandle pipe, uint8_t* buffer, size_t& count, UsbOverlapped& io)
{
    if (!FindPipe(pipe))
        return kUsbFailed;
    // Nothing is transferred yet: the buffer must stay valid until WaitIO, which accepts the
    // request only for the pipe noted here.
    io.buffer = buffer;
    io.length = count;
    io.isRead = true;
    io.driverState = pipe;
    return kUsbPending;
}

uint32_t LibUsbDriver::WritePipe(UsbHandle pipe, const uint8_t* buffer, size_t length, UsbOverlapped& io)
{
    if (!FindPipe(pipe))
        return kUsbFailed;
    // The transfer only reads from an out buffer.
    io.buffer = const_cast<uint8_t*>(buffer);
    io.length = length;
    io.isRead = false;
    io.driverState = pipe;
    return kUsbPending;
}

uint32_t LibUsbDriver::WaitIO(UsbHandle pipe, size_t& count, uint32_t timeoutMs, UsbOverlapped& io)
{
    count = 0;
    Pipe* p = FindPipe(pipe);
    if (!p || io.driverState != pipe || !io.buffer)
        return kUsbFailed;
    // Cleared before the transfer, so a request runs once; waiting again without a new read or
    // write fails.
    io.driverState = 0;
    int transferred = 0;
    // The endpoint address carries the direction, so one call serves reads and writes. To libusb,
    // a time-out of 0 means no limit.
    const int r = libusb_bulk_transfer(p->device->handle, p->endpoint, io.buffer, int(io.length), &transferred,
                                       timeoutMs);
    count = size_t(transferred > 0 ? transferred : 0);
    if (r == 0)
        return kUsbOk;
    // A time-out can come after part of the data: 10 of 72 bytes is success with count 10, none is
    // kUsbWaitTimeout.
    if (r == LIBUSB_ERROR_TIMEOUT)
        return count > 0 ? kUsbOk : kUsbWaitTimeout;
    return kUsbFailed;
}

uint32_t LibUsbDriver::CancelIO(UsbHandle, UsbOverlapped& io)
{
    // No transfer is in flight between calls, so forgetting the request is enough; a later WaitIO
    // on it fails.
    io.driverState = 0;
    return kUsbOk;
}

uint32_t LibUsbDriver::DeviceControl(UsbHandle device, uint32_t)
{
    return FindDevice(device) ? kUsbOk : kUsbFailed;
}
