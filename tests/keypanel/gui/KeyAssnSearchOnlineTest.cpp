// The key assignment search against the intercom emulator over UDP on
// 127.0.0.1: the intercom's answer moves the search through its states and
// asks again for a keypanel with unsent edits; a silent intercom ends in
// "Failed" after the window's last tick; Replace All changes the intercom's
// keypanels.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "../../shell/gui/FrameUdpRig.h"
#include "../../shell/gui/ModalHelper.h"
#include "KeyAssnMakers.h"
#include "ScriptedPrompt.h"
#include "comm/gui/DlgReplaceAssns.h"
#include "icom/ItemKind.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "keypanel/gui/KeyAssnSearchCtrl.h"
#include "keypanel/gui/SearchEx.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kCodeSearch = 41;
constexpr int kCodeReplace = 239;
constexpr int kCodeKeypanelKeys = 27;
// Four pages of sixteen keys, two talk levels and one listen level each.
constexpr int kFixedKeysReplyAssignments = 4 * 16 * 3;

// A keypanel's keys as the intercom answers them: every key empty but one.
std::vector<uint8_t> KeysWith(int key, const KeyAssn& assignment)
{
    std::vector<uint8_t> keys;
    for (int i = 0; i < kFixedKeysReplyAssignments; ++i) {
        const auto wire = i == key ? assignment.PackWire() : KeyAssn::Empty().PackWire();
        keys.insert(keys.end(), wire.begin(), wire.end());
    }
    return keys;
}

std::vector<int> ListedPorts(CSearchEx& window)
{
    std::vector<int> ports;
    for (int row = 0; row < window.List()->GetRowCount(); ++row)
        ports.push_back(window.PortOfRow(row));
    return ports;
}

void SelectItem(CDlgKeyAssnSelect& dialog, int slot, int number)
{
    const std::vector<int> numbers = dialog.ItemNumbers(slot);
    const auto it = std::find(numbers.begin(), numbers.end(), number);
    ASSERT_NE(it, numbers.end()) << number;
    dialog.ItemList(slot)->SelectOnly(int(it - numbers.begin()));
}

} // namespace

TEST(KeyAssnSearchOnline, TheIntercomsAnswerIsRefreshedThenListedAndSilenceFails)
{
    FrameUdpRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    rig.frame->show();
    CSearchEx& window = *rig.frame->SearchWindow();
    CKeyAssnSearchCtrl& search = rig.frame->SearchControl();

    // Port 5's keypanel holds an unsent edit with port 3; the intercom
    // reports ports 2, 5 and 11.
    ASSERT_TRUE(rig.document.SetKeyAssignment(1, 1, Port(3), 5, 0, 0, 1));
    std::vector<uint8_t> bits(17, 0);
    for (int port : {2, 5, 11})
        bits[size_t((port - 1) / 8)] |= uint8_t(1u << ((port - 1) % 8));
    rig.emu.SetReply(kCodeSearch, bits);
    // The keypanel read asked again answers four pages of empty keys.
    std::vector<uint8_t> keys;
    const auto empty = KeyAssn::Empty().PackWire();
    for (int i = 0; i < kFixedKeysReplyAssignments; ++i)
        keys.insert(keys.end(), empty.begin(), empty.end());
    rig.emu.SetReply(kCodeKeypanelKeys, keys);

    // The first answer to the read asked again is lost, so the search
    // stays in its refresh state until the link asks once more.
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kCodeKeypanelKeys).Count(1));
    window.SetSearchItem(Port(3));
    EXPECT_EQ(search.GetState(), CKeyAssnSearchCtrl::Waiting);
    EXPECT_TRUE(window.IsTimerRunning());
    EXPECT_EQ(window.windowTitle(), "Search Status: Searching...");
    EXPECT_FALSE(window.DoneButton()->isEnabled());
    ASSERT_TRUE(rig.PumpUntil([&] { return search.GetState() != CKeyAssnSearchCtrl::Waiting; }));
    EXPECT_EQ(search.GetState(), CKeyAssnSearchCtrl::Refreshing);
    EXPECT_TRUE(search.PendingRefresh().GetAt(4)) << "port 5 has unsent edits";
    EXPECT_EQ(search.PendingRefresh().GetCount(), 1);
    ASSERT_TRUE(rig.PumpUntil([&] { return search.PendingRefresh().GetCount() == 0; }));
    EXPECT_EQ(rig.document.GetPortKeyAssn(5, 1, 0, 1, 0), Port(3)) << "the unsent edit stays";
    // The window's own next tick ends the search: the read came back, so it
    // is done, not failed.
    ASSERT_TRUE(rig.PumpUntil([&] { return !window.IsTimerRunning(); }));
    EXPECT_EQ(window.windowTitle(), "Search Status: Done");
    EXPECT_EQ(ListedPorts(window), (std::vector<int>{2, 5, 11}));
    EXPECT_EQ(search.GetState(), CKeyAssnSearchCtrl::Idle);
    EXPECT_FALSE(window.IsTimerRunning());
    // The request named the searched assignment.
    const std::vector<EmuFrame> asked = rig.emu.ReceivedFrames(kCodeSearch);
    ASSERT_FALSE(asked.empty());
    const auto wire = Port(3).PackWire();
    EXPECT_EQ(asked.back().data, (std::vector<uint8_t>{0, 0, 0, 136, wire[0], wire[1], wire[2]}));

    // An intercom that never answers: 18 ticks, then "Failed".
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kCodeSearch).Count(100));
    const size_t before = rig.emu.ReceivedFrames(kCodeSearch).size();
    window.OnRepeatSearch();
    EXPECT_EQ(window.Countdown(), CSearchEx::kMaxTicks);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(kCodeSearch).size() > before; }));
    // The window's own timer may have ticked while the request went out; the
    // ticks left are delivered by hand, and only the last one fails it.
    for (int tick = 0; tick < CSearchEx::kMaxTicks && window.Countdown() > 1; ++tick) {
        window.OnTimerTick();
        ASSERT_EQ(window.windowTitle(), "Search Status: Searching...") << window.Countdown();
    }
    ASSERT_EQ(window.Countdown(), 1);
    EXPECT_EQ(window.windowTitle(), "Search Status: Searching...");
    window.OnTimerTick();
    EXPECT_EQ(window.windowTitle(), "Search Status: Failed");
    EXPECT_EQ(window.List()->GetRowCount(), 0);
    EXPECT_TRUE(window.DoneButton()->isEnabled());
    EXPECT_EQ(search.GetState(), CKeyAssnSearchCtrl::Idle);
}

// An answer without data names no port: it is passed over as a malformed
// one would be, and the search goes on waiting for the intercom instead of
// ending "Done" with nothing listed.
TEST(KeyAssnSearchOnline, AnAnswerWithoutDataLeavesTheSearchWaiting)
{
    FrameUdpRig rig;
    rig.emu.SetReply(kCodeSearch, {});
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    rig.frame->show();
    CKeyAssnSearchCtrl& search = rig.frame->SearchControl();
    CSearchEx& window = *rig.frame->SearchWindow();
    window.SetSearchItem(Port(3));
    ASSERT_EQ(search.GetState(), CKeyAssnSearchCtrl::Waiting);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.emu.ReceivedFrames(kCodeSearch).empty(); }));
    // The answers that came after it have been taken, so it has been too.
    const int hellos = rig.emu.Stats().hellos;
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.Stats().hellos >= hellos + 2; }));
    EXPECT_EQ(search.GetState(), CKeyAssnSearchCtrl::Waiting);
    EXPECT_EQ(window.windowTitle(), "Search Status: Searching...");
    EXPECT_TRUE(window.IsTimerRunning());
    EXPECT_EQ(window.List()->GetRowCount(), 0);
}

TEST(KeyAssnSearchOnline, ReplaceAllSendsTheReplaceToTheIntercom)
{
    FrameUdpRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    rig.frame->show();
    // The intercom offers search and replace.
    CIntercom::Current().SetCapability(76, true);
    rig.document.SetKeyAssignment(2, 0, Port(3), 2, 0, 0, 1);
    // The intercom's keypanels: port 2's own keys hold port 3 on its third
    // key, every other port's on its first.
    const std::vector<uint8_t> port2Keys = {0, 1, 0, 4};
    rig.emu.SetReply(kCodeKeypanelKeys, port2Keys, KeysWith(2, Port(3)));
    rig.emu.SetReply(kCodeKeypanelKeys, KeysWith(0, Port(3)));

    bool chose = false, replaced = false;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgKeyAssnSelect*>(window);
        ASSERT_NE(dialog, nullptr);
        chose = true;
        ASSERT_TRUE(dialog->MoreButton()->isVisible());
        dialog->MoreButton()->click();
        SelectItem(*dialog, 0, 3);
        SelectItem(*dialog, 1, 12);
        WhenModal([&](QWidget* next) {
            auto* transfer = qobject_cast<CDlgReplaceAssns*>(next);
            ASSERT_NE(transfer, nullptr);
            replaced = true;
            transfer->SetDelays(1, 1);
            transfer->SetResultWait(5000);
            ASSERT_TRUE(FrameRigBase::PumpUntil([&] { return transfer->CancelButton()->text() == "OK"; }));
            EXPECT_EQ(transfer->StatusLabel()->text(), "Operation completed");
            transfer->CancelButton()->click();
        });
        dialog->ReplaceAllButton()->click();
    });
    rig.frame->OnCommand(32773);
    ASSERT_TRUE(chose);
    ASSERT_TRUE(replaced);

    const auto find = Port(3).PackWire(), put = Port(12).PackWire();
    std::vector<uint8_t> expected = {0, 0, 0, 136, find[0], find[1], find[2], put[0], put[1], put[2]};
    expected.resize(expected.size() + 17, 0xFF);
    bool sent = false;
    for (const EmuWrite& write : rig.emu.AppliedWrites())
        sent = sent || (write.code == kCodeReplace && write.data == expected);
    EXPECT_TRUE(sent) << "the intercom holds the replace of every port";
    rig.emu.WithStore([&](EmuSetupStore& store) {
        EXPECT_EQ(store.StoredReply(kCodeKeypanelKeys, port2Keys), KeysWith(2, Port(12)));
        EXPECT_EQ(store.StoredReply(kCodeKeypanelKeys, {}), KeysWith(0, Port(12)));
    });
    EXPECT_EQ(rig.document.GetPortKeyAssn(2, 1, 0, 2, 0), Port(12));
}
