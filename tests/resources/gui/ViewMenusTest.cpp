// The list and item view menus told by their owner: what a view answers
// decides the items. Views built later answer the same questions.

#include <gtest/gtest.h>

#include "AlphaFrameRig.h"
#include "ContextMenuTestSupport.h"
#include "icom/ItemKind.h"
#include "resources/gui/ViewMenus.h"
#include "ui/ListViewFrame.h"

namespace {

// Checks how the list and item view menus turn an owner's answers into items. One fake owner
// serves several menu classes: a test sets its public fields, builds a menu and compares texts,
// ids, enabled states and check marks. The document supplies alphas and item counts, while the
// application mode and preferences are shared state set beside the owner. Since the fields are
// plain values, one owner can be changed and reused, with a new menu built for each case.
struct Owner : ContextMenuOwner {
    explicit Owner(const CMEROeditDoc& d) : doc(d) {}
    const CMEROeditDoc& Document() const override { return doc; }
    int ViewItemKind() const override { return kind; }
    int SelectedRowCount() const override { return selected; }
    int CurrentRowKey() const override { return rowKey; }
    // A column past the stored cells reads as empty text, so a test fills in just the columns its
    // menu needs.
    std::string CurrentRowText(int column) const override { return column < int(cells.size()) ? cells[size_t(column)] : ""; }
    int BrowsedItem() const override { return browsed; }
    bool HasUnsentChanges() const override { return changes; }
    // Set 0 is answered by member and any other set by listener.
    bool IsSelectedMember(int set) const override { return set == 0 ? member : listener; }
    bool CurrentListIsFirst() const override { return firstList; }
    std::string ControlText(Control control) const override
    {
        // Only the gain entry can be varied; the threshold has a fixed text, and other controls
        // read "2 s".
        return control == Control::GainEntry ? gainEntry : control == Control::Threshold ? "-20 dB" : "2 s";
    }
    int ControlPosition(Control control) const override { return control == Control::Threshold ? threshold : 1; }

    const CMEROeditDoc& doc;
    // Row keys count from 0 while alphas are set by numbers from 1, so rowKey 0 is item 1. browsed
    // counts from 1. A threshold position of 10 is an ordinary one, in contrast to the off
    // position used in the last test.
    int kind = 0, selected = 1, rowKey = 0, browsed = 1, threshold = 10;
    bool changes = false, member = false, listener = false, firstList = true;
    std::vector<std::string> cells = {"001", "CAM1"};
    std::string gainEntry = "+3 dB";
};

// A frame that only answers the mode.
const ContextMenuItem& Find(const CContextMenu& menu, const std::string& text)
{
    // A missing item is reported by EXPECT_NE and answered with this empty one, so a caller can go
    // on reading fields instead of following a null pointer. It is static because a reference to
    // it is returned. A found item belongs to the menu, which must outlive the reference.
    static const ContextMenuItem none;
    const ContextMenuItem* item = FindMenuItem(menu.Items(), text);
    EXPECT_NE(item, nullptr) << text;
    return item ? *item : none;
}

} // namespace

TEST(ViewMenus, IfbMenuListsEachViewOnceWhateverTheCapabilities)
{
    // Both passes expect the same lists, so the capability may neither add a view nor repeat one.
    for (bool autoTable : {false, true}) {
        SCOPED_TRACE(autoTable ? "capability 44" : "without capability 44");
        AlphaFrameRig rig(16, [autoTable](CIntercom& icom) { icom.SetCapability(44, autoTable); });
        Owner owner(rig.doc);
        owner.kind = ItemKind::IFB;
        CIFBViewMenu menu(owner);
        menu.BuildMenu();
        EXPECT_EQ(MenuTexts(menu.Items()),
                  (std::vector<std::string>{"&Info", "-", "Scroll &Enable", "-", "&Navigation", "S&earch"}));
        EXPECT_EQ(MenuTexts(Find(menu, "&Navigation").children),
                  (std::vector<std::string>{"Go to IFB &Alpha view", "Go to IFB &Priorities view",
                                            "Go to PGM Listen &Source view", "Go to IFB Listen &Destination view"}));
        // No ports set: the three port items greyed, the dim line there.
        const ContextMenuItem& info = Find(menu, "&Info");
        for (const char* text : {"Default input", "Output", "Listen source"}) {
            const ContextMenuItem* item = FindMenuItem(info.children, text);
            ASSERT_NE(item, nullptr) << text;
            // Items without a port must be greyed but stay listed, which is why the lookup is
            // asserted first.
            EXPECT_FALSE(item->enabled);
        }
        // The value after the tab is left open; only the label and its place at the end are fixed.
        EXPECT_EQ(MenuTexts(info.children).back().rfind("Dim:\t", 0), 0u);
    }
}

TEST(ViewMenus, NoMenuForAnItemBeyondTheCount)
{
    AlphaFrameRig rig(16);
    Owner owner(rig.doc);
    owner.rowKey = 8; // IFB 9 of 8
    CIFBViewMenu ifb(owner);
    ifb.BuildMenu();
    // Keys start at 0, so 8 is the first key past eight IFBs. The build then leaves the menu
    // empty, without even an Info item.
    EXPECT_TRUE(ifb.IsEmpty());
    owner.rowKey = 16; // port 17 of 16
    CIFBPriViewMenu priorities(owner);
    priorities.BuildMenu();
    EXPECT_TRUE(priorities.IsEmpty());
}

TEST(ViewMenus, ScrollMenuOfTheSlotlessFamily)
{
    AlphaFrameRig rig(16, [](CIntercom& icom) { icom.isVirn = 1; });
    Owner owner(rig.doc);
    CIFBViewMenu menu(owner);
    menu.BuildMenu();
    // With isVirn set, the sub-menu is expected to hold the Local entry alone.
    EXPECT_EQ(MenuTexts(Find(menu, "Scroll &Enable").children), (std::vector<std::string>{"&Local"}));
}

TEST(ViewMenus, SpecialListMembershipBySelection)
{
    AlphaFrameRig rig(16);
    // The ampersand is there to test escaping: "SL&1" must appear as "SL&&1" in the menu text, or
    // the menu would take the 1 for a shortcut letter.
    rig.SetAlpha(ItemKind::SpecialList, 1, 0, "SL&1");
    Owner owner(rig.doc);
    struct Case {
        const char* name;
        int selected;
        bool member;
        std::vector<std::string> top;
        int memberCommand;
    };
    // The selection count decides the form: no Member item for 0, a single checkable item for 1
    // and a "&Members" sub-menu for 3. For a single item the command follows its present state,
    // 1496 for a non-member and 1497 for a member. A memberCommand of 0 skips that check.
    const Case cases[] = {
        {"none", 0, false, {"&Info", "-", "&Selection", "-", "&Navigation", "S&earch"}, 0},
        {"one, not a member", 1, false, {"&Info", "-", "&Member", "-", "&Selection", "-", "&Navigation", "S&earch"}, 1496},
        {"one member", 1, true, {"&Info", "-", "&Member", "-", "&Selection", "-", "&Navigation", "S&earch"}, 1497},
        {"several", 3, false, {"&Info", "-", "&Members", "-", "&Selection", "-", "&Navigation", "S&earch"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.selected = c.selected;
        owner.member = c.member;
        CSLViewMenu menu(owner);
        menu.BuildMenu();
        EXPECT_EQ(MenuTexts(menu.Items()), c.top);
        if (c.memberCommand) {
            EXPECT_EQ(Find(menu, "&Member").id, c.memberCommand);
            EXPECT_EQ(Find(menu, "&Member").checked, c.member);
        }
        const ContextMenuItem& search = Find(menu, "S&earch");
        ASSERT_FALSE(search.children.empty());
        EXPECT_EQ(search.children.back().text, "Se&arch for panels with 'SL&&1' as a key assignment...");
        EXPECT_EQ(search.children.back().id, 20045);
        // The panel search is last in each case; a second entry precedes it only when exactly one
        // item is selected.
        EXPECT_EQ(search.children.size(), c.selected == 1 ? 2u : 1u);
    }
    owner.selected = 3;
    CSLViewMenu several(owner);
    several.BuildMenu();
    const ContextMenuItem& members = Find(several, "&Members");
    // Several selected items may differ in membership, so both commands are offered, with 20025 as
    // a third. The count is asserted before the entries are indexed.
    ASSERT_EQ(members.children.size(), 3u);
    EXPECT_EQ(members.children[0].id, 1496);
    EXPECT_EQ(members.children[1].id, 1497);
    EXPECT_EQ(members.children[2].id, 20025);
}

TEST(ViewMenus, IfbPrioritiesFromMaximumToMinimum)
{
    AlphaFrameRig rig(16);
    Owner owner(rig.doc);
    CIFBPriViewMenu menu(owner);
    menu.BuildMenu();
    const ContextMenuItem& priority = Find(menu, "&Priority");
    std::vector<std::pair<std::string, int>> items;
    for (const ContextMenuItem& item : priority.children)
        items.push_back({item.text, item.id});
    // Ids fall with the priority: priority 3 has 1410, 2 has 1409 and 1 has 1408, that is 1407
    // plus the priority. Comparing the pairs in order fixes both the sequence and the ids.
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"Max:\t3", 1410}, {"2", 1409}, {"Min:\t1", 1408}}));
}

TEST(ViewMenus, CrosspointInspectByModeAndPreference)
{
    AlphaFrameRig rig(16);
    rig.SetAlpha(0, 1, 0, "DESK");
    Owner owner(rig.doc);
    // The current row is CAM2, and the browsed item 1 is the port named DESK above. In the first
    // list the row is the left side of the arrow, in the second list the right side.
    owner.cells = {"002", "CAM2"};
    struct Case {
        const char* name;
        int mode;
        bool preference;
        bool firstList;
        const char* inspect; // null: no item
    };
    const Case cases[] = {
        {"FILE", 1, false, true, nullptr},
        {"FILE with the preference", 1, true, true, "Ins&pect [CAM2] ---> [DESK] ..."},
        {"ONLINE, second list", 0, false, false, "Ins&pect [DESK] ---> [CAM2] ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeFrame frame(c.mode);
        CurrentPreferences().advanced.AllowXptInspectInFileMode = c.preference;
        owner.firstList = c.firstList;
        CXPTTableViewMenu menu(owner);
        menu.BuildMenu();
        bool found = false;
        for (const ContextMenuItem& item : menu.Items()) {
            // Searched by id because the text depends on the case.
            if (item.id == 4958) {
                found = true;
                // A null inspect is replaced by an empty text, since comparing a string with a
                // null pointer is undefined. An unexpected item then fails here and again in the
                // check of found.
                EXPECT_EQ(item.text, c.inspect ? c.inspect : "");
            }
        }
        EXPECT_EQ(found, c.inspect != nullptr);
        // The crosspoint is neither forced nor inhibited: no state line.
        EXPECT_EQ(FindMenuItem(Find(menu, "&Info").children, "Crosspoint is inhibited"), nullptr);
        EXPECT_EQ(FindMenuItem(Find(menu, "&Info").children, "Crosspoint is forced"), nullptr);
    }
}

TEST(ViewMenus, TrimAndVoxChangesGreyedOutsideOnline)
{
    AlphaFrameRig rig(16);
    Owner owner(rig.doc);
    // Column 2 is the input gain shown in the Info line.
    owner.cells = {"001", "CAM1", "+2", "-4"};
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "ONLINE" : "FILE");
        ModeFrame frame(mode);
        CTrimViewMenu trims(owner);
        trims.BuildMenu();
        // The owner reports no unsent changes in either pass, so here the mode alone decides
        // whether the item is enabled.
        EXPECT_EQ(Find(trims, "&Changes").enabled, mode == 0);
        EXPECT_NE(FindMenuItem(Find(trims, "&Info").children, "Input Gain:\t+2"), nullptr);
        // The offered value is the text of the gain entry, not the row's present gain of +2.
        EXPECT_EQ(Find(trims, "Input Gain").children.front().text, "Set To:+3 dB");
        CVoxViewMenu vox(owner);
        vox.BuildMenu();
        EXPECT_EQ(Find(vox, "&Changes").enabled, mode == 0);
        EXPECT_EQ(Find(vox, "&Enable").id, 1496);
    }
    // A gain entry reading 0 (or a letter first) offers no "Set To:".
    ModeFrame frame(0);
    for (const char* entry : {"0 dB", "off", " -0"}) {
        SCOPED_TRACE(entry);
        owner.gainEntry = entry;
        CTrimViewMenu trims(owner);
        trims.BuildMenu();
        EXPECT_EQ(MenuTexts(Find(trims, "Input Gain").children), (std::vector<std::string>{"Reset"}));
        CXPTVolumeViewMenu volume(owner);
        volume.BuildMenu();
        // The label is put together from the entry, so this looks for the very item that a usable
        // gain would have produced.
        EXPECT_EQ(FindMenuItem(volume.Items(), "Set &Gain to:" + std::string(entry)), nullptr);
    }
    // The threshold control at its off position: no "Set To:" for it.
    owner.threshold = 195;
    CVoxViewMenu vox(owner);
    vox.BuildMenu();
    // The control's text is still "-20 dB" here, so its position of 195, not its text, removes the
    // item.
    EXPECT_EQ(MenuTexts(Find(vox, "Threshold").children), (std::vector<std::string>{"Reset"}));
}
