#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "Mnemonics.h"
#include "ScopedRestore.h"
#include "Screenshot.h"
#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "ui/MenuTable.h"
#include "ui/ToolBarState.h"
#include "shell/gui/MainFrame.h"
#include "ui/Context.h"
#include <QDialog> // ToolBarEx.h leans on it
#include "ui/gui/ToolBarEx.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "ui/gui/ZunStatusBar.h"

TEST(MainFrame, ComesUpWithTitleMenusPanesAndToolBars)
{
    CMainFrame frame;
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Qorvix - [Untitled]"));
    EXPECT_EQ(frame.StatusBar().GetCount(), kStatusPaneCount);
    EXPECT_EQ(frame.StatusBar().GetItemId(10), 11);
    EXPECT_EQ(frame.StatusBar().GetItemId(13), 10);
    EXPECT_EQ(frame.StatusBar().GetPaneText(10), QStringLiteral("FILE"));
    EXPECT_EQ(frame.StatusBar().GetPaneText(11), QStringLiteral("----"));
    // "Standard 2" and "Navigation 2" start hidden.
    for (auto [id, shown] : {std::pair{32949, true}, {32950, false}, {32941, true}, {32942, false}}) {
        SCOPED_TRACE(id);
        ASSERT_NE(frame.ToolBar(id), nullptr);
        EXPECT_EQ(frame.ToolBar(id)->isVisible(), shown);
        EXPECT_EQ(frame.ToolBar(id)->font(), frame.ToolBarFont());
    }
    EXPECT_EQ(frame.ToolBarFont().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(frame.ToolBarFont().pointSize(), 9);
    // Each bar of a pair keeps its own buttons of the shared set.
    EXPECT_NE(frame.ToolBar(32949)->ActionOf(57601), nullptr);
    EXPECT_TRUE(frame.ToolBar(32949)->CurrentButtons() != frame.ToolBar(32950)->CurrentButtons());
    const std::vector<int> standard = frame.ToolBar(32949)->CurrentButtons();
    for (int id : frame.ToolBar(32950)->CurrentButtons()) {
        if (id) {
            EXPECT_EQ(std::count(standard.begin(), standard.end(), id), 0) << id;
        }
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame.PollTimer(i).objectName(), QStringLiteral("PollTimer%1").arg(kPollTimerIds[size_t(i)]));
        EXPECT_FALSE(frame.PollTimer(i).IsRunning()) << "started by the timer code";
    }
    EXPECT_GE(frame.menuBar()->actions().size(), 5);
    EXPECT_EQ(frame.CurrentViewKind(), kViewKindSplash);
    SaveScreenshot(frame, QStringLiteral("main-frame"));
}

// Alt with a letter reaches one place, never one of two by turns: the menu
// bar's titles each have a letter of their own, and where a menu text came
// without a letter (the print commands), the one the program gave it is no
// other item's of that menu.
TEST(MainFrame, MenuLettersReachOnePlaceEach)
{
    CMainFrame frame;
    frame.show();
    QApplication::processEvents();
    const QList<QAction*> titles = frame.menuBar()->actions();
    ASSERT_EQ(titles.size(), 10);
    const auto menuOf = [&titles](const char* title) -> QList<QAction*> {
        for (const QAction* menu : titles)
            if (menu->text() == QLatin1String(title))
                return menu->menu()->actions();
        ADD_FAILURE() << "no menu " << title;
        return {};
    };
    struct Row {
        const char* name;
        QList<QAction*> items;
        std::vector<int> chosen; // commands whose letters the program chose; none: every item's is its own
    };
    const Row rows[] = {
        {"the menu bar's titles", titles, {}},
        {"File's print commands", menuOf("&File"), {32889, 57607, 57606}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<QString> texts;
        for (const QAction* item : row.items)
            if (!item->isSeparator())
                texts.push_back(item->text());
        if (row.chosen.empty()) {
            for (const QString& text : texts)
                EXPECT_FALSE(MnemonicOf(text).isNull()) << text.toStdString();
            EXPECT_EQ(SharedMnemonics(texts), std::vector<std::string>());
            continue;
        }
        size_t found = 0;
        for (const QAction* item : row.items) {
            if (std::count(row.chosen.begin(), row.chosen.end(), item->data().toInt()) == 0)
                continue;
            ++found;
            const char letter = MnemonicOf(item->text()).toLatin1();
            EXPECT_NE(letter, '\0') << item->text().toStdString();
            for (const QString& other : texts)
                if (other != item->text()) {
                    EXPECT_NE(MnemonicOf(other).toLatin1(), letter) << item->text().toStdString() << ", "
                                                                     << other.toStdString();
                }
        }
        EXPECT_EQ(found, row.chosen.size());
    }
}

// Every button of the four tool bars is labelled with its command's name:
// the menu's name for a command of the menu, the bar's own name for a
// command that only the bars carry.
TEST(MainFrame, EveryToolBarButtonShowsItsCommandsName)
{
    Registry registry;
    SetProfileRegistry(&registry);
    const AtScopeEnd registryBack([] { SetProfileRegistry(nullptr); });
    const std::map<int, QString> barOnly = {
        {33026, QStringLiteral("Configure IFBs")}, {32881, QStringLiteral("Configure Gains")},
        {33011, QStringLiteral("Edit Alphas")},    {33015, QStringLiteral("Fonts")},
        {33018, QStringLiteral("Toolbars")},       {32849, QStringLiteral("Software Versions")},
    };
    const MenuModel menu(MainMenuTable());
    CMainFrame frame;
    frame.resize(1280, 600);
    frame.show();
    QApplication::processEvents();
    int buttons = 0;
    // The hidden bars are shown as the operator shows them.
    for (int barCommand : {32949, 32950, 32941, 32942}) {
        SCOPED_TRACE(barCommand);
        CToolBarEx* bar = frame.ToolBar(barCommand);
        ASSERT_NE(bar, nullptr);
        if (!bar->isVisible())
            frame.Action(barCommand)->trigger();
        ASSERT_TRUE(bar->isVisible());
        for (int id : bar->CurrentButtons()) {
            if (!id)
                continue;
            SCOPED_TRACE(id);
            const QAction* button = bar->ActionOf(id);
            ASSERT_NE(button, nullptr);
            ++buttons;
            // The whole menu: the frame's menu bar leaves out what the
            // intercom cannot do, the bars keep their buttons.
            QString name;
            if (const MenuModel::Entry* item = menu.FindCommand(id)) {
                name = QString::fromStdString(item->text).section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
                if (name.endsWith(QStringLiteral("...")))
                    name.chop(3);
            } else if (const auto known = barOnly.find(id); known != barOnly.end()) {
                name = known->second;
            }
            EXPECT_FALSE(name.isEmpty()) << "a command neither of the menu nor of the bars alone";
            EXPECT_EQ(button->text().toStdString(), name.toStdString());
            EXPECT_EQ(button->toolTip().toStdString(), name.toStdString());
        }
    }
    EXPECT_GT(buttons, 100);
    QApplication::processEvents();
    SaveScreenshot(frame, QStringLiteral("main-frame-four-bars"));
}

TEST(MainFrame, CommandsFollowTheirRules)
{
    const CIntercom saved = CIntercom::Current();
    CIntercom::Current().SetCapability(73, true);
    CMainFrame frame;
    frame.UpdateCommands();
    ASSERT_NE(frame.Action(32990), nullptr); // Assignment groups: enabled by the rules and built
    EXPECT_TRUE(IsCommandEnabled(32990, frame));
    EXPECT_TRUE(frame.Action(32990)->isEnabled());
    ASSERT_NE(frame.Action(32772), nullptr); // Keypanel Assignment: its view is built
    EXPECT_TRUE(frame.Action(32772)->isEnabled());
    ASSERT_NE(frame.Action(57665), nullptr); // Exit
    EXPECT_TRUE(frame.Action(57665)->isEnabled());
    ASSERT_NE(frame.Action(32877), nullptr); // Go Back with an empty history
    EXPECT_FALSE(frame.Action(32877)->isEnabled());
    CIntercom::Current() = saved;
}

namespace {
// The sub-menu of the frame's menu bar with this title.
QAction* SubMenuAction(const QList<QAction*>& actions, const QString& title)
{
    for (QAction* action : actions) {
        if (!action->menu())
            continue;
        if (action->text() == title)
            return action;
        if (QAction* found = SubMenuAction(action->menu()->actions(), title))
            return found;
    }
    return nullptr;
}
} // namespace

// A sub-menu with a row of its own in the command table follows that row,
// as its commands do: Software Versions only ONLINE, Other System Alphas
// only for an intercom with resources that have alphas.
TEST(MainFrame, SubMenusFollowTheirRows)
{
    const CIntercom saved = CIntercom::Current();
    struct Case {
        const char* name;
        QString title;
        std::function<void(CIntercom&)> intercom;
        bool online;
        bool enabled;
    };
    const auto noResources = [](CIntercom& icom) {
        icom.numPartyLines = icom.numIFBs = icom.numSpecialLists = icom.numGPIOutputs = icom.numISOs = 0;
        icom.numUPLResources = 0;
        icom.SetCapability(13, false);
    };
    const Case cases[] = {
        {"Software Versions ONLINE", QStringLiteral("Software &Versions"), [](CIntercom&) {}, true, true},
        {"Software Versions outside ONLINE", QStringLiteral("Software &Versions"), [](CIntercom&) {}, false, false},
        {"Other System Alphas with party lines", QStringLiteral("&Other System Alphas"), [](CIntercom&) {}, false,
         true},
        {"Other System Alphas without any", QStringLiteral("&Other System Alphas"), noResources, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom::Current() = saved;
        c.intercom(CIntercom::Current());
        CMainFrame frame;
        if (c.online)
            frame.Mode().appMode = kAppModeOnline;
        ASSERT_EQ(frame.AppMode() == kAppModeOnline, c.online);
        frame.UpdateCommands();
        QAction* subMenu = SubMenuAction(frame.menuBar()->actions(), c.title);
        ASSERT_NE(subMenu, nullptr);
        EXPECT_EQ(subMenu->isEnabled(), c.enabled);
    }
    CIntercom::Current() = saved;
}

namespace {

// A frame over a fresh document; the intercom description is put back after.
struct FrameWithDocument {
    struct IntercomBack {
        CIntercom saved = CIntercom::Current();
        ~IntercomBack() { CIntercom::Current() = saved; }
    } intercomBack;
    CMEROeditDoc doc;
    CMainFrame frame;
    FrameWithDocument()
    {
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame.SetDocument(&doc);
    }
};

} // namespace

TEST(MainFrame, HistoryFollowsTheOpenedViews)
{
    FrameWithDocument f;
    CMainFrame& frame = f.frame;
    frame.show();
    frame.OpenView(kViewKindKeypanel, 0);
    EXPECT_EQ(frame.CurrentViewKind(), kViewKindKeypanel);
    frame.OpenView(3, 0);
    EXPECT_EQ(frame.CurrentViewKind(), 3);
    frame.UpdateCommands();
    EXPECT_TRUE(frame.Action(32877)->isEnabled());
    frame.GoBack();
    EXPECT_EQ(frame.CurrentViewKind(), kViewKindKeypanel);
    frame.GoForward();
    EXPECT_EQ(frame.CurrentViewKind(), 3);
}

// Without a document no view can be built: opening one leaves the shown
// view, the places, the history and the title as they were.
TEST(MainFrame, AViewNothingCanBuildChangesNothing)
{
    CMainFrame frame;
    frame.show();
    QApplication::processEvents();
    QWidget* const shown = frame.ActiveView();
    ASSERT_NE(shown, nullptr);
    const QString title = frame.windowTitle();
    const std::string back = frame.HistoryPrompt(false), forward = frame.HistoryPrompt(true);
    for (int kind : {kViewKindKeypanel, 2, 3, 12, 21, 38}) {
        SCOPED_TRACE(kind);
        CContext* place = frame.Contexts().Of(kind);
        ASSERT_NE(place, nullptr);
        const CContext before = *place;
        frame.OpenView(kind, 5);
        QApplication::processEvents();
        EXPECT_EQ(frame.ActiveView(), shown);
        EXPECT_EQ(frame.CurrentViewKind(), kViewKindSplash);
        EXPECT_EQ(frame.windowTitle(), title);
        EXPECT_EQ(frame.HistoryPrompt(false), back);
        EXPECT_EQ(frame.HistoryPrompt(true), forward);
        EXPECT_TRUE(place->IsSamePlace(before));
    }
    frame.UpdateCommands();
    EXPECT_FALSE(frame.Action(32877)->isEnabled()) << "nothing to go back to";
}

TEST(MainFrame, ToolBarCommandsToggleTheirBars)
{
    CMainFrame frame;
    frame.show();
    QApplication::processEvents();
    frame.UpdateCommands();
    QAction* standard = frame.Action(32949);
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->isChecked());
    standard->trigger();
    EXPECT_FALSE(frame.ToolBar(32949)->isVisible());
    EXPECT_FALSE(standard->isChecked());
    frame.Action(32950)->trigger();
    EXPECT_TRUE(frame.ToolBar(32950)->isVisible());
    QApplication::processEvents();
    SaveScreenshot(frame, QStringLiteral("main-frame-standard-2"));
}

// The hidden bars are made without their buttons: the first paint does not
// wait for them. Until one is shown the frame leaves what is stored for it;
// shown, it has the buttons stored for it.
TEST(MainFrame, HiddenBarsGetTheirButtonsWhenFirstShown)
{
    Registry registry;
    SetProfileRegistry(&registry);
    const AtScopeEnd registryBack([] { SetProfileRegistry(nullptr); });
    {
        CMainFrame frame;
        frame.show();
        QApplication::processEvents();
        auto* hidden = frame.findChild<CToolBarEx*>(QStringLiteral("Standard 2"));
        ASSERT_NE(hidden, nullptr);
        EXPECT_FALSE(hidden->IsBuilt());
        EXPECT_TRUE(hidden->actions().isEmpty());
        EXPECT_TRUE(frame.findChild<CToolBarEx*>(QStringLiteral("Standard"))->IsBuilt());

        ToolBarSavedState stored;
        stored.buttons = {57600, 0, 57601};
        const std::vector<uint8_t> value = EncodeToolBarState(stored);
        registry.SetBinary(hidden->RegistryKey(), hidden->ValueName(), value);
        frame.SaveToolbarState();
        EXPECT_EQ(registry.GetBinary(hidden->RegistryKey(), hidden->ValueName()), value);
        EXPECT_FALSE(hidden->IsBuilt());

        frame.Action(32950)->trigger();
        EXPECT_TRUE(hidden->isVisible());
        EXPECT_TRUE(hidden->IsBuilt());
        EXPECT_EQ(hidden->CurrentButtons(), (std::vector<int>{57600, 0, 57601}));
        ASSERT_NE(hidden->ActionOf(57601), nullptr);
        EXPECT_FALSE(hidden->ActionOf(57601)->icon().isNull());
    }
}

TEST(MainFrame, OpenViewFollowsTheSelectedAssignment)
{
    FrameWithDocument f;
    CMainFrame& frame = f.frame;
    frame.OpenView(kViewKindKeypanel, 0);
    frame.History().ClearHistory();
    // The keypanel view has party line 12 selected on key 3.
    CContext& keypanel = *frame.Contexts().Of(kViewKindKeypanel);
    keypanel.item = 4;
    keypanel.assnSelected = 1;
    keypanel.keyB.assnClass = 1;
    keypanel.keyB.number = 12;
    keypanel.keyB.intercom = 0;
    frame.Contexts().Of(1)->kind = 1; // the party line view shows kind 1
    frame.OpenView(1, 0);
    EXPECT_EQ(frame.CurrentViewKind(), 1);
    EXPECT_EQ(frame.Contexts().Of(1)->item, 12);
    EXPECT_EQ(frame.Contexts().Of(1)->item2, 4);
    ASSERT_EQ(frame.History().Back().GetCount(), 1u);
    EXPECT_EQ(frame.History().Back().GetHead()->viewKind, kViewKindKeypanel);
    // Opening the kind shown again pushes nothing.
    frame.OpenView(1, 0);
    EXPECT_EQ(frame.History().Back().GetCount(), 1u);
    // The alpha views keep the kind they show and share one place.
    frame.OpenView(12, 5);
    EXPECT_EQ(frame.Contexts().Of(13)->kind, 5);
    EXPECT_EQ(frame.Contexts().Of(13)->viewKind, 12);
    frame.OpenView(12, 6);
    EXPECT_EQ(frame.History().Back().GetCount(), 3u) << "another alpha kind is another place";
}
