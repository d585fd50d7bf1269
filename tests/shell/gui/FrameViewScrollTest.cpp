// The views that lay their controls out as one block scroll alike, through
// the real frame in a window smaller than the view's layout: the form view's
// two bars are the only ones, Tab brings each control it reaches into sight,
// and the wheel over the background scrolls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "../../keypanel/gui/KeypanelFrameFixture.h"
#include "FrameIds.h"
#include "Screenshot.h"
#include "panels/gui/RWS32View.h"
#include "resources/gui/PartyLineView.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunFormView.h"

class FrameViewScroll : public KeypanelFrameGui {
protected:
    FrameViewScroll() { CRWS32View::s_byPanel = true; }
    ~FrameViewScroll() override { CRWS32View::s_byPanel = true; }

    CZunFormView* Open(int command, QSize frameSize)
    {
        OpenFrame();
        frame->OnCommand(command);
        EXPECT_TRUE(PumpEventsUntil([&] { return !frame->IsViewSwitchDeferred() && frame->ActiveView(); }));
        frame->resize(frameSize);
        QApplication::processEvents();
        frame->activateWindow();
        QApplication::processEvents();
        return qobject_cast<CZunFormView*>(frame->ActiveView());
    }
};

namespace {

// The part of the view the shown bars leave.
QRect VisibleRect(const CZunFormView& view)
{
    QRect shown = view.rect();
    if (view.VerticalScrollBar() && view.VerticalScrollBar()->isVisible())
        shown.setRight(view.VerticalScrollBar()->x() - 1);
    if (view.HorizontalScrollBar() && view.HorizontalScrollBar()->isVisible())
        shown.setBottom(view.HorizontalScrollBar()->y() - 1);
    return shown;
}

} // namespace

TEST_F(FrameViewScroll, TabReachesEveryControlInSightAndTheWheelScrolls)
{
    struct Case {
        const char* name;
        int command;
        QSize frameSize;
        bool down; // the view scrolls down as well as across
    };
    const Case cases[] = {
        {"keypanel", kCmdKeypanels, {400, 300}, true},
        {"RWS-32", kCmdRws32, {400, 300}, true},
        {"narrow party lines", kCmdPartyLines, {330, 640}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZunFormView* view = Open(c.command, c.frameSize);
        ASSERT_NE(view, nullptr);
        QScrollBar* across = view->HorizontalScrollBar();
        QScrollBar* down = view->VerticalScrollBar();
        ASSERT_NE(across, nullptr);
        ASSERT_TRUE(across->isVisible()) << "the view is narrower than its layout";
        EXPECT_EQ(down->isVisible(), c.down);
        // The form view's bars are the view's only ones.
        EXPECT_EQ(view->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly).size(), 2);

        // The wheel over the background scrolls the view (down, or across
        // where it does not scroll down).
        QScrollBar* wheeled = c.down ? down : across;
        wheeled->setValue(wheeled->maximum() / 2);
        const int before = wheeled->value();
        QWheelEvent wheel(QPointF(2, 2), view->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        EXPECT_NE(wheeled->value(), before);

        // From the main control, Tab walks the view's controls: each one it
        // reaches stands in sight, scrolled to where it is not.
        view->FocusMainControl();
        QApplication::processEvents();
        int reached = 0, scrolled = 0;
        QPoint offset = view->ScrollOffset();
        for (int step = 0; step < 400; ++step) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Tab);
            QApplication::processEvents();
            focus = QApplication::focusWidget();
            if (!focus || !view->isAncestorOf(focus))
                continue;
            ++reached;
            if (view->ScrollOffset() != offset)
                ++scrolled;
            offset = view->ScrollOffset();
            const QRect at(focus->mapTo(view, QPoint(0, 0)), focus->size());
            if (at.width() <= VisibleRect(*view).width() && at.height() <= VisibleRect(*view).height()) {
                EXPECT_TRUE(VisibleRect(*view).contains(at))
                    << ControlIdOf(focus) << " at " << at.x() << "," << at.y() << " after " << step << " tabs";
            }
        }
        EXPECT_GT(reached, 0);
        EXPECT_GT(scrolled, 0) << "some control lay outside the shown part";
        SaveScreenshot(*frame, QStringLiteral("view-scroll-%1").arg(QString::fromUtf8(c.name).replace(' ', '-')));
        frame.reset();
    }
}
