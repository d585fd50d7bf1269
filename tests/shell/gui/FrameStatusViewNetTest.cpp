// The card and port status view ONLINE over a pseudo-terminal against the
// intercom emulator: the frame's commands open it for a kind, its cells come
// from the intercom's status and counter replies, its clears reach the
// intercom as the chosen clear types, the port information mode asks its
// own figures, and refused rights and the intercom's refusal are reported.

#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "comm/MsgCatalogue.h"
#include "FakeRights.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "diagnostics/gui/DlgPortClearConfirm.h"
#include "diagnostics/gui/StatusView.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Intercom.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdPortStatus = 32783;
constexpr int kCmdControllerStatus = 32862;
constexpr int kCmdStandbyStatus = 32784;
constexpr int kCmdPortInfo = 32914;
constexpr int kCmdRemoveTrunkPort = 1114;
// A counters request has the same layout as a machine status request: a type byte, a two-byte
// first item and a two-byte count, so the rig's handler wants at least five data bytes.
constexpr int kCodeCounters = 36;
constexpr int kCodePortParams = 135;
// The first data byte of this message is the clear type, which is what ClearTypes collects.
constexpr int kCodePortClear = 136;
// Port 3 (key 2) reports a failure.
constexpr int kFailingPort = 3;

// Capabilities and handlers are set in the constructor, before Up connects. A test that needs a
// different hello or reply has to set it between building the rig and calling Up.
struct StatusRig : FrameNetRig {
    explicit StatusRig(std::initializer_list<int> capabilities) : FrameNetRig(Hello())
    {
        emu.SetReply(93, EmuCapabilityReply(capabilities));
        emu.SetHandler(MsgCode::QueryMachineStatus, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            // A request too short to hold its type, first item and count gets an empty answer,
            // which also keeps the indexing below within the data.
            if (request.data.size() < 5)
                return answer;
            // The item number travels zero-based in the low 12 bits, and adding 1 gives the port
            // number that kFailingPort uses. For data 2, 0, 0, 0, 3 the first item is 1 and the
            // count is 3, so the answer is 0x80, 0x80, 0x01: ports 1 and 2 read "OK" and port 3
            // reads "Bad".
            const int first = ((request.data[1] << 8 | request.data[2]) & 0xFFF) + 1;
            const int count = request.data[3] << 8 | request.data[4];
            for (int item = first; item < first + count; ++item)
                answer.data.push_back(request.data[0] == 2 && item == kFailingPort ? 0x01 : 0x80);
            return answer;
        });
        // Every item's counters read 1, 2, 3, 4 but the ports', which are clean.
        emu.SetHandler(kCodeCounters, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() < 5)
                return answer;
            const int count = request.data[3] << 8 | request.data[4];
            // Four bytes go out for each requested item, so a request for 2 items gets 8. The
            // values differ from each other so that a cell tells which byte it came from; type 2,
            // the ports, gets zeros, which the view shows as dashes.
            for (int i = 0; i < count; ++i)
                for (uint8_t b : {1, 2, 3, 4})
                    answer.data.push_back(request.data[0] == 2 ? 0 : b);
            return answer;
        });
    }
    // Static because the base class initializer calls it before the rig itself is built.
    // ControllerRowsAndCounts also starts from it and changes the frame count.
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }
    // Connects, shows the frame and sends the command. The result is null when the connection
    // fails or when the active view is not a status view, so callers assert on it before use.
    CStatusView* Up(int command)
    {
        if (!Start() || !Online())
            return nullptr;
        frame->resize(1000, 500);
        frame->show();
        frame->OnCommand(command);
        QApplication::processEvents();
        return qobject_cast<CStatusView*>(frame->ActiveView());
    }
    // Looks a row up by its key, which for ports is the port number less one. A missing row yields
    // a marker text instead of an invalid cell read, so a polling condition just stays false until
    // the row exists.
    static std::string Cell(CZunListCtrl& list, int key, int column)
    {
        const int row = list.FindRowByKey(key);
        return row < 0 ? std::string("<no row>") : list.GetCellText(row, column);
    }
    // Replaces the selection with the rows of these keys, each of which must be in the list.
    static void Select(CZunListCtrl& list, std::initializer_list<int> keys)
    {
        list.ClearSelection();
        for (int key : keys) {
            const QModelIndex index = list.model()->index(list.FindRowByKey(key), 0);
            // The first key's row becomes the current one. NoUpdate keeps that step from touching
            // the selection, which the next statement builds up row by row.
            if (key == *keys.begin())
                list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            list.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The clear types of the port clears the intercom received.
    std::set<int> ClearTypes() const
    {
        std::set<int> types;
        for (const EmuFrame& f : emu.ReceivedFrames(kCodePortClear))
            if (!f.data.empty())
                types.insert(f.data[0]);
        return types;
    }
};

// What the clear dialog showed when it opened; runs choose on it, then OK.
struct DialogSeen {
    bool opened = false;
    bool errors = false, messages = false, badCut = false, keyClosures = false;
    bool keyClosuresEnabled = false;
    bool selectedScope = false;
};

// Must be called before the click that opens the dialog, since the click returns only after the
// dialog has closed. The caller's seen object is held by reference and has to live until then. The
// default argument is evaluated at the call, so where names the calling test's line.
void AnswerClearDialog(DialogSeen& seen, const std::function<void(CDlgPortClearConfirm&)>& choose,
                       std::source_location where = std::source_location::current())
{
    const auto answer = [&seen, choose](QWidget* window) {
        // A failed assertion here leaves only this lambda. The opened flag then stays false, and
        // the test's own check of it stops the test.
        auto* dialog = qobject_cast<CDlgPortClearConfirm*>(window);
        ASSERT_NE(dialog, nullptr);
        seen.opened = true;
        // The boxes are read before choose runs, so seen holds what the view preselected and not
        // what the test ticked.
        seen.errors = dialog->Box(CDlgPortClearConfirm::kIdErrorCounters)->isChecked();
        seen.messages = dialog->Box(CDlgPortClearConfirm::kIdMessageCounters)->isChecked();
        seen.badCut = dialog->Box(CDlgPortClearConfirm::kIdBadCut)->isChecked();
        seen.keyClosures = dialog->Box(CDlgPortClearConfirm::kIdKeyClosures)->isChecked();
        seen.keyClosuresEnabled = dialog->Box(CDlgPortClearConfirm::kIdKeyClosures)->isEnabled();
        seen.selectedScope = dialog->ScopeButton(1)->isChecked();
        // A choose function has to close the dialog itself with accept or reject. An empty one
        // means cancel, so nothing is cleared.
        if (choose)
            choose(*dialog);
        else
            dialog->reject();
    };
    WhenModal(answer, where);
}

} // namespace

TEST(FrameStatusView, PortStatusShowsFailuresAndClearsTheChosenCounters)
{
    StatusRig rig({0, 25, 32, 80});
    CStatusView* view = rig.Up(kCmdPortStatus);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Title(), "Port Status");
    CZunListCtrl& list = *view->TheList();
    ASSERT_EQ(list.GetColumnCount(), 9);
    EXPECT_EQ(list.GetColumnHeading(0).toStdString(), "Port");
    EXPECT_EQ(list.GetColumnHeading(4).toStdString(), "Errors To");
    // Status replies arrive while events are pumped, so the cells are polled for up to 20 seconds
    // instead of being read once.
    ASSERT_TRUE(rig.PumpUntil([&] { return StatusRig::Cell(list, kFailingPort - 1, 2) == "Bad"; }, 20s))
        << StatusRig::Cell(list, kFailingPort - 1, 2);
    ASSERT_TRUE(rig.PumpUntil([&] { return StatusRig::Cell(list, 0, 2) == "OK"; }, 20s));
    for (int column = 4; column < 8; ++column)
        EXPECT_EQ(StatusRig::Cell(list, 0, column), "-") << "all-zero counters show dashes, column " << column;
    EXPECT_TRUE(view->PortInfoBox()->isVisible());
    EXPECT_EQ(view->ClearButton()->text().toStdString(), "&Clear...");
    SaveScreenshot(*rig.frame, QStringLiteral("status-view-ports"));

    // Clear Errors opens the port clear dialog with the error counters and
    // the selected ports; the operator adds the bad cut status.
    StatusRig::Select(list, {0, 1});
    DialogSeen seen;
    AnswerClearDialog(seen, [](CDlgPortClearConfirm& dialog) {
        dialog.Box(CDlgPortClearConfirm::kIdBadCut)->setChecked(true);
        dialog.accept();
    });
    QTest::mouseClick(view->ClearButton(), Qt::LeftButton);
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.errors);
    EXPECT_FALSE(seen.messages);
    EXPECT_TRUE(seen.selectedScope);
    EXPECT_FALSE(seen.keyClosuresEnabled) << "no key closure clears without their capability";
    // Two types are expected because two boxes were ticked: the preselected error counters and the
    // bad cut status added by the test.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.ClearTypes() == std::set<int>{2, 3}; }, 20s))
        << rig.ClearTypes().size();

    // Ctrl+Tab shows the port information: other headings, its requests,
    // the box ticked and the menu item naming the way back.
    ASSERT_NE(view->PortInfoMenuItem(), nullptr);
    // The item names the mode it switches to, not the one on show, so its text changes after the
    // switch.
    EXPECT_EQ(view->PortInfoMenuItem()->text().toStdString(), "View Port Information\tCtrl+Tab");
    // Forgets the frames so far, so that a port parameters request found below must have come
    // after the switch.
    rig.emu.ClearReceived();
    rig.frame->activateWindow();
    // The key press needs an active window and a focused list, so the test waits for activation
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.frame.get()));
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(view->ShowsPortInfo());
    EXPECT_EQ(list.GetColumnHeading(4).toStdString(), "Poll Delay");
    EXPECT_EQ(list.GetColumnHeading(7).toStdString(), "KP Type");
    EXPECT_TRUE(view->PortInfoBox()->isChecked());
    EXPECT_EQ(view->PortInfoMenuItem()->text().toStdString(), "View Error Rates/Counters\tCtrl+Tab");
    EXPECT_TRUE(rig.PumpUntil([&] { return !rig.emu.ReceivedFrames(kCodePortParams).empty(); }, 20s))
        << "the port figures are asked for";

    // Now Clear Errors preselects the message counters.
    DialogSeen second;
    AnswerClearDialog(second, {});
    QTest::mouseClick(view->ClearButton(), Qt::LeftButton);
    ASSERT_TRUE(second.opened);
    EXPECT_TRUE(second.messages);
    EXPECT_FALSE(second.errors);

    // The item goes with the view.
    QPointer<QAction> item = view->PortInfoMenuItem();
    rig.frame->OnCommand(kCmdControllerStatus);
    QApplication::processEvents();
    EXPECT_TRUE(item.isNull());
}

TEST(FrameStatusView, DeniedRightsLockTheClearDialogsBoxes)
{
    StatusRig rig({0, 25, 32, 48});
    CStatusView* view = rig.Up(kCmdPortStatus);
    ASSERT_NE(view, nullptr);
    FakeRights rights;
    rights.Withhold("Clear.Comm.Errors");
    rights.Withhold("Clear.Key.Closures");
    QPointer<CDlgPortClearConfirm> shown;
    // Each flag starts as the opposite of what is expected below, so the test fails if the dialog
    // never opens.
    bool errorsEnabled = true, errorsTicked = true, messagesEnabled = false, keysEnabled = true;
    bool scopeFollowsKeys = false;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgPortClearConfirm*>(window);
        ASSERT_NE(dialog, nullptr);
        errorsEnabled = dialog->Box(CDlgPortClearConfirm::kIdErrorCounters)->isEnabled();
        errorsTicked = dialog->Box(CDlgPortClearConfirm::kIdErrorCounters)->isChecked();
        messagesEnabled = dialog->Box(CDlgPortClearConfirm::kIdMessageCounters)->isEnabled();
        keysEnabled = dialog->Box(CDlgPortClearConfirm::kIdKeyClosures)->isEnabled();
        // Ticking the key closures (where allowed) forces the selected ports.
        dialog->ScopeButton(0)->setChecked(true);
        // Qt lets code tick a disabled box, so the scope rule can be tested although the right is
        // withheld. Starting from scope 0 makes the move to scope 1 visible.
        dialog->Box(CDlgPortClearConfirm::kIdKeyClosures)->setChecked(true);
        scopeFollowsKeys = dialog->ScopeButton(1)->isChecked();
        dialog->reject();
    });
    QTest::mouseClick(view->ClearButton(), Qt::LeftButton);
    EXPECT_FALSE(errorsEnabled);
    EXPECT_FALSE(errorsTicked) << "a denied box is cleared even where it was preselected";
    EXPECT_TRUE(messagesEnabled);
    EXPECT_FALSE(keysEnabled);
    EXPECT_TRUE(scopeFollowsKeys);
}

TEST(FrameStatusView, RestrictedClearsAndTheTrunkPortRefusal)
{
    StatusRig rig({0, 80});
    // The emulator answers port clears with the single byte 1, which the view reports as the trunk
    // master's refusal.
    rig.emu.SetReply(kCodePortClear, {1});
    CStatusView* view = rig.Up(kCmdPortStatus);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ClearButton()->text().toStdString(), "&Clear Errors");
    EXPECT_FALSE(view->PortInfoBox()->isVisible());
    CZunListCtrl& list = *view->TheList();
    ASSERT_TRUE(rig.PumpUntil([&] { return StatusRig::Cell(list, 0, 2) == "OK"; }, 20s));

    // The reports beep instead of opening Error Information.
    CBitArray silenced;
    // The array is sized first so that bits 2 and 13 exist when they are set.
    silenced.SetSize(16);
    silenced.SetAt(2, true);
    silenced.SetAt(13, true);
    rig.frame->Errors().LoadSuppressedSet(silenced);
    FakeRights rights;
    rights.Withhold("Clear.Comm.Errors");
    rights.Withhold("Clear.Trunk.Ports");
    QTest::mouseClick(view->ClearButton(), Qt::LeftButton);
    EXPECT_EQ(rig.frame->Errors().GetCurrentErrorText(), "Clear communications errors is restricted.");
    StatusRig::Select(list, {4});
    rig.frame->OnCommand(kCmdRemoveTrunkPort);
    EXPECT_EQ(rig.frame->Errors().GetCurrentErrorText(), "Removing \"Trunk Port\" status is restricted.");
    EXPECT_TRUE(rig.ClearTypes().empty());

    // Allowed, the removal goes out for the selected port and the trunk
    // master's refusal comes back as its warning.
    rights.Grant("Clear.Trunk.Ports");
    // Has to exist before the command, so that the warning goes to the script.
    ScriptedPrompt prompt;
    rig.frame->OnCommand(kCmdRemoveTrunkPort);
    ASSERT_TRUE(rig.PumpUntil([&] { return !prompt.asked.empty(); }, 20s));
    EXPECT_EQ(prompt.asked.front().text, "Cannot remove \"Trunk Port\" status while connected to a Trunk Master!");
    // This 5 is the clear type, not the port, although key 4 happens to be port 5. The exact set
    // also shows that the denied clearing of errors sent no type of its own.
    EXPECT_EQ(rig.ClearTypes(), std::set<int>{5});
}

TEST(FrameStatusView, ControllerRowsAndCounts)
{
    StatusRig rig({0});
    // Two frames: with capability 0 each frame's controller has a row.
    EmuHelloConfig hello = StatusRig::Hello();
    hello.numFrames = 2;
    // Replaces the rig's hello before Up connects; the row count of 2 depends on it.
    rig.emu.SetHello(hello);
    CStatusView* view = rig.Up(kCmdControllerStatus);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(view->Title(), "Master Controller Status");
    EXPECT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(list.GetColumnHeading(0).toStdString(), "MC");
    const int counters = view->FirstCounterColumn();
    // The first counter column shows 2, the second byte of the handler's 1, 2, 3, 4. Waiting for
    // it also means the counters have arrived before the second row is checked for blanks.
    ASSERT_TRUE(rig.PumpUntil([&] { return StatusRig::Cell(list, 0, counters) == "2"; }, 20s))
        << StatusRig::Cell(list, 0, counters);
    for (int column = counters; column < counters + 4; ++column)
        EXPECT_EQ(StatusRig::Cell(list, 1, column), "") << "no counters of a second controller, column " << column;

    rig.frame->OnCommand(kCmdStandbyStatus);
    QApplication::processEvents();
    // The command opens the view anew, so the view is fetched again, and the earlier list
    // reference is not used from here on.
    view = qobject_cast<CStatusView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->TheList()->GetRowCount(), 2);
    EXPECT_EQ(view->Title(), "Standby Master Controller Status");
}
