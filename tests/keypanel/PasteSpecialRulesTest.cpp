// Paste special rules: which options the intercom and the rights offer, the
// dialog's update rules, the preset of a key block copy, and the paste onto
// a port through a real clipboard block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeRights.h"
#include "KeypanelFixture.h"
#include "keypanel/KeypanelClipboard.h"
#include "keypanel/PasteSpecialRules.h"
#include "model/Keypanel.h"
#include "model/Port.h"

namespace {

// Checks the paste special rules at three levels. The first test gives the option looks a fresh
// intercom and rights object per case, then applies those looks to a starting set of options. The
// second works on bare option values, which the preset, the page choice and select-all change in
// turn, so its steps depend on their order. The third runs the whole path: port 2 of the fixture's
// document is built into a block, parsed, decoded and pasted onto port 5, and the results are read
// back from the document.
struct LookCase {
    const char* name;
    // Capabilities taken away from the full set that each case starts with.
    std::vector<int> capsOff;
    bool virn;
    PasteSpecialFacts facts;
    // The one right the case withholds; null withholds none.
    const char* withheld;
    int option;
    OptionLook look;
};

} // namespace

using PasteSpecialRules = KeypanelFixture;

TEST_F(PasteSpecialRules, OptionLooksFollowCapabilitiesPreferencesAndRights)
{
    // In order: trunking support, the poll delay preference, phone support. The cases that turn
    // one of them off show which options depend on it.
    const PasteSpecialFacts allOn{true, true, true};
    const LookCase cases[] = {
        {"trunk options hidden on a VIRN without 47", {47}, true, allOn, nullptr, kPasteTrunkPriority,
         OptionLook::Hidden},
        {"trunk options disabled without trunking support", {}, false, {false, true, true}, nullptr,
         kPasteProgramScroll, OptionLook::Disabled},
        {"trunk right withheld locks", {}, false, allOn, "KP.Trunk.Scroll", kPasteTrunkScroll, OptionLook::Locked},
        {"DMT-102 hidden without 40", {40}, false, allOn, nullptr, kPastePanelScroll, OptionLook::Hidden},
        {"BHV hidden without phone support", {}, false, {true, true, false}, nullptr, kPastePortIsBHV,
         OptionLook::Hidden},
        {"BHV disabled without 19", {19}, false, allOn, nullptr, kPastePortIsBHV, OptionLook::Disabled},
        {"poll delay disabled without its preference", {}, false, {true, false, true}, nullptr, kPastePollDelay,
         OptionLook::Disabled},
        {"key labels locked only when both rights are withheld", {}, false, allOn, "KP.Key.Labels",
         kPasteKeyLabels, OptionLook::Normal},
        {"talk restrictions locked by the talk right", {}, false, allOn, "KP.Talk.Assigns", kPasteTalkRestrict,
         OptionLook::Locked},
        {"listen latch disables disabled without 29", {29}, false, allOn, nullptr, kPasteListenLatch,
         OptionLook::Disabled},
        {"active device always hidden", {}, false, allOn, nullptr, kPasteActiveDevice, OptionLook::Hidden},
        {"IFB listen destination offered with 44", {}, false, allOn, nullptr, kPasteIfbListenDest,
         OptionLook::Normal},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new intercom per case, so a capability removed for one case can't affect the next.
        CIntercom icom;
        for (int cap : {14, 15, 19, 28, 29, 39, 40, 44, 47, 77, 82, 83})
            icom.SetCapability(cap, true);
        // Has to follow the loop that turns the set on: the other way round, 47 would be switched
        // back on and the VIRN case would test nothing.
        for (int cap : c.capsOff)
            icom.SetCapability(cap, false);
        icom.isVirn = c.virn;
        FakeRights rights;
        rights.enabled = true;
        rights.loaded = true;
        if (c.withheld)
            rights.Withhold(c.withheld);
        const auto looks = PasteOptionLooks(icom, c.facts, rights);
        EXPECT_EQ(looks[size_t(c.option)], c.look);
        PasteSpecialOptions options = PasteSpecialOptions::Initial();
        ApplyOptionLooks(options, looks);
        // Applying the looks clears an option that isn't Normal. The IFB listen destination is the
        // exception among the Normal ones: it starts unset, and being offered doesn't set it.
        EXPECT_EQ(options.set[size_t(c.option)], c.look == OptionLook::Normal && c.option != kPasteIfbListenDest);
    }
}

TEST_F(PasteSpecialRules, PresetSelectAllTargetsAndThePasteButton)
{
    // A copy of keys 5-8 of setup page 2 with talk assignments.
    PasteSpecialOptions o = PasteSpecialOptions::Initial();
    EXPECT_FALSE(o.set[kPasteIfbListenDest]);
    EXPECT_TRUE(o.allKeys && o.allSetupPages && !o.allPorts);
    KeyBlockInfo block;
    // The block isn't active yet, so the preset must leave the options as they are.
    PresetPasteSpecial(o, block);
    EXPECT_TRUE(o.allSetupPages) << "no block, no preset";
    block.active = block.talkAssignments = true;
    // Pages and keys count from 0 here: page 1 is setup page 2, and keys 4 to 7 are keys 5 to 8,
    // both ends included.
    block.firstPage = block.secondPage = 1;
    block.firstKey = 4;
    block.lastKey = 7;
    // Switched off beforehand so that the preset is seen to keep an off value as well as an on
    // one.
    o.set[kPasteLabelSwitch] = false;
    PresetPasteSpecial(o, block);
    EXPECT_TRUE(o.set[kPasteTalkAssns]);
    EXPECT_FALSE(o.set[kPasteListenAssns] || o.set[kPasteIfbPriority] || o.set[kPasteVox]);
    EXPECT_TRUE(o.set[kPasteKeyLabels]) << "the key label options keep their values";
    EXPECT_FALSE(o.set[kPasteLabelSwitch]);
    EXPECT_EQ(o.keys, (std::vector<int>{4, 5, 6, 7}));
    EXPECT_FALSE(o.allKeys || o.allSetupPages || o.allPorts);
    // The index is the source page from 0, the target counts from 1: source index 1 goes to page
    // 2, its own place.
    EXPECT_TRUE(o.pageFlag[1] && o.pageTarget[1] == 2);
    EXPECT_FALSE(o.pageFlag[0]);

    // A target page takes one source page: the latest choice wins.
    ChooseTargetPage(o, 0, 3, 4);
    // Source index 2 takes target 3 from source index 0, which loses its flag and falls back to
    // target 0, meaning none.
    ChooseTargetPage(o, 2, 3, 4);
    EXPECT_FALSE(o.pageFlag[0]);
    EXPECT_EQ(o.pageTarget[0], 0);
    EXPECT_TRUE(o.pageFlag[2]);
    EXPECT_TRUE(o.pageFlag[1]) << "page 2 keeps its own target";

    // Paste needs a destination. With no page flagged, a port option is enough, even with 0 keys;
    // once a page is flagged, a key option and at least one key are needed, so port options alone
    // no longer do.
    struct ButtonCase {
        const char* name;
        bool pageFlagged;
        std::vector<int> options;
        int destinations, keys;
        bool enabled;
    };
    const ButtonCase buttons[] = {
        {"no destination", false, {kPasteIfbPriority}, 0, 16, false},
        {"port option without pages", false, {kPasteIfbPriority}, 1, 0, true},
        {"only a key option without pages", false, {kPasteTalkAssns}, 1, 16, false},
        {"page and key option and keys", true, {kPasteTalkAssns}, 2, 3, true},
        {"page and key option, no keys", true, {kPasteTalkAssns}, 2, 0, false},
        {"page and only port options", true, {kPasteTone}, 2, 3, false},
    };
    for (const ButtonCase& c : buttons) {
        SCOPED_TRACE(c.name);
        PasteSpecialOptions b;
        ClearAllPasteOptions(b);
        b.pageFlag[0] = c.pageFlagged;
        for (int option : c.options)
            b.set[size_t(option)] = true;
        EXPECT_EQ(IsPasteSpecialEnabled(b, c.destinations, c.keys, 4), c.enabled);
    }

    // Select-all replaces the preset's single page by all four, each aimed at its own place (index
    // 3 to page 4), but leaves the IFB listen destination and all ports off.
    SelectAllPasteOptions(o, 4);
    EXPECT_FALSE(o.set[kPasteIfbListenDest]);
    EXPECT_FALSE(o.allPorts);
    EXPECT_TRUE(o.allKeys && o.allSetupPages && o.pageFlag[3] && o.pageTarget[3] == 4);
}

TEST_F(PasteSpecialRules, PasteOntoAPortForcesMarksAndKeepsTheTargetsLabels)
{
    CIntercom& icom = Icom();
    // Without 47 the trunk priority must stay behind, though the option is chosen below and the
    // source holds 7.
    icom.SetCapability(47, false);
    icom.SetCapability(77, true);
    CKeypanel& source = *doc.m_keypanels.Get(2);
    CPort& sourcePort = *doc.m_ports.Get(2);
    source.EnableKeyLabels(1, 0);
    source.SetKeyLabel("SRC", 0, 3, 0, 0, icom);
    source.toneEnable = 1;
    sourcePort.ifbPriority = 2;
    sourcePort.trunkPriority = 7;
    SetKey(2, true, 0, 3, 0, Port(40));
    SetKey(2, true, 0, 4, 0, Port(41));
    doc.m_panelConfigurations.Get(2)->userType = {9, 9, 9, 9};

    CKeypanel& target = *doc.m_keypanels.Get(5);
    target.EnableKeyLabels(1, 0);
    // On page index 1, key 9, outside the page and key pasted below, so the label is lost only if
    // the paste disturbs the target's labels as a whole.
    target.SetKeyLabel("KEEP", 1, 9, 0, 0, icom);
    const uint8_t trunkBefore = doc.m_ports.Get(5)->trunkPriority;
    const auto typesBefore = doc.m_panelConfigurations.Get(5)->userType;

    // Type 2 has to come first: both passes paste onto the same port, and type 0 overwrites the
    // user types that the type 2 pass expects unchanged.
    for (int type : {2, 0}) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> block = BuildKeypanelBlock(type, doc, 2, KeyBlockInfo{}, icom);
        KeypanelBlockLayout layout;
        std::string error;
        ASSERT_TRUE(ParseKeypanelBlock(type, block, icom, layout, error)) << error;
        PasteSpecialSource src(icom.pagesPerPort);
        DecodePasteSpecialSource(layout, block, src, icom);

        PasteSpecialOptions o;
        ClearAllPasteOptions(o);
        for (int option : {kPasteIfbPriority, kPasteTrunkPriority, kPasteTone, kPasteLabelSwitch, kPasteTalkAssns,
                           kPasteKeyLabels, kPasteTypeInfo})
            o.set[size_t(option)] = true;
        o.pageFlag[0] = true;
        // Target 1 is page index 0, so the key lands on the same page and key it came from.
        o.pageTarget[0] = 1;
        o.keys = {3};
        ASSERT_TRUE(PasteSpecialOntoPort(doc, 5, src, o, icom, true, CurrentRights()));
        // Port 0 is no valid destination, and the paste reports that by returning false.
        EXPECT_FALSE(PasteSpecialOntoPort(doc, 0, src, o, icom, true, CurrentRights()));

        const CPort& port = *doc.m_ports.Get(5);
        EXPECT_EQ(port.ifbPriority, 2);
        EXPECT_TRUE(port.ifbPriorityChanged);
        EXPECT_EQ(port.trunkPriority, trunkBefore) << "no trunk priority without capability 47";
        EXPECT_EQ(target.toneEnable, 1);
        EXPECT_TRUE(target.toneEnableChanged);
        EXPECT_TRUE(target.keyLabelsEnabled && target.keyLabelsChanged);
        std::string label;
        EXPECT_TRUE(target.GetKeyLabel(1, 9, label)) << "the label switch never passes through off";
        EXPECT_EQ(Key(5, true, 0, 3, 0), Port(40));
        // The source's key 4 holds port 41, but only key 3 was chosen.
        EXPECT_EQ(Key(5, true, 0, 4, 0), KeyAssn::Empty()) << "only the chosen key";
        if (type == 2) {
            EXPECT_EQ(doc.m_panelConfigurations.Get(5)->userType, typesBefore) << "type info only from 0 and 1";
        } else {
            EXPECT_EQ(doc.m_panelConfigurations.Get(5)->userType, (std::array<uint8_t, 4>{9, 9, 9, 9}));
            ASSERT_TRUE(target.GetKeyLabel(0, 3, label));
            // Only the first three characters count, whatever the stored label holds after them.
            EXPECT_EQ(label.substr(0, 3), "SRC");
        }
    }
}
