// The party line view in the real frame in FILE mode: opened by its key,
// its talker and listener columns and buttons, the tally boxes per intercom
// capability, the VIEW state that refuses a tally click, and the number
// field checked wherever it is left for.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

#include "EventPump.h"
#include "FakeRights.h"
#include "FrameIds.h"
#include "FrameMenu.h"
#include "GainFrameRig.h"
#include "ListCells.h"
#include "ScriptedPrompt.h"
#include "Screenshot.h"
#include "icom/ItemKind.h"
#include "model/PartyLine.h"
#include "resources/gui/PartyLineView.h"
#include "shell/ClipboardFormats.h"
#include "ui/AcceleratorTable.h"
#include "ui/AppState.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunGroupBox.h"

namespace {

constexpr int kCapTrunkTally = 41;

} // namespace

TEST(FramePartyLineView, KeyOpensTheLineWithItsTalkersAndListeners)
{
    EXPECT_EQ(AcceleratorCommand("F3"), kCmdPartyLines);
    FileFrame f({kCapLocalTally, kCapTrunkTally, 16});
    CurrentAlphaPreferences().EnableTrunkingSupport = true;
    f.doc.SetPartyLineMember(2, 1, 0, 3, 1); // port 3 talks
    f.doc.SetPartyLineMember(2, 0, 0, 4, 1); // port 4 listens
    f.doc.m_partyLines.Get(2)->localTally = 1;
    f.doc.m_dynamicPLMembers1.SetAt(2, true); // known, but not shown outside ONLINE
    f.Place(CPartyLineView::kViewKind).item = 2;
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F3);
    Pump();
    auto* view = qobject_cast<CPartyLineView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(StringText(view->GetTitleStringId()), "Party Lines");
    CZunListCtrl& list = *view->TheList();
    ASSERT_EQ(list.GetColumnCount(), 5);
    EXPECT_EQ(list.GetRowCount(), kPorts);
    struct Row {
        int port;
        const char* talks;
        const char* listens;
    } const rows[] = {{3, "Yes", "No"}, {4, "No", "Yes"}, {5, "No", "No"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.port);
        EXPECT_EQ(ListCell(list, r.port, 2), r.talks);
        EXPECT_EQ(ListCell(list, r.port, 3), r.listens);
        EXPECT_EQ(ListCell(list, r.port, 4), "-");
    }
    EXPECT_EQ(view->LocalTallyBox()->GetCheck(), 1);
    EXPECT_EQ(view->TrunkTallyBox()->GetCheck(), 0);
    EXPECT_TRUE(view->TrunkTallyBox()->isEnabled());

    // "PL Listene&r" on port 5 through the frame's command route.
    SelectPorts(list, {5});
    const int undo = f.frame->UndoCount();
    f.frame->OnCommand(1498);
    Pump();
    EXPECT_EQ(f.frame->UndoCount(), undo + 1);
    EXPECT_EQ(ListCell(list, 5, 3), "Yes");
    EXPECT_TRUE(f.doc.m_partyLines.Get(2)->IsMember(5, 0));
    EXPECT_EQ(list.GetCellMarker(list.FindRowByKey(4), 0), 4) << "pending change";

    f.frame->OnCommand(kCmdCopy);
    const QString type = ClipboardFormatMimeType(RegisterClipboardFormats().IdOf("Intercom Party Line"));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(type).size(), 261 + 1);
    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    EXPECT_NE(menu, nullptr);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("party-line-view")).isEmpty());
}

TEST(FramePartyLineView, TallyBoxesFollowTheCapabilities)
{
    struct Case {
        const char* name;
        std::initializer_list<int> capabilities;
        bool virn;
        bool group; // the tallies group and its " Local" box
        bool trunk;
    } const cases[] = {
        {"none", {}, false, false, false},
        {"local only", {kCapLocalTally}, false, true, false},
        {"trunk without the local tallies", {kCapTrunkTally}, false, false, true},
        {"both", {kCapLocalTally, kCapTrunkTally}, false, true, true},
        {"VIRN without its trunk lists", {kCapLocalTally, kCapTrunkTally}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFrame f(c.capabilities);
        CIntercom::Current().isVirn = c.virn ? 1 : 0;
        auto* view = f.Open<CPartyLineView>(kCmdPartyLines);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(!view->TallyGroup()->isHidden(), c.group);
        EXPECT_EQ(!view->LocalTallyBox()->isHidden(), c.group);
        EXPECT_EQ(!view->TrunkTallyBox()->isHidden(), c.trunk);
    }
}

TEST(FramePartyLineView, TallyClicksRecordUndoOnlyWhenTheyMayChange)
{
    FileFrame f({kCapLocalTally, kCapTrunkTally});
    CurrentAlphaPreferences().EnableTrunkingSupport = true;
    auto* view = f.Open<CPartyLineView>(kCmdPartyLines);
    ASSERT_NE(view, nullptr);
    CPartyLine& line = *f.doc.m_partyLines.Get(1);
    int undo = f.frame->UndoCount();

    // VIEW state: nothing changes and nothing is recorded.
    f.frame->Mode().view = true;
    QTest::mouseClick(view->TrunkTallyBox(), Qt::LeftButton);
    Pump();
    EXPECT_EQ(line.trunkTally, 0);
    EXPECT_EQ(f.frame->UndoCount(), undo);
    EXPECT_EQ(view->TrunkTallyBox()->GetCheck(), 0);

    // Editing: the flag, its pending mark and one undo entry.
    f.frame->Mode().view = false;
    QTest::mouseClick(view->TrunkTallyBox(), Qt::LeftButton);
    Pump();
    EXPECT_EQ(line.trunkTally, 1);
    EXPECT_EQ(line.trunkTallyChanged, 1);
    EXPECT_TRUE(line.IsModified(0));
    EXPECT_TRUE(view->TrunkTallyBox()->IsModified());
    EXPECT_EQ(f.frame->UndoCount(), ++undo);

    // Without "PL.Local.Tally" the local box is read-only.
    FakeRights rights;
    rights.Withhold("PL.Local.Tally");
    f.frame->OnCommand(32778);
    Pump();
    view = f.Open<CPartyLineView>(kCmdPartyLines);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->LocalTallyBox()->IsReadOnly());
    EXPECT_FALSE(view->TrunkTallyBox()->IsReadOnly());
    QTest::mouseClick(view->LocalTallyBox(), Qt::LeftButton);
    Pump();
    EXPECT_EQ(line.localTally, 0);
}

// A line number typed in the view's number field, which gave the keys to
// the menu bar (by keys or by mouse) and is left from there with a click on
// the list, is checked as a direct click checks it: a line that exists is
// browsed, one that does not gets its warning and the field shows the line
// browsed, keeping the focus.
TEST(FramePartyLineView, ANumberLeftFromTheMenuBarIsCheckedAsADirectLeave)
{
    ScriptedPrompt prompt;
    FileFrame f;
    auto* view = f.Open<CPartyLineView>(kCmdPartyLines);
    ASSERT_NE(view, nullptr);
    f.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
    QMenuBar* bar = f.frame->menuBar();
    QAction* editTitle = bar->actions().value(kEditMenu);
    ASSERT_NE(editTitle, nullptr);
    struct Route {
        const char* name;
        std::function<void()> toMenuBar; // nothing for the direct click
    };
    const Route routes[] = {
        {"a direct click", nullptr},
        {"Alt alone", [] { PressAltAlone(); }},
        {"Alt+E, then Escape",
         [&] {
             OperatorPress(MenuMnemonic(editTitle->text()), Qt::AltModifier);
             ASSERT_TRUE(PumpEventsUntil([&] { return editTitle->menu()->isVisible(); }));
             OperatorPress(Qt::Key_Escape);
         }},
        {"a click on the Edit title, then Escape",
         [&] {
             QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(editTitle).center());
             ASSERT_TRUE(PumpEventsUntil([&] { return editTitle->menu()->isVisible(); }));
             OperatorPress(Qt::Key_Escape);
         }},
    };
    std::string directWarning;
    for (const Route& route : routes)
        for (const bool exists : {false, true}) {
            SCOPED_TRACE(std::string(route.name) + (exists ? ", a line that exists" : ", no such line"));
            const int browsed = view->BrowsedItem();
            const int typed = exists ? browsed % 8 + 1 : 99;
            QLineEdit* number = view->NumberEdit();
            number->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == number; }));
            QTest::keyClicks(number, QString::number(typed));
            ASSERT_EQ(number->text(), QString::number(typed));
            if (route.toMenuBar) {
                route.toMenuBar();
                ASSERT_TRUE(PumpEventsUntil([&] { return !editTitle->menu()->isVisible(); }));
                ASSERT_EQ(QApplication::focusWidget(), bar) << "the menu bar has the keys";
                EXPECT_EQ(view->BrowsedItem(), browsed) << "the menu bar spares the entry";
            }
            prompt.asked.clear();
            QTest::mouseClick(view->TheList()->viewport(), Qt::LeftButton);
            Pump();
            if (exists) {
                EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
                EXPECT_EQ(view->BrowsedItem(), typed) << "the typed line is browsed";
            } else {
                ASSERT_EQ(prompt.asked.size(), 1u) << "the field's own warning";
                if (directWarning.empty())
                    directWarning = prompt.asked.front().text;
                EXPECT_EQ(prompt.asked.front().text, directWarning);
                EXPECT_EQ(view->BrowsedItem(), browsed);
                EXPECT_EQ(number->text(), QString::number(browsed)) << "the field shows the line browsed";
                EXPECT_EQ(QApplication::focusWidget(), number) << "the refused number keeps the focus";
            }
        }
}
