#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QToolBar>

#include "Screenshot.h"
#include "shell/UnbuiltViewGate.h"
#include "shell/gui/MainFrame.h"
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
    for (int id : {32949, 32950, 32941, 32942}) {
        SCOPED_TRACE(id);
        ASSERT_NE(frame.ToolBar(id), nullptr);
        EXPECT_TRUE(frame.ToolBar(id)->isVisible());
    }
    EXPECT_GE(frame.menuBar()->actions().size(), 5);
    EXPECT_EQ(frame.CurrentViewKind(), kViewKindSplash);
    SaveScreenshot(frame, QStringLiteral("main-frame"));
}

TEST(MainFrame, CommandsOfUnbuiltViewsAreGated)
{
    CMainFrame frame;
    frame.UpdateCommands();
    ASSERT_NE(frame.Action(57601), nullptr); // Open: enabled by the rules, no handler yet
    EXPECT_TRUE(IsCommandEnabled(57601, frame));
    EXPECT_FALSE(frame.Action(57601)->isEnabled());
    ASSERT_NE(frame.Action(57665), nullptr); // Exit
    EXPECT_TRUE(frame.Action(57665)->isEnabled());
    ASSERT_NE(frame.Action(32877), nullptr); // Go Back with an empty history
    EXPECT_FALSE(frame.Action(32877)->isEnabled());
}

TEST(MainFrame, PlaceholderViewsAndHistory)
{
    CMainFrame frame;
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
    frame.OpenView(22, 0); // a kind without a view leaves the view in place
    EXPECT_EQ(frame.CurrentViewKind(), 3);
    QApplication::processEvents();
    SaveScreenshot(frame, QStringLiteral("main-frame-placeholder-view"));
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
}
