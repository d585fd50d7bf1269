#pragma once
// The serial link: a terminal device in raw mode, read one byte at a time so
// that a read can return at the frame's end byte.
//
// Port names: settings keep Windows-style names. "COMn" (any letter case,
// n from 1 to kMaxComPortNumber) means the device kSerialDevicePrefix + (n - 1),
// so "COM1" is "/dev/ttyS0". A device path can be given directly instead; it
// must lie under "/dev/" and be a terminal. Any other name does not open.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "comm/Comm.h"

constexpr const char* kSerialDevicePrefix = "/dev/ttyS";
constexpr int kMaxComPortNumber = 256;

// The device path a stored port name stands for; nothing when the name is
// neither "COMn" nor a device path under /dev/.
std::optional<std::string> SerialDevicePath(std::string_view portName);

// The time-outs the link driver gives a serial link for a baud rate: the read
// and write constants are 2200 ms at 9600 baud and 1100 ms at any other rate,
// the write multiplier 96000 / baud. Nothing for a rate of 0.
struct SerialTimeouts {
    uint32_t interval = 0xFFFFFFFF;
    uint32_t readMultiplier = 0;
    uint32_t readConstant = 0;
    uint32_t writeMultiplier = 0;
    uint32_t writeConstant = 0;
};
std::optional<SerialTimeouts> SerialLinkTimeouts(int baud);

class CCommSerial : public CComm {
public:
    explicit CCommSerial(MessageTarget* owner);
    ~CCommSerial() override;

    // LINK_STATE when already open, LINK_OPEN when the name does not open as a
    // terminal; else 0.
    int Open(std::string_view portName);
    // Why the last Open failed: an error number, kNotATerminal or
    // kNotAPortName (SerialPorts.h); 0 after a good open.
    int OpenError() const { return m_openError; }
    // Times in milliseconds. The read constant is how long one byte may take;
    // the write may take multiplier x bytes + constant before it counts as
    // stalled. The interval value is kept (all ones: no gap limit).
    int SetTimeouts(uint32_t interval, uint32_t readMultiplier, uint32_t readConstant,
                    uint32_t writeMultiplier, uint32_t writeConstant);
    // 8 data bits, no parity, one stop bit, no flow control, DTR and RTS on.
    // LINK_OPEN for a rate the system does not know (0 included).
    int SetBaudRate(int baud);
    bool IsOpen() const { return m_fd >= 0; }

    int ReadImpl(uint8_t* buffer, size_t& count) override;
    int WriteImpl(const uint8_t* buffer, size_t length) override;

private:
    void ClosePort();

    int m_fd = -1; // the port; used by the worker only once open
    int m_openError = 0;
    SerialTimeouts m_timeouts;
    int m_baud = 0;
};
