/*
 * Checks the parts of the shell that work without a window: start options, status texts, command
 * enabling, navigation history, error reports, frame state, profile choice and the lock that keeps
 * two sessions off one intercom. Most of these are functions of their arguments and are tried with
 * tables of cases. Command enabling asks its questions through CommandEnvironment, which FakeEnv
 * answers from plain fields. The history and the error reporter keep state, so the order of the
 * steps in their tests matters. The lock tests use real folders, environment variables and child
 * processes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FolderGiveAway.h"
#include "ScopedRestore.h"
#include "TempDir.h"
#include "shell/AppMode.h"
#include "shell/CommandLine.h"
#include "shell/CommandUI.h"
#include "shell/ErrorReport.h"
#include "shell/FrameState.h"
#include "shell/History.h"
#include "shell/InstanceLock.h"
#include "shell/ProfileChoice.h"

namespace {
CCommandLineInfoEx Parse(std::vector<std::string> args)
{
    CCommandLineInfoEx info;
    info.Parse(args);
    return info;
}
} // namespace

TEST(CommandLine, StartOptions)
{
    struct Case { const char* name; std::vector<std::string> args; std::string icom, user, locale; bool icomGiven; };
    // Options start with "/" or "-" and take the first word after them as their value, so with
    // "word /i A B" both "word" and "B" are ignored. A flag with nothing behind it gets the value
    // "TRUE", which then serves as the intercom's name. Where /I and /i are both given, /i counts.
    const Case cases[] = {
        {"none", {}, "Default", "Default", "", false},
        {"lower", {"/i", "Studio", "-u", "Anna", "/l", "1031"}, "Studio", "Anna", "1031", true},
        {"upper", {"/I", "Studio", "/U", "Bob"}, "Studio", "Bob", "", true},
        {"trailing flag", {"/u", "Anna", "/i"}, "TRUE", "Anna", "", true},
        {"lower wins", {"/I", "Up", "/i", "low"}, "low", "Default", "", true},
        {"stray word", {"word", "/i", "A", "B"}, "A", "Default", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StartOptions o = ReadStartOptions(Parse(c.args));
        EXPECT_EQ(o.intercomName, c.icom);
        EXPECT_EQ(o.userName, c.user);
        EXPECT_EQ(o.localeText, c.locale);
        EXPECT_EQ(o.intercomGiven, c.icomGiven);
    }
    EXPECT_TRUE(IsNoLogoRequested(Parse({"/nologo"})));
    EXPECT_TRUE(IsNoLogoRequested(Parse({"-nologo"})));
    // This flag is compared with its case, unlike /i and /u, which have an upper-case form too.
    EXPECT_FALSE(IsNoLogoRequested(Parse({"/NOLOGO"})));
}

TEST(CommandLine, LocaleMap)
{
    // Some locales share the resources of another: 3076 and 5124 use those of 1028, and 4100 those
    // of 2052. A locale outside the map stands for itself.
    EXPECT_EQ(ResourceLocaleOf(3076), 1028);
    EXPECT_EQ(ResourceLocaleOf(5124), 1028);
    EXPECT_EQ(ResourceLocaleOf(4100), 2052);
    EXPECT_EQ(ResourceLocaleOf(1031), 1031);
    EXPECT_EQ(ParseLocaleOption("1031"), 1031);
    EXPECT_EQ(ParseLocaleOption("0"), 0);
    EXPECT_EQ(ParseLocaleOption("de"), 0);
    // The whole text must be a number: "12x" gives 0 and not 12. As "0" gives 0 too, callers can
    // treat 0 as no locale chosen.
    EXPECT_EQ(ParseLocaleOption("12x"), 0);
}

TEST(AppModeTexts, Panes)
{
    struct Case { int mode; bool server, view; const char* pane10; int link; const char* pane0; };
    // Launching and going online still show FILE, because the mode pane changes only when ONLINE
    // is reached. SERVER and VIEW replace the mode, and SERVER wins when both are set. While going
    // online the message follows the link: state 0 gives "Going Online..." and state 1
    // "Connecting...", but state 1 in FILE mode shows nothing.
    const Case cases[] = {
        {kAppModeOnline, false, false, "ONLINE", 3, ""},
        {kAppModeFile, false, false, "FILE", 0, ""},
        {kAppModeLaunching, false, false, "FILE", 0, "Launching..."},
        {kAppModeGoingOnline, false, false, "FILE", 0, "Going Online..."},
        {kAppModeGoingOnline, false, false, "FILE", 1, "Connecting..."},
        {kAppModeFile, false, false, "FILE", 1, ""},
        {kAppModeOnline, true, true, "SERVER", 0, ""},
        {kAppModeOnline, false, true, "VIEW", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane10);
        AppModeState s{c.mode, c.server, c.view, false};
        EXPECT_EQ(ModePaneText(s), c.pane10);
        EXPECT_EQ(StatusMessageText(s, c.link, false, false), c.pane0);
    }
    AppModeState online{kAppModeOnline, false, false, true};
    // The third argument announces an upload, and the fourth only picks the wording for remote
    // alphas.
    EXPECT_EQ(StatusMessageText(online, 3, true, false), "Uploading Alphas...");
    EXPECT_EQ(StatusMessageText(online, 3, true, true), "Uploading Remote Alphas...");
    EXPECT_EQ(IdlePromptText(false), "For Help, press F1");
    EXPECT_EQ(IdlePromptText(true), "");
    // Switching VIEW off while SERVER stays on still tells the views.
    EXPECT_TRUE(ReadOnlyHintNeeded(false, true));
    // With both flags set no hint is needed; the two calls with just one of them set ask for it.
    EXPECT_FALSE(ReadOnlyHintNeeded(true, true));
    EXPECT_TRUE(ReadOnlyHintNeeded(true, false));
}

TEST(AppModeTexts, IntercomType)
{
    AppModeState s{kAppModeFile, false, false, false};
    // Until the state is configured, the family flags are not looked at and the pane shows dashes.
    EXPECT_EQ(IntercomTypePaneText(s, {true}, nullptr), "----");
    s.configured = true;
    // The flags have an order: the second beats the first, giving KTE over MERO, and the third
    // beats the fourth, giving DALVEX over VIRN. With no flag set the pane shows LOCL.
    EXPECT_EQ(IntercomTypePaneText(s, {true, true}, nullptr), "KTE");
    EXPECT_EQ(IntercomTypePaneText(s, {true}, nullptr), "MERO");
    EXPECT_EQ(IntercomTypePaneText(s, {false, false, true, true}, nullptr), "DALVEX");
    EXPECT_EQ(IntercomTypePaneText(s, {false, false, false, true}, nullptr), "VIRN");
    EXPECT_EQ(IntercomTypePaneText(s, {false, false, false, false, true}, nullptr), "RN9X");
    EXPECT_EQ(IntercomTypePaneText(s, {}, nullptr), "LOCL");
    const std::string alpha = "HQ1";
    EXPECT_EQ(IntercomTypePaneText(s, {true}, &alpha), "MERO"); // FILE ignores the matrix alpha
    s.appMode = kAppModeOnline;
    EXPECT_EQ(IntercomTypePaneText(s, {true}, &alpha), "HQ1");
    // An alpha that reads LOCL does not count as a name, so the pane falls back to the family text
    // even when ONLINE.
    const std::string locl = "LOCL";
    EXPECT_EQ(IntercomTypePaneText(s, {true}, &locl), "MERO");
}

namespace {
// A scripted environment: everything allowed and present unless a test says otherwise.
class FakeEnv : public CommandEnvironment {
public:
    int mode = kAppModeFile;
    bool server = false, view = false, unlocked = false;
    // These sets list the exceptions. What is not in them is unrestricted, present, allowed or
    // true, so a case names only what it changes.
    std::set<int> restricted, missingCaps;
    std::set<std::string> deniedFeatures;
    std::map<CountOf, int> counts;
    std::set<FrameQuery> falseQueries;
    // An error kind of -1 means that no error is current.
    int link = 5, logMode = 0, fontSize = 10, errorKind = -1;
    std::map<int, bool> bars;

    int AppMode() const override { return mode; }
    bool IsServer() const override { return server; }
    bool IsView() const override { return view; }
    bool IsPreferencesUnlocked() const override { return unlocked; }
    bool IsRestricted(int id) const override { return restricted.count(id) != 0; }
    bool IsFeatureAllowed(const char* f) const override { return deniedFeatures.count(f) == 0; }
    bool HasCapability(int bit) const override { return missingCaps.count(bit) == 0; }
    int Count(CountOf kind) const override
    {
        const auto it = counts.find(kind);
        // A kind without an entry counts as 4, so commands that need at least one item are enabled
        // unless a case sets the count to 0.
        return it == counts.end() ? 4 : it->second;
    }
    bool Query(FrameQuery q) const override { return falseQueries.count(q) == 0; }
    int LinkState() const override { return link; }
    int LogMode() const override { return logMode; }
    int ViewFontSize() const override { return fontSize; }
    // nullopt means that there is no such bar, which differs from a bar that exists but is hidden.
    std::optional<bool> IsBarVisible(int id) const override
    {
        const auto it = bars.find(id);
        return it == bars.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    int CurrentErrorKind() const override { return errorKind; }
};
} // namespace

TEST(CommandUI, RuleClasses)
{
    struct Case {
        const char* name;
        int id;
        std::function<void(FakeEnv&)> setup;
        bool enabled;
    };
    // Several rules are easy to mix up. A restriction may be looked up under another id, as 33011
    // does under 32803. Unlocked preferences lift the restriction of 32793 but not that of 32772.
    // Standby, 32784, needs ONLINE and the absence of bits 65 and 20, so the fake's full
    // capability set disables it. An id without a rule, such as 32774, stays disabled.
    const Case cases[] = {
        {"plain R", 32772, [](FakeEnv&) {}, true},
        {"plain R restricted", 32772, [](FakeEnv& e) { e.restricted = {32772}; }, false},
        {"R as other id", 33011, [](FakeEnv& e) { e.restricted = {32803}; }, false},
        {"O overrides R", 32793, [](FakeEnv& e) { e.restricted = {32793}; e.unlocked = true; }, true},
        {"O does not cover plain R", 32772, [](FakeEnv& e) { e.restricted = {32772}; e.unlocked = true; }, false},
        {"count zero", 32775, [](FakeEnv& e) { e.counts[CountOf::PartyLines] = 0; }, false},
        {"capability missing", 32870, [](FakeEnv& e) { e.missingCaps = {13}; }, false},
        {"online only in FILE", 32783, [](FakeEnv&) {}, false},
        {"online only ONLINE", 32783, [](FakeEnv& e) { e.mode = kAppModeOnline; }, true},
        {"standby needs cap 65 missing", 32784, [](FakeEnv& e) { e.mode = kAppModeOnline; }, false},
        {"standby", 32784, [](FakeEnv& e) { e.mode = kAppModeOnline; e.missingCaps = {65, 20}; }, true},
        {"connect in FILE", 32822, [](FakeEnv&) {}, true},
        {"connect ONLINE", 32822, [](FakeEnv& e) { e.mode = kAppModeOnline; }, false},
        {"connect link state 2", 32822, [](FakeEnv& e) { e.link = 2; }, false},
        {"send changes in VIEW", 32825, [](FakeEnv& e) { e.mode = kAppModeOnline; e.view = true; }, false},
        {"save in SERVER", 32821, [](FakeEnv& e) { e.server = true; }, false},
        {"save in VIEW", 32821, [](FakeEnv& e) { e.view = true; }, true},
        {"undo empty", 57643, [](FakeEnv& e) { e.falseQueries = {FrameQuery::UndoStack}; }, false},
        {"go back", 32877, [](FakeEnv&) {}, true},
        {"grow at 14", 32852, [](FakeEnv& e) { e.fontSize = 14; }, false},
        {"shrink at 14", 32853, [](FakeEnv& e) { e.fontSize = 14; }, true},
        {"error info without kind", 32953, [](FakeEnv&) {}, false},
        {"error info with kind", 32953, [](FakeEnv& e) { e.errorKind = 3; }, true},
        {"configure gains, all gains restricted", 32881,
         [](FakeEnv& e) { e.restricted = {32872, 32867, 32868}; }, false},
        {"software versions sub-menu", 32849, [](FakeEnv& e) { e.mode = kAppModeOnline; }, true},
        {"what's this ignores R", 57669, [](FakeEnv& e) { e.restricted = {57669}; }, true},
        {"what's this feature", 57669, [](FakeEnv& e) { e.deniedFeatures = {"App.Context.Help"}; }, false},
        {"unknown id never", 32774, [](FakeEnv&) {}, false},
        {"indicator always", 11, [](FakeEnv& e) { e.restricted = {11}; }, true},
        {"other alphas without any kind", 25,
         [](FakeEnv& e) {
             // The command is enabled as long as one of these kinds has items. The fake's default
             // is 4, so all of them must be set to 0 to disable it.
             for (CountOf c : {CountOf::PartyLines, CountOf::IFBs, CountOf::SpecialLists, CountOf::GPIOutputs,
                               CountOf::ISOs, CountOf::UPLResources, CountOf::GPIInputs, CountOf::DimTables})
                 e.counts[c] = 0;
         },
         false},
        {"change password needs login", 33039,
         [](FakeEnv& e) { e.mode = kAppModeOnline; e.falseQueries = {FrameQuery::LoggedIn}; e.unlocked = true; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each case, because the setup functions change it.
        FakeEnv env;
        c.setup(env);
        EXPECT_EQ(UpdateCommandUI(c.id, env).enabled, c.enabled);
        // IsCommandEnabled has to agree with the full update, or a command could run while its
        // menu entry is grey.
        EXPECT_EQ(IsCommandEnabled(c.id, env), c.enabled);
    }
}

TEST(CommandUI, MarksAreSetBeforeEnabling)
{
    FakeEnv env;
    // Restricting these ids makes the commands disabled, which is the state in which a mark could
    // get lost.
    env.restricted = {32906, 32897, 32830};
    env.fontSize = 12;
    CommandUIResult r = UpdateCommandUI(32906, env);
    // The radio mark shows the current font size, 12 here, and stays although the command cannot
    // be used.
    EXPECT_EQ(r.radio, std::optional<bool>(true));
    EXPECT_FALSE(r.enabled);
    env.server = true;
    r = UpdateCommandUI(32897, env); // FILE mode: disabled, still checked
    EXPECT_EQ(r.check, std::optional<bool>(true));
    EXPECT_FALSE(r.enabled);
    env.logMode = 1;
    r = UpdateCommandUI(32830, env);
    EXPECT_EQ(r.radio, std::optional<bool>(true));
    r = UpdateCommandUI(32949, env);
    // passOn tells the caller that no bar has this id, so the update is left to other handlers.
    // Once the bar is known, even as hidden, it gets a check state and is enabled.
    EXPECT_TRUE(r.passOn); // no such bar
    env.bars[32949] = false;
    r = UpdateCommandUI(32949, env);
    EXPECT_EQ(r.check, std::optional<bool>(false));
    EXPECT_TRUE(r.enabled);
}

TEST(History, PushAndNavigate)
{
    ViewContexts contexts;
    NavigationHistory history;
    CContext place;
    place.viewKind = 1;
    place.item = 5;
    history.PushHistory(place);
    // Pushing compares with the newest entry, so repeated reports of one place do not fill the
    // stack.
    history.PushHistory(place); // the same place is not pushed twice
    EXPECT_EQ(history.Back().GetCount(), 1u);

    // One entry is there already and 25 more follow, with the items 100 to 124. The stack holds
    // 20, so 105 to 124 remain and the newest, 124, is at the head.
    for (int i = 0; i < 25; ++i) {
        place.item = 100 + i;
        history.PushHistory(place);
    }
    EXPECT_EQ(history.Back().GetCount(), 20u); // the 21st entry drops the oldest
    EXPECT_EQ(history.Back().GetHead()->item, 124);

    // Going back from view 3 to view 1 keeps view 3's place on the forward stack.
    contexts.Of(3)->item = 7;
    // GoBack gets the kind of the view being left. It saves that view's context on the forward
    // stack, takes the newest back entry and copies it into the context of the view it belongs to,
    // whose kind the caller then has to show.
    auto step = history.GoBack(contexts, 3);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->viewKind, 1);
    EXPECT_EQ(contexts.Of(1)->item, 124);
    ASSERT_EQ(history.Forward().GetCount(), 1u);
    EXPECT_EQ(history.Forward().GetHead()->viewKind, 3);
    EXPECT_EQ(history.Forward().GetHead()->item, 7);

    // Going back to the place already shown consumes the entry only.
    const size_t before = history.Back().GetCount();
    *contexts.Of(1) = *history.Back().GetHead();
    step = history.GoBack(contexts, 1);
    ASSERT_TRUE(step);
    EXPECT_EQ(history.Back().GetCount(), before - 1);
    EXPECT_EQ(history.Forward().GetCount(), 1u);

    // A new place forgets the forward stack.
    place.item = 999;
    // After a new place the old forward entries no longer lead on from where the user is.
    history.PushHistory(place);
    EXPECT_TRUE(history.Forward().IsEmpty());
    history.ClearHistory();
    // With an empty back stack GoBack returns an empty result, so callers have to test it before
    // use.
    EXPECT_FALSE(history.GoBack(contexts, 1));
    EXPECT_TRUE(IsViewlessKind(22));
    EXPECT_FALSE(IsViewlessKind(17));
}

TEST(ErrorReport, SuppressedKindsBeepAndKeepTheirText)
{
    int shown = 0, beeps = 0;
    // The first callback shows an error and the second beeps; ReportError calls one or the other,
    // depending on the suppressed bit of the kind.
    ErrorReporter errors([&] { ++shown; }, [&] { ++beeps; });
    errors.ReportError(6, RestrictedErrorText(6));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(errors.CurrentErrorKind(), 6);
    EXPECT_EQ(errors.GetCurrentErrorText(), "Memory view is restricted.");
    // "Don't tell me again" ticked sets the suppressed bit.
    errors.ShowErrorInformation([](const std::string&, bool startsTicked) {
        EXPECT_FALSE(startsTicked);
        return true;
    });
    EXPECT_TRUE(errors.IsErrorSuppressed(6));
    EXPECT_EQ(errors.CurrentErrorKind(), -1);
    errors.ReportError(6, "again");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(errors.GetCurrentErrorText(), "again"); // kind set even when suppressed
    // The box starts ticked because the kind is suppressed by now. Returning false clears the bit,
    // so this dialog is also the way to hear of such errors again.
    errors.ShowErrorInformation([](const std::string& text, bool startsTicked) {
        EXPECT_EQ(text, "again");
        EXPECT_TRUE(startsTicked);
        return false;
    });
    EXPECT_FALSE(errors.IsErrorSuppressed(6));
    // Neither 15 nor -1 is a valid kind, so both reports leave the current kind at -1.
    errors.ReportError(15, "x");
    errors.ReportError(-1, "x");
    EXPECT_EQ(errors.CurrentErrorKind(), -1);
    errors.SetErrorSuppressed(2, true);
    // Kind 20 is out of range and must be ignored. The saved set keeps its size of
    // kErrorKindCount, and 20 reads as not suppressed after loading.
    errors.SetErrorSuppressed(20, true);
    // The callbacks may be null here because this object only loads and answers queries and never
    // reports an error.
    ErrorReporter loaded(nullptr, nullptr);
    loaded.LoadSuppressedSet(errors.SuppressedSet());
    EXPECT_EQ(errors.SuppressedSet().GetSize(), kErrorKindCount);
    EXPECT_TRUE(loaded.IsErrorSuppressed(2));
    EXPECT_FALSE(loaded.IsErrorSuppressed(6));
    EXPECT_FALSE(loaded.IsErrorSuppressed(20));
}

TEST(ProfileHelpers, MakeFilePath)
{
    // A backslash is put in only where one is needed: "C:\x" gets one, while "C:" and "C:\x\" are
    // joined to the name directly.
    EXPECT_EQ(MakeFilePath("C:", "a", "res"), "C:a.res");
    EXPECT_EQ(MakeFilePath("", "a", "res"), "a.res");
    EXPECT_EQ(MakeFilePath("C:\\x", "a", ""), "C:\\x\\a");
    EXPECT_EQ(MakeFilePath("C:\\x\\", "a", "res"), "C:\\x\\a.res");
}

TEST(FrameState, FontSizeTitleAndClose)
{
    struct Case { int stored; int effective; };
    // Stored sizes from 8 to 14 are used as they are. Anything else, such as 7, 15 or -3, gives
    // the fallback passed as second argument.
    for (const Case c : {Case{0, 12}, {7, 12}, {8, 8}, {14, 14}, {15, 12}, {-3, 12}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(EffectiveViewFontSize(c.stored, 12), c.effective);
    }
    EXPECT_EQ(DefaultViewFontSize(1280, false), 14);
    EXPECT_EQ(DefaultViewFontSize(1024, true), 10);
    EXPECT_EQ(DefaultViewFontSize(900, true), 9);
    EXPECT_EQ(DefaultViewFontSize(600, false), 8);
    // Growing moves along a list of sizes and not by one, so 12 goes to 14. A result of 0 means
    // that there is no further size in that direction.
    EXPECT_EQ(GrowFontSize(12), 14);
    EXPECT_EQ(GrowFontSize(14), 0);
    EXPECT_EQ(ShrinkFontSize(9), 0);
    // The limit is exclusive: an extent of 100 is too small to restore a window, 101 is enough.
    EXPECT_FALSE((FramePlacement{0, 100, 0, 500}.IsUsable()));
    EXPECT_TRUE((FramePlacement{0, 101, 0, 500}.IsUsable()));
    // The intercom and user names appear only when they differ from "Default", compared without
    // regard to case. A user name alone keeps its colon, as in (:Anna), so it cannot be taken for
    // an intercom.
    EXPECT_EQ(FrameTitle("Default", "default", "Untitled", ""), "Qorvix - [Untitled]");
    EXPECT_EQ(FrameTitle("Studio", "Default", "ONLINE", "Port"), "Qorvix (Studio) - [ONLINE] - Port");
    EXPECT_EQ(FrameTitle("Default", "Anna", "Untitled", ""), "Qorvix (:Anna) - [Untitled]");
    EXPECT_EQ(FrameTitle("S", "A", "x", ""), "Qorvix (S:A) - [x]");
    // The questions have an order and only the first that applies is asked. Changes come first, as
    // unsent when ONLINE and unsaved in FILE mode, then server mode, then the general wish to
    // confirm an exit.
    EXPECT_EQ(CloseQuestionFor(true, kAppModeOnline, true, true), CloseQuestion::UnsentChanges);
    EXPECT_EQ(CloseQuestionFor(true, kAppModeFile, false, false), CloseQuestion::UnsavedChanges);
    EXPECT_EQ(CloseQuestionFor(false, kAppModeOnline, true, true), CloseQuestion::ServerMode);
    EXPECT_EQ(CloseQuestionFor(false, kAppModeFile, false, true), CloseQuestion::ConfirmExit);
    EXPECT_EQ(CloseQuestionFor(false, kAppModeFile, false, false), CloseQuestion::None);
}

TEST(ProfileChoice, Scenarios)
{
    int dialogs = 0;
    auto dialog = [&](const std::vector<std::string>&, const std::string& current, bool) {
        ++dialogs;
        return std::optional<std::string>(current == "<none>" ? "" : current);
    };
    auto readDefault = [] { return std::string("<none>"); };
    std::string name = "Named";
    bool given = true;
    EXPECT_TRUE(ChooseProfileName({}, name, given, readDefault, dialog));
    EXPECT_EQ(name, "Default"); // no profile: "Default" whatever the command line says
    name = "Named";
    EXPECT_TRUE(ChooseProfileName({"Only"}, name, given, readDefault, dialog));
    // A single profile is taken without asking, although the command line named another one.
    EXPECT_EQ(name, "Only");
    name = "Default";
    given = false;
    EXPECT_TRUE(ChooseProfileName({"A", "B"}, name, given, readDefault, dialog));
    EXPECT_EQ(name, "Default"); // "<none>" left to the user, who chose nothing
    EXPECT_TRUE(given);
    // Only the call with two profiles and no name given opened the dialog; the first two were
    // decided without it.
    EXPECT_EQ(dialogs, 1);
    auto cancel = [](const std::vector<std::string>&, const std::string&, bool) { return std::optional<std::string>(); };
    // Cancelling makes the function return false, which differs from an empty answer: the caller
    // must not go on with a profile.
    EXPECT_FALSE(ChooseProfileName({"A", "B"}, name, given, readDefault, cancel));
    auto bad = [](const std::vector<std::string>&, const std::string&, bool) { return std::optional<std::string>("a/b"); };
    // An answer with a slash cannot be used as a profile name, so the call succeeds with "Default"
    // instead.
    EXPECT_TRUE(ChooseProfileName({"A", "B"}, name, given, readDefault, bad));
    EXPECT_EQ(name, "Default");
}

namespace {
// The outcome of taking the intercom's lock in a process of its own, with
// XDG_RUNTIME_DIR as given (nullptr: unset) in that process.
InstanceLock::Result TakeInAnotherProcess(const char* name, const char* runtime = nullptr)
{
    // The lock must be tried from a second process, as a second session would do. The child
    // inherits the environment, so it looks in the same settings folder unless a test changes
    // that.
    const pid_t pid = fork();
    if (pid == 0) {
        if (runtime)
            setenv("XDG_RUNTIME_DIR", runtime, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        InstanceLock other;
        // The result travels back as the exit code. _exit skips the cleanup of the test program
        // that the child copied from its parent, which must run only once.
        _exit(int(other.Take(name)));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that crashed has no exit code to read and counts as Error, so it cannot pass for
    // Taken or AlreadyHeld.
    return WIFEXITED(status) ? InstanceLock::Result(WEXITSTATUS(status)) : InstanceLock::Result::Error;
}
} // namespace

TEST(InstanceLock, SecondProcessOnTheSameIntercomIsRefused)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // Set before the first Take, so the locks go to the temporary folder and a session running on
    // this machine does not disturb the test.
    const ScopedEnv settings("MEROEDIT_CONFIG_DIR", dir.Path());
    // The name is put in upper case, which is why "studio1" and "Studio1" meet in the same lock.
    EXPECT_EQ(IntercomLockName("Studio1"), "QorvixMutex_STUDIO1_Icom");

    InstanceLock held;
    ASSERT_EQ(held.Take("Studio1"), InstanceLock::Result::Taken);
    using R = InstanceLock::Result;
    EXPECT_EQ(TakeInAnotherProcess("studio1"), R::AlreadyHeld); // names differing in case collide
    EXPECT_EQ(TakeInAnotherProcess("Studio2"), R::Taken);
    EXPECT_EQ(TakeInAnotherProcess("../x/y"), R::Taken); // encoded, stays in the folder
    held.Release();
    // Succeeds only because of the Release above; the same name was refused while the lock was
    // held.
    EXPECT_EQ(TakeInAnotherProcess("STUDIO1"), R::Taken);

    // A name too long for a file name is the one failure the name causes.
    InstanceLock tooLong;
    std::string problem;
    // The lock file adds 22 characters to the name: 12 in front, 5 for "_Icom" and 5 for ".lock".
    // With 250 that makes 272, more than the 255 bytes that common Linux file systems allow, so
    // opening it fails with ENAMETOOLONG.
    EXPECT_EQ(tooLong.Take(std::string(250, 'n'), &problem), R::Error);
    EXPECT_EQ(problem, "An unknown error (" + std::to_string(ENAMETOOLONG) +
                           ") occured. The specified intercom name may be invalid.");
}

// The lock folder is one for the user, in the settings folder, whatever the
// session's environment gives: a session with a runtime folder and one
// without meet each other's lock. A settings folder with group write (as a
// umask of 002 makes it) is no reason to refuse: the lock folder inside is
// the program's own, made private.
TEST(InstanceLock, OneLockFolderForTheUserWhateverTheEnvironment)
{
    TempDir home;
    TempDir runtime;
    TempDir shared;
    ScopedEnv env;
    const std::string settings = home.File("settings/meroedit");
    env.Set("MEROEDIT_CONFIG_DIR", settings);
    ASSERT_TRUE(std::filesystem::create_directories(settings));
    // The mode is set with chmod because create_directories is subject to the umask, and the test
    // needs exactly 0775.
    ASSERT_EQ(::chmod(settings.c_str(), 0775), 0);
    ASSERT_EQ(::chmod(runtime.Path().c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.Path().c_str(), 0777), 0);
    const std::string folder = settings + "/locks";

    struct Case {
        const char* name;
        const char* holder; // XDG_RUNTIME_DIR of the session holding the lock
        const char* second; // and of the second session
    };
    const Case cases[] = {
        {"neither has a runtime folder", nullptr, nullptr},
        {"only the holder has one", runtime.Path().c_str(), nullptr},
        {"only the second has one", nullptr, runtime.Path().c_str()},
        {"an empty one and one others may write to", "", shared.Path().c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder's value is set in this process, while the second session's goes to the child
        // and affects only that one.
        if (c.holder)
            env.Set("XDG_RUNTIME_DIR", c.holder);
        else
            env.Unset("XDG_RUNTIME_DIR");
        EXPECT_EQ(InstanceLock::LockDirectory(), folder);
        // Released at the end of each round, otherwise the next case could not take the same name.
        // The lock folder itself stays, so later cases also show that an existing one is accepted.
        InstanceLock held;
        std::string problem;
        ASSERT_EQ(held.Take("Studio1", &problem), InstanceLock::Result::Taken) << problem;
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // The mask keeps the permission bits and drops the file type. 0700 means that only the
        // owner can enter, even though the folder around it is open to the group.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(::stat((folder + "/" + IntercomLockName("Studio1") + ".lock").c_str(), &st), 0);
        ASSERT_EQ(::stat(settings.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0775u) << "the settings folder is left as it is";

        // The other spelling of the name must lead to the same file, so this checks both that the
        // folder is shared and that case is ignored.
        EXPECT_EQ(TakeInAnotherProcess("STUDIO1", c.second), InstanceLock::Result::AlreadyHeld);
    }
}

// A lock folder that is not the user's alone is refused, never used, and
// the message names the folder and the cause.
TEST(InstanceLock, ALockFolderNotTheUsersAloneIsRefusedByName)
{
    TempDir home;
    TempDir mine;
    ScopedEnv env;
    const std::string settings = home.File("meroedit");
    const std::string folder = settings + "/locks";
    env.Set("MEROEDIT_CONFIG_DIR", settings);
    env.Unset("XDG_RUNTIME_DIR");
    ASSERT_EQ(::chmod(mine.Path().c_str(), 0700), 0);
    // mkdir's mode is reduced by the umask, so the wanted mode is set by chmod afterwards;
    // otherwise 0777 could turn into 0755 and the case would test an acceptable folder.
    const auto make = [&](mode_t mode) {
        return ::mkdir(settings.c_str(), 0700) == 0 && ::mkdir(folder.c_str(), 0700) == 0 &&
               ::chmod(folder.c_str(), mode) == 0;
    };
    // symlink does not need its target to exist, so the same helper makes the link to nothing.
    const auto link = [&](const std::string& to) {
        return ::mkdir(settings.c_str(), 0700) == 0 && ::symlink(to.c_str(), folder.c_str()) == 0;
    };

    struct Case {
        const char* name;
        std::function<bool()> plant;
        std::string folder; // the folder named
        std::string cause;
        bool givesAway = false; // the plant gives a folder to another user
    };
    // The folder named in the message is the one at fault: normally the lock folder, but the
    // settings folder when that is a file, because then nothing can be created below it and the
    // system's own error text is the cause.
    const Case cases[] = {
        {"another user's", [&] { return make(0700) && ::chown(folder.c_str(), kAnotherUser, kAnotherUser) == 0; },
         folder, "it belongs to another user", true},
        {"one the group may write to", [&] { return make(0770); }, folder, "other users may write to it"},
        {"one anyone may write to", [&] { return make(0777); }, folder, "other users may write to it"},
        {"a link to a folder of the user's", [&] { return link(mine.Path()); }, folder, "a link is at its name"},
        {"a link to nothing", [&] { return link(mine.File("none")); }, folder, "a link is at its name"},
        {"a file", [&] { return ::mkdir(settings.c_str(), 0700) == 0 && std::ofstream(folder).good(); }, folder,
         "it is not a folder"},
        {"a settings folder that is a file", [&] { return std::ofstream(settings).good(); }, settings,
         std::strerror(ENOTDIR)},
    };
    FolderGiveAway giveAway;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a folder to another user needs root rights on Linux, so this case is skipped
        // where that is not allowed, and giveAway reports on it at the end.
        if (c.givesAway && !giveAway.Allowed(c.name))
            continue;
        // The plants use mkdir, which fails on an existing folder, so the remains of the previous
        // case must go first. remove_all deletes a link and not its target, so the folder in mine
        // survives for the last check.
        std::filesystem::remove_all(settings);
        ASSERT_TRUE(c.plant());
        InstanceLock refused;
        std::string problem;
        EXPECT_EQ(refused.Take("Studio1", &problem), InstanceLock::Result::Error);
        // After a refusal the object must not claim the lock, or the caller would go on as if it
        // had the intercom to itself.
        EXPECT_FALSE(refused.IsHeld());
        EXPECT_EQ(problem, "Could not take the session lock in the folder " + c.folder + ": " + c.cause + ".");
    }
    // The user's own folder behind the link was fit to hold a lock, so only the refusal of the
    // link itself keeps it empty.
    EXPECT_TRUE(std::filesystem::is_empty(mine.Path())) << "a lock was made through the link";
    giveAway.Report();
}
