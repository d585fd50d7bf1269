/*
 * Checks how the preference groups are loaded from and saved to a settings file, using a fixture
 * that points the process-wide registry, intercom and user at a temporary file. A load does more
 * than read: it writes missing defaults back, and it replaces values the connected intercom or the
 * valid range does not allow. Several saves make the same corrections, in memory as well as in the
 * file. The tests therefore look at three places: the members of prefs, the live registry, and the
 * file opened afresh. Password records have loads and saves of their own and are not created by a
 * first start.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempDir.h"
#include "platform/Registry.h"
#include "icom/LoginCredentials.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"

namespace {

// The user's key lies below the key of the intercom profile, so the same operator has separate
// preferences for each intercom. Spelling the paths out here makes a change of the stored layout
// fail the tests, since existing settings would no longer be found.
const std::string kUser = std::string(kProfileRoot) + "\\Intercoms\\Studio-A\\Users\\alice";
const std::string kIcom = std::string(kProfileRoot) + "\\Intercoms\\Studio-A";
const std::string kInstall = std::string(kProfileRoot) + "\\installInfo";

// Preferences of operator "alice" of intercom profile "Studio-A", kept in a
// settings file of their own.
class PreferencesTest : public ::testing::Test {
protected:
    PreferencesTest() : reg(dir.File("settings.reg"))
    {
        // These three settings are global, so they must be in place before a test loads anything,
        // and the destructor has to undo them for the tests that follow.
        SetProfileRegistry(&reg);
        SetCurrentIntercom("Studio-A");
        SetCurrentUser("alice");
        prefs.SetIntercom(&icom);
    }
    ~PreferencesTest() override
    {
        // The destructor body runs before the members are destroyed, so the global registry
        // pointer is reset while reg still exists and never dangles.
        SetCurrentIntercom(kDefaultProfileName);
        SetCurrentUser(kDefaultProfileName);
        SetProfileRegistry(nullptr);
    }

    void LoadAll()
    {
        prefs.LoadCommPreferences();
        prefs.LoadStartupPreferences();
        prefs.LoadAlphaPreferences();
        prefs.LoadLoggingPreferences();
        prefs.LoadGeneralPreferences();
        prefs.LoadAdvancedPreferences();
        prefs.LoadMaintenancePreferences();
        prefs.LoadDirectories();
    }
    // A fresh reading of the settings file, as the next start sees it.
    Registry Reopened() const { return Registry(dir.File("settings.reg")); }

    // Declaration order matters: reg is built from a path inside dir, so dir must come first.
    // Destruction runs in reverse, which ends the registry before its directory goes.
    TempDir dir;
    Registry reg;
    CIntercom icom;
    AppPreferences prefs;
};

TEST_F(PreferencesTest, FirstStartWritesEveryDefault)
{
    LoadAll();
    // A second registry object reads the file itself, so the defaults must have reached the disk
    // and not merely the memory of reg.
    Registry saved(dir.File("settings.reg"));
    struct Case {
        const char* group;
        const char* name;
        const char* value;
    };
    const Case strings[] = {
        {"startup", "AutoConnectAtStart", "Y"}, {"startup", "AutoEnterViewMode", "N"},
        {"startup", "AutoSetAdvancedComm", "N"}, {"alphas", "ShowAllSizes", "N"},
        {"alphas", "AllowAlphaEditFromAllViews", "Y"}, {"alphas", "LimitAlphaSet", "Y"},
        {"advanced", "ShowAbsoluteTrims", "Y"}, {"advanced", "EnableServerModeSupport", "Y"},
        {"advanced", "EnableTrunkingSupport", "N"}, {"advanced", "EnablePhoneSupport", "N"},
        {"logging", "EnableStandardLogging", "Y"}, {"general", "PauseOnMinimize", "Y"},
        {"maintenance", "HideMaintenancePreferences", "N"}, {"authentication", "WarnOnChangeComm", "Y"},
        {"directories", "SetupFilesDirectory", ""}, {"directories", "LogFilesDirectory", ""},
    };
    for (const Case& c : strings) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(saved.GetString(kUser + "\\" + c.group, c.name), std::optional<std::string>(c.value));
    }
    EXPECT_EQ(saved.GetInt(kUser + "\\alphas", "PreferredAlphaSize"), 4);
    EXPECT_EQ(saved.GetInt(kUser + "\\alphas", "AlphaSortMode"), 1);
    EXPECT_EQ(saved.GetInt(kUser + "\\logging", "AutoSetLogMode"), -1);
    EXPECT_EQ(saved.GetInt(kUser + "\\general", "InactivityThreshold"), 2);
    EXPECT_EQ(saved.GetInt(kUser + "\\Preferences", "LaunchHelp"), 1);
    EXPECT_EQ(saved.GetInt(kUser + "\\Preferences", "PopupHelpID"), 0);
    // This folder is stored with the intercom profile and not with the user, unlike the setup and
    // log folders above.
    EXPECT_EQ(saved.GetString(kIcom + "\\directories", "ResFilesDirectory"), std::optional<std::string>(""));
    // Only a save creates these.
    EXPECT_FALSE(saved.GetValue(kUser + "\\advanced", "EnableIFBToneSupport"));
    EXPECT_FALSE(saved.GetValue(kUser + "\\authentication", "AuthenticationKey"));
    EXPECT_FALSE(saved.GetValue(kProfileRoot, "UserPrefsKey"));
    EXPECT_EQ(saved.ValueNames(kInstall).size(), 7u);
}

TEST_F(PreferencesTest, SecondFamilyWithoutTrunkInspectionSkipsTwoValues)
{
    // With isVirn set, capability 47 decides whether these two values take part. Without it the
    // stored "Y" is neither read nor overwritten, so it is still there when the capability
    // appears.
    icom.isVirn = 1;
    icom.SetCapability(47, false);
    reg.SetString(kUser + "\\alphas", "ShowAllSizes", "Y");
    LoadAll();
    EXPECT_FALSE(prefs.alphas.ShowAllSizes);
    EXPECT_FALSE(reg.GetValue(kUser + "\\advanced", "EnableTrunkingSupport"));
    // The flag is a member of the alphas struct but is stored in the "advanced" group, so both
    // saves are run to show that neither writes it.
    prefs.alphas.EnableTrunkingSupport = true;
    prefs.SaveAdvancedPreferences();
    prefs.SaveAlphaPreferences();
    EXPECT_FALSE(reg.GetValue(kUser + "\\advanced", "EnableTrunkingSupport"));
    EXPECT_EQ(reg.GetString(kUser + "\\alphas", "ShowAllSizes"), std::optional<std::string>("Y"));

    // The preferences hold a pointer to icom and look at it on each load, so the changed
    // capability counts without another SetIntercom.
    icom.SetCapability(47, true);
    prefs.LoadAlphaPreferences();
    EXPECT_TRUE(prefs.alphas.ShowAllSizes);
}

TEST_F(PreferencesTest, AlphaValuesAreChecked)
{
    struct Case {
        int32_t storedSize;
        int size;
        int32_t storedSort;
        int sort;
    };
    // A refused size becomes 4 and a refused sort mode 1, each judged by itself. Stored 12 and 5
    // load as 4 and 1, while 8 and 4 are taken as they are.
    const Case cases[] = {{5, 5, 2, 2}, {0, 4, 0, 1}, {12, 4, 5, 1}, {-3, 4, -1, 1}, {8, 8, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedSize);
        reg.SetInt(kUser + "\\alphas", "PreferredAlphaSize", c.storedSize);
        reg.SetInt(kUser + "\\alphas", "AlphaSortMode", c.storedSort);
        prefs.LoadAlphaPreferences();
        EXPECT_EQ(prefs.alphas.PreferredAlphaSize, c.size);
        EXPECT_EQ(prefs.alphas.AlphaSortMode, c.sort);
        prefs.SaveAlphaPreferences();
        EXPECT_EQ(Reopened().GetInt(kUser + "\\alphas", "PreferredAlphaSize"), c.size);
    }
    // A value set out of range is reset before it is written; 0 is written as 0.
    prefs.alphas.PreferredAlphaSize = 9;
    prefs.SaveAlphaPreferences();
    EXPECT_EQ(prefs.alphas.PreferredAlphaSize, 4);
    // Loading and saving treat 0 differently: a stored 0 loads as 4, as in the table above, but a
    // 0 set in memory is saved unchanged. It therefore does not survive the next load.
    prefs.alphas.PreferredAlphaSize = 0;
    prefs.SaveAlphaPreferences();
    EXPECT_EQ(reg.GetInt(kUser + "\\alphas", "PreferredAlphaSize"), 0);
}

TEST_F(PreferencesTest, YesNoValues)
{
    reg.SetString(kUser + "\\general", "AutoCreateBackupFiles", "n");
    reg.SetString(kUser + "\\general", "AutoLatchDisableIFBKeys", "y");
    // Just the single letter counts, in either case. A whole word such as "Yes" is read as no.
    reg.SetString(kUser + "\\general", "WarnOnEditIFBOutput", "Yes");
    reg.SetString(kUser + "\\advanced", "EnableIFBToneSupport", "Y");
    prefs.LoadGeneralPreferences();
    prefs.LoadAdvancedPreferences();
    EXPECT_FALSE(prefs.general.AutoCreateBackupFiles);
    EXPECT_TRUE(prefs.general.AutoLatchDisableIFBKeys);
    EXPECT_FALSE(prefs.general.WarnOnEditIFBOutput);
    // The stored "Y" is not taken over by the load, so the member stays false and the save that
    // follows replaces the stored value with "N".
    EXPECT_FALSE(prefs.advanced.EnableIFBToneSupport);
    prefs.SaveAdvancedPreferences();
    EXPECT_EQ(reg.GetString(kUser + "\\advanced", "EnableIFBToneSupport"), std::optional<std::string>("N"));
}

TEST_F(PreferencesTest, LogModeBySerialPortOfTheFamily)
{
    struct Case {
        const char* name;
        int virn;
        int dalvex;
        int32_t stored;
        int mode;
    };
    // Mode 2 is kept only when isVirn and isDalvex are both 0; otherwise it falls back to -1, the
    // same value that replaces modes outside -1 to 2. The save after each load writes the
    // corrected mode, so the unusable one does not come back.
    const Case cases[] = {
        {"first family logs to the serial port", 0, 0, 2, 2},
        {"second family has none", 1, 0, 2, -1},
        {"third family has none", 0, 1, 2, -1},
        {"file", 1, 0, 1, 1},
        {"out of range", 0, 0, 3, -1},
        {"below -1", 0, 0, -2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        icom.isVirn = c.virn;
        icom.isDalvex = c.dalvex;
        reg.SetInt(kUser + "\\logging", "AutoSetLogMode", c.stored);
        prefs.LoadLoggingPreferences();
        EXPECT_EQ(prefs.logging.AutoSetLogMode, c.mode);
        prefs.SaveLoggingPreferences();
        EXPECT_EQ(reg.GetInt(kUser + "\\logging", "AutoSetLogMode"), c.mode);
    }
    // The last case left both flags at 0, where mode 2 is allowed. Setting isVirn shows that a
    // save corrects the member too, even when no load came before it.
    icom.isVirn = 1;
    icom.isDalvex = 0;
    prefs.logging.AutoSetLogMode = 2;
    prefs.SaveLoggingPreferences();
    EXPECT_EQ(prefs.logging.AutoSetLogMode, -1);
}

TEST_F(PreferencesTest, Directories)
{
    struct Case {
        const char* stored;
        const char* setupDir; // loses one trailing separator
        const char* logDir;   // keeps its form
    };
    const Case cases[] = {
        {"D:\\Setups\\", "D:\\Setups", "D:\\Setups\\"},
        {"D:\\", "D:\\", "D:\\"},
        {"/home/op/setups/", "/home/op/setups", "/home/op/setups/"},
        {"/", "/", "/"},
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c", "C:\\a\\c"},
        {"/srv/mero/../setups/./x", "/srv/setups/x", "/srv/setups/x"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        reg.SetString(kUser + "\\directories", "SetupFilesDirectory", c.stored);
        reg.SetString(kUser + "\\directories", "LogFilesDirectory", c.stored);
        // Both folders are stored in the "directories" group but are loaded with the group that
        // uses them, hence two different loads.
        prefs.LoadGeneralPreferences();
        prefs.LoadLoggingPreferences();
        EXPECT_EQ(prefs.general.SetupFilesDirectory, c.setupDir);
        EXPECT_EQ(prefs.logging.LogFilesDirectory, c.logDir);
    }

    // The installation's folders are the defaults.
    reg.SetString(kInstall, "ResFilesDirectory", "/opt/mero/res");
    prefs.LoadDirectories();
    EXPECT_EQ(prefs.directories.ResFilesDirectory, "/opt/mero/res");
    EXPECT_EQ(reg.GetString(kIcom + "\\directories", "ResFilesDirectory"), std::optional<std::string>("/opt/mero/res"));
    prefs.directories.AuthCfgFilesDirectory = "/home/op/qxa";
    prefs.SaveDirectories();
    EXPECT_EQ(Reopened().GetString(kIcom + "\\directories", "AuthCfgFilesDirectory"),
              std::optional<std::string>("/home/op/qxa"));
}

TEST_F(PreferencesTest, StartupGroupAndSuppressedErrors)
{
    // Bits count from the least significant one of each byte, so 0x81 sets errors 0 and 7. The
    // value lives in the "general" group although the startup load and save handle it.
    const std::vector<uint8_t> one = {0x81};
    reg.SetBinary(kUser + "\\general", "SuppressedErrors", one);
    prefs.startup.SuppressedErrors.SetAt(12, true);
    prefs.LoadStartupPreferences();
    EXPECT_TRUE(prefs.startup.SuppressedErrors.GetAt(0));
    EXPECT_FALSE(prefs.startup.SuppressedErrors.GetAt(1));
    EXPECT_TRUE(prefs.startup.SuppressedErrors.GetAt(7));
    EXPECT_TRUE(prefs.startup.SuppressedErrors.GetAt(12)); // beyond the stored byte: kept

    prefs.startup.ConfirmExit = false;
    prefs.startup.SuppressedErrors.SetAt(14, true);
    prefs.SaveStartupPreferences();
    Registry saved = Reopened();
    EXPECT_EQ(saved.GetString(kUser + "\\startup", "ConfirmExit"), std::optional<std::string>("N"));
    // The second byte holds errors 12 and 14 as its bits 4 and 6: 0x10 + 0x40 = 0x50. Error 12 was
    // set before the load and is saved only because the load left it alone.
    EXPECT_EQ(saved.GetBinary(kUser + "\\general", "SuppressedErrors"), (std::vector<uint8_t>{0x81, 0x50}));
}

TEST_F(PreferencesTest, MaintenanceDropsTheOlderValue)
{
    // The value under the older name is deleted without being carried over: its "Y" does not reach
    // HideMaintenancePreferences, which stays at its default.
    reg.SetString(kUser + "\\maintenance", "HideMaintenancePrefs", "Y");
    prefs.LoadMaintenancePreferences();
    EXPECT_FALSE(prefs.maintenance.HideMaintenancePreferences);
    EXPECT_FALSE(reg.GetValue(kUser + "\\maintenance", "HideMaintenancePrefs"));
    prefs.LoadMaintenancePreferences(); // missing now: no error
}

TEST_F(PreferencesTest, RememberedLogin)
{
    LoginState login;
    login.record.SetUserName("alice");
    login.record.SetPassword("s3cret");
    login.record.administrator = true;
    login.rememberPassword = true;
    prefs.SaveAuthenticationKey(login);
    const auto stored = reg.GetBinary(kUser + "\\authentication", "AuthenticationKey");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), kAuthenticationKeySize);
    // Byte 24 carries the flags. 0x04 says that a password is kept and 0x01 is the administrator
    // flag; bit 0x02 is clear because requiresRestrictions is false here.
    EXPECT_EQ((*stored)[24] & 0x07, 0x05);

    LoginState back;
    prefs.LoadAuthenticationKey(back);
    EXPECT_TRUE(back.rememberPassword);
    EXPECT_EQ(back.record.GetPassword(), "s3cret");
    EXPECT_TRUE(back.record.administrator);
    EXPECT_FALSE(back.record.requiresRestrictions);

    // The settings file stays private to the user.
    struct stat st;
    // The assertion stops the test if stat fails, since st would then be read without having been
    // filled. The mask removes the file type bits and leaves the permissions.
    ASSERT_EQ(::stat(reg.FilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Not remembered: random bytes, the two flags still kept.
    login.rememberPassword = false;
    login.record.requiresRestrictions = true;
    prefs.SaveAuthenticationKey(login);
    LoginState other;
    // The target starts with the opposite flag and a password of its own. That way the test sees
    // both that the load resets rememberPassword and that it does not put the random bytes into
    // the record.
    other.rememberPassword = true;
    other.record.SetPassword("untouched");
    prefs.LoadAuthenticationKey(other);
    EXPECT_FALSE(other.rememberPassword);
    EXPECT_EQ(other.record.GetPassword(), "untouched");
    EXPECT_TRUE(other.record.administrator);
    EXPECT_TRUE(other.record.requiresRestrictions);
}

TEST_F(PreferencesTest, LoginValuesOfAnotherLengthAreIgnored)
{
    // These are one byte too few, one too many, and none at all. With 24 bytes there is no byte 24
    // to hold flags, so the length has to be checked before the flags are looked at. Filling with
    // 0xFF sets every flag bit, so a value taken by mistake would show.
    for (size_t size : {size_t(24), size_t(26), size_t(0)}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size, 0xFF);
        reg.SetBinary(kUser + "\\authentication", "AuthenticationKey", bytes);
        LoginState login;
        login.record.SetPassword("kept");
        prefs.LoadAuthenticationKey(login);
        EXPECT_FALSE(login.rememberPassword);
        EXPECT_FALSE(login.record.administrator);
        EXPECT_EQ(login.record.GetPassword(), "kept");

        PreferencesPasswordState p;
        reg.SetBinary(kProfileRoot, "UserPrefsKey", bytes);
        prefs.LoadPrefsPassword(p);
        EXPECT_EQ(p.record.GetPassword(), kShippedPrefsPassword);
    }
}

TEST_F(PreferencesTest, PreferencesPassword)
{
    PreferencesPasswordState p;
    // The password comes from the first source that has one: the key saved under the profile root,
    // then the installation's value, then the built-in default. The test adds the sources from the
    // last to the first, and each new one must win.
    prefs.LoadPrefsPassword(p);
    EXPECT_EQ(p.record.GetPassword(), "PLunor");
    EXPECT_FALSE(reg.GetValue(kInstall, "PrefsPassword")); // the default is not written out

    reg.SetString(kInstall, "PrefsPassword", "SiteDefault");
    prefs.LoadPrefsPassword(p);
    EXPECT_EQ(p.record.GetPassword(), "SiteDefault");

    p.record.SetPassword("mine");
    prefs.SavePrefsPassword(p);
    // This key lies directly under the profile root, above the intercoms and users, so one
    // preferences password serves them all.
    const auto stored = reg.GetBinary(kProfileRoot, "UserPrefsKey");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), kAuthenticationKeySize);
    EXPECT_TRUE((*stored)[24] & 0x04);
    PreferencesPasswordState back;
    prefs.LoadPrefsPassword(back);
    EXPECT_EQ(back.record.GetPassword(), "mine");

    // Without the stored flag the value does not count.
    std::vector<uint8_t> cleared(*stored);
    // The complement is computed as an int, so it is cast back to a byte, 0xFB, which clears bit
    // 0x04 alone. The rest of the record stays intact, so it is the flag that makes the load fall
    // back.
    cleared[24] &= uint8_t(~0x04);
    reg.SetBinary(kProfileRoot, "UserPrefsKey", cleared);
    prefs.LoadPrefsPassword(back);
    EXPECT_EQ(back.record.GetPassword(), "SiteDefault");
}

TEST_F(PreferencesTest, GroupsFollowTheCurrentUser)
{
    reg.SetString(kUser + "\\startup", "ConfirmExit", "N");
    prefs.LoadStartupPreferences();
    EXPECT_FALSE(prefs.startup.ConfirmExit);
    // The user is looked up at each load, not once at construction. For bob nothing is stored, so
    // the default true must replace the false left in the same object from alice's load.
    SetCurrentUser("bob");
    prefs.LoadStartupPreferences();
    EXPECT_TRUE(prefs.startup.ConfirmExit);
    EXPECT_TRUE(reg.KeyExists(kIcom + "\\Users\\bob\\startup"));
}

TEST_F(PreferencesTest, CurrentAlphaPreferencesAreThoseOfTheRun)
{
    // Addresses are compared, not values: a copy would pass a comparison of contents but would
    // miss later changes to the run's preferences.
    EXPECT_EQ(&CurrentAlphaPreferences(), &CurrentPreferences().alphas);
}

} // namespace
