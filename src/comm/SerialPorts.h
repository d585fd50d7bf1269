#pragma once
// The serial devices this machine has, for the communications dialog to
// offer beside the stored "COMn" names: on-board ports (/dev/ttyS*, only
// those with a UART behind them), USB serial adapters (/dev/ttyUSB*) and
// modem-class USB devices (/dev/ttyACM*), each with its stable name under
// /dev/serial/by-id when it has one. Also the plain words for why a serial
// device could not be opened.

#include <string>
#include <vector>

struct SerialPortInfo {
    std::string device; // "/dev/ttyUSB0"
    std::string byId;   // "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", or empty
    friend bool operator==(const SerialPortInfo&, const SerialPortInfo&) = default;
};

// The serial devices under root + "/dev", sorted by name with numbers in
// numeric order. root is empty on the machine itself; tests give a folder
// laid out like it (root/dev, root/sys/class/tty).
std::vector<SerialPortInfo> ListSerialPorts(const std::string& root = "");

// The text an entry of the port list shows: the device, and its by-id name
// in brackets when it has one.
std::string SerialPortLabel(const SerialPortInfo& port);

// Why a serial device did not open, from the error number of the attempt;
// kNotATerminal when it opened but is no serial device, kNotAPortName for a
// name that is neither "COMn" nor a device path.
constexpr int kNotATerminal = -1;
constexpr int kNotAPortName = -2;
std::string SerialOpenReason(int error);
