/*
 * Runs an intercom description through its settings profile and back, checking both the fields in
 * memory and the values left in the store. The usual path is to delete the profile, store a few
 * values, load a description and compare. A load fills in missing values with their defaults, so
 * cases sharing a profile have to clear it first. Capabilities steer the rest of the load: they
 * choose the family, the gain names, and which options and resource counts are read or kept.
 * Saving the description leaves out the gains, which have a save of their own. Several tests work
 * on the shared current description, gain table or alpha preferences rather than on local objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "SetupFixture.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"

namespace {

// Comparing sets leaves the order of the values out of the result. The section's unnamed value
// appears as an empty string, so it takes part in the comparison too.
std::set<std::string> Names(const Registry& reg, const std::string& path)
{
    const auto names = reg.ValueNames(path);
    return {names.begin(), names.end()};
}

// The value names of the capabilities section: bit 71's is the empty one.
std::set<std::string> CapabilityNames()
{
    std::set<std::string> names;
    for (int bit = 0; bit < kCapabilityCount; ++bit)
        names.insert(CCapabilityStrings::Instance().GetAt(bit));
    return names;
}

// Adds in 32 bits because the per-frame counts are 16 bits wide: eight frames of 65535 would make
// 524280, which a 16-bit sum would wrap to a harmless-looking number.
uint32_t PortsInFrames(const CIntercom& icom)
{
    uint32_t total = 0;
    for (int f = 0; f < icom.FrameCount(); ++f)
        total += icom.framePorts[size_t(f)];
    return total;
}

} // namespace

using IntercomRegistry = SetupFixture;

TEST_F(IntercomRegistry, CapabilityNamesAndDefaults)
{
    const CCapabilityStrings& names = CCapabilityStrings::Instance();
    EXPECT_EQ(names.GetSize(), 101);
    EXPECT_EQ(names.GetAt(0), "NoDeviceDownload");
    EXPECT_EQ(names.GetAt(70), "NoSlaveRWSS");
    EXPECT_EQ(names.GetAt(71), "");
    EXPECT_EQ(names.GetAt(72), "NoSplitTallies");
    EXPECT_EQ(names.GetAt(93), "NotReserved");
    EXPECT_EQ(names.GetAt(100), "NoPGMListenSource");
    // An index past the end gives the same empty text as bit 71, so an empty name alone does not
    // tell that a bit is out of range.
    EXPECT_EQ(names.GetAt(101), "");
    // A set of 101 names means that no two bits share one; otherwise a single stored value would
    // switch two capabilities.
    EXPECT_EQ(CapabilityNames().size(), 101u);
    int absent = 0;
    for (int bit = 0; bit < kCapabilityCount; ++bit)
        absent += !IsCapabilityPresentByDefault(bit);
    EXPECT_EQ(absent, 29);
    EXPECT_FALSE(IsCapabilityPresentByDefault(20));
    EXPECT_TRUE(IsCapabilityPresentByDefault(71));
}

TEST_F(IntercomRegistry, EmptySectionLoadsTheDefaults)
{
    CIntercom icom;
    icom.LoadCapabilities();
    for (int bit = 0; bit < kCapabilityCount; ++bit) {
        SCOPED_TRACE(bit);
        // The default table is only the starting point: the load then applies its own rules to two
        // of the bits, as the overrides below show.
        bool expected = IsCapabilityPresentByDefault(bit);
        // The load clears this bit whatever the profile says; the rules test below stores it as
        // present and still finds it off.
        if (bit == Capability::LookupAlphas)
            expected = false;
        if (bit == Capability::CardTypes)
            expected = true; // bit 63 is present by default and brings 64
        EXPECT_EQ(icom.HasCapability(bit), expected);
    }
    // MERO is the family that remains when neither the VIRN nor the DALVEX capability is loaded.
    EXPECT_EQ(icom.isMero, 1);
    EXPECT_EQ(icom.isVirn + icom.isDalvex, 0);
    // Every value was written with its default, bit 71 as the section's
    // unnamed value.
    const std::string path = Path("capabilities");
    EXPECT_EQ(Names(Reg(), path), CapabilityNames());
    // Stored values are inverted, as the names suggest: 1 means the capability is absent and 0
    // that it is present. Bit 93 is written with its default although the load never takes it from
    // there.
    EXPECT_EQ(Reg().GetInt(path, "NotReserved"), 1);
    EXPECT_EQ(Reg().GetInt(path, "NoVolumes"), 0);
    EXPECT_EQ(Reg().GetInt(path, ""), 0);
}

TEST_F(IntercomRegistry, CapabilityRules)
{
    // Stored 0 gives the capability and any other number, 7 or -1 alike, withholds it. Where both
    // VIRN and DALVEX are stored as present, bits 20 and 65 both load, but only the DALVEX family
    // flag is set. Values not listed in a case are filled in with their defaults by the load.
    struct Case {
        const char* name; std::vector<std::pair<const char*, int32_t>> stored; bool bit93Before;
        std::vector<std::pair<int, bool>> bits; int virn; int dalvex; int mero;
    };
    const Case cases[] = {
        {"VIRN", {{"NotVirnIntercom", 0}}, false, {{20, true}}, 1, 0, 0},
        {"DALVEX before VIRN", {{"NotVirnIntercom", 0}, {"NotDalvexIntercom", 0}}, false, {{20, true}, {65, true}},
         0, 1, 0},
        {"bit 93 is never loaded", {{"NotReserved", 0}}, false, {{93, false}}, 0, 0, 1},
        {"bit 93 keeps its value", {{"NotReserved", 1}}, true, {{93, true}}, 0, 0, 1},
        {"bit 33 is always cleared", {{"NoLookupAlphas", 0}}, false, {{33, false}}, 0, 0, 1},
        {"bit 63 brings 64", {{"NoLUMOSupport", 0}, {"NoCardTypes", 1}}, false, {{63, true}, {64, true}}, 0, 0, 1},
        {"64 alone", {{"NoLUMOSupport", 1}, {"NoCardTypes", 0}}, false, {{63, false}, {64, true}}, 0, 0, 1},
        {"any other value than 0 is absent", {{"NoVolumes", 7}, {"NoDescriptions", -1}}, false,
         {{3, false}, {13, false}}, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the values of the previous case would still be there: after the DALVEX
        // case, for instance, NotVirnIntercom would stay 0 and the following MERO cases would
        // fail.
        Reg().DeleteKey(Path("capabilities"));
        for (const auto& [name, value] : c.stored)
            SetInt("capabilities", name, value);
        CIntercom icom;
        icom.isRn9x = 1;
        // Set before the load because bit 93 has to come through unchanged in both directions: a
        // stored 0 does not switch it on, and a stored 1 does not switch it off.
        icom.SetCapability(93, c.bit93Before);
        icom.LoadCapabilities();
        for (const auto& [bit, on] : c.bits)
            EXPECT_EQ(icom.HasCapability(bit), on) << bit;
        EXPECT_EQ(icom.isVirn, c.virn);
        EXPECT_EQ(icom.isDalvex, c.dalvex);
        EXPECT_EQ(icom.isMero, c.mero);
        // One family at a time: whichever the capabilities give clears
        // the RN9X mark the description had.
        EXPECT_EQ(icom.isRn9x, 0);
    }

    // A profile that says every feature is missing, bit 71 included, loads
    // no bit at all: the family flags stay as they were.
    for (const auto& name : CapabilityNames())
        SetInt("capabilities", name.c_str(), 1);
    CIntercom none;
    // Set by hand so that a family decision would show: a load that finds some bits but no VIRN
    // one turns the description into MERO, while a load that finds no bits leaves the flags alone.
    none.isVirn = 1;
    none.LoadCapabilities();
    EXPECT_EQ(none.capabilities.GetCount(), 0);
    EXPECT_EQ(none.isVirn, 1);
}

TEST_F(IntercomRegistry, UnnamedBitIsTheSectionsOwnValue)
{
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present);
        CIntercom icom;
        // A present bit is stored as 0 and an absent one as 1, and both have to survive the trip
        // under the empty value name, which a store could easily confuse with a missing value.
        icom.SetCapability(Capability::Unnamed71, present);
        icom.SaveCapabilities();
        EXPECT_EQ(Reg().GetInt(Path("capabilities"), ""), present ? 0 : 1);
        CIntercom back;
        back.LoadCapabilities();
        EXPECT_EQ(back.HasCapability(Capability::Unnamed71), present);
    }
}

TEST_F(IntercomRegistry, StoredAndLoadedIsWhatTheProfileGivesBack)
{
    // A connected intercom's description as the reply handling leaves it.
    const auto live = [] {
        // These values are picked so that a save and load cannot return them unchanged: six SL
        // functions come back as four, the KLC links option and bits 0x0600 are dropped, and the
        // KLC capability is not loaded at all.
        CIntercom icom;
        icom.ResetCapabilities(0);
        icom.numSLFunctions = 6;
        icom.options = IntercomOption::KLCLinks | 0x0200 | 0x0400 | IntercomOption::ReduceTallies;
        icom.numUPLStatements = 300;
        icom.numUPLResources = 100;
        icom.numGroups = 20;
        icom.numIFBSpecialLists = 12;
        icom.alphaSize = 8;
        icom.numCardSlots = 9;
        icom.SetCapability(Capability::KLCSupport, true);
        return icom;
    };
    struct Case {
        const char* name;
        std::function<void(CIntercom&)> change;
    };
    const Case cases[] = {
        {"no capabilities", [](CIntercom&) {}},
        {"every capability", [](CIntercom& i) { i.capabilities.SetAll(true); }},
        {"capabilities of a MERO profile", [](CIntercom& i) { i.ResetCapabilities(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reg().DeleteKey(std::string(kProfileRoot) + "\\Intercoms\\Studio");
        CIntercom connected = live();
        c.change(connected);
        // The gains are the profile's, as the program loaded them at its start.
        connected.LoadGains();
        // Taken after LoadGains, which may write missing values itself, so that a difference found
        // below can only come from AsStoredAndLoaded.
        const std::string before = Reg().Serialize();
        // Works out what a save followed by a load would give, without going through the real
        // settings. This lets a description in use be compared with a stored one although the
        // profile cannot hold everything the former has.
        const CIntercom expected = CIntercom::AsStoredAndLoaded(connected);
        EXPECT_EQ(Reg().Serialize(), before) << "the settings are not touched";

        // "Yes": the description is stored; a new run loads it.
        connected.SaveToRegistry();
        CIntercom saved;
        saved.LoadFromRegistry();
        EXPECT_TRUE(CIntercom::IsSameAs(saved, expected));
        // Converting an already loaded description changes nothing more. Callers can therefore
        // convert both sides before comparing, without knowing which of them came from the
        // profile.
        EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::AsStoredAndLoaded(saved), expected));
        EXPECT_EQ(expected.numSLFunctions, 4);
        EXPECT_EQ(expected.options & (IntercomOption::KLCLinks | 0x0600), 0);
        EXPECT_FALSE(expected.HasCapability(Capability::KLCSupport));
        // The raw descriptions differ, as they did before.
        EXPECT_FALSE(CIntercom::IsSameAs(saved, connected));
    }
    // A real difference still shows.
    CIntercom connected = live();
    connected.LoadGains();
    connected.SaveToRegistry();
    CIntercom saved;
    saved.LoadFromRegistry();
    // Changed only after the save, so the profile still holds the earlier count. The conversion
    // must even out what the profile cannot hold, but not a count it does hold.
    connected.numIFBs = 40;
    EXPECT_FALSE(CIntercom::IsSameAs(CIntercom::AsStoredAndLoaded(saved), CIntercom::AsStoredAndLoaded(connected)));
}

// The configuration check before Open and New: a description made the
// profile's default compares equal with it again, its gain ranges as the
// profile's load keeps them inside the gain table (a top level of 255 counts
// as the table's top), and the check changes nothing of the program's: the
// description keeps its own level, the program's gain table stays as it is
// even where the profile holds another.
TEST_F(IntercomRegistry, ProfileDefaultCheckComparesAsTheProfileHoldsIt)
{
    CIntercom opened;
    opened.LoadFromRegistry();
    // The port count matters only to the check of the whole description, the IFB priority to both
    // kinds of check.
    opened.SetPortCount(8);
    opened.maxIFBPriority = 4;
    opened.maxCrosspointLevel = 255;
    // The program's table holds a level the profile's has not.
    CXptGainTable& table = CXptGainTable::Current();
    // The default table ends at level 27, so entry 40 exists only in the program's table. If the
    // check loaded the profile's table over it, the number of used entries or the value 9000 would
    // change.
    table.entries[40].index = 40;
    table.entries[40].mixerValue = 9000;
    const CXptGainTable programs = table;
    // Run after each check against the profile, since a comparison that loads the profile
    // internally could leave its traces in the description or in the shared table.
    const auto unchanged = [&] {
        EXPECT_EQ(opened.maxCrosspointLevel, 255);
        EXPECT_EQ(table.CountUsedEntries(), programs.CountUsedEntries());
        EXPECT_EQ(table.entries[40].mixerValue, 9000);
    };
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "the whole description" : "capabilities, gains, options, priorities");
        Reg().DeleteKey(std::string(kProfileRoot) + "\\Intercoms\\Studio");
        // The profile was just deleted, so the comparison is against defaults. In the partial
        // check the eight ports do not count and the level 255 ranks as the table's top, which
        // leaves the changed IFB priority to make the difference.
        EXPECT_FALSE(opened.MatchesProfileDefault(whole));
        unchanged();
        // This stores no gains. The check still succeeds, because the level 255 is compared as the
        // top of the table, and that is also what the default gains load as.
        opened.SaveToRegistry();
        EXPECT_TRUE(opened.MatchesProfileDefault(whole));
        unchanged();
        CIntercom other = opened;
        other.maxIFBPriority = 5;
        EXPECT_FALSE(other.MatchesProfileDefault(whole)) << "a real difference still shows";
        // Starting again from the original puts the priority back, so that the trim alone is
        // responsible for the next mismatch.
        other = opened;
        other.maxTrim = 200;
        EXPECT_FALSE(other.MatchesProfileDefault(whole)) << "so does another gain range";
    }
}

// A configuration made the default with its gains compares equal with the
// profile again; the unity trims go under the names of its family (a
// description with capability 20 keeps its own), where its load reads them.
// The description's store alone keeps no gains.
TEST_F(IntercomRegistry, GainsMadeTheDefaultGoUnderTheFamilysNames)
{
    struct Case {
        const char* name;
        bool virn;
        const char* input;
        const char* output;
        const char* otherFamilys;
    };
    const Case cases[] = {
        {"MERO", false, "MEROUnityInputTrim", "MEROUnityOutputTrim", "VIRNUnityInputTrim"},
        {"VIRN", true, "VIRNUnityInputTrim", "VIRNUnityOutputTrim", "MEROUnityInputTrim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reg().DeleteKey(std::string(kProfileRoot) + "\\Intercoms\\Studio");
        CIntercom opened;
        opened.LoadFromRegistry();
        // Set after the load, so the load has already written its default gains under the MERO
        // names. In the VIRN case those names therefore exist, and the last check makes sure that
        // they did not receive the new trim.
        opened.SetCapability(Capability::VirnIntercom, c.virn);
        // Both unity trims lie inside the trim range, which loads with a minimum of 152 and gets a
        // maximum of 240 here. Outside it, the range would be clamped on loading and no longer
        // compare equal.
        opened.unityInputTrim = 200;
        opened.unityOutputTrim = 185;
        opened.maxTrim = 240;
        opened.SaveToRegistry();
        EXPECT_FALSE(opened.MatchesProfileDefault(false)) << "stored without its gains";
        // The order shows the split between the two saves: after SaveToRegistry alone the profile
        // still has the default trims, and only this call makes the check succeed.
        opened.SaveGains();
        EXPECT_TRUE(opened.MatchesProfileDefault(false));
        EXPECT_TRUE(opened.MatchesProfileDefault(true));
        EXPECT_EQ(Reg().GetInt(Path("gains"), c.input), 200);
        EXPECT_EQ(Reg().GetInt(Path("gains"), c.output), 185);
        EXPECT_EQ(Reg().GetInt(Path("gains"), "MaxTrim"), 240);
        // The other family's value may be missing altogether, as the VIRN one is in the MERO case;
        // it then counts as 0, which also differs from 200.
        EXPECT_NE(Reg().GetInt(Path("gains"), c.otherFamilys).value_or(0), 200) << "stored as the other family's";
    }
}

// The gain ranges a load clamps keep in the profile what the operator
// stored there where it loads as the configuration made the default (a
// crosspoint maximum beyond the gain table, a trim range inside the unity
// trims); where it does not, the configuration's value is stored.
TEST_F(IntercomRegistry, AClampedGainRangeMadeTheDefaultKeepsWhatLoadsAsIt)
{
    // The last column is what the profile holds after both saves. A stored maximum of 255 loads as
    // 27, the table's top. If 27 is still in use, 255 is kept because it loads as the same level;
    // if 20 is in use, 255 would not load as that, so 20 replaces it. In the same way a stored
    // MaxTrim of 100 or MinTrim of 250 loads as the unity trim of 192 and is kept until another
    // value is in use.
    struct Case {
        const char* name;
        const char* value;
        int32_t stored;
        std::function<void(CIntercom&)> inUse; // the configuration made the default, after its load
        int32_t after;
    };
    const auto none = [](CIntercom&) {};
    const Case cases[] = {
        {"crosspoint maximum above the table", "MaxCrosspointVolume", 255, none, 255},
        {"crosspoint maximum, another in use", "MaxCrosspointVolume", 255,
         [](CIntercom& i) { i.maxCrosspointLevel = 20; }, 20},
        {"crosspoint minimum above unity", "MinCrosspointVolume", 20, none, 20},
        {"crosspoint minimum, another in use", "MinCrosspointVolume", 20,
         [](CIntercom& i) { i.minCrosspointLevel = 2; }, 2},
        {"MaxTrim below the unity trims", "MaxTrim", 100, none, 100},
        {"MaxTrim, another in use", "MaxTrim", 100, [](CIntercom& i) { i.maxTrim = 240; }, 240},
        {"MinTrim above the unity trims", "MinTrim", 250, none, 250},
        {"MinTrim, another in use", "MinTrim", 250, [](CIntercom& i) { i.minTrim = 150; }, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reg().DeleteKey(std::string(kProfileRoot) + "\\Intercoms\\Studio");
        SetInt("gains", c.value, c.stored);
        CIntercom made;
        made.LoadFromRegistry();
        // Applied after the load, which would otherwise overwrite the change with the clamped
        // value from the profile.
        c.inUse(made);
        made.SaveToRegistry();
        made.SaveGains();
        EXPECT_EQ(Reg().GetInt(Path("gains"), c.value), c.after);
        EXPECT_TRUE(made.MatchesProfileDefault(true));
    }
}

TEST_F(IntercomRegistry, SaveCapabilitiesOfAShortArray)
{
    CIntercom icom;
    // Bits past the end of the array are stored as absent, not skipped: bit 100,
    // NoPGMListenSource, gets a 1 although SetAll switched on everything the array holds. The
    // section is therefore complete even after saving a short array.
    icom.capabilities.SetSize(50);
    icom.capabilities.SetAll(true);
    icom.SaveCapabilities();
    const std::string path = Path("capabilities");
    EXPECT_EQ(Reg().GetInt(path, "NoPLTallies"), 0);
    EXPECT_EQ(Reg().GetInt(path, "NoDMT102Support"), 0);
    EXPECT_EQ(Reg().GetInt(path, "NoUPLOutputInhibit"), 1);
    EXPECT_EQ(Reg().GetInt(path, "NoPGMListenSource"), 1);
}

TEST_F(IntercomRegistry, OptionsAndTheSplitTalliesRule)
{
    // ReduceTallies and ShortPLTallies together give 0x1008. Without the split capability,
    // ReduceTallies alone gives 0x1808, since it then stands for the two other tally options as
    // well. The last field tells whether those two values are in the profile afterwards.
    struct Case {
        const char* name; bool split; std::vector<std::pair<const char*, const char*>> stored; uint16_t options;
        bool tallyValuesExist;
    };
    const Case cases[] = {
        {"nothing set", true, {}, 0, true},
        {"letter case of Y does not matter", true, {{"UseInputAlphas", "y"}, {"UseTestAudio", "Y"}}, 0x00A0, true},
        {"anything but Y is no", true, {{"UseInputAlphas", "Yes"}, {"UseTestAudio", "1"}}, 0, true},
        {"split tallies one by one", true, {{"ReduceTallies", "Y"}, {"ShortPLTallies", "Y"}}, 0x1008, true},
        {"without split tallies one value sets all three", false, {{"ReduceTallies", "Y"}}, 0x1808, false},
        {"without split tallies the two are not read", false, {{"NoBHVTallies", "Y"}, {"ShortPLTallies", "Y"}}, 0,
         true},
        {"every option", true,
         {{"UseLookupAlphas", "Y"}, {"UseInputAlphas", "Y"}, {"PickupAllTalkLevels", "Y"}, {"RemoteTrunkMaster", "Y"},
          {"ReduceTallies", "Y"}, {"NoBHVTallies", "Y"}, {"ShortPLTallies", "Y"}, {"AlwaysStackCallersInCWW", "Y"},
          {"RelaysInQB9528Mode", "Y"}, {"UseTestAudio", "Y"}, {"UseRedundantAudio", "Y"}, {"UseHighDensity", "Y"},
          {"GenerateSnoopTallies", "Y"}},
         0x79FF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reg().DeleteKey(Path("options"));
        for (const auto& [name, text] : c.stored)
            SetString("options", name, text);
        CIntercom icom;
        icom.SetCapability(Capability::SplitTallies, c.split);
        // Preset so that the test sees the load replace the option word instead of adding to it:
        // in the case with nothing set, the result has to be 0.
        icom.options = IntercomOption::KLCLinks;
        icom.LoadOptions();
        EXPECT_EQ(icom.options, c.options);
        // A load creates only the values it reads. Without split tallies these two are not read,
        // so they exist only where the case stored them itself.
        const bool exist = Reg().GetValue(Path("options"), "NoBHVTallies").has_value() &&
                           Reg().GetValue(Path("options"), "ShortPLTallies").has_value();
        EXPECT_EQ(exist, c.tallyValuesExist);
        // Only the last case stores thirteen options and has this one as Y; in the others the load
        // has to create it as N.
        EXPECT_EQ(Reg().GetString(Path("options"), "UseHighDensity"), c.stored.size() == 13 ? "Y" : "N");
    }
}

TEST_F(IntercomRegistry, NewProfileCreatesEveryValueWithItsDefault)
{
    const std::set<std::string> gains = {"MEROUnityInputTrim", "MEROUnityOutputTrim", "MaxTrim",
                                         "MinTrim", "MaxCrosspointVolume", "MinCrosspointVolume"};
    const std::set<std::string> keypanels = {"NumTalkLevels", "NumListenLevels", "NumKeysPerPage",
                                             "NumPagesPerPort", "NumPanelsPerPort", "NumPortsWithKeyLabels",
                                             "NumKeyLabelsPerPort"};
    const std::set<std::string> priorities = {"MaxIFBPriority", "MinIFBPriority", "MaxTrunkPriority",
                                              "MinTrunkPriority", "MaxTrunkIFBPriority", "MinTrunkIFBPriority"};
    std::set<std::string> resources = {"DefaultNumFrames", "DefaultNumPort", "DefaultNumPL", "DefaultNumSL",
                                       "DefaultNumIFB", "DefaultNumISO", "DefaultNumRY", "DefaultNumDI",
                                       "DefaultNumDIM", "DefaultNumUPL", "DefaultNumUR", "DefaultNumRWS",
                                       "DefaultNumBI", "DefaultNumSF", "DefaultAlphaSize", "DefaultNumAGRP",
                                       "DefaultNumIFBSL"};
    // These names are expected only with capability 79; without it the load neither reads nor
    // creates them.
    const std::set<std::string> perFrame = {"DefaultNumPortsInFrame1", "DefaultNumPortsInFrame2",
                                            "DefaultNumPortsInFrame3", "DefaultNumPortsInFrame4",
                                            "DefaultNumPortsInFrame5", "DefaultNumPortsInFrame6",
                                            "DefaultNumPortsInFrame7", "DefaultNumPortsInFrame8"};
    // The two tally options that depend on capability 72 are left out here and added below for the
    // case that has it.
    std::set<std::string> options = {"UseLookupAlphas", "UseInputAlphas", "PickupAllTalkLevels",
                                     "RemoteTrunkMaster", "ReduceTallies", "AlwaysStackCallersInCWW",
                                     "RelaysInQB9528Mode", "UseTestAudio", "UseRedundantAudio",
                                     "UseHighDensity", "GenerateSnoopTallies"};

    struct Case { const char* name; bool withSplitAndPerFrame; };
    for (const Case c : {Case{"default capabilities (72 and 79 present)", true},
                         Case{"without 72 and 79", false}}) {
        SCOPED_TRACE(c.name);
        Reg().DeleteKey(std::string(kProfileRoot));
        if (!c.withSplitAndPerFrame) {
            // A stored 1 marks the capability as absent; both are present by default, so the other
            // case needs no entries.
            SetInt("capabilities", "NoSplitTallies", 1);
            SetInt("capabilities", "NoVAC16Support", 1);
        }
        CIntercom& icom = CIntercom::Current();
        // The current description outlives a loop pass, so it is reset here to keep fields of the
        // first pass out of the second.
        icom = CIntercom();
        icom.LoadFromRegistry();

        // What is in the settings file, read back by a tree of its own.
        Registry file(FilePath());
        ASSERT_EQ(file.LoadError(), "");
        auto expectedResources = resources;
        auto expectedOptions = options;
        if (c.withSplitAndPerFrame) {
            expectedResources.insert(perFrame.begin(), perFrame.end());
            expectedOptions.insert({"NoBHVTallies", "ShortPLTallies"});
        }
        EXPECT_EQ(Names(file, Path("capabilities")), CapabilityNames());
        EXPECT_EQ(Names(file, Path("gains")), gains);
        EXPECT_EQ(Names(file, Path("options")), expectedOptions);
        EXPECT_EQ(Names(file, Path("resources")), expectedResources);
        EXPECT_EQ(Names(file, Path("qorvix")), (std::set<std::string>{"IntercomName", "MaxMatrices"}));
        EXPECT_EQ(Names(file, Path("keypanels")), keypanels);
        EXPECT_EQ(Names(file, Path("priorities")), priorities);

        struct Value { const char* section; const char* name; int32_t value; };
        // The defaults are stored as they are, before the load limits them: MaxCrosspointVolume is
        // 255 in the file, while the description below holds 27, the top of the gain table.
        const Value values[] = {
            {"resources", "DefaultNumFrames", 1}, {"resources", "DefaultNumPort", 136},
            {"resources", "DefaultNumPL", 96},    {"resources", "DefaultNumUPL", 256},
            {"resources", "DefaultNumUR", 120},   {"resources", "DefaultNumRWS", 15},
            {"resources", "DefaultNumBI", 10},    {"resources", "DefaultAlphaSize", 4},
            {"qorvix", "MaxMatrices", 20},        {"keypanels", "NumKeysPerPage", 16},
            {"keypanels", "NumKeyLabelsPerPort", 64}, {"priorities", "MaxTrunkPriority", 10},
            {"gains", "MEROUnityInputTrim", 192}, {"gains", "MaxTrim", 232},
            {"gains", "MinTrim", 152},            {"gains", "MaxCrosspointVolume", 255},
        };
        for (const auto& v : values)
            EXPECT_EQ(file.GetInt(Path(v.section), v.name), v.value) << v.name;
        EXPECT_EQ(file.GetString(Path("qorvix"), "IntercomName"), "");
        EXPECT_EQ(file.GetString(Path("options"), "ReduceTallies"), "N");
        if (c.withSplitAndPerFrame) {
            EXPECT_EQ(file.GetInt(Path("resources"), "DefaultNumPortsInFrame1"), 0);
        }

        // The description itself: defaults, spread and laid out.
        EXPECT_EQ(icom.numPorts, 136);
        EXPECT_EQ(icom.framePorts[0], 136);
        EXPECT_EQ(icom.numCardSlots, 17);
        EXPECT_EQ(icom.numCWWs, 1);
        EXPECT_EQ(icom.maxCrosspointLevel, 27);
        EXPECT_EQ(icom.portSlot[135], 16);
    }
}

TEST_F(IntercomRegistry, VirnGainNames)
{
    // A stored 0 makes the intercom a VIRN before its gains are read. Only the VIRN trim names are
    // then created, and their default is 195 instead of the 192 of a MERO.
    SetInt("capabilities", "NotVirnIntercom", 0);
    CIntercom& icom = CIntercom::Current();
    icom = CIntercom();
    icom.LoadFromRegistry();
    EXPECT_EQ(Names(Reg(), Path("gains")),
              (std::set<std::string>{"VIRNUnityInputTrim", "VIRNUnityOutputTrim", "MaxTrim", "MinTrim",
                                     "MaxCrosspointVolume", "MinCrosspointVolume"}));
    EXPECT_EQ(icom.unityInputTrim, 195);
    EXPECT_EQ(Reg().GetInt(Path("gains"), "VIRNUnityOutputTrim"), 195);
}

TEST_F(IntercomRegistry, ClampsHoldInMemoryOnly)
{
    struct Case {
        const char* name; const char* section; const char* value; int32_t stored;
        std::function<int(const CIntercom&)> field; int loaded;
    };
    // The limits work in different ways. MaxMatrices falls back to 20 when it is out of range, so
    // 40 gives 20 rather than the nearest bound, while 31 is accepted. Frames and ports go to the
    // nearest bound: 12 becomes 8 and 5000 becomes 1024. The trim range is widened to take in the
    // unity trims of 192, and the crosspoint range is held between the unity level 6 and the
    // table's top 27.
    const Case cases[] = {
        {"MaxMatrices 40", "qorvix", "MaxMatrices", 40, [](const CIntercom& i) { return int(i.maxMatrices); }, 20},
        {"MaxMatrices 19", "qorvix", "MaxMatrices", 19, [](const CIntercom& i) { return int(i.maxMatrices); }, 20},
        {"MaxMatrices 31", "qorvix", "MaxMatrices", 31, [](const CIntercom& i) { return int(i.maxMatrices); }, 31},
        {"MaxTrim below the unity trims", "gains", "MaxTrim", 100, [](const CIntercom& i) { return int(i.maxTrim); },
         192},
        {"MinTrim above the unity trims", "gains", "MinTrim", 250, [](const CIntercom& i) { return int(i.minTrim); },
         192},
        {"crosspoint range beyond the table", "gains", "MaxCrosspointVolume", 200,
         [](const CIntercom& i) { return int(i.maxCrosspointLevel); }, 27},
        {"crosspoint range below unity", "gains", "MaxCrosspointVolume", 3,
         [](const CIntercom& i) { return int(i.maxCrosspointLevel); }, 6},
        {"crosspoint start above unity", "gains", "MinCrosspointVolume", 20,
         [](const CIntercom& i) { return int(i.minCrosspointLevel); }, 6},
        {"frames 0", "resources", "DefaultNumFrames", 0, [](const CIntercom& i) { return int(i.numFrames); }, 1},
        {"frames 12", "resources", "DefaultNumFrames", 12, [](const CIntercom& i) { return int(i.numFrames); }, 8},
        {"ports 5000", "resources", "DefaultNumPort", 5000, [](const CIntercom& i) { return int(i.numPorts); },
         1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reg().DeleteKey(std::string(kProfileRoot));
        SetInt(c.section, c.value, c.stored);
        CIntercom icom;
        icom.LoadFromRegistry();
        EXPECT_EQ(c.field(icom), c.loaded);
        // Read from the file by a new Registry: the value the operator stored has to stay even
        // though the description uses another.
        EXPECT_EQ(Registry(FilePath()).GetInt(Path(c.section), c.value), c.stored);
    }
}

TEST_F(IntercomRegistry, PerFramePorts)
{
    struct Case {
        const char* name; bool cap79; int frames; std::array<int32_t, 8> stored; std::array<uint16_t, 8> split;
    };
    // Spreading deals out whole cards of eight ports: 136 ports are 17 cards, so two frames get 9
    // and 8 of them (72 and 64), three get 6, 6 and 5. A frame of 0 or less rejects the stored
    // split even if the sum is 136, and so does a sum above 1024 (1000 + 16 + 16). A sum of
    // exactly 1024 is accepted although the port count is 136. Entries past the frame count are
    // ignored, like the 8 in the first case.
    const Case cases[] = {
        {"stored split", true, 2, {64, 72, 8}, {64, 72, 0}},
        {"a frame of 0 spreads the ports", true, 2, {136, 0}, {72, 64}},
        {"without capability 79 the ports are spread", false, 2, {64, 72}, {72, 64}},
        {"a negative frame spreads the ports", true, 2, {-8, 144}, {72, 64}},
        {"frames beyond the port map spread the ports", true, 3, {1000, 16, 16}, {48, 48, 40}},
        {"frames that fill the port map exactly", true, 8, {128, 128, 128, 128, 128, 128, 128, 128},
         {128, 128, 128, 128, 128, 128, 128, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reg().DeleteKey(std::string(kProfileRoot));
        SetInt("capabilities", "NoVAC16Support", c.cap79 ? 0 : 1);
        SetInt("resources", "DefaultNumFrames", c.frames);
        for (int f = 0; f < 8; ++f)
            SetInt("resources", ("DefaultNumPortsInFrame" + std::to_string(f + 1)).c_str(), c.stored[size_t(f)]);
        CIntercom icom;
        icom.LoadFromRegistry();
        EXPECT_EQ(icom.framePorts, c.split);
        ExpectLayoutWithinBounds(icom);
    }
}

TEST_F(IntercomRegistry, ResourceCountsFollowTheCapabilities)
{
    // A stored 1 takes these capabilities away. The counts that depend on them then load as 0, and
    // the alpha size as 4, whatever the resources section says.
    for (const char* name : {"NoAlphaSizeConfiguration", "NoUserProgrammableLogic", "NoAssignmentGroups",
                             "NoIFBSpecialLists"})
        SetInt("capabilities", name, 1);
    SetInt("resources", "DefaultAlphaSize", 8);
    SetInt("resources", "DefaultNumRY", 40);
    CIntercom icom;
    icom.LoadFromRegistry();
    EXPECT_EQ(icom.alphaSize, 4);
    EXPECT_EQ(icom.numUPLStatements, 0);
    EXPECT_EQ(icom.numUPLResources, 0);
    EXPECT_EQ(icom.numGroups, 0);
    EXPECT_EQ(icom.numIFBSpecialLists, 0);
    EXPECT_EQ(icom.numPXB16Units, 6);
    // The profile keeps what it holds.
    EXPECT_EQ(Reg().GetInt(Path("resources"), "DefaultAlphaSize"), 8);
    // The default is written even though the description uses 0, so the count is there again once
    // the capability returns.
    EXPECT_EQ(Reg().GetInt(Path("resources"), "DefaultNumUPL"), 256);
}

TEST_F(IntercomRegistry, SaveAndLoadBack)
{
    CIntercom& icom = CIntercom::Current();
    icom = CIntercom();
    icom.LoadFromRegistry();
    icom.numFrames = 2;
    icom.SetPortCount(200);
    icom.numPartyLines = 40;
    icom.numDims = 12;
    icom.SetGPIInputCount(128);
    icom.alphaSize = 6;
    icom.maxMatrices = 24;
    icom.name = "NORTH";
    icom.talkLevels = 4;
    icom.numCWWs = 1;
    // Two tally options without the third can only come back because split tallies are present by
    // default; without that capability the load would set either all three or none.
    icom.options = IntercomOption::UseTestAudio | IntercomOption::ReduceTallies | IntercomOption::ShortPLTallies;
    icom.maxTrunkPriority = 9;
    icom.SetCapability(45, true);
    // The split adds up to the 200 ports set above and has no empty frame among the two in use, so
    // the load takes it as stored.
    icom.framePorts = {104, 96, 0, 0, 0, 0, 0, 0};
    // Slots are derived from the frame split, so they are worked out again after it changes; the
    // port slots compared below depend on it.
    icom.RecalcSlotLayout();
    icom.SaveToRegistry();

    CIntercom back;
    back.LoadFromRegistry();
    EXPECT_TRUE(CIntercom::IsSameAs(icom, back));
    EXPECT_EQ(back.framePorts, icom.framePorts);
    EXPECT_EQ(back.portSlot, icom.portSlot);
    // A load does not create this value in a new profile; it appears only once a description has
    // been saved.
    EXPECT_EQ(Reg().GetInt(Path("keypanels"), "NumCWWs"), 1);
    // The gains are not saved with the description: their load writes them.
    EXPECT_EQ(Reg().GetInt(Path("gains"), "MaxTrim"), 232);
}

TEST_F(IntercomRegistry, StoredAlphaSizeIsOneTheTextsHave)
{
    // With multiple alpha sizes the preferred size is stored, not the description's 8. A
    // preference of 5 is not a size the texts come in (4, 6 or 8) and is stored as 4, while 6 is
    // stored unchanged.
    CurrentAlphaPreferences().PreferredAlphaSize = 5;
    CIntercom& icom = CIntercom::Current();
    icom.SetCapability(Capability::KeypanelMultipleAlphaSizes, true);
    icom.alphaSize = 8;
    icom.SaveResources();
    EXPECT_EQ(Reg().GetInt(Path("resources"), "DefaultAlphaSize"), 4);
    CurrentAlphaPreferences().PreferredAlphaSize = 6;
    icom.SaveResources();
    EXPECT_EQ(Reg().GetInt(Path("resources"), "DefaultAlphaSize"), 6);
}

TEST_F(IntercomRegistry, VirnWithoutTrunkInspectionKeepsStoredTrunkPriorities)
{
    SetInt("priorities", "MaxTrunkPriority", 7);
    CIntercom& icom = CIntercom::Current();
    // A VIRN without trunk inspection leaves the trunk priorities in the profile alone: the stored
    // 7 is not replaced by 10, and missing trunk values are not created. The IFB priorities are
    // saved all the same.
    icom.isVirn = 1;
    icom.SetCapability(Capability::TrunkInspect, false);
    icom.maxTrunkPriority = 10;
    icom.maxIFBPriority = 5;
    icom.SavePriorities();
    EXPECT_EQ(Reg().GetInt(Path("priorities"), "MaxTrunkPriority"), 7);
    EXPECT_FALSE(Reg().GetValue(Path("priorities"), "MinTrunkIFBPriority").has_value());
    EXPECT_EQ(Reg().GetInt(Path("priorities"), "MaxIFBPriority"), 5);

    // Only the capability changes between the two saves, which shows that it, and not the family
    // by itself, holds the trunk priorities back.
    icom.SetCapability(Capability::TrunkInspect, true);
    icom.SavePriorities();
    EXPECT_EQ(Reg().GetInt(Path("priorities"), "MaxTrunkPriority"), 10);
}

TEST_F(IntercomRegistry, ProfileOfAnotherIntercom)
{
    SetInt("resources", "DefaultNumPort", 64);
    // The profile path follows the current intercom. If the switch failed, the load would read the
    // 64 ports stored above, so the test stops here in that case.
    ASSERT_TRUE(SetCurrentIntercom("Annex"));
    CIntercom icom;
    icom.LoadResources();
    EXPECT_EQ(icom.numPorts, 136);
    EXPECT_TRUE(Reg().KeyExists(std::string(kProfileRoot) + "\\Intercoms\\Annex\\resources"));
}

// Whatever the settings hold, the description stays inside its tables.
TEST_F(IntercomRegistry, HostileProfiles)
{
    // Numbers and texts are kept apart because the store distinguishes their types; one case puts
    // a text where the load expects a number.
    struct Case {
        const char* name; std::vector<std::tuple<const char*, const char*, int32_t>> ints;
        std::vector<std::tuple<const char*, const char*, const char*>> texts;
    };
    const Case cases[] = {
        {"frames 0", {{"resources", "DefaultNumFrames", 0}}, {}},
        {"frames -1", {{"resources", "DefaultNumFrames", -1}}, {}},
        {"frames 65537", {{"resources", "DefaultNumFrames", 65537}}, {}},
        {"frames as text", {}, {{"resources", "DefaultNumFrames", "8"}}},
        {"ports -1", {{"resources", "DefaultNumPort", -1}}, {}},
        {"ports 1025 over 8 frames", {{"resources", "DefaultNumFrames", 8}, {"resources", "DefaultNumPort", 1025}}, {}},
        {"per-frame ports of 65535",
         {{"resources", "DefaultNumFrames", 8}, {"resources", "DefaultNumPortsInFrame1", 65535},
          {"resources", "DefaultNumPortsInFrame8", 65535}},
         {}},
        {"8 high-density frames, KLB links and redundant audio",
         {{"capabilities", "NotKLBSystem", 0}, {"resources", "DefaultNumFrames", 8},
          {"resources", "DefaultNumPort", 1024}},
         {{"options", "UseRedundantAudio", "Y"}, {"options", "UseHighDensity", "Y"}}},
        {"KLC reported but never loaded", {{"capabilities", "NotReserved", 0}, {"resources", "DefaultNumFrames", 8}},
         {}},
        {"VIRN and DALVEX at once",
         {{"capabilities", "NotVirnIntercom", 0}, {"capabilities", "NotDalvexIntercom", 0},
          {"resources", "DefaultNumFrames", 8}, {"resources", "DefaultNumPort", 1024}},
         {}},
        {"geometry far beyond the pages",
         {{"keypanels", "NumKeysPerPage", 65535}, {"keypanels", "NumPanelsPerPort", 40000},
          {"keypanels", "NumTalkLevels", -5}},
         {}},
        {"gains beyond a byte",
         {{"gains", "MaxCrosspointVolume", 100000}, {"gains", "MinCrosspointVolume", -3},
          {"gains", "MEROUnityInputTrim", 70000}},
         {}},
        {"alpha size 5", {{"resources", "DefaultAlphaSize", 5}}, {}},
        {"every gain-table entry empty", {{"gains\\GainTable", "Index006MixerValue", 65535}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reg().DeleteKey(std::string(kProfileRoot));
        for (const auto& [section, value, number] : c.ints)
            SetInt(section, value, number);
        for (const auto& [section, value, text] : c.texts)
            SetString(section, value, text);
        CIntercom icom;
        icom.LoadFromRegistry();
        // The exact fallback is left to the tests above. Here it only matters that the counts stay
        // within the arrays they index, whatever was stored.
        EXPECT_GE(icom.numFrames, 1);
        EXPECT_LE(icom.numFrames, kMaxFrames);
        EXPECT_LE(icom.numPorts, kMaxPorts);
        EXPECT_LE(PortsInFrames(icom), uint32_t(kMaxPorts));
        EXPECT_TRUE(icom.GetAlphaSize() == 4 || icom.GetAlphaSize() == 6 || icom.GetAlphaSize() == 8);
        EXPECT_GT(icom.RecordSize(35), 0u);
        ExpectLayoutWithinBounds(icom);
        // A description loaded from such a profile must also be usable afterwards: it is saved,
        // written to a sizing record of the size it asks for, and read back by a fresh
        // description.
        icom.SaveToRegistry();
        std::vector<uint8_t> record(icom.SizingRecordSize());
        EXPECT_TRUE(icom.EncodeSizing(record));
        CIntercom back;
        EXPECT_TRUE(back.DecodeSizing(record));
    }

    // The legitimate largest layout reserves more than 32 slots.
    Reg().DeleteKey(std::string(kProfileRoot));
    SetInt("capabilities", "NotKLBSystem", 0);
    SetInt("resources", "DefaultNumFrames", 8);
    SetInt("resources", "DefaultNumPort", 1024);
    SetString("options", "UseRedundantAudio", "Y");
    SetString("options", "UseHighDensity", "Y");
    CIntercom largest;
    largest.LoadFromRegistry();
    // 112 is 14 slots for each of eight frames. The last entry is 133: seven full frames of 17
    // slots, then 1 plus 13, the highest of the offsets 0 to 13.
    EXPECT_EQ(largest.reservedSlotCount, 112);
    EXPECT_EQ(largest.reservedSlotList[111], 7 * 17 + 1 + 13);
    // Reserving that many slots must not cost any ports: the frames still hold the full 1024.
    EXPECT_EQ(PortsInFrames(largest), 1024u);
}
