// The sizing wizard's routing, ranges, frame-link rules and table lookup.

#include <gtest/gtest.h>

#include "setup/SizingWizardModel.h"

namespace {

// Walks the wizard's model through its pages without a window. A test builds the model from a
// WizardState and a WizardEnv, calls the Next step that belongs to the current page, and then
// reads the page, the state or a view. The environment settles the start page and the limits a
// figure is held to, so the same state can take another route online than in FILE mode. Steps have
// to follow the page the model is on, which is why the tests look at Page before they go on. A
// refused figure leaves the model on the size page with an error text.
WizardEnv FileEnv() { return WizardEnv{}; }
// A default WizardEnv is in FILE mode, so fileMode has to be cleared for the card flags to be
// tried online.
WizardEnv OnlineEnv(bool klb, bool vac16, bool klc)
{
    WizardEnv env;
    env.fileMode = false;
    env.klbSystem = klb;
    env.vac16 = vac16;
    env.klcSupport = klc;
    return env;
}

} // namespace

TEST(SizingWizard, SizeByPorts)
{
    struct Case {
        const char* name;
        WizardEnv env;
        int type;
        long figure;
        bool exact;
        const char* error; // nullptr: accepted
        WizardPage next;
        // Compared only when the figure is accepted and frames is not negative; -1 marks the route
        // that stops at Links, where this test does not look at sizes.
        int frames, ports, highDensity;
    };
    // An exact figure must be a multiple of 8: 276 is 34 * 8 + 4 and is refused, while the same
    // figure taken as not exact becomes 280. The row that passes 904, which is 113 * 8, meets the
    // grouping rule, so the upper limit of 896 is what refuses it.
    const Case cases[] = {
        {"dalvex 40 ports", FileEnv(), 1, 40, false, nullptr, WizardPage::Verify, 2, 64, 0},
        {"dalvex 136 ports", FileEnv(), 1, 136, false, "Dalvex intercoms support between 8 and 128 ports.",
         WizardPage::Size, 0, 0, 0},
        {"single exact 276", FileEnv(), 3, 276, true, "Ports must be allocated in groups of 8.", WizardPage::Size, 0,
         0, 0},
        {"single not exact 276", FileEnv(), 3, 276, false, nullptr, WizardPage::Verify, 1, 280, 1},
        {"single 897 in file mode", FileEnv(), 3, 904, true, "MERO intercoms support between 8 and 896 ports.",
         WizardPage::Size, 0, 0, 0},
        // Not exact: the lower bound does not count and the table gives the size.
        {"below 8 counts only when exact", FileEnv(), 3, 4, false, nullptr, WizardPage::Verify, 1, 136, 0},
        {"online KLC 1000", OnlineEnv(false, false, true), 4, 1000, true, nullptr, WizardPage::Links, -1, -1, -1},
        {"online KLB only 120", OnlineEnv(true, false, false), 4, 120, true,
         "MERO intercoms with KLB cards support between 128 and 784 ports.", WizardPage::Size, 0, 0, 0},
        {"online KLB+VAC16 904", OnlineEnv(true, true, false), 4, 904, true,
         "MERO intercoms with KLB and VAC-16 cards support between 16 and 896 ports.", WizardPage::Size, 0, 0, 0},
        {"online single without VAC16", OnlineEnv(false, false, false), 3, 144, true,
         "Single frame MERO intercoms support between 8 and 136 ports.", WizardPage::Size, 0, 0, 0},
        {"online multi without KLB", OnlineEnv(false, false, false), 4, 456, true,
         "Multi-frame MERO intercoms without KLB cards support between 8 and 448 ports.", WizardPage::Size, 0, 0, 0},
        {"online VAC16 single 200", OnlineEnv(false, true, false), 3, 200, true, nullptr, WizardPage::Verify, 1, 200,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WizardState s;
        s.type = c.type;
        CSizingWizardModel w(s, c.env);
        // Some online environments start on the size page, where the type step has no place. Both
        // starts must meet on Size before a figure is entered.
        if (w.Page() == WizardPage::Type)
            w.NextFromType(c.type);
        ASSERT_EQ(w.Page(), WizardPage::Size);
        std::string error;
        const bool ok = w.NextFromSize(false, c.figure, c.exact, &error);
        EXPECT_EQ(ok, c.error == nullptr);
        // A null pointer cannot be compared with a std::string, so an accepted row is compared
        // with an empty text.
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(w.Page(), c.next);
        if (ok && c.frames >= 0) {
            EXPECT_EQ(w.State().frames, c.frames);
            EXPECT_EQ(w.State().ports, c.ports);
            EXPECT_EQ(w.State().highDensity, c.highDensity);
        }
    }
}

TEST(SizingWizard, SizeByFrames)
{
    struct Case {
        const char* name;
        WizardEnv env;
        int type;
        long frames;
        const char* error;
        WizardPage next;
    };
    // The limit depends on the environment as well as the type: type 4 goes up to 7 frames in FILE
    // mode but only to 4 online without KLB. That last route also leaves out the links page, so 4
    // frames lead straight to Verify while 7 in FILE mode lead to Links.
    const Case cases[] = {
        {"dalvex 5", FileEnv(), 1, 5, "Dalvex intercoms support between 1 and 4 frames.", WizardPage::Size},
        {"dalvex 3", FileEnv(), 1, 3, nullptr, WizardPage::Verify},
        {"file 8", FileEnv(), 4, 8, "Multi-frame MERO intercoms support between 2 and 7 frames.", WizardPage::Size},
        {"file 7", FileEnv(), 4, 7, nullptr, WizardPage::Links},
        {"online KLC 1", OnlineEnv(false, false, true), 4, 1,
         "MERO intercoms with KLC cards support between 2 and 7 frames.", WizardPage::Size},
        {"online KLB 6", OnlineEnv(true, true, false), 4, 6, nullptr, WizardPage::Links},
        {"online KLA 5", OnlineEnv(false, false, false), 4, 5,
         "Multi-frame MERO intercoms without KLB cards support between 2 and 4 frames.", WizardPage::Size},
        {"online KLA 4", OnlineEnv(false, false, false), 4, 4, nullptr, WizardPage::Verify},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WizardState s;
        s.type = c.type;
        CSizingWizardModel w(s, c.env);
        if (w.Page() == WizardPage::Type)
            w.NextFromType(c.type);
        std::string error;
        // The first argument says that the figure counts frames and not ports.
        EXPECT_EQ(w.NextFromSize(true, c.frames, true, &error), c.error == nullptr);
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(w.Page(), c.next);
    }
}

// A Virn has no size to choose: it is fixed at 1 frame and 24 ports, so the model goes past Size,
// Links and Density.
TEST(SizingWizard, VirnInFileModeSkipsToVerify)
{
    CSizingWizardModel w(WizardState{}, FileEnv());
    ASSERT_EQ(w.Page(), WizardPage::Type);
    w.NextFromType(IntercomType::Virn);
    EXPECT_EQ(w.Page(), WizardPage::Verify);
    const VerifyView v = w.Verify();
    EXPECT_EQ(v.type, "Virn");
    EXPECT_EQ(v.frames, "1");
    EXPECT_EQ(v.ports, "24");
    EXPECT_EQ(v.frameLinks, "");
    // Back returns to the page that led here, not to the pages the route left out. After that no
    // page is left to go back to.
    ASSERT_TRUE(w.Back());
    EXPECT_EQ(w.Page(), WizardPage::Type);
    EXPECT_FALSE(w.CanGoBack());
}

TEST(SizingWizard, OnlineStartAndTypes)
{
    WizardState s;
    s.type = IntercomType::MeroSingle;
    // A plain MERO starts on the type page; the first three types are not offered.
    CSizingWizardModel plain(s, OnlineEnv(false, false, false));
    EXPECT_EQ(plain.Page(), WizardPage::Type);
    EXPECT_FALSE(plain.TypeEnabled(IntercomType::Dalvex));
    EXPECT_TRUE(plain.TypeEnabled(IntercomType::MeroMulti));
    // With KLB cards it starts on the size page.
    CSizingWizardModel klb(s, OnlineEnv(true, false, false));
    EXPECT_EQ(klb.Page(), WizardPage::Size);
    EXPECT_FALSE(klb.CanGoBack());
    // A VIRN record becomes MERO single frame outside FILE mode.
    s.type = IntercomType::Virn;
    // The type is converted while the model is built, so the state shows it before any step is
    // taken.
    CSizingWizardModel virn(s, OnlineEnv(false, false, false));
    EXPECT_EQ(virn.State().type, IntercomType::MeroSingle);
}

TEST(SizingWizard, LinksRouteToDensity)
{
    struct Case {
        const char* name;
        bool byFrames;
        long figure;
        bool redundant;
        WizardPage next;
        int highDensity;
    };
    // Redundant links lower the size up to which density is asked: 4 frames reach Density when
    // plain but Verify when redundant. By ports the redundant limit lies between 520 and 528, the
    // next group of 8, and past it high density is set without asking. By frames, the routes that
    // skip the question stay at standard density.
    const Case cases[] = {
        {"3 frames redundant", true, 3, true, WizardPage::Density, 0},
        {"4 frames redundant", true, 4, true, WizardPage::Verify, 0},
        {"5 frames plain", true, 5, false, WizardPage::Verify, 0},
        {"4 frames plain", true, 4, false, WizardPage::Density, 0},
        {"520 ports redundant", false, 520, true, WizardPage::Density, 0},
        {"528 ports redundant", false, 528, true, WizardPage::Verify, 1},
        {"792 ports plain", false, 792, false, WizardPage::Verify, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSizingWizardModel w(WizardState{}, FileEnv());
        w.NextFromType(IntercomType::MeroMulti);
        // No error text is wanted here, so the pointer may be null; each figure is expected to be
        // accepted.
        ASSERT_TRUE(w.NextFromSize(c.byFrames, c.figure, true, nullptr));
        ASSERT_EQ(w.Page(), WizardPage::Links);
        w.NextFromLinks(true, c.redundant, false);
        EXPECT_EQ(w.Page(), c.next);
        // On the Density page the choice is still open, so the column counts only for routes that
        // skipped it.
        if (c.next == WizardPage::Verify) {
            EXPECT_EQ(w.State().highDensity, c.highDensity);
        }
        // Links led to both Density and Verify, so Back must return there from either and not stop
        // at a skipped Density page.
        ASSERT_TRUE(w.Back());
        EXPECT_EQ(w.Page(), WizardPage::Links);
    }
}

TEST(SizingWizard, LinkPageRules)
{
    struct Case {
        const char* name;
        bool file;
        bool byFrames;
        int figure;
        int klb;
        LinkPageView expect;
    };
    // Five frames choose KLB although the state asks for KLA, and six take redundant audio away as
    // well. At 900 ports in FILE mode neither kind of link is offered.
    const Case cases[] = {
        // kla, klb, chosen, redEn, redChk, testEn, testChk
        {"file 3 frames", true, true, 3, 0, {true, true, false, false, false, false, false}},
        {"file 5 frames forces KLB", true, true, 5, 0, {false, true, true, true, false, true, true}},
        {"file 6 frames no redundant", true, true, 6, 1, {false, true, true, false, false, true, true}},
        {"file 900 ports no KLB", true, false, 900, 1, {false, false, false, false, false, false, false}},
        {"online without KLB keeps KLA", false, true, 3, 0, {true, false, false, false, false, false, false}},
        {"online with KLB no KLA", false, true, 3, 1, {false, true, true, true, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WizardState s;
        s.type = IntercomType::MeroMulti;
        s.byFrames = c.byFrames;
        // The figure that is not in use gets a small value, 2 frames or 136 ports, so that only
        // the one under test can trigger a rule.
        s.frames = c.byFrames ? c.figure : 2;
        s.requestedPorts = c.byFrames ? 136 : c.figure;
        s.klbLinks = c.klb;
        // Test audio is asked for in each row, yet it is expected as checked only where KLB links
        // are chosen.
        s.testAudio = 1;
        // Both online rows share one environment, so what tells them apart is klbLinks in the
        // state.
        WizardEnv env = c.file ? FileEnv() : OnlineEnv(true, true, false);
        CSizingWizardModel w(s, env);
        // The view is worked out from the state and the environment, so the model need not be
        // taken to the links page first.
        const LinkPageView v = w.LinkView();
        EXPECT_EQ(v.klaEnabled, c.expect.klaEnabled);
        EXPECT_EQ(v.klbEnabled, c.expect.klbEnabled);
        EXPECT_EQ(v.klbChosen, c.expect.klbChosen);
        EXPECT_EQ(v.redundantEnabled, c.expect.redundantEnabled);
        EXPECT_EQ(v.testEnabled, c.expect.testEnabled);
        EXPECT_EQ(v.testChecked, c.expect.testChecked);
    }
}

TEST(SizingWizard, VerifyLookup)
{
    // By ports 500 with KLB, no redundant, no test audio, standard density.
    WizardState s;
    s.type = IntercomType::MeroMulti;
    s.byFrames = 0;
    s.requestedPorts = 500;
    s.klbLinks = 1;
    s.testAudio = 0;
    s.exactPorts = 0;
    CSizingWizardModel w(s, FileEnv());
    // Looks up the configuration and writes the frames, ports and reserved slots into the state,
    // so it has to run before they are read. The request for 500 ports ends at the row with 5
    // frames and 600 ports.
    w.ResolveVerify();
    EXPECT_EQ(w.State().frames, 5);
    EXPECT_EQ(w.State().ports, 600);
    EXPECT_EQ(w.State().reservedSlots, 2);
    VerifyView v = w.Verify();
    EXPECT_EQ(v.frameLinks, "KLB");
    EXPECT_EQ(v.redundantAudio, "No");
    EXPECT_EQ(v.highDensity, "");

    // An exact request still takes its 5 frames from the table but keeps its own 500 ports instead
    // of the row's 600. The change to s reaches only the model built after it.
    s.exactPorts = 1;
    CSizingWizardModel exact(s, FileEnv());
    exact.ResolveVerify();
    EXPECT_EQ(exact.State().frames, 5);
    EXPECT_EQ(exact.State().ports, 500);

    // By frames without a matching row: ports 0.
    s.byFrames = 1;
    s.frames = 7;
    s.redundantAudio = 1;
    CSizingWizardModel none(s, FileEnv());
    none.ResolveVerify();
    // A port count of 0 is the sign that no row matched, here for 7 frames with redundant audio.
    EXPECT_EQ(none.State().ports, 0);

    // Pins the number of table rows, so adding or removing a configuration has to be matched here.
    EXPECT_EQ(SupportedConfigurations().size(), 41u);
}
