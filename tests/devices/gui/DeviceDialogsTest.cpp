/*
 * Drives three dialogs as a user would and checks what they show, return and leave behind: the
 * intercom connection status, the list of connected users and the desktop shortcut. The first two
 * react to state that changes while they are open, through SetConnected or a refresh timer, so
 * their tests pump events until the effect appears. The shortcut tests redirect the desktop and
 * data folders to temporary ones and answer message boxes from a script. The loss counter and the
 * user list are shared by the whole process, so tests that depend on them reset them first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <fstream>
#include <sstream>

#include "EventPump.h"
#include "ScriptedPrompt.h"
#include "Screenshot.h"
#include "TempDir.h"
#include "devices/LinkLossCount.h"
#include "devices/gui/DlgIcomStatus.h"
#include "devices/gui/DlgShortcut.h"
#include "ui/DesktopShortcut.h"
#include "devices/gui/DlgShowUsers.h"
#include "prefs/OnlineUserList.h"

TEST(IcomStatusDialog, OpensLostAndCountsEachLoss)
{
    // The counter outlives a dialog, so losses counted by other tests would upset the exact
    // numbers below.
    ResetLinkLossCount();
    CDlgIcomStatus dialog;
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connection Status"));
    EXPECT_EQ(dialog.State(), CDlgIcomStatus::kStateLost);
    // Opening the dialog already counts as one loss, before any SetConnected call.
    EXPECT_EQ(LinkLossCount(), 1u);
    EXPECT_TRUE(dialog.Text()->text().startsWith(QStringLiteral("Warning: Lost connection with the intercom.\n")));
    EXPECT_FALSE(dialog.OkButton()->isVisible());
    EXPECT_TRUE(dialog.CancelButton()->isVisible());
    EXPECT_TRUE(dialog.CancelButton()->isDefault());
    EXPECT_EQ(dialog.ShownIcon(), 156);
    SaveScreenshot(dialog, QStringLiteral("icom-status-lost"));

    // A second report of the same state changes nothing.
    dialog.SetConnected(false);
    EXPECT_EQ(LinkLossCount(), 1u);

    dialog.SetConnected(true);
    EXPECT_EQ(dialog.State(), CDlgIcomStatus::kStateRestored);
    EXPECT_EQ(dialog.Text()->text(),
              QStringLiteral("Warning: Lost contact with the intercom,\nbut the connection was automatically restored."));
    EXPECT_TRUE(dialog.OkButton()->isVisible());
    EXPECT_FALSE(dialog.CancelButton()->isVisible());
    EXPECT_TRUE(dialog.OkButton()->isDefault());
    EXPECT_EQ(dialog.ShownIcon(), 140);
    SaveScreenshot(dialog, QStringLiteral("icom-status-restored"));
    // Going from restored back to lost is a new loss, which brings the count from 1 to 2.
    dialog.SetConnected(false);
    EXPECT_EQ(LinkLossCount(), 2u);
    dialog.reject();
}

// Cancel, Escape and OK end the lost state with Cancel; in the restored
// state Cancel and Escape are ignored and OK ends it at once.
TEST(IcomStatusDialog, ButtonsByState)
{
    // expected holds the code passed to finished: 1 for OK and 2 for Cancel. The 2 is the dialog's
    // own value, as QDialog::Rejected is 0.
    struct Case {
        const char* name;
        bool restored;
        int key; // 0: press OK through accept()
        int expected; // -1: still open
    };
    const Case cases[] = {
        {"lost, Escape", false, Qt::Key_Escape, 2},
        {"lost, Enter", false, Qt::Key_Return, 2},
        {"lost, OK", false, 0, 2},
        {"restored, Escape", true, Qt::Key_Escape, -1},
        {"restored, Enter", true, Qt::Key_Return, 1},
        {"restored, OK", true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgIcomStatus dialog;
        // Starts at a value that neither button gives, so -1 at the end means that finished was
        // never emitted.
        int result = -1;
        QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
        dialog.show();
        QApplication::processEvents();
        // For the lost cases this repeats the state the dialog opened in and changes nothing.
        dialog.SetConnected(c.restored);
        if (c.key)
            QTest::keyClick(&dialog, Qt::Key(c.key));
        else
            dialog.accept();
        QApplication::processEvents();
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(dialog.isVisible(), c.expected == -1);
        if (dialog.isVisible()) {
            // A restored dialog ignores reject(), so it has to be put back into the lost state
            // before it can be closed.
            dialog.SetConnected(false);
            dialog.reject();
        }
    }
}

// Restored, lost again before the close time, restored again: only the
// second restoration's full period closes the dialog, with OK.
TEST(IcomStatusDialog, ClosesOnlyAfterALastingRestoration)
{
    ResetLinkLossCount();
    CDlgIcomStatus dialog;
    // Must come before the first SetConnected(true), so that the restoration already runs on the
    // short period.
    dialog.SetRestoredCloseMs(150);
    int result = -1;
    QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
    dialog.show();
    dialog.SetConnected(true);
    QTest::qWait(50);
    dialog.SetConnected(false);
    // The first restoration began about 50 ms earlier, so its 150 ms end well within this wait. A
    // close timer left running by the loss would end the dialog here.
    QTest::qWait(300); // the first restoration's period passes while lost
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dialog.State(), CDlgIcomStatus::kStateLost);
    // One loss from opening and one from the drop after the first restoration.
    EXPECT_EQ(LinkLossCount(), 2u);
    dialog.SetConnected(true);
    // Waits for a condition and not a fixed time, so a slow machine only makes the test longer.
    EXPECT_TRUE(PumpWithDeletionsUntil([&] { return result != -1; }));
    EXPECT_EQ(result, 1);
}

TEST(ShowUsersDialog, ListsUsersAndKeepsTheSelectedRowNumber)
{
    COnlineUserList& users = CurrentOnlineUsers();
    users.Clear();
    // The entries cover the cases the list tells apart: a marked user, a network user with an
    // address, and a name with control characters.
    users.Append({"Anna", COnlineUserList::kSerialJ1 | COnlineUserList::kMarked, 0});
    users.Append({"Ben", COnlineUserList::kNetwork, 0x0A000002});
    users.Append({"Carl\r\nX", COnlineUserList::kUSB, 0});
    CDlgShowUsers dialog;
    // Shortens the refresh period so that the redraw further down comes within milliseconds.
    dialog.SetRefreshMs(20);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connected Users"));
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("User"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Connection"));
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull()) << "marked user";
    EXPECT_TRUE(list->topLevelItem(1)->icon(0).isNull());
    // The address is shown from its highest byte down: 0x0A000002 gives 10.0.0.2.
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("IP:10.0.0.2"));
    // Carriage return and line feed are replaced one for one, hence two blanks between Carl and X.
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("Carl  X")) << "control characters shown as blanks";
    EXPECT_EQ(list->columnWidth(0), CDlgShowUsers::kMarkColumnWidth);
    list->setCurrentItem(list->topLevelItem(1));
    SaveScreenshot(dialog, QStringLiteral("connected-users"));

    // Ben logs off: the timer redraws the list, the second row (now Carl)
    // stays selected.
    users.Clear();
    users.Append({"Anna", COnlineUserList::kSerialJ1, 0});
    users.Append({"Carl", COnlineUserList::kUSB, 0});
    EXPECT_TRUE(PumpWithDeletionsUntil([&] { return list->topLevelItemCount() == 2; }));
    // Stops the test here if the redraw lost the selection, as the next line would follow a null
    // pointer.
    ASSERT_TRUE(list->currentItem());
    EXPECT_EQ(list->currentItem()->text(1), QStringLiteral("Carl"));
    dialog.accept();
    // Leaves the shared list empty for the tests that follow in the same process.
    users.Clear();
}

// Gives each test its own desktop and data folders through the XDG variables and puts the old
// values back afterwards. googletest builds a new fixture object for each test, so files and
// recorded prompts do not carry over from one test to the next.
class ShortcutDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string because a later setenv may invalidate the pointer from
        // getenv.
        const char* old = getenv("XDG_DESKTOP_DIR");
        hadDesktop = old != nullptr;
        if (old)
            oldDesktop = old;
        setenv("XDG_DESKTOP_DIR", desktop.Path().c_str(), 1);
        // The application picture goes below the data home.
        const char* oldData = getenv("XDG_DATA_HOME");
        hadData = oldData != nullptr;
        if (oldData)
            oldDataHome = oldData;
        setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    }
    void TearDown() override
    {
        // A variable that was unset has to be unset again; writing back an empty string would
        // leave it defined.
        if (hadDesktop)
            setenv("XDG_DESKTOP_DIR", oldDesktop.c_str(), 1);
        else
            unsetenv("XDG_DESKTOP_DIR");
        if (hadData)
            setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // Returns an empty string if the file cannot be opened, so a missing file shows up as a failed
    // comparison in the caller.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opens the dialog as the frame does: names set, defaults built.
    void Open(CDlgShortcut& dialog, const std::string& intercom, const std::string& user)
    {
        // The program path and folder given here end up in the launcher; the tests look for the
        // first in its Exec line.
        dialog.SetProgram("/opt/meroedit/meroedit", "/opt/meroedit");
        dialog.m_strIntercom = intercom;
        dialog.BuildName();
        dialog.m_strUser = user;
        dialog.BuildName();
        dialog.show();
        QApplication::processEvents();
    }

    TempDir desktop;
    TempDir dataHome;
    ScriptedPrompt prompt;
    // Record whether the variables existed at all, which the saved strings alone cannot tell from
    // an empty value.
    bool hadDesktop = false;
    bool hadData = false;
    std::string oldDesktop;
    std::string oldDataHome;
};

TEST_F(ShortcutDialog, ChecksRebuildTheNameAndOkWritesTheLauncher)
{
    CDlgShortcut dialog;
    Open(dialog, "Studio 1", "Anna Lee");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create Desktop Shortcut"));
    EXPECT_EQ(dialog.Edit(CDlgShortcut::kIdName)->text(), QStringLiteral("Qorvix (Studio 1-Anna Lee)"));
    EXPECT_EQ(dialog.Edit(CDlgShortcut::kIdDescription)->text(), QStringLiteral("Connect to Studio 1 as Anna Lee"));
    SaveScreenshot(dialog, QStringLiteral("desktop-shortcut"));

    // Typed text gives way to the defaults when a box changes.
    dialog.Edit(CDlgShortcut::kIdName)->setText(QStringLiteral("Mine"));
    dialog.Check(CDlgShortcut::kIdUseIntercom)->click();
    // Clearing the box also disables the edit field that belongs to it.
    EXPECT_FALSE(dialog.Edit(CDlgShortcut::kIdIntercom)->isEnabled());
    EXPECT_EQ(dialog.Edit(CDlgShortcut::kIdName)->text(), QStringLiteral("Qorvix (Anna Lee)"));
    dialog.Check(CDlgShortcut::kIdUseUser)->click();
    // With neither part in use the brackets go as well, and the description is left empty.
    EXPECT_EQ(dialog.Edit(CDlgShortcut::kIdName)->text(), QStringLiteral("Qorvix"));
    EXPECT_TRUE(dialog.Edit(CDlgShortcut::kIdDescription)->text().isEmpty());

    // Both boxes clear: "Qorvix" on the desktop, started without options.
    dialog.accept();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.SavedPath(), desktop.File("Qorvix.desktop"));
    const std::string text = Read(desktop.File("Qorvix.desktop"));
    // The line breaks on both sides are part of the search, so any option behind the program path
    // would make it fail.
    EXPECT_NE(text.find("\nExec=\"/opt/meroedit/meroedit\"\n"), std::string::npos) << text;
    // The entry names the program's own picture, written below the data home.
    const std::string icon = dataHome.File("icons/hicolor/scalable/apps/meroedit.svg");
    EXPECT_NE(text.find("\nIcon=" + icon + "\n"), std::string::npos) << text;
    EXPECT_EQ(Read(icon), std::string(kAppPictureSvg));
    // Loads the written file through Qt and draws it, which a file with the right bytes but no
    // usable picture would not survive.
    EXPECT_FALSE(QIcon(QString::fromStdString(icon)).pixmap(48, 48).isNull()) << "a picture the desktop can draw";
    EXPECT_TRUE(prompt.asked.empty());
}

// The blocks share one desktop folder and one list of prompts, so each later block empties the
// list before it counts.
TEST_F(ShortcutDialog, RefusalsAndReplacing)
{
    {
        SCOPED_TRACE("a name with a forbidden character stays in the dialog");
        CDlgShortcut dialog;
        Open(dialog, "Studio", "Anna");
        dialog.Edit(CDlgShortcut::kIdName)->setText(QStringLiteral("a/b"));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(prompt.asked.size(), 1u);
        // rfind with position 0 can match only at the start, which makes this a test for the
        // beginning of the text.
        EXPECT_EQ(prompt.asked[0].text.rfind("The shorcut name cannot contain", 0), 0u);
        EXPECT_EQ(dialog.Edit(CDlgShortcut::kIdName)->text(), QStringLiteral("a/b")) << "input kept";
        dialog.Edit(CDlgShortcut::kIdName)->clear();
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << "an empty name: nothing happens";
        // The count is still 1 from the refusal of "a/b", so the empty name was turned down
        // without a message.
        EXPECT_EQ(prompt.asked.size(), 1u);
        dialog.reject();
    }
    {
        SCOPED_TRACE("a user name that cannot name a profile");
        prompt.asked.clear();
        CDlgShortcut dialog;
        Open(dialog, "Studio", "Anna");
        dialog.Edit(CDlgShortcut::kIdUser)->setText(QStringLiteral("..\\x"));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(prompt.asked.size(), 1u);
        dialog.reject();
    }
    {
        SCOPED_TRACE("an existing shortcut: No keeps the dialog, Yes replaces");
        prompt.asked.clear();
        const std::string path = desktop.File("Qorvix (Studio-Anna Lee).desktop");
        // Creates the file under the very name the dialog will build by default, so that accept()
        // meets an existing shortcut.
        std::ofstream(path) << "old";
        CDlgShortcut dialog;
        Open(dialog, "Studio", "Anna Lee");
        // The answer has to be queued before accept(), which asks the question while it runs.
        prompt.Answer(AnswerNo);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Read(path), "old");
        prompt.Answer(AnswerYes);
        dialog.accept();
        EXPECT_FALSE(dialog.isVisible());
        // Each accept() asked once: the No was not remembered for the second try.
        ASSERT_EQ(prompt.asked.size(), 2u);
        EXPECT_EQ(prompt.asked[0].text, "A shortcut with this name already exists.\nWould you like to replace it?");
        const std::string text = Read(path);
        // Each argument has its own quotes, so the blank in "Anna Lee" does not split the name
        // into two arguments.
        EXPECT_NE(text.find("Exec=\"/opt/meroedit/meroedit\" \"-i\" \"Studio\" \"-u\" \"Anna Lee\""),
                  std::string::npos)
            << text;
    }
    {
        SCOPED_TRACE("a missing desktop folder is made");
        prompt.asked.clear();
        // Neither new nor the Desktop folder in it exists yet, so both levels have to be made.
        // TearDown still restores the value saved in SetUp.
        setenv("XDG_DESKTOP_DIR", desktop.File("new/Desktop").c_str(), 1);
        CDlgShortcut dialog;
        Open(dialog, "Studio", "Anna");
        dialog.accept();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(prompt.asked.empty());
        EXPECT_EQ(dialog.SavedPath(), desktop.File("new/Desktop/Qorvix (Studio-Anna).desktop"));
    }
    {
        SCOPED_TRACE("a failed save is reported with its path and the dialog stays");
        prompt.asked.clear();
        // An ordinary file now stands where a folder would be needed, so plain/Desktop cannot be
        // made, whatever rights the test runs with.
        std::ofstream(desktop.File("plain")) << "x";
        setenv("XDG_DESKTOP_DIR", desktop.File("plain/Desktop").c_str(), 1);
        CDlgShortcut dialog;
        Open(dialog, "Studio", "Anna");
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text.rfind("The shortcut could not be created.", 0), 0u);
        EXPECT_NE(prompt.asked[0].text.find(desktop.File("plain")), std::string::npos) << prompt.asked[0].text;
        dialog.reject();
    }
}
