/*
 * Drives the splash window through its ways of appearing and going: command-line words, a missing
 * picture, its timer, keys and mouse buttons, and a frame command. Each test starts it with
 * CSplash::Start and reads CSplash::Current() for the outcome, which is null once the splash has
 * gone. Settle() runs between a closing action and that check, because the window's deletion may
 * still be pending.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ScopedRestore.h"
#include "Screenshot.h"
#include "platform/Registry.h"
#include "shell/CommandLine.h"
#include "platform/Profile.h"
#include "shell/SplashRules.h"
#include "shell/gui/MainFrame.h"
#include "shell/gui/Splash.h"

namespace {
CCommandLineInfoEx Args(std::vector<std::string> words)
{
    CCommandLineInfoEx info;
    info.Parse(words);
    return info;
}

// Lets the closed splash finish going away.
void Settle()
{
    QApplication::processEvents();
    // Qt's processEvents() does not deliver deferred deletions here, so they are sent explicitly;
    // the null receiver covers the objects of this thread.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class Splash : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test may end with its splash still up, as the last part of FirstKeyOrButtonClosesIt
        // does, or stop early at a failed ASSERT; the next test must not inherit it.
        CSplash::CloseIfShown();
        Settle();
    }
    bool mainUp = false;
    // The callable reads mainUp through this whenever it is asked, so a test can flip the flag
    // after Start.
    std::function<bool()> MainUp() { return [this] { return mainUp; }; }
};

TEST_F(Splash, NoLogoOrNoPictureMeansNoSplash)
{
    struct Case { const char* name; std::vector<std::string> args; int bitmap; bool shown; };
    const Case cases[] = {
        {"plain start", {}, -1, true},
        {"nologo flag", {"/i", "HQ", "-nologo"}, -1, false},
        {"a bare word is no flag", {"nologo"}, -1, true},
        {"NOLOGO is another flag", {"/NOLOGO"}, -1, true},
        {"picture missing", {}, 9999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSplashWnd* splash = CSplash::Start(Args(c.args), MainUp(), c.bitmap);
        EXPECT_EQ(splash != nullptr, c.shown);
        EXPECT_EQ(CSplash::Current(), splash);
        if (splash) {
            EXPECT_TRUE(splash->isVisible());
            EXPECT_EQ(splash->size(), QSize(420, 260)) << "the picture's own size";
        }
        CSplash::CloseIfShown();
        Settle();
        EXPECT_EQ(CSplash::Current(), nullptr);
    }
}

TEST_F(Splash, FiveSecondsOnceTheMainWindowExists)
{
    CSplashWnd* splash = CSplash::Start(Args({}), MainUp());
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    SaveScreenshot(*splash, QStringLiteral("splash"));
    EXPECT_TRUE(splash->IsTimerRunning());
    EXPECT_EQ(splash->TimerInterval(), kSplashDisplayMs);
    // Time up without a main window: it waits in 100 ms steps.
    splash->OnTimer();
    Settle();
    ASSERT_EQ(CSplash::Current(), splash);
    EXPECT_TRUE(splash->isVisible());
    // The tick did not close the splash because mainUp is still false; it only moved the timer
    // from the display time to the retry step.
    EXPECT_EQ(splash->TimerInterval(), kSplashRetryMs);
    mainUp = true;
    splash->OnTimer();
    Settle();
    EXPECT_EQ(CSplash::Current(), nullptr);
}

TEST_F(Splash, FirstKeyOrButtonClosesIt)
{
    struct Case { const char* name; std::function<void(QWidget*)> press; };
    const Case cases[] = {
        {"key", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {"left button", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }},
        {"right button", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton); }},
        {"middle button", [](QWidget* w) { QTest::mouseClick(w, Qt::MiddleButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSplashWnd* splash = CSplash::Start(Args({}), MainUp());
        ASSERT_NE(splash, nullptr);
        c.press(splash);
        Settle();
        EXPECT_EQ(CSplash::Current(), nullptr);
    }
    // Without the input flag the splash stays.
    CSplashWnd* splash = CSplash::Start(Args({}), MainUp(), -1, 0);
    ASSERT_NE(splash, nullptr);
    QTest::keyClick(splash, Qt::Key_A);
    Settle();
    EXPECT_EQ(CSplash::Current(), splash);
}

TEST_F(Splash, FrameCommandsCloseIt)
{
    Registry registry;
    SetProfileRegistry(&registry);
    // Declared after the registry but outside the inner block: the frame is destroyed while the
    // registry is still set, and the pointer is cleared before the registry itself goes.
    const AtScopeEnd registryBack([] { SetProfileRegistry(nullptr); });
    {
        CMainFrame frame;
        mainUp = true;
        ASSERT_NE(CSplash::Start(Args({}), MainUp()), nullptr);
        frame.CommandPreamble();
        Settle();
        EXPECT_EQ(CSplash::Current(), nullptr);
        frame.CommandPreamble(); // nothing left to close
    }
}
