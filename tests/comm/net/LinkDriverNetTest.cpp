// The link driver end to end against the intercom emulator: connecting over
// a pseudo-terminal and over UDP on 127.0.0.1, and the fall-back after
// unanswered connect bytes.

#include <gtest/gtest.h>

#include <thread>

#include "LinkGlobals.h"
#include "RecordingMessageTarget.h"
#include "comm/MEROComm.h"
#include "emulator/IntercomEmulator.h"
#include "platform/WindowMessages.h"
#include "platform/Profile.h"

namespace {

using namespace std::chrono_literals;

// Plays the window thread: hands waiting pairs to the driver until pred holds.
bool PumpUntil(CMEROComm& driver, const std::function<bool()>& pred, std::chrono::milliseconds timeout = 15s)
{
    // The deadline uses the steady clock, so a change of the system time can't shorten or stretch
    // the wait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        // Received pairs are handled before pred is checked, so pred sees their effect in the same
        // pass. Nothing else in this loop hands them over, so a plain sleep in a test would not
        // replace it.
        driver.ProcessReceived(0, kAllPairs);
        if (pred())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// Fills the profile section that LoadConnectionSettings reads, so call it before that. All five
// keys are written each time, which keeps values from an earlier test out; the empty partner and
// "N" leave only one controller to talk to.
void Settings(const std::string& type, const std::string& port, const std::string& net)
{
    const std::string section = IntercomSection("qorvix");
    WriteProfileString(section, "ConnectionType", type);
    WriteProfileString(section, "ComPort", port);
    WriteProfileString(section, "NetAddress", net);
    WriteProfileString(section, "PartnerAddress", "");
    WriteProfileString(section, "ConnectToPartner", "N");
}

// Each test connects as a freshly started program does.
class LinkDriverNet : public ::testing::Test {
    // gtest builds a new fixture for each test, so this member is constructed anew before each
    // test body.
    FreshLinkGlobals m_globals;
};

CommTimings Short()
{
    CommTimings t;
    t.period = 200ms;
    t.afterFinishStatus = 1ms;
    return t;
}

TEST_F(LinkDriverNet, ConnectsOverAPseudoTerminal)
{
    IntercomEmulator emu;
    ASSERT_TRUE(emu.StartPty());
    // An empty connection type selects the serial link, as the check of GetConnectionType below
    // confirms.
    Settings("", emu.SlavePath(), "");
    RecordingMessageTarget window;
    CMEROComm driver;
    driver.SetTimings(Short());
    driver.LoadConnectionSettings();
    ASSERT_EQ(driver.GetConnectionType(), kConnSerial);
    ASSERT_TRUE(driver.OpenConnection(&window));
    EXPECT_TRUE(PumpUntil(driver, [&] { return driver.GetState() == kStateOnline; }));
    const auto received = emu.Received();
    // Stops the test here if nothing arrived, because front() on an empty vector is undefined.
    ASSERT_FALSE(received.empty());
    EXPECT_FALSE(received.front().framed);
    EXPECT_EQ(received.front().rawByte, 0x9E);
    EXPECT_GE(emu.Stats().hellos, 1);
    driver.Close();
}

TEST_F(LinkDriverNet, ConnectsOverUdpWithALinkId)
{
    IntercomEmulator emu;
    ASSERT_TRUE(emu.StartUdp());
    Settings("NET", "COM1", "127.0.0.1");
    RecordingMessageTarget window;
    CMEROComm driver;
    driver.SetTimings(Short());
    // StartUdp was given no port, so the emulator's port is read back and must be set before the
    // connection is opened.
    driver.SetRemoteUdpPort(emu.Port());
    driver.LoadConnectionSettings();
    ASSERT_EQ(driver.GetConnectionType(), kConnNetwork);
    ASSERT_TRUE(driver.OpenConnection(&window));
    EXPECT_TRUE(PumpUntil(driver, [&] { return driver.GetState() == kStateOnline; }));
    EXPECT_TRUE(emu.SessionOpen());
    const auto frames = emu.ReceivedFrames();
    // Guards the two indexed reads below: the link id request (218) has to come first, then a 219.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].code, 218);
    EXPECT_EQ(frames[1].code, 219);
    // Polls keep the session: framed 219s.
    EXPECT_TRUE(PumpUntil(driver, [&] { return emu.ReceivedFrames(219).size() >= 3; }));
    // The controller that answered is remembered.
    EXPECT_EQ(ReadProfileString(IntercomSection("qorvix"), "ConnectToPartner", "?"), "N");
    driver.Close();
}

TEST_F(LinkDriverNet, EmptyNetAddressIsNotOpenedAsBroadcast)
{
    Settings("NET", "COM1", "");
    RecordingMessageTarget window;
    CMEROComm driver;
    driver.LoadConnectionSettings();
    EXPECT_FALSE(driver.OpenConnection(&window));
    EXPECT_FALSE(driver.IsOpen());
}

TEST_F(LinkDriverNet, UnansweredConnectBytesFallBackToConnecting)
{
    IntercomEmulator emu;
    ASSERT_TRUE(emu.StartPty());
    // A count of 1000 far exceeds the six connect bytes expected below, so none of them gets an
    // answer.
    emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuRawByteCode).Count(1000));
    Settings("", emu.SlavePath(), "");
    RecordingMessageTarget window;
    CMEROComm driver;
    driver.SetTimings(Short());
    driver.LoadConnectionSettings();
    ASSERT_TRUE(driver.OpenConnection(&window));
    auto refused = [&] {
        // Searches all messages recorded so far, so later ones can't hide the refusal; a refusal
        // carrying another state doesn't count.
        for (const auto& m : window.Messages())
            if (m.msg == Msg::LinkRefused && m.wParam == kStateConnect)
                return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(driver, refused, 30s));
    // One connect byte and five resends.
    EXPECT_GE(emu.Stats().rawBytes, 6);
    // Giving up on the connect bytes leaves the port open.
    EXPECT_TRUE(driver.IsOpen());
    driver.Close();
}

} // namespace
