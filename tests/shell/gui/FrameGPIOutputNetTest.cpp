// The GPI outputs view against the intercom emulator over a pseudo-terminal:
// the rows follow the intercom's GPI output records and, with capability
// 11, the on/off states it reports.

#include <algorithm>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "ResourceListFrame.h"
#include "ScriptedPrompt.h"
#include "Screenshot.h"
#include "emulator/EmuSeededSetup.h"
#include "model/DocNaming.h"
#include "resources/Relay.h"
#include "resources/gui/RelayView.h"
#include "ui/gui/DlgPasteScroll.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunListCtrl.h"
#include "FrameIds.h"

namespace {

using namespace std::chrono_literals;

// The rig prepares an emulated intercom with 12 GPI outputs and answers state queries itself,
// while the other records come from the seeded setup. A test starts the rig, goes online, opens
// the view and pumps events until the wanted cells appear, since answers arrive over time. One
// test compares the rows with the document. The other edits records by copy and paste, sends them
// and inspects the writes the emulator applied.
constexpr int kCodeOutputStates = 107;
constexpr int kCapabilityOutputStates = 11;
constexpr int kSetGPIOutputs = 12;
constexpr int kSetGPIOutputsExt = 138;
constexpr int kSetScrollFlags = 24;

// GPI outputs 1, 3, 5 ... are on.
bool EmuOutputOn(int item) { return item % 2 == 1; }

struct GpoRig : FrameNetRig {
    // Static because its result is passed to the base class constructor, before any GpoRig member
    // exists.
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        hello.numGPIOutputs = 12;
        return hello;
    }
    GpoRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {kCapabilityOutputStates});
        // first, count (16 bits each): one bit per GPI output.
        emu.SetHandler(kCodeOutputStates, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            // A request that is not exactly two 16-bit numbers gets an empty answer, which also
            // keeps the reads below within the data.
            if (d.size() != 4)
                return answer;
            // Both numbers come high byte first, and first counts from 0. For example, 00 00 00 0C
            // asks for 12 outputs from GPI output 1 on, and the answer needs (12 + 7) / 8 = 2
            // bytes.
            const int first = d[0] << 8 | d[1], count = d[2] << 8 | d[3];
            answer.data.assign(size_t(count + 7) / 8, 0);
            // Bit 0 of byte 0 is the first output asked for, hence the + 1 to get its item number.
            // For all 12 outputs the odd ones give 0x55 for outputs 1 to 8 and 0x05 for 9 to 12.
            for (int i = 0; i < count; ++i)
                if (EmuOutputOn(first + i + 1))
                    answer.data[size_t(i / 8)] |= uint8_t(1u << (i % 8));
            return answer;
        });
    }
    CRelayView* View() const { return qobject_cast<CRelayView*>(frame->ActiveView()); }
    // Finds the row by its key, item - 1, and not by position, so the order of the rows does not
    // matter. A row not yet there gives an empty text, which lets waiting code call this early,
    // but the view must already be open because View() is dereferenced.
    std::string Cell(int item, int column) const
    {
        const CZunListCtrl& list = *View()->TheList();
        const int row = list.FindRowByKey(item - 1);
        return row < 0 ? std::string() : list.GetCellText(row, column);
    }
};

} // namespace

TEST(FrameGPIOutputNet, RowsFollowTheIntercomsRecordsAndStates)
{
    GpoRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start() && rig.Online());
    rig.frame->resize(1000, 500);
    rig.frame->show();
    rig.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.frame.get()));
    QTest::keyClick(rig.frame.get(), Qt::Key_F6);
    // This wait has to come before the one on the cells, as Cell needs an open view.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.View() != nullptr; }, 10s));

    const int count = CIntercom::Current().numGPIOutputs;
    ASSERT_EQ(count, 12);
    auto shown = [&] {
        for (int item = 1; item <= count; ++item)
            if (rig.Cell(item, 9) != (EmuOutputOn(item) ? "On" : "Off"))
                return false;
        // The states alone are not enough: "ANY" in row 5 comes from the GPI output records, so
        // this also waits for those.
        return rig.Cell(5, 5) == "ANY";
    };
    ASSERT_TRUE(rig.PumpUntil(shown, 30s)) << rig.Cell(1, 9) << " " << rig.Cell(5, 5);
    // Every row shows what the document now holds from the intercom, the
    // port numbers in three digits.
    for (int item = 1; item <= count; ++item) {
        const CRelay& relay = *rig.document.m_gpiOutputs.Get(item);
        // Values read from the intercom must not count as edits of the operator.
        EXPECT_FALSE(relay.IsModified(0));
        if (relay.input != CRelay::kAnyPort) {
            EXPECT_EQ(rig.Cell(item, 5), ThreeDigits(relay.input)) << item;
        }
        EXPECT_EQ(rig.Cell(item, 7), ThreeDigits(relay.output)) << item;
    }
    EXPECT_EQ(rig.document.m_gpiOutputs.Get(5)->input, CRelay::kAnyPort);
    SaveScreenshot(*rig.frame, QStringLiteral("gpi-outputs-online"));
}

// The operator copies one GPI output, pastes it onto another, and pastes
// its scroll flags onto two GPI outputs chosen in the paste special dialog;
// Send Changes carries all of it to the intercom.
TEST(FrameGPIOutputNet, CopyPasteAndPasteSpecialAreSent)
{
    GpoRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start() && rig.Online());
    // No modal handler is set up for a preview when the changes are sent, so the preference is
    // turned off.
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CRelayView>(rig, Qt::Key_F6));
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Cell(5, 5) == "ANY"; }, 30s));
    CZunListCtrl& list = *rig.View()->TheList();
    CRelay& source = *rig.document.m_gpiOutputs.Get(2);
    CRelay& target = *rig.document.m_gpiOutputs.Get(3);
    // Were the two outputs equal beforehand, the check after the paste would pass even if nothing
    // had been pasted.
    ASSERT_NE(source.output, target.output) << "the seeded outputs differ";

    // The copy of a row, pasted onto another row.
    ResourceListTest::SelectItem(list, 2);
    rig.frame->OnCommand(kCmdCopy);
    ResourceListTest::SelectItem(list, 3);
    rig.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_EQ(target.input, source.input);
    EXPECT_EQ(target.output, source.output);
    EXPECT_TRUE(target.IsModified(0));

    // Paste special: the copied local scroll flag onto GPI outputs 7 and 8.
    source.scrollFlags = uint8_t(source.scrollFlags & ~CScrollableIcomObject::kLocalScroll);
    // The flag was cleared after the first copy, so the row is copied again to pick up its new
    // value.
    ResourceListTest::SelectItem(list, 2);
    rig.frame->OnCommand(kCmdCopy);
    // The flag must be set on both targets at first, or finding it cleared later would prove
    // nothing.
    for (int item : {7, 8})
        ASSERT_TRUE(rig.document.m_gpiOutputs.Get(item)->scrollFlags & CScrollableIcomObject::kLocalScroll);
    // Stays false if the dialog does not appear or is of another type. A failed ASSERT in the
    // callback does not end the test, so this is what stops it afterwards.
    bool chose = false;
    // Registered before the command is issued, so that it is in place when the dialog comes up.
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgPasteScroll*>(window);
        ASSERT_NE(dialog, nullptr);
        CZunListCtrl& destinations = *dialog->Destinations();
        ResourceListTest::SelectItems(destinations, {7, 8});
        // A click toggles a box, so each is clicked just when its state is wrong. The result is
        // local ticked, trunk and program not, whatever the dialog starts with.
        if (!dialog->LocalBox()->GetCheck())
            QTest::mouseClick(dialog->LocalBox(), Qt::LeftButton);
        if (dialog->TrunkBox()->GetCheck())
            QTest::mouseClick(dialog->TrunkBox(), Qt::LeftButton);
        if (dialog->ProgramBox()->GetCheck())
            QTest::mouseClick(dialog->ProgramBox(), Qt::LeftButton);
        // Read before the click, while the dialog still waits for input.
        chose = dialog->PasteButton()->isEnabled();
        QTest::mouseClick(dialog->PasteButton(), Qt::LeftButton);
    });
    rig.frame->OnCommand(kCmdPasteSpecial);
    Pump();
    ASSERT_TRUE(chose);
    for (int item : {7, 8}) {
        const CRelay& chosen = *rig.document.m_gpiOutputs.Get(item);
        EXPECT_FALSE(chosen.scrollFlags & CScrollableIcomObject::kLocalScroll) << item;
        EXPECT_TRUE(chosen.scrollChanged & CScrollableIcomObject::kLocalScroll) << item;
    }
    // GPI output 6 sits next to the chosen rows, so a paste that is off by one row would show
    // here.
    EXPECT_EQ(rig.document.m_gpiOutputs.Get(6)->scrollChanged, 0) << "not chosen";

    rig.emu.ClearReceived();
    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }, 30s));
    // Port references travel one lower than the port; any port as 0xFFFE, none as 0xFFFF.
    const auto wire = [](uint32_t port) {
        return uint16_t(port == CRelay::kAnyPort ? 0xFFFE : port == 0 ? 0xFFFF : port - 1);
    };
    const std::vector<uint8_t> ports = {uint8_t(wire(source.input) >> 8), uint8_t(wire(source.input)),
                                        uint8_t(wire(source.output) >> 8), uint8_t(wire(source.output))};
    const auto& writes = rig.emu.AppliedWrites();
    // Either write code will do, and just the last four bytes are compared: input port, then
    // output port, high byte first.
    EXPECT_TRUE(ResourceListTest::WroteEnding(writes, kSetGPIOutputs, ports) ||
                ResourceListTest::WroteEnding(writes, kSetGPIOutputsExt, ports));
    // Checks that scroll flags were written at all, not which bytes were sent.
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const auto& w) { return w.code == kSetScrollFlags; }));
    EXPECT_TRUE(prompt.asked.empty()) << (prompt.asked.empty() ? "" : prompt.asked[0].text);
}
