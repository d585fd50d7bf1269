/*
 * Decides whether a command is enabled, and how it is marked, by finding its rule in a fixed table
 * and testing that rule against the environment the caller passes in. BuildRules writes the table,
 * FindRule reaches it through a sorted index, and UpdateCommandUI applies the rule: marks first,
 * then mode, capability and count conditions, then the commands it depends on, features and
 * rights. A rule may depend on other commands, so UpdateCommandUI calls itself through
 * IsCommandEnabled. The only state kept is the table and its index, both built on first use and
 * constant afterwards; answers are worked out anew at each call.
 */
#include "shell/CommandUI.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "shell/AppMode.h"

namespace {

enum class Mode { Any, Online, File };

// Special parts of a rule that are not mode, capability, count or rights.
enum class Extra {
    None, Never, Always, CountPlOrMore, ViewQueryPending, TrunkPorts, SecondFamilyCap47,
    Logging, Connect, ServerMode, Stack, ClipQuery, FontRadio, FontUp, FontDown, BarCheck,
    ErrorKind, Lumo, AuthConfig, ShowUsers, ChangePassword, WhatsThis, Option20, Feature,
};

// The conditions a group of ids shares. A field left at its default adds no test; the tests that
// are set must all pass, save those that unlockO lets the command skip.
struct Rule {
    std::vector<int> ids;
    Mode mode = Mode::Any;
    bool notRO = false;
    bool notServer = false;
    // Capability 0 can be tested too, so -1 and not 0 stands for no test.
    int cap = -1;     // capability needed
    int notCap = -1;  // capability that must be missing
    int notCap2 = -1;
    std::optional<CountOf> count;
    // 0 keeps the row's own id. Another id ties the two commands together: whoever is denied that
    // one is denied this one.
    int rAs = 0;      // R tests this id instead of the row's own
    // With the preferences unlocked, a command that passed OtherConditions is enabled at once,
    // without the anyOf, feature and rights tests.
    bool unlockO = false;
    // At least one of these commands must be enabled by its own full rule. The ids must not lead
    // back to this rule, or UpdateCommandUI would recurse without end.
    std::vector<int> anyOf;
    Extra extra = Extra::None;
    // Its meaning depends on extra: a log mode for Logging, a font size for FontRadio, a
    // FrameQuery value for Stack and ClipQuery.
    int arg = 0;
    // A bare pointer, so it must point to text that outlives the table, as the string literals
    // below do.
    const char* feature = nullptr;
    bool noR = false;
};

Rule R(std::initializer_list<int> ids) { Rule r; r.ids = ids; return r; }


std::vector<Rule> BuildRules()
{
    std::vector<Rule> rules;
    auto add = [&rules](Rule r) { rules.push_back(std::move(r)); };
    // Starts from a rule with only its ids set and lets fill change the rest, so an entry names
    // just what differs from the defaults.
    auto rule = [](std::initializer_list<int> ids, auto&& fill) { Rule r = R(ids); fill(r); return r; };
    using C = CountOf;

    add(rule({10, 11, 12, 13, 14, 15, 16, 17, 18}, [](Rule& r) { r.extra = Extra::Always; r.noR = true; }));
    // With nothing but ids set, these depend on the rights test alone.
    add(R({32772, 32773, 33031, 57664, 57667, 57668, 57670, 32803, 32815, 32835, 32868, 32903, 32951}));
    add(rule({33011}, [](Rule& r) { r.rAs = 32803; }));
    add(rule({32793, 32796, 33032, 33033}, [](Rule& r) { r.unlockO = true; }));
    auto counted = [&](std::initializer_list<int> ids, C c, int cap = -1, int rAs = 0) {
        add(rule(ids, [&](Rule& r) { r.count = c; r.cap = cap; r.rAs = rAs; }));
    };
    counted({32775, 32797}, C::PartyLines);
    counted({32776, 32798, 32808}, C::IFBs);
    counted({33026}, C::IFBs, -1, 32776);
    counted({32777, 32799}, C::SpecialLists);
    counted({32778, 32800}, C::GPIOutputs);
    counted({32779, 32801}, C::ISOs);
    counted({32780}, C::GPIInputs);
    counted({32861}, C::DimTables);
    // Needs both capability 13 and a non-zero count, the same pairing that CountPlOrMore tests for
    // command 25.
    counted({32870}, C::GPIInputs, 13);
    counted({32871}, C::DimTables, 13);
    counted({32867}, C::PartyLines, 3);
    add(rule({32872}, [](Rule& r) { r.cap = 3; }));
    // 32868 asks for no count, so with capability 3 this can stay enabled on an intercom without
    // party lines, where 32867 is disabled.
    add(rule({32881}, [](Rule& r) { r.cap = 3; r.anyOf = {32872, 32867, 32868}; }));
    counted({32891, 32893}, C::UPLResources, 22);
    counted({32892}, C::UPLStatements, 22);
    counted({32988, 32998}, C::IFBSpecialLists, 75);
    counted({32990, 32994}, C::AssignmentGroups, 73);
    counted({32890}, C::AssignmentPanels, 18);
    counted({33005}, C::AssignmentPanels, 74);
    counted({33006}, C::AssignmentPanels, 94);
    counted({33047}, C::AssignmentPanels, 89);
    counted({33045}, C::IOCards, 90);
    // Both tests must hold: a count must be non-zero and a listed command must be enabled. With
    // dim tables alone and capability 13, CountPlOrMore passes and 32871 can then satisfy anyOf;
    // without capability 13 the command is disabled.
    add(rule({25}, [](Rule& r) {
        r.extra = Extra::CountPlOrMore;
        r.anyOf = {32797, 32798, 32799, 32800, 32801, 32891, 32856, 32933, 32870, 32871, 32809, 33047, 33045};
    }));
    counted({32932}, C::IFBs, 44);
    for (auto [id, cap] : {std::pair{32931, 100}, {33027, 83}, {33028, 84}, {33051, 91}, {33067, 99},
                           {32936, 50}, {32940, 55}})
        add(rule({id}, [cap = cap](Rule& r) { r.cap = cap; }));
    counted({33068}, C::PXB16Units, 99);
    add(rule({32783, 32786, 32787, 32862, 32873, 32885, 32887, 32911}, [](Rule& r) { r.mode = Mode::Online; }));
    // The login prompt a refused login posts only asks again for that
    // login's password, and the intercom's answer sets the rights: no right
    // holds it back, or a session whose rights are all withheld (a login
    // that demanded restrictions, no restrictions file) could only poll.
    add(rule({33037}, [](Rule& r) { r.mode = Mode::Online; r.noR = true; }));
    // Either capability, 65 or 20, is enough to disable this.
    add(rule({32784}, [](Rule& r) { r.mode = Mode::Online; r.notCap = 65; r.notCap2 = 20; }));
    add(rule({32785}, [](Rule& r) { r.mode = Mode::Online; r.extra = Extra::SecondFamilyCap47; }));
    add(rule({32828, 32886}, [](Rule& r) { r.mode = Mode::Online; r.notCap = 20; }));
    add(rule({32912}, [](Rule& r) { r.mode = Mode::Online; r.cap = 47; r.extra = Extra::TrunkPorts; }));
    for (auto [id, cap] : {std::pair{32913, 48}, {32935, 46}, {32982, 65}, {32984, 68}, {33074, 99}})
        add(rule({id}, [cap = cap](Rule& r) { r.mode = Mode::Online; r.cap = cap; }));
    add(rule({32849}, [](Rule& r) { r.mode = Mode::Online; r.anyOf = {32885, 32887, 32886, 33074}; }));
    add(rule({33066}, [](Rule& r) { r.mode = Mode::Online; r.cap = 97; r.extra = Extra::Option20; }));
    // i runs over 0, 1 and 2, giving ids 32829, 32830 and 32831, each marked when LogMode returns
    // its own number.
    for (int i = 0; i < 3; ++i)
        add(rule({32829 + i}, [i](Rule& r) { r.extra = Extra::Logging; r.arg = i; }));
    add(rule({32822}, [](Rule& r) { r.mode = Mode::File; r.extra = Extra::Connect; }));
    add(rule({32882}, [](Rule& r) { r.mode = Mode::File; r.notRO = true; }));
    add(rule({32888}, [](Rule& r) { r.mode = Mode::File; }));
    add(rule({32824, 32825, 32898}, [](Rule& r) { r.mode = Mode::Online; r.notRO = true; }));
    add(rule({32875}, [](Rule& r) { r.mode = Mode::Online; r.notRO = true; r.extra = Extra::ViewQueryPending; }));
    add(rule({32900}, [](Rule& r) { r.mode = Mode::Online; r.notServer = true; }));
    add(rule({32821, 32823, 32826, 32827, 32889, 32909, 57601, 57606, 57607, 57609}, [](Rule& r) { r.notServer = true; }));
    add(rule({57600, 32901}, [](Rule& r) { r.notRO = true; }));
    add(rule({32897}, [](Rule& r) { r.mode = Mode::Online; r.extra = Extra::ServerMode; }));
    // The query travels as an int in arg, and OtherConditions casts it back to FrameQuery.
    add(rule({57643}, [](Rule& r) { r.notRO = true; r.extra = Extra::Stack; r.arg = int(FrameQuery::UndoStack); }));
    add(rule({57644}, [](Rule& r) { r.notRO = true; r.extra = Extra::Stack; r.arg = int(FrameQuery::RedoStack); }));
    add(rule({32877}, [](Rule& r) { r.extra = Extra::Stack; r.arg = int(FrameQuery::BackStack); }));
    add(rule({32878}, [](Rule& r) { r.extra = Extra::Stack; r.arg = int(FrameQuery::ForwardStack); }));
    add(rule({57634}, [](Rule& r) { r.extra = Extra::ClipQuery; r.arg = int(FrameQuery::ViewCanCopy); }));
    add(rule({57635}, [](Rule& r) { r.extra = Extra::ClipQuery; r.arg = int(FrameQuery::ViewCanCut); }));
    add(rule({57637}, [](Rule& r) { r.extra = Extra::ClipQuery; r.arg = int(FrameQuery::ViewCanPaste); }));
    add(rule({57639}, [](Rule& r) { r.extra = Extra::ClipQuery; r.arg = int(FrameQuery::ViewCanPasteSpecial); }));
    for (auto [id, size] : {std::pair{32905, 14}, {32906, 12}, {32907, 10}, {32908, 9}})
        add(rule({id}, [size = size](Rule& r) { r.extra = Extra::FontRadio; r.arg = size; r.unlockO = true; }));
    add(rule({32852}, [](Rule& r) { r.extra = Extra::FontUp; r.unlockO = true; }));
    add(rule({32853}, [](Rule& r) { r.extra = Extra::FontDown; r.unlockO = true; }));
    add(rule({33015}, [](Rule& r) { r.unlockO = true; r.anyOf = {32905, 32906, 32907, 32908}; }));
    add(rule({32941, 32942, 32943, 32949, 32950, 59393, 32944}, [](Rule& r) { r.extra = Extra::BarCheck; r.unlockO = true; }));
    // A bar that does not exist leaves its command disabled and so does not count here. If none of
    // the listed bars exists, this is enabled only with the preferences unlocked.
    add(rule({33018}, [](Rule& r) { r.unlockO = true; r.anyOf = {32949, 32950, 32941, 32942, 59393, 32944}; }));
    add(rule({33020, 33021, 33023, 33024}, [](Rule& r) { r.unlockO = true; r.extra = Extra::Feature; r.feature = "App.Customize.Toolbars"; }));
    add(rule({57669}, [](Rule& r) { r.extra = Extra::Feature; r.feature = "App.Context.Help"; r.noR = true; }));
    add(rule({32953}, [](Rule& r) { r.extra = Extra::ErrorKind; }));
    add(rule({32937}, [](Rule& r) { r.extra = Extra::Lumo; r.feature = "LUMO.Config.View"; }));
    add(rule({32980}, [](Rule& r) { r.extra = Extra::Lumo; r.feature = "LUMO.Statistics.View"; }));
    add(rule({33030}, [](Rule& r) { r.cap = 86; r.extra = Extra::AuthConfig; }));
    add(rule({33036}, [](Rule& r) { r.mode = Mode::Online; r.cap = 86; r.extra = Extra::ShowUsers; }));
    add(rule({33039}, [](Rule& r) { r.mode = Mode::Online; r.cap = 86; r.extra = Extra::ChangePassword; r.unlockO = true; }));

    return rules;
}

const std::vector<Rule>& Rules()
{
    // FindRule's index keeps pointers into this vector, so it must not be changed or rebuilt after
    // the first call.
    static const std::vector<Rule> rules = BuildRules();
    return rules;
}

// Every command's state is asked for on each idle update, so the rules are
// found through an index sorted by id; where an id stands in two rules the
// first rule written holds, as a walk of the list in order would find.
const Rule* FindRule(int id)
{
    static const std::vector<std::pair<int, const Rule*>> index = [] {
        std::vector<std::pair<int, const Rule*>> byId;
        for (const Rule& rule : Rules())
            for (int ruleId : rule.ids)
                byId.emplace_back(ruleId, &rule);
        // The sort must be stable: entries with equal ids then keep the order in which the rules
        // were written, and the search below lands on the first of them.
        std::stable_sort(byId.begin(), byId.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return byId;
    }();
    // lower_bound gives the first entry whose id is not below the wanted one, which may be a
    // larger id or the end, hence both tests before the rule is returned.
    const auto it = std::lower_bound(index.begin(), index.end(), id,
                                     [](const auto& entry, int key) { return entry.first < key; });
    return it != index.end() && it->first == id ? it->second : nullptr;
}

bool FontSizeIn(int size, std::initializer_list<int> sizes)
{
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

// Everything but the rights test and the unlocked-preferences shortcut.
bool OtherConditions(const Rule& rule, int id, const CommandEnvironment& env, CommandUIResult& out)
{
    const int mode = env.AppMode();
    if (rule.mode == Mode::Online && mode != kAppModeOnline)
        return false;
    if (rule.mode == Mode::File && mode != kAppModeFile)
        return false;
    if (rule.notRO && (env.IsServer() || env.IsView()))
        return false;
    if (rule.notServer && env.IsServer())
        return false;
    if (rule.cap >= 0 && !env.HasCapability(rule.cap))
        return false;
    if (rule.notCap >= 0 && env.HasCapability(rule.notCap))
        return false;
    if (rule.notCap2 >= 0 && env.HasCapability(rule.notCap2))
        return false;
    if (rule.count && env.Count(*rule.count) == 0)
        return false;

    switch (rule.extra) {
    case Extra::None:
    case Extra::Always:
        break;
    case Extra::Never:
        return false;
    case Extra::CountPlOrMore: {
        // GPI inputs and dim tables count only with capability 13, since 32870 and 32871, the
        // commands that show them here, need it too.
        const bool any = env.Count(CountOf::PartyLines) || env.Count(CountOf::IFBs) ||
                         env.Count(CountOf::SpecialLists) || env.Count(CountOf::GPIOutputs) ||
                         env.Count(CountOf::ISOs) || env.Count(CountOf::UPLResources) ||
                         (env.HasCapability(13) && (env.Count(CountOf::GPIInputs) || env.Count(CountOf::DimTables)));
        if (!any)
            return false;
        break;
    }
    case Extra::ViewQueryPending:
        if (!env.Query(FrameQuery::ViewHasPendingChanges))
            return false;
        break;
    case Extra::TrunkPorts:
        if (!env.Query(FrameQuery::AnyTrunkPort))
            return false;
        break;
    case Extra::SecondFamilyCap47:
        // Capability 47 matters only for the second family; for others the command passes without
        // it.
        if (env.Query(FrameQuery::SecondFamily) && !env.HasCapability(47))
            return false;
        break;
    case Extra::Option20:
        if (!env.Query(FrameQuery::IntercomOption20))
            return false;
        break;
    case Extra::Logging:
        if (!env.Query(FrameQuery::LoggingAvailable))
            return false;
        // Set before the tests that follow, so the current log mode stays marked even when the
        // command is disabled. If logging is not available, no mark is given at all.
        out.radio = env.LogMode() == rule.arg;
        if (env.IsServer() || env.IsView() || !env.Query(FrameQuery::EnableStandardLogging) ||
            !env.IsFeatureAllowed("Icom.Logging.State"))
            return false;
        break;
    case Extra::Connect: {
        const int link = env.LinkState();
        // Link states 0, 1 and 2 disable the command; any other value lets it pass.
        if (link == 0 || link == 1 || link == 2)
            return false;
        break;
    }
    case Extra::ServerMode:
        // The check mark is set before the mode test.
        break;
    case Extra::Stack:
    case Extra::ClipQuery:
        if (!env.Query(FrameQuery(rule.arg)))
            return false;
        break;
    case Extra::FontRadio:
    case Extra::FontUp:
    case Extra::FontDown:
        break;
    case Extra::BarCheck:
        break;
    case Extra::ErrorKind:
        if (env.CurrentErrorKind() < 0)
            return false;
        break;
    case Extra::Lumo:
        // The feature is tested here as well as in UpdateCommandUI; both it and the LUMO cards are
        // required.
        if (!env.IsFeatureAllowed(rule.feature) || !env.Query(FrameQuery::LumoCards))
            return false;
        break;
    // Left to UpdateCommandUI, which tests the feature after the unlocked-preferences shortcut, so
    // that 33020 and its group can skip it.
    case Extra::Feature:
        break;
    case Extra::AuthConfig:
        // The login matters only online with capability 87, and then the user must also be an
        // administrator. In file mode, or without capability 87, the command passes.
        if (mode == kAppModeOnline && env.HasCapability(87) &&
            !(env.Query(FrameQuery::LoggedIn) && env.Query(FrameQuery::Administrator)))
            return false;
        break;
    case Extra::ShowUsers:
        // Without capability 87 no login is asked for, unlike ChangePassword below, which needs
        // both the capability and a login.
        if (env.HasCapability(87) && !env.Query(FrameQuery::LoggedIn))
            return false;
        break;
    case Extra::ChangePassword:
        if (!env.HasCapability(87) || !env.Query(FrameQuery::LoggedIn))
            return false;
        break;
    case Extra::WhatsThis:
        break;
    }
    (void)id;
    if (rule.extra == Extra::ServerMode && !env.Query(FrameQuery::EnableServerModeSupport))
        return false;
    // Together with the next test this keeps to the ladder 9, 10, 12, 14: at 14 only the step down
    // is possible, at 9 only the step up. A size off the ladder, such as 11, disables both.
    if (rule.extra == Extra::FontUp && !FontSizeIn(env.ViewFontSize(), {9, 10, 12}))
        return false;
    if (rule.extra == Extra::FontDown && !FontSizeIn(env.ViewFontSize(), {10, 12, 14}))
        return false;
    return true;
}

} // namespace

// The order of the steps matters: marks come first so that disabled items still show them, and the
// unlocked shortcut comes after OtherConditions so that it can lift only anyOf, feature and
// rights.
CommandUIResult UpdateCommandUI(int id, const CommandEnvironment& env)
{
    CommandUIResult out;
    const Rule* rule = FindRule(id);
    if (!rule)
        return out; // every other id is never enabled

    // Marks are set before the enabling test.
    if (rule->extra == Extra::ServerMode)
        out.check = env.IsServer();
    // A size that does not match stores false, which tells the caller to clear the mark; an unset
    // radio means the command has none.
    if (rule->extra == Extra::FontRadio)
        out.radio = env.ViewFontSize() == rule->arg;
    if (rule->extra == Extra::BarCheck) {
        // The command id also names the bar. Without a bar the function stops here, with enabled
        // false and no check mark.
        const std::optional<bool> visible = env.IsBarVisible(id);
        if (!visible) {
            out.passOn = true;
            return out;
        }
        out.check = *visible;
    }

    if (!OtherConditions(*rule, id, env, out))
        return out;
    if (rule->unlockO && env.IsPreferencesUnlocked()) {
        out.enabled = true;
        return out;
    }
    if (!rule->anyOf.empty()) {
        // Each listed command goes through its whole rule, rights included, and its marks are
        // dropped. None of the commands listed in the table has an anyOf of its own, so the
        // recursion goes one level deep.
        const bool any = std::any_of(rule->anyOf.begin(), rule->anyOf.end(),
                                     [&env](int other) { return IsCommandEnabled(other, env); });
        if (!any)
            return out;
    }
    if (rule->feature && !env.IsFeatureAllowed(rule->feature))
        return out;
    // The rights test comes last and uses the substitute id if there is one: 33011, for example,
    // is refused when 32803 is restricted.
    if (!rule->noR && env.IsRestricted(rule->rAs ? rule->rAs : id))
        return out;
    out.enabled = true;
    return out;
}

bool IsCommandEnabled(int commandId, const CommandEnvironment& env)
{
    return UpdateCommandUI(commandId, env).enabled;
}

// Tells a command without a rule from one whose rule disables it, since UpdateCommandUI reports
// enabled as false for both.
bool HasCommandRule(int commandId) { return FindRule(commandId) != nullptr; }
