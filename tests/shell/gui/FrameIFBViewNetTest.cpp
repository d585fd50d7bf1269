// The IFB list ONLINE over a pseudo-terminal against the intercom emulator:
// the list asks the intercom for its IFBs, an edit made in the IFB dialog
// survives the next poll while pending, and Send Changes writes its ports to
// the intercom.

#include <gtest/gtest.h>

#include <algorithm>

#include <QTest>

#include "FrameIds.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "ResourceListFrame.h"
#include "resources/IFB.h"
#include "resources/gui/DlgIFBEdit.h"
#include "resources/gui/IFBView.h"
#include "ui/ListModelCore.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunListCtrl.h"

using ResourceListTest::Type;

namespace {

using namespace std::chrono_literals;

constexpr int kQueryIFBs = 13;
constexpr int kSetIFBs = 14;

struct IFBOnlineRig : FrameNetRig {
    IFBOnlineRig() : FrameNetRig(EmuHelloConfig()) {}
    bool Up()
    {
        if (!Start() || !Online())
            return false;
        CMEROComm& comm = *frame->Comm();
        if (!PumpUntil([&] {
                return !frame->IsRefreshInProgress() && !frame->IsRemoteAlphasPhase() &&
                       !comm.HasPendingUploadRequests() && !comm.IsUploadOrProgress();
            }))
            return false;
        frame->resize(1100, 620);
        frame->show();
        return true;
    }
    bool Received(int code, size_t count)
    {
        return PumpUntil([&] { return emu.ReceivedFrames(code).size() >= count; }, 10s);
    }
};

} // namespace

TEST(FrameIFBViewNet, AnEditSurvivesThePollAndIsSent)
{
    IFBOnlineRig rig;
    ASSERT_TRUE(rig.Up());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    rig.emu.ClearReceived();
    rig.frame->OnCommand(kCmdIFBs);
    auto* view = qobject_cast<CIFBView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    // The list reads its IFBs from the intercom.
    ASSERT_TRUE(rig.Received(kQueryIFBs, 1));

    CZunListCtrl& list = *view->TheList();
    ASSERT_TRUE(rig.PumpUntil([&] { return list.FindRowByKey(0) >= 0 && !view->IsBusy(); }));
    const int row = list.FindRowByKey(0);
    list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list.selectionModel()->setCurrentIndex(list.model()->index(row, 0), QItemSelectionModel::NoUpdate);
    bool edited = false;
    WhenModal([&edited](QWidget* window) {
        auto* dialog = qobject_cast<CDlgIFBEdit*>(window);
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        Type(dialog->InputPortEdit(), QStringLiteral("4"));
        Type(dialog->OutputPortEdit(), QStringLiteral("5"));
        dialog->InputPortEdit()->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(dialog->DoneButton(), Qt::LeftButton);
        edited = true;
    });
    QTest::keyClick(&list, Qt::Key_Return);
    rig.PumpFor(50ms);
    ASSERT_TRUE(edited);
    CIFB& ifb = *rig.document.m_ifbs.Get(1);
    ASSERT_EQ(ifb.inputPort, 4);
    ASSERT_EQ(ifb.outputPort, 5);

    // The next poll of the intercom leaves the pending edit as it is.
    const size_t polled = rig.emu.ReceivedFrames(kQueryIFBs).size();
    ASSERT_TRUE(rig.Received(kQueryIFBs, polled + 1));
    rig.PumpFor(100ms);
    EXPECT_EQ(ifb.inputPort, 4);
    EXPECT_EQ(ifb.outputPort, 5);
    EXPECT_EQ(list.GetCellMarker(list.FindRowByKey(0), 0), ListMarker::Pending);

    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    const std::vector<EmuWrite> writes = rig.emu.AppliedWrites();
    // The IFB write carries each changed IFB's ports as the wire numbers them
    // (port - 1, none as 0xFFFF): input, tone override, output.
    const std::vector<uint8_t> ports = {0, 3, 0xFF, 0xFF, 0, 4};
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [&](const EmuWrite& w) {
        return w.code == kSetIFBs && w.data.size() >= ports.size() &&
               std::equal(ports.begin(), ports.end(), w.data.end() - std::ptrdiff_t(ports.size()));
    }));
    EXPECT_EQ(list.GetCellMarker(list.FindRowByKey(0), 0), 0);
}
