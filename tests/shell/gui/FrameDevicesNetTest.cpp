// The SNMP, controller Ethernet and logging settings dialogs end to end over
// UDP on 127.0.0.1: each command reads the intercom's values through the
// frame's command route before its dialog opens (nothing opens when the
// intercom stays silent), and the dialog's Apply or OK sends the write the
// emulator then holds; in SERVER or VIEW state the dialogs only show.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "ScopedRestore.h"
#include "FrameMenu.h"
#include "FrameUdpRig.h"
#include "ModalHelper.h"
#include "PictureColours.h"
#include "ScriptedPrompt.h"
#include "comm/RequestContext.h"
#include "devices/SNMPSettings.h"
#include "devices/gui/DlgIPConfig.h"
#include "devices/gui/DlgLogConfig.h"
#include "emulator/EmuSeededSetup.h"
#include "gui/Screenshot.h"
#include "platform/ByteIO.h"
#include "setup/SNMPFile.h"
#include "setup/gui/DlgSNMPConfig.h"
#include "ui/Colors.h"
#include "ui/ListModelCore.h"
#include "ui/Utilities.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunEdit.h"
#include "ui/gui/ZunIPAddressCtrl.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunRadioButton.h"

namespace {

using namespace std::chrono_literals;

// Gives the same number the address controls and settings return for this text, so the tests can
// compare numbers. Where it goes on the wire, u32be writes it high byte first.
uint32_t Ip(const char* text)
{
    std::string copy = text;
    return StringToIPAddress(copy);
}

// The frame's clock for its waits: real time, plus a second at every look
// while `fast` is set, so that a five-second wait for a silent intercom
// passes at once and the clock never runs backwards.
struct FastClock {
    // Shared with the clock inside the frame, so switching it here takes effect at the frame's
    // next look at the time.
    std::shared_ptr<std::atomic<bool>> fast = std::make_shared<std::atomic<bool>>(false);
    void Install(CMainFrame& frame)
    {
        // Keeps what the fast phase added. After five looks the clock runs five seconds ahead of
        // real time and stays there once `fast` is off; falling back to real time would make it
        // run backwards.
        auto extra = std::make_shared<std::chrono::nanoseconds>(0);
        // The lambda holds its own shared pointers, so it stays valid when the FastClock is
        // destroyed before the frame, as happens in the tests, where the rig is declared first.
        frame.SetPollClock([fast = fast, extra] {
            if (*fast)
                *extra += 1s;
            return std::chrono::steady_clock::now() + *extra;
        });
    }
};

// Runs the command with the emulator dropping every reply of code; true
// when a modal window opened meanwhile (it is closed then).
bool OpensWhileSilent(FrameUdpRig& rig, FastClock& clock, int command, int code)
{
    // A large count, so that repeated requests within the wait stay unanswered too and not just
    // the first one.
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, code).Count(1000));
    // Armed before the command. A dialog that does open is rejected at once, since the command
    // would otherwise not return.
    const ModalWatchScope watch(WhenModal([](QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
    }));
    *clock.fast = true;
    rig.frame->OnCommand(command);
    *clock.fast = false;
    // Removes the unused rest of the 1000 drops, which would swallow replies to later commands.
    rig.emu.ClearFaults();
    return watch.Watch().Acted();
}

// The hello that has the program read the capabilities the test sets.
std::vector<uint8_t> ControllerReply()
{
    // One leading byte, then 21 bytes for each controller: a DHCP byte, three addresses of 4
    // bytes, a 16-bit word and a MAC of 6. The left record takes bytes 1 to 21 and the right one
    // starts at 22, which is its DHCP byte.
    ByteWriter w;
    w.u8(3); // both controllers answered
    w.u8(0);
    for (const char* a : {"192.168.1.10", "255.255.255.0", "192.168.1.1"})
        w.u32be(Ip(a));
    w.u16be(0x1234);
    for (uint8_t b : {0x00, 0x11, 0x22, 0x33, 0x44, 0x55})
        w.u8(b);
    w.u8(1);
    for (const char* a : {"10.0.0.2", "255.0.0.0", "10.0.0.1"})
        w.u32be(Ip(a));
    w.u16be(0xBEEF);
    for (uint8_t b : {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5})
        w.u8(b);
    return w.take();
}

// The light magenta of a check box or radio button in VIEW or SERVER state.
const QColor kViewBoxTint(255, 204, 255);

// Keeps the order in which the writes arrived, so element 0 is the first write of that code.
std::vector<EmuWrite> WritesOf(const IntercomEmulator& emu, int code)
{
    std::vector<EmuWrite> out;
    for (const EmuWrite& w : emu.AppliedWrites())
        if (w.code == code)
            out.push_back(w);
    return out;
}

} // namespace

TEST(FrameDevicesNet, EthernetSetupShowsTheReplyAndSendsTheChangedController)
{
    FrameUdpRig rig(CapabilityHello());
    ScriptedPrompt prompt;
    // The capabilities decide what the dialog offers. Here 1 has the active controller asked for
    // first, and 69 lets the active controller be edited as well as the standby one.
    rig.emu.SetReply(93, EmuCapabilityReply({1, 2, 68, 69}));
    rig.emu.SetReply(91, {2}); // the right controller is active
    rig.emu.SetReply(220, ControllerReply());
    ASSERT_TRUE(rig.Start());
    FastClock clock;
    clock.Install(*rig.frame);
    ASSERT_TRUE(rig.frame->IsCommandAvailable(32984));
    // Forgets the requests made while the link came up, so the counts below belong to the command
    // alone.
    rig.emu.ClearReceived();

    // Runs inside OnCommand below, once the dialog is open. Everything up to the reject happens
    // while the command is still waiting for its dialog.
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgIPConfig*>(window);
        ASSERT_NE(dialog, nullptr);
        using F = CDlgIPConfig::Field;
        uint32_t value = 0;
        // Wire order address, mask, gateway; the MAC for information.
        const std::pair<F, const char*> left[] = {
            {F::Address, "192.168.1.10"}, {F::Mask, "255.255.255.0"}, {F::Gateway, "192.168.1.1"}};
        for (const auto& [field, text] : left) {
            dialog->AddressCtrl(kEthernetLeft, field)->GetAddress(value);
            EXPECT_EQ(value, Ip(text)) << text;
        }
        dialog->AddressCtrl(kEthernetRight, F::Gateway)->GetAddress(value);
        EXPECT_EQ(value, Ip("10.0.0.1"));
        // The label text starts with a space, which is part of the comparison.
        EXPECT_EQ(dialog->MacLabel(kEthernetLeft)->text(), " 00:11:22:33:44:55");
        EXPECT_EQ(dialog->Group(kEthernetLeft)->title(), "Left Controller (Standby)");
        EXPECT_EQ(dialog->Group(kEthernetRight)->title(), "Right Controller (Active)");
        // The right controller takes DHCP: its addresses are not edited.
        EXPECT_TRUE(dialog->AddressCtrl(kEthernetLeft, F::Address)->isEnabled());
        EXPECT_FALSE(dialog->AddressCtrl(kEthernetRight, F::Address)->isEnabled());
        EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
        EXPECT_EQ(dialog->CloseButton()->text(), "Close");
        SaveScreenshot(*dialog, "ethernet_setup");

        // DHCP on disables the left addresses at once; Apply sends DHCP 1
        // with the addresses shown, for the left controller only.
        QTest::mouseClick(dialog->DhcpBox(kEthernetLeft), Qt::LeftButton);
        EXPECT_FALSE(dialog->AddressCtrl(kEthernetLeft, F::Address)->isEnabled());
        EXPECT_TRUE(dialog->IsChanged(kEthernetLeft));
        EXPECT_EQ(dialog->CloseButton()->text(), "&Cancel");
        dialog->ApplyButton()->click();
        // An answered write clears the marks, so the dialog has nothing pending and its button
        // goes back to "Close".
        EXPECT_FALSE(dialog->IsChanged(kEthernetLeft));
        EXPECT_EQ(dialog->CloseButton()->text(), "Close");

        // A write without an answer keeps the marks for another try.
        QTest::mouseClick(dialog->DhcpBox(kEthernetLeft), Qt::LeftButton);
        // Drops one reply to the write. The fast clock lets the wait for it run out at once.
        rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 221));
        *clock.fast = true;
        dialog->ApplyButton()->click();
        *clock.fast = false;
        EXPECT_TRUE(dialog->IsChanged(kEthernetLeft));
        EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
        dialog->reject();
    });
    rig.frame->OnCommand(32984);
    EXPECT_EQ(rig.emu.ReceivedFrames(91).size(), 1u) << "capability 1: the active controller is asked first";
    ASSERT_FALSE(rig.emu.ReceivedFrames(220).empty());
    const std::vector<EmuWrite> writes = WritesOf(rig.emu, 221);
    // At least one and not exactly one, because the second Apply also sends a write, whose reply
    // was dropped. The first entry is the one that was answered.
    ASSERT_GE(writes.size(), 1u);
    ByteWriter expected;
    // The first byte says which controllers change, here only the left one, and the next is its
    // new DHCP value. The right record follows with its old values but is not selected. The MACs
    // of the reply are not sent back, so the block is 1 + 15 + 15 = 31 bytes long.
    expected.u8(1);
    expected.u8(1);
    for (const char* a : {"192.168.1.10", "255.255.255.0", "192.168.1.1"})
        expected.u32be(Ip(a));
    expected.u16be(0x1234);
    expected.u8(1);
    for (const char* a : {"10.0.0.2", "255.0.0.0", "10.0.0.1"})
        expected.u32be(Ip(a));
    expected.u16be(0xBEEF);
    EXPECT_EQ(writes[0].data, expected.take());
    // The answered write asks nothing; the one question comes from the write that got no reply.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Failed to set communications parameters.");

    // Silent intercom: nothing opens.
    EXPECT_FALSE(OpensWhileSilent(rig, clock, 32984, 220));
}

TEST(FrameDevicesNet, EthernetSetupRulesByCapability)
{
    FrameUdpRig rig(CapabilityHello());
    // Capability 88 without 69: only the standby controller's addresses can
    // be edited. The left controller is active when the link comes up; the
    // intercom has switched to the right one since, and Ethernet Setup asks
    // which one is active (capability 1) before it marks and locks them.
    rig.emu.SetReply(93, EmuCapabilityReply({1, 68, 88}));
    rig.emu.SetReply(91, {1});
    std::vector<uint8_t> reply = ControllerReply();
    // Byte 22 is the right controller's DHCP byte: 1 leading byte plus the 21 of the left record.
    // With it at 0, a locked address on the right can only come from the capabilities and not from
    // DHCP.
    reply[22] = 0; // the right controller without DHCP
    rig.emu.SetReply(220, reply);
    ASSERT_TRUE(rig.Start());
    // The old answer has to be in the document before the reply changes. Otherwise the link could
    // pick up the 2 by itself, and the test would not show that the command asks again.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.document.m_frameStatus[0] == 1; }));
    rig.emu.SetReply(91, {2});
    // Only the question asked by the command itself may be counted below.
    rig.emu.ClearReceived();
    QAction* ethernetSetup = MenuAction(*rig.frame, 32984);
    ASSERT_NE(ethernetSetup, nullptr);
    int shown = 0;
    WhenModal([&](QWidget* window) {
        ++shown;
        auto* dialog = qobject_cast<CDlgIPConfig*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Group(kEthernetLeft)->title(), "Left Controller (Standby)");
        EXPECT_EQ(dialog->Group(kEthernetRight)->title(), "Right Controller (Active)");
        EXPECT_TRUE(dialog->AddressCtrl(kEthernetLeft, CDlgIPConfig::Address)->isEnabled());
        EXPECT_FALSE(dialog->AddressCtrl(kEthernetRight, CDlgIPConfig::Address)->isEnabled());
        // Typing a field's own value again marks nothing; a new one marks
        // the controller and its field.
        CZunIPAddressCtrl* address = dialog->AddressCtrl(kEthernetLeft, CDlgIPConfig::Address);
        address->Field(2)->selectAll();
        QTest::keyClicks(address->Field(2), "1");
        EXPECT_FALSE(dialog->IsChanged(kEthernetLeft));
        address->Field(2)->selectAll();
        QTest::keyClicks(address->Field(2), "9");
        EXPECT_TRUE(dialog->IsChanged(kEthernetLeft));
        EXPECT_TRUE(address->IsChanged());
        EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
        dialog->reject();
    });
    ethernetSetup->trigger();
    EXPECT_EQ(rig.emu.ReceivedFrames(91).size(), 1u);
    // The command has stored the new answer in the document, and the titles and locks in the
    // dialog followed it.
    EXPECT_EQ(rig.document.m_frameStatus[0], 2);

    // Capability 65: one "Master Controller" group and a shorter dialog.
    CIntercom::Current().SetCapability(65, true);
    WhenModal([&](QWidget* window) {
        ++shown;
        auto* dialog = qobject_cast<CDlgIPConfig*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Group(kEthernetLeft)->title(), "Master Controller");
        EXPECT_FALSE(dialog->Group(kEthernetRight)->isVisible());
        EXPECT_FALSE(dialog->DhcpBox(kEthernetRight)->isEnabled());
        // Less than twice the height of the left group, so no room is kept for the hidden right
        // one.
        EXPECT_LT(dialog->height(), dialog->Group(kEthernetLeft)->height() * 2);
        SaveScreenshot(*dialog, "ethernet_setup_master");
        dialog->reject();
    });
    ethernetSetup->trigger();
    // The checks inside the callbacks count for nothing if a dialog does not open, so the openings
    // are counted.
    EXPECT_EQ(shown, 2);
}

TEST(FrameDevicesNet, SNMPConfigurationAppliesAndReadsBack)
{
    FrameUdpRig rig(CapabilityHello());
    ScriptedPrompt prompt;
    CSNMPSettings held;
    held.SetName("Studio A", false);
    held.SetReadCommunity("pub-key-7", false);
    held.AddValidHost(Ip("10.0.0.5"), false);
    std::vector<uint8_t> block(CSNMPSettings::kBlockSize);
    // Encode returns the number of bytes written; a full block shows that the reply has the size
    // the program reads.
    ASSERT_EQ(held.Encode(block, true), block.size());
    rig.emu.SetReply(93, EmuCapabilityReply({91}));
    rig.emu.SetReply(262, block);
    // What the intercom is sent is what it answers from then on.
    rig.emu.SetApplier(263, [](EmuSetupStore& store, const EmuWrite& w) { store.SetReply(262, w.data); });
    ASSERT_TRUE(rig.Start());
    FastClock clock;
    clock.Install(*rig.frame);
    // These settings are shared by the whole program. They are emptied before the test and again
    // when it ends, also when an ASSERT leaves it early.
    g_SNMPSettings.Clear();
    const AtScopeEnd settingsCleared([] { g_SNMPSettings.Clear(); });
    rig.emu.ClearReceived();

    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgSNMPConfig*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->TextEdit(CDlgSNMPConfig::Name)->text(), "Studio A");
        // Community strings are compared, never printed.
        EXPECT_TRUE(dialog->TextEdit(CDlgSNMPConfig::ReadCommunity)->text() == "pub-key-7");
        CZunListCtrl* traps = dialog->AddressList(CDlgSNMPConfig::Traps);
        CZunEdit* typed = dialog->AddressEdit(CDlgSNMPConfig::Traps);
        EXPECT_EQ(dialog->AddressList(CDlgSNMPConfig::Hosts)->GetCellText(0, 0), "10.0.0.5");
        EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
        EXPECT_EQ(dialog->CloseButton()->text(), "Do&ne");
        // Two dots are no address; a full one not listed can be added.
        QTest::keyClicks(typed, "10.1.1");
        EXPECT_FALSE(dialog->AddButton(CDlgSNMPConfig::Traps)->isEnabled());
        EXPECT_FALSE(dialog->RemoveButton(CDlgSNMPConfig::Traps)->isEnabled());
        // Typed after what is already there, which completes the address to 10.1.1.9.
        QTest::keyClicks(typed, ".9");
        EXPECT_TRUE(dialog->AddButton(CDlgSNMPConfig::Traps)->isEnabled());
        dialog->AddButton(CDlgSNMPConfig::Traps)->click();
        ASSERT_EQ(traps->GetRowCount(), 1);
        EXPECT_EQ(traps->GetCellMarker(0, 0), ListMarker::Pending);
        EXPECT_TRUE(dialog->RemoveButton(CDlgSNMPConfig::Traps)->isEnabled());
        // Five entries at most: a sixth address cannot be added.
        for (const char* more : {"10.1.1.10", "10.1.1.11", "10.1.1.12", "10.1.1.13"}) {
            typed->clear();
            QTest::keyClicks(typed, more);
            dialog->AddButton(CDlgSNMPConfig::Traps)->click();
        }
        typed->clear();
        QTest::keyClicks(typed, "10.1.1.14");
        EXPECT_EQ(traps->GetRowCount(), 5);
        EXPECT_FALSE(dialog->AddButton(CDlgSNMPConfig::Traps)->isEnabled());
        for (const char* extra : {"10.1.1.13", "10.1.1.12", "10.1.1.11", "10.1.1.10"}) {
            typed->clear();
            QTest::keyClicks(typed, extra);
            EXPECT_TRUE(dialog->RemoveButton(CDlgSNMPConfig::Traps)->isEnabled()) << extra;
            dialog->RemoveButton(CDlgSNMPConfig::Traps)->click();
        }
        ASSERT_EQ(traps->GetRowCount(), 1);
        typed->clear();
        QTest::keyClicks(typed, "10.1.1.9");
        QTest::keyClicks(dialog->TextEdit(CDlgSNMPConfig::Contact), "desk");
        EXPECT_TRUE(dialog->TextEdit(CDlgSNMPConfig::Contact)->IsChanged());
        EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
        EXPECT_EQ(dialog->CloseButton()->text(), "&Cancel");
        SaveScreenshot(*dialog, "snmp_configuration");

        // Apply sends the block and reads it back. The emulator answers with what it was sent, so
        // the row stays, loses its pending marker, and the edits are no longer changed.
        dialog->ApplyButton()->click();
        EXPECT_EQ(dialog->CloseButton()->text(), "Do&ne");
        EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
        ASSERT_EQ(traps->GetRowCount(), 1);
        EXPECT_EQ(traps->GetCellText(0, 0), "10.1.1.9");
        EXPECT_NE(traps->GetCellMarker(0, 0), ListMarker::Pending);
        EXPECT_FALSE(dialog->TextEdit(CDlgSNMPConfig::Contact)->IsChanged());

        // Sent but not read back: the warning, and the dialog goes on.
        QTest::keyClicks(dialog->TextEdit(CDlgSNMPConfig::Location), "hall");
        // Code 262 is the read and 263 the write. With the read dropped the values have arrived
        // but cannot be confirmed, which gives a different message from a failed write.
        rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 262));
        *clock.fast = true;
        dialog->ApplyButton()->click();
        // Not sent at all: the error, and the edit stays pending.
        QTest::keyClicks(dialog->TextEdit(CDlgSNMPConfig::Location), "s");
        rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 263));
        dialog->ApplyButton()->click();
        *clock.fast = false;
        EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
        dialog->reject();
    });
    rig.frame->OnCommand(33051);
    ASSERT_GE(rig.emu.ReceivedFrames(262).size(), 2u) << "read before opening and after the write";
    const std::vector<EmuWrite> writes = WritesOf(rig.emu, 263);
    ASSERT_GE(writes.size(), 1u);
    // Decoding the first write checks the bytes that were sent and not only what the dialog
    // showed. The read community was not edited, so it has to come through unchanged.
    CSNMPSettings sent;
    ASSERT_EQ(sent.Decode(writes[0].data, false), CSNMPSettings::kBlockSize);
    EXPECT_EQ(sent.GetContact(), "desk");
    ASSERT_EQ(sent.GetTrapTargetCount(), 1);
    EXPECT_EQ(sent.GetTrapTarget(0), Ip("10.1.1.9"));
    EXPECT_TRUE(sent.GetReadCommunity() == "pub-key-7");
    // Two questions in the order of the failures: first the missing reload, then the missing
    // confirmation of the write.
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, "The changes were successfully applied, but a timeout occurred\nwhile waiting "
                                    "for the SNMP configuration to be reloaded from the intercom.");
    EXPECT_EQ(prompt.asked[1].text, "The changes may not have been applied!  A timeout occurred\nwhile waiting for "
                                    "the SNMP configuration to be sent to the intercom.");
    // The failed send left the operator's values marked in the program's settings.
    EXPECT_NE(g_SNMPSettings.m_bChanged, 0);

    EXPECT_FALSE(OpensWhileSilent(rig, clock, 33051, 262));
}

TEST(FrameDevicesNet, ConfigureLoggingSendsTheChoiceAndRestoresOnTimeOut)
{
    // Option bit 5 of the intercom's description offers the command.
    EmuHelloConfig hello = CapabilityHello();
    // Bit 5 has the value 1 << 5 = 0x20.
    hello.options = 0x20;
    hello.statusFlags |= kEmuHelloExtended;
    FrameUdpRig rig(hello);
    ScriptedPrompt prompt;
    rig.emu.SetReply(93, EmuCapabilityReply({97, 68}));
    // Five bytes: the log target, then the receiver's address. All zero means J1 without an
    // address, which is what the dialog first shows.
    rig.emu.SetReply(273, {0, 0, 0, 0, 0});
    // A write becomes the answer to the next read, so the dialog opened a second time shows what
    // the first one sent.
    rig.emu.SetApplier(274, [](EmuSetupStore& store, const EmuWrite& w) { store.SetReply(273, w.data); });
    ASSERT_TRUE(rig.Start());
    FastClock clock;
    clock.Install(*rig.frame);
    // Fixed addresses in place of those of the machine running the test, so the menu has known
    // entries. An empty function puts the normal source back at the end.
    CDlgLogConfig::SetAddressSourceForTest([] { return std::vector<uint32_t>{Ip("192.168.1.20"), Ip("10.9.8.7")}; });
    const AtScopeEnd addressesBack([] { CDlgLogConfig::SetAddressSourceForTest({}); });
    ASSERT_TRUE(rig.frame->IsCommandAvailable(33066));

    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgLogConfig*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Choice(kLogJ1)->GetCheck(), 1);
        EXPECT_FALSE(dialog->AddressEdit()->isEnabled());
        dialog->Choice(kLogEthernet)->click();
        dialog->AddressEdit()->setText("192.168.1");
        EXPECT_FALSE(dialog->OkButton()->isEnabled()) << "an unfinished address";
        // Complete, but refused as well: all zeros name no receiver.
        dialog->AddressEdit()->setText("0.0.0.0");
        EXPECT_FALSE(dialog->OkButton()->isEnabled());
        // "<" lists both addresses of this computer; the second is taken.
        QStringList listed;
        dialog->SetMenuRunner([&listed](QMenu& menu, const QPoint&) {
            for (QAction* action : menu.actions())
                listed << action->text();
            return 2;
        });
        dialog->PickButton()->click();
        EXPECT_EQ(listed, (QStringList{"192.168.1.20", "10.9.8.7"}));
        EXPECT_EQ(dialog->AddressEdit()->text(), "10.9.8.7");
        dialog->AddressEdit()->setText("192.168.1.20");
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        SaveScreenshot(*dialog, "configure_logging");
        dialog->OkButton()->click();
    });
    rig.frame->OnCommand(33066);
    const std::vector<EmuWrite> writes = WritesOf(rig.emu, 274);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].data, (std::vector<uint8_t>{0x04, 0xC0, 0xA8, 0x01, 0x14}));

    // Read again, it shows what the intercom holds; an unanswered change
    // puts the frame's setting back and the dialog stays open.
    bool stayed = false;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgLogConfig*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Choice(kLogEthernet)->GetCheck(), 1);
        EXPECT_EQ(dialog->AddressEdit()->text(), "192.168.1.20");
        dialog->Choice(kLogJ1)->click();
        rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 274));
        *clock.fast = true;
        dialog->OkButton()->click();
        *clock.fast = false;
        // Noted before the reject, which closes the dialog in either case.
        stayed = dialog->isVisible();
        dialog->reject();
    });
    rig.frame->OnCommand(33066);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "The changes may not have been applied!  A timeout occurred\nwhile waiting for "
                                    "the Log configuration to be sent to the intercom.");
    // The frame's own setting must still be the one from the first dialog. Had the unanswered
    // change to J1 been kept, the program and the intercom would disagree.
    rig.frame->Comm()->WithContext([](RequestContext& context) {
        EXPECT_EQ(context.frame.logTarget, kLogEthernet);
        EXPECT_EQ(context.frame.logReceiver, Ip("192.168.1.20"));
    });

    // Without capability 68 the Ethernet choice and its address are gone.
    CIntercom::Current().SetCapability(68, false);
    bool serialShown = false;
    WhenModal([&](QWidget* window) {
        serialShown = true;
        auto* dialog = qobject_cast<CDlgLogConfig*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->Choice(kLogEthernet)->isVisible());
        EXPECT_FALSE(dialog->AddressEdit()->isVisible());
        EXPECT_FALSE(dialog->PickButton()->isVisible());
        // The serial choice stays, so the dialog is still of use without Ethernet.
        EXPECT_TRUE(dialog->Choice(kLogJ9)->isVisible());
        SaveScreenshot(*dialog, "configure_logging_serial");
        dialog->reject();
    });
    rig.frame->OnCommand(33066);
    EXPECT_TRUE(serialShown);

    EXPECT_FALSE(OpensWhileSilent(rig, clock, 33066, 273));
}

TEST(FrameDevicesNet, SNMPFilesLoadPendingOnlyOnline)
{
    FrameUdpRig rig(CapabilityHello());
    ScriptedPrompt prompt;
    rig.emu.SetReply(93, EmuCapabilityReply({91}));
    std::vector<uint8_t> empty(CSNMPSettings::kBlockSize);
    // A full block of default settings, so the read before the dialog is answered and anything
    // shown later comes from the file.
    CSNMPSettings().Encode(empty, true);
    rig.emu.SetReply(262, empty);
    ASSERT_TRUE(rig.Start());
    g_SNMPSettings.Clear();
    const AtScopeEnd settingsCleared([] { g_SNMPSettings.Clear(); });
    CSNMPSettings filed;
    filed.SetName("Filed", false);
    filed.SetWriteCommunity("rw-key-3", false);
    std::string error;
    const std::string path = rig.setupFolder.File("agent.qxs");
    const std::string saved = rig.setupFolder.File("again.qxs");
    const std::string broken = rig.setupFolder.File("broken.qxs");
    ASSERT_TRUE(WriteSNMPFile(path, filed, true, error)) << error;
    // Too short to hold a settings block, so reading it has to fail.
    std::ofstream(broken, std::ios::binary) << "SNMP too short";
    // The chooser below holds a reference to this string and serves both Load and Save. Assigning
    // it before a click decides which file that click gets.
    std::string next = path;
    CDlgSNMPConfig::SetFileChooserForTest([&next](QWidget*, bool, bool&) { return next; });
    const AtScopeEnd chooserBack([] { CDlgSNMPConfig::SetFileChooserForTest({}); });

    // ONLINE the loaded values wait for Apply, and Save keeps them waiting.
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgSNMPConfig*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->LoadButton()->click();
        EXPECT_EQ(dialog->TextEdit(CDlgSNMPConfig::Name)->text(), "Filed");
        EXPECT_TRUE(dialog->TextEdit(CDlgSNMPConfig::Name)->IsChanged());
        EXPECT_TRUE(dialog->TextEdit(CDlgSNMPConfig::WriteCommunity)->text() == "rw-key-3");
        EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
        // A click changes the settings at once and marks the box and the value, without waiting
        // for Apply.
        QTest::mouseClick(dialog->UseHostsBox(), Qt::LeftButton);
        EXPECT_TRUE(dialog->UseHostsBox()->IsModified());
        EXPECT_EQ(dialog->Settings().m_bUseValidHosts, 1);
        EXPECT_EQ(dialog->Settings().m_bUseValidHostsChanged, 1);
        next = saved;
        dialog->SaveButton()->click();
        EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
        // Saving to a file does not count as sending: the name is still marked as changed for the
        // intercom.
        EXPECT_NE(dialog->Settings().m_bNameChanged, 0);
        dialog->reject();
    });
    bool opened = false;
    rig.frame->OnCommand(33051);
    // The saved file can only exist if the dialog opened and Save ran, so it serves as proof of
    // both.
    opened = QFileInfo::exists(QString::fromStdString(saved));
    ASSERT_TRUE(opened) << "the dialog opened and saved";
    CSNMPSettings back;
    ASSERT_TRUE(ReadSNMPFile(saved, back, false, error)) << error;
    EXPECT_EQ(back.GetName(), "Filed");

    // FILE mode: no read first, loaded values are not pending, Apply is off;
    // a damaged file is refused and changes nothing.
    rig.frame->Mode().appMode = kAppModeFile;
    rig.emu.ClearReceived();
    next = path;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgSNMPConfig*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->LoadButton()->click();
        EXPECT_EQ(dialog->TextEdit(CDlgSNMPConfig::Name)->text(), "Filed");
        EXPECT_FALSE(dialog->TextEdit(CDlgSNMPConfig::Name)->IsChanged());
        EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
        next = broken;
        dialog->LoadButton()->click();
        // The damaged file leaves the values of the good one in place, because nothing is taken
        // over before the file was read in full.
        EXPECT_EQ(dialog->TextEdit(CDlgSNMPConfig::Name)->text(), "Filed");
        dialog->reject();
    });
    rig.frame->OnCommand(33051);
    EXPECT_TRUE(rig.emu.ReceivedFrames(262).empty());
    // One question in all: neither the good loads nor the save asked anything. The text is checked
    // up to "ERROR: ", and the reason after it is left open.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("Could not load SNMP configuration from file!\n\nERROR: ", 0), 0u);
}

// In SERVER or VIEW state the three dialogs open from the menu with what the
// intercom answered, refuse every way the operator has to change it (typing,
// a file loaded, a box clicked, another choice, "<") and send nothing: Apply
// stays disabled and OK closes as Cancel does.
TEST(FrameDevicesNet, SettingsDialogsOnlyShowInServerAndViewState)
{
    // Each state gets its own rig, prompt and settings, so nothing of the first round can hide a
    // failure in the second.
    for (const ReadOnlyState& state : kReadOnlyStates) {
        SCOPED_TRACE(state.name);
        EmuHelloConfig hello = CapabilityHello();
        hello.options = 0x20;
        hello.statusFlags |= kEmuHelloExtended;
        FrameUdpRig rig(hello);
        ScriptedPrompt prompt;
        rig.emu.SetReply(93, EmuCapabilityReply({1, 68, 69, 91, 97}));
        rig.emu.SetReply(91, {1});
        rig.emu.SetReply(220, ControllerReply());
        CSNMPSettings held;
        held.SetName("Studio A", false);
        std::vector<uint8_t> block(CSNMPSettings::kBlockSize);
        ASSERT_EQ(held.Encode(block, true), block.size());
        rig.emu.SetReply(262, block);
        rig.emu.SetReply(273, {4, 192, 168, 1, 20}); // Ethernet at 192.168.1.20
        // Prepare comes before the link is started and Enter after it, because the state is
        // entered on a running frame.
        state.Prepare();
        ASSERT_TRUE(rig.Start());
        g_SNMPSettings.Clear();
        const AtScopeEnd settingsCleared([] { g_SNMPSettings.Clear(); });
        // A file whose values a Load would show and mark.
        CSNMPSettings filed;
        filed.SetName("Filed", false);
        std::string error;
        const std::string file = rig.setupFolder.File("agent.qxs");
        ASSERT_TRUE(WriteSNMPFile(file, filed, true, error)) << error;
        // Counts the calls of the file chooser. It must still be 0 after the click on Load, which
        // shows that Load stopped before it asked for a file.
        int chosen = 0;
        CDlgSNMPConfig::SetFileChooserForTest([&](QWidget*, bool, bool&) {
            ++chosen;
            return file;
        });
        const AtScopeEnd chooserBack([] { CDlgSNMPConfig::SetFileChooserForTest({}); });
        // A fatal failure inside Enter only leaves Enter itself. This passes it on, so the dialogs
        // are not tested in the wrong state.
        ASSERT_NO_FATAL_FAILURE(state.Enter(*rig.frame));
        // From here on a write code among the received frames can only come from the dialogs.
        rig.emu.ClearReceived();

        struct Dialog {
            const char* name;
            int command;
            // Has to close the dialog itself, by rejecting it or with OK, since the menu command
            // waits for that.
            std::function<void(QWidget*)> tryChanges;
        };
        const Dialog dialogs[] = {
            {"SNMP Configuration", 33051,
             [&](QWidget* window) {
                 auto* dialog = qobject_cast<CDlgSNMPConfig*>(window);
                 ASSERT_NE(dialog, nullptr);
                 CZunEdit* name = dialog->TextEdit(CDlgSNMPConfig::Name);
                 name->setFocus();
                 QTest::keyClicks(name, "Booth");
                 EXPECT_EQ(name->text(), "Studio A");
                 EXPECT_EQ(name->CurrentColors().background, StateColor::ViewState);
                 // A mouse event goes the way the operator's click does, including the checks a
                 // control makes on it.
                 QTest::mouseClick(dialog->LoadButton(), Qt::LeftButton);
                 EXPECT_EQ(chosen, 0) << "Load asks for no file";
                 EXPECT_EQ(name->text(), "Studio A");
                 QTest::mouseClick(dialog->UseHostsBox(), Qt::LeftButton);
                 EXPECT_EQ(dialog->UseHostsBox()->GetCheck(), 0);
                 EXPECT_FALSE(dialog->UseHostsBox()->IsModified());
                 EXPECT_EQ(dialog->Settings().m_bChanged, 0);
                 EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
                 SaveScreenshot(*dialog, QStringLiteral("snmp_configuration_view"));
                 // Clicks the disabled button all the same; the check for write codes at the end
                 // shows that nothing went out.
                 QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
                 dialog->reject();
             }},
            {"Ethernet Setup", 32984,
             [&](QWidget* window) {
                 auto* dialog = qobject_cast<CDlgIPConfig*>(window);
                 ASSERT_NE(dialog, nullptr);
                 CZunCheckBox* dhcp = dialog->DhcpBox(kEthernetLeft);
                 // Read-only is not the same as disabled here: the box stays enabled and has to
                 // ignore the click by itself.
                 ASSERT_TRUE(dhcp->isEnabled());
                 QTest::mouseClick(dhcp, Qt::LeftButton);
                 EXPECT_EQ(dhcp->GetCheck(), 0);
                 EXPECT_EQ(dhcp->BoxImage(), 9) << "unticked in the VIEW tint";
                 EXPECT_FALSE(dialog->IsChanged(kEthernetLeft));
                 EXPECT_FALSE(dialog->ApplyButton()->isEnabled()) << "after the DHCP click";
                 CZunIPAddressCtrl* address = dialog->AddressCtrl(kEthernetLeft, CDlgIPConfig::Address);
                 ASSERT_TRUE(address->isEnabled());
                 address->Field(3)->setFocus();
                 address->Field(3)->selectAll();
                 QTest::keyClicks(address->Field(3), "99");
                 uint32_t value = 0;
                 address->GetAddress(value);
                 EXPECT_EQ(value, Ip("192.168.1.10"));
                 EXPECT_FALSE(dialog->IsChanged(kEthernetLeft));
                 EXPECT_FALSE(dialog->ApplyButton()->isEnabled());
                 SaveScreenshot(*dialog, QStringLiteral("ethernet_setup_view"));
                 QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
                 dialog->reject();
             }},
            {"Configure Logging", 33066,
             [&](QWidget* window) {
                 auto* dialog = qobject_cast<CDlgLogConfig*>(window);
                 ASSERT_NE(dialog, nullptr);
                 ASSERT_EQ(dialog->Choice(kLogEthernet)->GetCheck(), 1);
                 CZunRadioButton* j1 = dialog->Choice(kLogJ1);
                 // Aims at the circle near the left edge, halfway down. Without a position QTest
                 // clicks the middle of the widget.
                 QTest::mouseClick(j1, Qt::LeftButton, {}, QPoint(6, j1->height() / 2));
                 EXPECT_EQ(j1->GetCheck(), 0);
                 EXPECT_EQ(dialog->Choice(kLogEthernet)->GetCheck(), 1);
                 EXPECT_EQ(dialog->Selection(), kLogEthernet);
                 // Every choice shows the read-only look: its circle in the
                 // VIEW tint, marked for the one in force.
                 for (int target = 0; target < kLogTargetCount; ++target) {
                     CZunRadioButton* choice = dialog->Choice(target);
                     // Choices that this intercom does not offer are hidden and have no drawn
                     // circle to look at.
                     if (!choice->isVisible())
                         continue;
                     SCOPED_TRACE(choice->text().toStdString());
                     // Image 10 is the marked circle in the tint and 9 the unmarked one, so only
                     // the Ethernet choice may have 10.
                     EXPECT_EQ(choice->BoxImage(), target == kLogEthernet ? 10 : 9);
                     EXPECT_GE(PixelsOfColour(*choice, kViewBoxTint), 4) << "the circle is not drawn in the VIEW tint";
                 }
                 CZunEdit* address = dialog->AddressEdit();
                 address->setFocus();
                 QTest::keyClicks(address, "10.0.0.1");
                 EXPECT_EQ(address->text(), "192.168.1.20");
                 EXPECT_FALSE(dialog->PickButton()->isEnabled());
                 SaveScreenshot(*dialog, QStringLiteral("configure_logging_view"));
                 QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
                 EXPECT_FALSE(dialog->isVisible()) << "OK closes";
                 // OK ends the dialog with the result of Cancel, so the caller does not take it
                 // for a choice to be sent.
                 EXPECT_EQ(dialog->result(), AnswerCancel);
             }},
        };
        for (const Dialog& d : dialogs) {
            SCOPED_TRACE(d.name);
            QAction* item = MenuAction(*rig.frame, d.command);
            ASSERT_NE(item, nullptr);
            // Brings the menu up to date with the state just entered. The commands must stay
            // enabled, since looking at the settings is still allowed.
            rig.frame->UpdateCommands();
            ASSERT_TRUE(item->isEnabled());
            bool opened = false;
            // Capturing the loop variable by reference works because trigger() returns only after
            // the dialog is closed.
            WhenModal([&](QWidget* window) {
                opened = true;
                d.tryChanges(window);
            });
            item->trigger();
            EXPECT_TRUE(opened);
        }
        // The three writes: 263 for SNMP, 221 for Ethernet and 274 for logging.
        for (int write : {263, 221, 274})
            EXPECT_TRUE(rig.emu.ReceivedFrames(write).empty()) << "code " << write << " was sent";
        // The logging values are still those of the reply to 273, so neither the click on J1 nor
        // OK changed the frame's own copy.
        rig.frame->Comm()->WithContext([](RequestContext& context) {
            EXPECT_EQ(context.frame.logTarget, kLogEthernet);
            EXPECT_EQ(context.frame.logReceiver, Ip("192.168.1.20"));
        });
        // The changes are refused silently: no message tells the operator why.
        EXPECT_TRUE(prompt.asked.empty());
    }
}
