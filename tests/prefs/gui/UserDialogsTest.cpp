/*
 * Drives the user dialogs with simulated keys and clicks and checks what they show, accept and
 * give back. A record goes in through LoadUser or LoadCurrentUser, the dialog is operated, and the
 * result is read into another record by StoreUser or written to the shared login by
 * StoreCurrentUser. Names are checked against a small table built by the helpers, and a refusal
 * opens a modal box that a watcher closes. The message prompt and the current login are
 * program-wide, so tests that change them put the old values back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <vector>

#include "ScopedRestore.h"
#include "Screenshot.h"
#include "../../shell/gui/ModalHelper.h"
#include "prefs/AuthTable.h"
#include "icom/LoginCredentials.h"
#include "prefs/UserEditRules.h"
#include "prefs/gui/DlgEditUser.h"
#include "prefs/gui/DlgPrefPass.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/MessageBoxPrompt.h"

namespace {

CLoginCredentials User(const std::string& name, const std::string& password, bool admin = false)
{
    CLoginCredentials user;
    user.SetUserName(name);
    user.SetPassword(password);
    user.administrator = admin;
    return user;
}

// Tests address the users by index: in {"Ann", "Bob"} Ann is 0 and Bob is 1. Passwords are derived
// from the names, such as "pw-Ann".
CAuthTable TableOf(std::initializer_list<const char*> names)
{
    CAuthTable table;
    for (const char* n : names)
        table.AddUser(User(n, std::string("pw-") + n), false);
    return table;
}

// Types into a field as the user does (textEdited fires).
void TypeInto(QLineEdit* edit, const QString& text)
{
    // The backspace empties the field even when text is empty, where keyClicks alone would send no
    // key and leave the old content. setText would not do instead, as Qt emits textEdited only for
    // edits by the user.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

TEST(UserDialogs, TitlesAndBoxesByMode)
{
    struct Case {
        int mode;
        const char* title;
        bool flagBoxes;
        bool remember;
        bool nameReadOnly;
    };
    const Case cases[] = {
        {0, "Add User", true, false, false},
        {1, "Edit User", true, false, false},
        {2, "Edit Password", false, true, true},
        {3, "Login", false, true, true},
    };
    const CAuthTable table = TableOf({"Ann"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Only add and edit get a table; the index is 0 (Ann) for edit and -1 in the other modes.
        const bool usesTable = c.mode < 2;
        CDlgEditUser dialog(c.mode, usesTable ? &table : nullptr, c.mode == 1 ? 0 : -1);
        dialog.LoadUser(c.mode == 0 ? CLoginCredentials() : User("Ann", "secret", true));
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog.AdministratorBox()->isVisible(), c.flagBoxes);
        EXPECT_EQ(dialog.RestrictionsBox()->isVisible(), c.flagBoxes);
        EXPECT_EQ(dialog.AdministratorBox()->isEnabled(), c.flagBoxes);
        EXPECT_EQ(dialog.RememberBox()->isVisible(), c.remember);
        EXPECT_EQ(dialog.RememberBox()->isEnabled(), c.remember);
        EXPECT_EQ(dialog.NameEdit()->isReadOnly(), c.nameReadOnly);
        // Where the name is given, the password is typed at once.
        if (c.nameReadOnly) {
            EXPECT_EQ(dialog.focusWidget(), dialog.PasswordEdit());
        }
        EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
        // An empty name (add) cannot be confirmed.
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.mode != 0);
        SaveScreenshot(dialog, QStringLiteral("edit-user-mode-%1").arg(c.mode));
        dialog.reject();
    }
}

TEST(UserDialogs, UnknownModeEndsWithCancel)
{
    CDlgEditUser dialog(7, nullptr, -1);
    // Nothing is set up to answer a modal dialog here, so DoModal must come back by itself; a
    // dialog that opened would wait without end.
    EXPECT_EQ(dialog.DoModal(), 2); // IDCANCEL
}

TEST(UserDialogs, NameChecksOfAddAndEdit)
{
    struct Case {
        const char* name;
        int mode;
        int index;
        const char* typed;
        bool accepted;
        const char* stored;
    };
    // Letter case does not count and a row never clashes with itself: "BOB" at index 1 meets only
    // Bob's own row, "ann" at index 1 meets row 0, and "bOb" with index -1 meets row 1.
    const Case cases[] = {
        {"rename of own name in letter case only", 1, 1, "BOB", true, "BOB"},
        {"rename to another user's name", 1, 1, "ann", false, ""},
        {"add differing only in case", 0, -1, "bOb", false, ""},
        {"add of a new name, trailing blanks dropped", 0, -1, "Carl  \t", true, "Carl"},
    };
    const CAuthTable table = TableOf({"Ann", "Bob"});
    // The program's own message box, as the running program shows it.
    MessageBoxPrompt boxes;
    UserPrompt* const previous = SetCurrentPrompt(&boxes);
    // The guard is declared after boxes and so runs before boxes is destroyed, which keeps the
    // current prompt from pointing at a dead object. It also runs when an ASSERT leaves the test
    // early.
    const AtScopeEnd promptBack([previous] { SetCurrentPrompt(previous); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Shown {
            QString text, caption;
            MsgBox::Icon icon = MsgBox::Icon::None;
        };
        std::vector<Shown> shown;
        // The watcher must be in place before the click on OK, because a refused name opens the
        // box inside that click, and the click returns only once the box is closed. shown is
        // declared first since the lambda holds a reference to it.
        const ModalWatchScope answer(WhenModal([&shown](QWidget* window) {
            auto* box = qobject_cast<CMessageBoxEx*>(window);
            ASSERT_NE(box, nullptr);
            shown.push_back({box->TextLabel()->text(), box->windowTitle(), box->Plan().icon});
            SaveScreenshot(*box, QStringLiteral("user-name-exists"));
            box->Button(MsgBox::kIdOk)->click();
        }));
        CDlgEditUser dialog(c.mode, &table, c.index);
        dialog.LoadUser(c.mode == 1 ? table.GetUser(c.index) : CLoginCredentials());
        dialog.show();
        QApplication::processEvents();
        TypeInto(dialog.NameEdit(), QString::fromUtf8(c.typed));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(shown.empty());
            CLoginCredentials record;
            dialog.StoreUser(record);
            EXPECT_EQ(record.GetUserName(), c.stored);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, QStringLiteral("This user name already exists!"));
            // Captioned as every box of the program is.
            EXPECT_EQ(shown[0].caption, QStringLiteral("Qorvix"));
            EXPECT_EQ(shown[0].icon, MsgBox::Icon::Warning);
            dialog.reject();
        }
    }
}

TEST(UserDialogs, BlankNameKeepsOkDisabled)
{
    CDlgEditUser dialog(0, nullptr, -1);
    dialog.show();
    QApplication::processEvents();
    TypeInto(dialog.NameEdit(), QStringLiteral("   "));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    TypeInto(dialog.NameEdit(), QStringLiteral(" x "));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.OkButton()->isDefault());
}

TEST(UserDialogs, PasswordFieldByModeAndEditing)
{
    // type tells an untouched field from one that was emptied: in edit mode both end with no text,
    // yet the first must keep "secret" and the second must store "". The dialog therefore has to
    // go by whether the field was edited, not by its text.
    struct Case {
        const char* name;
        int mode;
        bool type;
        const char* typed;
        const char* shown; // what the field shows when it opens
        std::string stored;
    };
    // The string must outlive cases, which keeps only the pointer from c_str. Of its 30
    // characters, 6 are dropped.
    const std::string longPassword(30, 'p');
    const Case cases[] = {
        {"edit, untouched: the stored password stays", 1, false, "", "", "secret"},
        {"edit, cleared: the empty password", 1, true, "x\b", "", ""},
        {"edit, typed", 1, true, "n3w", "", "n3w"},
        {"password mode, untouched", 2, false, "", "", "secret"},
        {"login shows the remembered password", 3, false, "", "secret", "secret"},
        {"longer than 24 is cut", 1, true, longPassword.c_str(), "", std::string(24, 'p')},
    };
    const CAuthTable table = TableOf({"Ann"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgEditUser dialog(c.mode, c.mode == 1 ? &table : nullptr, 0);
        dialog.LoadUser(User("Ann", "secret"));
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.PasswordEdit()->text(), QString::fromUtf8(c.shown));
        if (c.type) {
            // A trailing backspace is the key: typed, then emptied again.
            QString typed = QString::fromUtf8(c.typed);
            // For "x\b" the marker is cut off, "x" is typed and one backspace key removes it, so
            // the field has been edited and is empty.
            const bool erase = typed.endsWith(QLatin1Char('\b'));
            if (erase)
                typed.chop(1);
            TypeInto(dialog.PasswordEdit(), typed);
            if (erase)
                QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Backspace);
        }
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        ASSERT_FALSE(dialog.isVisible());
        // The target starts with another password, so "secret" in the result can only have come
        // from the dialog.
        CLoginCredentials record = User("Ann", "other");
        dialog.StoreUser(record);
        EXPECT_EQ(record.GetPassword(), c.stored);
    }
}

TEST(UserDialogs, StoringTwiceGivesNewFillerSamePassword)
{
    CDlgEditUser dialog(1, nullptr, 0);
    dialog.LoadUser(User("Ann", "pw"));
    CLoginCredentials a, b;
    dialog.StoreUser(a);
    dialog.StoreUser(b);
    // The raw fields must differ while the decoded passwords agree, so comparing stored fields
    // byte by byte does not tell whether two passwords match.
    const auto fa = a.PasswordField(), fb = b.PasswordField();
    EXPECT_FALSE(std::equal(fa.begin(), fa.end(), fb.begin()));
    EXPECT_EQ(a.GetPassword(), "pw");
    EXPECT_EQ(b.GetPassword(), "pw");
}

TEST(UserDialogs, LoginRecordAndRememberFlag)
{
    // CurrentLogin hands out a reference to shared state; this copy is taken before the test
    // overwrites it and assigned back at the end.
    LoginState saved = CurrentLogin();
    CurrentLogin().record = User("Op", "remembered");
    CurrentLogin().rememberPassword = true;
    CDlgEditUser dialog(3, nullptr, -1);
    dialog.LoadCurrentUser();
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.RememberBox()->isChecked());
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Op"));
    dialog.RememberBox()->setChecked(false);
    TypeInto(dialog.PasswordEdit(), QStringLiteral("typed"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    dialog.StoreCurrentUser();
    EXPECT_FALSE(CurrentLogin().rememberPassword);
    EXPECT_EQ(CurrentLogin().record.GetPassword(), "typed");
    CurrentLogin() = saved;
}

TEST(UserDialogs, PreferencesPasswordDialog)
{
    CDlgPrefPass dialog;
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.NewPasswordEdit()->isEnabled());
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.NewPasswordEdit()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("plunor"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // The box has to be ticked before typing, because a disabled field takes no keys.
    dialog.ChangeBox()->setChecked(true);
    EXPECT_TRUE(dialog.NewPasswordEdit()->isEnabled());
    QTest::keyClicks(dialog.NewPasswordEdit(), QStringLiteral("fresh"));
    SaveScreenshot(dialog, QStringLiteral("preferences-password"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.password, "plunor");
    EXPECT_TRUE(dialog.change);
    EXPECT_EQ(dialog.newPassword, "fresh");
}

TEST(UserEditRules, NameChecksAndPasswordMatch)
{
    const CAuthTable table = TableOf({"Ann", "Bob"});
    struct Case {
        const char* name;
        UserEditMode mode;
        int index;
        bool taken;
    };
    // In edit mode the index exempts one row: "bob" is free at index 1, his own row, and taken at
    // index 0. Login mode does not report "ann" as taken, even though Ann is in the table.
    const Case cases[] = {
        {"bob", UserEditMode::Edit, 1, false}, {"bob", UserEditMode::Edit, 0, true},
        {"BOB", UserEditMode::Add, -1, true},  {"Carl", UserEditMode::Add, -1, false},
        {"ann", UserEditMode::Login, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUserNameTaken(table, c.name, c.mode, c.index), c.taken);
    }
    EXPECT_EQ(TrimTrailingWhiteSpace("a b \t\r\n"), "a b");
    // Letter case is ignored but the whole text must match: "PLuno" lacks the last letter, and an
    // empty entry fails as well.
    EXPECT_TRUE(PreferencesPasswordMatches("plUNOR", "PLunor"));
    EXPECT_FALSE(PreferencesPasswordMatches("PLuno", "PLunor"));
    EXPECT_FALSE(PreferencesPasswordMatches("", "PLunor"));
}
