/*
 * Checks how request managers turn marked items into request descriptors, and how the manager
 * table is built from the intercom description. Most manager tests follow one path: set the
 * description and context, make a manager, mark items, count, then serve until nothing is left.
 * Descriptors are flattened into plain values so that whole request sequences can be compared with
 * a literal list. The table tests build through the same description, which therefore has to be
 * changed before the build that should see it. The last test joins both halves by marking,
 * counting, serving and building messages for the managers in the table.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <shared_mutex>
#include <thread>

#include "RequestFixture.h"
#include "comm/MsgCatalogue.h"
#include "comm/RequestBuilder.h"
#include "comm/RequestMgr.h"
#include "comm/RequestMgrTable.h"
#include "model/DocumentLock.h"
#include "resources/VoxSettings.h"

namespace {

// Holds the code and four parameters of a descriptor as a value that can be compared and written
// as a literal. Parameters left out of a literal are 0, so {96} also demands that all four
// parameters are 0.
struct Want {
    int32_t code, p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    friend bool operator==(const Want&, const Want&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print mismatches as numbers
// rather than raw bytes.
void PrintTo(const Want& w, std::ostream* os)
{
    *os << "{" << w.code << "; " << w.p1 << "; " << w.p2 << "; " << w.p3 << "; " << w.p4 << "}";
}

// The member set is not copied, so a comparison of Want values says nothing about it;
// PortStatusClearCarriesThePendingPorts checks it separately.
Want Of(const CMsgDescriptor& d)
{
    return {d.code, d.param1, d.param2, d.param3, d.param4};
}

// The result is in ascending order whatever the order of marking, so expected lists have to be
// ascending too.
std::vector<uint32_t> PendingItems(const CRequestMgr& m)
{
    std::vector<uint32_t> items;
    for (uint32_t i = 0; i < m.GetCount(); ++i)
        if (m.IsPending(i))
            items.push_back(i);
    return items;
}

// Every request the manager hands out until it has none (bounded, so that a
// manager that never drains fails instead of hanging).
std::vector<Want> Drain(CRequestMgr& m)
{
    std::vector<Want> out;
    CMsgDescriptor d;
    while (out.size() < 1000 && m.GetNextRequest(d)) {
        out.push_back(Of(d));
        // The same descriptor is handed in again, and the comparison reads all four parameters, so
        // nothing of the previous request may remain in it.
        d.Reset();
    }
    return out;
}

using Maker = std::function<std::unique_ptr<CRequestMgr>(const RequestContext&)>;

// The arguments are copied into the maker and used only when it is called. An intercom passed with
// std::cref stays a reference, so the manager gets the description as the case's setup left it,
// not as it was when the table was written.
template <class T, class... Args>
Maker Make(Args... args)
{
    return [=](const RequestContext&) { return std::make_unique<T>(args...); };
}

// For managers whose constructor takes the context third, after count and code. The context comes
// in at the call, so it already carries what the setup wrote.
template <class T, class... Args>
Maker MakeWithContext(uint32_t count, int code, Args... args)
{
    return [=](const RequestContext& c) { return std::make_unique<T>(count, code, c, args...); };
}

// One row of a descriptor table: how to make the manager, what to mark and what it must then hand
// out. The marks may be in any order, but afterFirst must be ascending because it is compared with
// PendingItems.
struct Case {
    const char* name;
    Maker make;
    std::vector<uint32_t> marks;
    std::vector<Want> requests;     // every request, in order
    std::vector<uint32_t> afterFirst; // pending items after the first request
    // Runs before the manager is made, so that constructors see its changes too; left null when
    // the plain description will do.
    std::function<void(RequestContext&)> setup = nullptr;
};

// Adds the table runner to the fixture; tests that need a finer look at one manager use the
// fixture directly.
class RequestMgrTest : public RequestFixture {
protected:
    // Takes each case through counting, a first request and a full drain. The first request is
    // taken by itself because the pending items left after it show how many marks one request
    // covers, which the complete list of requests cannot tell.
    void Run(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The setup changes the program-wide description, so a copy is put back at the end of
            // the case; otherwise capability bits would leak into the next row. Alpha preferences
            // are not part of this copy and stay changed until the fixture is destroyed.
            const CIntercom saved = Icom();
            if (c.setup)
                c.setup(context);
            auto m = c.make(context);
            for (uint32_t i : c.marks)
                m->MarkItem(i);
            // Read back from the manager rather than taken from c.marks, which may be unsorted, as
            // in {7, 3}.
            const std::vector<uint32_t> marked = PendingItems(*m);
            // Counting first: it must answer what serving then does and change nothing.
            EXPECT_EQ(m->CountBySnapshot(), int(c.requests.size()));
            EXPECT_EQ(PendingItems(*m), marked);

            CMsgDescriptor d;
            const bool first = m->GetNextRequest(d);
            EXPECT_EQ(first, !c.requests.empty());
            // Also holds when no request came out: a manager that may not ask has to drop its
            // marks, or it would stay pending for ever. Such rows expect no requests and an empty
            // afterFirst.
            EXPECT_EQ(PendingItems(*m), c.afterFirst);
            std::vector<Want> got;
            if (first)
                got.push_back(Of(d));
            for (const Want& w : Drain(*m))
                got.push_back(w);
            EXPECT_EQ(got, c.requests);
            EXPECT_EQ(m->GetPendingCount(), 0u);
            // With nothing pending, the low mark rests at the count, one past the last item.
            EXPECT_EQ(m->GetLowMark(), m->GetCount());
            Icom() = saved;
            // Back to the values most rows rely on. The memory card, address and length are left
            // as they are, since each device memory row sets its own.
            context.statusDeviceKind = -1;
            context.statusMatrix = 0;
        }
    }
};

// Follows the pending count and both marks through single, range and bulk changes. The low mark is
// the lowest pending item, or the count when there is none.
TEST(RequestMgrMarks, MarkAndClearKeepTheMarks)
{
    CMDRNA_SingleItem m(10, 25);
    EXPECT_EQ(m.GetLowMark(), 10u);
    EXPECT_EQ(m.GetHighMark(), 10u);

    m.MarkItem(4);
    m.MarkItem(4); // twice costs nothing
    m.MarkItem(10); // outside: ignored
    m.MarkItem(7);
    EXPECT_EQ(m.GetPendingCount(), 2u);
    EXPECT_EQ(m.GetLowMark(), 4u);
    EXPECT_EQ(m.GetHighMark(), 10u) << "a mark never lowers the high mark from the count";

    m.ClearItem(5); // not pending: nothing changes
    EXPECT_EQ(m.GetPendingCount(), 2u);
    EXPECT_EQ(m.GetLowMark(), 4u);

    // Clearing the lowest pending item moves the low mark on to the next pending one, here from 4
    // to 7, not just to 5.
    m.ClearItem(4);
    EXPECT_EQ(m.GetLowMark(), 7u);
    m.ClearItem(7);
    EXPECT_EQ(m.GetPendingCount(), 0u);
    EXPECT_EQ(m.GetLowMark(), 10u);
    EXPECT_EQ(m.GetHighMark(), 10u);

    // Marking everything sets the high mark to the last item, 9, unlike single marks, which left
    // it at the count of 10.
    m.MarkAll();
    EXPECT_EQ(m.GetPendingCount(), 10u);
    EXPECT_EQ(m.GetHighMark(), 9u);
    // The arguments are a length and a first item. Three items from 8 would be 8, 9 and 10, but 10
    // is outside, so two are cleared and 0 to 7 remain.
    m.ClearRange(3, 8); // bounded by the count
    EXPECT_EQ(m.GetPendingCount(), 8u);
    EXPECT_EQ(m.GetHighMark(), 7u);
    // A length of 0 clears nothing, even though item 2 is pending.
    m.ClearRange(0, 2);
    EXPECT_EQ(m.GetPendingCount(), 8u);
    // Clears items 0 to 4, which leaves 5, 6 and 7 pending.
    m.ClearRange(5, 0);
    EXPECT_EQ(m.GetLowMark(), 5u);
    EXPECT_EQ(m.GetPendingCount(), 3u);
    m.ClearAll();
    EXPECT_EQ(m.GetPendingCount(), 0u);
    EXPECT_EQ(m.GetLowMark(), 10u);

    m.MarkFirst(3);
    EXPECT_EQ(PendingItems(m), (std::vector<uint32_t>{0, 1, 2}));
    // Asking for more than the manager holds marks all ten items and no more.
    m.MarkFirst(50);
    EXPECT_EQ(m.GetPendingCount(), 10u);
}

// With a count of 0 even item 0 is out of range. The chunk is 0 as well, so the counting run must
// end without relying on progress by chunks.
TEST(RequestMgrMarks, EmptyManagerTakesNoMark)
{
    CMDRNA_ItemRange m(0, 276, 0, 0, 0);
    m.MarkItem(0);
    m.MarkAll();
    m.MarkFirst(4);
    EXPECT_EQ(m.GetPendingCount(), 0u);
    EXPECT_EQ(m.MessagesStillNeeded(), 0);
    EXPECT_EQ(m.CountByDraining(), 0);
    CMsgDescriptor d;
    EXPECT_FALSE(m.GetNextRequest(d));
}

// Pins the descriptors of the manager classes that need no document. Items count from 0 but go out
// counted from 1, so item 5 is asked for as 6.
TEST_F(RequestMgrTest, DescriptorsByClass)
{
    constexpr int kSetupPageMap = 7, kPollDelay = 111;
    // The returned setup holds an initializer_list, which does not own its numbers. They live
    // until the end of the full expression, here the whole Run call, so a setup made this way must
    // not be stored for later use.
    const auto caps = [](std::initializer_list<int> bits) {
        return [bits](RequestContext&) { Caps(bits); };
    };
    // Four pages make page 3 the last valid one and page 4 the first that is never asked for. They
    // also give the 4 in the page 0 request, as the 16 keys do in the requests by page.
    Icom().pagesPerPort = 4;
    Icom().keysPerPage = 16;
    // In the first alpha row, the request starts at the lowest pending item, 5, and covers 24
    // items, so the mark on 9 goes with it. Item 30 lies past 28 and needs a second request, which
    // starts at 31 and is cut to the 10 items left of 40.
    Run({
        {"alpha: items 5 and 9 give one request of 24 that clears 5..28",
         Make<CMDRAlpha>(40u, 9, 0, 1, std::cref(Icom())), {5, 9, 30},
         {{9, 0, 0, 6, 24}, {9, 0, 0, 31, 10}}, {30}},
        {"alpha: the set travels with capability 53", Make<CMDRAlpha>(40u, 9, 1, 2, std::cref(Icom())), {0},
         {{9, 0, 1, 1, (2 << 12) | 24}}, {}, caps({53})},
        {"alpha: set 0 becomes the alpha size in use with capability 57",
         Make<CMDRAlpha>(40u, 9, 1, 0, std::cref(Icom())), {0}, {{9, 0, 1, 1, (3 << 12) | 24}}, {},
         [](RequestContext&) {
             // The size selector sits above the low 12 bits that hold the item count. Alpha size 8
             // gives selector 3 here, so the last parameter is 3 * 4096 + 24 = 12312. The
             // preference stays at 8 for the next row, which shows that capability 57 decides, not
             // the preference alone.
             Caps({53, 57});
             CurrentAlphaPreferences().PreferredAlphaSize = 8;
         }},
        {"alpha: set 0 stays 0 without capability 57", Make<CMDRAlpha>(40u, 9, 1, 0, std::cref(Icom())), {0},
         {{9, 0, 1, 1, 24}}, {}, caps({53})},
        {"alpha: no size without capability 53", Make<CMDRAlpha>(40u, 50, 1, 3, std::cref(Icom())), {0},
         {{50, 0, 1, 1, 24}}, {}, caps({57})},
        {"descriptions: 10 at a time, never a size", Make<CMDRAlpha>(40u, 78, 33, 0, std::cref(Icom())), {0},
         {{78, 0, 33, 1, 10}}, {}, caps({53, 57})},
        {"single item", Make<CMDRNA_SingleItem>(40u, 174), {7, 3}, {{174, 4, 1}, {174, 8, 1}}, {7}},
        {"all items", Make<CMDRNA_AllItems>(40u, 48), {7, 3}, {{48, 1, 40}}, {}},
        {"key assignments by page with capability 35", Make<CMDRNA_KeyAssn>(40u, 27, 3, std::cref(Icom())), {2},
         {{179, 3, 3, 0, 16}}, {}, caps({35})},
        {"key assignments: page 0 without capability 35 asks for four pages",
         Make<CMDRNA_KeyAssn>(40u, 27, 0, std::cref(Icom())), {2, 5}, {{27, 3, 0, 4}, {27, 6, 0, 4}}, {5}},
        {"key assignments: page 3 without capability 35 never asks",
         Make<CMDRNA_KeyAssn>(40u, 27, 3, std::cref(Icom())), {2, 5}, {}, {}},
        {"key assignments: a page beyond the intercom's never asks",
         Make<CMDRNA_KeyAssn>(40u, 27, 4, std::cref(Icom())), {2}, {}, {}, caps({35})},
        {"key labels with capability 77", Make<CMDRNA_KeyLabel>(40u, 242, 1, std::cref(Icom())), {2},
         {{242, 3, 1, 0, 16}}, {}, caps({77})},
        {"key labels without capability 77 never ask", Make<CMDRNA_KeyLabel>(40u, 242, 1, std::cref(Icom())), {2},
         {}, {}},
        {"keypanel: one pending port alone", Make<CMDRNA_KpReq>(200u, kSetupPageMap, 64u), {10},
         {{kSetupPageMap, 11, 1}}, {}},
        {"keypanel: several pending give a chunk", Make<CMDRNA_KpReq>(200u, kPollDelay, 64u), {3, 4, 70},
         {{kPollDelay, 4, 64}, {kPollDelay, 71, 1}}, {70}},
        {"keypanel: the chunk stops at the last port", Make<CMDRNA_KpReq>(70u, kSetupPageMap, 64u), {10, 69},
         {{kSetupPageMap, 11, 60}}, {}},
        {"crosspoints", Make<CMDRNA_XptReq>(40u, 29), {4}, {{29, 5, 1, 40}}, {}},
        {"one item with a fixed count", Make<CMDRNA_OneItem>(40u, 143, 136), {0}, {{143, 1, 1, 136}}, {}},
        {"item range", Make<CMDRNA_ItemRange>(40u, 192, 32u, 0, 0), {1, 33}, {{192, 2, 32}, {192, 34, 7}}, {33}},
        {"item range with its two parameters", Make<CMDRNA_ItemRange>(15u, 233, 10u, 1, 8), {0},
         {{233, 1, 10, 1, 8}}, {}},
        {"item range with chunk 0 still drains", Make<CMDRNA_ItemRange>(5u, 276, 0u, 0, 0), {1, 3},
         {{276, 2, 1}, {276, 4, 1}}, {3}},
        {"scroll flags", Make<CMDRNA_FUNCRESReq>(40u, 23, 2), {0, 35}, {{23, 2, 1, 32}, {23, 2, 36, 5}}, {35}},
        {"gains", Make<CMDRNA_VolReq>(40u, 94, 2, 96), {6}, {{94, 7, 2, 1, 96}}, {}},
        {"DMT-102 setup pages: the whole set once per pending panel", Make<CMDRNA_DMTSetupReq>(15u, 44, 1), {2, 5},
         {{44, 1, 15, 1}, {44, 1, 15, 1}}, {5}},
        {"never asked", Make<CMDRNA_Misc>(40u, 0), {1}, {}, {}},
        {"alpha counters", Make<CMDRNA_AlphaCounterReq>(21u, 2), {0, 4}, {{209, 2, 1, 21}}, {}},
        {"port status clear", MakeWithContext<CMDRNA_KpClrReq>(40u, 136, 3, 254), {1, 5},
         {{136, 3, (2 << 12) | 1, 40}}, {}, [](RequestContext& c) { c.statusMatrix = 2; }},
        {"port parameters: every port of the type in one request",
         MakeWithContext<CMDRNA_KpParamReq>(40u, 135, 1), {1, 5}, {{135, 1, 1, 40}}, {}},
        {"machine status", MakeWithContext<CMDRNA_MachStatReq>(40u, 35), {3}, {{35, 2, (1 << 12) | 1, 136}}, {},
         [](RequestContext& c) {
             // The matrix is packed above the low 12 bits of the first device number, so matrix 1
             // and device 1 give 4097. The mark on item 3 only triggers the request, which covers
             // the kind from its first device.
             c.statusDeviceKind = 2;
             c.statusMatrix = 1;
         }},
        {"machine status of the frames", MakeWithContext<CMDRNA_MachStatReq>(40u, 35), {3}, {{35, 0, 1, 3}}, {},
         [](RequestContext& c) {
             // For frames the first number stays a plain 1 although the matrix is 1, and the
             // length is the number of frames.
             Caps({0});
             Icom().numFrames = 3;
             c.statusDeviceKind = 0;
             c.statusMatrix = 1;
         }},
        {"machine status of the frames on a KLB system", MakeWithContext<CMDRNA_MachStatReq>(40u, 35), {3},
         {{35, 0, 1, 1}}, {},
         [](RequestContext& c) {
             // Capability 46 makes the length 1 although the description still says three frames.
             Caps({0, 46});
             Icom().numFrames = 3;
             c.statusDeviceKind = 0;
         }},
        {"communication status stops at the devices of the kind", MakeWithContext<CMDRNA_CommStatReq>(40u, 36),
         {0, 20}, {{36, 1, 1, 17}}, {20}, [](RequestContext& c) { c.statusDeviceKind = 1; }},
        {"communication status of frames", MakeWithContext<CMDRNA_CommStatReq>(40u, 36), {1}, {{36, 0, 2, 3}}, {},
         [](RequestContext& c) {
             // Item 1 is frame 2, and from there 3 of the 4 frames remain.
             Caps({70});
             Icom().numFrames = 4;
             c.statusDeviceKind = 0;
         }},
        {"communication error clear", MakeWithContext<CMDRNA_CommClrReq>(40u, 37), {9}, {{37, 2, 1, 136}}, {},
         [](RequestContext& c) { c.statusDeviceKind = 2; }},
        {"device memory", MakeWithContext<CMDRNA_DevMemReq>(1u, 39), {0}, {{39, 2, 3, 0x1000, 64}}, {},
         [](RequestContext& c) {
             c.statusDeviceKind = 2;
             c.memoryCard = 3;
             c.memoryAddress = 0x1000;
             c.memoryLength = 64;
         }},
        {"device memory of a DALVEX card is addressed in words", MakeWithContext<CMDRNA_DevMemReq>(1u, 39), {0},
         {{39, 1, 3, 0x400, 64}}, {},
         [](RequestContext& c) {
             // Words are four bytes here, so 0x1000 becomes 0x400, while the length of 64 is
             // passed on unchanged.
             Icom().isDalvex = 1;
             c.statusDeviceKind = 1;
             c.memoryCard = 3;
             c.memoryAddress = 0x1000;
             c.memoryLength = 64;
         }},
        {"live trims without a document", MakeWithContext<CMDRNA_RealTimeTrimReq>(40u, 72), {1}, {}, {}},
        {"live VOX without a document", MakeWithContext<CMDRNA_RealTimeVoxReq>(40u, 254), {1}, {}, {}},
        {"machine versions without a document", MakeWithContext<CMDRNA_MachVerReq>(40u, 38), {1}, {}, {}},
        {"bus expanders without a document", MakeWithContext<CMDRNA_KLReq>(17u, 196), {1}, {}, {}},
    });
}

// Covers the managers that read values or device presence from the document; without one, several
// of them drop their marks and ask nothing.
TEST_F(RequestMgrTest, DescriptorsFromTheDocument)
{
    // Has to come before Doc(), which builds the document from the description on its first call
    // and does not rebuild it afterwards.
    Icom().numCardSlots = 17;
    CMEROeditDoc& doc = Doc();
    doc.SetTrimIn(3, 200, 0, 0);
    doc.SetTrimOut(3, 180, 0, 0);
    // The document counts VOX settings from 1, so entry 2 belongs to item 1 in the live VOX row.
    // Its enabled flag, threshold and hold time travel as the last three parameters.
    CVoxSettings* vox = doc.m_voxSettings.Get(2);
    ASSERT_NE(vox, nullptr);
    vox->enabled = 1;
    vox->threshold = 150;
    vox->holdTime = 9;
    // Devices 2 and 4 are there.
    for (int entry : {2, 4}) {
        // Each status entry has a lock of its own, held only for the one write and released before
        // the next entry.
        std::lock_guard lock(doc.m_liveStatus[entry].lock);
        doc.m_liveStatus[entry].status = 0x80;
    }
    doc.m_cardTable[4].cardType = 5;

    Run({
        {"live trims", MakeWithContext<CMDRNA_RealTimeTrimReq>(40u, 72), {2}, {{72, 3, 200, 180}}, {}},
        {"live VOX", MakeWithContext<CMDRNA_RealTimeVoxReq>(40u, 254), {1}, {{254, 2, 1, 150, 9}}, {}},
        {"machine versions only of devices that are there", MakeWithContext<CMDRNA_MachVerReq>(40u, 38),
         {0, 1, 2, 3, 4}, {{38, 2, 2}, {38, 2, 4}}, {2, 3, 4},
         [](RequestContext& c) { c.statusDeviceKind = 2; }},
        {"machine versions of another matrix are all asked", MakeWithContext<CMDRNA_MachVerReq>(40u, 38), {0, 2},
         {{38, 2, (1 << 12) | 1}, {38, 2, (1 << 12) | 3}}, {2},
         [](RequestContext& c) {
             // The live status is not consulted for another matrix. Items 0 and 2 are both asked
             // for, as 4097 and 4099, although their entries were not set as present above.
             c.statusDeviceKind = 2;
             c.statusMatrix = 1;
         }},
        {"bus expanders only where there is one", MakeWithContext<CMDRNA_KLReq>(17u, 196), {0, 1, 2, 3},
         {{196, 2}, {196, 4}}, {2, 3}},
        {"device memory of a DALVEX LUMO card is addressed in bytes", MakeWithContext<CMDRNA_DevMemReq>(1u, 39),
         {0}, {{39, 1, 3, 0x1000, 64}}, {},
         [](RequestContext& c) {
             // The same card and address without a document give 0x400. With type 5 in entry 4 of
             // the card table the address stays 0x1000.
             Icom().isDalvex = 1;
             c.statusDeviceKind = 1;
             c.memoryCard = 3;
             c.memoryAddress = 0x1000;
             c.memoryLength = 64;
         }},
    });
}

// One request clears all pending ports, however far apart they are, and names them in its member
// set.
TEST_F(RequestMgrTest, PortStatusClearCarriesThePendingPorts)
{
    CMDRNA_KpClrReq m(40, 136, context, 1, 250);
    m.MarkItem(1);
    m.MarkItem(19);
    CMsgDescriptor d;
    ASSERT_TRUE(m.GetNextRequest(d));
    // Asserted rather than expected, because the following lines dereference the set.
    ASSERT_TRUE(d.memberSet);
    EXPECT_EQ(d.memberSet->GetSize(), 40);
    EXPECT_EQ(d.memberSet->GetCount(), 2);
    // The set is indexed by item from 0, unlike the parameters, which count from 1.
    EXPECT_TRUE(d.memberSet->GetAt(1));
    EXPECT_TRUE(d.memberSet->GetAt(19));
    EXPECT_EQ(m.GetPendingCount(), 0u);
}

// The control bank has a fixed request code for each slot that carries one, and searches from a
// cursor instead of from the lowest mark.
TEST_F(RequestMgrTest, ControlBankServesRoundRobin)
{
    CQueryRequestMgr bank;
    bank.MarkItem(12);
    bank.MarkItem(3);
    bank.MarkItem(28); // carries no request: dropped
    EXPECT_EQ(Drain(bank), (std::vector<Want>{{96}, {92}}));
    EXPECT_EQ(bank.GetPendingCount(), 0u);

    // The cursor's own slot comes last, so a busy slot cannot starve the others.
    bank.MarkItem(5);
    CMsgDescriptor d;
    ASSERT_TRUE(bank.GetNextRequest(d));
    EXPECT_EQ(bank.GetCursor(), 5u);
    // With the cursor at 5 the search goes on to the end, wraps round to slot 2 and reaches slot 5
    // last, so 91 comes before 1027 even though slot 5 was marked first.
    bank.MarkItem(5);
    bank.MarkItem(2);
    EXPECT_EQ(Drain(bank), (std::vector<Want>{{91}, {1027}}));
}

// Sets the ways of counting side by side. They differ in what they count and in whether the marks
// survive.
TEST_F(RequestMgrTest, CountingRuns)
{
    CMDRNA_KpReq kp(200, 7, 64);
    kp.MarkItem(3);
    kp.MarkItem(4);
    EXPECT_EQ(kp.CountBySnapshot(), 1);
    EXPECT_EQ(PendingItems(kp), (std::vector<uint32_t>{3, 4}));

    CMDRNA_KpReq poll(200, 111, 64);
    EXPECT_EQ(poll.MessagesStillNeeded(), 0);
    poll.MarkItem(10);
    // This is an estimate from the low mark to the last port, 190 / 64 rounded up. Serving the
    // single mark would take only one message, since a lone pending port is asked for by itself.
    EXPECT_EQ(poll.MessagesStillNeeded(), 3) << "190 ports from item 10 in chunks of 64";

    CMDRNA_ItemRange range(100, 192, 32, 0, 0);
    // Needs no marks beforehand, as it counts a full read: 100 items in chunks of 32 take 4
    // messages. It leaves all items marked, so earlier marks are not kept apart.
    EXPECT_EQ(range.CountByDraining(), 4);
    EXPECT_EQ(range.GetPendingCount(), 100u) << "a full count leaves every item pending";

    // The alpha manager's estimate is a full read of the kind.
    CMDRAlpha alpha(50, 9, 0, 1, Icom());
    // Fifty items at 24 to a request take 24, 24 and 2. The call also marks all fifty, as the next
    // check shows.
    EXPECT_EQ(alpha.MessagesStillNeeded(), 3);
    EXPECT_EQ(alpha.GetPendingCount(), 50u);

    CMDRNA_AllItems all(40, 48);
    EXPECT_EQ(all.MessagesStillNeeded(), 0) << "nothing pending needs no message";
    all.MarkItem(3);
    EXPECT_EQ(all.MessagesStillNeeded(), 1);
}

// Counting holds the manager's lock for its whole run, so that a mark made
// on another thread meanwhile is not lost when the snapshot is put back.
TEST_F(RequestMgrTest, MarksDuringCountingAreKept)
{
    CMDRNA_KpReq m(4000, 7, 64);
    std::atomic<bool> marking{true};
    std::thread counter([&] {
        // Counts without a pause so that marks are likely to arrive between taking the snapshot
        // and restoring it.
        while (marking.load())
            m.CountBySnapshot();
    });
    for (uint32_t i = 0; i < 4000; i += 2)
        m.MarkItem(i);
    // Must be cleared before the join, since the counting thread stops on nothing else.
    marking = false;
    counter.join();
    // Each even item was marked once and nothing was served for good, so one lost mark would
    // already make this fewer than 2000.
    EXPECT_EQ(m.GetPendingCount(), 2000u);
    EXPECT_TRUE(m.IsPending(3998));
}

// ----------------------------------------------------------------- the table

class RequestTableTest : public RequestFixture {
protected:
    std::mutex stateLock; // stands in for the link driver's state lock
    // The context belongs to the base class, so it is constructed before the table and destroyed
    // after it.
    CRequestMgrTable table{context};

    // True only when managers were really built; an unchanged description gives false.
    bool Build() { return table.CreateRequestManagers(stateLock); }
    CRequestMgr& At(int slot)
    {
        // The expectation does not stop the test, so a missing manager is replaced by an empty one
        // that takes no marks. The rest of the test then runs on instead of dereferencing null.
        CRequestMgr* m = table.GetManager(slot);
        EXPECT_NE(m, nullptr) << "slot " << slot;
        static CMDRNA_Misc none(0, 0);
        return m ? *m : none;
    }
    // The cast is to a reference, so a manager of another class throws std::bad_cast and fails the
    // test instead of giving a wrong code.
    int CodeOf(int slot) { return dynamic_cast<CMERODataRequest&>(At(slot)).GetCode(); }
};

// Checks presence in both directions: listed slots have no manager and all other slots have one.
// Empty slots still need a gate, so the gate checks run for them too.
TEST_F(RequestTableTest, BuildsEverySlotButTheEmptyOnes)
{
    ASSERT_TRUE(Build());
    EXPECT_TRUE(table.AreManagersBuilt());
    const std::vector<int> empty = {5,   9,   48,  70,  74,  81,  85,  92,  96,  101, 105, 111, 115, 120, 124, 144,
                                    148, 192, 196, 127, 128, 129, 130, 131, 132, 133, 134, 200, 201, 202, 203, 204,
                                    205, 206, 207, 164, 208, 135, 136, 137, 138, 139, 140, 176, 180, 199, 262};
    // Guards the list itself, because a number dropped from it would otherwise show up only as a
    // puzzling failure for one slot.
    ASSERT_EQ(empty.size(), 47u);
    for (int slot = 0; slot < kManagerSlots; ++slot) {
        SCOPED_TRACE(slot);
        const bool isEmpty = std::find(empty.begin(), empty.end(), slot) != empty.end();
        EXPECT_EQ(table.GetManager(slot) == nullptr, isEmpty);
        EXPECT_NE(SlotGate(slot, false), -1);
        EXPECT_NE(SlotGate(slot, true), -1);
    }
    EXPECT_EQ(table.GetManager(-1), nullptr);
    EXPECT_EQ(table.GetManager(kManagerSlots), nullptr);

    EXPECT_EQ(At(63).GetCount(), uint32_t(Icom().numPorts) + 1) << "programmed listen sources: one more than ports";
    EXPECT_EQ(At(259).GetCount(), uint32_t(Icom().maxMatrices) + 1);
    EXPECT_NE(dynamic_cast<CMDRNA_KpParamReq*>(&At(249)), nullptr);
    EXPECT_NE(dynamic_cast<CMDRNA_KpClrReq*>(&At(256)), nullptr);
    EXPECT_EQ(dynamic_cast<CMDRNA_KpClrReq&>(At(253)).GetClearType(), 2);
}

TEST_F(RequestTableTest, ExtendedResourceCodesFollowCapability26)
{
    struct Row { int slot, base, extended; };
    // The distance between the codes is not constant: 17 becomes 143, which is 126 more, but 57
    // becomes 147, which is 90 more. Each pair is therefore spelled out.
    const Row rows[] = {{75, 17, 143},  {86, 13, 139},  {106, 19, 145}, {107, 57, 147}, {116, 11, 137},
                        {125, 15, 141}, {126, 59, 149}, {150, 65, 151}, {151, 74, 153}, {152, 76, 155},
                        {153, 89, 163}, {233, 113, 165}};
    ASSERT_TRUE(Build());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(CodeOf(r.slot), r.base);
    }
    Caps({26});
    ASSERT_TRUE(Build()) << "a new capability is a new description";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(CodeOf(r.slot), r.extended);
    }
}

TEST_F(RequestTableTest, FirstAlphaSetFollowsCapability57)
{
    // Reads the selector the table gave an alpha manager; it is looked up afresh each time because
    // a rebuild replaces the managers.
    const auto set = [this](int slot) { return dynamic_cast<CMDRAlpha&>(At(slot)).GetSizeSelector(); };
    ASSERT_TRUE(Build());
    EXPECT_EQ(set(6), 0);
    EXPECT_EQ(set(7), 2);
    EXPECT_EQ(set(8), 3);
    EXPECT_EQ(set(10), 1) << "lookup alphas always ask for set 1";
    EXPECT_EQ(set(45), 1);
    EXPECT_EQ(set(157), 0);
    // The capability is read when the managers are built, so the selectors change only with the
    // Build that follows.
    Caps({57});
    ASSERT_TRUE(Build());
    EXPECT_EQ(set(6), 1);
    EXPECT_EQ(set(189), 1);
    EXPECT_EQ(dynamic_cast<CMDRAlpha&>(At(169)).GetItemKind(), 55);
    EXPECT_EQ(At(169).GetCount(), Icom().numPanels);
}

// Counts of 0 in the description must give managers that exist but are inert, so that callers can
// mark, count and serve them without a special case.
TEST_F(RequestTableTest, NoPanelsAndNoUnitsGiveEmptyManagers)
{
    Icom().numPanels = 0;
    Icom().numPXB16Units = 0;
    ASSERT_TRUE(Build());
    for (int slot : {181, 182, 187, 212, 214, 216, 218, 220, 224, 226, 228}) {
        SCOPED_TRACE(slot);
        CRequestMgr& m = At(slot);
        EXPECT_EQ(m.GetCount(), 0u);
        m.MarkItem(0);
        m.MarkAll();
        EXPECT_EQ(m.GetPendingCount(), 0u);
        EXPECT_EQ(m.MessagesStillNeeded(), 0);
        EXPECT_EQ(m.CountByDraining(), 0);
        EXPECT_EQ(m.CountBySnapshot(), 0);
        CMsgDescriptor d;
        EXPECT_FALSE(m.GetNextRequest(d));
    }
}

TEST_F(RequestTableTest, RebuildOnlyForADifferentDescription)
{
    ASSERT_TRUE(Build());
    // Kept to show that an unchanged description leaves the very same objects in place. After the
    // real rebuild below, managers are fetched from the table again, as this pointer is no longer
    // valid.
    CRequestMgr* before = table.GetManager(0);
    before->MarkItem(5);
    table.GetManager(230)->MarkItem(1);

    EXPECT_FALSE(Build()) << "unchanged description: nothing to do";
    EXPECT_EQ(table.GetManager(0), before);
    EXPECT_TRUE(table.GetManager(0)->IsPending(5));
    EXPECT_TRUE(table.GetManager(230)->IsPending(1));

    // One changed field is enough to make the description different, and slot 75 takes its count
    // from it.
    Icom().numPartyLines = 12;
    EXPECT_TRUE(Build());
    EXPECT_EQ(table.GetManager(75)->GetCount(), 12u);
    EXPECT_FALSE(table.GetManager(0)->IsPending(5)) << "a rebuild drops every mark";
    EXPECT_EQ(table.GetLiveDescription().numPartyLines, 12);

    table.DeleteRequestManagers();
    EXPECT_FALSE(table.AreManagersBuilt());
    EXPECT_EQ(table.GetManager(0), nullptr);
}

// The test itself plays the worker by holding the document rebuild lock shared, while a second
// thread tries to rebuild the table.
TEST_F(RequestTableTest, RebuildWaitsForTheWorkerToFinishBuilding)
{
    std::atomic<bool> done{false};
    // Declared outside the block so that it can be joined after the shared lock is released.
    // Joining inside would deadlock, as the rebuild waits for that lock.
    std::thread window;
    {
        std::shared_lock worker(DocumentRebuildLock());
        window = std::thread([&] {
            Build();
            done = true;
        });
        // Gives a rebuild that ignores the lock time to finish and be noticed. If the thread
        // starts late, the check still passes, so a slow machine cannot cause a false failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(done.load()) << "the rebuild must not replace managers the worker is using";
    }
    window.join();
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(table.AreManagersBuilt());
}

TEST_F(RequestTableTest, GatesAndOrders)
{
    struct Row { int slot, gate, virnGate; };
    // The last column is the gate for a VIRN system. Most slots keep their gate; slot 45 goes from
    // 101 to 47 and slot 193 from 22 to 47.
    const Row rows[] = {{0, 101, 101},  {2, 31, 31},    {6, 101, 101},  {7, 57, 57},   {9, 61, 61},
                        {10, 33, 33},   {12, 35, 35},   {45, 101, 47},  {46, 53, 47},  {157, 13, 13},
                        {160, 75, 75},  {93, 75, 75},   {145, 73, 73},  {193, 22, 47}, {168, 90, 90},
                        {169, 89, 89},  {200, 45, 45},  {204, 45, 47},  {208, 45, 45}, {140, 51, 51},
                        {174, 75, 75},  {176, 101, 101}, {228, 99, 99}, {256, 80, 80}, {262, 61, 61}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(SlotGate(r.slot, false), r.gate);
        EXPECT_EQ(SlotGate(r.slot, true), r.virnGate);
    }
    std::vector<int> seen(kManagerSlots, 0);
    for (int slot : PriorityList())
        ++seen[size_t(slot)];
    for (int slot : BackgroundList())
        ++seen[size_t(slot)];
    EXPECT_EQ(PriorityList().size(), 158u);
    EXPECT_EQ(BackgroundList().size(), 108u);
    // The sizes alone would miss a slot listed twice in place of another. Here such a mistake
    // turns one tally into 2 and another into 0, so the number of ones falls short by two.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kManagerSlots) << "every slot in exactly one list";
    EXPECT_EQ(PriorityList()[0], 230);
}

// For every manager the table builds: a counting run answers exactly what
// serving then hands out, every descriptor is one the builder makes, and
// its code is a request of the message catalogue (or one of the three
// writes that managers drive).
TEST_F(RequestTableTest, CountingAndServingAgreeAndEveryRequestBuilds)
{
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended resource codes" : "base codes");
        // Set both ways explicitly, which also makes the description differ on the second pass, so
        // that Build returns true again.
        Icom().SetCapability(26, extended);
        // Without these capabilities, managers such as the key labels would drop their marks and
        // leave nothing to check.
        Caps({35, 53, 57, 77});
        Icom().numCardSlots = 17;
        CMEROeditDoc& doc = Doc();
        // Only every third device is present, so managers that look at presence have both items to
        // ask for and items to drop.
        for (int entry = 0; entry < doc.m_liveStatusCount; entry += 3)
            doc.m_liveStatus[entry].status = 0x80;
        context.statusDeviceKind = 2;
        ASSERT_TRUE(Build());
        for (int slot = 0; slot < kManagerSlots; ++slot) {
            CRequestMgr* m = table.GetManager(slot);
            if (!m || slot == 265) // the LUMO write builds only with card changes (see the builder tests)
                continue;
            SCOPED_TRACE(slot);
            // The uneven step marks 0, 1, 3, 7, 8, 10, 14 and so on, which mixes neighbours that
            // share a chunk with gaps between them.
            for (uint32_t i = 0; i < m->GetCount(); i += 1 + i % 7)
                m->MarkItem(i);
            const uint32_t pending = m->GetPendingCount();
            const int counted = m->CountBySnapshot();
            EXPECT_EQ(m->GetPendingCount(), pending);
            int served = 0;
            CMsgDescriptor d;
            // The bound lets a manager that never drains fail instead of hanging the test.
            while (served < 5000 && m->GetNextRequest(d)) {
                ++served;
                const int code = d.code;
                const MsgCatalogueEntry* entry = FindMessageCode(code);
                // Asserted because the entry is dereferenced next; a code missing from the
                // catalogue ends the whole test.
                ASSERT_NE(entry, nullptr) << code;
                EXPECT_TRUE(entry->direction == MsgDirection::Request ||
                            (entry->direction == MsgDirection::Write && (code == 72 || code == 254)))
                    << code;
                CMEROMsg msg;
                // The descriptor alone is not enough, as the builder also takes the context with
                // its document and device kind.
                EXPECT_TRUE(BuildRequestMessage(d, msg, context)) << code;
                d.Reset();
            }
            EXPECT_EQ(served, counted);
        }
    }
}

} // namespace
