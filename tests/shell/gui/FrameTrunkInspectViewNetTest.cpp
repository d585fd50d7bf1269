// The trunk inspection view ONLINE over a pseudo-terminal against the
// intercom emulator: the frame's command opens it, it lists the ports the
// intercom reports as trunk ports (and follows that set), inspects the
// selected port and shows the trunk, its ends, a cascade and the
// assignments with their lamps, and a start-side row's menu opens the
// keypanel of its assignment.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "diagnostics/TrunkInspectResult.h"
#include "diagnostics/gui/TrunkInspectView.h"
#include "emulator/EmuSeededSetup.h"
#include "ui/Context.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdTrunkPorts = 32912;
constexpr int kCodeTrunkPorts = 197;
constexpr int kCodeInspect = 198;

using Bytes = std::vector<uint8_t>;

// The inspection answers by port index: port 2 a cascaded trunk with one
// entry a side, port 5 three start-side and five end-side entries, any
// other port no trunk.
Bytes InspectionOf(int portIndex)
{
    if (portIndex == 1)
        return {0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x01, 0x01, 0x00, 0x03, 0x00, 0x01,
                0x01, 0x00, 0x04, 0x02, 0x00, 0x05,
                0x01, 0x00, 0x00, 0x03, 0x41, 0x00,
                0x01, 0x02, 0x00, 0x04, 0x00, 0x00};
    if (portIndex == 4) {
        Bytes reply = {0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x04, 0x01, 0x00, 0x08, 0xFF, 0xFF, 0x03};
        // Start side: port 12, a class 6 entry, port 4.
        for (const Bytes& e : {Bytes{0, 0x00, 0x0B, 0x03, 0x03}, Bytes{0, 0x60, 0x00, 0x02, 0x01}, Bytes{0, 0x00, 0x03, 0x03, 0x03}})
            reply.insert(reply.end(), e.begin(), e.end());
        reply.push_back(5);
        for (uint8_t n = 0; n < 5; ++n)
            for (uint8_t b : {uint8_t(1), uint8_t(0x00), uint8_t(0x20 + n), uint8_t(0x02), uint8_t(0x02)})
                reply.push_back(b);
        return reply;
    }
    return {0x00, 0x01, 0x00, 0x00};
}

struct TrunkRig : FrameNetRig {
    TrunkRig() : FrameNetRig(Hello())
    {
        emu.SetReply(93, EmuCapabilityReply({0, 47}));
        emu.SetHandler(kCodeTrunkPorts, [this](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() < 4)
                return answer;
            const int first = request.data[0] << 8 | request.data[1];
            const int count = request.data[2] << 8 | request.data[3];
            answer.data.assign(size_t(count + 7) / 8, 0);
            std::lock_guard guard(m_lock);
            for (int i = 0; i < count; ++i)
                if (m_trunkPorts.count(first + i + 1))
                    answer.data[size_t(i / 8)] |= uint8_t(1u << (i % 8));
            return answer;
        });
        emu.SetHandler(kCodeInspect, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() >= 2)
                answer.data = InspectionOf(request.data[0] << 8 | request.data[1]);
            return answer;
        });
    }
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }
    void SetTrunkPorts(std::set<int> ports)
    {
        std::lock_guard guard(m_lock);
        m_trunkPorts = std::move(ports);
    }
    // Online, the frame's command once the intercom has named its trunk
    // ports (the command waits for them); null when any step failed.
    CTrunkInspectView* Open()
    {
        if (!Start() || !Online())
            return nullptr;
        frame->resize(1100, 600);
        frame->show();
        if (!PumpUntil([&] { return frame->IsCommandAvailable(kCmdTrunkPorts); }, 20s))
            return nullptr;
        frame->OnCommand(kCmdTrunkPorts);
        QApplication::processEvents();
        return qobject_cast<CTrunkInspectView*>(frame->ActiveView());
    }
    static std::vector<int> Keys(CZunListCtrl& list)
    {
        std::vector<int> keys;
        for (int row = 0; row < list.GetRowCount(); ++row)
            keys.push_back(list.GetRowKey(row));
        return keys;
    }
    static std::string Title(CTrunkInspectView& view, int id) { return view.Group(id)->title().toStdString(); }

    std::mutex m_lock;
    std::set<int> m_trunkPorts{2, 5};
};

} // namespace

TEST(TrunkInspectLamps, SidesAndPictures)
{
    const auto result = [](uint32_t from, uint32_t to, uint8_t ownFlags) {
        CTrunkInspectResult r;
        r.trunkNumber = 1;
        r.fromCount = from;
        r.toCount = to;
        r.fromOwnFlags.fill(ownFlags);
        r.toOwnFlags.fill(0x02);
        r.toOtherFlags.fill(0x02);
        return r;
    };
    // Three start-side and five end-side entries: the end side drives.
    TrunkInspectLamps lamps = LayOutTrunkLamps(result(3, 5, 0x03));
    EXPECT_EQ(lamps.rows, 5);
    EXPECT_FALSE(lamps.startDrives);
    const TrunkLampRow& row = lamps.lamps[4];
    EXPECT_EQ(row.rightTalk, TrunkLamp::kOn);
    EXPECT_EQ(row.rightListen, TrunkLamp::kOff);
    EXPECT_EQ(row.leftTalk, TrunkLamp::kOff);
    EXPECT_EQ(row.leftListen, TrunkLamp::kOn);
    EXPECT_EQ(lamps.lamps[5].leftTalk, TrunkLamp::kBlank);
    // Equal counts: the start side drives; 0x41 is the third listen state.
    lamps = LayOutTrunkLamps(result(2, 2, 0x41));
    EXPECT_TRUE(lamps.startDrives);
    EXPECT_EQ(lamps.lamps[0].leftTalk, TrunkLamp::kOff);
    EXPECT_EQ(lamps.lamps[0].leftListen, TrunkLamp::kListenMarked);
    // No trunk: nothing shown; counts above eight show eight rows.
    CTrunkInspectResult none = result(3, 3, 0x03);
    none.trunkNumber = 0;
    EXPECT_EQ(LayOutTrunkLamps(none).rows, 0);
    EXPECT_EQ(LayOutTrunkLamps(result(12, 1, 0x03)).rows, 8);
    EXPECT_EQ(TrunkEntryDisplayKind(6), 9);
    EXPECT_EQ(TrunkEntryDisplayKind(8), 14);
    EXPECT_EQ(TrunkEntryDisplayKind(2), 2);
}

TEST(FrameTrunkInspectView, ListsTrunkPortsAndShowsWhatRunsOverThem)
{
    TrunkRig rig;
    CTrunkInspectView* view = rig.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    ASSERT_TRUE(rig.PumpUntil([&] { return TrunkRig::Keys(list) == std::vector<int>{1, 4}; }, 20s))
        << "only the trunk ports are listed";

    // Port 2: a cascaded trunk; one entry a side, its listen in the third state.
    list.FocusRowByKey(1);
    list.SelectOnly(list.FindRowByKey(1));
    emit list.selectionTouched();
    ASSERT_TRUE(rig.PumpUntil([&] { return TrunkRig::Title(*view, CTrunkInspectView::kIdHeader) == " Trunk #3"; }, 20s))
        << TrunkRig::Title(*view, CTrunkInspectView::kIdHeader);
    EXPECT_TRUE(view->Group(CTrunkInspectView::kIdCascade)->isVisible());
    EXPECT_EQ(TrunkRig::Title(*view, CTrunkInspectView::kIdCascade), " Cascaded via Trunk #2");
    EXPECT_EQ(view->StartLamps()->Cell(0, 0), TrunkLamp::kOff);
    EXPECT_EQ(view->StartLamps()->Cell(0, 1), TrunkLamp::kListenMarked);
    EXPECT_EQ(view->Label(CTrunkInspectView::kIdStartIntercom)->text().toStdString(), "LOCL");

    // Port 5: no cascade; the longer end-side list drives the lamps.
    list.FocusRowByKey(4);
    list.SelectOnly(list.FindRowByKey(4));
    emit list.selectionTouched();
    ASSERT_TRUE(rig.PumpUntil([&] { return TrunkRig::Title(*view, CTrunkInspectView::kIdHeader) == " Trunk #7"; }, 20s));
    EXPECT_FALSE(view->Group(CTrunkInspectView::kIdCascade)->isVisible());
    EXPECT_FALSE(view->StartRow(2)->text().isEmpty());
    EXPECT_TRUE(view->StartRow(3)->text().isEmpty());
    EXPECT_FALSE(view->EndRow(4)->text().isEmpty());
    EXPECT_TRUE(view->EndRow(5)->text().isEmpty());
    EXPECT_EQ(view->EndLamps()->Cell(4, 0), TrunkLamp::kOn);
    EXPECT_EQ(view->StartLamps()->Cell(4, 1), TrunkLamp::kOn);
    EXPECT_EQ(view->StartLamps()->Cell(5, 0), TrunkLamp::kBlank);
    SaveScreenshot(*rig.frame, QStringLiteral("trunk-inspect-view"));

    // A new trunk port set reloads the list and keeps the current port.
    rig.SetTrunkPorts({5, 9});
    // A document update asks for the set again.
    rig.document.UpdateAllViews(nullptr, 0, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return TrunkRig::Keys(list) == std::vector<int>{4, 8}; }, 20s));
    EXPECT_EQ(list.GetCurrentRowKey(), 4);

    // The class 6 entry's row has no trunk port menu; the first row's does.
    const auto rightClick = [&](QLabel* row, const std::string& choose) {
        std::vector<std::string> items;
        const ModalWatchScope menu(WhenPopup([&](QWidget* window) {
            auto* popup = qobject_cast<QMenu*>(window);
            ASSERT_NE(popup, nullptr);
            QAction* chosen = nullptr;
            for (QAction* action : popup->actions()) {
                items.push_back(action->text().toStdString());
                if (action->text().toStdString() == choose)
                    chosen = action;
            }
            if (chosen)
                chosen->trigger();
            popup->close();
        }));
        const QPoint at = row->mapToGlobal(QPoint(4, 4));
        view->ShowContextMenu(view, at.x(), at.y());
        QApplication::processEvents();
        EXPECT_TRUE(menu.Watch().Acted()) << "no menu shown";
        return items;
    };
    const std::vector<std::string> classSix = rightClick(view->StartRow(1), "");
    EXPECT_TRUE(std::find(classSix.begin(), classSix.end(), "Go to &Keypanel") == classSix.end());
    EXPECT_TRUE(view->CurrentEntry().IsEmpty());
    const std::vector<std::string> first = rightClick(view->StartRow(0), "Go to &Keypanel");
    EXPECT_TRUE(std::find(first.begin(), first.end(), "Go to &Crosspoint view") != first.end());
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.frame->CurrentViewKind() == 0; }, 20s));
    EXPECT_EQ(rig.frame->Contexts().Of(0)->item, 12) << "the keypanel of the assignment's port";
    EXPECT_TRUE(rig.frame->IsCommandAvailable(32877)) << "Go Back returns to the inspection";
}

TEST(FrameTrunkInspectView, SelectedPortIsInspectedAgainWhileTheLinkRuns)
{
    TrunkRig rig;
    CTrunkInspectView* view = rig.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    ASSERT_TRUE(rig.PumpUntil([&] { return TrunkRig::Keys(list) == std::vector<int>{1, 4}; }, 20s));
    list.FocusRowByKey(1);
    list.SelectOnly(list.FindRowByKey(1));
    emit list.selectionTouched();
    ASSERT_TRUE(rig.PumpUntil([&] { return TrunkRig::Title(*view, CTrunkInspectView::kIdHeader) == " Trunk #3"; }, 20s));

    // The intercom routes the port over another trunk: each answer asks
    // again, so the view follows with no selection or document change.
    rig.emu.SetHandler(kCodeInspect, [](EmuSetupStore&, const EmuFrame&) {
        EmuAnswer answer;
        answer.data = InspectionOf(4);
        return answer;
    });
    ASSERT_TRUE(rig.PumpUntil([&] { return TrunkRig::Title(*view, CTrunkInspectView::kIdHeader) == " Trunk #7"; }, 30s))
        << TrunkRig::Title(*view, CTrunkInspectView::kIdHeader);
    EXPECT_EQ(list.GetCurrentRowKey(), 1);
}
