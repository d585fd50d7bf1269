// The GPI inputs view ONLINE over a pseudo-terminal against the intercom
// emulator: rows follow the intercom's definitions and reported states, an
// edit survives the next poll while pending, Cancel Changes clears the marks
// of one or all GPI inputs and the intercom's values come back, and Send
// Changes writes the edited GPI input as the intercom numbers it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include "comm/MsgCatalogue.h"
#include "FrameIds.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "ResourceListFrame.h"
#include "emulator/EmuSeededSetup.h"
#include "resources/DigitalInput.h"
#include "resources/gui/DigitalInputsView.h"
#include "resources/gui/DlgDIEdit.h"
#include "ui/ListModelCore.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunRadioButton.h"

namespace {

using namespace std::chrono_literals;

constexpr int kQueryInputs = 65;
constexpr int kSetInputs = 66;
constexpr int kCapStates = 11;

// GPI inputs 2, 4, 6 ... are active.
bool EmuInputOn(int item) { return item % 2 == 0; }

struct GpiRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        hello.numGPIInputs = 10;
        return hello;
    }
    GpiRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {kCapStates});
        // All states at once: one bit per GPI input.
        emu.SetHandler(MsgCode::QueryGPIInputStates, [](EmuSetupStore&, const EmuFrame&) {
            EmuAnswer answer;
            answer.data.assign(2, 0);
            for (int item = 1; item <= 10; ++item)
                if (EmuInputOn(item))
                    answer.data[size_t((item - 1) / 8)] |= uint8_t(1u << ((item - 1) % 8));
            return answer;
        });
    }
    CDigitalInputsView* View() const { return qobject_cast<CDigitalInputsView*>(frame->ActiveView()); }
    CDigitalInput& Input(int n) { return *document.m_gpiInputs.Get(n); }
    bool Polled() // waits for the next read of the definitions
    {
        const size_t before = emu.ReceivedFrames(kQueryInputs).size();
        return PumpUntil([&] { return emu.ReceivedFrames(kQueryInputs).size() > before; }, 20s);
    }
    void Cancel(int item, bool all)
    {
        ResourceListTest::SelectItem(*View()->TheList(), item);
        WhenModal([all](QWidget* window) {
            auto* dialog = qobject_cast<CDlgConfirmUndoChanges*>(window);
            ASSERT_NE(dialog, nullptr);
            dialog->AllItemsBox()->setChecked(all);
            dialog->Button(CDlgConfirmUndoChanges::kIdContinue)->click();
        });
        frame->OnCommand(kCmdCancelChanges);
    }
};

// The key number the seeded intercom holds for GPI input item.
int SeededKey(int item) { return item % 16 + 1; }

} // namespace

TEST(FrameGPIInputNet, RowsFollowTheIntercomAndEditsAreKeptCancelledAndSent)
{
    GpiRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CDigitalInputsView>(rig, Qt::Key_F8));
    CZunListCtrl& list = *rig.View()->TheList();

    const int count = CIntercom::Current().numGPIInputs;
    ASSERT_EQ(count, 10);
    auto shown = [&] {
        for (int item = 1; item <= count; ++item)
            if (ListCell(list, item, 5) != (EmuInputOn(item) ? "On" : "Off") || rig.Input(item).keyNumber != SeededKey(item))
                return false;
        return true;
    };
    ASSERT_TRUE(rig.PumpUntil(shown, 30s)) << ListCell(list, 1, 5);
    EXPECT_EQ(ListMarkerAt(list, 2, 5), ListMarker::Positive);
    EXPECT_EQ(ListMarkerAt(list, 1, 5), ListMarker::Negative);

    // Edits of GPI inputs 2 and 3 in the dialog.
    auto edit = [&](int item, const char* key) {
        ResourceListTest::InDialog<CDlgDIEdit>(list, item, [&](CDlgDIEdit& d) {
            ResourceListTest::Type(d.KeyNumberEdit(), QString::fromLatin1(key));
            d.OutputPortEdit()->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(d.ListenButton(), Qt::LeftButton);
            QTest::mouseClick(d.DoneButton(), Qt::LeftButton);
        });
    };
    edit(2, "40");
    edit(3, "41");
    ASSERT_EQ(rig.Input(2).keyNumber, 40);
    ASSERT_EQ(rig.Input(3).keyNumber, 41);

    // The next poll leaves the pending edits as they are.
    ASSERT_TRUE(rig.Polled());
    ASSERT_TRUE(rig.Polled());
    EXPECT_EQ(rig.Input(2).keyNumber, 40);
    EXPECT_EQ(ListCell(list, 2, 3), "040");
    EXPECT_EQ(ListCell(list, 2, 4), "Listen");
    EXPECT_EQ(ListMarkerAt(list, 2, 0), ListMarker::Pending);

    // Cancel of GPI input 3 alone: its mark goes and the intercom's key comes back.
    rig.Cancel(3, false);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Input(3).keyNumber == SeededKey(3); }, 20s));
    EXPECT_FALSE(rig.Input(3).IsModified(0));
    EXPECT_EQ(ListMarkerAt(list, 3, 0), 0);
    EXPECT_TRUE(rig.Input(2).IsModified(0));

    rig.emu.ClearReceived();
    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    // Port - 1, key - 1 and the key type as the intercom numbers it (1 listen).
    const CDigitalInput& sent = rig.Input(2);
    const std::vector<uint8_t> tail = {uint8_t((sent.port - 1) >> 8), uint8_t(sent.port - 1), 0, 39, 1};
    EXPECT_TRUE(ResourceListTest::WroteEnding(rig.emu.AppliedWrites(), kSetInputs, tail));
    EXPECT_EQ(ListMarkerAt(list, 2, 0), 0);
}

TEST(FrameGPIInputNet, CancelOfAllClearsEveryMark)
{
    GpiRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    rig.frame->resize(1000, 560);
    rig.frame->show();
    rig.frame->OnCommand(kCmdGPIInputs);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.View() != nullptr && rig.Input(5).keyNumber == SeededKey(5); }, 30s));
    for (int item : {4, 5}) {
        rig.Input(item).keyNumber = 60;
        rig.Input(item).keyNumberChanged = 1;
        rig.Input(item).SetModified();
    }
    rig.Cancel(4, true);
    ASSERT_TRUE(rig.PumpUntil(
        [&] { return rig.Input(4).keyNumber == SeededKey(4) && rig.Input(5).keyNumber == SeededKey(5); }, 20s));
    EXPECT_FALSE(rig.Input(5).IsModified(0));
    EXPECT_EQ(ListMarkerAt(*rig.View()->TheList(), 5, 0), 0);
}
