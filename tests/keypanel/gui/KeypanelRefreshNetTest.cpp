// The keypanel view keeps its port current against the intercom emulator
// over a pseudo-terminal: the first read after the link came up asks for
// every port's page map, the timer's light refresh brings a key the intercom
// changed, and a key the user changed and has not sent stays as typed, as
// does a number being typed into the Port box.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimerEvent>

#include <functional>
#include <set>

#include "../../shell/gui/FrameNetFixture.h"
#include "../../shell/gui/FrameIds.h"
#include "ScriptedPrompt.h"
#include "comm/MsgCatalogue.h"
#include "icom/ItemKind.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {

constexpr int kCodePageMap = 7;
constexpr int kCodeScrollAndPriorities = 5; // asked only by the full refresh

// The fixed key read's answer: four setup pages, each sixteen keys of two
// talk levels, then sixteen listen keys, three bytes per assignment.
std::vector<uint8_t> KeysReply(int page, int key, const KeyAssn& talk1)
{
    std::vector<uint8_t> out;
    const auto empty = KeyAssn::Empty().PackWire();
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 16; ++k)
            for (int level = 0; level < 2; ++level) {
                const auto wire = (p == page && k == key && level == 0) ? talk1.PackWire() : empty;
                out.insert(out.end(), wire.begin(), wire.end());
            }
        for (int k = 0; k < 16; ++k)
            out.insert(out.end(), empty.begin(), empty.end());
    }
    return out;
}

// The 0-based ports the page map reads the emulator received asked for.
std::set<int> PageMapPortsAsked(const IntercomEmulator& emu)
{
    std::set<int> ports;
    for (const EmuFrame& f : emu.ReceivedFrames(kCodePageMap)) {
        if (f.data.size() < 4)
            continue;
        const int first = (f.data[0] << 8) | f.data[1];
        const int count = (f.data[2] << 8) | f.data[3];
        for (int i = 0; i < count; ++i)
            ports.insert(first + i);
    }
    return ports;
}

struct RefreshRig : FrameNetRig {
    CKeypanelView* View() { return qobject_cast<CKeypanelView*>(frame->ActiveView()); }
    // One tick of the view's timer once the last batch was answered.
    bool TickWhenArmed()
    {
        if (!PumpUntil([&] { return View() && View()->IsRefreshArmed(); }))
            return false;
        QTimerEvent tick(View()->RefreshTimerId());
        QCoreApplication::sendEvent(View(), &tick);
        return true;
    }
};

} // namespace

TEST(KeypanelRefresh, TheTimerBringsIntercomChangesAndKeepsPendingKeys)
{
    KeypanelShared() = KeypanelViewShared();
    RefreshRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->Comm()->HasPendingUploadRequests(); }));
    rig.frame->show();
    rig.frame->activateWindow();
    rig.emu.ClearReceived();

    // The link has just come up: the view's first read asks for the page
    // map of every port, not only the shown one.
    rig.frame->OnCommand(kCmdKeypanels);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsViewSwitchDeferred() && rig.View(); }));
    ASSERT_TRUE(rig.PumpUntil([&] { return PageMapPortsAsked(rig.emu).size() == 136; }));
    EXPECT_FALSE(ProgramReplyFlags().allPortsRefreshDue);

    CKeypanelView* view = rig.View();
    ASSERT_EQ(view->ShownPort(), 1);
    const int page = view->Edit(1, 2)->setupPage;
    const KeyAssn pl07{ItemKind::PartyLine, 7, 0};
    const KeyAssn pl09{ItemKind::PartyLine, 9, 0};
    const KeyAssn pl05{ItemKind::PartyLine, 5, 0};

    // The user types key 4 and does not send it; the intercom then holds
    // key 3 and key 4 otherwise.
    CKeyAssnEdit* typed = view->Edit(1, 3);
    typed->setFocus();
    typed->selectAll();
    QTest::keyClicks(typed, "PL05");
    QTest::keyClick(typed, Qt::Key_Return);
    ASSERT_EQ(rig.document.GetPortKeyAssn(1, 1, page, 3, 0), pl05);
    std::vector<uint8_t> reply = KeysReply(page, 2, pl07);
    const auto wire9 = pl09.PackWire();
    std::copy(wire9.begin(), wire9.end(), reply.begin() + page * 144 + 3 * 6);
    rig.emu.SetReply(MsgCode::QueryKeyAssignments, {0, 0, 0, 4}, reply);
    rig.emu.ClearReceived();

    // Within two ticks of the timer the intercom's key shows.
    for (int tick = 0; tick < 2 && rig.document.GetPortKeyAssn(1, 1, page, 2, 0) != pl07; ++tick) {
        ASSERT_TRUE(rig.TickWhenArmed());
        rig.PumpUntil([&] { return rig.View()->IsRefreshArmed(); });
    }
    EXPECT_EQ(rig.document.GetPortKeyAssn(1, 1, page, 2, 0), pl07);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.View()->Edit(1, 2)->text() == "PL07"; }));
    EXPECT_EQ(rig.document.GetPortKeyAssn(1, 1, page, 3, 0), pl05);
    EXPECT_EQ(rig.View()->Edit(1, 3)->text().trimmed(), "PL05");

    // Later full refreshes ask for the shown port's page map only.
    for (int tick = 0; tick < kKeypanelFullRefreshTicks + 1; ++tick)
        ASSERT_TRUE(rig.TickWhenArmed());
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.View()->IsRefreshArmed(); }));
    EXPECT_FALSE(rig.emu.ReceivedFrames(kCodeScrollAndPriorities).empty());
    EXPECT_EQ(PageMapPortsAsked(rig.emu), std::set<int>{0});
}

// The operator empties the Port box and pauses before typing: the refreshes
// in between leave the box as typed, so the number typed then is the port
// shown. A number typed and held, even the shown one, is left alone too, and
// Escape brings the shown port's number back.
TEST(KeypanelRefresh, ThePortBoxKeepsWhatTheOperatorTypesAcrossRefreshes)
{
    KeypanelShared() = KeypanelViewShared();
    RefreshRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    rig.frame->show();
    rig.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.frame.get()));
    rig.frame->OnCommand(kCmdKeypanels);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsViewSwitchDeferred() && rig.View(); }));
    ASSERT_EQ(rig.View()->ShownPort(), 1);
    QLineEdit* box = rig.View()->PortEdit();
    // Waits until the view's own timer has ticked `ticks` times more and a
    // refresh answered after that has shown the port again.
    const auto refreshed = [&](int ticks) {
        const int from = rig.View()->TimerTicks();
        return rig.PumpUntil([&] { return rig.View()->TimerTicks() >= from + ticks && rig.View()->IsRefreshArmed(); });
    };

    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(rig.PumpUntil([&] { return box->hasFocus(); }));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_EQ(box->text(), "");
    ASSERT_TRUE(refreshed(2));
    EXPECT_EQ(box->text(), "") << "the emptied box stays empty";
    QTest::keyClicks(box, "3");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.View()->ShownPort() != 1; }));
    EXPECT_EQ(rig.View()->ShownPort(), 3);
    EXPECT_EQ(box->text(), "3");

    struct Case {
        const char* name;
        const char* typed;
    };
    const Case cases[] = {{"another port", "7"}, {"the shown port", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Home);
        ASSERT_TRUE(refreshed(1));
        EXPECT_EQ(box->text(), c.typed);
        EXPECT_EQ(box->cursorPosition(), 0) << "the box is not filled anew under the typing";
        QTest::keyClick(box, Qt::Key_Escape);
        ASSERT_TRUE(rig.PumpUntil([&] { return box->text() == "3" && box->hasSelectedText(); }));
        EXPECT_EQ(rig.View()->ShownPort(), 3);
    }

    // The other roads to a port fill the box with it, and so does the refresh after them.
    struct Road {
        const char* name;
        std::function<void()> take;
    };
    const Road roads[] = {
        {"Ctrl+Page Down in a key",
         [&] {
             CKeyAssnEdit* key = rig.View()->Edit(1, 0);
             key->setFocus();
             QTest::keyClick(key, Qt::Key_PageDown, Qt::ControlModifier);
         }},
        {"the port combo",
         [&] {
             CZunComboBoxEx* combo = rig.View()->PortCombo();
             combo->SetCurSel(combo->FindItemByValue(rig.View()->ShownPort() == 9 ? 10 : 9));
             emit combo->selEndOk(0);
         }},
        {"another view, then the keypanels again",
         [&] {
             rig.frame->OnCommand(kCmdPartyLines);
             rig.PumpUntil([&] { return !rig.frame->IsViewSwitchDeferred() && !rig.View(); });
             EXPECT_EQ(rig.View(), nullptr) << "the party lines are shown";
             rig.frame->OnCommand(kCmdKeypanels);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QPointer<CKeypanelView> before = rig.View();
        const int from = rig.View()->ShownPort();
        road.take();
        ASSERT_TRUE(rig.PumpUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // as the event loop does
            return !rig.frame->IsViewSwitchDeferred() && rig.View() && (rig.View()->ShownPort() != from || !before);
        }));
        EXPECT_EQ(rig.View()->PortEdit()->text(), QString::number(rig.View()->ShownPort()));
    }
    ASSERT_TRUE(refreshed(1));
    EXPECT_EQ(rig.View()->PortEdit()->text(), QString::number(rig.View()->ShownPort()));

    // Keys that change nothing in the box are no typing: Ctrl+Page Down
    // from it still shows the next port, and the refresh keeps filling it.
    box = rig.View()->PortEdit();
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(rig.PumpUntil([&] { return box->hasFocus(); }));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Right);
    const int shown = rig.View()->ShownPort();
    QTest::keyClick(box, Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.View()->ShownPort() != shown; }));
    EXPECT_EQ(rig.View()->ShownPort(), shown + 1);
    EXPECT_EQ(box->text(), QString::number(shown + 1));
}
