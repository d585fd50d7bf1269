// The PXB-16 browse, configuration and edit dialogs against fake units on
// 127.0.0.1: the broadcast address and port are the fake's, the dialogs'
// timers are driven by delivering their ticks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ScopedRestore.h"
#include "../../shell/gui/ModalHelper.h"
#include "EditInputPaths.h"
#include "EventPump.h"
#include "FakePXB16Unit.h"
#include "FakeRights.h"
#include "ScriptedPrompt.h"
#include "Screenshot.h"
#include "devices/PXB16.h"
#include "devices/gui/DlgGPIOBrowse.h"
#include "devices/gui/DlgGPIOConfig.h"
#include "devices/gui/DlgPXB16Edit.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "platform/Profile.h"
#include "ui/Colors.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {

using namespace std::chrono_literals;

constexpr MacAddress kMacA{0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
constexpr MacAddress kMacB{0x00, 0x01, 0x09, 0x09, 0x09, 0x09};
// The last four bytes, 02 03 04 05, are those of kMacA and only the first two differ, so a unit
// with this address falls on the same row as kMacA in the browse list.
constexpr MacAddress kMacASameKey{0xAA, 0xBB, 0x02, 0x03, 0x04, 0x05};
constexpr uint32_t kLoopback = kFakeUnitLoopback;

// The dialogs' device sockets go to the fake's port, broadcasts to 127.0.0.1.
struct EndpointsFor {
    // PXB16Endpoints() is state shared by the dialogs, so this object has to exist before a dialog
    // is shown and outlive it. The destructor puts the default-constructed value back, so that the
    // next test does not inherit this fake's port.
    explicit EndpointsFor(uint16_t port) { PXB16Endpoints() = {kLoopback, port}; }
    ~EndpointsFor() { PXB16Endpoints() = {}; }
};

// What a unit reports: its address, mask 255.255.255.0, gateway .254, the
// mode byte 5 (100 Mbps half duplex, autonegotiated).
void Report(FakePXB16Unit& fake, size_t unit, uint32_t address, const std::string& name, uint16_t options = 0)
{
    fake.Change(unit, [&](FakeUnitBehaviour& b) {
        b.info.m_nNewIpAddress = address;
        b.info.m_nNetMask = 0xFFFFFF00;
        b.info.m_nGateway = (address & 0xFFFFFF00) | 0xFE;
        b.info.m_strName = name;
        b.info.m_byEthernetState = 5;
        b.info.m_wOptions = options;
    });
}

// The next request of a type the fake heard (others before it skipped).
std::vector<uint8_t> NextRequestOfType(FakePXB16Unit& fake, uint8_t type)
{
    // An empty request ends the loop as well, so a caller gets an empty vector when the fake has
    // nothing to hand over and must check the size before indexing. Skipped requests are consumed
    // and cannot be asked for again.
    for (;;) {
        std::vector<uint8_t> request = fake.NextRequest();
        if (request.empty() || request[0] == type)
            return request;
    }
}

// The cast is unchecked: the widget passed in must really be a QLineEdit or derive from it.
QString Text(QWidget* edit) { return static_cast<QLineEdit*>(edit)->text(); }

void Type(CNumEdit* edit, const QString& text)
{
    // The field is filled by key events rather than setText, so its own key handling and change
    // tracking take part. Selecting everything first makes the typed text replace the old content
    // instead of being added to it.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Looks through the prompts recorded so far for the exact text and removes none of them. A test
// that must count the prompts of a single step clears the list first or compares its size.
bool Asked(const ScriptedPrompt& prompt, const std::string& text)
{
    for (const auto& q : prompt.asked)
        if (q.text == text)
            return true;
    return false;
}

// The timer's signal is emitted directly with the id it is running under, so the dialog reacts at
// once and no real period has to pass. The timer should be running when this is called.
void Tick(CWndTimer& timer) { emit timer.Timer(timer.ActiveTimerId()); }

} // namespace

TEST(GPIOBrowse, ListsUnitsByKeyAndAsksAgainEachPeriod)
{
    FakePXB16Unit fake(kMacA);
    EndpointsFor endpoints(fake.port);
    Report(fake, 0, 0x0A000005, "Studio\tA");
    // AddUnit returns the index that Report needs. This unit gets index 1, which is used again
    // below to rename it.
    Report(fake, fake.AddUnit(kMacB), 0x0A000006, "Hall");

    CNetDevice chosen;
    CDlgGPIOBrowse dialog(chosen);
    dialog.show();
    QTreeWidget& list = *dialog.List();
    // The first query goes out without a tick, because showing the dialog is enough. The answers
    // arrive through a socket, so events have to be pumped until both are in; the 10 s are only
    // the limit.
    ASSERT_TRUE(PumpEventsUntil([&] { return list.topLevelItemCount() == 2; }, 10s));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select PXB-16 "));
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("MAC Address"));
    // The pointer is kept for the takeover check further down, which works only if the dialog
    // rewrites an existing row and does not delete and recreate it.
    QTreeWidgetItem* a = list.topLevelItem(0);
    EXPECT_EQ(a->text(0), QStringLiteral("00:01:02:03:04:05"));
    EXPECT_EQ(a->text(1), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(a->text(2), QStringLiteral("Studio A")) << "a tab from the unit must not reach the row";
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.QueryTimer().IsRunning());
    EXPECT_EQ(dialog.QueryTimer().CurrentPeriodMs(), CDlgGPIOBrowse::kQueryPeriodMs);

    // The next period's answers update the known rows.
    Report(fake, 1, 0x0A000006, "Hall 2");
    Tick(dialog.QueryTimer());
    // Only unit 1 was renamed, so the second row is the one to watch. The count after it shows
    // that the repeated answers of both units added no rows.
    ASSERT_TRUE(PumpEventsUntil([&] { return list.topLevelItem(1)->text(2) == QStringLiteral("Hall 2"); }, 10s));
    EXPECT_EQ(list.topLevelItemCount(), 2);

    // A unit whose MAC differs only in its first two bytes has the same key:
    // it takes over the row.
    fake.Change(0, [](FakeUnitBehaviour& b) { b.silent = true; });
    // Unit 0 was silenced first. Otherwise two units with one key would answer the same query, and
    // the text of the row would depend on whose answer came last.
    Report(fake, fake.AddUnit(kMacASameKey), 0x0A000007, "Spare");
    Tick(dialog.QueryTimer());
    ASSERT_TRUE(PumpEventsUntil([&] { return a->text(0) == QStringLiteral("AA:BB:02:03:04:05"); }, 10s));
    EXPECT_EQ(a->text(1), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(list.topLevelItemCount(), 2);
    // The records behind the rows follow the same key: the spare unit replaces the record of
    // kMacA, so there are two and not three.
    EXPECT_EQ(dialog.Units().size(), 2u);

    // OK hands back the selected unit's record.
    list.setCurrentItem(list.topLevelItem(1));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog writes into the record given to its constructor when it is accepted. The name is
    // \"Hall 2\", not the \"Hall\" of the first answer, so the stored record was refreshed
    // together with the row.
    EXPECT_EQ(chosen.m_abyMac, kMacB);
    EXPECT_EQ(chosen.m_strName, "Hall 2");
}

TEST(GPIOBrowse, FilterKeepsRefusedUnitsOffTheList)
{
    FakePXB16Unit fake(kMacA);
    EndpointsFor endpoints(fake.port);
    Report(fake, 0, 0x0A000005, "ours");
    Report(fake, fake.AddUnit(kMacB), 0x0A000006, "theirs");
    CNetDevice chosen;
    CDlgGPIOBrowse dialog(chosen);
    int judged = 0;
    // Set before the dialog is shown, so that the very first answers pass through it. It is called
    // per answer and not once per unit: two units make 2 calls after the first query and 4 after
    // the second.
    dialog.m_pfnFilter = [&](const CNetDevice& unit) {
        ++judged;
        return unit.m_strName == "ours";
    };
    dialog.show();
    // Waiting on the count of judged answers, not on the rows, makes sure that the refused unit
    // has really been heard before its absence from the list is checked.
    ASSERT_TRUE(PumpEventsUntil([&] { return judged == 2; }, 10s));
    Tick(dialog.QueryTimer());
    ASSERT_TRUE(PumpEventsUntil([&] { return judged == 4; }, 10s));
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(2), QStringLiteral("ours"));
    // Cancel leaves the caller's record alone.
    dialog.reject();
    EXPECT_FALSE(chosen.m_bValid);
}

namespace {

// Everything a configuration test needs, in an order that matters: members are built top to bottom
// and destroyed in reverse. The fake must exist before endpoints reads its port, and the dialog
// comes last, so it is built after the prompt, the endpoints and the controllers it relies on and
// goes away before them.
struct ConfigRig {
    explicit ConfigRig(MacAddress mac = kMacA) : fake(mac), endpoints(fake.port)
    {
        Report(fake, 0, kLoopback, "Studio");
    }

    PXB16FrameServices Services()
    {
        PXB16FrameServices services;
        // The callback reads the member when it is called, so a test can assign rig.controllers
        // after the dialog has been built. It captures this, so the rig must stay where it was
        // constructed.
        services.controllers = [this] { return controllers; };
        return services;
    }

    void Open()
    {
        dialog.show();
        // Typing and the focus checks need an active window, and the events behind showing and
        // activating it are processed before the test goes on.
        dialog.activateWindow();
        QApplication::processEvents();
    }
    // Types the unit's address and reads it.
    bool Read(const QString& address = QStringLiteral("127.0.0.1"))
    {
        // Typing the address is also what makes the read button usable; it is disabled while no
        // address has been entered, and a click on a disabled button does nothing.
        Type(dialog.Edit(CDlgGPIOConfig::kIdAddress), address);
        QTest::mouseClick(dialog.Button(CDlgGPIOConfig::kIdRead), Qt::LeftButton);
        // The wait ends as soon as the dialog holds a valid record, so the result proves a read
        // only when no unit had been read before.
        return PumpEventsUntil([&] { return dialog.Current().m_bValid != 0; }, 10s);
    }
    CNumEdit* Edit(int id) { return dialog.Edit(id); }
    void Apply() { QTest::mouseClick(dialog.Button(CDlgGPIOConfig::kIdApply), Qt::LeftButton); }

    ScriptedPrompt prompt;
    FakePXB16Unit fake;
    EndpointsFor endpoints;
    ControllerAddresses controllers;
    CDlgGPIOConfig dialog{Services()};
};

} // namespace

TEST(GPIOConfig, ReadsAUnitAndAppliesTheWholeAddressGroup)
{
    ConfigRig rig;
    // The status concerns the answer to a configuration request; the unit still answers the read
    // below normally.
    rig.fake.Change(0, [](FakeUnitBehaviour& b) { b.configStatus = NetConfigStatus::BadParameter; });
    rig.Open();
    CDlgGPIOConfig& d = rig.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("PXB-16 Configuration"));
    // No unit: only the address, read and browse are usable.
    EXPECT_FALSE(rig.Edit(CDlgGPIOConfig::kIdDescription)->isEnabled());
    EXPECT_FALSE(d.Button(CDlgGPIOConfig::kIdRead)->isEnabled());
    EXPECT_TRUE(d.Button(CDlgGPIOConfig::kIdBrowse)->isEnabled());

    ASSERT_TRUE(rig.Read());
    // A read is a single byte, the request type. Fetching it here also takes it out of the fake's
    // queue, so the query expected at the end of the test can only be the one sent after the
    // change.
    EXPECT_EQ(NextRequestOfType(rig.fake, NetDeviceRequest::Query).size(), 1u);
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdMac)).trimmed(), QStringLiteral("00:01:02:03:04:05"));
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdDescription)), QStringLiteral("Studio"));
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdNewAddress)), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdMask)), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(d.ModeCombo()->currentText(), QStringLiteral("Autonegotiate"));
    // One mode byte feeds two fields: the combo box shows that the unit autonegotiates, while this
    // text shows the speed and duplex that came out of it.
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdCurrentSettings)), QStringLiteral("100 Mbps, Half Duplex (auto)"));
    EXPECT_EQ(d.Button(CDlgGPIOConfig::kIdClose)->text(), QStringLiteral("Close"));
    EXPECT_FALSE(d.Button(CDlgGPIOConfig::kIdApply)->isEnabled());

    // Only the mask changes: the address and gateway go with it.
    Type(rig.Edit(CDlgGPIOConfig::kIdMask), QStringLiteral("255.255.0.0"));
    EXPECT_TRUE(d.IsChanged());
    EXPECT_TRUE(rig.Edit(CDlgGPIOConfig::kIdMask)->IsChanged());
    // While changes are pending the address is fixed and neither read nor browse is available, so
    // the changes stay with the unit they were typed for.
    EXPECT_TRUE(rig.Edit(CDlgGPIOConfig::kIdAddress)->isReadOnly());
    EXPECT_FALSE(d.Button(CDlgGPIOConfig::kIdBrowse)->isEnabled());
    EXPECT_FALSE(d.Button(CDlgGPIOConfig::kIdRead)->isEnabled());
    EXPECT_EQ(d.Button(CDlgGPIOConfig::kIdClose)->text(), QStringLiteral("&Cancel"));
    SaveScreenshot(d, QStringLiteral("pxb16-configuration-changed"));
    rig.Apply();
    // The click only sends the request. The answer can be handled no earlier than the next time
    // events are pumped, so the waiting state can still be seen here.
    EXPECT_TRUE(d.IsAwaitingReply());
    EXPECT_FALSE(d.Button(CDlgGPIOConfig::kIdApply)->isEnabled());
    const std::vector<uint8_t> request = NextRequestOfType(rig.fake, NetDeviceRequest::SetConfiguration);
    const std::vector<uint8_t> expected = {0x21, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, NetDeviceField::Addresses,
                                           127,  0,    0,    1,    255,  255,  0,    0,
                                           127,  0,    0,    0xFE};
    // The size is asserted first because std::equal walks the request over the full length of
    // expected and would run past the end of a shorter one.
    ASSERT_EQ(request.size(), expected.size() + 2) << "the group and the CRC";
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), request.begin()));

    // A refusal keeps the changes for another try.
    ASSERT_TRUE(PumpEventsUntil([&] { return !d.IsAwaitingReply(); }, 10s));
    EXPECT_TRUE(Asked(rig.prompt, "Bad Parameter: Changes not applied!"));
    EXPECT_TRUE(d.IsChanged());
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdMask)), QStringLiteral("255.255.0.0"));
    EXPECT_TRUE(d.Button(CDlgGPIOConfig::kIdApply)->isEnabled());

    // Taken: the unit is shown as set and read again.
    rig.fake.Change(0, [](FakeUnitBehaviour& b) { b.configStatus = 0; });
    rig.Apply();
    // Applying again without retyping sends a new request, so the changes kept after the refusal
    // are still complete.
    ASSERT_FALSE(NextRequestOfType(rig.fake, NetDeviceRequest::SetConfiguration).empty());
    // The end of the wait would not tell success from refusal, since both end it. Only an accepted
    // change clears the changed state.
    ASSERT_TRUE(PumpEventsUntil([&] { return !d.IsChanged(); }, 10s));
    EXPECT_EQ(d.Current().m_nNetMask, 0xFFFF0000u);
    EXPECT_FALSE(rig.Edit(CDlgGPIOConfig::kIdMask)->IsChanged());
    EXPECT_EQ(NextRequestOfType(rig.fake, NetDeviceRequest::Query).size(), 1u) << "read again after the change";
    SaveScreenshot(d, QStringLiteral("pxb16-configuration"));
}

TEST(GPIOConfig, NoReplyInvalidFieldsAndTheTwoStepCancel)
{
    ConfigRig rig;
    rig.Open();
    CDlgGPIOConfig& d = rig.dialog;
    ASSERT_TRUE(rig.Read());

    // A silent unit: the 5 s wait ends with its message, the changes stay.
    rig.fake.Change(0, [](FakeUnitBehaviour& b) { b.silent = true; });
    Type(rig.Edit(CDlgGPIOConfig::kIdDescription), QStringLiteral("Booth"));
    rig.Apply();
    // Asserted before the tick is delivered, because Tick uses the id of the running timer.
    ASSERT_TRUE(d.ReplyTimer().IsRunning());
    EXPECT_EQ(d.ReplyTimer().CurrentPeriodMs(), CDlgGPIOConfig::kReplyWaitMs);
    const std::vector<uint8_t> request = NextRequestOfType(rig.fake, NetDeviceRequest::SetConfiguration);
    // Nine bytes cover the type, the MAC, the mask at index 7 and the length of the name at index
    // 8. The mask equals Name exactly, so untouched groups are not sent along.
    ASSERT_GE(request.size(), 9u);
    EXPECT_EQ(request[7], NetDeviceField::Name);
    Tick(d.ReplyTimer());
    EXPECT_TRUE(Asked(rig.prompt, "No Reply: Changes not applied!"));
    EXPECT_FALSE(d.IsAwaitingReply());
    EXPECT_TRUE(d.IsChanged());

    // Invalid fields: the warning, the focus on the field, nothing sent.
    struct Case {
        int id;
        const char* text;
        const char* warning;
    };
    // Each text fails in its own way: two parts instead of four, an empty last part, and a part
    // above 255. The fields also cover both warnings, as the mask has its own.
    const Case cases[] = {
        {CDlgGPIOConfig::kIdMask, "255.255", "That is not a valid Netmask, please try again."},
        {CDlgGPIOConfig::kIdNewAddress, "10.0.0.", "That is not a valid IP Address, please try again."},
        {CDlgGPIOConfig::kIdPrimary, "1.2.3.400", "That is not a valid IP Address, please try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(rig.Edit(c.id), QString::fromLatin1(c.text));
        // The no-reply message or the previous case's warning is still recorded. Clearing it lets
        // the size check below count just the prompts of this Apply.
        rig.prompt.asked.clear();
        rig.Apply();
        ASSERT_EQ(rig.prompt.asked.size(), 1u);
        EXPECT_EQ(rig.prompt.asked[0].text, c.warning);
        EXPECT_EQ(d.focusWidget(), rig.Edit(c.id));
        EXPECT_FALSE(d.IsAwaitingReply());
        // Puts a complete address into the field, so that the next case is stopped by its own
        // field and not by this one again.
        rig.Edit(c.id)->setText(QStringLiteral("10.0.0.1"));
    }

    // The first Cancel drops the changes and stays; the second closes.
    QTest::mouseClick(d.Button(CDlgGPIOConfig::kIdClose), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.IsChanged());
    // The fields return to what was last read from the unit, including the description that had
    // gone out in the request nobody answered.
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdDescription)), QStringLiteral("Studio"));
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdMask)), QStringLiteral("255.255.255.0"));
    EXPECT_FALSE(rig.Edit(CDlgGPIOConfig::kIdMask)->IsChanged());
    // Nothing went out between the timed-out Apply and now: the next request
    // the unit hears is the read that follows.
    rig.fake.Change(0, [](FakeUnitBehaviour& b) { b.silent = false; });
    QTest::mouseClick(d.Button(CDlgGPIOConfig::kIdRead), Qt::LeftButton);
    // NextRequest is used on purpose: NextRequestOfType would skip a stray configuration request
    // and hide it.
    EXPECT_EQ(rig.fake.NextRequest(), std::vector<uint8_t>{NetDeviceRequest::Query});
    // With no changes left the same button closes the dialog, which ends with the cancel answer.
    QTest::mouseClick(d.Button(CDlgGPIOConfig::kIdClose), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), AnswerCancel);
}

TEST(GPIOConfig, LockedAddressesAndAnswersFromOtherUnits)
{
    ConfigRig rig;
    // The first unit on the socket reports another address than the typed
    // one: its answer to the read is not taken.
    Report(rig.fake, 0, 0, "elsewhere");
    Report(rig.fake, rig.fake.AddUnit(kMacB), kLoopback, "Locked", kNetDeviceOptionAddressLocked);
    rig.Open();
    CDlgGPIOConfig& d = rig.dialog;
    ASSERT_TRUE(rig.Read());
    EXPECT_EQ(d.Current().m_abyMac, kMacB);

    for (int id : {CDlgGPIOConfig::kIdNewAddress, CDlgGPIOConfig::kIdMask, CDlgGPIOConfig::kIdGateway}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(rig.Edit(id)->isReadOnly());
        EXPECT_FALSE(rig.Edit(id)->isEnabled());
    }
    // The lock option covers the three address fields only; the description, both masters and the
    // Ethernet mode can still be changed.
    for (int id : {CDlgGPIOConfig::kIdDescription, CDlgGPIOConfig::kIdPrimary, CDlgGPIOConfig::kIdBackup}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(rig.Edit(id)->isReadOnly());
        EXPECT_TRUE(rig.Edit(id)->isEnabled());
    }
    EXPECT_TRUE(d.ModeCombo()->isEnabled());

    // "*": the active controller becomes the primary master.
    rig.controllers = {0x0A000001, 0x0A000002, 3, 2};
    QTest::mouseClick(d.Button(CDlgGPIOConfig::kIdOwnControllers), Qt::LeftButton);
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdPrimary)), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdBackup)), QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(d.IsChanged());

    // The protocol matches answers by type alone: a "taken" answer from
    // another MAC must not count, the configured unit's own answer must.
    rig.fake.Change(1, [](FakeUnitBehaviour& b) { b.silent = true; });
    // Unit 1 has been silenced, so the fake does not answer for it and the only reply bearing its
    // MAC is the one built by hand below.
    rig.Apply();
    const std::vector<uint8_t> request = NextRequestOfType(rig.fake, NetDeviceRequest::SetConfiguration);
    ASSERT_GE(request.size(), 9u);
    EXPECT_EQ(request[7], NetDeviceField::Masters);
    // Builds an eight-byte answer: the type 0x31, the six MAC bytes and the status, where 0 means
    // that the change was taken.
    const auto answer = [](const MacAddress& mac, uint8_t status) {
        std::vector<uint8_t> bytes{0x31};
        bytes.insert(bytes.end(), mac.begin(), mac.end());
        bytes.push_back(status);
        return bytes;
    };
    // The foreign success goes first. Had it been accepted, the wait would end with the changes
    // marked as applied, and the EEPROM message checked below would not appear. LastSenderPort is
    // the dialog's own socket, so a request must have been received before this.
    rig.fake.SendTo(rig.fake.LastSenderPort(), answer(kMacA, 0));
    rig.fake.SendTo(rig.fake.LastSenderPort(), answer(kMacB, NetConfigStatus::EepromFailure));
    ASSERT_TRUE(PumpEventsUntil([&] { return !d.IsAwaitingReply(); }, 10s));
    EXPECT_TRUE(Asked(rig.prompt, "EEPROM Failure: Changes not applied!"));
    EXPECT_TRUE(d.IsChanged());
    EXPECT_EQ(d.Current().m_nPrimaryMaster, 0u) << "the foreign answer was not taken as applied";
}

TEST(GPIOConfig, UnitAtZeroIsBrowsedAndSetThroughTheBroadcast)
{
    ConfigRig rig;
    Report(rig.fake, 0, 0, "New unit");
    rig.Open();
    CDlgGPIOConfig& d = rig.dialog;
    bool browsed = false;
    // The handler has to be in place before the button is clicked, because the click opens the
    // browse dialog modally and returns only after that dialog has closed.
    WhenModal([&](QWidget* window) {
        auto* browse = qobject_cast<CDlgGPIOBrowse*>(window);
        if (!browse)
            return;
        browsed = PumpEventsUntil([&] { return browse->List()->topLevelItemCount() == 1; }, 10s);
        browse->List()->setCurrentItem(browse->List()->topLevelItem(0));
        browse->accept();
    });
    QTest::mouseClick(d.Button(CDlgGPIOConfig::kIdBrowse), Qt::LeftButton);
    // Checked out here because the lambda can only leave itself; the flag stays false if another
    // window came up or the unit was never listed.
    ASSERT_TRUE(browsed);
    ASSERT_TRUE(d.Current().m_bValid);
    EXPECT_EQ(Text(rig.Edit(CDlgGPIOConfig::kIdAddress)), QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(d.Button(CDlgGPIOConfig::kIdRead)->isEnabled()) << "0.0.0.0 cannot be read directly";

    Type(rig.Edit(CDlgGPIOConfig::kIdDescription), QStringLiteral("Hall"));
    rig.Apply();
    // The request went to the broadcast address (the fake's 127.0.0.1 here),
    // naming the unit by its MAC.
    const std::vector<uint8_t> request = NextRequestOfType(rig.fake, NetDeviceRequest::SetConfiguration);
    // The 15 bytes are 1 for the type, 6 for the MAC, 1 for the mask, 1 for the length, 4 for
    // \"Hall\" and 2 for the CRC.
    ASSERT_EQ(request.size(), 15u) << "type, MAC, mask, the name group, the CRC";
    EXPECT_EQ(request[7], NetDeviceField::Name);
    ASSERT_TRUE(PumpEventsUntil([&] { return !d.IsChanged(); }, 10s));
    EXPECT_EQ(d.Current().m_strName, "Hall");
}

// A unit's description is bytes of the text code page, one a character: a
// byte read shows as its character, a typed name goes out as its bytes and
// reads back as typed, and the 48 a request carries are 48 characters.
TEST(GPIOConfig, TheDescriptionIsOneByteACharacter)
{
    ConfigRig rig;
    Report(rig.fake, 0, kLoopback, "R\xE9gie");
    rig.Open();
    CDlgGPIOConfig& d = rig.dialog;
    ASSERT_TRUE(rig.Read());
    CNumEdit* description = rig.Edit(CDlgGPIOConfig::kIdDescription);
    EXPECT_EQ(Text(description), QString::fromUtf8("R\u00E9gie"));

    std::string accented48;
    // Two bytes a round for 24 rounds make the 48 bytes of the longest name.
    for (int i = 0; i < 24; ++i)
        accented48 += "\xC9\xFC";
    struct Case {
        const char* name;
        QString typed;
        std::string sent;
    };
    const Case cases[] = {
        {"renamed", QString::fromUtf8("Caf\u00E9"), "\x43\x61\x66\xE9"},
        // A 49th character is not taken.
        {"48 accented letters", QString::fromUtf8("\u00C9\u00FC").repeated(25), accented48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        description->setFocus();
        description->selectAll();
        // The old name is removed first, so that the field holds nothing but the text entered
        // next.
        QTest::keyClick(description, Qt::Key_Delete);
        edit_paths::Enter(*description, edit_paths::Path::Typing, c.typed);
        rig.Apply();
        const std::vector<uint8_t> request = NextRequestOfType(rig.fake, NetDeviceRequest::SetConfiguration);
        // Nine bytes precede the name and two follow it: the four characters of the first case
        // give 15 bytes, the 48 of the second give 59.
        ASSERT_EQ(request.size(), 9 + c.sent.size() + 2) << "type, MAC, mask, the name group, the CRC";
        EXPECT_EQ(request[7], NetDeviceField::Name);
        EXPECT_EQ(request[8], c.sent.size());
        EXPECT_EQ(std::string(request.begin() + 9, request.end() - 2), c.sent);
        // Taken and read again: the same bytes, the same characters.
        ASSERT_TRUE(PumpEventsUntil([&] { return !d.IsChanged(); }, 10s));
        // The search for the configuration request has already passed over earlier queries, so
        // this one was sent after the change.
        EXPECT_EQ(NextRequestOfType(rig.fake, NetDeviceRequest::Query).size(), 1u);
        ASSERT_TRUE(PumpEventsUntil([&] { return d.Current().m_strName == c.sent; }, 10s));
        // The second case types 50 characters, 25 pairs, of which the first 48 remain; the shorter
        // name is unaffected by the cut.
        EXPECT_EQ(Text(description), c.typed.left(int(CNetDevice::kMaxName)));
    }

    // A character the code page lacks is refused on every path; the text stays.
    const QString before = Text(description);
    for (const edit_paths::Path path : edit_paths::AllPaths()) {
        SCOPED_TRACE(edit_paths::Name(path));
        edit_paths::Enter(*description, path, QString::fromUtf8("\u0142"));
        EXPECT_EQ(Text(description), before);
    }
}

TEST(PXB16Edit, AddressIsCheckedOnLeavingAndStoredAsAnEdit)
{
    Registry registry;
    SetProfileRegistry(&registry);
    // Declared after the registry, so it runs before the registry is destroyed and the profile
    // functions are not left with a dangling pointer.
    const AtScopeEnd registryBack([] { SetProfileRegistry(nullptr); });
    // The current intercom is shared by the whole program. It is copied here and replaced by a
    // fresh one, so that the units counted and edited below belong to this test alone.
    const CIntercom saved = CIntercom::Current();
    CIntercom::Current() = CIntercom();
    ScriptedPrompt prompt;
    {
        CMEROeditDoc doc;
        ASSERT_EQ(doc.CreateDocumentData(0), 1);
        ASSERT_GE(CIntercom::Current().numPXB16Units, 2);
        CPXB16& unit = *doc.m_pxb16s.Get(2);
        // Written straight into the unit before SetItem loads it, so the dialog starts from a
        // known address that does not count as an edit.
        unit.address = 0x0A000005;

        CDlgPXB16Edit dialog(doc, nullptr, PXB16FrameServices{});
        dialog.SetItem(ItemKind::PXB16, 2);
        dialog.show();
        dialog.activateWindow();
        // The address is checked when the field loses focus, and focus moves as it should only in
        // an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit PXB-16"));
        CNumEdit& address = *dialog.AddressEdit();
        EXPECT_EQ(address.text(), QStringLiteral("10.0.0.5"));
        EXPECT_EQ(dialog.EthernetBox()->GetCheck(), 0);

        // A bad address is refused when the field is left, and comes back.
        Type(&address, QStringLiteral("10.0.0."));
        // Moving the focus to the check box stands for leaving the field with Tab, and this is
        // what triggers the check.
        dialog.EthernetBox()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, "That is not a valid IP Address, please try again.");
        EXPECT_EQ(address.text(), QStringLiteral("10.0.0.5"));
        EXPECT_FALSE(dialog.IsModified());

        Type(&address, QStringLiteral("10.0.0.9"));
        dialog.EthernetBox()->setFocus(Qt::TabFocusReason);
        // Still the one prompt from the bad address: a valid one is accepted without a question.
        EXPECT_EQ(prompt.asked.size(), 1u);
        EXPECT_TRUE(address.IsChanged());
        QTest::mouseClick(dialog.EthernetBox(), Qt::LeftButton);
        EXPECT_TRUE(dialog.EthernetBox()->IsModified());
        SaveScreenshot(dialog, QStringLiteral("pxb16-edit"));
        QTest::mouseClick(dialog.DoneButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());

        EXPECT_EQ(unit.ethernet, 1);
        EXPECT_EQ(unit.address, 0x0A000009u);
        // Each edited value has its own changed flag beside it, and IsModified reports the unit as
        // a whole.
        EXPECT_EQ(unit.ethernetChanged, 1);
        EXPECT_EQ(unit.addressChanged, 1);
        EXPECT_TRUE(unit.IsModified(0));
        EXPECT_EQ(doc.m_pxb16s.Get(1)->IsModified(0), 0) << "the other units are left alone";

        // Without the unit right the dialog shows its fields locked, takes
        // no click or typing, and changes nothing.
        FakeRights rights;
        // Withheld before the second dialog is created, so that it finds the right missing from
        // the start. The first dialog has already been closed.
        rights.Withhold("GPIO.Configuration");
        CPXB16& other = *doc.m_pxb16s.Get(1);
        other.address = 0x0A000003;
        CDlgPXB16Edit locked(doc, nullptr, PXB16FrameServices{});
        locked.SetItem(ItemKind::PXB16, 1);
        locked.show();
        locked.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&locked));
        CNumEdit& lockedAddress = *locked.AddressEdit();
        EXPECT_TRUE(lockedAddress.IsLocked());
        EXPECT_EQ(lockedAddress.CurrentColors().background, StateColor::Locked);
        EXPECT_TRUE(locked.EthernetBox()->IsReadOnly());
        EXPECT_FALSE(locked.BrowseButton()->isEnabled());
        QTest::mouseClick(locked.EthernetBox(), Qt::LeftButton);
        EXPECT_EQ(locked.EthernetBox()->GetCheck(), 0);
        EXPECT_EQ(locked.EthernetBox()->BoxImage(), 7) << "unticked, read-only";
        Type(&lockedAddress, QStringLiteral("10.0.0.7"));
        locked.EthernetBox()->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(lockedAddress.text(), QStringLiteral("10.0.0.3"));
        EXPECT_FALSE(locked.IsModified());
        SaveScreenshot(locked, QStringLiteral("pxb16-edit-locked"));
        QTest::mouseClick(locked.DoneButton(), Qt::LeftButton);
        EXPECT_FALSE(locked.isVisible());
        EXPECT_EQ(prompt.asked.size(), 1u) << "no warning about the address";
        EXPECT_EQ(other.ethernet, 0);
        EXPECT_EQ(other.address, 0x0A000003u);
        EXPECT_EQ(other.IsModified(0), 0);
    }
    // Restored after the inner block has ended, so the document and the dialogs that worked on the
    // temporary intercom are already gone.
    CIntercom::Current() = saved;
}
