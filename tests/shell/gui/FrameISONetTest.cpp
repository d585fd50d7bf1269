// The ISO list ONLINE over a pseudo-terminal against the intercom emulator:
// the rows follow the intercom's output ports, "ISO Self?" options and
// scroll flags, an edit made in the dialog survives the next poll while
// pending, Send Changes writes the output port, and Paste Special sends the
// flags the intercom holds for the copied ISO.

#include <gtest/gtest.h>

#include <QTest>

#include <map>
#include <utility>

#include "FrameIds.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "ScopedRestore.h"
#include "ResourceListFrame.h"
#include "emulator/EmuSeededSetup.h"
#include "resources/ISO.h"
#include "resources/gui/DlgISOEdit.h"
#include "resources/gui/ISOView.h"
#include "ui/ListModelCore.h"
#include "ui/PasteScrollChoice.h"
#include "ui/gui/DlgPasteScroll.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"

namespace {

using namespace std::chrono_literals;

constexpr int kQueryOutputs = 15;
constexpr int kSetOutputs = 16;

struct IsoRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        hello.numISOs = 12;
        return hello;
    }
    IsoRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {});
        EmuSeedMoreKinds(emu);
    }
    CISOView* View() const { return qobject_cast<CISOView*>(frame->ActiveView()); }
    CISO& ISO(int n) { return *document.m_isos.Get(n); }
};

// The output port the seeded intercom holds for ISO item.
int SeededPort(int item, int ports) { return EmuSeedPortWire(item, 4, ports) + 1; }

constexpr int kIsoKind = 5;
constexpr int kWriteIsoScrollFlags = 24;
// The columns of the local, trunk and program scroll flags.
constexpr int kLocalColumn = 3, kTrunkColumn = 4, kProgramColumn = 5;

// What the code 24 writes the intercom took told it for the ISOs: by item,
// the flags changed and their values. A write carries the kind and first
// item, the count, a bit per item present, then two bytes per present item.
std::map<int, std::pair<uint8_t, uint8_t>> SentIsoScrollFlags(const IntercomEmulator& emu)
{
    std::map<int, std::pair<uint8_t, uint8_t>> sent;
    for (const EmuWrite& w : emu.AppliedWrites()) {
        const auto& d = w.data;
        if (w.code != kWriteIsoScrollFlags || d.size() < 4 || d[0] >> 4 != kIsoKind)
            continue;
        const int first = ((d[0] << 8 | d[1]) & 0x0FFF) + 1;
        const int count = d[2] << 8 | d[3];
        size_t at = 4 + size_t(count + 7) / 8;
        for (int i = 0; i < count && at + 1 < d.size(); ++i) {
            if (d[4 + size_t(i) / 8] & (1u << (i % 8))) {
                sent[first + i] = {d[at], d[at + 1]};
                at += 2;
            }
        }
    }
    return sent;
}

} // namespace

TEST(FrameISONet, RowsFollowTheIntercomAndAnEditIsKeptAndSent)
{
    IsoRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CISOView>(rig, Qt::Key_F7));
    CZunListCtrl& list = *rig.View()->TheList();

    const int count = CIntercom::Current().numISOs;
    const int ports = CIntercom::Current().numPorts;
    ASSERT_EQ(count, 12);
    auto shown = [&] {
        for (int item = 1; item <= count; ++item)
            if (rig.ISO(item).outputPort != SeededPort(item, ports) ||
                ListCell(list, item, 2) != (EmuSeedIsoSelf(item) ? "Yes" : "No"))
                return false;
        return true;
    };
    ASSERT_TRUE(rig.PumpUntil(shown, 30s)) << ListCell(list, 1, 2) << " " << rig.ISO(1).outputPort;

    const int port = SeededPort(3, ports) % ports + 1;
    ResourceListTest::InDialog<CDlgISOEdit>(list, 3, [&](CDlgISOEdit& d) {
        ResourceListTest::Type(d.OutputPortEdit(), QString::number(port));
        d.SelfBox()->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(d.DoneButton(), Qt::LeftButton);
    });
    ASSERT_EQ(rig.ISO(3).outputPort, port);

    // The next poll leaves the pending edit as it is.
    const size_t polled = rig.emu.ReceivedFrames(kQueryOutputs).size();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(kQueryOutputs).size() > polled + 1; }, 20s));
    EXPECT_EQ(rig.ISO(3).outputPort, port);
    EXPECT_EQ(ListMarkerAt(list, 3, 0), ListMarker::Pending);

    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    const std::vector<uint8_t> tail = {uint8_t((port - 1) >> 8), uint8_t(port - 1)};
    EXPECT_TRUE(ResourceListTest::WroteEnding(rig.emu.AppliedWrites(), kSetOutputs, tail));
    EXPECT_EQ(ListMarkerAt(list, 3, 0), 0);
}

// The intercom holds ISO 1 on the trunk and program lists only. The view
// reads and shows that; the operator copies ISO 1 and pastes its local flag
// onto ISOs 2 and 3 (Paste Special); Cancel Changes of ISO 3 shows the
// intercom's flags again, and Send Changes tells the intercom ISO 2's new
// flag, cleared as ISO 1's is.
TEST(FrameISONet, ScrollFlagsAreTheIntercomsAndPasteSpecialSendsThem)
{
    IsoRig rig;
    constexpr uint8_t kAll = CScrollableIcomObject::kNewResourceScroll;
    constexpr uint8_t kLocal = CScrollableIcomObject::kLocalScroll;
    constexpr uint8_t kHeldByIso1 = kAll & ~kLocal;
    EmuSeedScrollFlagReads(rig.emu, {{{kIsoKind, 1}, kHeldByIso1}, {{kIsoKind, 2}, kAll}, {{kIsoKind, 3}, kAll}});
    const ScopedValue pasteChoice(RememberedPasteScroll(), PasteScrollChoice{});
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CISOView>(rig, Qt::Key_F7));
    CZunListCtrl& list = *rig.View()->TheList();

    // A flag set keeps the ISO off that list: marked as "no".
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.ISO(1).scrollFlags == kHeldByIso1; }, 30s))
        << int(rig.ISO(1).scrollFlags);
    EXPECT_TRUE(rig.PumpUntil([&] { return ListMarkerAt(list, 1, kLocalColumn) == ListMarker::Positive; }, 10s));
    EXPECT_EQ(ListMarkerAt(list, 1, kTrunkColumn), ListMarker::Negative);
    EXPECT_EQ(ListMarkerAt(list, 1, kProgramColumn), ListMarker::Negative);
    ASSERT_EQ(rig.ISO(2).scrollFlags, kAll);

    ResourceListTest::SelectItem(list, 1);
    rig.frame->OnCommand(kCmdCopy);
    bool chose = false;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgPasteScroll*>(window);
        ASSERT_NE(dialog, nullptr);
        ResourceListTest::SelectItems(*dialog->Destinations(), {2, 3});
        if (!dialog->LocalBox()->GetCheck())
            QTest::mouseClick(dialog->LocalBox(), Qt::LeftButton);
        for (CZunCheckBox* other : {dialog->TrunkBox(), dialog->ProgramBox()})
            if (other->GetCheck())
                QTest::mouseClick(other, Qt::LeftButton);
        chose = dialog->PasteButton()->isEnabled();
        QTest::mouseClick(dialog->PasteButton(), Qt::LeftButton);
    });
    rig.frame->OnCommand(kCmdPasteSpecial);
    rig.PumpFor(50ms);
    ASSERT_TRUE(chose);
    for (int item : {2, 3}) {
        EXPECT_EQ(rig.ISO(item).scrollFlags, kHeldByIso1) << item;
        EXPECT_EQ(rig.ISO(item).scrollChanged, kLocal) << item;
    }

    // Cancel Changes of ISO 3 reads its flags back.
    ResourceListTest::SelectItem(list, 3);
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<CDlgConfirmUndoChanges*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->Button(CDlgConfirmUndoChanges::kIdContinue)->click();
    });
    rig.frame->OnCommand(kCmdCancelChanges);
    EXPECT_TRUE(rig.PumpUntil([&] { return rig.ISO(3).scrollFlags == kAll; }, 20s)) << int(rig.ISO(3).scrollFlags);
    EXPECT_EQ(rig.ISO(3).scrollChanged, 0);

    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }, 30s));
    const auto sent = SentIsoScrollFlags(rig.emu);
    ASSERT_EQ(sent.count(2), 1u);
    EXPECT_EQ(sent.at(2), std::make_pair(kLocal, uint8_t(0))) << "ISO 1's local flag: clear";
    EXPECT_EQ(sent.count(3), 0u) << "ISO 3's change was cancelled";
}
