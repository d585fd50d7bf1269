/*
 * Checks what startup does with stored settings and user rights: creating a user's key from a
 * template, importing the settings of earlier products, loading a restrictions file and matching
 * the rights to the remembered login. Registry tests work on a settings file in a temporary
 * folder, and restrictions tests use one folder for the configured file and one for its cached
 * copy. Messages raised while loading are collected in ScriptedPrompt and compared there. The
 * import asks its question through AskChoice, which shares its answer and call count with the
 * tests through two globals, so a test sets the answer before importing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "RestrictionsTestFiles.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "icom/LoginCredentials.h"
#include "platform/Registry.h"
#include "prefs/MEROeditRestrictions.h"
#include "platform/Profile.h"
#include "shell/Startup.h"

namespace {
const std::string kRoot = "Software\\Varnu\\QorvixV3\\";
int g_choice = 0;
int g_asked = 0;
// Answers the import's question with the preset choice and counts the calls, so that a test can
// tell a skipped import from one that asked.
int AskChoice()
{
    ++g_asked;
    return g_choice;
}
} // namespace

TEST(Startup, EnsureUserKeyCopiesTheTemplateWithoutAuthentication)
{
    TempDir dir;
    Registry registry(dir.File("settings.reg"));
    // The template is the default user of the default intercom, although the key created below
    // belongs to another intercom.
    const std::string templ = kRoot + "Intercoms\\Default\\Users\\Default";
    registry.SetString(templ + "\\startup", "ShowWelcome", "N");
    // Must not reach the new user: the startup subkey is copied, the authentication subkey is left
    // out.
    registry.SetString(templ + "\\authentication", "AuthenticationKey", "secret");
    EnsureUserKey(registry, UserKeyOf("Studio", "Anna"));
    const std::string anna = kRoot + "Intercoms\\Studio\\Users\\Anna";
    EXPECT_EQ(registry.GetString(anna + "\\startup", "ShowWelcome"), std::optional<std::string>("N"));
    EXPECT_FALSE(registry.KeyExists(anna + "\\authentication"));
    // An existing user key is left alone.
    registry.SetString(anna + "\\startup", "ShowWelcome", "Y");
    // The stored "Y" differs from the template's "N", so a second copy over the existing key would
    // show.
    EnsureUserKey(registry, UserKeyOf("Studio", "Anna"));
    EXPECT_EQ(registry.GetString(anna + "\\startup", "ShowWelcome"), std::optional<std::string>("Y"));
}

TEST(Startup, MigrationFromTheOlderProducts)
{
    TempDir dir;
    Registry registry(dir.File("settings.reg"));
    const std::string old = "Software\\Varnu\\MEROedit";
    // Each entry follows its own route: the intercom's meroedit key becomes qorvix, the two Show
    // values move to the user's advanced key, diagnostic is dropped, and the user's ShowWelcome
    // moves to startup.
    registry.SetString(old + "\\Intercoms\\HQ\\meroedit", "X", "1");
    registry.SetInt(old + "\\Intercoms\\HQ\\volumes", "ShowTrimsOnVolumeSelect", 1);
    registry.SetInt(old + "\\Intercoms\\HQ\\capabilities", "ShowCapabilities", 0);
    registry.SetString(old + "\\Intercoms\\HQ\\diagnostic\\x", "Y", "2");
    registry.SetString(old + "\\Users\\Anna\\meroedit", "ShowWelcome", "N");
    registry.CreateKey(old + "\\Users\\Anna\\advanced");
    registry.CreateKey(old + "\\Users\\Anna\\startup");

    // Answer 0 brings over both intercoms and users. The globals outlive a test, so both are reset
    // here.
    g_choice = 0;
    g_asked = 0;
    ImportOldSettings(registry, &AskChoice);
    EXPECT_EQ(g_asked, 1);
    EXPECT_TRUE(registry.KeyExists("Software\\Varnu\\Qorvix")); // the oldest copied to the previous
    // The import copies, so the old tree must still be there afterwards.
    EXPECT_TRUE(registry.KeyExists(old));
    const std::string hq = kRoot + "Intercoms\\HQ";
    EXPECT_TRUE(registry.KeyExists(hq + "\\qorvix"));
    EXPECT_FALSE(registry.KeyExists(hq + "\\meroedit"));
    EXPECT_FALSE(registry.KeyExists(hq + "\\volumes"));
    EXPECT_FALSE(registry.KeyExists(hq + "\\diagnostic"));
    // The value must be gone from the intercom level altogether, not merely moved to another key
    // there.
    EXPECT_FALSE(registry.GetValue(hq + "\\gains", "ShowTrimsOnVolumeSelect"));
    EXPECT_FALSE(registry.GetValue(hq + "\\capabilities", "ShowCapabilities"));
    const std::string anna = hq + "\\Users\\Anna";
    EXPECT_EQ(registry.GetInt(anna + "\\advanced", "ShowTrimsOnVolumeSelect"), std::optional<int32_t>(1));
    // Compared as an optional holding 0, so a lost value is not mistaken for one that is switched
    // off.
    EXPECT_EQ(registry.GetInt(anna + "\\advanced", "ShowCapabilities"), std::optional<int32_t>(0));
    EXPECT_EQ(registry.GetString(anna + "\\startup", "ShowWelcome"), std::optional<std::string>("N"));
    EXPECT_FALSE(registry.KeyExists(anna + "\\meroedit"));
    // Users used to sit beside the intercoms; now they belong under each intercom, and no
    // top-level key may remain.
    EXPECT_FALSE(registry.KeyExists(kRoot + "Users"));

    // Only once: "QorvixV3" exists now.
    ImportOldSettings(registry, &AskChoice);
    EXPECT_EQ(g_asked, 1);
}

TEST(Startup, MigrationChoices)
{
    // Choice 1 imports the intercoms without their users, choice 2 imports neither.
    for (int choice : {1, 2}) {
        SCOPED_TRACE(choice);
        TempDir dir;
        // A new registry for each choice: the key created by the first pass would otherwise keep
        // the second import from running.
        Registry registry(dir.File("settings.reg"));
        registry.SetString("Software\\Varnu\\Qorvix\\Intercoms\\HQ\\x", "v", "1");
        registry.CreateKey("Software\\Varnu\\Qorvix\\Users\\Anna");
        g_choice = choice;
        ImportOldSettings(registry, &AskChoice);
        EXPECT_EQ(registry.KeyExists(kRoot + "Intercoms\\HQ"), choice == 1);
        EXPECT_FALSE(registry.KeyExists(kRoot + "Intercoms\\HQ\\Users"));
    }
}

TEST(Startup, RestrictionsFileErrorsAreReported)
{
    TempDir res, cache;
    ScriptedPrompt prompt;
    CMEROeditRestrictions restrictions;
    // Nothing configured, nothing cached: silent.
    EXPECT_FALSE(LoadRestrictions(restrictions, "", cache.Path(), "HQ"));
    EXPECT_TRUE(prompt.asked.empty());
    // A broken file in the folder and a broken cached copy: both reported.
    std::ofstream(res.File("HQ.res")) << "not a restrictions file";
    std::ofstream(cache.File("HQ.res")) << "junk";
    // The configured folder is tried first and the cached copy second, which fixes the order of
    // the two messages checked below.
    EXPECT_FALSE(LoadRestrictions(restrictions, res.Path(), cache.Path(), "HQ"));
    // An assertion, because the next lines index both messages.
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_NE(prompt.asked[0].text.find("While loading restrictions from:\n\n" + res.File("HQ.res")), std::string::npos);
    EXPECT_NE(prompt.asked[1].text.find(cache.File("HQ.res")), std::string::npos);
    // A name containing a slash gives no path, so it cannot point into another folder. A folder
    // that already ends in a slash does not get a second one.
    EXPECT_EQ(RestrictionsFilePath("/x", "a/b"), "");
    EXPECT_EQ(RestrictionsFilePath("/x/", "HQ"), "/x/HQ.res");
}

TEST(Startup, RestrictionsFileOfAnotherDeviceIsReported)
{
    TempDir res, cache;
    ScriptedPrompt prompt;
    CMEROeditRestrictions restrictions;
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is loaded.
    std::ofstream(res.File("HQ.res")) << WithCrc("[DEVICE \"Studio-B\"]\n[USER alice]\n");
    // True although no rights are loaded: the result and IsLoaded() answer different questions,
    // and callers need both.
    EXPECT_TRUE(LoadRestrictions(restrictions, res.Path(), cache.Path(), "HQ"));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "The device specified in the restrictions file does not match the intercom name.\n"
                                    "No changes will be permitted if a restrictions file is required.");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);
    EXPECT_FALSE(restrictions.IsLoaded()) << "a file of another device grants nothing";
    // The good file of the right device is silent.
    prompt.asked.clear();
    // The device "hq" matches the intercom "HQ", so the comparison ignores case.
    std::ofstream(res.File("HQ.res"), std::ios::trunc) << WithCrc("[DEVICE \"hq\"]\n[USER alice]\n");
    EXPECT_TRUE(LoadRestrictions(restrictions, res.Path(), cache.Path(), "HQ"));
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_TRUE(restrictions.IsLoaded());
}

// Without a loaded file the remembered login decides the rights; the menu is
// rebuilt only when that changed them.
TEST(Startup, LoginRestrictionsSayWhetherTheRightsChanged)
{
    struct Case {
        const char* name;
        bool enabledBefore;
        bool loginRequires;
        bool changed;
        bool enabledAfter;
    };
    // The rights end up as the login demands, and a change is reported exactly when that differs
    // from before. On with a free login gives off and true; on with a requiring login stays on and
    // gives false.
    const Case cases[] = {
        {"off, login free", false, false, false, false},
        {"off, login requires", false, true, true, true},
        {"on, login requires", true, true, false, true},
        {"on, login free", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMEROeditRestrictions restrictions;
        restrictions.SetEnabled(c.enabledBefore);
        LoginState login;
        login.record.requiresRestrictions = c.loginRequires;
        EXPECT_EQ(CheckLoginRestrictions(restrictions, login), c.changed);
        EXPECT_EQ(restrictions.IsEnabled(), c.enabledAfter);
    }

    // A file of another device left the rights on and unloaded: a free login
    // lifts them, a change.
    TempDir res, cache;
    ScriptedPrompt prompt;
    CMEROeditRestrictions restrictions;
    std::ofstream(res.File("HQ.res")) << WithCrc("[DEVICE \"Studio-B\"]\n[USER alice]\n");
    // The result is not needed here; the call is made for the state it leaves behind, enabled but
    // not loaded.
    LoadRestrictions(restrictions, res.Path(), cache.Path(), "HQ");
    ASSERT_TRUE(restrictions.IsEnabled());
    // A default LoginState requires no restrictions, so the rights go from on to off and the call
    // reports a change.
    EXPECT_TRUE(CheckLoginRestrictions(restrictions, LoginState{}));
    EXPECT_FALSE(restrictions.IsEnabled());

    // A loaded file rules: the login changes nothing.
    std::ofstream(res.File("HQ.res"), std::ios::trunc) << WithCrc("[DEVICE \"hq\"]\n[USER alice]\n");
    ASSERT_TRUE(LoadRestrictions(restrictions, res.Path(), cache.Path(), "HQ"));
    LoginState restricted;
    restricted.record.requiresRestrictions = true;
    EXPECT_FALSE(CheckLoginRestrictions(restrictions, restricted));
    EXPECT_TRUE(restrictions.IsLoaded());
}
