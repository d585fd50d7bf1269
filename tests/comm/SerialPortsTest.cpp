// The serial devices the communications dialog offers, read from a folder
// laid out like /dev and /sys/class/tty, and the reasons a device does not
// open, from real opens.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "../support/TempDir.h"
#include "comm/CommSettingsRules.h"
#include "comm/SerialComm.h"
#include "comm/SerialPorts.h"

namespace {

namespace fs = std::filesystem;

// Missing parent folders are made first because an ofstream does not create them, and a failed
// open would pass unnoticed here. An existing file is emptied before the new content goes in.
void Touch(const std::string& path, const std::string& content = "")
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << content;
}

TEST(SerialPorts, ListsTheDevicesTheMachineHasWithTheirStableNames)
{
    TempDir root;
    const std::string dev = root.File("dev");
    // Five of these names must not be listed: tty0, ttyS with no number, ttySx, ttyprintk and
    // null.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0", "ttyS",
                             "ttySx", "ttyprintk", "null"})
        Touch(dev + "/" + name);
    fs::create_directories(dev + "/ttyUSB9"); // a folder is no device
    // ttyS0 and ttyS10 have a UART, ttyS1 has none, ttyS2 does not say.
    Touch(root.File("sys/class/tty/ttyS0/type"), "4\n");
    // A type of 0 keeps ttyS1 off the expected list, while a missing type file does not exclude
    // ttyS2.
    Touch(root.File("sys/class/tty/ttyS1/type"), "0\n");
    Touch(root.File("sys/class/tty/ttyS10/type"), "4\n");
    fs::create_directories(dev + "/serial/by-id");
    // The link target is relative to by-id, so ../../ttyUSB1 climbs to the dev folder under the
    // temporary root and never reaches the machine's own /dev.
    fs::create_symlink("../../ttyUSB1", dev + "/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0");
    fs::create_symlink("../../ttyACM0", dev + "/serial/by-id/usb-Qorvix_Panel_77-if00");

    // Ports are ordered by number within a family: ttyS2 comes before ttyS10, which a plain string
    // comparison would put first.
    const std::vector<SerialPortInfo> expected = {
        {dev + "/ttyACM0", "usb-Qorvix_Panel_77-if00"},
        {dev + "/ttyS0", ""},
        {dev + "/ttyS2", ""},
        {dev + "/ttyS10", ""},
        {dev + "/ttyUSB0", ""},
        {dev + "/ttyUSB1", "usb-FTDI_FT232R_A1B2-if00-port0"},
    };
    EXPECT_EQ(ListSerialPorts(root.Path()), expected);
    EXPECT_EQ(SerialPortLabel(expected.back()), dev + "/ttyUSB1 (usb-FTDI_FT232R_A1B2-if00-port0)");

    TempDir empty;
    EXPECT_TRUE(ListSerialPorts(empty.Path()).empty()) << "no /dev at all";
}

TEST(SerialPorts, PortListOffersEachDeviceOnceAndStoresItsPath)
{
    const std::vector<SerialPortInfo> present = {
        {"/dev/ttyS0", ""}, {"/dev/ttyS7", ""}, {"/dev/ttyUSB0", "usb-FTDI_A1-if00-port0"}};
    using E = std::vector<CommComboEntry>;
    // COM1 is /dev/ttyS0 already; the stored device is not offered twice.
    EXPECT_EQ(PortEntries("/dev/ttyUSB0", present),
              (E{{"/dev/ttyUSB0", 0, ""},
                 {"COM1", 1, ""},
                 {"COM2", 2, ""},
                 {"COM3", 3, ""},
                 {"COM4", 4, ""},
                 {"/dev/ttyS7", 0, "/dev/ttyS7"}}));
    // COM2 is already among the four fixed names, so it adds no entry of its own: COM1 to COM4,
    // ttyS7 and ttyUSB0 make six.
    const E entries = PortEntries("COM2", present);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries.back(), (CommComboEntry{"/dev/ttyUSB0 (usb-FTDI_A1-if00-port0)", 0, "/dev/ttyUSB0"}));

    struct Case { const char* text; const char* port; };
    const Case cases[] = {
        {"/dev/ttyUSB0 (usb-FTDI_A1-if00-port0)", "/dev/ttyUSB0"}, // a listed device: its path
        {"COM3", "COM3"},
        {"  /dev/ttyACM3 ", "/dev/ttyACM3"}, // typed
        {"com9", "com9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Text equal to an entry's label gives that entry's stored path. Other text comes back
        // without its outer blanks and with its case kept, so com9 is not turned into COM9.
        EXPECT_EQ(PortOfText(entries, c.text), c.port);
    }
}

TEST(SerialPorts, AFailedOpenSaysWhy)
{
    struct Case { const char* name; std::string port; const char* reason; };
    // /dev/null exists and can be opened, so it gets past the point where the missing device fails
    // and is turned down for not being a terminal.
    const Case cases[] = {
        {"missing device", "/dev/meroedit-no-such-port", "the device does not exist"},
        {"not a terminal", "/dev/null", "it is not a serial device"},
        {"not a port name", "ttyS0", "the name is neither COM1 to COM256 nor a device path under /dev/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCommSerial serial(nullptr);
        EXPECT_EQ(serial.Open(c.port), LINK_OPEN);
        EXPECT_EQ(SerialOpenReason(serial.OpenError()), c.reason);
    }
    // These two errors depend on the user's groups and on other processes, so their codes are
    // passed in directly instead of coming from an open.
    EXPECT_EQ(SerialOpenReason(EACCES), "permission denied (the user must be a member of the dialout group)");
    EXPECT_EQ(SerialOpenReason(EBUSY), "the device is in use by another program");
}

} // namespace
