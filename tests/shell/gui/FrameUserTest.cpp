/*
 * Drives a real main frame through changing user and intercom, locking preferences, the user and
 * shortcut dialogs, the Authentication menu and a merge, then checks what the program's global
 * state says. The fixture installs its own profile registry, rights file, document and frame, and
 * puts the globals back afterwards. A frame command runs its dialogs before it returns, so each
 * test arms the answers first (WhenModal, ChooseInLists, ScriptedPrompt, ModalScript), then issues
 * the command, then checks. Rights follow the user name only once SetUserName and
 * ApplyRestrictions have run, which is why tests that set a user directly call both.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FrameFileScript.h"
#include "FrameIds.h"
#include "FrameMenu.h"
#include "ModalHelper.h"
#include "RestrictionsTestFiles.h"
#include "comm/MEROComm.h"
#include "devices/gui/DlgShortcut.h"
#include "devices/gui/DlgShowUsers.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "icom/LoginCredentials.h"
#include "prefs/MEROeditRestrictions.h"
#include "icom/Preferences.h"
#include "prefs/RestrictionsFile.h"
#include "prefs/gui/DlgEditUser.h"
#include "prefs/gui/DlgPrefPass.h"
#include "icom/Intercom.h"
#include "keypanel/gui/AssnEdit.h"
#include "keypanel/gui/KeyAssnGrid.h"
#include "platform/Profile.h"
#include "setup/SetupFileIO.h"
#include "setup/gui/DlgFileReadProgress.h"
#include "shell/gui/DlgRestrictedList.h"
#include "shell/gui/DlgSelectItem.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// ann may do everything; bob may not connect (the file declares Connect
// for ann only).
const std::string kDefaultRights = "[DEVICE \"Default\"]\n"
                            "[USER ann]\nMenus.All = Y\nMenu.Online = Y\nMenu.Online.Connect = Y\n"
                            "[USER bob]\nMenu.Authentication = Y\nMenu.Authentication.ChangeUser = Y\n";

// Answers the next selection dialogs in turn: picks each name (nullptr:
// Cancel); the next answer is armed once the previous dialog is answered.
void ChooseInLists(std::vector<const char*> names)
{
    // Ends the recursion: once the last name is used, no further dialog is waited for.
    if (names.empty())
        return;
    // The names are captured by value because the callback runs later, after this function has
    // returned. The pointers themselves must stay valid until then, as string literals do.
    WhenModal([names](QWidget* window) {
        auto* dialog = qobject_cast<CDlgSelectItem*>(window);
        ASSERT_NE(dialog, nullptr);
        const char* name = names.front();
        // Armed before this dialog is accepted or rejected, so a second list that opens straight
        // afterwards already finds its answer. With {"Other", "bob"} the first dialog picks Other
        // and leaves {"bob"} for the next one.
        ChooseInLists(std::vector<const char*>(names.begin() + 1, names.end()));
        if (!name) {
            dialog->reject();
            return;
        }
        // The match is exact and in column 1, and must be unique, so a missing or duplicate row
        // fails here instead of choosing the wrong entry.
        const auto found = dialog->List()->findItems(QString::fromUtf8(name), Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1);
        dialog->List()->setCurrentItem(found[0]);
        dialog->accept();
        ASSERT_FALSE(dialog->isVisible()) << "the choice of " << name << " did not end the list";
    });
}

} // namespace

// Fixture with two intercoms, Default and Other, that each know the users ann and bob. A test
// starts as ann on Default with her rights loaded, preferences locked and an empty document in the
// frame. Much of this lives in globals, so whatever the constructor replaces the destructor has to
// put back, or later tests in the same process would see it.
class FrameUser : public ::testing::Test {
protected:
    // The intercom is copied in the initializer list, before the body or a test can change it.
    FrameUser() : m_savedIcom(CIntercom::Current())
    {
        // The profile is redirected to the member registry before any current intercom or user is
        // chosen.
        SetProfileRegistry(&registry);
        for (const char* icom : {"Default", "Other"}) {
            for (const char* user : {"ann", "bob"})
                registry.CreateKey(std::string(kProfileRoot) + "\\" + UserKeyOf(icom, user));
            // No link at all: a change of intercom opens nothing.
            registry.SetString(std::string(kProfileRoot) + "\\" + IntercomKeyOf(icom) + "\\" + ConnKey::kSection,
                               ConnKey::kConnectionType, "NUL");
        }
        SetCurrentIntercom("Default");
        SetCurrentUser("ann");
        const std::string path = dir.File("Default.res");
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before Load reads it.
        std::ofstream(path, std::ios::binary) << WithCrc(kDefaultRights);
        CMEROeditRestrictions& rights = TheRestrictions();
        // The rights object keeps its own intercom and user names, apart from the current ones set
        // above; both sets have to agree.
        rights.SetIntercomName("Default");
        rights.SetUserName("ann");
        EXPECT_TRUE(rights.Load(path));
        m_previousRights = SetCurrentRights(&rights);
        // The lock state is global too, so it is closed explicitly and does not depend on the test
        // that ran before.
        PreferencesPassword().unlocked = false;
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame.SetDocument(&doc);
    }
    ~FrameUser() override
    {
        // The previous rights become current again before the rights loaded here are unloaded.
        SetCurrentRights(m_previousRights);
        TheRestrictions().Unload();
        PreferencesPassword().unlocked = false;
        SetCurrentIntercom("Default");
        SetCurrentUser("Default");
        CIntercom::Current() = m_savedIcom;
        // Comes last, so that the resets above still work on the fixture's registry. The
        // destructor body runs before the members are destroyed, so the registry is detached while
        // it still exists.
        SetProfileRegistry(nullptr);
    }

    Registry registry;
    TempDir dir;
    CIntercom m_savedIcom;
    UserRights* m_previousRights = nullptr;
    // Declared before the frame on purpose: members are destroyed in reverse order, so the frame
    // goes first and its document outlives it.
    CMEROeditDoc doc;
    CMainFrame frame;
};

// Runs Change User from a table, covering each way out: stopped at the question about losing
// changes, cancelled in the list, the same user chosen, and a real change. Only a real change may
// alter the user, and ONLINE falls back to FILE when the new user lacks the right to connect, as
// bob does.
TEST_F(FrameUser, ChangeUserQuestionsModesAndRights)
{
    struct Case {
        const char* name;
        int mode;
        bool modified;
        int answer;         // to the losing-changes question; 0: none asked
        const char* choice; // in the user list; nullptr: Cancel
        const char* question;
        const char* user;
        int modeAfter;
    };
    const Case cases[] = {
        {"FILE, unsaved changes kept", kAppModeFile, true, AnswerCancel, nullptr,
         "There are changes that have not been saved to file; they will be lost if you continue.", "ann", kAppModeFile},
        {"ONLINE, unsent changes kept", kAppModeOnline, true, AnswerCancel, nullptr,
         "There are changes that have not been sent to the intercom; they will be lost if you continue.", "ann",
         kAppModeOnline},
        {"cancelled choice", kAppModeOnline, false, 0, nullptr, nullptr, "ann", kAppModeOnline},
        {"same user again", kAppModeOnline, false, 0, "ann", nullptr, "ann", kAppModeOnline},
        {"ONLINE to a user who may not connect", kAppModeOnline, false, 0, "bob", nullptr, "bob", kAppModeFile},
        {"FILE, changes given up", kAppModeFile, true, AnswerOk, "bob",
         "There are changes that have not been saved to file; they will be lost if you continue.", "bob",
         kAppModeFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left bob in force, so each one goes back to ann. The current
        // name, the name in the rights and the applied rights are three separate things and are
        // reset together.
        SetCurrentUser("ann");
        TheRestrictions().SetUserName("ann");
        TheRestrictions().ApplyRestrictions();
        frame.Mode().appMode = c.mode;
        doc.SetModifiedFlag(c.modified);
        ScriptedPrompt prompt;
        if (c.answer)
            prompt.Answer(c.answer);
        // Cancelling the question ends the command before any list opens. An answer armed here
        // would then stay unused and could catch a dialog of a later case.
        if (c.answer != AnswerCancel)
            ChooseInLists({c.choice});
        frame.OnCommand(kCmdChangeUser);
        // For the cases without a question nothing at all may be asked, so an unexpected prompt
        // fails as well.
        if (c.question) {
            ASSERT_FALSE(prompt.asked.empty());
            EXPECT_EQ(prompt.asked[0].text, c.question);
        } else {
            EXPECT_TRUE(prompt.asked.empty());
        }
        EXPECT_EQ(CurrentUserName(), c.user);
        // The new user's own rights are in force, never the previous user's.
        EXPECT_EQ(TheRestrictions().GetUserName(), c.user);
        // This command is closed to bob and open to ann, so it shows that the rights themselves
        // changed and not just the stored name.
        EXPECT_EQ(IsCommandRestricted(32822), std::string(c.user) == "bob");
        EXPECT_EQ(frame.Mode().appMode, c.modeAfter);
        // Events still queued are handled while this case's prompt exists, not during the next
        // case.
        QApplication::processEvents();
    }
}

// After Change User the key assignment palette draws its cells with the
// new user's rights at once: the ports bob may not assign look restricted,
// ann may assign every port shown.
TEST_F(FrameUser, ThePaletteTakesTheNewUsersRightsAtOnce)
{
    const std::string path = dir.File("Assign.res");
    // ann may assign ports 1 to 128 and bob only 1 to 3, so the same cells must change their look
    // when the user changes: port 3 stays plain, port 4 becomes restricted.
    std::ofstream(path, std::ios::binary) << WithCrc("[DEVICE \"Default\"]\n[USER ann]\nMenus.All = Y\n"
                                                     "KP.Assign = 1-128\n[USER bob]\nMenus.All = Y\nKP.Assign = 1-3\n");
    ASSERT_TRUE(TheRestrictions().Load(path));
    TheRestrictions().ApplyRestrictions();
    frame.Mode().appMode = kAppModeFile;
    frame.resize(1000, 600);
    frame.show();
    frame.OnCommand(kCmdKeypanels);
    frame.OnCommand(kCmdPalette);
    CKeyAssnGrid* palette = frame.Palette();
    ASSERT_TRUE(palette && palette->isVisible());
    // Each cell shown: whether it looks restricted, and whether the user in
    // force may not assign what it holds.
    const auto looks = [&] {
        // The first of each pair is what the cell shows, the second what the current rights say
        // about its assignment; the two must agree for either user.
        std::vector<std::pair<bool, bool>> cells;
        for (int i = 0; i < palette->Columns() * palette->Rows(); ++i) {
            const CAssnDummyEdit* cell = palette->Cell(i);
            // Cells whose assignment has number 0 are left out, so the result can be shorter than
            // the grid and its indexes are not cell positions.
            if (cell->Assignment().number != 0)
                cells.emplace_back(cell->HasRestrictedLook(),
                                   CurrentRights().IsAssignmentRestricted(cell->Assignment(), false));
        }
        return cells;
    };
    std::vector<std::pair<bool, bool>> cells = looks();
    // Without this check the loop below would pass on an empty palette.
    ASSERT_FALSE(cells.empty());
    for (const auto& [look, restricted] : cells)
        ASSERT_FALSE(look || restricted) << "ann may assign every port";

    ChooseInLists({"bob"});
    frame.OnCommand(kCmdChangeUser);
    ASSERT_EQ(CurrentUserName(), "bob");
    // The palette has to be the same widget, still open: the new look must come from updating it,
    // not from opening a new one.
    ASSERT_EQ(frame.Palette(), palette);
    ASSERT_TRUE(palette->isVisible());
    // Read again without running the event loop first, since the cells must be right as soon as
    // the command returns.
    cells = looks();
    ASSERT_TRUE(std::any_of(cells.begin(), cells.end(), [](const auto& c) { return c.second; }))
        << "bob may not assign some of the ports shown";
    // Both kinds must occur. If the cells were all restricted or all free, comparing look with
    // rights would not show that the look is decided cell by cell.
    ASSERT_TRUE(std::any_of(cells.begin(), cells.end(), [](const auto& c) { return !c.second; }));
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i].first, cells[i].second) << "cell " << i;
}

// Change Intercom asks for the intercom and then for the user, and must change nothing unless both
// are answered. The cases run in sequence without a reset: the first two leave Default in force,
// and the last one moves to Other and bob, which the checks after the loop rely on.
TEST_F(FrameUser, ChangeIntercomTakesTheNewProfileOrLeavesEverything)
{
    struct Case {
        const char* name;
        const char* intercom;
        const char* user; // nullptr: the user choice is cancelled
        const char* intercomAfter;
    };
    const Case cases[] = {
        {"cancelled at the user", "Other", nullptr, "Default"},
        {"the same intercom", "Default", nullptr, "Default"},
        {"another intercom", "Other", "bob", "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        frame.Mode().appMode = kAppModeFile;
        doc.SetModifiedFlag(0);
        // A different intercom brings a second list for its user, the current one does not, so
        // only as many answers are armed as dialogs will open. In the second case the null user
        // therefore stands for no question, not for a cancel.
        if (std::string(c.intercom) != CurrentIntercomName())
            ChooseInLists({c.intercom, c.user});
        else
            ChooseInLists({c.intercom});
        frame.OnCommand(kCmdChangeIntercom);
        EXPECT_EQ(CurrentIntercomName(), c.intercomAfter);
        EXPECT_EQ(frame.Mode().appMode, kAppModeFile);
        QApplication::processEvents();
    }
    EXPECT_EQ(CurrentUserName(), "bob");
    // indexOf gives -1 when the text is absent, so the title must name the new intercom somewhere.
    EXPECT_NE(frame.windowTitle().indexOf(QStringLiteral("Other")), -1);
}

// One running story rather than separate cases: each starts with the lock and the password the
// previous one left behind. The order therefore matters. A changed password, for instance, must
// first open the lock, then be closed again, before the old one can be shown to fail and the new
// one to work.
TEST_F(FrameUser, PreferencesLockToggle)
{
    struct Case {
        const char* name;
        const char* typed; // nullptr: Cancel
        const char* newPassword;
        bool unlocked;
    };
    const Case cases[] = {
        {"wrong password", "nope", nullptr, false},
        {"cancel", nullptr, nullptr, false},
        {"letter case ignored", "plUNOR", nullptr, true},
        {"closing asks nothing", "", nullptr, false},
        {"new password", "PLunor", "Fresh1", true},
        {"closing again", "", nullptr, false},
        {"old one no longer opens", "PLunor", nullptr, false},
        {"the new one does", "fresh1", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        // Read before the toggle, because it decides whether a dialog will come: a closed lock
        // asks for the password, an open one simply closes. That is why the typed text of the
        // closing cases is never used.
        const bool opening = !frame.IsPreferencesUnlocked();
        if (opening)
            WhenModal([c](QWidget* window) {
                auto* dialog = qobject_cast<CDlgPrefPass*>(window);
                ASSERT_NE(dialog, nullptr);
                if (!c.typed) {
                    dialog->reject();
                    return;
                }
                dialog->PasswordEdit()->setText(QString::fromUtf8(c.typed));
                // A new password needs the change box ticked as well as the text, and it goes in
                // along with the current password in the same dialog.
                if (c.newPassword) {
                    dialog->ChangeBox()->setChecked(true);
                    dialog->NewPasswordEdit()->setText(QString::fromUtf8(c.newPassword));
                }
                dialog->accept();
            });
        frame.OnTogglePreferencesLock();
        EXPECT_EQ(frame.IsPreferencesUnlocked(), c.unlocked);
        EXPECT_TRUE(prompt.asked.empty()) << "a wrong password is refused silently";
    }
    // The command of its key closes the open lock again.
    ASSERT_EQ(frame.AcceleratorCommandOf(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+U"))), 33040);
    frame.OnCommand(33040);
    EXPECT_FALSE(frame.IsPreferencesUnlocked());
}

// Opens the two dialogs only to see that they are the right ones and that the shortcut dialog
// starts from the current intercom and user.
TEST_F(FrameUser, ConnectedUsersAndShortcutDialogs)
{
    frame.Mode().appMode = kAppModeFile; // the request is answered at once
    bool shown = false;
    WhenModal([&shown](QWidget* window) {
        // The result is only noted here and checked after the command. The dialog is rejected even
        // when it is the wrong kind, so the command can return and the test can report it.
        shown = qobject_cast<CDlgShowUsers*>(window) != nullptr;
        qobject_cast<QDialog*>(window)->reject();
    });
    frame.OnShowConnectedUsers();
    EXPECT_TRUE(shown);

    std::string intercom, user;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgShortcut*>(window);
        ASSERT_NE(dialog, nullptr);
        // Copied out while the dialog is open, as the pointer is only used inside the callback.
        intercom = dialog->m_strIntercom;
        user = dialog->m_strUser;
        dialog->reject();
    });
    frame.OnCreateShortcut();
    EXPECT_EQ(intercom, "Default");
    EXPECT_EQ(user, "ann");
}

// An intercom without authentication of its own (no capability 86) still
// has the Authentication menu the program's messages send the operator to:
// Change Intercom, Change User and Create Shortcut, each reached by Alt with
// the menu's letter and then the item's; File holds none of them.
TEST_F(FrameUser, AuthenticationMenuHoldsTheIntercomAndUserCommands)
{
    constexpr int kCmdCreateShortcut = 33032;
    // Changes the global intercom; the copy saved by the fixture undoes it.
    CIntercom::Current().SetCapability(86, false);
    frame.Mode().appMode = kAppModeFile;
    // Rebuilt after the capability and mode are set, so the menu is made for them.
    frame.RebuildMenu();
    frame.show();
    frame.activateWindow();
    // The items are chosen by key letters, and keys go to the active window, so the test waits for
    // the frame to become it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QAction* fileTitle = nullptr;
    QAction* authTitle = nullptr;
    for (QAction* title : frame.menuBar()->actions()) {
        if (title->text() == QStringLiteral("&File"))
            fileTitle = title;
        if (title->text() == QStringLiteral("Au&thentication"))
            authTitle = title;
    }
    ASSERT_NE(fileTitle, nullptr);
    ASSERT_NE(authTitle, nullptr);
    std::vector<int> held;
    // Each action carries its command number as data. Separators are skipped, and the comparison
    // below also fixes the order of the items.
    for (const QAction* item : authTitle->menu()->actions())
        if (!item->isSeparator())
            held.push_back(item->data().toInt());
    EXPECT_EQ(held, (std::vector<int>{kCmdChangeIntercom, kCmdChangeUser, kCmdCreateShortcut}));
    for (int command : held)
        EXPECT_EQ(MenuAction(fileTitle->menu()->actions(), command), nullptr) << command;

    struct Case {
        int command;
        const char* window; // the title of the window the command opens
    };
    const Case cases[] = {
        {kCmdChangeIntercom, "Select Intercom"},
        {kCmdChangeUser, "Select User"},
        {kCmdCreateShortcut, "Create Desktop Shortcut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QString opened;
        // A new watch for each case records the title and then cancels, so the command runs to its
        // dialog but intercom and user must stay as they were.
        ModalWatchScope watch(WhenModal([&opened](QWidget* window) {
            opened = window->windowTitle();
            qobject_cast<QDialog*>(window)->reject();
        }));
        ChooseByLetters(frame, authTitle->text(), c.command);
        EXPECT_EQ(opened.toStdString(), c.window);
        EXPECT_EQ(CurrentIntercomName(), "Default");
        EXPECT_EQ(CurrentUserName(), "ann");
    }
}

// A full setup file merged by a user who may change ports 5 to 8 and GPI
// outputs 1 to 4 only: "Restricted Items in File..." lists the ports, the
// keypanels and the GPI outputs the merge did not load, by their ranges.
// So it does for a setup built for that user, and at once after Change User
// from a user who may change them all, with nothing pending (the setup built
// for the previous user, no File > New between).
TEST_F(FrameUser, AMergeListsTheItemsTheUsersRightsLeftOut)
{
    const std::string rightsFile = dir.File("merge.res");
    std::ofstream(rightsFile, std::ios::binary)
        << WithCrc("[DEVICE \"Default\"]\n"
                   "[USER ann]\nMenus.All = Y\nKP.Edit = *\nRY.Edit = *\n"
                   "[USER cat]\nMenus.All = Y\nKP.Edit = 5-8\nRY.Edit = 1-4\n");
    // Loaded while the rights still carry ann's name, so the full file below is written under the
    // user who may edit everything.
    CMEROeditRestrictions& rights = TheRestrictions();
    ASSERT_TRUE(rights.Load(rightsFile));
    // Neither user is asked about duplicate alphas after the merge.
    for (const char* user : {"ann", "cat"}) {
        // The setting goes into both users' profiles and, below, into the current preferences, so
        // it holds whether or not the pass changes user.
        const std::string key = std::string(kProfileRoot) + "\\" + UserKeyOf("Default", user);
        registry.CreateKey(key);
        registry.SetString(key + "\\alphas", "AutoCheckDuplicateAlphas", "N");
    }
    const AppPreferences preferences = CurrentPreferences();
    // A guard rather than a plain assignment at the end, because a failing ASSERT leaves the test
    // early and the preferences are global.
    const auto preferencesBack = qScopeGuard([&] { CurrentPreferences() = preferences; });
    CurrentPreferences().alphas.AutoCheckDuplicateAlphas = false;
    CIntercom& icom = CIntercom::Current();
    icom.SetPortCount(20);
    icom.SetGPIOutputCount(12);
    const std::string merged = dir.File("full.mro");
    // Created again now that the port and output counts are set, so the data is made for 20 ports
    // and 12 outputs.
    ASSERT_EQ(doc.CreateDocumentData(0), 1);
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    ASSERT_EQ(WriteSetupFileWithProgress(merged, 0, doc, 0), kSetupFileDone);

    const auto previousList = CDlgFileReadProgress::SetRestrictedListDialog(&CDlgRestrictedList::ShowForCurrentDocument);
    CMEROeditDoc* const previousDocument = CDlgRestrictedList::SetDocument(&doc);
    // These hooks are static and one points at this fixture's document, so they must be restored
    // on every way out before the document is destroyed.
    const auto listBack = qScopeGuard([&] {
        CDlgFileReadProgress::SetRestrictedListDialog(previousList);
        CDlgRestrictedList::SetDocument(previousDocument);
    });
    frame.Mode().appMode = kAppModeFile;
    frame.RebuildMenu();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    // What remains of the file after the user's ranges: ports 1 to 20 without 5 to 8 give 1-4 and
    // 9-20, and outputs 1 to 12 without 1 to 4 give 5-12. The keypanels follow the ports.
    const std::vector<std::string> refused = {"Keypanel|1-4, 9-20", "Port|1-4, 9-20", "GPI Output|5-12"};
    for (const bool changeUser : {false, true}) {
        SCOPED_TRACE(changeUser ? "after Change User from a user who may change them all" : "the setup built for the user");
        ScriptedPrompt prompt;
        // The first pass starts as cat outright; the second starts as ann, whose setup is built in
        // full, and only then changes to cat.
        SetCurrentUser(changeUser ? "ann" : "cat");
        rights.SetUserName(CurrentUserName());
        // Applied before the document data is created, so the setup is built under the rights of
        // the starting user.
        rights.ApplyRestrictions();
        ASSERT_EQ(doc.CreateDocumentData(0), 1);
        // Cleared so that Change User has no changes to ask about; the check after it would
        // otherwise fail.
        doc.SetModifiedFlag(0);
        if (changeUser) {
            ChooseInLists({"cat"});
            ChooseByLetters(frame, QStringLiteral("Au&thentication"), kCmdChangeUser);
            ASSERT_EQ(CurrentUserName(), "cat");
            ASSERT_TRUE(prompt.asked.empty()) << "asked about losing changes: " << prompt.asked.front().text;
        }

        std::vector<std::string> listed;
        ModalScript script;
        // Picks the merge file first, then looks at the windows that follow. Returning false says
        // that a window was not the list, true that the step is complete.
        script.Pick(merged).Then([&listed](QWidget* window) {
            auto* list = qobject_cast<CDlgRestrictedList*>(window);
            if (!list)
                return false;
            const CZunListCtrl& rows = *list->List();
            // Each row becomes its first two columns joined by a bar, as in "GPI Output|5-12", the
            // form used in the expected list.
            for (int r = 0; r < rows.GetRowCount(); ++r)
                listed.push_back(rows.GetCellText(r, 0) + "|" + rows.GetCellText(r, 1));
            list->accept();
            return true;
        });
        ChooseByLetters(frame, QStringLiteral("&File"), kCmdMerge);
        EXPECT_TRUE(script.Done()) << "no \"Restricted Items in File...\"";
        // Only the presence of the expected rows is required; further rows do not fail the test.
        for (const std::string& row : refused)
            EXPECT_NE(std::find(listed.begin(), listed.end(), row), listed.end()) << row;
        // The text after the check is evaluated only when it fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
    }
}
