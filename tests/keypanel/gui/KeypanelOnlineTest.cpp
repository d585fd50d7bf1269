// The keypanel view against the intercom emulator over UDP on 127.0.0.1:
// an assignment typed into a key reaches the intercom with Send Changes, and
// turning the focused key on sends the key state message.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>

#include "../../shell/gui/FrameUdpRig.h"
#include "ScriptedPrompt.h"
#include "comm/MsgCatalogue.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"

namespace {

constexpr int kCmdKeypanels = 32772;
constexpr int kCmdKeyOn = 10135;

// A key write of the port that carries the assignment's wire bytes.
bool EmulatorKeypanelHolds(const IntercomEmulator& emu, int port, const KeyAssn& assignment)
{
    const auto wire = assignment.PackWire();
    for (const EmuWrite& w : emu.AppliedWrites()) {
        if (w.code != 28 && w.code != 180)
            continue;
        if (w.data.size() < 2 || ((w.data[0] << 8) | w.data[1]) != port - 1)
            continue;
        if (std::search(w.data.begin(), w.data.end(), wire.begin(), wire.end()) != w.data.end())
            return true;
    }
    return false;
}

} // namespace

TEST(KeypanelOnline, ATypedAssignmentIsSentAndTheFocusedKeyTurnsOn)
{
    KeypanelShared() = KeypanelViewShared();
    FrameUdpRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    CurrentPreferences().general.WarnAboutKeyStateSet = false;
    rig.frame->show();
    rig.frame->activateWindow();

    rig.frame->OnCommand(kCmdKeypanels);
    ASSERT_TRUE(rig.PumpUntil([&] {
        return !rig.frame->IsViewSwitchDeferred() && qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    }));
    auto* view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    view->SelectPort(12);
    view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    ASSERT_EQ(view->ShownPort(), 12);

    CKeyAssnEdit* edit = view->Edit(1, 3);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "PL05");
    const KeyAssn pl05{ItemKind::PartyLine, 5, 0};
    ASSERT_EQ(rig.document.GetPortKeyAssn(12, 1, edit->setupPage, 3, 0), pl05);
    rig.frame->OnSendChanges();
    EXPECT_TRUE(rig.emu.WaitUntil([&] { return EmulatorKeypanelHolds(rig.emu, 12, pl05); },
                                  std::chrono::seconds(30)));
    EXPECT_FALSE(rig.document.HasPendingChanges());

    // Turn Key On for the focused talk key: port 12 - 1, its state bit, the
    // talk state present and on, the listen state on but absent.
    rig.emu.ClearReceived();
    view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    edit = view->Edit(1, 3);
    rig.frame->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(rig.PumpUntil([&] { return QApplication::focusWidget() == edit; }, std::chrono::seconds(5)))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus")
        << " visible " << edit->isVisible() << " active " << rig.frame->isActiveWindow();
    rig.frame->OnCommand(kCmdKeyOn);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.emu.ReceivedFrames(int(MsgCode::SetKeyState)).empty(); }));
    const EmuFrame sent = rig.emu.ReceivedFrames(int(MsgCode::SetKeyState)).front();
    EXPECT_EQ(sent.data, (std::vector<uint8_t>{0x00, 0x0B, 0x03, 0x03, 0x02}));
}
