// The programmed listen source view ONLINE over a pseudo-terminal against
// the intercom emulator: rows follow the intercom's sources, an edit
// survives the next poll while pending, Cancel Changes clears only the mark
// until the intercom's value comes back, and Send Changes writes the source,
// none and no change each as its own value.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "FrameIds.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "ResourceListFrame.h"
#include "emulator/EmuSeededSetup.h"
#include "model/PgmLstnSrc.h"
#include "resources/gui/PGMLstnSrcView.h"
#include "ui/ListModelCore.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/NumEdit.h"

namespace {

using namespace std::chrono_literals;

constexpr int kQuerySources = 278;
constexpr int kSetSources = 279;
constexpr int kCapSources = 100;

// The source the emulated intercom holds for entry n (0 for none).
uint16_t EmuSource(int entry) { return uint16_t(entry % 7); }

struct PgmRig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }
    PgmRig() : FrameNetRig(Hello())
    {
        EmuSeedSetup(emu, {kCapSources});
        // first entry - 1, count; a 16-bit source each.
        emu.SetHandler(kQuerySources, EmuWordPerItem(EmuSource));
    }
    CPGMLstnSrcView* View() const { return qobject_cast<CPGMLstnSrcView*>(frame->ActiveView()); }
    CPgmLstnSrc& Entry(int n) { return *document.m_pgmListenSources.Get(n); }
    bool Polled()
    {
        const size_t before = emu.ReceivedFrames(kQuerySources).size();
        return PumpUntil([&] { return emu.ReceivedFrames(kQuerySources).size() > before; }, 20s);
    }
    void SetSource(int entry, int port)
    {
        CPGMLstnSrcView& view = *View();
        ResourceListTest::Type(view.PortEdit(), QString::number(port));
        QTest::keyClick(view.PortEdit(), Qt::Key_Return);
        EXPECT_TRUE(PumpUntil([&] { return view.ChosenPort() == port; }, 5s));
        ResourceListTest::SelectItem(*view.TheList(), entry);
        frame->OnCommand(CPGMLstnSrcView::kSetSource);
    }
};

} // namespace

TEST(FramePGMListenSourceNet, RowsFollowTheIntercomAndEditsAreKeptCancelledAndSent)
{
    PgmRig rig;
    ASSERT_TRUE(rig.Start() && rig.Online());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(ResourceListTest::OpenByKey<CPGMLstnSrcView>(rig, Qt::Key_F4, Qt::ControlModifier));
    CZunListCtrl& list = *rig.View()->TheList();
    const int entries = CIntercom::Current().numPorts + 1;
    auto shown = [&] {
        for (int entry = 1; entry <= entries; ++entry)
            if (rig.Entry(entry).source != EmuSource(entry))
                return false;
        return true;
    };
    ASSERT_TRUE(rig.PumpUntil(shown, 30s)) << rig.Entry(2).source;
    EXPECT_TRUE(rig.PumpUntil([&] { return ListCell(list, 7, 2) == "- none -" && ListCell(list, 6, 2) == "006"; }, 20s))
        << ListCell(list, 7, 2);

    rig.SetSource(3, 9);
    ASSERT_EQ(rig.Entry(3).source, 9);
    ASSERT_TRUE(rig.Polled());
    ASSERT_TRUE(rig.Polled());
    EXPECT_EQ(rig.Entry(3).source, 9);
    EXPECT_EQ(ListMarkerAt(list, 3, 0), ListMarker::Pending);

    // Cancel clears the mark; the value stays until the intercom answers.
    ResourceListTest::SelectItem(list, 3);
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<CDlgConfirmUndoChanges*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->MessageLabel()->text().contains("PGM Listen Sources"));
        dialog->Button(CDlgConfirmUndoChanges::kIdContinue)->click();
    });
    rig.frame->OnCommand(kCmdCancelChanges);
    EXPECT_FALSE(rig.Entry(3).sourceChanged);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Entry(3).source == EmuSource(3); }, 20s));
    EXPECT_EQ(ListMarkerAt(list, 3, 0), 0);

    rig.SetSource(4, 11);
    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    EXPECT_TRUE(ResourceListTest::WroteEnding(rig.emu.AppliedWrites(), kSetSources, {0x00, 11}));
    EXPECT_EQ(ListMarkerAt(list, 4, 0), 0);

    // None and No Change go out as the two values they are: 0 and 0xFFFF.
    for (const auto& [entry, command] : {std::pair{5, CPGMLstnSrcView::kNone}, {6, CPGMLstnSrcView::kNoChange}}) {
        ResourceListTest::SelectItem(list, entry);
        rig.frame->OnCommand(command);
    }
    ASSERT_EQ(rig.Entry(5).source, 0);
    ASSERT_EQ(rig.Entry(6).source, 0xFFFF);
    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    EXPECT_TRUE(ResourceListTest::WroteEnding(rig.emu.AppliedWrites(), kSetSources, {0x00, 0x00, 0xFF, 0xFF}));
}
