/*
 * Tests the rules that decide what the preference pages show, allow and store, and the creation of
 * intercom and user profiles in the registry. The page rules mostly work on plain values or on the
 * capabilities of a CIntercom, so each test sets that state and then asks. The profile tests build
 * keys under a user list and check above all that copying a user leaves out the login key directly
 * below it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "FakeRights.h"
#include "TempDir.h"
#include "prefs/PreferencePageRules.h"
#include "prefs/ProfileListEdit.h"
#include "platform/Registry.h"
#include "icom/Intercom.h"

TEST(PreferencePageRules, PagesPresent)
{
    struct Case {
        const char* name;
        bool showAdvanced;
        bool hideMaintenance;
        std::vector<int> pages;
    };
    // Leaving out the advanced pages removes 4 and 5, and hiding maintenance removes 6. The
    // remaining pages keep their numbers, so a page number is not a position in the returned list.
    const Case cases[] = {
        {"all seven", true, false, {0, 1, 2, 3, 4, 5, 6}},
        {"no advanced", false, false, {0, 1, 2, 3, 6}},
        {"maintenance hidden", true, true, {0, 1, 2, 3, 4, 5}},
        {"basic four", false, true, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PreferencePagesPresent(c.showAdvanced, c.hideMaintenance), c.pages);
    }
}

TEST(PreferencePageRules, EditableByRightOrUnlock)
{
    // The rights object is not passed to the calls below; they see it through shared state, so it
    // has to exist before the first question is asked.
    FakeRights rights;
    rights.WithholdFeature(FindFeature("App.Prefs.General"));
    EXPECT_FALSE(IsPreferencePageEditable(PrefPage::General, false));
    EXPECT_TRUE(IsPreferencePageEditable(PrefPage::General, true));
    EXPECT_TRUE(IsPreferencePageEditable(PrefPage::Startup, false));
    rights.loaded = false; // restrictions in force, no profile: every page locked
    for (int page = 0; page < PrefPage::Count; ++page)
        EXPECT_FALSE(IsPreferencePageEditable(page, false)) << page;
    // Page 7 does not exist, and the unlock that opens a withheld page must not make it editable.
    EXPECT_FALSE(IsPreferencePageEditable(7, true));
}

TEST(PreferencePageRules, LogModeForFamilies)
{
    struct Case {
        const char* name;
        int stored;
        bool noSerial;
        int shown;
        bool ticked;
        int mode;
        int storedBack;
    };
    // Each row goes both ways: the stored mode to the one shown, then the tick box and chosen mode
    // back to what is stored. -1 means no log. Mode 2 turns into -1 in both directions where there
    // is no serial port, while 0 stays a mode of its own. A clear box stores -1 whatever mode is
    // chosen.
    const Case cases[] = {
        {"none", -1, false, -1, false, 0, -1},
        {"file", 1, false, 1, true, 1, 1},
        {"serial", 2, false, 2, true, 2, 2},
        {"serial on VIRN/DALVEX", 2, true, -1, true, 2, -1},
        {"disabled on VIRN/DALVEX", 0, true, 0, true, 0, 0},
        {"out of range", 7, false, -1, true, 7, -1},
        {"box clear", 1, false, 1, false, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogModeShown(c.stored, c.noSerial), c.shown);
        EXPECT_EQ(LogModeStored(c.ticked, c.mode, c.noSerial), c.storedBack);
    }
    CIntercom icom;
    EXPECT_FALSE(HasNoSerialLogPort(icom));
    icom.isVirn = 1;
    EXPECT_TRUE(HasNoSerialLogPort(icom));
    icom.isVirn = 0;
    icom.isDalvex = 1;
    EXPECT_TRUE(HasNoSerialLogPort(icom));
}

TEST(PreferencePageRules, CapabilityChoices)
{
    CIntercom icom;
    // Starts with no capabilities, since the checks below switch them on one by one and build on
    // what earlier ones left set.
    icom.ResetCapabilities(0);
    EXPECT_FALSE(IsServerModeChoiceAvailable(icom, true));
    icom.SetCapability(22, true);
    EXPECT_TRUE(IsServerModeChoiceAvailable(icom, true));
    // The capability alone is not enough; the second argument must be true as well.
    EXPECT_FALSE(IsServerModeChoiceAvailable(icom, false));

    EXPECT_FALSE(ShowAllSizesAvailability(icom).hidden);
    EXPECT_FALSE(ShowAllSizesAvailability(icom).enabled);
    icom.SetCapability(53, true);
    EXPECT_TRUE(ShowAllSizesAvailability(icom).enabled);
    // VIRN hides the choice even though capability 53 is still on, so hidden takes precedence over
    // enabled.
    icom.isVirn = 1;
    EXPECT_TRUE(ShowAllSizesAvailability(icom).hidden);
    EXPECT_TRUE(IsTrunkingChoiceHidden(icom));
    // Capability 47 brings the trunking choice back on a VIRN system.
    icom.SetCapability(47, true);
    EXPECT_FALSE(IsTrunkingChoiceHidden(icom));

    // Only the switch from off to on, ONLINE, with capability 24 sends.
    icom.SetCapability(24, true);
    EXPECT_TRUE(ShouldSendAdvancedCommSettings(false, true, true, icom));
    EXPECT_FALSE(ShouldSendAdvancedCommSettings(true, true, true, icom));
    EXPECT_FALSE(ShouldSendAdvancedCommSettings(false, true, false, icom));
    icom.SetCapability(24, false);
    EXPECT_FALSE(ShouldSendAdvancedCommSettings(false, true, true, icom));

    struct Size {
        int in, shown, stored;
    };
    // Sizes such as 9 and -1 fall back to 4 both ways. Zero differs: it is shown as 0 but stored
    // as 4, so the two functions cannot be merged.
    for (const Size s : {Size{4, 4, 4}, Size{8, 8, 8}, Size{9, 4, 4}, Size{-1, 4, 4}, Size{0, 0, 4}}) {
        EXPECT_EQ(PreferredAlphaSizeShown(s.in), s.shown) << s.in;
        EXPECT_EQ(PreferredAlphaSizeStored(s.in), s.stored) << s.in;
    }
}

TEST(ProfileListEdit, NamesAndEntries)
{
    // Each of the nine characters in the message below is tried, at the start, in the middle or at
    // the end of a name.
    for (const char* bad : {"A:B", "A\\B", "A/B", "A*", "A?", "A\"", "<A", "A>", "A|B"})
        EXPECT_TRUE(HasForbiddenNameCharacter(bad)) << bad;
    EXPECT_FALSE(HasForbiddenNameCharacter("STUDIO-1 b"));
    EXPECT_EQ(ForbiddenNameMessage(),
              "The name cannot contain any of the following characters:\n\n: \\ / * ? \" < > |");
    // The result is an index into the list, found without regard to case. A mere prefix does not
    // match and gives -1.
    EXPECT_EQ(FindNameNoCase({"ABC", "Bob"}, "bob"), 1);
    EXPECT_EQ(FindNameNoCase({"ABC"}, "AB"), -1);

    Registry reg;
    const std::string list = "Software\\Varnu\\QorvixV3\\Intercoms";
    // The settings go into the qorvix key below the new profile. Besides the name and the two
    // addresses passed in, the call fills in a network connection with the partner switched off.
    EXPECT_TRUE(CreateIntercomProfile(reg, list, "NEWY", "10.0.0.5", "0.0.0.0"));
    const std::string qorvix = list + "\\NEWY\\qorvix";
    EXPECT_EQ(reg.GetString(qorvix, "NetAddress"), "10.0.0.5");
    EXPECT_EQ(reg.GetString(qorvix, "PartnerAddress"), "0.0.0.0");
    EXPECT_EQ(reg.GetString(qorvix, "ConnectToPartner"), "N");
    EXPECT_EQ(reg.GetString(qorvix, "ConnectionType"), "NET");
    EXPECT_EQ(reg.GetString(qorvix, "IntercomName"), "NEWY");

    // A copied user keeps the settings, never the source's login.
    const std::string users = list + "\\NEWY\\Users";
    reg.SetInt(users + "\\alice\\alphas", "PreferredAlphaSize", 6);
    reg.SetString(users + "\\alice\\authentication", "AuthenticationKey", "secret");
    EXPECT_TRUE(CreateUserProfile(reg, users, "bob", users + "\\alice"));
    EXPECT_EQ(reg.GetInt(users + "\\bob\\alphas", "PreferredAlphaSize"), 6);
    EXPECT_FALSE(reg.KeyExists(users + "\\bob\\authentication"));
    EXPECT_TRUE(reg.KeyExists(users + "\\alice\\authentication"));
    // An empty source creates the bare key, with no values copied from anywhere.
    EXPECT_TRUE(CreateUserProfile(reg, users, "carol", ""));
    EXPECT_TRUE(reg.KeyExists(users + "\\carol"));
    EXPECT_TRUE(reg.ValueNames(users + "\\carol").empty());
    EXPECT_FALSE(CreateUserProfile(reg, users, "carol", users + "\\alice")); // never over an existing key
    // The refused call must stop before copying: alice has an alphas key that would otherwise
    // appear here.
    EXPECT_TRUE(reg.SubKeys(users + "\\carol").empty());
}

TEST(ProfileListEdit, UserCopyNeverWritesTheLogin)
{
    TempDir dir;
    const std::string users = "Software\\Varnu\\QorvixV3\\Intercoms\\NEWY\\Users";
    {
        // The registry lives in an inner scope, so it is gone before the file is opened again
        // below and the checks see only what was saved.
        Registry reg(dir.File("settings.reg"));
        reg.SetString(users + "\\alice", "Note", "kept");
        reg.SetInt(users + "\\alice\\alphas", "PreferredAlphaSize", 6);
        // Written with a capital A but looked up in small letters below: key names ignore case,
        // and the copy has to recognize the login key in either spelling.
        reg.SetString(users + "\\alice\\Authentication", "AuthenticationKey", "login-key");
        // Only the authentication key directly under the user is the login. One further down is an
        // ordinary key and must be copied.
        reg.SetString(users + "\\alice\\alphas\\authentication", "Deeper", "kept too");
        ASSERT_TRUE(CreateUserProfile(reg, users, "bob", users + "\\alice"));
    }
    Registry back(dir.File("settings.reg"));
    EXPECT_EQ(back.GetString(users + "\\bob", "Note"), "kept");
    EXPECT_EQ(back.GetInt(users + "\\bob\\alphas", "PreferredAlphaSize"), 6);
    EXPECT_EQ(back.GetString(users + "\\bob\\alphas\\authentication", "Deeper"), "kept too");
    EXPECT_FALSE(back.KeyExists(users + "\\bob\\authentication"));
    EXPECT_EQ(back.GetString(users + "\\alice\\authentication", "AuthenticationKey"), "login-key");

    // A settings file that cannot be written: the copy reports it, and the
    // tree (written later by any other change) holds no copied login either.
    std::ofstream(dir.File("plain")) << "x";
    // "plain" is a regular file, so no path can lead through it and saving the settings fails.
    Registry unwritable(dir.File("plain/settings.reg"));
    unwritable.BeginBatch();
    // Gives alice a login to copy, held in memory although it cannot be saved.
    unwritable.SetString(users + "\\alice\\authentication", "AuthenticationKey", "login-key");
    unwritable.EndBatch();
    EXPECT_FALSE(CreateUserProfile(unwritable, users, "bob", users + "\\alice"));
    // A false result does not mean that the tree is unchanged, so the missing login key is checked
    // separately.
    EXPECT_FALSE(unwritable.KeyExists(users + "\\bob\\authentication"));
}
