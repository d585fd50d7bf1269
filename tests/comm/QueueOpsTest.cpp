// The link driver's queue operations, each against the pending marks it
// leaves in the request managers (asked directly, no worker), and the
// scheduling of alpha lists read again because their change counter moved.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "RecordingMessageTarget.h"
#include "comm/AlphaCounterCache.h"
#include "comm/MEROComm.h"
#include "comm/MsgDescriptor.h"
#include "comm/RequestMgrTable.h"
#include "icom/Intercom.h"

namespace {

using Marks = std::set<std::pair<int, uint32_t>>; // (slot, 0-based item)

// Holds a driver with its request managers created but nothing sent, so a test can call one queue
// operation and read back exactly which items it marked.
class QueueOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The intercom settings are shared by the whole process. They start from defaults here and
        // must be filled in before CreateRequestManagers, because which slots exist depends on
        // them.
        CIntercom::Current() = CIntercom();
        CIntercom& icom = CIntercom::Current();
        icom.numPanels = 2;
        icom.numPXB16Units = 2;
        icom.pagesPerPort = 2;
        // Every optional feature, so that no slot is left out for want of one.
        icom.capabilities.SetAll(true);
        // A fatal failure in SetUp keeps googletest from running the test body, so no test works
        // on a driver without managers.
        ASSERT_TRUE(driver.CreateRequestManagers());
    }
    // Puts the shared settings back, so that the capabilities switched on here do not leak into
    // later tests of the same program.
    void TearDown() override { CIntercom::Current() = CIntercom(); }

    void ClearAll()
    {
        for (int slot = 0; slot < kManagerSlots; ++slot)
            if (CRequestMgr* m = driver.GetManager(slot))
                m->ClearAll();
    }
    // Scans the whole slot range rather than the slots a test expects, which is how a stray mark
    // elsewhere is noticed. The result is a set: the order of marking does not show, and marking
    // an item twice looks like marking it once.
    Marks Pending() const
    {
        Marks marks;
        for (int slot = 0; slot < kManagerSlots; ++slot) {
            const CRequestMgr* m = driver.GetManager(slot);
            // The null test sits in the loop condition, so a slot without a manager simply
            // contributes no items.
            for (uint32_t item = 0; m && item < m->GetCount(); ++item)
                if (m->IsPending(item))
                    marks.insert({slot, item});
        }
        return marks;
    }

    CMEROComm driver;
};

TEST_F(QueueOps, EachOperationMarksItsSlotsAndNothingElse)
{
    struct Case {
        const char* name;
        std::function<void(CMEROComm&)> op;
        Marks marks;
    };
    // The queue operations take a number from one and mark the item from zero, so 3 marks item 2.
    // RequestItem differs: it takes the item as it is, then the slot, so (4, 0) marks item 4 of
    // slot 0. A resource type can span several slots, as VOX settings do with 64, 65 and 66.
    const Case cases[] = {
        {"keypanel type A", [](CMEROComm& d) { d.QueueKeypanelTypeA(3); }, {{59, 2}}},
        {"keypanel type B", [](CMEROComm& d) { d.QueueKeypanelTypeB(3); }, {{60, 2}}},
        {"code 111", [](CMEROComm& d) { d.QueueCode111(3); }, {{57, 2}}},
        {"key label page 1", [](CMEROComm& d) { d.QueueKeyLabelPage(1, 3); }, {{30, 2}}},
        {"code 103", [](CMEROComm& d) { d.QueueCode103(3); }, {{230, 2}}},
        {"RWS-32 data 1", [](CMEROComm& d) { d.QueueRWS32Data1(2); }, {{212, 1}, {213, 1}}},
        {"RWS-32 data 4", [](CMEROComm& d) { d.QueueRWS32Data4(1); }, {{218, 0}, {219, 0}}},
        {"MFL-32 data 2", [](CMEROComm& d) { d.QueueMFL32Data2(2); }, {{222, 1}, {223, 1}}},
        {"MFL-32 data 3", [](CMEROComm& d) { d.QueueMFL32Data3(1); }, {{224, 0}, {225, 0}}},
        {"PXB-16 unit", [](CMEROComm& d) { d.QueuePXB16Unit(2); }, {{228, 1}}},
        {"real-time VOX", [](CMEROComm& d) { d.QueueRealTimeVox(3); }, {{240, 2}}},
        {"comm error clear", [](CMEROComm& d) { d.QueueCommErrorClear(3); }, {{244, 2}}},
        {"port parameters 1", [](CMEROComm& d) { d.QueuePortParams1(3); }, {{249, 2}}},
        {"port clear 1", [](CMEROComm& d) { d.QueuePortClear1(3); }, {{250, 2}}},
        {"port parameters 0", [](CMEROComm& d) { d.QueuePortParams0(3); }, {{251, 2}}},
        {"port clear 0", [](CMEROComm& d) { d.QueuePortClear0(3); }, {{252, 2}}},
        {"port clear 2", [](CMEROComm& d) { d.QueuePortClear2(3); }, {{253, 2}}},
        {"port clear 3", [](CMEROComm& d) { d.QueuePortClear3(3); }, {{254, 2}}},
        {"port clear 4", [](CMEROComm& d) { d.QueuePortClear4(3); }, {{255, 2}}},
        {"port clear 5", [](CMEROComm& d) { d.QueuePortClear5(3); }, {{256, 2}}},
        {"code 214", [](CMEROComm& d) { d.QueueCode214(3); }, {{263, 2}}},
        {"net card record", [](CMEROComm& d) { d.QueueNetCardRecord(3); }, {{264, 2}}},
        {"one item", [](CMEROComm& d) { d.RequestItem(4, 0); }, {{0, 4}}},
        // Refreshes of one item of a resource type.
        {"VOX settings: enable, threshold and hold time",
         [](CMEROComm& d) { d.RequestItemsOfKind(0, 40, true, 3); }, {{64, 2}, {65, 2}, {66, 2}}},
        {"IFBs", [](CMEROComm& d) { d.RequestItemsOfKind(2, 2, true, 3); }, {{173, 2}, {86, 2}, {87, 2}, {88, 2}}},
        {"trims", [](CMEROComm& d) { d.RequestItemsOfKind(0, 36, true, 3); }, {{154, 2}}},
        {"party line gains", [](CMEROComm& d) { d.RequestItemsOfKind(0, 39, true, 3); }, {{156, 2}}},
        {"keypanel types", [](CMEROComm& d) { d.RequestItemsOfKind(0, 43, true, 3); }, {{59, 2}, {60, 2}, {61, 2}}},
        {"description of a party line", [](CMEROComm& d) { d.RequestItemsOfKind(1, 16380, true, 3); }, {{158, 2}}},
        {"a type without a list", [](CMEROComm& d) { d.RequestItemsOfKind(0, 37, true, 3); }, {}},
        {"item 0 marks nothing", [](CMEROComm& d) { d.RequestItemsOfKind(0, 40, true, 0); }, {}},
        {"single slot, item 0", [](CMEROComm& d) { d.QueueCode103(0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver is shared by the rows, so marks of the row before would otherwise be counted
        // against this one.
        ClearAll();
        c.op(driver);
        EXPECT_EQ(Pending(), c.marks);
    }
}

TEST_F(QueueOps, UnmarkingClearsOnlyThatItem)
{
    ClearAll();
    driver.RequestItemsOfKind(0, 40, true, 3);
    driver.RequestItemsOfKind(0, 40, true, 5);
    // False as the third argument removes marks instead of setting them, here for number 3 in the
    // same three slots.
    driver.RequestItemsOfKind(0, 40, false, 3);
    // Number 5 is item 4, and it is still marked in each of the three slots.
    EXPECT_EQ(Pending(), (Marks{{64, 4}, {65, 4}, {66, 4}}));
    driver.RequestItemsUpTo(1000, 154);
    // The limit of 1000 leaves no item of slot 154 unmarked, and the pending count does not exceed
    // what the manager holds.
    EXPECT_EQ(driver.GetManager(154)->GetPendingCount(), driver.GetManager(154)->GetCount());
}

// Lists queued for reading again are served one after the other, 24 alphas
// per request from the item the reply handling reached.
TEST(AlphaRereads, QueueIsServedHeadFirst)
{
    CAlphaCounterCache cache;
    cache.Clear();
    struct Expect {
        bool given;
        int matrix, kind, item, param4;
    };
    // Asks for the next request without taking the list off the queue: the same one comes back
    // until SetNextItem moves it on or SetHeadActive(false) ends it. Each request given must have
    // code 9.
    const auto next = [&cache]() -> Expect {
        CMsgDescriptor d;
        if (!cache.NextReread(d))
            return {false, 0, 0, 0, 0};
        EXPECT_EQ(d.code, 9);
        return {true, d.param1, d.param2, d.param3, d.param4};
    };
    // When no request is given, the numbers carry no meaning and are not compared.
    const auto same = [](const Expect& a, const Expect& b) {
        return a.given == b.given && (!a.given || (a.matrix == b.matrix && a.kind == b.kind && a.item == b.item &&
                                                   a.param4 == b.param4));
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        Expect expect;
    };
    // The steps share one cache and build on each other, so their order matters. param4 holds the
    // set above bit 12 and the count of 24 below it: set 2 gives 8192 + 24 = 8216. Set 17 is asked
    // for as set 1, which gives 4120. Item 25 is the first after the 24 requested from item 1.
    const Step steps[] = {
        {"empty queue", [] {}, {false, 0, 0, 0, 0}},
        {"set 2, matrix 1, party lines", [&] { cache.QueueReread(2, 1, 1); }, {true, 1, 1, 1, (2 << 12) | 24}},
        {"the reply moved the head on", [&] { cache.SetNextItem(25); }, {true, 1, 1, 25, (2 << 12) | 24}},
        {"a second list waits behind the head", [&] { cache.QueueReread(17, 0, 0); }, {true, 1, 1, 25, (2 << 12) | 24}},
        {"head read to its end: the next list, set 17 as 1", [&] { cache.SetHeadActive(false); },
         {true, 0, 0, 1, (1 << 12) | 24}},
        {"last list read", [&] { cache.SetHeadActive(false); }, {false, 0, 0, 0, 0}},
        {"a list queued on an empty queue starts at once", [&] { cache.QueueReread(3, 2, 14); },
         {true, 2, 14, 1, (3 << 12) | 24}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The action has to come before next(), since the expected request is the one the queue
        // gives after it.
        s.act();
        const Expect got = next();
        EXPECT_TRUE(same(got, s.expect)) << got.given << " " << got.matrix << " " << got.kind << " " << got.item
                                         << " " << got.param4;
    }
}

} // namespace
