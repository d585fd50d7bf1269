// The IFB priorities view in the real frame in FILE mode: opened by its
// key, the priority buttons following the intercom's range, a priority set
// on the selected ports as one undo entry with locked ports skipped and a
// value outside the range clamped, a cancel that clears only the marks,
// and Ctrl+Home on the list here and in the other views that browse no item.

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "FakeRights.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "model/Port.h"
#include "platform/WindowMessages.h"
#include "resources/gui/IFBPrioritiesView.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ItemView.h"
#include "ui/gui/NumEdit.h"

using namespace ResourceListTest;

namespace {

constexpr int kCmdPriorities = 32808;
constexpr int kPriorityFramePorts = 10;

struct PriorityFrame : Frame {
    PriorityFrame() : Frame([](CIntercom& icom) { icom.SetPortCount(kPriorityFramePorts); }) {}
    CIFBPrioritiesView* Open() { return Frame::Open<CIFBPrioritiesView>(kCmdPriorities); }
    CPort& Port(int n) { return *doc.m_ports.Get(n); }
};

// The captions of the shown buttons from the top, and the button each
// side label stands beside (0 when hidden).
std::vector<QString> ShownButtons(CIFBPrioritiesView& view)
{
    std::vector<QString> shown;
    for (int id = CIFBPrioritiesView::kLastButton; id >= CIFBPrioritiesView::kFirstButton; --id)
        if (!view.PriorityButton(id)->isHidden() && view.PriorityButton(id)->isEnabled())
            shown.push_back(view.PriorityButton(id)->text());
    return shown;
}

int BesideButton(CIFBPrioritiesView& view, QLabel* label)
{
    if (label->isHidden())
        return 0;
    for (int id = CIFBPrioritiesView::kFirstButton; id <= CIFBPrioritiesView::kLastButton; ++id) {
        const QPushButton* button = view.PriorityButton(id);
        if (!button->isHidden() && label->geometry().center().y() >= button->geometry().top() &&
            label->geometry().center().y() <= button->geometry().bottom())
            return id;
    }
    return -1;
}

} // namespace

TEST(FrameIFBPrioritiesView, ButtonsFollowTheIntercomRange)
{
    PriorityFrame f;
    CIFBPrioritiesView* view = f.Open();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* name;
        int min, max;
        std::vector<QString> buttons;
        int lowestBeside, noAccessBeside;
    };
    const Case cases[] = {
        {"1 to 3", 1, 3, {"&3", "&2", "&1"}, 1408, 0},
        {"0 to 8", 0, 8, {"&8", "&7", "&6", "&5", "&4", "&3", "&2", "&1", "&0"}, 1403, 1402},
        {"wider than nine", 0, 12, {"&12", "&11", "&10", "&9", "&8", "&7", "&6", "&5", "&4"}, 1402, 0},
        {"minimum above maximum", 5, 3, {"&3"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom::Current().minIFBPriority = uint8_t(c.min);
        CIntercom::Current().maxIFBPriority = uint8_t(c.max);
        // The range query's answer arrives as the refresh with code 98.
        SendToWidget(view, Msg::Refresh, 98, 0);
        Pump();
        EXPECT_EQ(ShownButtons(*view), c.buttons);
        EXPECT_EQ(BesideButton(*view, view->LowestLabel()), c.lowestBeside);
        EXPECT_EQ(BesideButton(*view, view->NoAccessLabel()), c.noAccessBeside);
    }
}

// With 0 in the range "No IFB Access" stands beside the 0 button: it and
// the other labels beside the buttons show whole at every font size of the
// View menu, and the group keeps clear of the list beside it.
TEST(FrameIFBPrioritiesView, TheLabelsBesideTheButtonsShowWholeAtEveryFontSize)
{
    struct Size {
        int command;
        int points;
    };
    const Size sizes[] = {{32908, 9}, {32907, 10}, {32906, 12}, {32905, 14}};
    PriorityFrame f;
    CIFBPrioritiesView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CIntercom::Current().minIFBPriority = 0;
    CIntercom::Current().maxIFBPriority = 5;
    SendToWidget(view, Msg::Refresh, 98, 0);
    Pump();
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.points);
        QAction* choice = f.frame->Action(size.command);
        ASSERT_TRUE(choice && choice->isEnabled());
        choice->trigger();
        Pump();
        // The frame shows the view again at the size chosen.
        view = qobject_cast<CIFBPrioritiesView*>(f.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->font().pointSize(), size.points);
        QLabel* noAccess = view->NoAccessLabel();
        ASSERT_FALSE(noAccess->isHidden());
        EXPECT_EQ(BesideButton(*view, noAccess), CIFBPrioritiesView::kLastButton - 5);
        const QWidget* group = noAccess->parentWidget();
        for (const QLabel* label : group->findChildren<QLabel*>()) {
            if (label->isHidden() || label->wordWrap())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_GE(label->width(), label->sizeHint().width()) << "the label is cut";
            EXPECT_LE(label->geometry().right(), group->rect().right()) << "the label reaches past its group";
        }
        EXPECT_LT(group->geometry().right(), view->TheList()->geometry().left()) << "the group runs into the list";
        if (size.points == 9 || size.points == 14)
            SaveScreenshot(*f.frame, QStringLiteral("ifb-priorities-no-access-%1").arg(size.points));
    }
}

TEST(FrameIFBPrioritiesView, SetPriorityOnTheSelectedPorts)
{
    PriorityFrame f;
    FakeRights rights;
    rights.RestrictItem(0, 4); // port 4: a locked row
    f.Port(4).ifbPriority = 2;
    EXPECT_EQ(AcceleratorCommand("Ctrl+Alt+F4"), kCmdPriorities);
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier);
    Pump();
    EXPECT_EQ(f.frame->CurrentViewKind(), CIFBPrioritiesView::kViewKind);
    auto* view = qobject_cast<CIFBPrioritiesView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"Port", "Alpha", "Priority"}));
    EXPECT_EQ(list.GetRowCount(), kPriorityFramePorts);
    EXPECT_EQ(ListCell(list, 2, 2), "1");
    EXPECT_EQ(ListMarkerAt(list, 4, 0), ListMarker::Locked);

    // No selection: nothing, and no undo entry.
    const int undoBefore = f.frame->UndoCount();
    list.ClearSelection();
    QTest::mouseClick(view->PriorityButton(1410), Qt::LeftButton);
    Pump();
    EXPECT_EQ(f.frame->UndoCount(), undoBefore);

    SelectItems(list, {2, 4, 5});
    QTest::mouseClick(view->PriorityButton(1410), Qt::LeftButton);
    Pump();
    EXPECT_EQ(f.Port(2).ifbPriority, 3);
    EXPECT_EQ(f.Port(5).ifbPriority, 3);
    EXPECT_EQ(f.Port(4).ifbPriority, 2) << "locked: skipped";
    EXPECT_TRUE(f.Port(5).ifbPriorityChanged);
    EXPECT_EQ(ListMarkerAt(list, 5, 0), ListMarker::Pending);
    EXPECT_EQ(ListCell(list, 5, 2), "3");
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("ifb-priorities-view")).isEmpty());

    // A hidden button's value lies below the range: clamped to the lowest.
    SelectItems(list, {6});
    f.frame->OnCommand(1402);
    Pump();
    EXPECT_EQ(f.Port(6).ifbPriority, 1);
    EXPECT_FALSE(f.Port(6).ifbPriorityChanged) << "1 was its value already";

    // Cancel clears the marks; the values stay until the intercom answers.
    SelectItems(list, {2});
    view->ReloadCurrentItem(false);
    Pump();
    EXPECT_FALSE(f.Port(2).ifbPriorityChanged);
    EXPECT_EQ(f.Port(2).ifbPriority, 3);
    EXPECT_TRUE(f.Port(5).ifbPriorityChanged);

    // Undo puts the whole column back, one entry per command.
    f.frame->OnCommand(kCmdUndo);
    f.frame->OnCommand(kCmdUndo);
    Pump();
    EXPECT_EQ(f.Port(5).ifbPriority, 1);
    EXPECT_FALSE(f.Port(5).ifbPriorityChanged);
}

TEST(FrameIFBPrioritiesView, WithoutTheRightNothingChanges)
{
    PriorityFrame f;
    FakeRights rights;
    rights.Withhold("KP.IFB.Priority");
    CIFBPrioritiesView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(ListMarkerAt(list, 1, 0), ListMarker::Locked);
    const int undoBefore = f.frame->UndoCount();
    SelectItems(list, {1});
    f.frame->OnCommand(1409);
    Pump();
    EXPECT_EQ(f.Port(1).ifbPriority, 1);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore);
}

TEST(FrameIFBPrioritiesView, OpensWithoutAMessageFromTheOtherViews)
{
    // The operator opens the IFB view or the party line view by its key,
    // clicks into it (the party line's item number) without typing, and opens the
    // priorities by their key, the frame's menu or the view's own menu;
    // then clicks and tabs about the new view. No focus move there is an
    // entry of the operator's: no range message may come.
    enum class By { Key, FrameMenu, ViewMenu };
    struct Route {
        const char* name;
        Qt::Key from;
        By by;
    } const routes[] = {
        {"IFB view, key", Qt::Key_F4, By::Key},
        {"IFB view, frame menu", Qt::Key_F4, By::FrameMenu},
        {"IFB view, its right-click menu", Qt::Key_F4, By::ViewMenu},
        {"party line view, key", Qt::Key_F3, By::Key},
        {"party line view, frame menu", Qt::Key_F3, By::FrameMenu},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        PriorityFrame f;
        ScriptedPrompt prompt;
        f.frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
        QTest::keyClick(f.frame.get(), r.from);
        Pump();
        auto* before = qobject_cast<CListView*>(f.frame->ActiveView());
        ASSERT_NE(before, nullptr);
        // The party line's item number, the IFB view's list.
        auto* items = qobject_cast<CItemView*>(before);
        QWidget* clicked = items ? static_cast<QWidget*>(items->NumberEdit()) : before->GetListCtrl(0)->viewport();
        ASSERT_NE(clicked, nullptr);
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(8, 8));
        Pump();
        ASSERT_TRUE(clicked->hasFocus() || clicked->parentWidget()->hasFocus());
        switch (r.by) {
        case By::Key: QTest::keyClick(f.frame.get(), Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier); break;
        case By::FrameMenu: f.frame->Action(kCmdPriorities)->trigger(); break;
        case By::ViewMenu: {
            std::unique_ptr<QMenu> menu(before->CreateContextMenu());
            ASSERT_NE(menu, nullptr);
            QAction* item = nullptr;
            std::function<void(QMenu&)> find = [&](QMenu& in) {
                for (QAction* action : in.actions()) {
                    if (action->data().toInt() == kCmdPriorities)
                        item = action;
                    else if (action->menu())
                        find(*action->menu());
                }
            };
            find(*menu);
            ASSERT_NE(item, nullptr) << "IFB Priority in the IFB view's menu";
            item->trigger();
            break;
        }
        }
        Pump();
        ASSERT_EQ(f.frame->CurrentViewKind(), CIFBPrioritiesView::kViewKind);
        auto* view = qobject_cast<CIFBPrioritiesView*>(f.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        CZunListCtrl& list = *view->TheList();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
        Pump();
        for (int tab = 0; tab < 4; ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            Pump();
        }
        EXPECT_TRUE(prompt.asked.empty()) << (prompt.asked.empty() ? "" : prompt.asked[0].text);
    }
}

TEST(FrameIFBPrioritiesView, CtrlHomeFocusesTheControlTheViewShows)
{
    // The views that browse no item hide the browse controls: Ctrl+Home
    // puts the focus on their list. A view that browses keeps its pick
    // list as its main control.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool toList;
    };
    const Case cases[] = {
        {"IFB priorities", Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier, true},
        {"IFB listen destinations", Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"PGM listen sources", Qt::Key_F4, Qt::ControlModifier, true},
        {"party lines", Qt::Key_F3, Qt::NoModifier, false},
    };
    ResourceListTest::Frame f(PortTablesShape(kPriorityFramePorts));
    f.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : f.frame.get(), c.key, c.modifiers);
        Pump();
        auto* view = qobject_cast<CItemView*>(f.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        QWidget* main = c.toList ? static_cast<QWidget*>(view->GetListCtrl(0)) : view->BrowseCombo();
        // The operator has moved on from where the view put the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Pump();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_NE(QApplication::focusWidget(), main);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
        Pump();
        focus = QApplication::focusWidget();
        EXPECT_EQ(focus, main);
        EXPECT_TRUE(focus && focus->isVisible());
    }
}
