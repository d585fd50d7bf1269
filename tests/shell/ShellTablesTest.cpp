/*
 * Checks the lookup tables and small decision functions behind the shell: clipboard format ids,
 * translation files, view-follow rules, menu paths, help requests, splash rules, toolbar button
 * lists and new profile names. Many tests hold a table of cases and send each row through one
 * function, with SCOPED_TRACE naming the row so that a failure can be found while the remaining
 * rows still run. Expected values are written as literals, so a deliberate change to a shell table
 * has to be repeated here. The clipboard test is the one that relies on state kept by the shell:
 * it registers the formats first and then reads them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "shell/ClipboardFormats.h"
#include "shell/CommandLine.h"
#include "shell/HelpMapping.h"
#include "shell/History.h"
#include "shell/Localization.h"
#include "shell/MenuPathMap.h"
#include "ui/MenuTable.h"
#include "shell/ProfileChoice.h"
#include "shell/SplashRules.h"
#include "shell/ToolBarLayout.h"
#include "shell/ViewTable.h"
#include "ui/Context.h"

TEST(ClipboardFormats, TwentyFiveNamesInRegistrationOrder)
{
    const ClipboardFormatIds& formats = RegisterClipboardFormats();
    EXPECT_EQ(ClipboardFormatNames().front(), "Intercom Keypanel");
    EXPECT_EQ(ClipboardFormatNames()[22], "Intercom Drag-Drop");
    EXPECT_EQ(ClipboardFormatNames().back(), "Intercom MFL-32");
    // A set drops duplicates, so a size equal to the full count means that no two names share an
    // id.
    const std::set<int> distinct(formats.ids.begin(), formats.ids.end());
    EXPECT_EQ(distinct.size(), size_t(kClipboardFormatCount));
    EXPECT_EQ(distinct.count(0), 0u) << "0 ends a view's format list";
    for (const std::string_view name : ClipboardFormatNames()) {
        SCOPED_TRACE(std::string(name));
        // Name to id and back must give the same name, which fails if the two lookups ever use a
        // different order.
        EXPECT_EQ(ClipboardFormatName(formats.IdOf(name)), name);
    }
    // Reading the formats later must return the ids of this registration, not a new set.
    EXPECT_EQ(RegisteredClipboardFormats().ids, formats.ids);
    EXPECT_EQ(formats.IdOf("Intercom keypanel"), 0) << "names are exact";
    EXPECT_EQ(ClipboardFormatName(0), "");
    // One past the end of a block of kClipboardFormatCount ids starting at the first. An unknown
    // id gives an empty name, as 0 does.
    EXPECT_EQ(ClipboardFormatName(kFirstClipboardFormatId + kClipboardFormatCount), "");
}

TEST(Localization, TranslationFileByLocaleNumber)
{
    struct Case { const char* name; bool given; const char* option; int session; int locale; };
    // The option counts only when it was given and reads as a positive number. In all other rows
    // the session's 1033 wins, so a mistyped option cannot leave the program without a locale.
    const Case cases[] = {
        {"option taken", true, "1031", 1033, 1031},
        {"zero keeps the session's", true, "0", 1033, 1033},
        {"letters keep the session's", true, "de", 1033, 1033},
        {"negative keeps the session's", true, "-5", 1033, 1033},
        {"not given", false, "1031", 1033, 1033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChosenLocale(c.given, c.option, c.session), c.locale);
    }
    EXPECT_EQ(TranslationFileName(1031), "qxres1031.qm");
    EXPECT_EQ(TranslationFileName(3076), "qxres1028.qm"); // shares the library of 1028
    EXPECT_EQ(TranslationFileName(4100), "qxres2052.qm");
    // The first argument decides: false gives "<internal>" even though a file name is passed. With
    // true, the language goes in brackets, and the brackets disappear when it is empty.
    EXPECT_EQ(ResourceLibraryText(false, "qxres1031.qm", "de"), "<internal>");
    EXPECT_EQ(ResourceLibraryText(true, "qxres1031.qm", "de"), "qxres1031.qm (de)");
    EXPECT_EQ(ResourceLibraryText(true, "qxres1031.qm", ""), "qxres1031.qm");
}

TEST(ViewTable, SelectionFollowMap)
{
    int entries = 0;
    // Counting every target and current pair catches an entry added or lost anywhere in the map,
    // which the sample rows below could miss.
    for (int target = 0; target < kViewKindCount; ++target)
        for (int current = 0; current < kViewKindCount; ++current)
            entries += SelectionFollowRule(target, current).has_value();
    EXPECT_EQ(entries, 23);
    // The rule is optional because 0 is a real rule and cannot stand for "none". Direction matters
    // too: target 1 from current 0 has rule 0, while target 0 from current 1 has no rule.
    struct Case { int target, current; std::optional<int> rule; };
    const Case cases[] = {
        {1, 0, 0}, {38, 0, 0}, {0, 25, 0}, {0, 39, 0}, {2, 0, 1}, {13, 0, 1}, {2, 37, 1},
        {16, 0, 2}, {24, 0, 2}, {0, 1, std::nullopt}, {2, 39, std::nullopt}, {12, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " from " + std::to_string(c.current));
        EXPECT_EQ(SelectionFollowRule(c.target, c.current), c.rule);
    }
}

TEST(ViewTable, FollowRulesTakeOnlyLocalAssignmentsOfTheTargetsKind)
{
    // Builds the view being left. Its item is 7, which differs from every start value of the
    // target, so a copied item is recognisable.
    auto current = [](bool selected, uint16_t cls, uint16_t number, uint8_t icom) {
        CContext c;
        c.item = 7;
        c.assnSelected = selected;
        c.keyB.assnClass = cls;
        c.keyB.number = number;
        c.keyB.intercom = icom;
        return c;
    };
    // The last three fields are what the target must hold after the rule has run.
    struct Case {
        const char* name;
        int rule;
        CContext from;
        int targetKind;
        int item, item2, subIndex;
    };
    // The target starts as item 5, item2 6, subIndex 4. Rule 0 with a matching local assignment
    // puts the number 12 in item and resets subIndex to -1; without a match both stay, but item2
    // still takes the source's 7. Rule 1 changes the target only on a match, giving item 0 and the
    // number 9 in item2. Rule 2 takes item 7 in each row, and the number goes to item2 only when
    // the class fits the kind: class 0 for 38, class 1 for 39.
    const Case cases[] = {
        {"rule 0 local, same class", 0, current(true, 1, 12, 0), 1, 12, 7, -1},
        {"rule 0 trunk assignment", 0, current(true, 1, 12, 3), 1, 5, 7, 4},
        {"rule 0 nothing selected", 0, current(false, 1, 12, 0), 1, 5, 7, 4},
        {"rule 0 other class", 0, current(true, 2, 12, 0), 1, 5, 7, 4},
        {"rule 1 local, same class", 1, current(true, 2, 9, 0), 2, 0, 9, 4},
        {"rule 1 other class", 1, current(true, 1, 9, 0), 2, 5, 6, 4},
        {"rule 2 port to kind 38", 2, current(true, 0, 30, 0), 38, 7, 30, 4},
        {"rule 2 party line to 39", 2, current(true, 1, 3, 0), 39, 7, 3, 4},
        {"rule 2 party line to 38", 2, current(true, 1, 3, 0), 38, 7, 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each row, because ApplySelectionFollow writes into it and leftovers
        // would hide an untouched field.
        CContext target;
        target.kind = c.targetKind;
        target.item = 5;
        target.item2 = 6;
        target.subIndex = 4;
        ApplySelectionFollow(c.rule, c.from, target);
        EXPECT_EQ(target.item, c.item);
        EXPECT_EQ(target.item2, c.item2);
        EXPECT_EQ(target.subIndex, c.subIndex);
    }
}

TEST(ViewTable, KindsAndPlaces)
{
    for (int kind : {2, 12, 13, 18, 19, 23, 24})
        EXPECT_TRUE(IsRecreatedOnSameKind(kind)) << kind;
    EXPECT_FALSE(IsRecreatedOnSameKind(0));
    EXPECT_TRUE(IsPaletteKind(39));
    EXPECT_FALSE(IsPaletteKind(1));
    EXPECT_FALSE(StoresItemAsKind(2));
    ViewContexts contexts;
    EXPECT_EQ(contexts.Of(17), nullptr) << "the splash view is no place";
    EXPECT_EQ(contexts.Of(22), nullptr);
    EXPECT_EQ(contexts.Of(42), nullptr);
    // Pointers are compared, not contents: kinds 12 and 13 are expected to use one place, and so
    // are 23 and 24.
    EXPECT_EQ(contexts.Of(12), contexts.Of(13));
    EXPECT_EQ(contexts.Of(23), contexts.Of(24));
    EXPECT_NE(contexts.Of(0), nullptr);
}

TEST(MenuPathMap, TranslatedPopupsMapBackByPosition)
{
    // Both models come from the same table, so their positions agree. Only the texts of the second
    // are changed, and position is what links a translated pop-up to its own name.
    MenuModel own(MainMenuTable());
    MenuModel shown(MainMenuTable());
    // A translation of the first menu and of one of its pop-ups.
    shown.Entries()[0].text = "&Datei";
    MenuModel* view = nullptr;
    int viewPos = -1;
    // Finds the first pop-up that itself contains a pop-up. The break leaves only the inner loop;
    // the test on view ends the outer one.
    for (int pos = 0; pos < shown.GetItemCount() && !view; ++pos)
        if (MenuModel* sub = static_cast<MenuModel*>(shown.GetSubMenu(pos)))
            for (int inner = 0; inner < sub->GetItemCount(); ++inner)
                if (sub->GetItemKind(inner) == MenuItem::Kind::SubMenu) {
                    view = sub;
                    viewPos = inner;
                    break;
                }
    ASSERT_NE(view, nullptr);
    // The original text must be read before the next line overwrites it. It is turned into a key
    // so that it can be compared with a path segment.
    const std::string ownInner = MenuTextToKey(view->GetItemText(viewPos));
    view->Entries()[size_t(viewPos)].text = "&Leisten";
    // Built only after both texts have changed, since the map is made from the texts shown at this
    // moment.
    const auto map = BuildMenuPathMap(own, shown);
    EXPECT_EQ(TranslateMenuPath(map, true, "Menu.Datei"), "Menu.File");
    bool innerFound = false;
    // The front of the path depends on which pop-up was found, so only the last segment is
    // compared. The leading dot keeps a longer name with the same ending from matching.
    for (const auto& [shownPath, ownPath] : map)
        if (shownPath.ends_with(".Leisten")) {
            innerFound = true;
            EXPECT_TRUE(ownPath.ends_with("." + ownInner));
        }
    // Without this flag the loop would pass silently if the map had no entry for the inner pop-up.
    EXPECT_TRUE(innerFound);
    EXPECT_EQ(TranslateMenuPath(map, false, "Menu.Datei"), "Menu.Datei") << "own menu in use";
    EXPECT_EQ(TranslateMenuPath(map, true, "Menu.Datei.Open"), "Menu.Datei.Open") << "commands are not mapped";
}

TEST(HelpMapping, RequestsEndOnTheirTopic)
{
    HelpRequestState plain;
    HelpRequestState view = plain;
    // This id is merged into requests made over a view: 0x20175 becomes 0x201F5, and 0x80001234
    // becomes 0x81F51234, with 0x1F5 added in the upper half.
    view.formViewId = 0x1F5;
    HelpRequestState idBox = plain;
    idBox.popupHelpId = true;
    idBox.launchHelp = false;
    HelpRequestState refused = plain;
    // Help is refused here with restrictions on, loaded and not allowing it. The result is then an
    // all-zero action.
    refused.restrictionsOn = true;
    refused.restrictionsLoaded = true;
    refused.helpAllowed = false;
    struct Case { const char* name; uint32_t id, command; HelpRequestState state; bool box, launch; uint32_t outId, outCommand; };
    // The id box replaces launching when launchHelp is off, but a finder request has no topic id
    // to show, so that row yields neither box nor launch.
    const Case cases[] = {
        {"topic", 0x20150, 1, plain, false, true, 0x20150, kHelpContext},
        {"0x201E3 opens 0x20150", 0x201E3, 1, plain, false, true, 0x20150, kHelpContext},
        {"frame F1 over a view", 0x20175, 1, view, false, true, 0x201F5, kHelpContext},
        {"control in a view", 0x80001234, 8, view, false, true, 0x81F51234, kHelpContextPopup},
        {"popup id", 0x40A30005, 8, plain, false, true, 0x40A30005, kHelpContextPopup},
        {"id box without launching", 0x20150, 1, idBox, true, false, 0x20150, kHelpContext},
        {"finder passed on", 0, kHelpFinder, plain, false, true, 0, kHelpFinder},
        {"keyword search passed on", 0, kHelpKeyword, plain, false, true, 0, kHelpKeyword},
        {"finder with the id box only", 0, kHelpFinder, idBox, false, false, 0, kHelpFinder},
        {"refused by the rights", 0x20150, 1, refused, false, false, 0, 0},
        {"id 0 launches nothing", 0, 1, plain, false, false, 0, kHelpContextPopup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HelpAction a = MapHelpRequest(c.id, c.command, c.state);
        EXPECT_EQ(a.showIdBox, c.box);
        EXPECT_EQ(a.launch, c.launch);
        EXPECT_EQ(a.id, c.outId);
        EXPECT_EQ(a.command, c.outCommand);
    }
}

TEST(SplashRules, CommandLineTimerAndPictureSwap)
{
    CCommandLineInfoEx none, bare, upper;
    bare.Parse({"/i", "HQ", "nologo"}); // a word after a flag's value is no flag
    upper.Parse({"/NOLOGO"});
    none.Parse({"-nologo"});
    EXPECT_TRUE(IsSplashWanted(CCommandLineInfoEx(), kSplashFlags));
    EXPECT_TRUE(IsSplashWanted(bare, kSplashFlags));
    EXPECT_TRUE(IsSplashWanted(upper, kSplashFlags)) << "the flag is case-sensitive";
    EXPECT_FALSE(IsSplashWanted(none, kSplashFlags));
    // The extra flag makes the command line irrelevant, so the same "-nologo" no longer suppresses
    // the splash.
    EXPECT_TRUE(IsSplashWanted(none, kSplashFlags | kSplashSkipCommandLine));

    EXPECT_EQ(OnSplashTimer(kSplashFlags, false), SplashTick::WaitAgain);
    EXPECT_EQ(OnSplashTimer(kSplashFlags, true), SplashTick::Close);
    EXPECT_EQ(OnSplashTimer(kSplashFlags | kSplashCloseWithoutMain, false), SplashTick::Close);

    PictureSwapCounter swap;
    // Three calls in a row with true are needed. The first one is cancelled by the false that
    // follows, so the swap comes on the fifth call; without the reset it would come on the fourth.
    EXPECT_FALSE(swap.OnRightDoubleClick(true));
    EXPECT_FALSE(swap.OnRightDoubleClick(false)); // a key let go: start again
    EXPECT_FALSE(swap.OnRightDoubleClick(true));
    EXPECT_FALSE(swap.OnRightDoubleClick(true));
    EXPECT_TRUE(swap.OnRightDoubleClick(true));
    EXPECT_FALSE(swap.OnRightDoubleClick(true)) << "swapped once only";
}

TEST(ToolBarLayout, PairsShareTheirSetAndPruneSeparators)
{
    struct Case { const char* name; std::vector<int> in, out; };
    // 0 is a separator and other numbers are buttons. A list of separators alone becomes empty, so
    // callers must cope with an empty result.
    const Case cases[] = {
        {"trailing", {1, 2, 0}, {1, 2}},
        {"leading", {0, 1, 2}, {1, 2}},
        {"doubled", {1, 0, 0, 2}, {1, 0, 2}},
        {"only separators", {0, 0, 0}, {}},
        {"kept between buttons", {1, 0, 2}, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pruning works in place, so it gets a copy and the table row stays intact.
        std::vector<int> buttons = c.in;
        PruneSeparators(buttons);
        EXPECT_EQ(buttons, c.out);
    }
    for (auto [bar, twin] : {std::pair{kBarStandard, kBarStandard2}, std::pair{kBarNavigation, kBarNavigation2}}) {
        SCOPED_TRACE(bar);
        const std::vector<int> mine = ToolBarButtonsOf(bar);
        const std::vector<int> theirs = ToolBarButtonsOf(twin);
        EXPECT_EQ(ToolBarResourceButtons(bar), ToolBarResourceButtons(twin));
        // Twin bars draw on one resource set, but a command may sit on only one of them.
        // Separators are skipped because both bars may have them.
        for (int id : mine) {
            if (id) {
                EXPECT_EQ(std::count(theirs.begin(), theirs.end(), id), 0) << id;
            }
        }
        size_t commands = 0;
        for (int id : mine)
            commands += id != 0;
        EXPECT_EQ(commands, ToolBarKeptButtons(bar).size());
        // Stops here on an empty list, since front() and back() on an empty vector are undefined.
        ASSERT_FALSE(mine.empty());
        EXPECT_NE(mine.front(), 0);
        EXPECT_NE(mine.back(), 0);
    }
}

TEST(ProfileChoice, NewNames)
{
    const std::vector<std::string> existing = {"HQ", "Studio"};
    // The name is a std::string so that the row with an embedded null keeps all three characters.
    // A plain literal would end at the null and test just "a".
    struct Case { std::string name; bool ok; };
    // "hq" is refused because it equals the existing "HQ" when case is ignored.
    const Case cases[] = {
        {"OB1", true}, {"", false}, {"hq", false}, {"a:b", false}, {"a/b", false}, {"a\\b", false},
        {"a*b", false}, {"a?b", false}, {"a\"b", false}, {"a<b", false}, {"a|b", false},
        {std::string("a\0b", 3), false}, {"a\tb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAcceptableNewProfileName(c.name, existing), c.ok);
    }
}
