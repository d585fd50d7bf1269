/*
 * Tests the link layer without a real port: the lamp messages a link posts, the base link's
 * refusals, serial port names, timeouts per baud rate and the message codes held to be secret.
 * Most tests walk a table or list of cases, and SCOPED_TRACE or the streamed code names the
 * failing one. The lamp test pairs a scripted link with a window that records what is posted to
 * it.
 */
#include <gtest/gtest.h>

#include "RecordingMessageTarget.h"
#include "ScriptedLink.h"
#include "comm/Comm.h"
#include "comm/SecretCodes.h"
#include "comm/SerialComm.h"
#include "platform/WindowMessages.h"

// Each case gets a new window and link, so the messages counted belong to one call.
TEST(Comm, ActivityLampsFollowEveryReadAndWrite)
{
    struct Case {
        const char* name;
        bool read;
        int result;
        bool posted;
        uintptr_t lamp;
    };
    const Case cases[] = {
        {"write ok", false, LINK_OK, true, kLampWriteOk},
        {"write failed", false, LINK_IO, true, kLampWriteFailed},
        {"read ok", true, LINK_OK, true, kLampReadOk},
        {"read failed", true, LINK_BUFFER, true, kLampReadFailed},
        {"read timed out: no lamp", true, LINK_TIMEOUT, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageTarget window;
        ScriptedLink link(&window);
        uint8_t buf[8] = {};
        size_t n = sizeof buf;
        int result;
        if (c.read) {
            // For the timeout case the script stays empty, and a read with nothing queued is
            // expected to time out.
            if (c.result != LINK_TIMEOUT)
                link.reads.push_back({c.result, {0x01}});
            result = link.Read(buf, n);
        } else {
            link.writeResult = c.result;
            result = link.Write(buf, 1);
        }
        EXPECT_EQ(result, c.result);
        const auto posted = window.Messages();
        if (!c.posted) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        // An assertion that stops the test, because the next line reads the first element.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0], (RecordingMessageTarget::Message{Msg::LinkLamps, c.lamp, c.result, false}));
    }
}

TEST(Comm, BaseLinkHasNoReadOrWrite)
{
    CComm link(nullptr);
    uint8_t b[4];
    // Starts at 4, so the check for 0 below proves that the failed read resets the count.
    size_t n = sizeof b;
    EXPECT_EQ(link.Read(b, n), LINK_NOT_SUPPORTED);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(link.Write(b, 1), LINK_NOT_SUPPORTED);
    EXPECT_EQ(link.GetTerminator(), kNoTerminator);
    link.SetParams(-1, 0xDD);
    EXPECT_EQ(link.GetTerminator(), 0xDD);
}

TEST(SerialPortName, ComNamesMapToDevices)
{
    struct Case {
        const char* name;
        const char* device; // nullptr: refused
    };
    // The device number is one below the COM number, so COM10 gives ttyS9. Case is ignored, and
    // the number must lie in 1 to 256 without a leading zero. The last path begins with /dev/ but
    // leads out of it, so the prefix alone is not enough.
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com2", "/dev/ttyS1"},
        {"Com10", "/dev/ttyS9"},
        {"COM256", "/dev/ttyS255"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"COM0", nullptr},
        {"COM01", nullptr},
        {"COM257", nullptr},
        {"COM", nullptr},
        {"COM1x", nullptr},
        {"COM-1", nullptr},
        {"NUL", nullptr},
        {"", nullptr},
        {"ttyS0", nullptr},
        {"/etc/passwd", nullptr},
        {"/dev/../etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = SerialDevicePath(c.name);
        if (!c.device) {
            EXPECT_FALSE(path.has_value());
            continue;
        }
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, c.device);
    }
}

TEST(SerialPortName, LinkTimeoutsFollowTheBaudRate)
{
    struct Case {
        int baud;
        uint32_t constant, multiplier;
    };
    // The multipliers agree with 96000 / baud in whole numbers: 10 at 9600, 2 at 38400 (2.5 cut)
    // and 0 at 115200.
    const Case cases[] = {
        {9600, 2200, 10},
        {19200, 1100, 5},
        {38400, 1100, 2},
        {115200, 1100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        const auto t = SerialLinkTimeouts(c.baud);
        // Stops here on an empty result, which the lines below would dereference.
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->interval, 0xFFFFFFFFu);
        EXPECT_EQ(t->readMultiplier, 0u);
        EXPECT_EQ(t->readConstant, c.constant);
        EXPECT_EQ(t->writeConstant, c.constant);
        EXPECT_EQ(t->writeMultiplier, c.multiplier);
    }
    EXPECT_FALSE(SerialLinkTimeouts(0).has_value()) << "never divides by a rate of 0";
    EXPECT_FALSE(SerialLinkTimeouts(-9600).has_value());
}

TEST(SecretCodes, LoginsPasswordsAndCommunities)
{
    for (int code : {207, 208, 255, 256, 257, 258, 259, 260, 262, 263})
        EXPECT_TRUE(IsSecretMessageCode(code)) << code;
    // 206, 209, 254, 261 and 264 lie right beside secret codes and pin the edges of the ranges;
    // 261 is a gap between two of them.
    for (int code : {0, 1, 9, 206, 209, 254, 261, 264, 1023})
        EXPECT_FALSE(IsSecretMessageCode(code)) << code;
}
