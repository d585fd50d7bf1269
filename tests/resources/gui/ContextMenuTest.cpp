// The right-click menus as data and through the QMenu adapter: the
// navigation table, the information lines, the scroll sub-menu, the alphas
// view's menu told by its owner, and the default form view menu reaching
// the frame's command route.

#include <map>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "../../shell/gui/ModalHelper.h"
#include "AlphaFrameRig.h"
#include "Screenshot.h"
#include "ui/gui/ZunListCtrl.h"
#include "icom/ItemKind.h"
#include "resources/gui/ContextMenu.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/ViewMenus.h"

namespace {

// Flattens the top level of a menu into text and id pairs in menu order, so one comparison checks
// wording, command and order together. Children of a sub-menu are not visited, which suits the
// navigation table because it appends its items directly.
std::vector<std::pair<std::string, int>> Commands(const CContextMenu& menu)
{
    std::vector<std::pair<std::string, int>> items;
    for (const ContextMenuItem& item : menu.Items())
        items.push_back({item.text, item.id});
    return items;
}

// Like Commands but without the ids, and a separator becomes "-" whatever text it carries. A
// sub-menu appears only as its own title, so its lines have to be looked up separately.
std::vector<std::string> TopTexts(const CContextMenu& menu)
{
    std::vector<std::string> texts;
    for (const ContextMenuItem& item : menu.Items())
        texts.push_back(item.kind == ContextMenuItem::Kind::Separator ? "-" : item.text);
    return texts;
}

// An alphas view as its menu sees it.
struct FakeOwner : ContextMenuOwner {
    // Only a reference to the document is kept, so the rig that owns the document must be declared
    // before the owner and outlive it.
    explicit FakeOwner(const CMEROeditDoc& d) : doc(d) {}
    const CMEROeditDoc& Document() const override { return doc; }
    int ViewItemKind() const override { return kind; }
    int SelectedRowCount() const override { return selected; }
    int CurrentRowKey() const override { return rowKey; }
    std::string CurrentRowText(int) const override { return {}; }
    bool HasUnsentChanges() const override { return changes; }
    const CMEROeditDoc& doc;
    int kind = 0;
    // One selected row with key 0 is the starting state. The cases below change kind, selected and
    // changes, while the row key stays 0, which the information lines show as 1.
    int selected = 1;
    int rowKey = 0;
    bool changes = false;
};

} // namespace

// Each case is compared as a whole list, so an extra item, a missing one or a changed order fails
// as much as a wrong id.
TEST(ContextMenu, NavigationItemsByKindAndCurrentCommand)
{
    using Items = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* name;
        int kind;
        int current;
        Items items;
    };
    // Both numbers can carry a flag. With 32772 | kNavNoAlphaViews the flag removes the Port Alpha
    // item 32803, yet the Keypanel item 32772 stays although it is the current command. With
    // kNavListRows on the kind, ports get list commands instead: the Keypanel item then sends
    // 20027, not 32772.
    const Case cases[] = {
        {"ports, nothing current", 0, 0,
         {{"Go to &Keypanel view", 32772}, {"Go to Port &Alpha view", 32803},
          {"Adjust Crosspoint &Settings for this port", 32815}, {"Go to Crosspoint &Volume view", 32872},
          {"Go to Party Line &Volume view", 32867}}},
        {"ports from the keypanel view: that item stays", 0, 32772 | kNavNoAlphaViews,
         {{"Go to &Keypanel view", 32772}, {"Adjust Crosspoint &Settings for this port", 32815},
          {"Go to Crosspoint &Volume view", 32872}, {"Go to Party Line &Volume view", 32867}}},
        {"IFBs from the IFB view", 2, 32776,
         {{"Go to IFB &Alpha view", 32798}, {"Go to IFB &Priorities view", 32808},
          {"Go to PGM Listen &Source view", 32931}, {"Go to IFB Listen &Destination view", 32932}}},
        {"DIM tables: the DIM view is never left out", 32, 32861 | kNavNoAlphaViews, {{"Go to &DIM view", 32861}}},
        {"port rows of a list", 0 | kNavListRows, 0,
         {{"Go to &Keypanel view", 20027}, {"Adjust &PL Gains for this port", 20028},
          {"Adjust &Crosspoint Gains for this port", 20029}, {"Adjust Crosspoint &Settings for this port", 20030}}},
        {"party line rows", 1 | kNavListRows, 0, {{"Go to &Party Line view", 20031}}},
        {"a kind without views", 40, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The items are appended to what the menu already holds, so every case needs a new menu.
        CContextMenu menu;
        AppendNavigationItems(c.kind, c.current, menu);
        EXPECT_EQ(Commands(menu), c.items);
    }
}

TEST(ContextMenu, InfoLinesShowOutsideTextsAsTheyStand)
{
    AlphaFrameRig rig(16);
    // A tab separates caption from value in a menu text and "&" marks a mnemonic, so an alpha
    // holding both would disturb the line if it were copied unchanged.
    rig.SetAlpha(0, 7, 0, "R\t&D");
    rig.SetDescription(0, 7, "Sound & light");
    CContextMenu menu;
    AppendItemInfoLines(rig.doc, menu, 4409, 4180, 0, 7, 0);
    ASSERT_EQ(menu.Items().size(), 2u);
    const std::string line = menu.Items()[0].text;
    // A search limited to position 0 is a prefix test. The alpha's tab has become "?" and its "&"
    // is doubled, which a menu draws as one plain "&".
    EXPECT_EQ(line.rfind("Port:\tR?&&D [", 0), 0u) << line;
    // The port number is padded to three digits, so port 7 reads 007.
    EXPECT_NE(line.find(":007]"), std::string::npos) << line;
    // An information line is only to be read: it is disabled and has id 0 instead of a command.
    EXPECT_FALSE(menu.Items()[0].enabled);
    EXPECT_EQ(menu.Items()[0].id, 0);
    // The description comes padded with blanks to 24 characters: 13 typed and 11 blanks. The
    // doubled "&" counts as one, since only the menu text doubles it.
    EXPECT_EQ(menu.Items()[1].text, "Description:\tSound && light           ");

    CContextMenu noDescription;
    // The last argument leaves out the description line although port 7 has a description, so only
    // the port line remains.
    AppendItemInfoLines(rig.doc, noDescription, 4409, 4180, 0, 7, 0, true);
    EXPECT_EQ(noDescription.Items().size(), 1u);
}

TEST(ContextMenu, ScrollItemsCheckedWhenTheFlagIsClear)
{
    AlphaFrameRig rig(8);
    CContextMenu scroll;
    // The first flag is set and the other two are clear. Item 0 is therefore unchecked and item 1
    // checked, the reverse of the values passed in.
    AppendScrollItems(scroll, true, false, false);
    ASSERT_EQ(scroll.Items().size(), 3u);
    EXPECT_FALSE(scroll.Items()[0].checked);
    EXPECT_TRUE(scroll.Items()[1].checked);
    EXPECT_EQ(scroll.Items()[2].text, "&Qorvix");
    EXPECT_EQ(scroll.Items()[2].id, 20048);

    CIntercom::Current().isVirn = 1; // the slotless family without capability 47
    CContextMenu slotless;
    AppendScrollItems(slotless, false, false, false);
    EXPECT_EQ(TopTexts(slotless), (std::vector<std::string>{"&Local"}));
}

TEST(ContextMenu, AlphasViewMenuByOwner)
{
    AlphaFrameRig rig(16);
    // Declared after the rig because it refers to the rig's document.
    FakeOwner owner(rig.doc);
    struct Case {
        const char* name;
        int kind, selected;
        bool changes, slotless;
        std::vector<std::string> top;
        std::vector<std::string> info;
    };
    const Case cases[] = {
        {"one port row", 0, 1, false, false, {"&Info", "-", "&Navigation"}, {"Panel ID:\t1", "Frame:\t1", "Slot:\t1"}},
        {"one port row, slotless family", 0, 1, false, true, {"&Info", "-", "&Navigation"}, {"Panel ID:\t1"}},
        {"two port rows", 0, 2, false, false, {"&Navigation"}, {}},
        {"IFBs with changes", 2, 1, true, false, {"&Navigation", "&Changes"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written in both directions on each pass, so the slotless second case does not carry over
        // into the two that follow.
        CIntercom::Current().isVirn = c.slotless ? 1 : 0;
        owner.kind = c.kind;
        owner.selected = c.selected;
        owner.changes = c.changes;
        CAlphaViewMenu menu(owner);
        menu.BuildMenu();
        EXPECT_EQ(TopTexts(menu), c.top);
        std::vector<std::string> info;
        // If there is no Info item the list stays empty, which is what the cases with two rows or
        // with IFBs expect. The slotless port keeps its Panel ID line but has no Frame or Slot
        // line.
        if (const ContextMenuItem* infoItem = FindMenuItem(menu.Items(), "&Info"))
            for (const ContextMenuItem& line : infoItem->children)
                info.push_back(line.text);
        EXPECT_EQ(info, c.info);
        const ContextMenuItem* navigation = FindMenuItem(menu.Items(), "&Navigation");
        ASSERT_NE(navigation, nullptr);
        // The menu belongs to an alphas view already, so none of its navigation items may lead to
        // one.
        for (const ContextMenuItem& item : navigation->children)
            EXPECT_EQ(item.text.find("Alpha view"), std::string::npos) << item.text;
        if (c.changes) {
            // This item is not among the top texts, so FindMenuItem has to reach into the
            // sub-menus to find it.
            const ContextMenuItem* cancel = FindMenuItem(menu.Items(), "&Cancel changes to this/all alphas...");
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->id, 32875);
        }
    }
}

TEST(ContextMenu, DefaultMenuTakesTheFramesRoute)
{
    AlphaFrameRig rig(8);
    // The order of the two opens gives "Go back" somewhere to go: kind 1 first, then the ports, so
    // going back must change the frame's view kind from 12 to 13.
    ASSERT_NE(rig.Open(1), nullptr);
    CAlphasView* ports = rig.Open(0);
    ASSERT_NE(ports, nullptr);
    ASSERT_EQ(rig.frame->CurrentViewKind(), 12);
    std::vector<std::string> texts;
    bool searchEnabled = true;
    // Set up before the menu is shown, because the callback acts on the popup while it is open. An
    // ASSERT inside it leaves only the callback, not the test.
    WhenPopup([&](QWidget* window) {
        auto* popup = qobject_cast<QMenu*>(window);
        ASSERT_NE(popup, nullptr);
        QAction* back = nullptr;
        for (QAction* action : popup->actions()) {
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
            if (action->text() == QStringLiteral("Go &back"))
                back = action;
            if (action->text() == QStringLiteral("&Search..."))
                searchEnabled = action->isEnabled(); // the frame runs the search command
        }
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEnabled());
        back->trigger();
        popup->close();
    });
    ports->ShowContextMenu(ports, 10, 10);
    // A few passes of the event loop let queued work finish before the results are read.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(texts, (std::vector<std::string>{"&Undo", "&Redo", "-", "&Copy", "&Paste", "-", "Go &back",
                                                "Go &forward", "-", "&Search...", "-", "Show &Grid"}));
    EXPECT_TRUE(searchEnabled);
    EXPECT_EQ(rig.frame->CurrentViewKind(), 13) << "Go back went through the frame";
}

TEST(ContextMenu, AlphasViewRightClickShowsItsMenuGreyedByTheFrame)
{
    AlphaFrameRig rig(16);
    CAlphasView* view = rig.Open(0);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    // Row keys count from 0. With eight ports to a card, key 10 is 8 + 2: the second card and its
    // third port, hence Slot 2 and Panel ID 3 below.
    list.SelectOnly(list.FindRowByKey(10)); // port 11: the third port of the second card
    list.FocusRowByKey(10);
    std::vector<std::string> top, info, navigation;
    std::map<std::string, bool> enabled;
    WhenPopup([&](QWidget* window) {
        auto* popup = qobject_cast<QMenu*>(window);
        ASSERT_NE(popup, nullptr);
        for (QAction* action : popup->actions()) {
            top.push_back(action->isSeparator() ? "-" : action->text().toStdString());
            // Separators and plain actions have no sub-menu and are recorded by their text alone.
            QMenu* sub = action->menu();
            if (!sub)
                continue;
            for (QAction* inner : sub->actions()) {
                (action->text() == QStringLiteral("&Info") ? info : navigation).push_back(inner->text().toStdString());
                enabled[inner->text().toStdString()] = inner->isEnabled();
            }
        }
        popup->adjustSize();
        SaveScreenshot(*popup, QStringLiteral("alphas-view-context-menu"));
        popup->close();
    });
    emit list.contextMenuRequested(list.mapToGlobal(QPoint(20, 20)));
    EXPECT_EQ(top, (std::vector<std::string>{"&Info", "-", "&Navigation"}));
    EXPECT_EQ(info, (std::vector<std::string>{"Panel ID:\t3", "Frame:\t1", "Slot:\t2"}));
    EXPECT_EQ(navigation.front(), "Go to &Keypanel view");
    // The frame's rules decide what is greyed.
    EXPECT_TRUE(enabled["Go to &Keypanel view"]);
    // Compared with the frame's own answer instead of a fixed value, so the test checks that the
    // popup follows the frame, whichever way the rule falls.
    EXPECT_EQ(enabled["Go to Crosspoint &Volume view"], rig.frame->IsCommandAvailable(32872));
    EXPECT_EQ(enabled["Go to Party Line &Volume view"], rig.frame->IsCommandAvailable(32867));
}
