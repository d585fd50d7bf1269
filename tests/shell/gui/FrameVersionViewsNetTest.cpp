// The software version and bus expander link views ONLINE over a
// pseudo-terminal against the intercom emulator: the frame's commands open
// them, their cells come from the intercom's replies (and a PXB-16 unit's
// own answer over the device protocol), and the link view's firmware
// command hands the download the bus expander card type and the cards.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>

#include <memory>
#include <mutex>

#include "comm/MsgCatalogue.h"
#include "FakePXB16Unit.h"
#include "FrameIds.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "diagnostics/gui/KLBLinkView.h"
#include "diagnostics/gui/VersionView.h"
#include "devices/gui/PXB16Host.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "ui/gui/MultiListView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdCardVersions = 32886;
constexpr int kCmdPXB16Versions = 33074;
constexpr int kCmdLinks = 32935;
constexpr int kCodeVersion = 38;
constexpr int kCodeLinks = 196;
constexpr int kCodeCardTypes = 214;
constexpr int kCodeNetCardRecord = 212;
// The bus expander cards' I/O card indexes in the test intercom.
constexpr int kCards[] = {7, 8, 9, 10};

struct ViewsRig : FrameNetRig {
    explicit ViewsRig(std::initializer_list<int> capabilities, uint16_t ports = 136) : FrameNetRig(Hello(ports))
    {
        emu.SetReply(93, EmuCapabilityReply(capabilities));
        // Every device answers but port 5.
        emu.SetHandler(MsgCode::QueryMachineStatus, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() < 5)
                return answer;
            const int first = ((request.data[1] << 8 | request.data[2]) & 0xFFF) + 1;
            const int count = request.data[3] << 8 | request.data[4];
            for (int item = first; item < first + count; ++item)
                answer.data.push_back(request.data[0] == 2 && item == 5 ? 0x00 : 0x80);
            return answer;
        });
        emu.SetHandler(kCodeVersion, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() >= 3) {
                const std::string text = "V" + std::to_string((request.data[1] << 8 | request.data[2]) + 1);
                answer.data.assign(text.begin(), text.end());
            }
            return answer;
        });
    }
    static EmuHelloConfig Hello(uint16_t ports)
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        hello.numPorts = ports;
        return hello;
    }
    bool Up()
    {
        if (!Start() || !Online())
            return false;
        frame->resize(1000, 500);
        frame->show();
        return true;
    }
    template <class View>
    View* Open(int command)
    {
        frame->OnCommand(command);
        QApplication::processEvents();
        return qobject_cast<View*>(frame->ActiveView());
    }
    // Selects the rows of keys, the first one current, as clicks would.
    static void Select(CZunListCtrl& list, std::initializer_list<int> keys)
    {
        list.ClearSelection();
        for (int key : keys) {
            const QModelIndex index = list.model()->index(list.FindRowByKey(key), 0);
            if (key == *keys.begin())
                list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            list.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Right-clicks the list as the operator does and answers the shown
    // menu's top items ("-" a separator; none when no menu shows), choosing
    // the item named choose when given.
    std::vector<std::string> RightClick(CZunListCtrl& list, const std::string& choose = {})
    {
        std::vector<std::string> items{"<no menu>"};
        const ModalWatchScope menu(WhenPopup([&](QWidget* window) {
            auto* popup = qobject_cast<QMenu*>(window);
            ASSERT_NE(popup, nullptr);
            items.clear();
            QAction* chosen = nullptr;
            for (QAction* action : popup->actions()) {
                items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
                if (!choose.empty() && action->text().toStdString() == choose)
                    chosen = action;
            }
            if (chosen)
                chosen->trigger();
            popup->close();
        }));
        emit list.contextMenuRequested(list.mapToGlobal(QPoint(20, 20)));
        QApplication::processEvents();
        QApplication::processEvents();
        return items;
    }
    static std::string Cell(CZunListCtrl& list, int key, int column)
    {
        const int row = list.FindRowByKey(key);
        return row < 0 ? std::string("<no row>") : list.GetCellText(row, column);
    }
};

// The version requests the emulator answers, grouped into the view's
// passes. A pass asks its rows from the lowest up, so the next pass begins
// where the items start again lower down: the first refresh tick may come
// right as the first pass ends, with no pause between them.
class VersionPasses {
public:
    explicit VersionPasses(IntercomEmulator& emu)
    {
        // The handler keeps the record alive: the emulator may outlive this object.
        emu.SetHandler(kCodeVersion, [record = m_record](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() < 3)
                return answer;
            const int item = (request.data[1] << 8 | request.data[2]) + 1;
            {
                std::lock_guard guard(record->lock);
                record->asked.push_back(item);
            }
            const std::string text = "V" + std::to_string(item);
            answer.data.assign(text.begin(), text.end());
            return answer;
        });
    }
    // The items each pass asked for, in order. The link sends a request
    // again when its answer is late, which the intercom then sees twice in
    // a row: one ask.
    std::vector<std::vector<int>> Passes() const
    {
        std::lock_guard guard(m_record->lock);
        std::vector<std::vector<int>> passes;
        for (const int item : m_record->asked) {
            if (passes.empty() || item < passes.back().back())
                passes.emplace_back();
            else if (item == passes.back().back())
                continue;
            passes.back().push_back(item);
        }
        return passes;
    }
    void Forget()
    {
        std::lock_guard guard(m_record->lock);
        m_record->asked.clear();
    }

private:
    struct Record {
        std::mutex lock; // guards asked, written by the emulator's thread
        std::vector<int> asked;
    };
    std::shared_ptr<Record> m_record = std::make_shared<Record>();
};

// Items first to first + count - 1; port 5 does not answer its status, so
// the link never asks its version.
std::vector<int> AnsweringItems(int first, int count)
{
    std::vector<int> items;
    for (int item = first; item < first + count; ++item)
        if (item != 5)
            items.push_back(item);
    return items;
}

} // namespace

TEST(FrameVersionViews, FirstPassAsksEveryRowThenOnlyTheRowsOnScreen)
{
    ViewsRig rig({0}, 1024);
    VersionPasses versions(rig.emu);
    ASSERT_TRUE(rig.Up());
    ASSERT_EQ(CIntercom::Current().numPorts, 1024);
    // The start-up read asks no versions; what comes is the view's.
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsRefreshInProgress(); }, 60s));
    versions.Forget();
    auto* view = rig.Open<CVersionView>(kCmdKeypanelVersions);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    // A pass has gone out whole once the link reports that it holds none of
    // the view's requests: the view's next tick waits for that report
    // before it asks again, so nothing of an earlier pass can still come.
    // (The intercom being silent for a while says nothing: a pass the tick
    // put into the link may not have reached it yet.)
    const auto allSent = [&] { return view->IsRefreshPending(); };

    // The first pass: every row once.
    ASSERT_TRUE(rig.PumpUntil([&] { return versions.Passes().size() >= 2; }, 60s));
    EXPECT_EQ(versions.Passes()[0], AnsweringItems(1, 1024));

    // The passes after it: only the rows on screen, each once.
    const auto onScreen = [&] { return AnsweringItems(list.TopRow() + 1, std::min(list.RowsPerPage(), 1024 - list.TopRow())); };
    ASSERT_TRUE(rig.PumpUntil([&] { return versions.Passes().size() >= 4 && allSent(); }, 60s));
    const auto passes = versions.Passes();
    ASSERT_GT(list.RowsPerPage(), 1);
    for (size_t pass = 1; pass < passes.size(); ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(passes[pass], onScreen());
    }

    // Scrolled down: the next passes ask the rows then on screen. What the
    // rows shown before still had in the link goes out first.
    list.verticalScrollBar()->setValue(500);
    QApplication::processEvents();
    ASSERT_EQ(list.TopRow(), 500);
    ASSERT_TRUE(rig.PumpUntil(allSent, 20s));
    versions.Forget();
    ASSERT_TRUE(rig.PumpUntil([&] { return versions.Passes().size() >= 2 && allSent(); }, 60s));
    for (const std::vector<int>& asked : versions.Passes())
        EXPECT_EQ(asked, onScreen());
}

TEST(FrameVersionViews, CardVersionsQueueTheRecordOfANetworkAudioCard)
{
    ViewsRig rig({0, 63, 64});
    // Slot 3 holds a network audio card, the other slots plain cards.
    rig.emu.SetHandler(kCodeCardTypes, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        if (request.data.size() != 4)
            return answer;
        const int first = (request.data[0] << 8 | request.data[1]) + 1;
        const int count = request.data[2] << 8 | request.data[3];
        for (int slot = first; slot < first + count; ++slot)
            answer.data.insert(answer.data.end(), {uint8_t(slot == 3 ? 5 : 1), 0, 8, 0, 0});
        return answer;
    });
    ASSERT_TRUE(rig.Up());
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.document.IsLUMOSlot(3); }, 30s));
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsRefreshInProgress(); }, 60s));
    rig.emu.ClearReceived();
    auto* view = rig.Open<CVersionView>(kCmdCardVersions);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ViewKind(), 1);
    // The passes after the first ask the card's record, and no other slot's.
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.emu.ReceivedFrames(kCodeNetCardRecord).empty(); }, 30s));
    for (const EmuFrame& f : rig.emu.ReceivedFrames(kCodeNetCardRecord)) {
        ASSERT_GE(f.data.size(), 2u);
        EXPECT_EQ(f.data[0] << 8 | f.data[1], 2) << "slot 3, sent one lower";
    }
}

TEST(FrameVersionViews, KeypanelVersionsComeFromTheIntercom)
{
    ViewsRig rig({0});
    ASSERT_TRUE(rig.Up());
    auto* view = rig.Open<CVersionView>(kCmdKeypanelVersions);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ViewKind(), 2);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(list.GetColumnCount(), 3);
    ASSERT_TRUE(rig.PumpUntil([&] { return ViewsRig::Cell(list, 2, 2) == "V3"; }, 20s)) << ViewsRig::Cell(list, 2, 2);
    ASSERT_TRUE(rig.PumpUntil([&] { return ViewsRig::Cell(list, 0, 2) == "V1"; }, 20s));
    EXPECT_EQ(ViewsRig::Cell(list, 4, 2), "n/a") << "a port that does not answer shows no version";
    EXPECT_EQ(rig.document.m_versionTexts.count((2u << 16) | 3u), 1u);
    SaveScreenshot(*rig.frame, QStringLiteral("version-view-keypanels"));
}

TEST(FrameVersionViews, PXB16VersionsComeFromTheUnitAndAge)
{
    ViewsRig rig({0, 99});
    FakePXB16Unit fake({0x00, 0x50, 0xC2, 0x11, 0x22, 0x33});
    fake.Change(0, [](FakeUnitBehaviour& b) { b.version = "PXB-16 2.10"; });
    PXB16Endpoints() = {kFakeUnitLoopback, fake.port};
    CListView::Clock::time_point now = CListView::Clock::now();
    CListView::SetClockForTests([&now] { return now; });
    // Unit 1 at 127.0.0.1, the others without an address.
    rig.emu.SetHandler(MsgCode::QueryPXB16Units, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        if (request.data.size() != 4)
            return answer;
        const int first = request.data[0] << 8 | request.data[1];
        const int count = request.data[2] << 8 | request.data[3];
        for (int unit = first + 1; unit <= first + count; ++unit) {
            answer.data.push_back(1);
            for (uint8_t b : unit == 1 ? std::array<uint8_t, 4>{127, 0, 0, 1} : std::array<uint8_t, 4>{})
                answer.data.push_back(b);
        }
        return answer;
    });
    ASSERT_TRUE(rig.Up());
    auto* view = rig.Open<CVersionView>(kCmdPXB16Versions);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(list.GetColumnHeading(0).toStdString(), "KYB");
    ASSERT_TRUE(rig.PumpUntil([&] { return ViewsRig::Cell(list, 0, 2) == "PXB-16 2.10"; }, 20s))
        << ViewsRig::Cell(list, 0, 2);
    EXPECT_EQ(ViewsRig::Cell(list, 0, 1), "127.0.0.1");
    EXPECT_EQ(ViewsRig::Cell(list, 1, 2), "n/a");
    SaveScreenshot(*rig.frame, QStringLiteral("version-view-pxb16"));

    // The unit falls silent: 20 seconds after its last answer the text goes.
    fake.Change(0, [](FakeUnitBehaviour& b) { b.silent = true; });
    now += 21s;
    EXPECT_TRUE(rig.PumpUntil([&] { return ViewsRig::Cell(list, 0, 2) == "n/a"; }, 20s)) << ViewsRig::Cell(list, 0, 2);
    CListView::SetClockForTests({});
    PXB16Endpoints() = {};
}

TEST(FrameVersionViews, LinkViewShowsTheLinksAndDownloadsToTheSelectedCards)
{
    ViewsRig rig({0, 46});
    // Records by card index: A hops, B hops, active, standby, first ports.
    rig.emu.SetHandler(kCodeLinks, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        if (request.data.size() != 2)
            return answer;
        const int index = request.data[0] << 8 | request.data[1];
        const int hopsA = index == 7 ? 3 : index == 8 ? 1 : 0;
        const int hopsB = index == 7 ? 3 : index == 8 ? 2 : 0;
        const uint8_t active = index == 7, standby = index == 8;
        // 16 ports from port 17 on link A, from 1025 (shown as none) on B.
        answer.data = {active, standby, 0, 16, 0, 0, 0, 16, 0x04, 0x00, 0, 0, uint8_t(hopsA), uint8_t(hopsB)};
        return answer;
    });
    ASSERT_TRUE(rig.Up());
    CIntercom& icom = CIntercom::Current();
    icom.slotReserved.fill(0);
    for (int index : kCards)
        icom.slotReserved[size_t(index)] = 1;
    icom.RecalcLayoutFromReservedSlots();
    ASSERT_EQ(icom.reservedSlotCount, 4);

    auto* view = rig.Open<CKLBLinkView>(kCmdLinks);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(list.GetColumnCount(), 9);
    ASSERT_TRUE(rig.PumpUntil([&] { return ViewsRig::Cell(list, 1, 4) == "1 hop"; }, 20s)) << ViewsRig::Cell(list, 1, 4);
    ASSERT_TRUE(rig.PumpUntil([&] { return ViewsRig::Cell(list, 0, 4) == "ALL"; }, 20s));
    const auto row = [&](int key) {
        std::string cells;
        for (int column = 1; column < 9; ++column)
            cells += ViewsRig::Cell(list, key, column) + "|";
        return cells;
    };
    EXPECT_EQ(row(0), "OK|Active|OK|ALL|OK|ALL|017-032|-|");
    EXPECT_EQ(row(1), "OK|Standby|OK|1 hop|OK|2 hops|017-032|-|");
    EXPECT_EQ(row(2), "OK|-|-|-|-|-|017-032|-|") << "both links down, neither active nor standby";
    SaveScreenshot(*rig.frame, QStringLiteral("klb-link-view"));

    // The firmware command: the picker's file and the selected cards.
    std::vector<CMultiListView::FirmwareDownloadJob> jobs;
    std::string filter;
    CMultiListView::SetFirmwarePicker([&](const CMultiListView::FirmwarePickRequest& request, QWidget*) {
        filter = request.filter;
        CMultiListView::FirmwarePick pick;
        pick.ok = true;
        pick.path = "/tmp/klb.hex";
        return pick;
    });
    CMultiListView::SetFirmwareDownloader(
        [&](const CMultiListView::FirmwareDownloadJob& job, QWidget*) { jobs.push_back(job); });
    ViewsRig::Select(list, {1, 3});
    rig.frame->OnCommand(CMultiListView::kCmdDownload1);
    QApplication::processEvents();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(filter, "Hex files (*.hex)|*.hex|All files (*.*)|*.*||");
    EXPECT_EQ(jobs[0].cardCode, CKLBLinkView::kCardTypeKLB);
    EXPECT_EQ(jobs[0].viewKind, 1);
    EXPECT_EQ(jobs[0].fileTitle, "klb.hex");
    EXPECT_EQ(jobs[0].keys, (std::vector<int>{8, 10}));

    // The right-click menu's one item takes the frame's route to the same download.
    ViewsRig::Select(list, {0, 2});
    EXPECT_EQ(rig.RightClick(list, "&Download firmware..."), (std::vector<std::string>{"&Download firmware..."}));
    ASSERT_EQ(jobs.size(), 2u) << "the menu item did not reach the view";
    EXPECT_EQ(jobs[1].keys, (std::vector<int>{7, 9}));
    // Downloads not allowed: the view shows no menu at all.
    CurrentPreferences().advanced.AllowFirmwareDownload = false;
    EXPECT_EQ(rig.RightClick(list), (std::vector<std::string>{"<no menu>"}));
    CurrentPreferences().advanced.AllowFirmwareDownload = true;
    CMultiListView::SetFirmwarePicker({});
    CMultiListView::SetFirmwareDownloader({});
}

TEST(FrameVersionViews, VersionViewMenuOffersInfoAndTheDownload)
{
    ViewsRig rig({0});
    ASSERT_TRUE(rig.Up());
    auto* view = rig.Open<CVersionView>(kCmdKeypanelVersions);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    ASSERT_TRUE(rig.PumpUntil([&] { return ViewsRig::Cell(list, 2, 2) == "V3"; }, 20s));
    const std::string download = "&Download firmware...";
    struct Case {
        std::initializer_list<int> keys;
        bool allowDownload;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {{2}, true, {"&Info", "-", download}},
        {{1, 3}, true, {download}},
        {{2}, false, {"&Info"}},
    };
    for (const Case& c : cases) {
        CurrentPreferences().advanced.AllowFirmwareDownload = c.allowDownload;
        ViewsRig::Select(list, c.keys);
        EXPECT_EQ(rig.RightClick(list), c.items) << c.keys.size() << " rows, download " << c.allowDownload;
    }
    CurrentPreferences().advanced.AllowFirmwareDownload = true;
}
