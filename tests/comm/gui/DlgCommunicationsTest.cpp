// The communications dialog: what it shows of the stored settings, what OK
// writes, and the link it reopens against the intercom emulator over a real
// pseudo-terminal and UDP on 127.0.0.1.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CommGuiRig.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "comm/gui/DlgCommunications.h"
#include "emulator/IntercomEmulator.h"

namespace {

// Plays the application around the dialog. Its answers are plain fields that a test sets before it
// opens the dialog, and what the dialog asks for is kept in drops and applied to be checked
// afterwards. File mode is simply the opposite of online, so the two cannot disagree.
struct TestHost : CommDialogHost {
    explicit TestHost(CMEROComm& link, MessageTarget* owner) : link(link), owner(owner) {}
    CMEROComm& Link() override { return link; }
    MessageTarget* LinkOwner() override { return owner; }
    bool IsOnline() const override { return online; }
    bool IsFileMode() const override { return !online; }
    bool IsServerState() const override { return server; }
    bool IsViewState() const override { return view; }
    bool HasSeveralSessions() const override { return sessions; }
    bool MayChangeConnection() const override { return mayChange; }
    void DropToFileMode() override
    {
        // Counted as well as carried out, because a test has to tell one drop from none even when
        // the host was not online to begin with.
        ++drops;
        online = false;
    }
    std::array<AuxPortSetting, 2> AuxPorts() const override { return aux; }
    bool SendAuxPortSettings() const override { return sendAux; }
    void ApplyAuxPorts(const std::array<AuxPortSetting, 2>& pending) override { applied = pending; }
    std::vector<SerialPortInfo> SerialPorts() const override { return ports; }
    bool IsUsbAvailable() const override { return usb; }

    // The host owns neither the link nor the message target; both belong to the fixture, which
    // destroys the host before them.
    CMEROComm& link;
    MessageTarget* owner;
    bool online = false, server = false, view = false, sessions = false, mayChange = true, sendAux = false;
    bool usb = true;
    int drops = 0;
    std::array<AuxPortSetting, 2> aux{};
    std::array<AuxPortSetting, 2> applied{};
    std::vector<SerialPortInfo> ports;
};

struct CommDialogTest : ::testing::Test {
    CommDialogTest()
    {
        link.SetTimings(QuickTimings());
        // Whether the advanced part is shown is kept by the class, not by one dialog, so a test
        // that opened it would change how the next test's dialog starts.
        CDlgCommunications::SetAdvancedShown(false);
    }
    // The link must be closed here, in the body. The members are destroyed in reverse order, so
    // the frame with the message target goes before the link, and an open link would be left with
    // a target that no longer exists.
    ~CommDialogTest() override { link.Close(); }

    // Opens the link as the frame does at start-up, over the emulator's pty.
    bool ConnectOverPty()
    {
        // The order matters: the path of the pseudo-terminal is known only once the emulator has
        // started, and the link has to load the settings after they are written. A failure is
        // reported with ADD_FAILURE and false, since the ASSERT macros cannot be used in a
        // function that returns a value.
        std::string error;
        if (!emu.StartPty(&error)) {
            ADD_FAILURE() << error;
            return false;
        }
        WriteConnection("SERIAL", emu.SlavePath());
        link.LoadConnectionSettings();
        // Opening only starts the link. It reaches the online state while the event loop runs, so
        // the wait must pump events.
        return link.OpenConnection(&frame.target) && PumpUntil([&] { return link.GetState() == kStateOnline; });
    }

    // Picks a combo entry as the user does.
    static void Choose(QComboBox* combo, int index)
    {
        // In Qt a change made by setCurrentIndex does not emit activated, which is reserved for
        // the user's own choice, so the signal is sent by hand.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Declared before the link so that it outlives it: the emulator is the other end of the line.
    IntercomEmulator emu;
    CMEROComm link;
    TestFrame frame{link};
    TestHost host{link, &frame.target};
};

TEST_F(CommDialogTest, OpensAsTheStoredSettingsSay)
{
    struct Case {
        const char* name;
        const char *type, *port, *baud, *partner, *toPartner;
        int mode;
        const char* portShown;
        // Four when the stored port is one of COM1 to COM4, five when another port such as NUL or
        // a device path stands in front of them.
        int portEntries;
        int baudIndex;
        const char* partnerShown;
        bool lastPartnerShown;
    };
    const Case cases[] = {
        {"NET port with an empty type is the network", "", "NET", "38400", "", "N", kCommModeNetwork, "COM1", 4, 2,
         "n/a", false},
        {"a pseudo-terminal is kept as the port", "", "/dev/pts/42", "9600", "", "N", kCommModeSerial,
         "/dev/pts/42", 5, 0, "n/a", false},
        {"a rate not offered selects no entry", "SERIAL", "COM2", "57600", "", "N", kCommModeSerial, "COM2", 4, -1,
         "n/a", false},
        {"the partner answered last", "NET", "COM1", "19200", "10.9.8.7", "Y", kCommModeNetwork, "COM1", 4, 1,
         "10.9.8.7", true},
        {"NUL type shows the NUL port", "NUL", "COM3", "38400", "", "N", kCommModeSerial, "NUL", 5, 2, "n/a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the dialog is made, so that the dialog finds this case's settings and not
        // those of the round before.
        WriteConnection(c.type, c.port, c.baud, "10.1.2.3", c.partner, c.toPartner);
        CDlgCommunications dlg(host);
        // The dialog has to be shown: Qt reports a child of a hidden window as not visible, and
        // the check of the last partner label would fail.
        dlg.show();
        // Checks all three buttons, so that exactly the one of the expected mode is on.
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(dlg.Radio(m)->isChecked(), m == c.mode) << m;
        EXPECT_EQ(dlg.PortCombo()->currentText().toStdString(), c.portShown);
        EXPECT_EQ(dlg.PortCombo()->count(), c.portEntries);
        EXPECT_EQ(dlg.PortCombo()->isEnabled(), c.mode == kCommModeSerial);
        EXPECT_EQ(dlg.AddressEdit()->isEnabled(), c.mode == kCommModeNetwork);
        EXPECT_EQ(dlg.BaudCombo()->currentIndex(), c.baudIndex);
        EXPECT_EQ(dlg.PartnerLabel()->text().toStdString(), c.partnerShown);
        EXPECT_EQ(dlg.LastPartnerLabel()->isVisible(), c.lastPartnerShown);
        EXPECT_EQ(dlg.AddressEdit()->text().toStdString(), "10.1.2.3");
        dlg.reject();
    }
}

TEST_F(CommDialogTest, TypingAnAddressForgetsThePartner)
{
    WriteConnection("NET", "COM1", "38400", "10.0.0.1", "10.0.0.2", "Y");
    CDlgCommunications dlg(host);
    dlg.show();
    ASSERT_TRUE(dlg.LastPartnerLabel()->isVisible());
    // A single key is enough. The partner belongs to the old address, so any edit makes it
    // unknown.
    QTest::keyClicks(dlg.AddressEdit(), "5");
    EXPECT_EQ(dlg.PartnerLabel()->text().toStdString(), "n/a");
    EXPECT_FALSE(dlg.LastPartnerLabel()->isVisible());
    EXPECT_FALSE(dlg.Settings().connectToPartner);
    EXPECT_EQ(dlg.Settings().partnerAddress, "0.0.0.0");
    dlg.reject();
    // Cancel writes nothing.
    EXPECT_EQ(ConnectionValue("PartnerAddress"), "10.0.0.2");
}

TEST_F(CommDialogTest, OkWritesTheSettingsAndReopensOverThePty)
{
    std::string error;
    ASSERT_TRUE(emu.StartPty(&error)) << error;
    // A Linux device path stays the port beside COM1 to COM4.
    WriteConnection("", emu.SlavePath(), "9600");
    CDlgCommunications dlg(host);
    dlg.show();
    ASSERT_EQ(dlg.PortCombo()->itemText(0).toStdString(), emu.SlavePath());
    // Entry 2 is 38400, which differs from the stored 9600, so the check of the written rate
    // proves that the choice was taken.
    Choose(dlg.BaudCombo(), 2);
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ConnectionValue("ConnectionType"), "SERIAL");
    EXPECT_EQ(ConnectionValue("ComPort"), emu.SlavePath());
    EXPECT_EQ(ConnectionValue("BaudRate"), "38400");
    EXPECT_EQ(ConnectionValue("NetAddress"), "");
    // Stays empty, because no address was typed; only an edit of the address turns the partner
    // into 0.0.0.0.
    EXPECT_EQ(ConnectionValue("PartnerAddress"), "");
    EXPECT_EQ(ConnectionValue("ConnectToPartner"), "N");
    // The port is open as soon as OK returns, while the online state needs an exchange with the
    // emulator and is waited for.
    EXPECT_TRUE(link.IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return link.GetState() == kStateOnline; }));
    // At least one, not exactly one, as the link may greet more than once before it is online.
    EXPECT_GE(emu.Stats().hellos, 1);
    EXPECT_EQ(host.drops, 0);
}

// The machine's serial devices are offered beside COM1 to COM4, a listed
// one is stored as its path, and a path typed into the list opens the link.
TEST_F(CommDialogTest, MachinesSerialDevicesAreOfferedAndATypedPathOpens)
{
    std::string error;
    ASSERT_TRUE(emu.StartPty(&error)) << error;
    host.ports = {{"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "usb-FTDI_FT232R_A1B2-if00-port0"}, {"/dev/ttyACM0", ""}};
    WriteConnection("SERIAL", "COM2");
    {
        // The first dialog lives in a block of its own, so it is gone before the second one is
        // made.
        CDlgCommunications dlg(host);
        dlg.show();
        QComboBox* ports = dlg.PortCombo();
        ASSERT_EQ(ports->count(), 6) << "COM2, COM1, COM3, COM4, then ttyUSB0 and ttyACM0 (ttyS0 is COM1)";
        // The description in brackets is for display only. The stored text further down is the
        // bare path, without it.
        EXPECT_EQ(ports->itemText(4).toStdString(), "/dev/ttyUSB0 (usb-FTDI_FT232R_A1B2-if00-port0)");
        EXPECT_EQ(ports->itemText(5).toStdString(), "/dev/ttyACM0");
        EXPECT_TRUE(ports->isEditable());
        Choose(ports, 4);
        SaveScreenshot(dlg, QStringLiteral("comm_dialog_serial_devices"));
        // Must exist before OK is clicked, since it receives the question that is raised during
        // the click.
        ScriptedPrompt prompt; // the adapter is not there: its failure is told
        dlg.OkButton()->click();
        // Stored although the device could not be opened: the settings are kept whatever becomes
        // of the link.
        EXPECT_EQ(ConnectionValue("ComPort"), "/dev/ttyUSB0");
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_NE(prompt.asked[0].text.find("/dev/ttyUSB0: "), std::string::npos) << prompt.asked[0].text;
    }
    CDlgCommunications dlg(host);
    dlg.show();
    QComboBox* ports = dlg.PortCombo();
    ports->setFocus();
    // Selects the shown port so that the typed path replaces it and is not added to it.
    ports->lineEdit()->selectAll();
    QTest::keyClicks(ports->lineEdit(), QString::fromStdString(emu.SlavePath()));
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ConnectionValue("ComPort"), emu.SlavePath());
    ASSERT_TRUE(PumpUntil([&] { return link.GetState() == kStateOnline; }));
}

TEST_F(CommDialogTest, OkOnTheNetworkReopensOverUdp)
{
    std::string error;
    ASSERT_TRUE(emu.StartUdp(0, &error)) << error;
    // The emulator was started with port 0, which lets the system pick a free one, so the link has
    // to be told the real number before OK reopens it.
    link.SetRemoteUdpPort(emu.Port());
    WriteConnection("SERIAL", "COM1", "38400", "", "10.0.0.9", "N");
    CDlgCommunications dlg(host);
    dlg.show();
    dlg.Radio(kCommModeNetwork)->click();
    EXPECT_FALSE(dlg.PortCombo()->isEnabled());
    EXPECT_TRUE(dlg.AddressEdit()->isEnabled());
    QTest::keyClicks(dlg.AddressEdit(), "127.0.0.1");
    SaveScreenshot(dlg, QStringLiteral("comm_dialog_network"));
    dlg.OkButton()->click();
    EXPECT_EQ(ConnectionValue("ConnectionType"), "NET");
    EXPECT_EQ(ConnectionValue("NetAddress"), "127.0.0.1");
    EXPECT_EQ(ConnectionValue("PartnerAddress"), "0.0.0.0");
    // The serial port is kept while the network is used, so going back to serial finds it again.
    EXPECT_EQ(ConnectionValue("ComPort"), "COM1");
    ASSERT_TRUE(PumpUntil([&] { return link.GetState() == kStateOnline; }));
    EXPECT_TRUE(link.IsNetworkLink());
    EXPECT_TRUE(emu.SessionOpen());
    EXPECT_EQ(host.drops, 0);
}

TEST_F(CommDialogTest, AFailedReopenDropsToFile)
{
    ScriptedPrompt prompt;
    ASSERT_TRUE(ConnectOverPty());
    host.online = true;
    // Only the stored settings change here. The link opened above keeps running on the
    // pseudo-terminal until OK closes it.
    WriteConnection("SERIAL", "/dev/meroedit-no-such-port");
    CDlgCommunications dlg(host);
    dlg.show();
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The old link is closed before the new one is tried, and it is not restored when that fails.
    // This is why the host has to drop to file mode.
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(host.drops, 1);
    EXPECT_FALSE(host.online);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "The COM port specified is not available.\n/dev/meroedit-no-such-port: the device does not exist.");
    EXPECT_EQ(ConnectionValue("ComPort"), "/dev/meroedit-no-such-port");
}

TEST_F(CommDialogTest, NulPortNeedsConfirmation)
{
    ASSERT_TRUE(ConnectOverPty());
    // The worker's address serves as the mark of the open link: the same pointer after an action
    // means that the link was not reopened.
    const CCommWorker* worker = link.GetWorker();
    // The type NUL outranks the stored path, so the dialog shows NUL while the path remains in the
    // settings.
    WriteConnection("NUL", emu.SlavePath());

    {
        SCOPED_TRACE("No keeps the dialog and the link");
        ScriptedPrompt prompt;
        prompt.Answer(AnswerNo);
        CDlgCommunications dlg(host);
        dlg.show();
        ASSERT_EQ(dlg.PortCombo()->currentText().toStdString(), "NUL");
        dlg.OkButton()->click();
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text,
                  "Are you sure you want to set the port to NUL? Any outstanding changes will not be sent to the "
                  "intercom.");
        EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(link.GetWorker(), worker);
        // After No nothing has been written; the text is still the one stored before the dialog
        // was opened.
        EXPECT_EQ(ConnectionValue("ConnectionType"), "NUL");
        // The stored port is offered again; OK now needs no question.
        EXPECT_EQ(dlg.PortCombo()->currentText().toStdString(), emu.SlavePath());
        dlg.OkButton()->click();
        // Still the one question from before, as the port shown is now a real one and the type
        // becomes SERIAL.
        EXPECT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(ConnectionValue("ConnectionType"), "SERIAL");
        ASSERT_TRUE(PumpUntil([&] { return link.GetState() == kStateOnline; }));
    }
    {
        SCOPED_TRACE("Yes stores NUL and leaves no link");
        WriteConnection("NUL", "COM2");
        ScriptedPrompt prompt;
        prompt.Answer(AnswerYes);
        CDlgCommunications dlg(host);
        dlg.show();
        dlg.OkButton()->click();
        EXPECT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(ConnectionValue("ConnectionType"), "NUL");
        EXPECT_EQ(ConnectionValue("ComPort"), "NUL");
        EXPECT_FALSE(link.IsOpen());
        // One drop in the whole test: neither the refused question nor the successful reopening in
        // the block above caused any.
        EXPECT_EQ(host.drops, 1);
    }
}

TEST_F(CommDialogTest, InServerStateOkNeitherWritesNorReopens)
{
    ASSERT_TRUE(ConnectOverPty());
    host.online = true;
    host.server = true;
    const CCommWorker* worker = link.GetWorker();
    CDlgCommunications dlg(host);
    dlg.show();
    // A complete and valid change is entered, so it is the server state alone that keeps OK from
    // using it.
    dlg.Radio(kCommModeNetwork)->click();
    QTest::keyClicks(dlg.AddressEdit(), "127.0.0.1");
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // SERIAL and the empty address are what ConnectOverPty stored.
    EXPECT_EQ(ConnectionValue("ConnectionType"), "SERIAL");
    EXPECT_EQ(ConnectionValue("NetAddress"), "");
    EXPECT_EQ(link.GetWorker(), worker);
    EXPECT_EQ(link.GetState(), kStateOnline);
    EXPECT_EQ(host.drops, 0);
}

TEST_F(CommDialogTest, AdvancedPartSendsTheAuxiliaryPorts)
{
    ASSERT_TRUE(ConnectOverPty());
    host.online = true;
    host.sessions = true;
    host.sendAux = true;
    // J9 has no protocol and no rate, J10 has both protocols and rate 2.
    host.aux = {AuxPortSetting{0, -1}, AuxPortSetting{3, 2}};
    CDlgCommunications dlg(host);
    dlg.show();
    ASSERT_TRUE(dlg.AdvancedButton()->isVisible());
    EXPECT_FALSE(dlg.AdvancedPart()->isVisible());
    dlg.AdvancedButton()->click();
    ASSERT_TRUE(dlg.AdvancedPart()->isVisible());
    EXPECT_TRUE(CDlgCommunications::IsAdvancedShown());
    // J9: choose 19.2 kbps while both protocols are off: the first turns on.
    QComboBox* j9Baud = nullptr;
    QComboBox* j10Baud = nullptr;
    for (auto* combo : dlg.AdvancedPart()->findChildren<QComboBox*>()) {
        // The boxes are told apart by their control numbers, so the test does not depend on the
        // order in which findChildren returns them.
        if (ControlIdOf(combo) == CDlgCommunications::kIdJ9Baud)
            j9Baud = combo;
        if (ControlIdOf(combo) == CDlgCommunications::kIdJ10Baud)
            j10Baud = combo;
    }
    ASSERT_TRUE(j9Baud && j10Baud);
    EXPECT_EQ(j9Baud->currentIndex(), 0); // "Disabled"
    // Entry 0 is "Disabled", so each rate stands one place further down than its index: rate 2 is
    // entry 3.
    EXPECT_EQ(j10Baud->currentIndex(), 3);
    Choose(j9Baud, 2);
    Choose(j10Baud, 0); // disabled: both protocols off
    SaveScreenshot(dlg, QStringLiteral("comm_dialog_advanced"));
    dlg.OkButton()->click();
    // Entry 2 is rate 1, and since J9 had no protocol the first is turned on, giving {1, 1}.
    EXPECT_EQ(host.applied[0], (AuxPortSetting{1, 1}));
    EXPECT_EQ(host.applied[1], (AuxPortSetting{0, -1}));
    // The reopened link sends control requests once the intercom's
    // configuration is confirmed, as the hello reply does.
    ASSERT_TRUE(PumpUntil([&] { return link.GetState() == kStateOnline; }));
    link.ReplyServices().ConfirmConfiguration();
    // The request leaves while the event loop runs, so the frame has to be waited for before it
    // can be read. In it the missing rate of J10, -1, appears as the byte 0xFF.
    ASSERT_TRUE(PumpUntil([&] { return !emu.ReceivedFrames(134).empty(); }));
    // J9 at 19.2 kbps with the first protocol; J10 disabled.
    EXPECT_EQ(emu.ReceivedFrames(134)[0].data, (std::vector<uint8_t>{0, 2, 3, 1, 1, 0xFF, 0}));
    // The second click hides the part again and clears the state that the class keeps for later
    // dialogs.
    dlg.AdvancedButton()->click();
    EXPECT_FALSE(CDlgCommunications::IsAdvancedShown());
}

TEST_F(CommDialogTest, AdvancedIsOfferedOnlyOnlineWithSessions)
{
    WriteConnection("SERIAL", "COM1");
    struct Case {
        bool online, sessions, server, view, shown;
    };
    // The first case meets every condition. Each of the others changes one thing, in turn offline,
    // no sessions and the view state, and that alone must hide the button.
    const Case cases[] = {{true, true, false, false, true},
                          {false, true, false, false, false},
                          {true, false, false, false, false},
                          {true, true, false, true, false}};
    for (const auto& c : cases) {
        host.online = c.online;
        host.sessions = c.sessions;
        host.server = c.server;
        host.view = c.view;
        CDlgCommunications dlg(host);
        dlg.show();
        EXPECT_EQ(dlg.AdvancedButton()->isVisible(), c.shown);
        dlg.reject();
    }
}

TEST_F(CommDialogTest, WithoutTheConnectionRightNothingCanBeChosen)
{
    // Network mode is stored because there the address box is otherwise open for typing, so the
    // read-only check below shows the effect of the missing right.
    WriteConnection("NET", "COM1", "38400", "10.0.0.1");
    host.mayChange = false;
    CDlgCommunications dlg(host);
    dlg.show();
    for (int m = 0; m < 3; ++m)
        EXPECT_FALSE(dlg.Radio(m)->isEnabled());
    // The address is made read-only, while the buttons and lists are disabled.
    EXPECT_TRUE(dlg.AddressEdit()->isReadOnly());
    EXPECT_FALSE(dlg.PortCombo()->isEnabled());
    EXPECT_FALSE(dlg.BaudCombo()->isEnabled());
    dlg.reject();
}

} // namespace
