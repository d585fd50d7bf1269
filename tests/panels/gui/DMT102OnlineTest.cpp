// The DMT-102 view ONLINE against the intercom emulator over UDP on
// 127.0.0.1: opening it reads the panel's keys, pages and lamp state, and a
// typed key reaches the intercom with Send Changes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QTest>

#include <algorithm>

#include "../../shell/gui/FrameIds.h"
#include "../../shell/gui/FrameUdpRig.h"
#include "ScriptedPrompt.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "panels/DMT102.h"
#include "panels/PanelKeyRules.h"
#include "panels/gui/DMT102View.h"
#include "ui/gui/ZunComboBox.h"

namespace {

constexpr int kModeEnables = 40;
constexpr int kDmtPanels = 18;

CDMT102* PanelOf(CMEROeditDoc& doc, int number)
{
    CItemSpec spec;
    spec.kind = ItemKind::DMT102;
    spec.number = number;
    return dynamic_cast<CDMT102*>(doc.FindItem(spec));
}

// A key write of panel 1, mode 0, that carries the key's wire value.
bool EmulatorHoldsDmtKeyWire(const IntercomEmulator& emu, uint16_t wire)
{
    const uint8_t high = uint8_t(wire >> 8), low = uint8_t(wire);
    for (const EmuWrite& w : emu.AppliedWrites()) {
        if (w.code != 43 || w.data.size() < 4 || w.data[0] != 0 || w.data[1] != 0)
            continue;
        for (size_t i = 4; i + 1 < w.data.size(); ++i)
            if (w.data[i] == high && w.data[i + 1] == low)
                return true;
    }
    return false;
}

} // namespace

TEST(DMT102Online, TheViewReadsThePanelAndSendsATypedKey)
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    hello.numPanels = 12;
    FrameUdpRig rig(hello);
    ScriptedPrompt prompt;
    EmuSeedSetup(rig.emu, {kDmtPanels, kModeEnables});
    EmuSeedMoreKinds(rig.emu);
    ASSERT_TRUE(rig.Start());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    rig.frame->show();
    const int ports = CIntercom::Current().numPorts;
    ASSERT_GT(CIntercom::Current().numPanels, 0);

    // What the view shows comes from its own reads.
    CDMT102* panel = PanelOf(rig.document, 1);
    ASSERT_NE(panel, nullptr);
    for (int mode = 0; mode < CDMT102::kModes; ++mode)
        panel->Page(mode, 0)->keys.fill(CDMT102::kNoKey);
    rig.emu.ClearReceived();
    rig.frame->OnCommand(kCmdDmt102);
    ASSERT_TRUE(rig.PumpUntil([&] { return qobject_cast<CDMT102View*>(rig.frame->ActiveView()) != nullptr; }));
    auto* view = qobject_cast<CDMT102View*>(rig.frame->ActiveView());
    view->ModeCombo()->setCurrentIndex(0);
    emit view->ModeCombo()->activated(0);
    ASSERT_EQ(view->ShownMode(), 0);

    // The gains mode sends port numbers one lower.
    const uint32_t expected = EmuSeedDmtKeyWire(1, 0, 0, ports) + 1u;
    ASSERT_TRUE(rig.PumpUntil([&] { return panel->Page(0, 0)->keys[0] == expected; }));
    EXPECT_TRUE(rig.PumpUntil([&] {
        return !rig.emu.ReceivedFrames(44).empty() && !rig.emu.ReceivedFrames(186).empty() &&
               !rig.emu.ReceivedFrames(35).empty();
    }));
    ASSERT_TRUE(rig.PumpUntil([&] {
        QApplication::processEvents();
        return view->DMTKeyEdit(0)->Assignment() == DMTKeyValueToAssn(expected, 0);
    }));
    const int active = EmuSeedDmtSetupPage(1, 0);
    ASSERT_TRUE(rig.PumpUntil([&] {
        return view->PageBox(active)->title() == QString::fromStdString(DMTPageTitle(active + 1, true));
    }));

    // A typed port goes to the intercom; later reads never undo it first.
    const int port = EmuSeedDmtKeyWire(1, 0, 0, ports) == 2 ? 4 : 3;
    CSystemAlpha alpha;
    rig.document.GetItemAlpha(0, port, ItemKind::Port, 0, alpha);
    CDMTAssnEdit* edit = view->DMTKeyEdit(1);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(alpha.GetText(4, edit->alphaSet).RawBytes()));
    ASSERT_EQ(panel->Page(0, 0)->keys[1], uint32_t(port));
    rig.emu.ClearReceived();
    view->RequestPanelData(); // or the five-second cycle, when a round is still out
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.emu.ReceivedFrames(42).empty(); }));
    EXPECT_EQ(panel->Page(0, 0)->keys[1], uint32_t(port));
    rig.frame->OnSendChanges();
    EXPECT_TRUE(rig.emu.WaitUntil([&] { return EmulatorHoldsDmtKeyWire(rig.emu, uint16_t(port - 1)); },
                                  std::chrono::seconds(30)));
}
