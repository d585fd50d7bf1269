/*
 * Tests how a restrictions file becomes one user's rights, and how those rights answer for items,
 * features, commands, menus and key assignments. The fixture installs its object as the current
 * rights; a test writes a rights text with its CRC line to a temporary file, loads it and asks.
 * Restrictions are off, on without a loaded file, or loaded: broadly, the first permits, the
 * second refuses and the third goes by the grants. The current rights, the current intercom and
 * the preferences password are shared by the whole program, so the fixture puts them back after
 * each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "RestrictionsTestFiles.h"
#include "TempDir.h"
#include "platform/BitArray.h"
#include "icom/KeyAssn.h"
#include "icom/LoginCredentials.h"
#include "prefs/MEROeditRestrictions.h"
#include "icom/Intercom.h"
#include "ui/MenuTable.h"

namespace {

// Command ids as the main menu table holds them; the last test ties kSaveAs and kPreferences to
// their menu keys.
constexpr int kOpen = 57601;
constexpr int kSave = 32821;
constexpr int kSaveAs = 32823;
constexpr int kUndo = 57643;
constexpr int kPreferences = 32793;
constexpr int kMemoryView = 32848; // not in the main menu

// The names must agree with those given in SetUp, or the file counts as another device's or the
// user as undeclared.
const char* const kHeader = "[DEVICE \"Studio-A\"]\n[USER alice]\n";

// The operator "alice" of intercom profile "Studio-A", with the restrictions
// object installed as the current rights.
class AppRestrictionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept as a copy, because tests change capabilities and talk levels on the current
        // intercom itself.
        m_savedIntercom = CIntercom::Current();
        r.SetIntercomName("Studio-A");
        r.SetUserName("alice");
        m_previous = SetCurrentRights(&r);
        PreferencesPassword().unlocked = false;
    }
    void TearDown() override
    {
        // The installed pointer leads into this fixture, so it must be replaced before the fixture
        // is destroyed.
        SetCurrentRights(m_previous);
        CIntercom::Current() = m_savedIntercom;
        PreferencesPassword().unlocked = false;
    }

    // Loads a file holding text and its CRC line.
    bool Load(const std::string& text)
    {
        const std::string path = m_dir.File("Studio-A.res");
        WriteTextFile(path, WithCrc(text));
        return r.Load(path);
    }
    // The lines follow the [USER alice] header and so become her grants.
    bool LoadUser(const std::string& lines) { return Load(kHeader + lines); }

    CMEROeditRestrictions r;
    TempDir m_dir;

private:
    CIntercom m_savedIntercom;
    UserRights* m_previous = nullptr;
};

// Looks through one menu level only, comparing keys rather than shown texts, so "SaveAs" finds
// "Save &As...\tCtrl+A". A missing key fails the test and gives an empty static entry, which keeps
// the returned reference valid.
const MenuModel::Entry& EntryAt(const MenuModel& menu, const char* key)
{
    for (const MenuModel::Entry& e : menu.Entries())
        if (MenuTextToKey(e.text) == key)
            return e;
    ADD_FAILURE() << "no entry " << key;
    static MenuModel::Entry none;
    return none;
}

// The key must name an entry that has a drop-down, since its subMenu is dereferenced.
const MenuModel& Sub(const MenuModel& menu, const char* key) { return *EntryAt(menu, key).subMenu; }

TEST_F(AppRestrictionsTest, LoadOutcomes)
{
    struct Case {
        const char* name;
        std::function<bool()> load;
        bool result;
        bool enabled;
        bool loaded;
        bool deviceMatches;
        std::string error; // checked when not empty
    };
    // The result of Load and the loaded state are separate. A file for another device, or one with
    // no device line, is read without error and gives true, yet the rights stay on and not loaded.
    // An undeclared user still counts as loaded.
    const Case cases[] = {
        {"missing file leaves restrictions off", [&] { return r.Load(m_dir.File("nothing.res")); }, false, false, false, true,
         "The file was not found."},
        {"unreadable file", [&] { return r.Load(m_dir.Path()); }, false, true, false, true, "[0]:Could not open file.\n"},
        {"bad CRC", [&] {
             WriteTextFile(m_dir.File("bad.res"), std::string(kHeader) + "[CRC 0000]\n");
             return r.Load(m_dir.File("bad.res"));
         },
         false, true, false, true, "[3]:The CRC is invalid.\n"},
        {"another device", [&] { return Load("[DEVICE \"Studio-B\"]\n[USER alice]\n"); }, true, true, false, false, ""},
        {"device in other letter case", [&] { return Load("[DEVICE \"studio-a\"]\n[USER alice]\n"); }, true, true, true, true, ""},
        {"no device line", [&] { return Load("[USER alice]\n"); }, true, true, false, false, ""},
        {"user not declared", [&] { return Load("[DEVICE \"Studio-A\"]\n[USER bob]\nKP.Alphas = Y\n"); }, true, true, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row must start from the off state, because loading a missing file leaves the
        // enabled flag as it was.
        r.Unload();
        EXPECT_EQ(c.load(), c.result);
        EXPECT_EQ(r.IsEnabled(), c.enabled);
        EXPECT_EQ(r.IsLoaded(), c.loaded);
        EXPECT_EQ(r.IsDeviceMatch(), c.deviceMatches);
        // Unload keeps the last error text, so a row without an error of its own may still see
        // that of an earlier row.
        if (!c.error.empty()) {
            EXPECT_EQ(r.GetErrorText(), c.error);
        }
    }
}

TEST_F(AppRestrictionsTest, MissingFileKeepsRestrictionsTheLoginDemanded)
{
    // With the flag already on, the missing file ends in the strict state, on but not loaded,
    // where even item 1 is refused.
    r.SetEnabled(true);
    EXPECT_FALSE(r.Load(m_dir.File("nothing.res")));
    EXPECT_TRUE(r.IsEnabled());
    EXPECT_FALSE(r.IsLoaded());
    EXPECT_TRUE(CurrentRights().IsItemRestricted(1, 0));
}

TEST_F(AppRestrictionsTest, UndeclaredUserHasAnEmptyProfile)
{
    // All grants stand under bob. The file loads for alice, but none of his lines may count for
    // her, not even Menus.All.
    ASSERT_TRUE(Load("[DEVICE \"Studio-A\"]\n[USER bob]\nKP.Alphas = Y\nMenus.All = Y\n"));
    EXPECT_TRUE(r.IsLoaded());
    EXPECT_FALSE(r.IsFeatureAllowed(31));
    EXPECT_TRUE(r.IsItemRestricted(1, 0));
    EXPECT_TRUE(r.IsCommandRestricted(kOpen));
}

TEST_F(AppRestrictionsTest, ThreeStates)
{
    struct Case {
        const char* name;
        std::function<void()> enter;
        bool item2Restricted;
        bool item5Restricted;
        bool alphasAllowed;
        bool openRestricted;
        int allowedOf8; // GetAllowedItems bits set of 8
    };
    // The second row unloads before it enables, so that no file stays loaded. In the third,
    // KP.Edit = 1-4 allows item 2, refuses item 5 and sets 4 of the 8 bits.
    const Case cases[] = {
        {"off", [&] { r.Unload(); }, false, false, true, false, 8},
        {"on, not loaded", [&] { r.Unload(); r.SetEnabled(true); }, true, true, false, true, 0},
        {"loaded", [&] { ASSERT_TRUE(LoadUser("KP.Edit = 1-4\nKP.Alphas = Y\nMenu.File = Y\nMenu.File.Open = Y\n")); }, false, true,
         true, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.enter();
        // Asked through the current rights, which also shows that the object installed in SetUp is
        // the one that answers.
        const UserRights& rights = CurrentRights();
        EXPECT_EQ(rights.IsItemRestricted(2, 0), c.item2Restricted);
        EXPECT_EQ(rights.IsItemRestricted(5, 0), c.item5Restricted);
        EXPECT_EQ(rights.IsFeatureAllowed(31), c.alphasAllowed);
        EXPECT_EQ(rights.IsFeatureAllowed(185), c.alphasAllowed); // the same name as 31
        EXPECT_EQ(rights.IsRightHeld("KP.Alphas"), c.alphasAllowed);
        EXPECT_EQ(rights.IsCommandRestricted(kOpen), c.openRestricted);
        CBitArray items(8);
        rights.GetAllowedItems(items, 0);
        EXPECT_EQ(items.GetCount(), c.allowedOf8);
        EXPECT_EQ(items.GetSize(), 8);
        // The same in every state.
        EXPECT_FALSE(rights.IsAlphaEditAllowed(12)); // UPL statements have no alpha right
        EXPECT_FALSE(rights.IsAnyItemAllowed(0, 0));
        EXPECT_TRUE(rights.IsItemAllowed(0, 0));
        // A command the main menu does not hold is restricted only by the state.
        EXPECT_EQ(rights.IsCommandRestricted(kMemoryView), r.IsEnabled() && !r.IsLoaded());
    }
}

TEST_F(AppRestrictionsTest, AllowedItemsAreShiftedByOne)
{
    ASSERT_TRUE(LoadUser("PL.Edit = 1, 3\nIFB.Edit = *\nIFB.Edit -= 2\n"));
    CBitArray items(4);
    r.GetAllowedItems(items, 1);
    EXPECT_TRUE(items.GetAt(0));
    EXPECT_FALSE(items.GetAt(1));
    EXPECT_TRUE(items.GetAt(2));
    EXPECT_FALSE(items.GetAt(3));
    EXPECT_TRUE(r.IsAnyItemAllowed(1, 1));
    EXPECT_FALSE(r.IsAnyItemAllowed(4, 3)); // no IFBSL.Edit set
    EXPECT_TRUE(r.IsItemOfTypeAllowed(3, 2));
    EXPECT_FALSE(r.IsItemOfTypeAllowed(2, 2));
}

TEST_F(AppRestrictionsTest, CommandsNeedEveryMenuAboveThem)
{
    // Menu.File itself is not granted, so Open stays restricted despite its own grant, while Undo
    // has both its menu and itself.
    ASSERT_TRUE(LoadUser("Menu.File.Open = Y\nMenu.Edit = Y\nMenu.Edit.Undo = Y\nMenu.File.SaveAs = Y\n"));
    struct Case {
        int id;
        bool restricted;
    };
    const Case withoutFile[] = {{kOpen, true}, {kUndo, false}, {kSave, true}, {kMemoryView, false}};
    for (const Case& c : withoutFile) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(r.IsCommandRestricted(c.id), c.restricted);
    }
    // Open gives 1 although it was restricted just above: the lookup does not take the missing
    // Menu.File into account.
    EXPECT_EQ(r.LookupCommand(kOpen), 1);
    EXPECT_EQ(r.LookupCommand(kMemoryView), 0);

    // A new load replaces the earlier grants. SaveAs had its grant in the first file and is
    // refused here, although its menu is now open.
    ASSERT_TRUE(LoadUser("Menu.File = Y\nMenu.File.Open = Y\n"));
    EXPECT_FALSE(r.IsCommandRestricted(kOpen));
    EXPECT_TRUE(r.IsCommandRestricted(kSaveAs));

    // This one grant stands in for every menu key, so neither Menu.File nor the commands need
    // lines of their own.
    ASSERT_TRUE(LoadUser("Menus.All = Y\n"));
    EXPECT_FALSE(r.IsCommandRestricted(kOpen));
    EXPECT_FALSE(r.IsCommandRestricted(kSaveAs));
}

TEST_F(AppRestrictionsTest, AlphaViewCommandsByKind)
{
    // The IFB view lies two menus deep, so all three keys are needed. Kinds 1 and 0 lack a grant
    // of their own and stay restricted.
    ASSERT_TRUE(LoadUser("Menu.Alphas = Y\nMenu.Alphas.OtherSystemAlphas = Y\nMenu.Alphas.OtherSystemAlphas.IFB = Y\n"));
    EXPECT_FALSE(r.IsViewCommandRestrictedForType(2));
    EXPECT_TRUE(r.IsViewCommandRestrictedForType(1));
    EXPECT_TRUE(r.IsViewCommandRestrictedForType(0));
    EXPECT_FALSE(r.IsViewCommandRestrictedForType(7)); // no alpha view
}

TEST_F(AppRestrictionsTest, MenusAreGreyedByTheUsersRights)
{
    MenuModel shown(MainMenuTable());
    // Set before the load, because loading greys the shown menu without a further call.
    r.SetShownMenu(&shown);
    // Undo is granted but Menu.Edit is not, so the whole Edit menu is greyed.
    ASSERT_TRUE(LoadUser("Menu.File = Y\nMenu.File.Open = Y\nMenu.Edit.Undo = Y\n"));

    const MenuModel& file = Sub(shown, "File");
    EXPECT_TRUE(EntryAt(shown, "File").enabled);
    EXPECT_TRUE(EntryAt(file, "Open").enabled);
    EXPECT_FALSE(EntryAt(file, "Save").enabled);
    // A menu not granted is greyed and not walked: its entries stay as they were.
    EXPECT_FALSE(EntryAt(shown, "Edit").enabled);
    EXPECT_TRUE(EntryAt(Sub(shown, "Edit"), "Cut").enabled);
    EXPECT_FALSE(EntryAt(shown, "View").enabled);
    EXPECT_FALSE(EntryAt(shown, "Options").enabled);

    // The preferences password opens the preference menus.
    PreferencesPassword().unlocked = true;
    // Setting the flag leaves the menu as it is; the rights have to be applied again for it to
    // show.
    r.ApplyRestrictions();
    const MenuModel& view = Sub(shown, "View");
    EXPECT_TRUE(EntryAt(shown, "View").enabled);
    EXPECT_TRUE(EntryAt(shown, "Options").enabled);
    EXPECT_TRUE(EntryAt(shown, "Authentication").enabled);
    EXPECT_TRUE(EntryAt(view, "FontSize").enabled);
    EXPECT_TRUE(EntryAt(view, "CustomizeToolbars").enabled);
    // The password opens certain entries of View and not the whole menu: Toolbars still needs its
    // own right.
    EXPECT_FALSE(EntryAt(view, "Toolbars").enabled);
    EXPECT_FALSE(EntryAt(Sub(shown, "Options"), "Preferences").enabled); // commands still by their rights
    EXPECT_FALSE(EntryAt(shown, "Edit").enabled);
    // The rights object outlives this local menu, so it must let go of the pointer here.
    r.SetShownMenu(nullptr);
}

TEST_F(AppRestrictionsTest, MenusAllLeavesTheMenusAlone)
{
    MenuModel shown(MainMenuTable());
    r.SetShownMenu(&shown);
    ASSERT_TRUE(LoadUser("Menus.All = Y\n"));
    for (const MenuModel::Entry& e : shown.Entries())
        EXPECT_TRUE(e.enabled) << e.text;
    // RestrictMenu also takes a menu that was never set as the shown one. Edit has no grant of its
    // own and stays enabled through Menus.All alone.
    MenuModel dropDown(MainMenuTable());
    r.RestrictMenu(&dropDown);
    EXPECT_TRUE(EntryAt(dropDown, "Edit").enabled);
    r.SetShownMenu(nullptr);
}

TEST_F(AppRestrictionsTest, TranslatedMenusAreJudgedByTheProgramsOwnKeys)
{
    // Edit is left out, so it has to be greyed as soon as its key is recognized.
    ASSERT_TRUE(LoadUser("Menu.File = Y\n"));
    MenuModel shown(MainMenuTable());
    // An entry's key is made from its shown text, so this one becomes Menu.Bearbeiten. Index 3
    // holds only while Edit is the fourth menu, which the last test checks.
    shown.Entries()[3].text = "&Bearbeiten"; // the Edit menu, translated

    r.RestrictMenu(&shown);
    EXPECT_TRUE(shown.Entries()[3].enabled); // a key no file declares is not restricted

    // Maps the key made from the translated text back to the program's own. Other keys must come
    // back unchanged, or their entries would be judged by the wrong right.
    r.SetMenuPathTranslator([](const std::string& key) { return key == "Menu.Bearbeiten" ? std::string("Menu.Edit") : key; });
    r.RestrictMenu(&shown);
    EXPECT_FALSE(shown.Entries()[3].enabled);
    r.SetMenuPathTranslator(nullptr);
}

TEST_F(AppRestrictionsTest, SpecialFunctionsByTheirOwnRights)
{
    CIntercom& icom = CIntercom::Current();
    struct Case {
        const char* name;
        const char* grants;
        uint16_t number;
        int capability; // set when >= 0
        bool restricted;
    };
    // Special function numbers are separate from feature numbers: SF 7, not SF 2, goes by
    // SF.DIM.Assign. SF 8 needs both its grant and capability 44. SF 9 is still refused with 44,
    // since it wants 78.
    const Case cases[] = {
        {"SF 2 is SF.AC.Assign", "SF.AC.Assign = Y\n", 2, -1, false},
        {"feature 2 is not SF 2", "SF.DIM.Assign = Y\n", 2, -1, true},
        {"SF 7 is SF.DIM.Assign", "SF.DIM.Assign = Y\n", 7, -1, false},
        {"SF 8 needs the auto table", "SF.AT.Assign = Y\n", 8, -1, true},
        {"SF 8 with the auto table", "SF.AT.Assign = Y\n", 8, 44, false},
        {"SF 9 needs panel party lines", "SF.PPL.Assign = Y\n", 9, 44, true},
        {"SF 9 with panel party lines", "SF.PPL.Assign = Y\n", 9, 78, false},
        {"SF 10 with panel party lines", "SF.PPLI.Assign = Y\n", 10, 78, false},
        {"SF 1 by SF.NULL.Assign", "SF.NULL.Assign = N\n", 1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both capabilities are written for each row, so none is left over from the row before; -1
        // clears both.
        icom.SetCapability(44, c.capability == 44);
        icom.SetCapability(78, c.capability == 78);
        ASSERT_TRUE(LoadUser(c.grants));
        EXPECT_EQ(r.IsAssignmentRestricted(KeyAssn{6, c.number, 0}, false), c.restricted);
    }
}

TEST_F(AppRestrictionsTest, AssignmentsByClassAndIntercom)
{
    // The two IFB sets do not overlap, so the answer shows which was used: IFB 3 is refused by the
    // assign right and allowed by the edit right, IFB 1 the other way round.
    ASSERT_TRUE(LoadUser("IFB.Assign = 1-2\nIFB.Edit = 3\nPL.Assign = *\n"));
    struct Case {
        const char* name;
        KeyAssn assn;
        bool judgeIfbByEdit;
        bool restricted;
    };
    const Case cases[] = {
        {"IFB by assign right", {2, 1, 0}, false, false},
        {"IFB outside the assign right", {2, 3, 0}, false, true},
        {"IFB by edit right", {2, 3, 0}, true, false},
        {"IFB by edit right, not granted", {2, 1, 0}, true, true},
        {"party line", {1, 5, 0}, false, false},
        {"keypanel without a KP.Assign set", {0, 1, 0}, false, true},
        {"another intercom, any class", {1, 5, 3}, false, true},
        {"not valid", {2, 0, 0}, false, true},
        {"class without an assign right", {13, 1, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.IsAssignmentRestricted(c.assn, c.judgeIfbByEdit), c.restricted);
    }

    // Another intercom's assignments are judged only by "Trunk.Assign".
    ASSERT_TRUE(LoadUser("Trunk.Assign = Y\n"));
    // Keypanel 1000 passes without any KP.Assign set, while the own intercom's keypanel 1 is still
    // refused.
    EXPECT_FALSE(r.IsAssignmentRestricted(KeyAssn{0, 1000, 3}, false));
    EXPECT_TRUE(r.IsAssignmentRestricted(KeyAssn{0, 1, 0}, false));
    r.Unload();
    EXPECT_FALSE(r.IsAssignmentRestricted(KeyAssn{1, 5, 3}, false));
    EXPECT_TRUE(r.IsAssignmentRestricted(KeyAssn{13, 1, 0}, false)); // no assign right even when off
}

TEST_F(AppRestrictionsTest, KeyTalkLevelsEndAtTheEmptyAssignment)
{
    ASSERT_TRUE(LoadUser("SF.NULL.Assign = Y\nPL.Assign = 1\n"));
    // Only the first two talk entries are judged, so a denied third one does not restrict the key.
    CIntercom::Current().talkLevels = 2;
    const KeyAssn allowed{1, 1, 0};
    const KeyAssn denied{1, 2, 0};
    const KeyAssn empty = KeyAssn::Empty();
    struct Case {
        const char* name;
        KeyAssn listen;
        std::vector<KeyAssn> talk;
        bool restricted;
    };
    // In the fourth row the empty assignment ends the talk list, so the denied one after it is not
    // reached although it lies within the two talk levels.
    const Case cases[] = {
        {"all allowed", allowed, {allowed, allowed}, false},
        {"listen denied", denied, {allowed, allowed}, true},
        {"second talk level denied", allowed, {allowed, denied}, true},
        {"stops at the empty assignment", allowed, {empty, denied}, false},
        {"beyond the talk levels", allowed, {allowed, allowed, denied}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.IsKeyAssignmentRestricted(c.listen, c.talk), c.restricted);
    }
}

TEST_F(AppRestrictionsTest, ResourceAccessMasks)
{
    ASSERT_TRUE(LoadUser("KP.Edit = 1-2\nKP.Local.Scroll = Y\nKP.Trunk.Scroll = Y\nKP.MEROedit.Scroll = Y\n"
                         "KP.DMT102.Scroll = Y\nPL.Edit = *\nPL.Local.Scroll = Y\n"));
    struct Case {
        const char* name;
        int number;
        int kind;
        int mask;
    };
    const Case cases[] = {
        {"keypanel the user may edit", 1, 0, 15},
        {"keypanel the user may not edit", 3, 0, 0},
        {"no item", 0, 0, 15},
        {"party line", 7, 1, 1},
        {"GPI input has no access rights", 1, 33, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.GetResourceAccessMask(c.number, c.kind), c.mask);
    }
    r.Unload();
    // With restrictions off the full mask is given, and it depends on the kind: 15 for a keypanel,
    // 7 for a party line.
    EXPECT_EQ(r.GetResourceAccessMask(3, 0), 15);
    EXPECT_EQ(r.GetResourceAccessMask(3, 1), 7);
}

TEST_F(AppRestrictionsTest, UnloadKeepsTheErrorTextAndUserName)
{
    // Fails on purpose to leave an error text. The successful load after it does not clear that
    // text, so callers must go by the result of Load, not by whether there is a text.
    EXPECT_FALSE(r.Load(m_dir.File("nothing.res")));
    ASSERT_TRUE(LoadUser("KP.Alphas = Y\n"));
    r.Unload();
    EXPECT_FALSE(r.IsEnabled());
    EXPECT_FALSE(r.IsLoaded());
    EXPECT_EQ(r.GetErrorText(), "The file was not found.");
    EXPECT_EQ(r.GetUserName(), "alice");
    EXPECT_EQ(r.GetFile(), nullptr);
    EXPECT_TRUE(r.GetUserProfile().Features().empty());
}

TEST(MenuTable, KeysAndCommands)
{
    struct Case {
        const char* text;
        const char* key;
    };
    // The key drops the shortcut after the tab, the ampersand, spaces and punctuation: "&DMT-102
    // Assignment\tCtrl+F2" becomes DMT102Assignment.
    const Case cases[] = {
        {"Save &As...\tCtrl+A", "SaveAs"},
        {"UPL &Statements     \tAlt+F8", "UPLStatements"},
        {"Input / Output &Gains", "InputOutputGains"},
        {"&DMT-102 Assignment\tCtrl+F2", "DMT102Assignment"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MenuTextToKey(c.text), c.key);
    }

    // Each key is the path of menu keys joined by dots, starting from the given "Menu".
    const auto commands = CMEROeditRestrictions::CollectMenuCommands(MainMenuTable(), "Menu");
    std::map<int, std::string> byId;
    std::set<std::string> keys;
    for (const auto& [key, id] : commands) {
        // Ids and keys must match one to one, or a grant for one entry would also decide about
        // another.
        EXPECT_TRUE(byId.emplace(id, key).second) << "command " << id << " twice";
        EXPECT_TRUE(keys.insert(key).second) << "key " << key << " twice";
    }
    // An id not in the table gives an empty string here, so a missing command fails the
    // comparison.
    EXPECT_EQ(byId[kSaveAs], "Menu.File.SaveAs");
    EXPECT_EQ(byId[32905], "Menu.View.FontSize.ExtraLarge");
    EXPECT_EQ(byId[33020], "Menu.View.CustomizeToolbars.Standard");
    EXPECT_EQ(byId[kPreferences], "Menu.Options.Preferences");
    EXPECT_EQ(byId[33030], "Menu.Authentication.Configuration");
    EXPECT_EQ(byId[33031], "Menu.Authentication.ChangeIntercom");
    EXPECT_EQ(byId[33033], "Menu.Authentication.ChangeUser");
    EXPECT_EQ(byId[33032], "Menu.Authentication.CreateShortcut");
    EXPECT_EQ(byId[57607], "Menu.File.Print");
    // Every alpha view command is an entry of the Alphas menu.
    for (int kind = 0; kind < 80; ++kind)
        if (const int id = AlphaViewCommandOfKind(kind)) {
            // Finding the prefix at position 0 means the key starts with it. Kinds for which the
            // lookup gives 0 have no view command and are passed over.
            EXPECT_EQ(byId[id].rfind("Menu.Alphas.", 0), 0u) << kind;
        }
    // The Edit menu is the fourth of the bar (the keypanel views add to it).
    EXPECT_STREQ(MainMenuTable().items[3].text, "&Edit");
}

} // namespace
