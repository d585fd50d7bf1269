// The configuration sheet's rules: locks, validation, what its pages write
// into a description, a sizing request and the profile, and the steps of
// its Apply button.

#include <gtest/gtest.h>

#include "ScriptedPrompt.h"
#include "SetupFixture.h"
#include "setup/ConfigSheetModel.h"

namespace {

// A MERO description with the default capabilities.
CIntercom MeroIntercom()
{
    CIntercom icom;
    icom.ResetCapabilities(1);
    icom.isMero = 1;
    return icom;
}

// Mode 1 is FILE and mode 0 is ONLINE, as the case names below show. The other fields keep their
// defaults, so a test that needs viewOrServer or configRestricted sets it on the returned copy.
ConfigSheetEnv Env(int mode, bool resizing = false)
{
    ConfigSheetEnv env;
    env.appMode = mode;
    env.allowOnlineResizing = resizing;
    return env;
}

} // namespace

TEST(ConfigSheetLocks, Rules)
{
    struct Case {
        const char* name;
        int mode;
        bool viewOrServer, resizing, cap22, cap2, cap43;
        bool resLocked, optLocked, test, apply;
    };
    // In the ONLINE rows the test button needs the resizing preference and capability 22, and
    // Apply also needs viewOrServer to be false. The resource page opens only where 22 and 2 are
    // both set; the option page also opens on 2 alone, or on 43 together with 22.
    const Case cases[] = {
        {"file", 1, false, false, true, true, false, false, false, false, true},
        // Nothing may change in VIEW: FILE mode's Apply is off too.
        {"file in VIEW", 1, true, false, true, true, false, true, true, false, false},
        {"online all", 0, false, true, true, true, false, false, false, true, true},
        {"online no preference", 0, false, false, true, true, false, true, true, false, false},
        {"online without 22", 0, false, true, false, true, false, true, false, false, false},
        {"online with 43 only", 0, false, true, true, false, true, true, false, true, true},
        {"online none", 0, false, true, false, false, false, true, true, false, false},
        {"online server", 0, true, true, true, true, false, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three capabilities are written in each pass, set or cleared, so no result depends on
        // what a new CIntercom starts with.
        CIntercom icom;
        icom.SetCapability(22, c.cap22);
        icom.SetCapability(2, c.cap2);
        icom.SetCapability(43, c.cap43);
        ConfigSheetEnv env = Env(c.mode, c.resizing);
        env.viewOrServer = c.viewOrServer;
        EXPECT_EQ(IsResourcePageLocked(icom, env), c.resLocked);
        EXPECT_EQ(IsOptionPageLocked(icom, env), c.optLocked);
        EXPECT_EQ(IsTestButtonEnabled(icom, env), c.test);
        EXPECT_EQ(IsApplyButtonEnabled(icom, env), c.apply);
    }
}

TEST(ConfigSheetLocks, RestrictedUserGetsReadOnlyPages)
{
    CIntercom icom = MeroIntercom();
    // FILE mode by itself leaves the pages open and Apply enabled, as the first case of Rules
    // shows, so the closed state expected here comes from configRestricted.
    ConfigSheetEnv env = Env(1);
    env.configRestricted = true;
    CResourcePageModel page;
    page.LoadFromIntercom(icom, env, false);
    const ResourcePageView v = page.View(icom, env);
    EXPECT_TRUE(v.readOnly);
    EXPECT_FALSE(v.resetEnabled);
    // Neither the wizard nor Apply can change what the pages cannot.
    EXPECT_FALSE(v.wizardEnabled);
    EXPECT_FALSE(IsApplyButtonEnabled(icom, env));
    // The last argument is the lock. With it set the toggle is refused and returns false; the same
    // capability toggles when it is false, as NotReservedRowDoesNotToggle shows.
    EXPECT_FALSE(ToggleCapability(icom, 3, true));
    // A locked row starts with \x08, and \x01 goes before Yes where \x02 goes before No. The Yes
    // also proves that the refused toggle left capability 3 set.
    EXPECT_EQ(CapabilityRowText(3, icom, true), "\x08Volumes\t\x01Yes");
}

TEST(ConfigSheetResources, Validation)
{
    // The row indexes page.rows, and a null error means that the value must be accepted.
    struct Case {
        const char* name;
        int row;
        uint32_t value;
        bool extended;
        const char* error;
    };
    // 128 is a multiple of 8, so the basic GPI case can fail on the range alone. In the last case
    // 999 + 999 = 1998 is still below 2038, so values loaded into other rows must count towards
    // the total as well.
    const Case cases[] = {
        {"GPI outputs 12", 14, 12, false, "Please enter an integer that is a multiple of 8"},
        {"GPI inputs 128 basic", 19, 128, false, "Please enter an integer between 0 and 120."},
        {"GPI inputs 128 extended", 19, 128, true, nullptr},
        {"UPL statements 2001", 18, 2001, true, "Please enter an integer between 0 and 2000."},
        {"party lines 128 basic", 10, 128, false, "Please enter an integer between 0 and 127."},
        {"party lines 999 extended", 10, 999, true, nullptr},
        // With 999 party lines the IFB row is where the total passes 2038.
        {"combined total", 11, 999, true, "You may only have a combined total of 2038 key assignable resources"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom = MeroIntercom();
        // Capability 27 widens the ranges: 128 GPI inputs are refused without it and accepted with
        // it. The UPL statement limit of 2000 holds even when it is set.
        icom.SetCapability(27, c.extended);
        CResourcePageModel page;
        // Loading fills the rows with values that pass, so the row overwritten next is the one
        // that decides the result.
        page.LoadFromIntercom(icom, Env(1), false);
        page.rows[size_t(c.row)] = c.value;
        // One row of 999 cannot reach the combined limit. Raising the party lines too moves the
        // error to the IFB row, where the running total goes over.
        if (c.row == 11)
            page.rows[10] = 999;
        SheetError error;
        EXPECT_EQ(page.Validate(icom, &error), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(error.text, c.error);
            // The row must be reported along with the text, because the same kind of message can
            // belong to several rows.
            EXPECT_EQ(error.row, c.row);
        }
    }
}

TEST(ConfigSheetResources, FrameRows)
{
    CIntercom icom = MeroIntercom();
    CResourcePageModel page;
    page.LoadFromIntercom(icom, Env(1), false);
    page.type = IntercomType::MeroMulti;
    page.klbLinks = true;
    page.rows[kRowFrames] = 2;
    // This total deliberately disagrees with the frame rows below, which add up to 128 + 64 = 192.
    page.rows[kRowPorts] = 128;
    page.rows[kRowFrame1] = 128;
    page.rows[kRowFrame1 + 1] = 64;
    // The limit depends on the type and links set above, so it is worked out after them and stored
    // in the page. It has to be refreshed before Validate if either changes.
    page.largestPortsPerFrame = page.LargestPortsPerFrame(icom, Env(1));
    EXPECT_EQ(page.largestPortsPerFrame, 128u);
    SheetError error;
    ASSERT_TRUE(page.Validate(icom, &error)) << error.text;
    // Validate does more than check: it replaces the port total with the sum of the frame rows, so
    // the 128 entered above becomes 192.
    EXPECT_EQ(page.rows[kRowPorts], 192u);
    const ResourcePageView v = page.View(icom, Env(1));
    EXPECT_EQ(v.typeText, "MERO w/KLB");
    // Port ranges run on from frame to frame, padded to three digits. Frame 1 covers 1 to 128, and
    // frame 2 starts at 129 and ends at 128 + 64 = 192.
    EXPECT_EQ(v.frameRangeText[0], "(001 - 128)");
    EXPECT_EQ(v.frameRangeText[1], "(129 - 192)");
    // With two frames, the rows for frames 1 and 2 are shown and the row for frame 3 is hidden.
    EXPECT_TRUE(v.rowShown[kRowFrame1 + 1]);
    EXPECT_FALSE(v.rowShown[kRowFrame1 + 2]);

    page.rows[kRowFrame1 + 1] = 4;
    EXPECT_FALSE(page.Validate(icom, &error));
    EXPECT_EQ(error.text, "Each frame must have at least 8 ports.");
    // 136 is a multiple of 8 and above the minimum, so the per-frame limit of 128 is what refuses
    // it.
    page.rows[kRowFrame1 + 1] = 136;
    EXPECT_FALSE(page.Validate(icom, &error));
    EXPECT_EQ(error.text, "The current configuration supports no more than 128 ports per frame.");
}

TEST(ConfigSheetResources, ApplyKeepsTheKLCFlagsItOffersNoBoxFor)
{
    // A two-frame MERO linked by KLC bus expanders with KLC wiring.
    CIntercom icom = MeroIntercom();
    icom.SetCapability(93, true);
    icom.SetCapability(46, true);
    icom.numFrames = 2;
    icom.framePorts = {64, 64};
    // RemoteTrunkMaster stands for a flag the resource page must carry through untouched.
    // UseHighDensity is left out on purpose, so that its appearance after the apply can be seen.
    icom.options = IntercomOption::KLCLinks | IntercomOption::RemoteTrunkMaster;
    CResourcePageModel page;
    page.LoadFromIntercom(icom, Env(1), false);
    EXPECT_TRUE(page.klcLinks);
    EXPECT_FALSE(page.klbLinks);
    EXPECT_TRUE(page.klcWiring);
    // The type was never set here: loading derives it from the description.
    EXPECT_EQ(page.type, IntercomType::MeroMulti);
    EXPECT_EQ(page.View(icom, Env(1)).typeText, "MERO w/KLC");
    // A page that was just loaded must not report a box as changed, even where the KLC state came
    // from the description and not from a click.
    EXPECT_FALSE(page.BoxChanged(3, icom));
    page.rows[10] = 48; // party lines
    page.ApplyToIntercom(icom, Env(1), false);
    // KLC wiring implies high density; nothing else of the options moves.
    EXPECT_EQ(icom.options,
              IntercomOption::KLCLinks | IntercomOption::RemoteTrunkMaster | IntercomOption::UseHighDensity);
    // Outside ONLINE an apply also writes capabilities, as the test of the types below shows, so
    // these two have to survive it.
    EXPECT_TRUE(icom.HasCapability(93));
    EXPECT_TRUE(icom.HasCapability(46));
    EXPECT_EQ(icom.numPartyLines, 48);

    // Without KLC the page sets none of it.
    CIntercom plain = MeroIntercom();
    plain.options = IntercomOption::RemoteTrunkMaster;
    // The same page object is loaded again, so the load must also clear the klcLinks and klcWiring
    // left true by the first description.
    page.LoadFromIntercom(plain, Env(1), false);
    EXPECT_FALSE(page.klcLinks || page.klcWiring);
    page.ApplyToIntercom(plain, Env(1), false);
    EXPECT_EQ(plain.options, IntercomOption::RemoteTrunkMaster);
    EXPECT_FALSE(plain.HasCapability(93));
}

TEST(ConfigSheetResources, CapabilitiesFollowTheTypeOutsideOnline)
{
    struct Case {
        int type;
        bool c93, c46, c20, c65, c43;
    };
    // Virn turns on 20 and 43, Dalvex turns on 65, MeroRN turns on 43 and MeroSingle none of the
    // five. 93 and 46 stay off throughout, since no case here uses KLC.
    const Case cases[] = {
        {IntercomType::Virn, false, false, true, false, true},
        {IntercomType::Dalvex, false, false, false, true, false},
        {IntercomType::MeroRN, false, false, false, false, true},
        {IntercomType::MeroSingle, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CIntercom icom = MeroIntercom();
        CResourcePageModel page;
        page.LoadFromIntercom(icom, Env(1), false);
        // The type is set after the load, because loading replaces it with the one derived from
        // the description.
        page.type = c.type;
        page.ApplyToIntercom(icom, Env(1), false);
        EXPECT_EQ(icom.HasCapability(93), c.c93);
        EXPECT_EQ(icom.HasCapability(46), c.c46);
        EXPECT_EQ(icom.HasCapability(20), c.c20);
        EXPECT_EQ(icom.HasCapability(65), c.c65);
        EXPECT_EQ(icom.HasCapability(43), c.c43);
    }
    // ONLINE leaves the bits alone.
    CIntercom icom = MeroIntercom();
    CResourcePageModel page;
    page.LoadFromIntercom(icom, Env(0), false);
    // Virn turns on capability 20 in the cases above, so finding it still clear shows that an
    // ONLINE apply skipped the capabilities.
    page.type = IntercomType::Virn;
    page.ApplyToIntercom(icom, Env(0), false);
    EXPECT_FALSE(icom.HasCapability(20));
}

TEST(ConfigSheetResources, WizardFinishRefillsFrames)
{
    CIntercom icom = MeroIntercom();
    CResourcePageModel page;
    page.LoadFromIntercom(icom, Env(1), false);
    // The wizard starts from the page's current values: 136 is the port count loaded from the
    // description.
    WizardState s = page.MakeWizardState();
    EXPECT_EQ(s.ports, 136);
    s.type = IntercomType::MeroMulti;
    s.frames = 3;
    s.ports = 384;
    s.klbLinks = 1;
    s.reservedSlots = 1;
    // Taking the result spreads the ports over the frames, 384 / 3 = 128 in each, and sets the
    // rows past the last frame to 0.
    page.TakeWizardResult(s, icom, Env(1));
    EXPECT_EQ(page.rows[kRowFrames], 3u);
    EXPECT_EQ(page.rows[kRowPorts], 384u);
    // Standard density with KLB links: 128 ports per frame.
    EXPECT_EQ(page.rows[kRowFrame1], 128u);
    EXPECT_EQ(page.rows[kRowFrame1 + 2], 128u);
    EXPECT_EQ(page.rows[kRowFrame1 + 3], 0u);

    // A type change takes the family defaults.
    s.type = IntercomType::Dalvex;
    s.frames = 2;
    s.ports = 64;
    s.klbLinks = 0;
    s.reservedSlots = 0;
    // The type now differs from the page's, so resources are reset as well: the party lines become
    // 64, although the description has 96. The ports are spread again, 64 / 2 = 32 per frame.
    page.TakeWizardResult(s, icom, Env(1));
    EXPECT_EQ(page.rows[10], 64u); // party lines
    EXPECT_EQ(page.rows[kRowFrame1], 32u);
    EXPECT_EQ(page.rows[kRowFrame1 + 1], 32u);
}

TEST(ConfigSheetOptions, LookupAlphasFollowTheDescription)
{
    CIntercom icom = MeroIntercom();
    // UseTestAudio is the control: it has to come through both applies below unchanged, while the
    // lookup alpha bit follows its box.
    icom.options = IntercomOption::UseLookupAlphas | IntercomOption::UseTestAudio;
    COptionPageModel page;
    page.LoadFromIntercom(icom, false);
    EXPECT_TRUE(page.boxes[COptionPageModel::LookupAlphas]);
    // Changed compares the page with the description, so it must be false right after a load, and
    // applying such a page must leave the options as they were.
    EXPECT_FALSE(page.Changed(icom));
    page.ApplyToIntercom(icom, false);
    EXPECT_EQ(icom.options, IntercomOption::UseLookupAlphas | IntercomOption::UseTestAudio);
    // Unchecking the box clears the bit.
    page.boxes[COptionPageModel::LookupAlphas] = false;
    page.ApplyToIntercom(icom, false);
    EXPECT_EQ(icom.options, IntercomOption::UseTestAudio);
}

TEST(ConfigSheetOptions, TalliesWithoutSplitCapability)
{
    CIntercom icom = MeroIntercom();
    icom.SetCapability(72, false);
    COptionPageModel page;
    page.LoadFromIntercom(icom, false);
    page.ClickBox(COptionPageModel::InUseTrunkTallies, true, icom);
    // Without capability 72 the two tallies are not separate choices, so a click on one box checks
    // the other too.
    EXPECT_TRUE(page.boxes[COptionPageModel::OffHookBHVTallies]);
    // The split tally bits lie outside what the page stores without
    // capability 72: they keep their values.
    icom.options = IntercomOption::ShortPLTallies;
    page.ApplyToIntercom(icom, false);
    // The mask picks out bits 0x1000, 0x0800 and 0x0008. The result 0x1008 means that the first
    // and last are set and 0x0800 is clear.
    EXPECT_EQ(icom.options & 0x1808, 0x1008);
}

TEST(ConfigSheetOptions, Validation)
{
    struct Case {
        const char* name;
        // A pointer to member lets each case name the field it overwrites, so one loop can serve
        // all of them.
        uint32_t COptionPageModel::*field;
        uint32_t value;
        const char* error;
    };
    // Two limits are not constants: 137 exceeds the 136 ports passed to Validate, and 65 exceeds
    // the 64 labels that the default keys and pages allow.
    const Case cases[] = {
        {"talk 5", &COptionPageModel::talkLevels, 5, "Please enter an integer between 2 and 4."},
        {"keys 18", &COptionPageModel::keysPerPage, 18, "Please enter an integer that is a multiple of 4"},
        {"labelled ports beyond ports", &COptionPageModel::portsWithKeyLabels, 137,
         "Please enter an integer between 0 and 136."},
        {"labels beyond keys x pages", &COptionPageModel::keyLabelsPerPort, 65,
         "Please enter an integer between 0 and 64."},
        {"fine", &COptionPageModel::maxIFBPriority, 8, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COptionPageModel page;
        // The member access binds tighter than the pointer-to-member operator, so this reads as
        // page.*(c.field). The page is never loaded, and its other fields keep defaults that pass.
        page.*c.field = c.value;
        SheetError error;
        EXPECT_EQ(page.Validate(136, &error), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(error.text, c.error);
        }
    }
}

TEST(ConfigSheetCapabilities, Descriptions)
{
    struct Case {
        const char* name;
        const char* description;
    };
    // A leading No or Not is dropped and the rest is split into words. In a run of capitals the
    // last one starts the next word when a small letter follows, so UPLKeypanel gives UPL
    // Keypanel. Digits stay joined to capitals, as in DMT102, but are split from small letters, as
    // in Reserved 2.
    const Case cases[] = {
        {"NoIFBPRangeQuery", "IFBP Range Query"},
        {"NoDMT102Support", "DMT102 Support"},
        {"NotKLBSystem", "KLB System"},
        {"NoVolumes", "Volumes"},
        {"NoUPLKeypanelHeadsetAndLEDControl", "UPL Keypanel Headset And LED Control"},
        {"NotReserved2", "Reserved 2"},
        {"NoVAC16Support", "VAC16 Support"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CapabilityDescription(c.name), c.description);
    }
    CIntercom icom;
    const auto rows = CapabilityRows(icom);
    EXPECT_EQ(rows.size(), 100u); // bit 71 has no name
    // Rows are ordered by description, so a row's position is not its capability number.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const auto& a, const auto& b) { return a.description < b.description; }));
    // This description never had its capabilities reset, so 3 is off and the row reads No, without
    // the \x08 of a locked row.
    EXPECT_EQ(CapabilityRowText(3, icom, false), "Volumes\t\x02No");
}

// Runs the whole sheet with hooks that record instead of acting. The counters, the sent requests
// and the asked prompts belong to the fixture, so they add up over the passes of a case loop
// unless the test resets them.
class ConfigSheetApply : public SetupFixture {
protected:
    ConfigSheetHooks Hooks()
    {
        // The hooks capture this, so a sheet holding them must not outlive the fixture; the tests
        // keep their sheets as locals.
        ConfigSheetHooks h;
        h.rebuildDocument = [this] { ++rebuilt; };
        h.clearUndoAndHistory = [this] { ++cleared; };
        h.refreshView = [this] { ++refreshed; };
        h.currentView = [] { return std::pair{1, 1}; }; // the party line view
        h.switchView = [this](int v) { switchedTo = v; };
        // The hook owns the request and frees it on return, so a copy is kept for the test to
        // inspect.
        h.sendSizing = [this](std::unique_ptr<SystemConfiguration> r) { sent.push_back(*r); };
        return h;
    }
    // Only the presence of the value counts, not its number, so the key must be deleted before a
    // case that expects nothing saved.
    bool ResourcesSaved() { return Reg().GetInt(Path("resources"), "DefaultNumPL").has_value(); }

    // -1 means that no switch took place, since 0 is a real view that the tests expect.
    int rebuilt = 0, cleared = 0, refreshed = 0, switchedTo = -1;
    std::vector<SystemConfiguration> sent;
    ScriptedPrompt prompt;
};

TEST_F(ConfigSheetApply, FileModeWritesProfileOnlyOnYes)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        bool applied, saved;
    };
    // The first answer is for the warning and the second for the question about saving as default.
    // Cancel at either one must leave the description alone, while No still applies the change and
    // only skips the profile.
    const Case cases[] = {
        {"cancel warning", {AnswerCancel}, false, false},
        {"cancel default", {AnswerOk, AnswerCancel}, false, false},
        {"no", {AnswerOk, AnswerNo}, true, false},
        {"yes", {AnswerOk, AnswerYes}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom = MeroIntercom();
        // Removes what an earlier pass saved, which would otherwise make ResourcesSaved true for
        // this one.
        Reg().DeleteKey(Path("resources"));
        rebuilt = 0;
        for (int a : c.answers)
            prompt.Answer(a);
        CConfigSheetModel sheet(icom, Env(1), Hooks());
        sheet.Load(false);
        // The currentView hook reports the party line view, which cannot stay once there are no
        // party lines. An applied change must therefore switch to view 0.
        sheet.resources.rows[10] = 0; // no party lines: the party line view goes
        EXPECT_EQ(sheet.Apply(), c.applied);
        EXPECT_EQ(rebuilt, c.applied ? 1 : 0);
        // The sheet works on the caller's description: 96 is the value it had before, and it must
        // survive both kinds of cancel.
        EXPECT_EQ(icom.numPartyLines, c.applied ? 0 : 96);
        EXPECT_EQ(ResourcesSaved(), c.saved);
        EXPECT_EQ(switchedTo, c.applied ? 0 : -1);
        switchedTo = -1;
        EXPECT_TRUE(sent.empty());
    }
    // The prompts of all passes are kept in order, so index 0 is the warning from the first case.
    EXPECT_EQ(prompt.asked[0].text, ConfigSheetText::kFileWarning);
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
}

TEST_F(ConfigSheetApply, FileModeApplyKeepsKLCAndLookupAlphas)
{
    CIntercom icom = MeroIntercom();
    icom.SetCapability(93, true);
    icom.SetCapability(46, true);
    icom.SetCapability(33, true);
    icom.numFrames = 2;
    icom.framePorts = {64, 64};
    icom.SetPortCount(128);
    // UseHighDensity is set from the start because KLC wiring implies it, so a correct apply
    // leaves the whole options word equal to this one.
    icom.options = IntercomOption::KLCLinks | IntercomOption::UseLookupAlphas | IntercomOption::UseHighDensity;
    prompt.Answer(AnswerOk);
    prompt.Answer(AnswerNo);
    CConfigSheetModel sheet(icom, Env(1), Hooks());
    sheet.Load(false);
    sheet.resources.rows[10] = 48; // party lines: the one thing the user changed
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(icom.numPartyLines, 48);
    // The resource page and the option page both write into this word, so the exact comparison
    // shows that neither clears the other's bits.
    EXPECT_EQ(icom.options, IntercomOption::KLCLinks | IntercomOption::UseLookupAlphas |
                                IntercomOption::UseHighDensity);
    EXPECT_TRUE(icom.HasCapability(93));
    EXPECT_TRUE(icom.HasCapability(46));
}

TEST_F(ConfigSheetApply, OnlineTestAndApplySendSizing)
{
    struct Case {
        const char* name;
        bool cap79, cap77;
        int extended;
    };
    // Either of capabilities 79 and 77 is enough to have the request marked as extended.
    const Case cases[] = {{"basic", false, false, 0}, {"extended by 79", true, false, 1}, {"extended by 77", false, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom = MeroIntercom();
        icom.SetCapability(2, true);
        icom.SetCapability(79, c.cap79);
        icom.SetCapability(77, c.cap77);
        // Requests pile up in the fixture, and the exact counts below need an empty list in each
        // pass.
        sent.clear();
        CConfigSheetModel sheet(icom, Env(0, true), Hooks());
        sheet.Load(false);
        sheet.resources.rows[11] = 48; // IFBs
        ASSERT_TRUE(sheet.Test());
        ASSERT_EQ(sent.size(), 1u);
        // The flag tells the two uses apart: 0 asks for a test of the sizes, 1 asks for them to be
        // applied.
        EXPECT_EQ(sent[0].requestFlag, 0);
        EXPECT_EQ(sent[0].extended, c.extended);
        EXPECT_EQ(sent[0].numIFBs, 48);
        EXPECT_EQ(icom.numIFBs, 64); // a test changes nothing

        prompt.Answer(AnswerOk);
        prompt.Answer(AnswerNo);
        ASSERT_TRUE(sheet.Apply());
        // The earlier test request is still in the list, so the one from Apply is the second.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].requestFlag, 1);
        EXPECT_EQ(icom.numIFBs, 48);
    }
    EXPECT_EQ(prompt.asked[0].text, ConfigSheetText::kOnlineWarning);
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);
}

TEST_F(ConfigSheetApply, KeyLabelCheck)
{
    CIntercom icom = MeroIntercom();
    CConfigSheetModel sheet(icom, Env(1), Hooks());
    sheet.Load(false);
    // 200 is more than the 136 ports of the description, which is what makes the check ask.
    sheet.options.portsWithKeyLabels = 200;
    prompt.Answer(AnswerCancel);
    EXPECT_FALSE(sheet.KeyLabelCheck());
    EXPECT_EQ(sheet.options.portsWithKeyLabels, 200u);
    // Cancel left the 200 in place, so the second call asks again. OK then lowers the value to the
    // port count and lets the caller go on.
    prompt.Answer(AnswerOk);
    EXPECT_TRUE(sheet.KeyLabelCheck());
    EXPECT_EQ(sheet.options.portsWithKeyLabels, 136u);
    EXPECT_EQ(prompt.asked.back().text, ConfigSheetText::kKeyLabels);
}

TEST_F(ConfigSheetApply, NotReservedRowDoesNotToggle)
{
    CIntercom icom = MeroIntercom();
    // The lock is off here, so the refusal comes from the capability itself; 3 toggles under the
    // same conditions.
    EXPECT_FALSE(ToggleCapability(icom, 93, false));
    EXPECT_FALSE(icom.HasCapability(93));
    EXPECT_TRUE(ToggleCapability(icom, 3, false));
    EXPECT_FALSE(icom.HasCapability(3));
}
