#include <gtest/gtest.h>

#include <QApplication>

#include "Screenshot.h"
#include "shell/gui/MainFrame.h"

TEST(MainFrame, ShowsTheProgramTitle)
{
    CMainFrame frame;
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("MEROedit"));
    SaveScreenshot(frame, QStringLiteral("main-frame-empty"));
}
