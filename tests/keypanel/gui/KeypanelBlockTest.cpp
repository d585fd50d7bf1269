// The keypanel view's background in the real frame, offscreen: the rubber
// band that selects whole key slots, the status bar item while the mouse
// moves over the view, and the key menu's names of later setup pages.

#include <gtest/gtest.h>

#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

#include <memory>
#include <string>

#include "../../shell/gui/FrameIds.h"
#include "KeypanelFrameFixture.h"
#include "RubberBand.h"
#include "gui/Screenshot.h"
#include "icom/ItemKind.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeyEditMenu.h"
#include "model/Keypanel.h"
#include "shell/AppMode.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunStatusBar.h"

namespace {

// Builds a key menu for edit and returns the text of each line in its "&Info" submenu, in menu
// order. The menu has no parent, so the unique_ptr owns it and deletes it on return; the texts are
// copied into std::string before that. A menu without such a submenu gives an empty list, and a
// search in it simply finds nothing.
std::vector<std::string> InfoLines(const CKeyAssnEdit& edit)
{
    std::vector<std::string> lines;
    std::unique_ptr<QMenu> menu(CreateKeyEditMenu(edit, nullptr));
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu(); sub && action->text() == "&Info")
            for (QAction* line : sub->actions())
                lines.push_back(line->text().toStdString());
    return lines;
}

} // namespace

using KeypanelBlockGui = KeypanelFrameGui;

// Two presses from the same point are compared: one that travels 4 pixels and leaves no block, and
// one that goes on across four slots. Both end in a release, because the block is judged after the
// button is up.
TEST_F(KeypanelBlockGui, ARubberBandSelectsWholeSlotsAndAShakeSelectsNothing)
{
    OpenFrame();
    frame->OnCommand(kCmdKeypanels);
    CKeypanelView* view = View();
    ASSERT_NE(view, nullptr);
    // From the gap left of slot 3 (index 2) across to slot 6 (index 5), in
    // the talk band only.
    const QPoint from = Between(*view, *view->Edit(1, 1), *view->Edit(1, 2)) + QPoint(0, 0);
    // The end point lies in the gap after index 5, so the band spans slots 2, 3, 4 and 5 in full
    // and touches neither slot 1 nor slot 6.
    const QPoint to = Between(*view, *view->Edit(1, 5), *view->Edit(1, 6));

    // A 4-pixel move is a shaking hand.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    Move(*view, from + QPoint(4, 4));
    Move(*view, from + QPoint(4, 4));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(4, 4));
    EXPECT_FALSE(view->Block().active);
    EXPECT_FALSE(view->CanCut());

    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    // Six pixels sideways are enough to start the band, while the 4-pixel move above was not. This
    // is checked before the long move so that a limit set too high shows up here.
    Move(*view, from + QPoint(6, 0));
    EXPECT_TRUE(view->IsRubberBandActive());
    Move(*view, to);
    SaveScreenshot(*view, QStringLiteral("keypanel-rubber-band"));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(view->IsRubberBandActive());
    const KeyBlockSelection& block = view->Block();
    ASSERT_TRUE(block.active);
    // Rows count from 0 and both ends belong to the block, so slots 3 to 6 read as 2 and 5.
    EXPECT_EQ(block.firstRow, 2u);
    EXPECT_EQ(block.lastRow, 5u);
    EXPECT_EQ(block.pageA, view->ShownSetupPage());
    EXPECT_FALSE(block.twoPages);
    EXPECT_TRUE(view->CanCut());
    // The selection is the key block that cut and copy take.
    EXPECT_TRUE(view->KeyBlock().active);
    EXPECT_EQ(view->KeyBlock().firstKey, 2);
    EXPECT_EQ(view->KeyBlock().lastKey, 5);
    EXPECT_EQ(view->KeyBlock().firstPage, view->ShownSetupPage());
    // Whole slots: every band of slots 3 to 6 keeps the highlight, nothing else.
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        // Slots 0, 1, 6 and 7 are the counter-check. The mouse only crossed the talk band, row 1,
        // yet rows 0 and 2 and the restrict and latch boxes must follow the same rule.
        const bool in = slot >= 2 && slot <= 5;
        EXPECT_EQ(view->Edit(0, slot)->IsSelected(), in);
        EXPECT_EQ(view->Edit(1, slot)->IsSelected(), in);
        EXPECT_EQ(view->Edit(2, slot)->IsSelected(), in);
        EXPECT_EQ(view->RestrictBox(false, slot)->IsHighlighted(), in);
        EXPECT_EQ(view->LatchBox(true, slot)->IsHighlighted(), in);
    }

    // A command clears the block.
    frame->OnCommand(kCmdNextPage);
    EXPECT_FALSE(view->Block().active);
    EXPECT_FALSE(view->CanCut());
    EXPECT_FALSE(view->Edit(1, 3)->IsSelected());
}

// The pointer stays on the background throughout and the same hover event is sent twice. Only the
// focus changes between the two, so the item panes must follow the focus and not the pointer.
TEST_F(KeypanelBlockGui, TheStatusBarNamesTheFocusedKeyWhileTheMouseMovesOverTheView)
{
    SetAlpha(ItemKind::Port, 9, "DESK");
    doc.SetKeyAssignment(3, 0, KeyAssn{0, 9, 0}, 1, 0, 0, 1);
    OpenFrame();
    frame->OnCommand(kCmdKeypanels);
    CKeypanelView* view = View();
    ASSERT_NE(view, nullptr);
    CKeyAssnEdit* key = view->Edit(1, 3);
    // Makes sure slot 3 shows the assignment put into the document above; otherwise the pane texts
    // below would say nothing about the focused key.
    ASSERT_EQ(key->Assignment(), (KeyAssn{0, 9, 0}));
    key->setFocus();
    QApplication::processEvents();
    const QPoint background = Between(*view, *view->Edit(1, 1), *view->Edit(1, 2));
    // No button is held in this event, so the move cannot start a rubber band.
    QMouseEvent hover(QEvent::MouseMove, background, view->mapToGlobal(background), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &hover);
    // The pane pads the number to three digits, so item 9 reads "009".
    EXPECT_EQ(frame->StatusBar().GetPaneText(kPaneItemNumber).trimmed(), "009");
    EXPECT_FALSE(frame->StatusBar().GetPaneText(kPaneItemKind).trimmed().isEmpty());

    // Without a key in focus the item panes are cleared.
    view->PortEdit()->setFocus();
    QApplication::processEvents();
    QApplication::sendEvent(view, &hover);
    EXPECT_TRUE(frame->StatusBar().GetPaneText(kPaneItemNumber).trimmed().isEmpty());
}

TEST_F(KeypanelBlockGui, TheKeyMenuNamesLaterSetupPagesAsThePageChooserDoes)
{
    // The page count is raised before the document data are created and the frame is opened, so
    // both work with eight pages. The cases below go up to page index 6.
    CIntercom::Current().pagesPerPort = 8;
    doc.CreateDocumentData(1);
    CKeypanel& panel = *doc.m_keypanels.Get(1);
    // The map gives page 0 to the first panel and page 5 to the second, and none to the other two.
    // Page index 1 is not in it and is still expected as Exp1, while index 6 shows dashes, so the
    // name is not a plain lookup in this map.
    panel.pageMap = {0, 5, CKeypanel::kNoPage, CKeypanel::kNoPage};
    OpenFrame();
    frame->OnCommand(kCmdKeypanels);
    CKeypanelView* view = View();
    ASSERT_NE(view, nullptr);
    struct Case {
        int page;
        const char* line;
    };
    const Case cases[] = {
        {5, "Setup Page:\tPage 6: Exp1"}, {6, "Setup Page:\tPage 7: ----"}, {1, "Setup Page:\tPage 2: Exp1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Entry numbers serve as page numbers below, which holds only while the chooser has one
        // entry per page.
        ASSERT_GT(view->PageCombo()->count(), c.page) << "viewed by setup page: one entry per page";
        view->SelectPageEntry(c.page);
        ASSERT_EQ(view->Edit(1, 0)->setupPage, c.page);
        const std::vector<std::string> lines = InfoLines(*view->Edit(1, 0));
        // The whole line must match, tab included. On a mismatch the second info line is printed,
        // if there is one.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
            << (lines.size() > 1 ? lines[1] : std::string("(none)"));
    }
}
