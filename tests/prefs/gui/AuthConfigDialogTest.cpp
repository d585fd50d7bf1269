// The authentication configuration dialog: session boxes by intercom
// family, the Apply and Cancel buttons by mode and changes, Save's change
// rule by mode, Load through the file chooser; Apply end to end against
// the emulator over UDP on 127.0.0.1 (the table goes out as code 259, then
// is read back with code 258).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ControlFit.h"
#include "RecordingMessageTarget.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "comm/MEROComm.h"
#include "emulator/IntercomEmulator.h"
#include "prefs/AuthTable.h"
#include "prefs/gui/DlgAuthConfig.h"
#include "icom/Intercom.h"
#include "shell/AppMode.h"
#include "platform/Profile.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
using namespace std::chrono_literals;

// A cell as its row text gave it: the marker character, then the text.
std::string Marked(const CZunListCtrl& list, int row, int column)
{
    // A marker of 0 means the cell has none, so the text comes back alone. Otherwise the marker
    // byte goes in front, so marker 1 on the text Y gives "\x01Y".
    const uint8_t marker = list.GetCellMarker(row, column);
    return (marker ? std::string(1, char(marker)) : std::string()) + list.GetCellText(row, column);
}
using Box = AuthSessionBoxes;

// Builds the table most of these tests start from. USB, Ethernet and J9 logins are on while J10 is
// off, so a hidden box can be told from an unticked one. The guest is added with true, and the
// save test relies on IsUserChanged(1) holding for it from the start.
CAuthTable TwoUsers()
{
    CAuthTable table;
    CLoginCredentials admin;
    admin.SetUserName("ADMIN");
    admin.SetPassword("secret");
    admin.administrator = true;
    CLoginCredentials guest;
    guest.SetUserName("guest");
    guest.requiresRestrictions = true;
    table.AddUser(admin, false);
    table.AddUser(guest, true);
    table.flags = CAuthTable::kAuthenticationEnabled | CAuthTable::kLoginOnJ9 | CAuthTable::kLoginOnUSB |
                  CAuthTable::kLoginOnEthernet;
    return table;
}

// Must run before the driver's LoadConnectionSettings, which picks up the connection type and
// address written here.
void Settings(const std::string& net)
{
    const std::string section = IntercomSection("qorvix");
    WriteProfileString(section, "ConnectionType", "NET");
    WriteProfileString(section, "ComPort", "COM1");
    WriteProfileString(section, "NetAddress", net);
    WriteProfileString(section, "PartnerAddress", "");
    WriteProfileString(section, "ConnectToPartner", "N");
}

// Plays the frame: hands the waiting pairs to the driver and marks the two
// table requests answered as the reply handling does.
bool Pump(CMEROComm& driver, const std::function<bool()>& pred, std::chrono::milliseconds timeout = 15s)
{
    // The deadline turns a condition that never comes true into a false result instead of a hang.
    // Each round hands over pairs and runs Qt events before testing the condition, so the
    // condition sees what that round brought.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        driver.ProcessReceived(0, kAllPairs);
        QCoreApplication::processEvents();
        if (pred())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}
// The box's parent must be laid out by a QGridLayout, since the cast isn't checked. A box that
// isn't in the grid leaves row at -1, because getItemPosition writes nothing for an invalid index.
int GridRow(QWidget& box)
{
    auto* grid = static_cast<QGridLayout*>(box.parentWidget()->layout());
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(&box), &row, &column, &rows, &columns);
    return row;
}

// CIntercom::Current() and the file chooser outlive a single test, so the fixture resets the
// intercom before and after each one and drops the chooser at the end.
class AuthConfigDialog : public ::testing::Test {
protected:
    AuthConfigDialog() { CIntercom::Current() = CIntercom(); }
    ~AuthConfigDialog() override
    {
        CIntercom::Current() = CIntercom();
        // The choosers set by the tests capture their local variables by reference, so none may
        // stay installed once the test body has returned.
        CDlgAuthConfig::SetFileChooserForTest(nullptr);
    }
    int mode = kAppModeOnline;
    // The function reads the member at each call instead of copying it, so a dialog sees the value
    // mode has at that moment.
    std::function<int()> Mode() { return [this] { return mode; }; }
};

TEST_F(AuthConfigDialog, SessionBoxesByFamily)
{
    struct Case {
        const char* name;
        bool dalvex;
        bool ethernet;
        // checked state of Enable, J9, J10, Ethernet, USB; -1 hidden
        std::array<int, Box::kBoxCount> boxes;
        const char* shot;
    };
    // The expected states follow the flags of TwoUsers(). Enable and J9 are 1 and J10 is 0, while
    // Ethernet and USB are 1 wherever they are shown. In the last case Ethernet is -1 although its
    // flag is set, so the family and capability decide visibility, not the table.
    const Case cases[] = {
        {"MERO without Ethernet logins", false, false, {1, 1, 0, -1, -1}, "auth_config_mero"},
        {"MERO with Ethernet logins", false, true, {1, 1, 0, 1, -1}, nullptr},
        {"DALVEX with Ethernet logins", true, true, {1, -1, -1, 1, 1}, "auth_config_dalvex"},
        {"DALVEX without Ethernet logins", true, false, {1, -1, -1, -1, 1}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both capabilities are set on every pass, as the intercom object is shared and would
        // otherwise keep the previous case's values. They have to be in place before the dialog is
        // built.
        CIntercom::Current().SetCapability(kCapabilityDalvexFamily, c.dalvex);
        CIntercom::Current().SetCapability(kCapabilityEthernetLogin, c.ethernet);
        CDlgAuthConfig dialog(TwoUsers(), nullptr, Mode());
        dialog.show();
        for (int b = 0; b < Box::kBoxCount; ++b) {
            SCOPED_TRACE(b);
            CZunCheckBox* box = dialog.SessionBox(Box::Box(b));
            EXPECT_EQ(box->isVisible(), c.boxes[size_t(b)] >= 0);
            // Only a visible box has its tick compared; -1 stands for hidden and is no check
            // state.
            if (c.boxes[size_t(b)] >= 0) {
                EXPECT_EQ(box->GetCheck(), c.boxes[size_t(b)]);
            }
        }
        if (c.dalvex) { // Ethernet sits where J9 was, USB where J10 was
            // The J9 and J10 boxes are hidden for this family but still hold their places in the
            // grid, so their rows can serve as the reference.
            EXPECT_EQ(GridRow(*dialog.SessionBox(Box::Ethernet)), GridRow(*dialog.SessionBox(Box::J9)));
            EXPECT_EQ(GridRow(*dialog.SessionBox(Box::Usb)), GridRow(*dialog.SessionBox(Box::J10)));
        }
        EXPECT_EQ(dialog.Users()->GetRowCount(), 2);
        // At its opening size the users list shows its fitted columns whole.
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog.Users()->horizontalScrollBar()->isVisible());
        // HeaderFaults collects its findings here. Comparing with an empty list, not just testing
        // for emptiness, makes a failure print them.
        std::vector<std::string> cut;
        ControlFit::HeaderFaults(*dialog.Users()->horizontalHeader(), cut);
        EXPECT_EQ(cut, std::vector<std::string>());
        if (c.shot)
            SaveScreenshot(dialog, QString::fromLatin1(c.shot));
        dialog.reject();
    }
}

TEST_F(AuthConfigDialog, UserRowsCarryTheirMarks)
{
    CDlgAuthConfig dialog(TwoUsers(), nullptr, Mode());
    dialog.show();
    CZunListCtrl& list = *dialog.Users();
    // Rows are looked up by key, here the user's index in the table, so the test doesn't depend on
    // the order in which the list shows them.
    const int admin = list.FindRowByKey(0);
    const int guest = list.FindRowByKey(1);
    // Y goes with marker 1 and a dash with marker 2. ADMIN has a password and the administrator
    // flag and gets Y in columns 1 and 2; guest has only requiresRestrictions and gets Y in column
    // 3. The escape ends before Y because Y is no hexadecimal digit.
    EXPECT_EQ(Marked(list, admin, 1), std::string("\x01Y"));
    EXPECT_EQ(Marked(list, admin, 2), std::string("\x01Y"));
    EXPECT_EQ(Marked(list, admin, 3), std::string("\x02-"));
    EXPECT_EQ(Marked(list, guest, 1), std::string("\x02-"));
    EXPECT_EQ(Marked(list, guest, 3), std::string("\x01Y"));
    // Edit and Delete need exactly one selected row.
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    list.SelectOnly(guest);
    EXPECT_TRUE(dialog.EditButton()->isEnabled());
    // Deletes the selected guest from the dialog's own copy of the table, which leaves ADMIN at
    // index 0.
    dialog.OnDelete();
    EXPECT_EQ(dialog.Table().GetUserCount(), 1);
    EXPECT_EQ(dialog.Table().GetUser(0).GetUserName(), "ADMIN");
    dialog.reject();
}

TEST_F(AuthConfigDialog, ApplyAndCancelFollowModeAndChanges)
{
    struct Case {
        const char* name;
        int mode;
        int toggles; // clicks on the J9 box
        bool applyEnabled;
        const char* cancelText;
    };
    // The third case clicks twice, so the flag is back at its old value, yet Apply stays enabled:
    // the change mark records that something was touched and isn't a comparison with the original.
    const Case cases[] = {
        {"nothing changed", kAppModeOnline, 0, false, "Do&ne"},
        {"changed ONLINE", kAppModeOnline, 1, true, "&Cancel"},
        {"toggled back still changed", kAppModeOnline, 2, true, "&Cancel"},
        {"FILE mode never applies", kAppModeFile, 1, false, "&Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mode = c.mode;
        CAuthTable table = TwoUsers();
        std::array<uint8_t, kAuthTableMaxBytes> bytes{};
        // Build with true clears the change marks that adding the users left behind. Without it
        // the dialog would open as changed and the "nothing changed" case could not hold.
        table.Build(bytes, true); // as the intercom holds it
        ASSERT_FALSE(table.changed);
        CDlgAuthConfig dialog(table, nullptr, Mode());
        dialog.show();
        for (int i = 0; i < c.toggles; ++i)
            QTest::mouseClick(dialog.SessionBox(Box::J9), Qt::LeftButton);
        EXPECT_EQ(dialog.ApplyButton()->isEnabled(), c.applyEnabled);
        EXPECT_EQ(dialog.CancelButton()->text().toStdString(), c.cancelText);
        // J9 starts ticked, so an even number of clicks leaves the flag set and an odd number
        // clears it.
        EXPECT_EQ(bool(dialog.Table().flags & CAuthTable::kLoginOnJ9), c.toggles % 2 == 0);
        if (c.toggles) {
            EXPECT_TRUE(dialog.SessionBox(Box::J9)->IsModified());
        }
        // Apply outside ONLINE does nothing at all.
        const CAuthTable before = CurrentAuthTable();
        if (c.mode != kAppModeOnline) {
            dialog.OnApply();
            EXPECT_EQ(CurrentAuthTable().flags, before.flags);
        }
        dialog.reject();
    }
}

TEST_F(AuthConfigDialog, SaveClearsChangesOnlyInFileModeAndLoadReadsBack)
{
    TempDir dir;
    struct Case {
        const char* name;
        int mode;
        bool changedAfterSave;
    };
    const Case cases[] = {
        {"FILE: the file holds the table", kAppModeFile, false},
        {"ONLINE: changes still wait for Apply", kAppModeOnline, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mode = c.mode;
        CDlgAuthConfig dialog(TwoUsers(), nullptr, Mode());
        dialog.show();
        // The table has to start out changed, or the checks after Save could not tell whether Save
        // cleared the mark or left it alone.
        ASSERT_TRUE(dialog.Table().changed);
        // The mode number is part of the name, so each case writes its own file. The load further
        // down asks for "table1.qxa", which exists only because one of the modes has the value 1.
        const std::string path = dir.File(std::string("table") + std::to_string(c.mode) + ".qxa");
        CDlgAuthConfig::SetFileChooserForTest([&](QWidget*, bool, bool& saveDirectory) {
            saveDirectory = false;
            return path;
        });
        dialog.OnSave();
        EXPECT_EQ(dialog.Table().changed, c.changedAfterSave);
        EXPECT_EQ(dialog.Table().IsUserChanged(1), c.changedAfterSave);
        // Apply is off in FILE mode and on when ONLINE, where the table is still marked as changed
        // after the save.
        EXPECT_EQ(dialog.ApplyButton()->isEnabled(), c.mode == kAppModeOnline);
        dialog.reject();
    }

    // A file saved in FILE mode and loaded ONLINE marks every user to send.
    mode = kAppModeOnline;
    // Starts from an empty table, so the two users found after loading can only have come from the
    // file.
    CDlgAuthConfig loaded(CAuthTable(), nullptr, Mode());
    loaded.show();
    CDlgAuthConfig::SetFileChooserForTest([&](QWidget*, bool, bool&) { return dir.File("table1.qxa"); });
    loaded.OnLoad();
    ASSERT_EQ(loaded.Table().GetUserCount(), 2);
    // User 0 is ADMIN, which TwoUsers() adds with false. Its mark here therefore comes from the
    // load.
    EXPECT_TRUE(loaded.Table().IsUserChanged(0));
    EXPECT_TRUE(loaded.ApplyButton()->isEnabled());
    SaveScreenshot(loaded, QStringLiteral("auth_config_loaded"));

    // A failed load says why and keeps the copy.
    ScriptedPrompt prompt;
    CDlgAuthConfig::SetFileChooserForTest([&](QWidget*, bool, bool&) { return dir.File("missing.qxa"); });
    loaded.OnLoad();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].text.find("Could not load authentication configuration table from file!"),
              std::string::npos);
    // Two users are still there, so the failed load didn't empty or replace the table.
    EXPECT_EQ(loaded.Table().GetUserCount(), 2);
    loaded.reject();
}

TEST_F(AuthConfigDialog, ApplySendsTheTableToTheEmulatorThenReadsItBack)
{
    IntercomEmulator emu;
    ASSERT_TRUE(emu.StartUdp());
    Settings("127.0.0.1");
    RecordingMessageTarget window;
    CMEROComm driver;
    CommTimings timings;
    timings.period = 200ms;
    driver.SetTimings(timings);
    driver.SetRemoteUdpPort(emu.Port());
    std::vector<int> replies;
    // Apply waits for its two requests to be answered. This handler plays the frame's part and
    // releases the slot that belongs to each reply code: 259 for the table sent, 258 for the table
    // read back.
    driver.SetPairHandler([&](const CDualMessage& pair) {
        replies.push_back(pair.reply.code);
        if (pair.reply.code == 259)
            driver.MarkAnswered(CDlgAuthConfig::kSendTableSlot);
        if (pair.reply.code == 258)
            driver.MarkAnswered(CDlgAuthConfig::kReadTableSlot);
        return true;
    });
    driver.LoadConnectionSettings();
    ASSERT_TRUE(driver.OpenConnection(&window));
    ASSERT_TRUE(Pump(driver, [&] { return driver.GetState() == kStateOnline; }));
    driver.ReplyServices().ConfirmConfiguration();
    // Drops the frames exchanged while connecting, so that the list examined below starts with
    // what Apply causes.
    emu.ClearReceived();

    CAuthTable table;
    CLoginCredentials user;
    user.SetUserName("OPERATOR");
    user.SetPassword("pw");
    table.AddUser(user, true);
    table.flags = CAuthTable::kAuthenticationEnabled;
    CDlgAuthConfig dialog(table, &driver, [] { return kAppModeOnline; });
    dialog.show();
    ASSERT_TRUE(dialog.ApplyButton()->isEnabled());
    // The frame's part while Apply waits: pairs reach the reply handling.
    QTimer feeder;
    // OnApply doesn't return until it is done, so Pump can't run meanwhile. The timer fires from
    // the events processed during that wait and passes replies to the handler above.
    QObject::connect(&feeder, &QTimer::timeout, [&] { driver.ProcessReceived(0, kAllPairs); });
    feeder.start(5);
    ScriptedPrompt prompt;
    dialog.OnApply();
    feeder.stop();
    EXPECT_TRUE(prompt.asked.empty()) << (prompt.asked.empty() ? "" : prompt.asked[0].text);

    // Other traffic on the link is filtered out. The first two table frames must be 259 and then
    // 258; further ones are tolerated.
    std::vector<int> sent;
    for (const auto& f : emu.ReceivedFrames())
        if (f.code == 259 || f.code == 258)
            sent.push_back(f.code);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], 259);
    EXPECT_EQ(sent[1], 258);
    // The send forgot the marks: nothing waits for Apply any more.
    EXPECT_FALSE(CurrentAuthTable().changed);
    EXPECT_FALSE(dialog.Table().changed);
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    dialog.reject();
    // Closed explicitly while the window and the emulator, both declared before the driver, still
    // exist.
    driver.Close();
}

} // namespace
