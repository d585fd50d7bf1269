// A list view inside the real frame: the keys and clicks that move its
// selection show the new row on the status bar and in the view's place, and
// ONLINE against the emulator the views read what they show again every
// cycle, read a newly browsed item, and keep pending edits over a re-read.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstdio>

#include "ScopedRestore.h"
#include "FrameNetFixture.h"
#include "FramePump.h"
#include "KindListViews.h"
#include "icom/ItemKind.h"
#include "resources/IFB.h"
#include "shell/AppMode.h"
#include "ui/Context.h"
#include "ui/gui/ZunStatusBar.h"

namespace {

using namespace std::chrono_literals;

constexpr int kListViewKind = 9;
constexpr int kDebugTerminalKind = 34;
// The link's manager of IFB records (read by code 13, 32 IFBs a message).
constexpr int kIfbRecordSlot = 86;
constexpr int kIfbQueryCode = 13;
constexpr int kIfbsPerMessage = 32;

std::string ThreeDigits(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

// The list's notifications are posted: they arrive with the next pass.
// The first item of each IFB query the intercom received (1-based; the
// query carries the first item - 1 and the count, a byte each).
std::vector<int> IfbQueries(const IntercomEmulator& emu)
{
    std::vector<int> firsts;
    for (const EmuFrame& frame : emu.ReceivedFrames(kIfbQueryCode))
        if (frame.data.size() >= 2)
            firsts.push_back(frame.data[0] + 1);
    return firsts;
}

// How often each IFB (index item - 1) was asked for.
std::vector<int> IfbReads(const IntercomEmulator& emu, int ifbs)
{
    std::vector<int> reads(size_t(ifbs), 0);
    for (const EmuFrame& frame : emu.ReceivedFrames(kIfbQueryCode))
        if (frame.data.size() >= 2)
            for (int i = frame.data[0]; i < frame.data[0] + frame.data[1] && i < ifbs; ++i)
                ++reads[size_t(i)];
    return reads;
}

} // namespace

TEST(FrameListView, KeysAndClicksShowTheRowMovedTo)
{
    Registry registry;
    SetProfileRegistry(&registry);
    const AtScopeEnd registryBack([] { SetProfileRegistry(nullptr); });
    const CIntercom saved = CIntercom::Current();
    CIntercom::Current() = CIntercom();
    CIntercom::Current().SetPortCount(60);
    CMEROeditDoc doc;
    ASSERT_EQ(doc.CreateDocumentData(0), 1);
    {
        CMainFrame frame;
        frame.SetDocument(&doc);
        frame.resize(900, 500);
        frame.show();
        frame.SwitchView(0, kListViewKind);
        auto* view = new KindListView(doc, ItemKind::Port);
        frame.SetActiveViewForTests(view);
        view->OnInitialUpdate();
        CZunListCtrl& list = *view->TheList();
        // Page Down is the frame's Next command, which moves the selection
        // only in a single-selection list (a multiple-selection list scrolls).
        list.SetSingleSelection(true);
        list.setFocus();
        Pump();

        struct Case {
            const char* name;
            std::function<void()> act;
        };
        const Case cases[] = {
            {"Down", [&] { QTest::keyClick(&list, Qt::Key_Down); }},
            {"Down again", [&] { QTest::keyClick(&list, Qt::Key_Down); }},
            {"Up", [&] { QTest::keyClick(&list, Qt::Key_Up); }},
            {"Page Down", [&] { QTest::keyClick(&list, Qt::Key_PageDown); }},
            {"Home", [&] { QTest::keyClick(&list, Qt::Key_Home); }},
            {"End", [&] { QTest::keyClick(&list, Qt::Key_End); }},
            {"click", [&] {
                 list.scrollToTop();
                 const QRect cell = list.visualRect(list.model()->index(4, 0));
                 QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
             }},
        };
        int before = list.GetCurrentRowKey() + 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.act();
            Pump();
            const int item = list.GetCurrentRowKey() + 1;
            EXPECT_NE(item, before) << "the key moved the selection";
            EXPECT_EQ(frame.StatusBar().GetPaneText(kPaneItemNumber).toStdString(), ThreeDigits(item));
            ASSERT_NE(frame.Contexts().Of(kListViewKind), nullptr);
            EXPECT_EQ(frame.Contexts().Of(kListViewKind)->item2, item);
            before = item;
        }
        frame.SetDocument(nullptr);
    }
    CIntercom::Current() = saved;
}

struct OnlineListRig : FrameNetRig {
    // ONLINE with the start-up reads over, the frame shown on a list view kind.
    bool Connect()
    {
        if (!Start() || !Online())
            return false;
        CMEROComm& comm = *frame->Comm();
        // The connection's own full read runs in steps; the views' requests
        // are counted once it is over.
        if (!PumpUntil([&] {
                return !frame->IsRefreshInProgress() && !frame->IsRemoteAlphasPhase() &&
                       !comm.HasPendingUploadRequests() && !comm.IsUploadOrProgress();
            }))
            return false;
        frame->resize(900, 500);
        frame->show();
        frame->SwitchView(0, kListViewKind);
        return true;
    }
    std::function<void(int)> IfbReader()
    {
        return [this](int item) { frame->Comm()->RequestItem(uint32_t(item - 1), kIfbRecordSlot); };
    }
};

TEST(FrameListView, OnlineViewsReadAgainEachCycleAndKeepPendingEdits)
{
    OnlineListRig rig;
    ASSERT_TRUE(rig.Connect());
    CMainFrame& frame = *rig.frame;
    const int ifbs = CIntercom::Current().numIFBs;
    ASSERT_GT(ifbs, kIfbsPerMessage);

    // The view marks every IFB at once; the link goes when they are marked.
    auto* view = new KindListView(rig.document, ItemKind::IFB);
    view->requestAll = [&] { frame.Comm()->RequestItemsUpTo(uint32_t(ifbs), kIfbRecordSlot); };
    view->SetRefreshTimer(1, 100);
    frame.SetActiveViewForTests(view);
    rig.emu.ClearReceived();
    view->OnInitialUpdate();
    // A new view's first tick asks again at once; this test counts the
    // passes that follow the link's reports alone.
    view->SetRefreshPending(false);
    EXPECT_TRUE(frame.AreItemsRequested());
    view->LoadItems(); // while the first requests are out: nothing more

    // The link reports the requests sent: no IFB was asked twice by then,
    // and the intercom, whose reading trails the link's report, gets every
    // IFB's request once.
    std::vector<std::vector<int>> readsAtRefresh;
    view->onRefresh = [&] { readsAtRefresh.push_back(IfbReads(rig.emu, ifbs)); };
    ASSERT_TRUE(rig.PumpUntil([&] { return view->refreshes >= 1; }));
    EXPECT_LE(*std::max_element(readsAtRefresh.front().begin(), readsAtRefresh.front().end()), 1);
    ASSERT_TRUE(rig.PumpUntil([&] {
        const std::vector<int> reads = IfbReads(rig.emu, ifbs);
        return *std::min_element(reads.begin(), reads.end()) >= 1;
    }));

    // A pending edit of IFB 3, then the next cycle reads every IFB again.
    CIFB* ifb = rig.document.m_ifbs.Get(3);
    ASSERT_NE(ifb, nullptr);
    const uint16_t edited = uint16_t((ifb->inputPort + 5) % CIntercom::Current().numPorts);
    ifb->inputPort = edited;
    ifb->inputChanged = 1;
    ifb->SetModified();
    ASSERT_TRUE(rig.PumpUntil([&] {
        const std::vector<int> reads = IfbReads(rig.emu, ifbs);
        return view->refreshes >= 2 && *std::min_element(reads.begin(), reads.end()) >= 2;
    }));
    EXPECT_EQ(ifb->inputPort, edited);
    EXPECT_TRUE(ifb->IsModified(0));

    // A view switch clears the mark (the debug terminal asks the intercom
    // for nothing itself).
    frame.SwitchView(0, kDebugTerminalKind);
    EXPECT_FALSE(frame.AreItemsRequested());
}

TEST(FrameListView, OnlineMembershipViewReadsTheItemBrowsedTo)
{
    OnlineListRig rig;
    ASSERT_TRUE(rig.Connect());
    CMainFrame& frame = *rig.frame;
    auto* view = new KindMembershipView(rig.document, ItemKind::IFB, rig.IfbReader());
    view->SetRefreshTimer(1, 100);
    frame.SetActiveViewForTests(view);
    rig.emu.ClearReceived();
    view->OnInitialUpdate();
    const auto asked = [&](int item) {
        const std::vector<int> firsts = IfbQueries(rig.emu);
        return std::find(firsts.begin(), firsts.end(), item) != firsts.end();
    };
    ASSERT_TRUE(rig.PumpUntil([&] { return asked(1); }));
    EXPECT_FALSE(asked(2));

    view->BrowseNext();
    EXPECT_EQ(view->BrowsedItem(), 2);
    ASSERT_TRUE(rig.PumpUntil([&] { return asked(2); }));
}
