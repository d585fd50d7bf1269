// Which reads the keypanel view asks for, per capability set: the full set
// when a port is shown, the light set at a timer tick, and every port's
// page map once after a (re)connection. Read from the link's request
// managers as the view marks them (no link is open: nothing is sent).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimerEvent>

#include <set>
#include <vector>

#include "KeypanelEditFixture.h"
#include "comm/MEROComm.h"
#include "comm/ReplyDispatcher.h"
#include "comm/RequestMgr.h"
#include "model/Keypanel.h"

namespace {

constexpr int kPort = 5;

const std::initializer_list<int> kSlots = {0,  1,  11, 12, 13, 14, 26, 27, 28, 29, 30, 49,  50,  51,  52,  53,
                                           54, 55, 56, 57, 58, 59, 60, 61, 62, 64, 65, 66,  154, 155, 156, 170,
                                           229, 230, 234, 236, 237, 238, 245};

} // namespace

class KeypanelRequestSet : public KeypanelEditFixture {
protected:
    CMEROComm& Comm() { return *frame->Comm(); }
    void BuildManagers(std::initializer_list<int> capabilities)
    {
        for (int cap : capabilities)
            CIntercom::Current().SetCapability(cap, true);
        Comm().WithContext([&](RequestContext& context) {
            context.document = &doc;
            context.intercom = &CIntercom::Current();
        });
        Comm().ResetRequests();
        ASSERT_TRUE(Comm().CreateRequestManagers());
        Comm().SetAllRequests(false);
        Comm().ClearReloadWanted();
    }
    // The slots among those given in which the port is marked.
    std::set<int> Marked(std::initializer_list<int> slotList, int port = kPort)
    {
        std::set<int> marked;
        for (int slot : slotList)
            if (CRequestMgr* m = Comm().GetManager(slot); m && uint32_t(port - 1) < m->GetCount() &&
                                                         m->IsPending(uint32_t(port - 1)))
                marked.insert(slot);
        return marked;
    }
};

TEST_F(KeypanelRequestSet, TheFullSetFollowsTheCapabilities)
{
    struct Case {
        const char* name;
        std::vector<int> capabilities;
        bool labelsEnabled;
        std::set<int> expected;
    };
    const std::set<int> base = {0, 1, 11, 26, 27, 49, 50, 56, 154, 170, 245};
    const auto with = [&](std::initializer_list<int> more) {
        std::set<int> s = base;
        s.insert(more);
        return s;
    };
    const Case cases[] = {
        {"no capabilities", {}, false, base},
        {"setup page reads: one per page", {35}, false, with({12, 13, 14})},
        {"key labels of a port without labels", {77}, false, with({28})},
        {"key labels", {77}, true, with({28, 29, 30})},
        {"VOX", {83}, false, with({64, 65, 66, 238})},
        {"latch states and local logic", {19, 30}, false, with({51, 52, 234, 236, 237})},
        {"privacy, latch disables, key states, do not interrupt", {28, 29, 14, 82}, false, with({53, 54, 55, 58})},
        {"key state query, volumes, poll delay", {8, 3, 15}, false, with({57, 155, 156, 230})},
        {"panel types, auto table, dim tables", {39, 44, 62}, false, with({59, 60, 61, 62, 229})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom::Current().capabilities.SetAll(false);
        for (int cap : c.capabilities)
            CIntercom::Current().SetCapability(cap, true);
        BuildManagers({});
        doc.m_keypanels.Get(kPort)->keyLabelsEnabled = c.labelsEnabled ? 1 : 0;
        ProgramReplyFlags().allPortsRefreshDue = false;
        View()->SelectPort(kPort);
        EXPECT_EQ(Marked(kSlots), c.expected);
        EXPECT_TRUE(Comm().IsReloadWanted());
        EXPECT_FALSE(Marked({0}, 1).count(0)) << "the page map of the shown port only";
    }
}

TEST_F(KeypanelRequestSet, TheTimerAsksTheLightSetAndAfterAConnectionEveryPort)
{
    CIntercom::Current().capabilities.SetAll(false);
    BuildManagers({35});
    CKeypanelView* view = View();
    view->SelectPort(kPort);
    const int page = view->ShownSetupPage();
    ASSERT_GE(page, 0);
    Comm().SetAllRequests(false);
    Comm().ClearReloadWanted();

    // A tick while the last batch is unanswered asks nothing.
    QTimerEvent tick(view->RefreshTimerId());
    QCoreApplication::sendEvent(view, &tick);
    EXPECT_TRUE(Marked(kSlots).empty());

    // Answered (1025): the next tick asks the light set.
    KeypanelShared().fullRefreshCountdown = 5;
    ProgramReplyFlags().fullRefreshDue = false;
    view->OnPrivateMessage(0x8401, 1025, 0);
    QCoreApplication::sendEvent(view, &tick);
    EXPECT_EQ(Marked(kSlots), (std::set<int>{0, 11 + page, 154, 245}));

    // A (re)connection: the next full refresh asks every port's page map.
    Comm().SetAllRequests(false);
    Comm().ClearReloadWanted();
    ProgramReplyFlags().fullRefreshDue = true;
    ProgramReplyFlags().allPortsRefreshDue = true;
    view->OnPrivateMessage(0x8401, 1025, 0);
    QCoreApplication::sendEvent(view, &tick);
    EXPECT_TRUE(Marked({0}, 1).count(0));
    EXPECT_TRUE(Marked({0}, 136).count(0));
    EXPECT_TRUE(Marked({26}).count(26)) << "a full refresh";
    EXPECT_FALSE(ProgramReplyFlags().allPortsRefreshDue);
    EXPECT_FALSE(ProgramReplyFlags().fullRefreshDue);
}
