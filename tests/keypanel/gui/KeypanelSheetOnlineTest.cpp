// The keypanel configuration sheet ONLINE against the intercom emulator over
// UDP on 127.0.0.1: the intercom reports a narrower IFB priority range than
// the priority it holds for port 1. The document takes it within the range,
// and the sheet, passed through its Advanced page, takes a change on the Vox
// page with OK.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "../../shell/gui/FrameIds.h"
#include "../../shell/gui/FrameUdpRig.h"
#include "../../shell/gui/ModalHelper.h"
#include "../../shell/gui/WindowShownWatch.h"
#include "ScopedRestore.h"
#include "emulator/EmuSeededSetup.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/DlgKeypanelConfig.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Port.h"
#include "resources/VoxSettings.h"
#include "ui/MessageBoxRules.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunSpinner.h"

namespace {

constexpr int kCapPriorityRanges = 5;
constexpr int kCapVoxSupport = 83;
constexpr int kQueryIfbPriorities = 5;
constexpr int kAdvancedPage = 1;
constexpr int kVoxPage = 2;

// The IFB priorities the intercom holds, four bits a port, the first port
// of a byte in its low half: port 1 at 5, outside the 1..3 it reports; 2
// for every other port.
EmuAnswer HeldIfbPriorities(EmuSetupStore&, const EmuFrame& request)
{
    EmuAnswer answer;
    const auto& d = request.data;
    if (d.size() < 4)
        return answer;
    const int first = (d[0] << 8 | d[1]) + 1;
    const int count = d[2] << 8 | d[3];
    answer.data.assign(size_t(count + 1) / 2, 0);
    for (int i = 0; i < count; ++i) {
        const int port = first + i;
        const uint8_t value = port == 1 ? 5 : 2;
        answer.data[size_t(i) / 2] |= uint8_t(value << (i % 2 == 0 ? 0 : 4));
    }
    return answer;
}

} // namespace

TEST(KeypanelSheetOnline, APriorityOutsideTheReportedRangeDoesNotHoldTheSheet)
{
    const ScopedValue shared(KeypanelShared(), KeypanelViewShared());
    const ScopedValue firstPage(CKPConfigPage::LastPageIndex(), kAdvancedPage);
    FrameUdpRig rig(CapabilityHello());
    rig.emu.SetReply(93, EmuCapabilityReply({kCapPriorityRanges, kCapVoxSupport}));
    // IFB and trunk IFB priorities 1..3, trunk priorities 0..10.
    rig.emu.SetReply(98, {1, 3, 1, 3, 0, 11});
    rig.emu.SetHandler(kQueryIfbPriorities, HeldIfbPriorities);
    ASSERT_TRUE(rig.Start());
    ASSERT_EQ(CIntercom::Current().maxIFBPriority, 3);

    // The keypanel view reads the port it shows, its IFB priority among it.
    rig.frame->resize(1400, 700);
    rig.frame->show();
    rig.frame->OnCommand(kCmdKeypanels);
    auto* view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    view->SelectPort(1);
    const CPort& port = *rig.document.m_ports.Get(1);
    ASSERT_EQ(port.ifbPriority, 1);
    EXPECT_TRUE(rig.PumpUntil([&] { return port.ifbPriority != 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(port.ifbPriority, 3) << "5 taken into 1..3";
    const int threshold = rig.document.m_voxSettings.Get(1)->threshold;

    // Any message box is a refusal: noted and answered, so the test goes on.
    QString refusal;
    WindowShownWatch refusals([&] {
        auto* box = qobject_cast<CMessageBoxEx*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        refusal = box->TextLabel()->text();
        box->Button(MsgBox::kIdOk)->click();
    });
    bool closedByOk = false;
    WhenModal([&](QWidget* window) {
        auto* sheet = qobject_cast<CKeypanelPropertySheet*>(window);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetActiveIndex(), kAdvancedPage);
        sheet->TabBar()->setCurrentIndex(kVoxPage);
        QApplication::processEvents();
        CZunSpinner* spin = sheet->VoxPage()->ThresholdSpin();
        QTest::mousePress(spin, Qt::LeftButton, {}, QPoint(5, 3));
        QTest::mouseRelease(spin, Qt::LeftButton, {}, QPoint(5, 3));
        sheet->Button(CZunPropertySheet::kIdOk)->click();
        closedByOk = !sheet->isVisible();
        // A sheet that stays is closed for the test.
        if (!closedByOk)
            ActAfter(0, sheet, [sheet] { sheet->reject(); });
    });
    rig.frame->OnCommand(kCmdEditConfiguration);
    EXPECT_TRUE(closedByOk);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    const CVoxSettings& vox = *rig.document.m_voxSettings.Get(1);
    EXPECT_EQ(vox.threshold, threshold + 1);
    EXPECT_TRUE(vox.thresholdChanged);
    EXPECT_FALSE(port.ifbPriorityChanged) << "the priority was not touched";
}
