/*
 * Checks the rules by which the shell decides what a command may do: open a view, show a message,
 * report a restriction or stay silent. Apart from the wait test, each test walks a table of cases,
 * fills in an environment or plain flags, and compares the decision with the expected one. Mode,
 * capabilities, counts and time are handed in as values or callbacks, so no intercom or real clock
 * is needed for them. The test of the factory entries is the one that writes to the profile
 * registry, and it removes its values at the end.
 */
#include <gtest/gtest.h>

#include <set>

#include "icom/ItemKind.h"
#include "platform/Registry.h"
#include "icom/Rights.h"
#include "shell/AppMode.h"
#include "shell/CommandTable.h"
#include "platform/Profile.h"
#include "ui/Context.h"

namespace {

// Builds the environment for one row. The set is captured by value, so the callback stays valid
// after this function returns. The count callback gives the same number whatever kind is asked
// for, so a row with count 0 describes an intercom in which every kind is empty.
ViewCommandEnv Env(int mode, std::set<int> caps, int count)
{
    ViewCommandEnv env;
    env.appMode = mode;
    env.hasCapability = [caps](int bit) { return caps.count(bit) != 0; };
    env.count = [count](int) { return count; };
    return env;
}

} // namespace

TEST(ViewCommandTable, Outcomes)
{
    // For a row that opens nothing, viewKind and item are placeholders that are not compared. A
    // null info means that no message box is expected.
    struct Case {
        const char* name;
        int id;
        int mode;
        std::set<int> caps;
        int count;
        bool open;
        int viewKind, item;
        const char* info;
    };
    // An empty kind has two outcomes: 32775 with count 0 gives a message, while 32797 with count 0
    // does nothing at all. Command 32890 needs both capability 18 and a count above 0. For 32786
    // the same capability only changes the item, from 3 to 10.
    const Case cases[] = {
        {"keypanel always", 32772, kAppModeFile, {}, 0, true, 0, 0, nullptr},
        {"party lines", 32775, kAppModeFile, {}, 3, true, 1, 0, nullptr},
        {"no party lines: box", 32775, kAppModeFile, {}, 0, false, -1, 0,
         "There are no party lines specified in this intercom"},
        {"no IFB special lists: box", 32988, kAppModeFile, {}, 0, false, -1, 0,
         "There are no IFB Special Lists specified in this intercom"},
        {"no dim tables: box", 32861, kAppModeFile, {}, 0, false, -1, 0,
         "There are no dim tables specified in this intercom"},
        {"alpha view of an empty kind: nothing", 32797, kAppModeFile, {}, 0, false, -1, 0, nullptr},
        {"alpha view of a kind", 32870, kAppModeFile, {}, 2, true, 13, ItemKind::GPIInput, nullptr},
        {"vox carries its item", 33027, kAppModeFile, {}, 0, true, 38, 40, nullptr},
        {"DMT-102 needs capability", 32890, kAppModeFile, {}, 5, false, -1, 0, nullptr},
        {"DMT-102 needs panels", 32890, kAppModeFile, {18}, 0, false, -1, 0, nullptr},
        {"DMT-102", 32890, kAppModeFile, {18}, 5, true, 25, 0, nullptr},
        {"status outside ONLINE: nothing", 32783, kAppModeFile, {}, 5, false, -1, 0, nullptr},
        {"status while going online: nothing", 32862, kAppModeGoingOnline, {}, 5, false, -1, 0, nullptr},
        {"port status", 32783, kAppModeOnline, {}, 5, true, 18, 2, nullptr},
        {"RWS/DMT status without 18", 32786, kAppModeOnline, {}, 5, true, 18, 3, nullptr},
        {"RWS/DMT status with 18", 32786, kAppModeOnline, {18}, 5, true, 18, 10, nullptr},
        {"versions outside ONLINE: nothing", 33074, kAppModeFile, {}, 5, false, -1, 0, nullptr},
        {"PXB-16 versions", 33074, kAppModeOnline, {}, 5, true, 19, 9, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewCommand* command = FindViewCommand(c.id);
        // Must stop the test here, since the next line dereferences the command.
        ASSERT_NE(command, nullptr);
        const ViewCommandOutcome out = DecideViewCommand(*command, Env(c.mode, c.caps, c.count));
        EXPECT_EQ(out.open, c.open);
        if (c.open) {
            EXPECT_EQ(out.viewKind, c.viewKind);
            EXPECT_EQ(out.item, c.item);
        }
        // EXPECT_STREQ treats two null pointers as equal and a null as different from any text, so
        // the silent rows also prove that no message was produced.
        EXPECT_STREQ(out.info, c.info);
    }
    // Only the flag differs between these two commands; mode, capabilities and count are the same.
    EXPECT_TRUE(DecideViewCommand(*FindViewCommand(32885), Env(kAppModeOnline, {}, 0)).rememberDeviceKind);
    EXPECT_FALSE(DecideViewCommand(*FindViewCommand(32783), Env(kAppModeOnline, {}, 0)).rememberDeviceKind);
}

TEST(RestrictedDiagnostics, Decisions)
{
    using A = DiagnosticOutcome::Action;
    struct Case {
        const char* name;
        int id;
        bool online, cap66, allowTerminal, inForce, loaded, feature, unlocked;
        A action;
        int kind;
    };
    // The rows show an order of checks. Mode, capability and preference come first: memory in FILE
    // mode does nothing even with restrictions off. With restrictions off the command is then
    // shown, whatever the feature flag says. With restrictions in force it needs them loaded and
    // the feature allowed, or the unlocked flag. So loaded false with feature true is still
    // reported. Each command has its own error kind: 6 for memory, 12 for the terminal, 5 for comm
    // and 4 for trace.
    const Case cases[] = {
        {"memory: FILE mode does nothing", 32848, false, false, false, false, false, true, false, A::Nothing, -1},
        {"memory: restrictions off", 32848, true, false, false, false, false, false, false, A::Show, -1},
        {"memory: loaded and allowed", 32848, true, false, false, true, true, true, false, A::Show, -1},
        {"memory: not loaded", 32848, true, false, false, true, false, true, false, A::Report, 6},
        {"memory: refused", 32848, true, false, false, true, true, false, false, A::Report, 6},
        {"memory: unlocked", 32848, true, false, false, true, true, false, true, A::Show, -1},
        {"terminal: no capability", 32981, true, false, true, false, false, true, false, A::Nothing, -1},
        {"terminal: preference off", 32981, true, true, false, false, false, true, false, A::Nothing, -1},
        {"terminal: not ONLINE", 32981, false, true, true, false, false, true, false, A::Nothing, -1},
        {"terminal: allowed", 32981, true, true, true, true, true, true, false, A::Show, -1},
        {"terminal: refused", 32981, true, true, true, true, true, false, false, A::Report, 12},
        {"terminal: refused but unlocked", 32981, true, true, true, true, true, false, true, A::Show, -1},
        {"comm: restrictions off", 32836, false, false, false, false, false, false, false, A::Show, -1},
        {"comm: not loaded", 32836, false, false, false, true, false, true, false, A::Report, 5},
        {"comm: refused", 32836, false, false, false, true, true, false, false, A::Report, 5},
        {"comm: refused but unlocked", 32836, false, false, false, true, true, false, true, A::Show, -1},
        {"comm: allowed", 32836, false, false, false, true, true, true, false, A::Show, -1},
        {"trace: any mode, restrictions off", 32979, false, false, false, false, false, false, false, A::Show, -1},
        {"trace: not loaded", 32979, false, false, false, true, false, true, false, A::Report, 4},
        {"trace: refused", 32979, true, false, false, true, true, false, false, A::Report, 4},
        {"trace: refused but unlocked", 32979, false, false, false, true, true, false, true, A::Show, -1},
        {"trace: allowed", 32979, false, false, false, true, true, true, false, A::Show, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosticEnv env;
        env.online = c.online;
        env.debugTerminalCapability = c.cap66;
        env.allowDebugTerminal = c.allowTerminal;
        env.restrictionsInForce = c.inForce;
        env.restrictionsLoaded = c.loaded;
        // Gives the row's answer for any feature number. Capturing c by reference is enough,
        // because env does not outlive this pass of the loop.
        env.featureAllowed = [&c](int) { return c.feature; };
        env.unlocked = c.unlocked;
        const DiagnosticOutcome out = DecideDiagnostic(c.id, env);
        EXPECT_EQ(out.action, c.action);
        // Compared on every row, so an outcome that shows or does nothing must leave the kind at
        // -1.
        EXPECT_EQ(out.errorKind, c.kind);
    }
}

TEST(EditCommands, MessagesAndReadOnlyStates)
{
    struct Case {
        int id;
        uint32_t message;
        bool commit;
        bool inView, inServer, normal;
    };
    // Copy alone is allowed in all three states; the others need the normal one. Only the two
    // paste commands ask for a commit first.
    const Case cases[] = {
        {57634, 0x8414, false, true, true, true},   // Copy
        {57635, 0x8413, false, false, false, true}, // Cut
        {57637, 0x8415, true, false, false, true},  // Paste
        {57639, 0x8416, true, false, false, true},  // Paste Special
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const EditCommand* command = FindEditCommand(c.id);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->message, c.message);
        EXPECT_EQ(command->commitFirst, c.commit);
        // The two flags are view and server, in that order; both false is the normal state.
        EXPECT_EQ(IsEditAllowedInState(*command, true, false), c.inView);
        EXPECT_EQ(IsEditAllowedInState(*command, false, true), c.inServer);
        EXPECT_EQ(IsEditAllowedInState(*command, false, false), c.normal);
    }
    // This number lies between Cut and Paste but has no entry, so the lookup must match exactly
    // and return null.
    EXPECT_EQ(FindEditCommand(57636), nullptr);
}

TEST(FirmwareCommands, Arguments)
{
    struct Case {
        const char* name;
        int id;
        FirmwareEnv env;
        std::optional<intptr_t> arg;
    };
    // The flags fill FirmwareEnv by position, so reordering its fields would change the meaning of
    // these rows without a compile error. For 20067 and 20068 a false first or third flag removes
    // the argument. For 20064 the fifth flag is enough even when the other four are false.
    const Case cases[] = {
        {"download", 20064, {true, true, false, true, false}, 0},
        {"download off", 20064, {true, true, false, false, false}, std::nullopt},
        {"download in FILE from the keypanel view", 20064, {false, false, false, false, true}, 0},
        {"LUMO-1", 20067, {true, true, true, true, false}, 1},
        {"LUMO-IO", 20068, {true, true, true, true, false}, 2},
        {"LUMO without 63", 20068, {true, true, false, true, true}, std::nullopt},
        {"LUMO outside ONLINE", 20067, {false, true, true, true, true}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares optionals, so the valid argument 0 is distinct from no argument at all.
        EXPECT_EQ(FirmwareDownloadArgument(c.id, c.env), c.arg);
    }
}

TEST(EditCurrentAlpha, TargetFromContext)
{
    auto context = [](int kind, int item, int item2) {
        CContext c;
        c.kind = kind;
        c.item = item;
        c.item2 = item2;
        return c;
    };
    // The assignment-selected flag is not copied with a context: the cases
    // point at the contexts.
    CContext keySelected = context(35, 4, 1);
    keySelected.assnSelected = 1;
    keySelected.keyB = KeyAssn{2, 7, 0};
    CContext emptyKey = context(35, 4, 1);
    emptyKey.assnSelected = 1;
    // The third number of this key is 2 instead of 0, which marks it as belonging to another
    // intercom. The target must then fall back to the panel's own 35 and 4, not 0 and 3.
    CContext trunkKey = context(35, 4, 1);
    trunkKey.assnSelected = 1;
    trunkKey.keyB = KeyAssn{0, 3, 2};
    // Holds the same key as keySelected but leaves the selected flag alone, so the result shows
    // that the key is ignored without it.
    CContext unselected = context(35, 4, 1);
    unselected.keyB = KeyAssn{2, 7, 0};
    // Item and item2 differ in nearly all of these, so a target taken from the wrong one shows up:
    // party lines must yield 5 and IFBs 9.
    const CContext panel = context(47, 3, 1), partyLines = context(1, 5, 9), ifbs = context(2, 5, 9),
                   alphas = context(4, 1, 6), cards = context(1, 0, 3), ports = context(2, 0, 3),
                   panels = context(10, 0, 2), others = context(9, 0, 2), crosspoints = context(0, 1, 1);

    struct Case {
        const char* name;
        int viewKind;
        const CContext* context;
        std::optional<AlphaTarget> target;
    };
    // The target kind is not always the context's kind. In the status view, kind 1 becomes 59 and
    // kind 2 becomes 0, and in the versions view kind 10 becomes 55. An absent target means there
    // is no alpha to edit.
    const Case cases[] = {
        {"keypanel, selected key", 0, &keySelected, AlphaTarget{2, 7}},
        {"keypanel, empty key", 0, &emptyKey, AlphaTarget{35, 4}},
        {"keypanel, key of another intercom", 0, &trunkKey, AlphaTarget{35, 4}},
        {"keypanel, no key selected", 0, &unselected, AlphaTarget{35, 4}},
        {"panel view, selected key", 37, &keySelected, AlphaTarget{2, 7}},
        {"panel view, nothing selected", 39, &panel, AlphaTarget{55, 3}},
        {"party lines", 1, &partyLines, AlphaTarget{1, 5}},
        {"IFBs use the second item", 2, &ifbs, AlphaTarget{2, 9}},
        {"alphas view", 13, &alphas, AlphaTarget{4, 6}},
        {"status of cards", 18, &cards, AlphaTarget{59, 3}},
        {"status of ports", 18, &ports, AlphaTarget{0, 3}},
        {"versions of panels", 19, &panels, AlphaTarget{55, 2}},
        {"versions of other devices", 19, &others, std::nullopt},
        {"crosspoints", 16, &crosspoints, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditAlphaTarget(c.viewKind, *c.context), c.target);
    }
}

TEST(FontSteps, Ladder)
{
    struct Case {
        int size;
        bool up;
        bool possible;
        int after;
    };
    // The steps are 9, 10, 12 and 14, with no wrapping at either end. Sizes off the ladder, such
    // as 8 and 11, are refused and kept instead of being moved to the nearest step.
    const Case cases[] = {
        {9, true, true, 10}, {10, true, true, 12}, {12, true, true, 14}, {14, true, false, 14},
        {14, false, true, 12}, {12, false, true, 10}, {10, false, true, 9}, {9, false, false, 9},
        {8, true, false, 8}, {11, false, false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.up ? " up" : " down"));
        std::array<int, kViewKindCount> sizes{};
        sizes.fill(c.size);
        // The fourth argument applies the step to all view kinds, and the last one chooses between
        // asking and doing. Asking must give the same answer as doing.
        EXPECT_EQ(StepViewFontSize(sizes, 3, c.up, true, false), c.possible);
        EXPECT_EQ(sizes[3], c.size) << "asking changes nothing";
        EXPECT_EQ(StepViewFontSize(sizes, 3, c.up, true, true), c.possible);
        EXPECT_EQ(sizes[3], c.after);
        EXPECT_EQ(sizes[40], c.after) << "same size for all";
    }
    std::array<int, kViewKindCount> sizes{};
    sizes.fill(10);
    EXPECT_TRUE(StepViewFontSize(sizes, 5, true, false, true));
    EXPECT_EQ(sizes[5], 12);
    EXPECT_EQ(sizes[4], 10) << "only the current kind";
}

TEST(KeypanelOptionWait, EndsAfterFourSecondsOnTheMonotonicClock)
{
    using namespace std::chrono;
    // A test clock that moves only inside the pump callback, so the test takes no real four
    // seconds.
    steady_clock::time_point now{};
    int pumps = 0;
    // Each pump advances the test clock by 500 ms; the flag never clears.
    const bool cleared = PumpUntilCleared([] { return true; }, [&] { ++pumps; now += milliseconds(500); },
                                          [&] { return now; }, kKeypanelOptionWait);
    EXPECT_FALSE(cleared);
    // Eight pumps bring the clock to exactly 4000 ms, which does not yet count as over the limit.
    // The ninth brings it to 4500 ms and ends the wait.
    EXPECT_EQ(pumps, 9) << "4 s at 500 ms a pump, then one more until more than 4 s have passed";
    EXPECT_GT(now - steady_clock::time_point{}, seconds(4));

    now = {};
    int left = 3;
    EXPECT_TRUE(PumpUntilCleared([&] { return left > 0; }, [&] { --left; now += seconds(1); }, [&] { return now; },
                                 kKeypanelOptionWait));
    // Three pumps of one second bring left from 3 to 0, so the wait ends at 3 s, as soon as the
    // flag clears and before the limit.
    EXPECT_EQ(now - steady_clock::time_point{}, seconds(3));

    EXPECT_EQ(KeypanelOptionManagerSlot(32936), 209);
    EXPECT_EQ(KeypanelOptionManagerSlot(32940), 210);
    EXPECT_EQ(KeypanelOptionManagerSlot(33028), 211);
    // A command without a slot yields -1, which a caller must check before using the result as an
    // index.
    EXPECT_EQ(KeypanelOptionManagerSlot(32793), -1);
}

TEST(FactoryCommand, Steps)
{
    struct Case {
        bool viewOrServer, feature, online, allow;
        FactoryStep step;
    };
    // The first flag wins over a missing feature, so that row stays silent. A missing feature is
    // reported even when online and allow are false too. Only after that do online and allow
    // count, and both are needed to run.
    const Case cases[] = {
        {true, false, true, true, FactoryStep::Nothing},
        {false, false, true, true, FactoryStep::ReportRestricted},
        {false, false, false, false, FactoryStep::ReportRestricted},
        {false, true, false, true, FactoryStep::Nothing},
        {false, true, true, false, FactoryStep::Nothing},
        {false, true, true, true, FactoryStep::Run},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideFactoryCommand(c.viewOrServer, c.feature, c.online, c.allow), c.step);
}

TEST(FactoryCommand, AccessCodeRule)
{
    std::tm date{};
    date.tm_year = 2026 - 1900;
    date.tm_mon = 11;
    date.tm_mday = 14;
    // Days of the year count from 0 in std::tm, while %j counts from 1, so 347 prints as 348. The
    // field is set by hand because nothing here derives it from month and day.
    date.tm_yday = 347;
    struct Case {
        const char* rule;
        const char* code;
    };
    // Only known fields are replaced: %y gives 26 and %% gives a single percent sign. An unknown
    // field such as %q, or a lone percent sign at the end, is kept as written, and an empty rule
    // gives an empty code.
    const Case cases[] = {
        {"QX%y%j", "QX26348"}, {"%Y-%m-%d", "2026-12-14"}, {"100%%", "100%"}, {"a%q%", "a%q%"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(FactoryAccessCode(c.rule, date), c.code);
    }
}

TEST(FactoryCommand, EntriesComeFromSettingsAndCompareWithCase)
{
    std::tm date{};
    date.tm_year = 2026 - 1900;
    date.tm_yday = 0;
    Registry& reg = ProfileRegistry();
    const std::string key = std::string(kProfileRoot) + "\\" + kFactoryInstallKey;
    // Values left in the registry would hide the shipped ones that the first half of the test
    // expects.
    reg.DeleteValue(key, kFactoryPhraseValue);
    reg.DeleteValue(key, kFactoryCodeRuleValue);

    // The shipped values, and nothing written into the settings.
    FactoryEntries entries = CurrentFactoryEntries(date);
    EXPECT_EQ(entries.phrase, kShippedFactoryPhrase);
    EXPECT_EQ(entries.accessCode, "QX26001");
    EXPECT_FALSE(reg.GetString(key, kFactoryPhraseValue).has_value());
    EXPECT_FALSE(reg.GetString(key, kFactoryCodeRuleValue).has_value());

    reg.SetString(key, kFactoryPhraseValue, "Wipe It");
    reg.SetString(key, kFactoryCodeRuleValue, "Z%d");
    // The entries are a snapshot, so they must be fetched again after the settings change.
    entries = CurrentFactoryEntries(date);
    struct Case {
        const char* entry;
        bool accepted;
    };
    // The whole entry must match, including case and a trailing space. Once a setting replaces it,
    // the shipped phrase is no longer accepted. The day was left at 0 in date, so %d prints as 00.
    const Case cases[] = {
        {"Wipe It", true}, {"wipe it", false}, {"WIPE IT", false}, {"Z00", true}, {"z00", false},
        {kShippedFactoryPhrase, false}, {"", false}, {"Wipe It ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(IsFactoryEntryAccepted(c.entry, entries), c.accepted);
    }
    // An empty setting accepts nothing, not an empty entry.
    reg.SetString(key, kFactoryPhraseValue, "");
    reg.SetString(key, kFactoryCodeRuleValue, "");
    entries = CurrentFactoryEntries(date);
    EXPECT_FALSE(IsFactoryEntryAccepted("", entries));
    // Removes the test's values so that later readers of these settings get the shipped ones
    // again.
    reg.DeleteValue(key, kFactoryPhraseValue);
    reg.DeleteValue(key, kFactoryCodeRuleValue);
}

TEST(PickModeCursor, Choice)
{
    struct Case {
        bool pick, over, ctrl, shift, alt;
        int cursor;
    };
    // Without pick mode, or with the pointer not over a target, the cursor is 0 whatever keys are
    // held. Over a target it is 1, and Shift or Alt changes it only together with Ctrl: Ctrl and
    // Shift give 3, Ctrl and Alt give 2, while Shift and Alt without Ctrl stay at 1.
    const Case cases[] = {
        {false, true, true, true, false, 0}, {true, false, false, false, false, 0},
        {true, true, false, false, false, 1}, {true, true, true, false, false, 1},
        {true, true, true, true, false, 3},  {true, true, true, false, true, 2},
        {true, true, false, true, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickModeCursor(c.pick, c.over, c.ctrl, c.shift, c.alt), c.cursor);
}
