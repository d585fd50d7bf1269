/*
 * Runs the intercom search dialog over loopback against a fake controller that receives the query
 * and sends back answers built by the tests. Showing the dialog sends the query; each answer then
 * fills or updates a row, and the selected row feeds the detail fields and decides whether OK is
 * available. The query port and the reply port have to be set before the dialog is shown. The last
 * two tests cover a reply port that is already taken and the way Add Intercom starts the search
 * and takes over its result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ScopedRestore.h"
#include "../../shell/gui/ModalHelper.h"
#include "EventPump.h"
#include "FakeSearchController.h"
#include "ScriptedPrompt.h"
#include "Screenshot.h"
#include "devices/gui/DeviceIcons.h"
#include "devices/gui/DlgSearchForIcom.h"
#include "prefs/gui/DlgAddIcom.h"

namespace {

// Icons are compared as images because QImage compares by content. Both sides are rendered at 16
// pixels, as images of different sizes would never be equal.
QImage IconImage(const QTreeWidgetItem* row) { return row->icon(0).pixmap(16, 16).toImage(); }
QImage ExpectedIcon(int id) { return DeviceIcon(id, 16).toImage(); }

} // namespace

// A dialog searching on 127.0.0.1 and the intercom that answers it.
class SearchDialogTest : public ::testing::Test {
protected:
    // The port is picked before the dialog member is built, and the endpoints are set in the body,
    // so a test only has to show the dialog to start the search.
    SearchDialogTest() : replyPort(FreeLoopbackPort())
    {
        dialog.SetSearchEndpoints(LoopbackSearchEndpoints(replyPort, intercom.port));
    }

    QTreeWidgetItem* WaitForRow(const QString& text)
    {
        // Waits for exactly one row bearing the text. If a repeated answer had added a second row
        // instead of updating the first, the result would be null.
        PumpWithDeletionsUntil([&] {
            return dialog.List()->topLevelItemCount() == 1 && dialog.List()->topLevelItem(0)->text(0) == text;
        });
        return dialog.List()->topLevelItemCount() == 1 ? dialog.List()->topLevelItem(0) : nullptr;
    }
    QString Value(int index) const { return dialog.ValueField(index)->text(); }

    FakeSearchController intercom;
    uint16_t replyPort;
    CDlgSearchForIcom dialog;
};

TEST_F(SearchDialogTest, OneQueryThenAnswersUpdateTheirRow)
{
    dialog.show();
    const std::vector<uint8_t> query = intercom.Receive();
    EXPECT_EQ(query, (std::vector<uint8_t>{0xD5, 0xFF, 0xFF, 0xDE, 0x00, 0x01, 0x23, 0xDD}));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.SelectedGroup()->isEnabled());

    intercom.Answer(replyPort, MakeSearchAnswer("st1", 2, true, 0x0A000009, "Studio one"));
    QTreeWidgetItem* row = WaitForRow("ST1");
    ASSERT_NE(row, nullptr);
    // The row carries the address the answer came from. Later answers from that address update
    // this row even when the name in them has changed.
    EXPECT_EQ(row->data(0, Qt::UserRole).toUInt(), kSearchLoopback);
    EXPECT_EQ(IconImage(row), ExpectedIcon(kIconLinkRestored));
    EXPECT_FALSE(dialog.ValueField(0)->isEnabled());

    dialog.List()->setCurrentItem(row);
    EXPECT_TRUE(dialog.SelectedGroup()->isEnabled());
    EXPECT_TRUE(dialog.ValueField(0)->isEnabled());
    // Each value is shown with a trailing space. The fourth is the sender's address, while the
    // fifth is the partner 0x0A000009 carried in the answer.
    const QStringList shown = {"ST1 ", "Dalvex Intercom ", "Active ", "127.0.0.1 ",
                               "10.0.0.9 ", "3/16 Available ", "Studio one "};
    for (int i = 0; i < CDlgSearchForIcom::kDetailCount; ++i)
        EXPECT_EQ(Value(i), shown[i]) << i;
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.OkButton()->isDefault());
    SaveScreenshot(dialog, QStringLiteral("available-intercoms"));

    // The same controller again, now on standby under another name: one
    // row, its name and the details follow, its icon stays.
    intercom.Answer(replyPort, MakeSearchAnswer("st2", 2, false));
    // The row is still selected, so the detail fields must follow the new answer without another
    // click, and OK must be withdrawn now that the intercom is on standby.
    row = WaitForRow("ST2");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(dialog.Results().size(), 1u);
    EXPECT_EQ(IconImage(row), ExpectedIcon(kIconLinkRestored));
    EXPECT_EQ(Value(0), "ST2 ");
    EXPECT_EQ(Value(2), "Standby ");
    EXPECT_EQ(Value(4), " ");
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.OkButton()->isDefault());

    // Answers of another message code, or too short, are ignored (the good
    // one sent after them shows they have been looked at).
    intercom.SendFramed(replyPort, {0xFF, 0xFF, 0xDE, 0x10, 0x01, 2, 1, 0, 16, 0, 3, 0, 0, 0, 0, 1, 'X', 0});
    // The frame before this one has 0x10 where a valid answer has 0x00; this one has the right
    // code but stops after 11 bytes.
    intercom.SendFramed(replyPort, {0xFF, 0xFF, 0xDE, 0x00, 0x01, 2, 1, 0, 16, 0, 3});
    intercom.Answer(replyPort, MakeSearchAnswer("st3"));
    ASSERT_TRUE(WaitForRow("ST3"));
    EXPECT_EQ(dialog.Results().size(), 1u);
    EXPECT_EQ(Value(2), "Active ");
    dialog.List()->clearSelection();
    EXPECT_FALSE(dialog.SelectedGroup()->isEnabled());
    EXPECT_EQ(Value(0), "");
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.reject();
}

// Any answer can be looked at; only an active intercom of a configurable
// type can be chosen, by OK or by a double-click on its row.
TEST(SearchDialog, ChoosingByTypeAndState)
{
    struct Case {
        const char* name;
        int type;
        bool active;
        // The name is sent as \"  stu1 \" and listed as STU1: the blanks are trimmed and the
        // letters raised to capitals.
        const char* listed;
        bool choosable;
    };
    // The first two cases each fail on one condition only, the state or the type; the third meets
    // both.
    const Case cases[] = {
        {"standby", 2, false, "STU1", false},
        {"active type 1", 1, true, "STU1", false},
        {"active type 2 without partner", 2, true, "STU1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSearchController intercom;
        const uint16_t replyPort = FreeLoopbackPort();
        CDlgSearchForIcom dialog;
        dialog.SetSearchEndpoints(LoopbackSearchEndpoints(replyPort, intercom.port));
        dialog.show();
        // Receiving the query first makes sure that the dialog has started its search before the
        // answer is sent, since the answer goes out only once.
        ASSERT_EQ(intercom.Receive().size(), 8u);
        intercom.Answer(replyPort, MakeSearchAnswer("  stu1 ", c.type, c.active));
        ASSERT_TRUE(PumpWithDeletionsUntil([&] { return dialog.List()->topLevelItemCount() == 1; }));
        QTreeWidgetItem* row = dialog.List()->topLevelItem(0);
        EXPECT_EQ(row->text(0), c.listed);
        EXPECT_EQ(IconImage(row), ExpectedIcon(c.active ? kIconLinkRestored : kIconLinkLost));
        // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to
        // the list widget itself.
        const QPoint at = dialog.List()->visualItemRect(row).center();
        QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(dialog.SelectedGroup()->isEnabled());
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.choosable);
        QTest::mouseDClick(dialog.List()->viewport(), Qt::LeftButton, {}, at);
        if (c.choosable) {
            ASSERT_TRUE(PumpWithDeletionsUntil([&] { return !dialog.isVisible(); }));
            EXPECT_EQ(dialog.result(), AnswerOk);
            EXPECT_EQ(dialog.m_strSelectedName, "STU1");
            EXPECT_EQ(dialog.m_strSelectedAddress, "127.0.0.1");
            EXPECT_EQ(dialog.m_strSelectedPartner, "0.0.0.0");
            EXPECT_EQ(dialog.ValueField(4)->text(), " ");
        } else {
            // There is no event to wait for when nothing should happen, so a short fixed wait
            // gives a wrongly accepted double-click time to close the dialog. Return must not
            // accept the choice either.
            QTest::qWait(50);
            EXPECT_TRUE(dialog.isVisible());
            QTest::keyClick(dialog.List(), Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible());
            dialog.reject();
        }
    }
}

TEST(SearchDialog, ReplyPortTakenEndsCancelled)
{
    ScriptedPrompt prompt;
    FakeSearchController intercom;
    // This second fake serves only to occupy the port on which the dialog wants to listen.
    FakeSearchController portInUse;
    CDlgSearchForIcom dialog;
    dialog.SetSearchEndpoints(LoopbackSearchEndpoints(portInUse.port, intercom.port));
    // DoModal returns without any input, because the dialog cancels itself once the socket cannot
    // be opened.
    EXPECT_EQ(dialog.DoModal(), AnswerCancel);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Could not open broadcast socket! Try again later.");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);
}

// "..." of Add Intercom runs the search and takes the chosen intercom's
// name and addresses; both dialogs listen on the same port in turn.
TEST(SearchDialog, AddIntercomTakesTheChoice)
{
    FakeSearchController intercom;
    const IcomSearchEndpoints endpoints = LoopbackSearchEndpoints(FreeLoopbackPort(), intercom.port);
    // The runner is static and shared by every Add Intercom dialog. It holds endpoints by
    // reference, so it has to be taken out again before endpoints goes away; runnerBack, declared
    // later, is destroyed first and does that.
    CDlgAddIcom::SetSearchDialogRunner(
        [&endpoints](QWidget* parent, std::string& name, std::string& address, std::string& partner) {
            return CDlgSearchForIcom::Run(parent, name, address, partner, endpoints);
        });
    const AtScopeEnd runnerBack([] { CDlgAddIcom::SetSearchDialogRunner({}); });
    CDlgAddIcom add;
    add.SetSearchEndpoints(endpoints);
    add.show();
    ASSERT_TRUE(add.SearchButton()->isEnabled());

    bool driven = false;
    // Registered before the click, which does not return until the search dialog has closed. An
    // ASSERT inside leaves only the lambda, so the driven flag tells the test whether it got to
    // the end.
    WhenModal([&](QWidget* window) {
        auto* search = qobject_cast<CDlgSearchForIcom*>(window);
        ASSERT_NE(search, nullptr);
        intercom.Answer(endpoints.replyPort, MakeSearchAnswer("stu9", 3, true, 0x7F000002));
        ASSERT_TRUE(PumpWithDeletionsUntil([&] { return search->List()->topLevelItemCount() == 1; }));
        search->List()->setCurrentItem(search->List()->topLevelItem(0));
        driven = true;
        search->OkButton()->click();
    });
    add.SearchButton()->click();
    EXPECT_TRUE(driven);
    EXPECT_EQ(add.NameEdit()->text(), "STU9");
    // The main address is the one the answer came from, and the partner is the 0x7F000002 inside
    // the answer.
    EXPECT_EQ(add.MainEdit()->text(), "127.0.0.1");
    EXPECT_EQ(add.PartnerEdit()->text(), "127.0.0.2");
    // Its own silent search listens again afterwards.
    EXPECT_TRUE(add.TakeButton()->isVisible());
    add.reject();
}
