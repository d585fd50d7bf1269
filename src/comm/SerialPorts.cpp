/*
 * Builds the list of serial devices by scanning a /dev folder, and turns its entries and open
 * errors into text. The listing first maps device names to their by-id links, then walks /dev,
 * keeps the names that pass the name and UART checks, attaches the link names and sorts. Nothing
 * is cached, so each call reads the file system afresh.
 */
#include "comm/SerialPorts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The families of serial device names; a name is the prefix and digits only.
constexpr const char* kFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};

// Sets family and number only when it returns true: "ttyUSB12" gives "ttyUSB" and 12, while a bare
// "ttyS" or "ttyS1a" is refused.
bool IsSerialName(const std::string& name, std::string& family, unsigned& number)
{
    for (const char* prefix : kFamilies) {
        const size_t n = std::strlen(prefix);
        if (name.size() <= n || name.compare(0, n, prefix) != 0)
            continue;
        if (!std::all_of(name.begin() + ptrdiff_t(n), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // At most six digits, so std::stoul below cannot throw for a number out of range.
        if (name.size() - n > 6)
            return false;
        family = prefix;
        number = unsigned(std::stoul(name.substr(n)));
        return true;
    }
    return false;
}

// An on-board port node exists whether or not a UART answers behind it; the
// kernel reports the UART type, 0 for none.
bool HasUart(const std::string& root, const std::string& name)
{
    std::ifstream type(root + "/sys/class/tty/" + name + "/type");
    int value = 0;
    if (!(type >> value))
        return true; // not told: offer it
    return value != 0;
}

} // namespace

std::vector<SerialPortInfo> ListSerialPorts(const std::string& root)
{
    const std::string dev = root + "/dev";
    std::map<std::string, std::string> byId; // device name -> by-id name
    std::error_code ec;
    // With the error code, a missing by-id folder gives an empty loop instead of an exception, and
    // ports are then listed without stable names.
    for (const auto& entry : fs::directory_iterator(dev + "/serial/by-id", ec)) {
        std::error_code linkError;
        // Only the last part of the link's target is used, so a relative target such as
        // "../../ttyUSB0" still matches the name found in /dev.
        const fs::path target = fs::read_symlink(entry.path(), linkError);
        if (linkError)
            continue;
        const std::string name = target.filename().string();
        // The first stable name of a device, in directory order, is kept.
        byId.emplace(name, entry.path().filename().string());
    }

    struct Found {
        std::string family;
        unsigned number;
        SerialPortInfo info;
    };
    std::vector<Found> found;
    for (const auto& entry : fs::directory_iterator(dev, ec)) {
        const std::string name = entry.path().filename().string();
        std::string family;
        unsigned number = 0;
        std::error_code typeError;
        if (!IsSerialName(name, family, number) || entry.is_directory(typeError))
            continue;
        // Only the ttyS family is asked for a UART; the USB families are listed whenever their
        // node exists.
        if (family == "ttyS" && !HasUart(root, name))
            continue;
        const auto id = byId.find(name);
        found.push_back({family, number, {dev + "/" + name, id != byId.end() ? id->second : std::string()}});
    }
    // Comparing numbers rather than text puts ttyS2 before ttyS10; families come in the order
    // ttyACM, ttyS, ttyUSB.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.family != b.family ? a.family < b.family : a.number < b.number;
    });
    std::vector<SerialPortInfo> ports;
    for (auto& f : found)
        ports.push_back(std::move(f.info));
    return ports;
}

std::string SerialPortLabel(const SerialPortInfo& port)
{
    return port.byId.empty() ? port.device : port.device + " (" + port.byId + ")";
}

std::string SerialOpenReason(int error)
{
    // The two own codes are negative, so they cannot clash with the positive errno values.
    switch (error) {
    case kNotATerminal: return "it is not a serial device";
    case kNotAPortName: return "the name is neither COM1 to COM256 nor a device path under /dev/";
    case ENOENT:
    case ENODEV:
    case ENXIO: return "the device does not exist";
    case EACCES:
    case EPERM: return "permission denied (the user must be a member of the dialout group)";
    case EBUSY: return "the device is in use by another program";
    default: return std::strerror(error);
    }
}
