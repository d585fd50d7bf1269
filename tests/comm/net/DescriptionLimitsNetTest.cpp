// Hellos and system configuration replies at and just beyond each limit of
// the description, over UDP on 127.0.0.1 against the emulator: a figure at
// its limit is taken and the document rebuilt for it; one beyond is refused
// with the no-usable-layout reason before anything is built, and the
// description and document in use stay as they were.

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "OnlineRig.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/IntercomLimits.h"
#include "icom/SysConfig.h"

namespace {

// Both reply forms, 40 and 228, fill this one slot, so a test looks in the same place whichever
// code was used.
constexpr int kSlotSystemConfig = 1;
constexpr int kCodeSystemConfig = 40;
constexpr int kCodeSystemConfigExt = 228;
// With it the intercom is asked for the extended form.
constexpr int kCapKeyLabels = 77;

using Change = std::function<void(EmuHelloConfig&)>;

// One figure tried twice: atLimit must be accepted and beyond refused. Each change starts from a
// fresh default hello, so cases do not affect one another, and expected is what held must return
// after the first.
struct LimitCase {
    const char* name;
    Change atLimit;
    Change beyond;
    // The figure as the program holds it once the hello at the limit is in.
    std::function<uint32_t(const CIntercom&)> held;
    uint32_t expected;
};

// Some cases move a second figure along to keep the layout consistent. Frames take 17 card slots
// each, 8 x 17 = 136 and 9 x 17 = 153, while the card slot case keeps 8 frames and tries 137. A
// new case needs its companion figures chosen the same way, or the hello at the limit may be
// refused for another reason.
std::vector<LimitCase> HelloCases()
{
    using namespace IcomLimits;
    // Keys per page at the limit with pages, panels and levels that keep a
    // keypanel record within one block record.
    const auto wideKeys = [](EmuHelloConfig& h) {
        h.keysPerPage = 255;
        h.pagesPerPort = 20;
        h.talkLevels = 1;
        h.listenLevels = 1;
    };
    // The pair of 65535 is a case of size, not of a neighbouring value: the product,
    // 4,294,836,225, is beyond a signed 32-bit integer. Its accepted partner is an ordinary layout
    // of 16 pages with 64 keys.
    return {
        {"frames", [](EmuHelloConfig& h) { h.numFrames = 8; h.numCardSlots = 136; h.framePorts = {136}; },
         [](EmuHelloConfig& h) { h.numFrames = 9; h.numCardSlots = 153; h.framePorts = {136}; },
         [](const CIntercom& i) { return uint32_t(i.numFrames); }, 8},
        {"card slots", [](EmuHelloConfig& h) { h.numFrames = 8; h.numCardSlots = 136; },
         [](EmuHelloConfig& h) { h.numFrames = 8; h.numCardSlots = 137; },
         [](const CIntercom& i) { return uint32_t(i.numCardSlots); }, 136},
        {"talk levels", [](EmuHelloConfig& h) { h.talkLevels = 255; h.pagesPerPort = 1; },
         [](EmuHelloConfig& h) { h.talkLevels = 256; h.pagesPerPort = 1; },
         [](const CIntercom& i) { return uint32_t(i.talkLevels); }, 255},
        {"listen levels", [](EmuHelloConfig& h) { h.listenLevels = 255; h.pagesPerPort = 1; },
         [](EmuHelloConfig& h) { h.listenLevels = 256; h.pagesPerPort = 1; },
         [](const CIntercom& i) { return uint32_t(i.listenLevels); }, 255},
        {"panels per port", [](EmuHelloConfig& h) { h.panelsPerPort = 255; },
         [](EmuHelloConfig& h) { h.panelsPerPort = 256; },
         [](const CIntercom& i) { return uint32_t(i.panelsPerPort); }, 255},
        {"ports", [](EmuHelloConfig& h) { h.numPorts = 1024; h.framePorts = {1024}; },
         [](EmuHelloConfig& h) { h.numPorts = 1025; h.framePorts = {1024}; },
         [](const CIntercom& i) { return uint32_t(i.numPorts); }, 1024},
        {"panels", [](EmuHelloConfig& h) { h.numPanels = uint16_t(kMaxPanels); },
         [](EmuHelloConfig& h) { h.numPanels = uint16_t(kMaxPanels + 1); },
         [](const CIntercom& i) { return uint32_t(i.numPanels); }, kMaxPanels},
        {"keys per page", wideKeys,
         [&](EmuHelloConfig& h) { wideKeys(h); h.keysPerPage = 256; },
         [](const CIntercom& i) { return uint32_t(i.keysPerPage); }, 255},
        {"pages and keys of 65535", [](EmuHelloConfig& h) { h.pagesPerPort = 16; h.keysPerPage = 64; },
         [](EmuHelloConfig& h) { h.pagesPerPort = 65535; h.keysPerPage = 65535; },
         [](const CIntercom& i) { return uint32_t(i.pagesPerPort); }, 16},
        {"party lines", [](EmuHelloConfig& h) { h.numPartyLines = uint16_t(kMaxItems); },
         [](EmuHelloConfig& h) { h.numPartyLines = uint16_t(kMaxItems + 1); },
         [](const CIntercom& i) { return uint32_t(i.numPartyLines); }, kMaxItems},
        {"GPI inputs", [](EmuHelloConfig& h) { h.numGPIInputs = uint16_t(kMaxItems); },
         [](EmuHelloConfig& h) { h.numGPIInputs = uint16_t(kMaxItems + 1); },
         [](const CIntercom& i) { return uint32_t(i.numGPIInputs); }, kMaxItems},
        {"UPL statements", [](EmuHelloConfig& h) { h.numUPLStatements = uint16_t(kMaxItems); },
         [](EmuHelloConfig& h) { h.numUPLStatements = 65535; },
         [](const CIntercom& i) { return uint32_t(i.numUPLStatements); }, kMaxItems},
        {"functions per special list", [](EmuHelloConfig& h) { h.numSLFunctions = uint16_t(kMaxSLFunctions); },
         [](EmuHelloConfig& h) { h.numSLFunctions = uint16_t(kMaxSLFunctions + 1); },
         [](const CIntercom& i) { return uint32_t(i.numSLFunctions); }, kMaxSLFunctions},
        {"trunked matrices", [](EmuHelloConfig& h) { h.maxMatrices = uint16_t(kMaxMatrices); },
         [](EmuHelloConfig& h) { h.maxMatrices = uint16_t(kMaxMatrices + 1); },
         [](const CIntercom& i) { return uint32_t(i.maxMatrices); }, kMaxMatrices},
        {"key labels per port", [](EmuHelloConfig& h) { h.keyLabelsPerPort = uint16_t(kMaxKeyLabels); },
         [](EmuHelloConfig& h) { h.keyLabelsPerPort = uint16_t(kMaxKeyLabels + 1); },
         [](const CIntercom& i) { return uint32_t(i.keyLabelsPerPort); }, kMaxKeyLabels},
    };
}

// A versioned hello (the link switches to it) of the default intercom with
// one change.
EmuHelloConfig VersionedHello(const Change& change)
{
    EmuHelloConfig h;
    // The flag is set before the change is applied, so a case could still override it.
    h.statusFlags = kEmuHelloExtended;
    change(h);
    return h;
}

} // namespace

TEST(DescriptionLimits, HellosAtAndBeyondEachLimit)
{
    for (const LimitCase& c : HelloCases()) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("at the limit: taken");
            // The braces end this rig before the next one is built. Both work on the one
            // description behind CIntercom::Current(), so they must not overlap.
            OnlineRig rig(true, VersionedHello(c.atLimit));
            ASSERT_TRUE(rig.ConnectAndSettle());
            EXPECT_FALSE(rig.frame.refused);
            EXPECT_EQ(c.held(CIntercom::Current()), c.expected);
            // The port table has one entry more than there are ports: 1024 ports need 1025. This
            // shows that the document was rebuilt for the new description.
            EXPECT_EQ(rig.doc.m_ports.GetSize(), CIntercom::Current().numPorts + 1);
        }
        {
            SCOPED_TRACE("beyond: refused, nothing changed");
            OnlineRig rig(true, VersionedHello(c.beyond));
            // A copy, not a reference, taken before the connection opens; a reference would follow
            // any change and the comparison below could not fail.
            const CIntercom before = CIntercom::Current();
            const int portsBefore = rig.doc.m_ports.GetSize();
            // Open() is used in place of ConnectAndSettle() because a refused hello does not lead
            // to a synchronised state; the refusal itself is the event to wait for.
            ASSERT_TRUE(rig.Open());
            ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.frame.refused; }));
            EXPECT_EQ(rig.frame.refusalCode, kHelloBadLayout);
            EXPECT_FALSE(rig.frame.synchronised);
            // The refusal must come before the description is replaced, and the port count below
            // shows the same for the document.
            EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), before));
            EXPECT_EQ(rig.doc.m_ports.GetSize(), portsBefore);
        }
    }
}

TEST(DescriptionLimits, SystemConfigurationRepliesAtAndBeyondEachLimit)
{
    struct Case {
        const char* name;
        std::function<void(SystemConfiguration&)> change;
        // Taken means that the record lands in the slot. The description in use stays the same in
        // both outcomes, as the last check of the loop shows: a reply of 1024 ports is held but
        // not applied.
        bool taken;
    };
    const Case cases[] = {
        {"defaults", [](SystemConfiguration&) {}, true},
        {"8 frames", [](SystemConfiguration& s) { s.numFrames = 8; }, true},
        {"9 frames", [](SystemConfiguration& s) { s.numFrames = 9; }, false},
        {"1024 ports", [](SystemConfiguration& s) { s.numPorts = 1024; }, true},
        {"1025 ports", [](SystemConfiguration& s) { s.numPorts = 1025; }, false},
        {"255 panels per port", [](SystemConfiguration& s) { s.panelsPerPort = 255; }, true},
        {"256 panels per port", [](SystemConfiguration& s) { s.panelsPerPort = 256; }, false},
        {"pages and keys of 65535", [](SystemConfiguration& s) { s.pagesPerPort = s.keysPerPage = 65535; }, false},
        {"4096 IFBs", [](SystemConfiguration& s) { s.numIFBs = uint16_t(IcomLimits::kMaxItems); }, true},
        {"4097 IFBs", [](SystemConfiguration& s) { s.numIFBs = uint16_t(IcomLimits::kMaxItems + 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineRig rig(true, EmuHelloConfig{});
        ASSERT_TRUE(rig.ConnectAndSettle());
        const CIntercom before = CIntercom::Current();
        SystemConfiguration reply;
        c.change(reply);
        // Encode() writes into a buffer that already has its size, so the vector is made at the
        // length of the basic form first.
        std::vector<uint8_t> wire(SystemConfiguration::kBasicSize);
        ASSERT_TRUE(reply.Encode(wire));
        // The reply is put in place before the request is made, as the emulator may answer as soon
        // as it is pumped.
        rig.emu.SetReply(kCodeSystemConfig, wire);
        rig.driver.SetControlRequest(kSlotSystemConfig, 0, true);
        // This shows that the request arrived, not that its answer was handled, so both branches
        // pump again for their own outcome. The count of exactly 1 also relies on connecting not
        // having asked with this code.
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.emu.ReceivedFrames(kCodeSystemConfig).size() == 1; }));
        if (c.taken) {
            ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.driver.IsAnswered(kSlotSystemConfig); }));
            const std::any data = rig.driver.GetQueryData(kSlotSystemConfig);
            // The pointer leads into the local std::any, so data has to stay alive while held is
            // used. A slot with another type gives null, which the assertion catches.
            const auto* held = std::any_cast<SystemConfiguration>(&data);
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(held->numPorts, reply.numPorts);
            EXPECT_EQ(held->numIFBs, reply.numIFBs);
            EXPECT_FALSE(rig.frame.refused);
        } else {
            ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.frame.refused; }));
            EXPECT_EQ(rig.frame.refusalCode, kHelloBadLayout);
            // A refused record must not count as an answer, or a reader of the slot would take it
            // for usable.
            EXPECT_FALSE(rig.driver.IsAnswered(kSlotSystemConfig));
        }
        EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), before));
    }
}

// A system configuration reply whose length is not its form's (78 bytes for
// 40, 134 for 228), cut short or running over, is no answer: after a good
// one with figures other than the defaults, slot 1 keeps that record and its
// answered mark. The next hello handled is the point by which the wrong one
// was handled too (the link sends nothing while a reply waits).
TEST(DescriptionLimits, SystemConfigurationRepliesOfAnotherLengthAreIgnored)
{
    struct Case {
        const char* name;
        int code;
        size_t length;
    };
    // Length 78 appears with code 228 although it is right for 40: the expected length has to
    // follow from the code, and matching either known length is not enough.
    const Case cases[] = {
        {"40, empty", kCodeSystemConfig, 0},
        {"40, a byte short", kCodeSystemConfig, 77},
        {"40, a byte over", kCodeSystemConfig, 79},
        {"228 of the basic form's length", kCodeSystemConfigExt, 78},
        {"228, a byte short", kCodeSystemConfigExt, 133},
        {"228, a byte over", kCodeSystemConfigExt, 135},
    };
    // WireSize() follows the record's extended flag, so one helper serves both forms.
    const auto wire = [](const SystemConfiguration& record) {
        std::vector<uint8_t> bytes(record.WireSize());
        EXPECT_TRUE(record.Encode(bytes));
        return bytes;
    };
    // Returns a copy, since the std::any it looks into is gone when the lambda ends. An empty slot
    // or another type gives nullopt, which the callers assert against before they dereference.
    const auto held = [](OnlineRig& rig) -> std::optional<SystemConfiguration> {
        const std::any data = rig.driver.GetQueryData(kSlotSystemConfig);
        if (const auto* record = std::any_cast<SystemConfiguration>(&data))
            return *record;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool extended = c.code == kCodeSystemConfigExt;
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        OnlineRig rig(true, hello);
        // The capability reply decides which form the link asks for, so it must be set before
        // connecting. With kCapKeyLabels the request goes out as 228, with an empty list as 40.
        rig.emu.SetReply(93, extended ? EmuCapabilityReply({kCapKeyLabels}) : EmuCapabilityReply({}));
        ASSERT_TRUE(rig.ConnectAndSettle());

        SystemConfiguration good;
        good.extended = extended;
        good.numIFBs = 40;
        good.numDims = 12;
        good.numSpecialFunctions = 7;
        good.options = 0x0600;
        rig.emu.SetReply(c.code, wire(good));
        rig.driver.SetControlRequest(kSlotSystemConfig, 0, true);
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.driver.IsAnswered(kSlotSystemConfig); }));
        // Confirms that the link chose the code under test; with the other form the wrong-length
        // reply set below would not be used at all.
        ASSERT_EQ(rig.Frames(c.code), 1u);
        ASSERT_TRUE(held(rig));
        // The record is kept as bytes so the final comparison covers all encoded fields, not just
        // the two figures checked by name.
        const std::vector<uint8_t> taken = wire(*held(rig));
        ASSERT_EQ(taken, wire(good));

        // Other figures, in bytes of the wrong length.
        SystemConfiguration other = good;
        // Different figures, 50 against 40 and 20 against 12, make a partly read reply visible
        // even if the slot stays marked as answered.
        other.numIFBs = 50;
        other.numDims = 20;
        std::vector<uint8_t> wrong = wire(other);
        // resize() cuts or pads at the end: 77 drops the last byte, 79 adds a zero, and 0 leaves
        // nothing. The leading bytes stay valid, so the length alone is wrong.
        wrong.resize(c.length);
        rig.emu.SetReply(c.code, wrong);
        rig.driver.SetControlRequest(kSlotSystemConfig, 0, true);
        // The second request has reached the emulator here, but its reply may still be on the way;
        // checking the slot now could pass without the reply having been seen.
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.Frames(c.code) == 2; }));
        // Connecting has already set this flag, so it is cleared first; without that the wait
        // would end at once on the old hello.
        ProgramReplyFlags().helloReceived = false;
        ASSERT_TRUE(rig.window.PumpUntil([] { return ProgramReplyFlags().helloReceived.load(); }));

        EXPECT_TRUE(rig.driver.IsAnswered(kSlotSystemConfig));
        ASSERT_TRUE(held(rig));
        EXPECT_EQ(held(rig)->numIFBs, good.numIFBs);
        EXPECT_EQ(held(rig)->numDims, good.numDims);
        EXPECT_EQ(wire(*held(rig)), taken);
        // A wrong length is passed over quietly. It differs from a figure beyond its limit, which
        // ends in a refusal.
        EXPECT_FALSE(rig.frame.refused);
    }
}
