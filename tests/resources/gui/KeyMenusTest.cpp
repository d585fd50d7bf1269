// The menus of a keypanel key, of the key assignment palette and of the
// panel families' keys, told by their owner controls.

#include <gtest/gtest.h>

#include "AlphaFrameRig.h"
#include "ContextMenuTestSupport.h"
#include "FakeRights.h"
#include "resources/gui/KeyMenus.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"

namespace {

// Stands in for the controls that own key menus and checks which items the menus offer, with which
// text, state and command id. The fakes return fixed or settable answers, the menu classes read
// them in BuildMenu, and the tests compare the resulting items. Application mode, view state and
// preferences come from shared state instead, which ModeFrame, State and direct assignments set
// before a menu is built. A change to an answer therefore shows only in a menu built afterwards.
struct KeyEdit : KeyMenuOwner {
    explicit KeyEdit(const CMEROeditDoc& d) : doc(d) {}
    const CMEROeditDoc& Document() const override { return doc; }
    KeyAssn Assignment() const override { return assignment; }
    int Port() const override { return 3; }
    bool IsTalk() const override { return talk; }
    int Key() const override { return 4; }
    int SetupPage() const override { return page; }
    int Level() const override { return 1; }
    bool IsLabelMode() const override { return false; }
    bool IsLocked() const override { return false; }
    bool IsReadOnly() const override { return false; }
    bool IsRestrictBitSet() const override { return restricted; }
    bool IsLatchDisableBitSet() const override { return false; }
    bool IsPageShown() const override { return true; }
    bool IsKeyOn() const override { return on; }
    int ListenGainIndex() const override { return 0; }
    std::string PageName(int) const override { return "Studio"; }
    bool HasUnsentChanges() const override { return changes; }

    const CMEROeditDoc& doc;
    KeyAssn assignment = KeyAssn::Empty();
    // changes starts as true, so a greyed Changes item in FILE mode comes from the mode and not
    // from a lack of unsent changes. restricted starts as true so that Key Restrict is expected
    // checked.
    bool talk = true, restricted = true, on = false, changes = true;
    int page = 2;
};

// The smaller set of answers the panel families' menus ask for. It refers to the document without
// owning it, so the rig must outlive it.
struct PanelKey : PanelKeyMenuOwner {
    explicit PanelKey(const CMEROeditDoc& d) : doc(d) {}
    const CMEROeditDoc& Document() const override { return doc; }
    KeyAssn Assignment() const override { return assignment; }
    int Panel() const override { return 1; }
    bool IsLocked() const override { return false; }
    bool IsReadOnly() const override { return false; }
    bool HasUnsentChanges() const override { return false; }
    const CMEROeditDoc& doc;
    KeyAssn assignment = KeyAssn::Empty();
};

// Installs itself as the application state source for its lifetime and puts the previous source
// back when destroyed. Nested instances must therefore end in reverse order, which block scope
// ensures.
struct State : AppStateSource {
    explicit State(bool v) : view(v) { previous = SetAppStateSource(this); }
    ~State() override { SetAppStateSource(previous); }
    bool IsViewState() const override { return view; }
    bool IsServerState() const override { return false; }
    void CancelAssignmentStamp() override {}
    bool view;
    AppStateSource* previous;
};

// The key menu as the key edit builds it: its four sub-menus first.
std::vector<ContextMenuItem> KeyMenu(const KeyEdit& key)
{
    // The key menu takes the four sub-menus in its constructor, so they are built first and must
    // live until its own BuildMenu has run. The items are returned by value, because all five
    // menus end with this function.
    CKeyInfoMenu info(key);
    CKeyNavMenu navigation(key);
    CKeySearchMenu search(key);
    CKeyChangesMenu changes;
    info.BuildMenu();
    navigation.BuildMenu();
    search.BuildMenu();
    changes.BuildMenu();
    CKeyAssnMenu menu(key, info, navigation, search, changes);
    menu.BuildMenu();
    return menu.Items();
}

} // namespace

TEST(KeyMenus, KeyMenuByAssignmentStateAndMode)
{
    AlphaFrameRig rig(16, [](CIntercom& icom) { icom.SetCapability(9, true); });
    // The preference is shared state and not part of the key, so it holds for all the blocks below
    // until the last one turns it off.
    CurrentPreferences().advanced.AllowKeyStateSet = true;
    rig.SetAlpha(0, 7, 0, "R&D ");
    KeyEdit key(rig.doc);

    {
        SCOPED_TRACE("an empty key, FILE");
        // Mode 1 is FILE and mode 0 is ONLINE; the frame sets the mode for the enclosing block.
        ModeFrame file(1);
        const std::vector<ContextMenuItem> items = KeyMenu(key);
        // The whole list is compared, so this also proves that an empty key gets no "&Turn Key On"
        // item.
        EXPECT_EQ(MenuTexts(items), (std::vector<std::string>{"&Info", "-", "&Latch Disable", "&Key Restrict", "-",
                                                          "Change &Assignment...", "Change &Volume...", "-",
                                                          "&Navigation", "&Changes", "S&earch"}));
        EXPECT_FALSE(FindMenuItem(items, "&Navigation")->enabled);
        EXPECT_FALSE(FindMenuItem(items, "&Changes")->enabled) << "greyed outside ONLINE";
        EXPECT_TRUE(FindMenuItem(items, "&Key Restrict")->checked);
        EXPECT_EQ(MenuTexts(FindMenuItem(items, "S&earch")->children),
                  (std::vector<std::string>{"S&earch for this panel..."}));
        const std::vector<std::string> info = MenuTexts(FindMenuItem(items, "&Info")->children);
        // Pages, keys and levels are counted from 0 by the owner and from 1 in the text: page 2
        // reads "Page 3", key 4 "Key 5" and level 1 "Level 2". The name "Exp2" does not come from
        // the owner, whose PageName would answer "Studio".
        EXPECT_EQ(info[2], "Setup Page:\tPage 3: Exp2");
        EXPECT_EQ(info[3], "Key Type / Level:\tTalk Key 5: Level 2");
    }
    {
        SCOPED_TRACE("a local port, ONLINE: key state item and listen volume");
        ModeFrame online(0);
        // Port 7 carries the alpha "R&D " set above.
        key.assignment = KeyAssn{0, 7, 0};
        const std::vector<ContextMenuItem> items = KeyMenu(key);
        const ContextMenuItem* state = FindMenuItem(items, "&Turn Key On");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->id, 10135);
        EXPECT_TRUE(FindMenuItem(items, "&Changes")->enabled);
        EXPECT_EQ(MenuTexts(FindMenuItem(items, "&Navigation")->children),
                  (std::vector<std::string>{"Go to &Keypanel", "Go to Port &Alpha view", "Go to Crosspoint &Volume view"}));
        const std::vector<std::string> info = MenuTexts(FindMenuItem(items, "&Info")->children);
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // ampersand of "R&D" is doubled because a single one would mark a menu shortcut letter.
        EXPECT_EQ(info[5].rfind("Key Assignment:\tR&&D [", 0), 0u) << info[5];
        EXPECT_EQ(info[6].rfind("Description:\t", 0), 0u);
        EXPECT_EQ(info.back().rfind("Listen Volume:\t", 0), 0u);
        // An assigned key has a second search entry beside the one for this panel.
        EXPECT_EQ(MenuTexts(FindMenuItem(items, "S&earch")->children).size(), 2u);
    }
    {
        SCOPED_TRACE("another matrix's assignment: no description, no listen volume");
        ModeFrame online(0);
        key.assignment = KeyAssn{0, 7, 2};
        // FindMenuItem points into the temporary vector returned by KeyMenu. That vector lives to
        // the end of this statement, and MenuTexts has copied the strings by then.
        const std::vector<std::string> info = MenuTexts(FindMenuItem(KeyMenu(key), "&Info")->children);
        // Six lines end at index 5, the assignment line; the local port above had its description
        // at index 6 and the listen volume last.
        EXPECT_EQ(info.size(), 6u);
        EXPECT_EQ(info.back().rfind("Key Assignment:\t", 0), 0u);
    }
    {
        SCOPED_TRACE("VIEW state");
        ModeFrame online(0);
        // Declared after the mode frame and so destroyed before it; the next block runs without
        // the view state again.
        State view(true);
        key.assignment = KeyAssn{0, 7, 0};
        const std::vector<ContextMenuItem> items = KeyMenu(key);
        for (const char* text : {"&Latch Disable", "&Key Restrict", "&Turn Key On", "Change &Assignment..."}) {
            ASSERT_NE(FindMenuItem(items, text), nullptr) << text;
            EXPECT_FALSE(FindMenuItem(items, text)->enabled) << text;
            // A greyed item here also loses its command id, so it carries no command. The loop
            // looks each item up first, since it must still be listed.
            EXPECT_EQ(FindMenuItem(items, text)->id, 0) << text;
        }
        EXPECT_TRUE(FindMenuItem(items, "Change &Volume...")->enabled);
    }
    {
        SCOPED_TRACE("key state set not allowed");
        ModeFrame online(0);
        // Nothing in this test sets the preference back, so a check that needs the key state item
        // belongs before this block.
        CurrentPreferences().advanced.AllowKeyStateSet = false;
        EXPECT_EQ(FindMenuItem(KeyMenu(key), "&Turn Key On"), nullptr);
    }
    key.page = 6;
    // Page 6 takes its name from the owner's PageName, unlike page 2 above.
    EXPECT_EQ(MenuTexts(FindMenuItem(KeyMenu(key), "&Info")->children)[2], "Setup Page:\tPage 7: Studio");
}

TEST(KeyMenus, PaletteMenu)
{
    AlphaFrameRig rig(16);
    struct Case {
        int points;
        const char* checked;
    };
    for (const Case& c : {Case{14, "&Extra Large"}, Case{12, "&Large"}, Case{10, "&Medium"}, Case{9, "&Small"}}) {
        SCOPED_TRACE(c.points);
        PaletteMenuState palette;
        palette.fontPointSize = c.points;
        CAssnInfoMenu menu(rig.doc, KeyAssn::Empty(), palette, false);
        menu.BuildMenu();
        EXPECT_EQ(MenuTexts(menu.Items()).front(), "Sort by &Alpha") << "no Info from the grid background";
        const ContextMenuItem* font = FindMenuItem(menu.Items(), "&Font");
        ASSERT_NE(font, nullptr);
        // Comparing every child's mark with the one expected text also proves that the other sizes
        // are not checked.
        for (const ContextMenuItem& item : font->children)
            EXPECT_EQ(item.checked, item.text == c.checked) << item.text;
    }
    // The last argument tells a menu opened on a cell from one opened on the grid background: true
    // puts Info first, false leaves it out.
    CAssnInfoMenu cell(rig.doc, KeyAssn{6, 3, 0}, PaletteMenuState{}, true);
    cell.BuildMenu();
    EXPECT_EQ(MenuTexts(cell.Items()).front(), "&Info");
    EXPECT_EQ(FindMenuItem(cell.Items(), "&Info")->children.size(), 1u) << "a special function has no description";
    EXPECT_TRUE(FindMenuItem(cell.Items(), "Sort by &Number")->checked);
}

TEST(KeyMenus, PanelFamilyMenus)
{
    AlphaFrameRig rig(16);
    PanelKey key(rig.doc);
    CDMT102ViewMenu dmtEmpty(key);
    dmtEmpty.BuildMenu();
    // The separator after "Change &Assignment..." stays at the end although no item follows it.
    EXPECT_EQ(MenuTexts(dmtEmpty.Items()),
              (std::vector<std::string>{"&Info", "-", "Change &Assignment...", "-"}))
        << "a special function: no Navigation; the empty assignment: no Search";
    // A real assignment brings in both Navigation and Search, which the empty one lacked.
    key.assignment = KeyAssn{2, 4, 0};
    CRWS32ViewMenu rws(key);
    rws.BuildMenu();
    EXPECT_EQ(MenuTexts(rws.Items()), (std::vector<std::string>{"&Info", "-", "&Key Restrict", "-", "Change &Assignment...",
                                                            "-", "&Navigation", "S&earch"}));
    EXPECT_EQ(FindMenuItem(rws.Items(), "&Key Restrict")->id, 20018);
    EXPECT_EQ(MenuTexts(FindMenuItem(rws.Items(), "&Info")->children).front().rfind("RWS-32 Assignment:\t", 0), 0u);

    FakeRights rights;
    rights.Withhold("MFL.Key.Restricts");
    CMFL32ViewMenu mfl(key);
    mfl.BuildMenu();
    // The withheld right greys the item but does not remove it; the lookup must still find it.
    EXPECT_FALSE(FindMenuItem(mfl.Items(), "&Key Restrict")->enabled);
}
