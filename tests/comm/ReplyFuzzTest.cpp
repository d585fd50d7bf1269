// Random replies of random lengths for every code the handler table holds,
// against a small and a large intercom. Nothing may crash, and no handler
// may read the request or reply bytes beyond their length: under the address
// sanitizer the unused rest of both data areas is poisoned while a pair is
// dispatched, so such a read stops the test. In every build each reply must
// leave the document whole: the description's counts within their bounds,
// every array of the size the description gives, and no pending change (a
// reply never marks one).

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "../support/TempDir.h"
#include "ReplyFakes.h"
#include "comm/IntercomLog.h"
#include "comm/ReplyFamilies.h"
#include "devices/SNMPSettings.h"
#include "prefs/AuthTable.h"
#include "icom/LoginCredentials.h"
#include "prefs/MEROeditRestrictions.h"
#include "prefs/OnlineUserList.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FUZZ_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define FUZZ_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define FUZZ_POISON(address, size) ((void)(address), (void)(size))
#define FUZZ_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr uint32_t kSeed = 0x5EED1DEA;
constexpr int kDispatchesPerIntercom = 3000;

// Shapes of the description the document is sized from.
void SmallIntercom(CIntercom& icom)
{
    icom.numPorts = icom.numPortsCopy1 = icom.numPortsCopy2 = icom.numPortsCopy3 = 8;
    icom.numPartyLines = 2;
    icom.numIFBs = 2;
    icom.numSpecialLists = 2;
    icom.numGPIOutputs = 2;
    icom.numGPIInputs = 2;
    icom.numISOs = 2;
    icom.numUPLResources = 2;
    icom.numUPLStatements = 4;
    icom.numGroups = 2;
    icom.numIFBSpecialLists = 2;
    icom.numDims = 2;
    icom.numCardSlots = 4;
    icom.numPanels = 1;
    icom.numPXB16Units = 1;
    icom.maxMatrices = 1;
    icom.pagesPerPort = 1;
    icom.keysPerPage = 4;
}

void LargeIntercom(CIntercom& icom)
{
    icom.isMero = 1;
    icom.numFrames = kMaxFrames;
    icom.numCardSlots = kMaxSlots;
    icom.numPorts = icom.numPortsCopy1 = icom.numPortsCopy2 = icom.numPortsCopy3 = kMaxPorts;
    icom.numPartyLines = 255;
    icom.numIFBs = 255;
    icom.numSpecialLists = 255;
    icom.numGPIOutputs = 255;
    icom.numGPIInputs = 255;
    icom.numISOs = 255;
    icom.numGroups = 255;
    icom.numIFBSpecialLists = 255;
    icom.numDims = 255;
    icom.numUPLStatements = 1024;
    icom.numPanels = 64;
    icom.pagesPerPort = 8;
    icom.keysPerPage = 32;
    icom.talkLevels = 4;
    icom.portsWithKeyLabels = kMaxPorts;
    icom.RecalcSlotLayout();
    // Every optional feature, 16-bit item numbers among them.
    icom.capabilities.SetAll(true);
}

struct ReplyFuzzTest : ::testing::TestWithParam<int> {
    ReplyFuzzTest()
    {
        CIntercom::Current() = CIntercom();
        if (GetParam() == 0)
            SmallIntercom(CIntercom::Current());
        else
            LargeIntercom(CIntercom::Current());
        doc.CreateDocumentData(0);
        InstallAllReplyHandlers(table);
        context = ReplyContext{&doc, &CIntercom::Current(), &link, &frame, &table};
        ResetHelloSequence();
        SetIntercomLogWriter(&log);
        SetIntercomLogPreference([] { return true; });
    }
    ~ReplyFuzzTest() override
    {
        SetIntercomLogWriter(nullptr);
        SetIntercomLogPreference(nullptr);
        ForgetReplyGlobals();
        ProgramReplyFlags().extendedHello = false;
        ResetHelloSequence();
        CIntercom::Current() = CIntercom();
    }

    // Short payloads most of the time, where the size checks are; now and
    // then one of the sizes replies are checked against, or one up to the
    // whole data area.
    uint32_t RandomLength(std::mt19937& random)
    {
        static constexpr uint32_t kBoundaries[] = {0, 1, 2, 3, 4, 5, 8, 43, 55, 73, 107, 1006, 1999, 2000};
        if (random() % 5 == 0)
            return kBoundaries[random() % std::size(kBoundaries)];
        const uint32_t pick = random() % 10;
        const uint32_t limit = pick < 6 ? 64 : pick < 9 ? 400 : uint32_t(kMaxMessageData);
        return random() % (limit + 1);
    }

    // Uniform bytes, or small numbers (short item ranges whose replies are
    // more often of the size they call for), or zeros and all-ones.
    static void Fill(CMEROMsg& msg, std::mt19937& random)
    {
        const uint32_t mode = random() % 3;
        for (uint32_t i = 0; i < msg.length; ++i) {
            const uint32_t r = random();
            msg.data[i] = mode == 0 ? uint8_t(r) : mode == 1 ? uint8_t(r % 8) : (r % 4 == 0 ? 0xFF : 0);
        }
    }

    // Dispatches with the bytes after each length poisoned.
    void Dispatch(CMERODualMsg& pair)
    {
        auto poison = [](CMEROMsg& msg) {
            FUZZ_POISON(msg.data.data() + msg.length, msg.data.size() - msg.length);
        };
        poison(pair.request);
        poison(pair.reply);
        pair.Dispatch(context);
        FUZZ_UNPOISON(pair.request.data.data(), pair.request.data.size());
        FUZZ_UNPOISON(pair.reply.data.data(), pair.reply.data.size());
    }

    // The array sizes a document of the current description has.
    static std::vector<int> ArraySizes(const CMEROeditDoc& d)
    {
        std::vector<int> sizes;
        for (const CItemArray* array : std::initializer_list<const CItemArray*>{&d.m_ports, &d.m_partyLines, &d.m_specialLists, &d.m_ifbs, &d.m_isos,
              &d.m_gpiInputs, &d.m_dimTables, &d.m_gpiOutputs, &d.m_groups, &d.m_xptGains, &d.m_trims,
              &d.m_portAlphas0, &d.m_dmt102s, &d.m_rws32s, &d.m_mfl32s, &d.m_pxb16s, &d.m_uplStatements})
            sizes.push_back(array->GetSize());
        sizes.push_back(int(d.m_cardTable.size()));
        return sizes;
    }

    // The document is what the description says it is, and holds no edit.
    void ExpectDocumentWhole(std::vector<int>& sizes)
    {
        const CIntercom& icom = CIntercom::Current();
        EXPECT_TRUE(icom.numPorts >= 0 && icom.numPorts <= kMaxPorts) << icom.numPorts;
        EXPECT_TRUE(icom.numFrames >= 0 && icom.numFrames <= kMaxFrames) << icom.numFrames;
        EXPECT_TRUE(icom.numCardSlots >= 0 && icom.numCardSlots <= kMaxSlots) << icom.numCardSlots;
        const std::vector<int> now = ArraySizes(doc);
        if (now != sizes) {
            // Only a reply that changed the description may resize the
            // document, and only to what the new description gives.
            CMEROeditDoc fresh;
            fresh.CreateDocumentData(0);
            EXPECT_EQ(now, ArraySizes(fresh));
            sizes = now;
        }
        EXPECT_FALSE(doc.HasPendingChanges());
    }

    void ForgetRecords()
    {
        link.queued.clear();
        link.items.clear();
        link.upTo.clear();
        link.reread.clear();
        link.pending.clear();
        link.loginQueued = false;
        frame.status.clear();
        frame.window.Clear();
        frame.refreshedPorts.clear();
    }

    TempDir logDir;
    CIntercomLog log{logDir.Path()};
    CMEROeditDoc doc;
    FakeReplyLink link;
    FakeReplyFrame frame;
    ReplyHandlerTable table;
    ReplyContext context;
};

TEST_P(ReplyFuzzTest, RandomRepliesOfEveryRegisteredCode)
{
    std::vector<int> codes;
    for (int code = 0; code <= ReplyHandlerTable::kMaxCode; ++code)
        if (table.Find(code))
            codes.push_back(code);
    ASSERT_FALSE(codes.empty());

    std::mt19937 random(kSeed + uint32_t(GetParam()));
    auto pair = std::make_unique<CMERODualMsg>();
    std::vector<int> sizes = ArraySizes(doc);
    ASSERT_FALSE(doc.HasPendingChanges());
    int dispatched = 0;
    while (dispatched < kDispatchesPerIntercom) {
        std::shuffle(codes.begin(), codes.end(), random);
        for (const int code : codes) {
            *pair = CMERODualMsg();
            pair->request.code = pair->reply.code = code;
            pair->request.length = RandomLength(random);
            pair->reply.length = RandomLength(random);
            Fill(pair->request, random);
            Fill(pair->reply, random);
            // Now and then a refused reply, a login demand or FILE mode.
            pair->reply.nak = random() % 16 == 0;
            pair->reply.auth = random() % 64 == 0;
            frame.appMode = random() % 8 == 0 ? kAppModeFile : kAppModeOnline;
            frame.synchronised = random() % 2 == 0;
            SCOPED_TRACE(testing::Message() << "code " << code << " request " << pair->request.length << " reply "
                                            << pair->reply.length);
            Dispatch(*pair);
            ExpectDocumentWhole(sizes);
            if (HasFailure())
                return;
            ForgetRecords();
            ++dispatched;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Intercoms, ReplyFuzzTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Small" : "Large"; });

} // namespace
