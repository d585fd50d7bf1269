/*
 * Drives the dialogs for adding an intercom, adding a user and picking one from a list, with typed
 * keys and clicked buttons. The add dialogs hand back what was typed or chosen; CDlgSelectItem
 * runs them and puts the outcome in the settings. To test that part alone, its runners are swapped
 * for lambdas that fill in the names at once. The profile registry, the current intercom and the
 * runners are set through global calls, so the tests that change them put them back at their end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QTest>

#include "ScopedRestore.h"
#include "FakeSearchController.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "platform/Registry.h"
#include "prefs/gui/DlgAddIcom.h"
#include "prefs/gui/DlgAddUser.h"
#include "platform/Profile.h"
#include "prefs/ProfileListEdit.h"
#include "shell/gui/DlgSelectItem.h"

namespace {

// A controller named name at 127.0.0.1 with its partner at 127.0.0.2.
SearchAnswer Controller(const std::string& name, bool active)
{
    // The address is one number with the first part in the top byte: 0x7F000002 is 127.0.0.2.
    SearchAnswer answer = MakeSearchAnswer(name, 2, active, 0x7F000002);
    answer.total = 4;
    answer.available = 2;
    return answer;
}

template <class Done>
bool PumpUntil(Done done)
{
    // qWait runs the event loop, which a plain sleep would not, so network answers are handled
    // while waiting. 500 rounds of 10 ms give up after about five seconds; a condition that
    // already holds costs no wait.
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    // Asked once more, so a condition that came true during the last wait still counts.
    return done();
}

TEST(DlgAddIcom, NameIsShortAndUpperCase)
{
    CDlgAddIcom dialog;
    FakeSearchController controller;
    // Set before show(), as the query is expected once the dialog is up; loopback ports keep it
    // off the real network.
    dialog.SetSearchEndpoints(LoopbackSearchEndpoints(FreeLoopbackPort(), controller.port));
    dialog.show();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    struct Case {
        const char* typed;
        const char* shown;
        std::string name;
        bool ok;
    };
    // The field takes four characters and makes them upper case, so the 9 of st1x9 is lost. Blanks
    // use up places but are trimmed from the name: two blanks give an empty name and no OK, and "
    // ab " fills the field yet yields AB.
    const Case cases[] = {
        {"s", "S", "S", true},
        {"st1x9", "ST1X", "ST1X", true},
        {"  ", "  ", "", false},
        {" ab ", " AB ", "AB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.NameEdit()->clear();
        QTest::keyClicks(dialog.NameEdit(), c.typed);
        EXPECT_EQ(dialog.NameEdit()->text(), c.shown);
        EXPECT_EQ(dialog.GetIntercomName(), c.name);
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok);
        EXPECT_EQ(dialog.TakeButton()->isEnabled(), c.ok);
    }
}

TEST(DlgAddIcom, DiscoveryOnLoopbackAndTake)
{
    FakeSearchController controller;
    // Kept in a variable, because the dialog must listen on the same port the answers are sent to.
    const uint16_t replyPort = FreeLoopbackPort();
    CDlgAddIcom dialog;
    dialog.SetSearchEndpoints(LoopbackSearchEndpoints(replyPort, controller.port));
    dialog.show();
    ASSERT_TRUE(controller.QueryArrived());
    ASSERT_TRUE(dialog.TakeButton()->isVisible());
    QTest::keyClicks(dialog.NameEdit(), "st1");

    // A standby controller of that name is not taken.
    controller.Answer(replyPort, Controller("st1", false));
    ASSERT_TRUE(PumpUntil([&] { return dialog.Discovered().size() == 1; }));
    dialog.TakeButton()->click();
    EXPECT_EQ(dialog.MainEdit()->text(), "");

    // The later answer from the same address replaces the earlier one.
    controller.Answer(replyPort, Controller("ST1", true));
    // A replacement leaves the size at 1, so the wait looks at the active flag instead. The entry
    // awaited above makes begin() valid.
    ASSERT_TRUE(PumpUntil([&] { return dialog.Discovered().begin()->second.m_bActive; }));
    EXPECT_EQ(dialog.Discovered().size(), 1u);

    // Another typed name takes nothing.
    dialog.NameEdit()->clear();
    QTest::keyClicks(dialog.NameEdit(), "ST2");
    dialog.TakeButton()->click();
    EXPECT_EQ(dialog.MainEdit()->text(), "");

    dialog.NameEdit()->clear();
    QTest::keyClicks(dialog.NameEdit(), "St1");
    dialog.TakeButton()->click();
    EXPECT_EQ(dialog.MainEdit()->text(), "127.0.0.1");
    EXPECT_EQ(dialog.PartnerEdit()->text(), "127.0.0.2");
    SaveScreenshot(dialog, "add_intercom");

    // Typing the main address clears the partner.
    QTest::keyClick(dialog.MainEdit(), Qt::Key_Backspace);
    QTest::keyClicks(dialog.MainEdit(), "5");
    EXPECT_EQ(dialog.MainEdit()->text(), "127.0.0.5");
    EXPECT_EQ(dialog.PartnerEdit()->text(), "0.0.0.0");
    EXPECT_TRUE(dialog.PartnerEdit()->isReadOnly());
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.GetIntercomName(), "ST1");
    EXPECT_EQ(dialog.GetMainAddress(), "127.0.0.5");
    EXPECT_EQ(dialog.GetPartnerAddress(), "0.0.0.0");
}

TEST(DlgAddIcom, NoListeningSocketHidesTake)
{
    FakeSearchController controller;
    FakeSearchController portInUse; // the reply port is taken
    CDlgAddIcom dialog;
    dialog.SetSearchEndpoints(LoopbackSearchEndpoints(portInUse.port, controller.port));
    dialog.show();
    EXPECT_FALSE(dialog.TakeButton()->isVisible());
    QTest::keyClicks(dialog.NameEdit(), "X");
    // A valid name is typed first, so the button is off for want of a socket and not for want of a
    // name.
    EXPECT_FALSE(dialog.TakeButton()->isEnabled());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // The query goes out all the same.
    EXPECT_TRUE(controller.QueryArrived());
}

// Intercom profiles STU1 (users alice, bob) and STU2 (no users) in a
// settings file of their own.
class ProfileListTest : public ::testing::Test {
protected:
    // reg takes its path from dir, which works because dir is declared before it: members are
    // initialised in that order and destroyed in reverse.
    ProfileListTest() : reg(dir.File("settings.reg"))
    {
        SetProfileRegistry(&reg);
        SetCurrentIntercom("STU1");
        SetCurrentUser("alice");
        reg.SetString(Key("Intercoms\\STU1\\qorvix"), "NetAddress", "10.0.0.1");
        // alice carries one value that a copy must take over and, in the next line, one that it
        // must leave behind. bob is a bare key with nothing to copy.
        reg.SetInt(Key("Intercoms\\STU1\\Users\\alice\\alphas"), "PreferredAlphaSize", 8);
        reg.SetString(Key("Intercoms\\STU1\\Users\\alice\\authentication"), "AuthenticationKey", "x");
        reg.CreateKey(Key("Intercoms\\STU1\\Users\\bob"));
        reg.CreateKey(Key("Intercoms\\STU2"));
    }
    ~ProfileListTest() override
    {
        // The destructor body runs before the members go, so the registry pointer is cleared while
        // reg still exists. The runners must go too, since one test's lambda refers to a local
        // variable that has ended by now.
        CDlgSelectItem::SetAddRunnersForTest({}, {});
        SetCurrentIntercom(kDefaultProfileName);
        SetCurrentUser(kDefaultProfileName);
        SetProfileRegistry(nullptr);
    }
    static std::string Key(const std::string& section) { return std::string(kProfileRoot) + "\\" + section; }

    CDlgSelectItem::Options Intercoms(std::vector<std::string> names)
    {
        CDlgSelectItem::Options o;
        o.mode = CDlgSelectItem::Intercoms;
        o.section = "Intercoms";
        o.names = std::move(names);
        return o;
    }

    TempDir dir;
    Registry reg;
    ScriptedPrompt prompt;
};

TEST_F(ProfileListTest, AddUserChoosesTheSource)
{
    struct Case {
        const char* name;
        std::string intercom, user;
        std::string chosenIntercom, chosenUser;
        int users;
    };
    const Case cases[] = {
        {"by any case", "stu1", "BOB", "STU1", "bob", 3},
        {"unknown user", "STU1", "carol", "STU1", "<none>", 3},
        {"no such profile", "NOPE", "alice", "<none>", "<none>", 1},
        {"profile without users", "STU2", "alice", "STU2", "<none>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgAddUser dialog(c.intercom, c.user);
        dialog.show();
        EXPECT_EQ(dialog.GetSourceIntercom(), c.chosenIntercom);
        EXPECT_EQ(dialog.GetSourceUser(), c.chosenUser);
        EXPECT_EQ(dialog.UserCombo()->count(), c.users);
        EXPECT_EQ(dialog.IntercomCombo()->itemText(0), "<none>");
    }
    CDlgAddUser dialog("STU1", "alice");
    dialog.show();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClicks(dialog.NameEdit(), "   ");
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // Typed after the three blanks already in the field, so the name must be trimmed at both ends.
    QTest::keyClicks(dialog.NameEdit(), "Carol  ");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    SaveScreenshot(dialog, "add_user");
    dialog.accept();
    EXPECT_EQ(dialog.GetUserName(), "Carol");
    EXPECT_EQ(dialog.NameEdit()->maxLength(), 24);
    // Nothing is written by the dialog itself.
    EXPECT_FALSE(reg.KeyExists(Key("Intercoms\\STU1\\Users\\Carol")));
}

TEST_F(ProfileListTest, AddAndDeleteIntercoms)
{
    // The runner below holds this by reference, so each case sets what the next click on Add will
    // get.
    std::string next;
    CDlgSelectItem::SetAddRunnersForTest(
        [&next](QWidget*, std::string& name, std::string& main, std::string& partner) {
            name = next;
            main = "10.0.0.7";
            partner = "0.0.0.0";
            return true;
        },
        {});
    CDlgSelectItem dialog(Intercoms({"STU1", "STU2"}));
    struct Case {
        const char* name;
        std::string added;
        bool created;
        std::string message;
    };
    const Case cases[] = {
        {"new", "NEWY", true, ""},
        {"exists in another case", "stu2", false, "Cannot add the Intercom named 'stu2', as it already exists!"},
        {"forbidden character", "A:B", false, "The name cannot contain any of the following characters:"},
        {"empty", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.asked.clear();
        next = c.added;
        dialog.AddButton()->click();
        // The fixture gives STU2 no qorvix key, so finding one would mean that the refused add had
        // written to it. For the empty name the second operand makes the left side false whatever
        // the odd path finds; what that case really checks is that no message comes up.
        EXPECT_EQ(reg.KeyExists(Key("Intercoms\\" + c.added + "\\qorvix")) && !c.added.empty(), c.created);
        // rfind from position 0 is a starts-with test, as a message may go on after the expected
        // part. at(0) throws if nothing was asked, which fails the test instead of reading past
        // the end.
        if (c.message.empty())
            EXPECT_TRUE(prompt.asked.empty());
        else
            EXPECT_EQ(prompt.asked.at(0).text.rfind(c.message, 0), 0u) << prompt.asked.at(0).text;
    }
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"STU1", "STU2", "NEWY"}));
    EXPECT_EQ(dialog.List()->currentItem()->text(1), "NEWY");
    EXPECT_EQ(reg.GetString(Key("Intercoms\\NEWY\\qorvix"), "NetAddress"), "10.0.0.7");

    // The intercom in use stays; another goes after the question.
    prompt.asked.clear();
    dialog.List()->setCurrentItem(dialog.List()->topLevelItem(0));
    dialog.DeleteButton()->click();
    EXPECT_EQ(prompt.asked.at(0).text, "STU1 is currently in-use.  You cannot delete the active Intercom.");
    dialog.List()->setCurrentItem(dialog.List()->topLevelItem(1));
    // The answer is set before the click, because the question is both asked and answered inside
    // it.
    prompt.Answer(AnswerCancel);
    dialog.DeleteButton()->click();
    EXPECT_TRUE(reg.KeyExists(Key("Intercoms\\STU2")));
    prompt.Answer(AnswerOk);
    dialog.DeleteButton()->click();
    // back(), because the list also holds the refusal for STU1 and the cancelled question.
    EXPECT_EQ(prompt.asked.back().text, "Are you sure you want to delete the Intercom named 'STU2'?");
    EXPECT_FALSE(reg.KeyExists(Key("Intercoms\\STU2")));
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"STU1", "NEWY"}));
    // With STU2 gone from row 1, the row that moves into its place becomes the current one.
    EXPECT_EQ(dialog.List()->currentItem()->text(1), "NEWY");
    dialog.show();
    SaveScreenshot(dialog, "select_intercom");
}

TEST_F(ProfileListTest, AddUserCopiesWithoutLogin)
{
    CDlgSelectItem::SetAddRunnersForTest({}, [](QWidget*, const std::string& intercom, const std::string& selected,
                                                std::string& name, std::string& srcIcom, std::string& srcUser) {
        EXPECT_EQ(intercom, "STU1");
        EXPECT_EQ(selected, "bob");
        name = "carol";
        srcIcom = "STU1";
        // The source is alice although bob is selected. bob has no alphas, so the size of 8 found
        // below shows that the runner's answer counts and not the selection.
        srcUser = "alice";
        return true;
    });
    CDlgSelectItem::Options o;
    o.mode = CDlgSelectItem::Users;
    o.section = UsersKeyOf("STU1");
    o.names = {"alice", "bob"};
    o.current = "bob";
    CDlgSelectItem dialog(o);
    dialog.show();
    dialog.AddButton()->click();
    EXPECT_EQ(reg.GetInt(Key("Intercoms\\STU1\\Users\\carol\\alphas"), "PreferredAlphaSize"), 8);
    EXPECT_FALSE(reg.KeyExists(Key("Intercoms\\STU1\\Users\\carol\\authentication")));
    EXPECT_EQ(dialog.List()->currentItem()->text(1), "carol");

    // Users from a restrictions file are neither added nor deleted here.
    o.namesFromFile = true;
    CDlgSelectItem fromFile(o);
    fromFile.AddButton()->click();
    fromFile.List()->setCurrentItem(fromFile.List()->topLevelItem(1));
    fromFile.DeleteButton()->click();
    // One refusal for Add and one for Delete. The list was not cleared before, so two also means
    // that adding carol asked nothing.
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text.rfind("You cannot add or delete users in Qorvix", 0), 0u);
    EXPECT_TRUE(reg.KeyExists(Key("Intercoms\\STU1\\Users\\bob")));
}

TEST(AddIcomAndUser, EnterInTheNameFieldIsOkEscapeCancels)
{
    struct Case {
        const char* name;
        Qt::Key key;
        int result;
    };
    // The dialogs end with the program's OK (1) and Cancel (2).
    const Case cases[] = {{"Enter", Qt::Key_Return, 1}, {"Escape", Qt::Key_Escape, 2}};
    // Qt's own result for a rejected dialog is 0, so the 2 shows that Escape does not end in the
    // plain QDialog handling.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CDlgAddIcom dialog;
            FakeSearchController controller;
            dialog.SetSearchEndpoints(LoopbackSearchEndpoints(FreeLoopbackPort(), controller.port));
            dialog.show();
            QTest::keyClicks(dialog.NameEdit(), "ST9");
            QTest::keyClick(dialog.NameEdit(), c.key);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), c.result);
            if (c.result == 1) {
                EXPECT_EQ(dialog.GetIntercomName(), "ST9");
            }
        }
        {
            CDlgAddUser dialog("STU1", "alice");
            dialog.show();
            QTest::keyClicks(dialog.NameEdit(), "Dave");
            QTest::keyClick(dialog.NameEdit(), c.key);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), c.result);
            if (c.result == 1) {
                EXPECT_EQ(dialog.GetUserName(), "Dave");
            }
        }
    }
}

TEST_F(ProfileListTest, DefaultMarkTogglesAndButtonsNeedOneRow)
{
    CDlgSelectItem dialog(Intercoms({"STU1", "STU2", "STU3"}));
    dialog.show();
    QTreeWidget& list = *dialog.List();
    struct Selection {
        const char* name;
        std::vector<int> rows;
        bool one;
    };
    const Selection selections[] = {{"none", {}, false}, {"one", {1}, true}, {"two", {0, 2}, false}};
    for (const Selection& s : selections) {
        SCOPED_TRACE(s.name);
        // Without this, row 1 from the second case would still be selected in the third.
        list.clearSelection();
        for (int row : s.rows)
            list.topLevelItem(row)->setSelected(true);
        EXPECT_EQ(dialog.OkButton()->isEnabled(), s.one);
        EXPECT_EQ(dialog.DeleteButton()->isEnabled(), s.one);
        EXPECT_EQ(dialog.OkButton()->isDefault(), s.one);
        EXPECT_TRUE(dialog.SetDefaultButton()->isEnabled());
    }
    // Default on the default clears it; pressed again it is set back. The
    // mark follows what the settings hold.
    struct Press {
        const char* name;
        std::string stored;
        std::vector<bool> marks;
    };
    // Each press acts on what the one before left: no default, then STU2, then none, then STU2
    // again. The order of the rows therefore matters.
    const Press presses[] = {
        {"set", "STU2", {false, true, false}},
        {"clear", "", {false, false, false}},
        {"set again", "STU2", {false, true, false}},
    };
    // The loop above ends with rows 0 and 2 selected; this must leave STU2 as the single selected
    // row, found in spite of its case.
    dialog.SelectName("stu2");
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        dialog.SetDefaultButton()->click();
        // The dereference needs a stored value, so clearing must write an empty string and not
        // remove DefaultIntercom.
        EXPECT_EQ(*reg.GetString(Key("Intercoms"), "DefaultIntercom"), p.stored);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(dialog.ShowsDefaultMark(row), p.marks[size_t(row)]) << row;
        // A press must keep the selection. value(0) gives a null pointer when nothing is selected,
        // where indexing an empty list would not be allowed.
        EXPECT_EQ(dialog.NameAt(list.indexOfTopLevelItem(list.selectedItems().value(0))), "STU2");
    }
    EXPECT_EQ(dialog.windowTitle(), "Select Intercom");
    EXPECT_EQ(dialog.AddButton()->text(), "&Add");
    EXPECT_EQ(dialog.DeleteButton()->text(), "&Delete");
    EXPECT_EQ(dialog.SetDefaultButton()->text(), "De&fault");
    EXPECT_EQ(list.headerItem()->text(1), "Intercom");
    EXPECT_EQ(dialog.HelpTopicId(), CDlgSelectItem::kIntercomHelpId);
    SaveScreenshot(dialog, "select_intercom_default_mark");
}

TEST_F(ProfileListTest, UserWithoutSourceGetsAnEmptyKey)
{
    CDlgSelectItem::SetAddRunnersForTest({}, [](QWidget*, const std::string&, const std::string&, std::string& name,
                                                std::string& srcIcom, std::string& srcUser) {
        name = "Dave";
        srcIcom = "<none>";
        srcUser = "<none>";
        return true;
    });
    CDlgSelectItem::Options o;
    o.mode = CDlgSelectItem::Users;
    o.section = UsersKeyOf("STU1");
    o.names = {"alice", "bob"};
    CDlgSelectItem dialog(o);
    dialog.show();
    EXPECT_EQ(dialog.HelpTopicId(), CDlgSelectItem::kTemplateId) << "the user list keeps the template's topic";
    dialog.AddButton()->click();
    const std::string key = Key("Intercoms\\STU1\\Users\\Dave");
    ASSERT_TRUE(reg.KeyExists(key));
    EXPECT_TRUE(reg.SubKeys(key).empty());
    EXPECT_TRUE(reg.ValueNames(key).empty());
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"alice", "bob", "Dave"}));
    EXPECT_EQ(dialog.windowTitle(), "Select User");
}

// A suite of its own: the fixture's settings file can be written, and googletest does not let TEST
// and TEST_F share a suite name.
TEST(ProfileListWriteFailure, ReportedAndTheListShowsWhatTheSettingsHold)
{
    // The settings file's folder is a plain file: no write can succeed.
    TempDir dir;
    const std::string blocker = dir.File("blocker");
    std::ofstream(blocker) << "x";
    Registry reg(blocker + "/settings.reg");
    SetProfileRegistry(&reg);
    SetCurrentIntercom("STU1");
    // Declared after reg, so it runs before reg is destroyed and leaves no global pointer to a
    // dead object. It also runs when an ASSERT ends the test early.
    const AtScopeEnd profileBack([] {
        CDlgSelectItem::SetAddRunnersForTest({}, {});
        SetCurrentIntercom(kDefaultProfileName);
        SetProfileRegistry(nullptr);
    });
    ScriptedPrompt prompt;
    CDlgSelectItem::SetAddRunnersForTest(
        [](QWidget*, std::string& name, std::string& main, std::string& partner) {
            name = "NEWY";
            main = "10.0.0.7";
            partner = "0.0.0.0";
            return true;
        },
        {});
    // mode keeps its default here, and Add is expected to call the runner in the first slot, the
    // one for intercoms.
    CDlgSelectItem::Options o;
    o.section = "Intercoms";
    o.names = {"STU1", "STU2"};
    CDlgSelectItem dialog(o);
    dialog.AddButton()->click();
    const std::string expected = "Could not write to file:\n" + reg.FilePath();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, expected);
    // The tree keeps the new key for the session, so the list shows it.
    EXPECT_TRUE(reg.KeyExists(std::string(kProfileRoot) + "\\Intercoms\\NEWY"));
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"STU1", "STU2", "NEWY"}));

    prompt.asked.clear();
    prompt.Answer(AnswerOk);
    // Up to here STU2 was just a name in the list. It gets a key first, so that its absence
    // afterwards shows the delete and not that it was missing all along.
    reg.CreateKey(std::string(kProfileRoot) + "\\Intercoms\\STU2");
    dialog.SelectName("STU2");
    dialog.DeleteButton()->click();
    // The delete question comes first and the write failure second. ASSERT stops the test on any
    // other count, since the next line reads index 1.
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text, expected);
    EXPECT_FALSE(reg.KeyExists(std::string(kProfileRoot) + "\\Intercoms\\STU2"));
    EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"STU1", "NEWY"}));
}

} // namespace
