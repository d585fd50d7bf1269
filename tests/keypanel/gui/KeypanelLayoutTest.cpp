// Where the keypanel view puts its keys, offscreen through the real frame:
// centred in a window larger than its layout, scrollable (and scrolled to a
// key the keyboard reaches) in a smaller one, and the gains toggle drawn in
// the listen band's corner.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "KeypanelEditFixture.h"
#include "gui/Screenshot.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "ui/gui/ZunODButton.h"

namespace {

constexpr int kTalkBand = 1;
constexpr int kCwwSlot = 15;

// A widget's rectangle in the view's coordinates.
QRect InView(const QWidget& widget, const QWidget& view)
{
    return QRect(widget.mapTo(&view, QPoint(0, 0)), widget.size());
}

// The part of the view the scroll bars leave visible.
QRect VisibleArea(const CKeypanelView& view)
{
    QRect shown = view.rect();
    if (view.VerticalScrollBar()->isVisible())
        shown.setRight(view.VerticalScrollBar()->x() - 1);
    if (view.HorizontalScrollBar()->isVisible())
        shown.setBottom(view.HorizontalScrollBar()->y() - 1);
    return shown;
}

} // namespace

class KeypanelLayout : public KeypanelEditFixture {
protected:
    CKeypanelView* ViewIn(QSize frameSize)
    {
        frame->resize(frameSize);
        QApplication::processEvents();
        return View();
    }
};

TEST_F(KeypanelLayout, AWindowLargerThanTheLayoutCentresItWithoutScrollBars)
{
    CKeypanelView* view = ViewIn(QSize(1280, 800));
    ASSERT_NE(view, nullptr);
    const QRect content = view->ContentRect();
    ASSERT_TRUE(content.isValid());
    EXPECT_LT(content.width(), view->width());
    EXPECT_LT(content.height(), view->height());
    EXPECT_FALSE(view->HorizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->VerticalScrollBar()->isVisible());
    // Centred both ways, to the pixel that an odd free width leaves.
    EXPECT_LE(std::abs(content.left() - (view->width() - content.right() - 1)), 1);
    EXPECT_LE(std::abs(content.top() - (view->height() - content.bottom() - 1)), 1);
    const QRect cww = InView(*view->Edit(kTalkBand, kCwwSlot), *view);
    EXPECT_TRUE(content.contains(cww));
    EXPECT_TRUE(VisibleArea(*view).contains(cww));
    // The gains toggle shows its picture inside the listen band's top right
    // corner, not a bare box straddling the band.
    CZunODButton* toggle = view->GainsToggle();
    ASSERT_TRUE(toggle->isVisible());
    EXPECT_FALSE(toggle->PictureSize().isEmpty());
    const QRect listen = InView(*view->Edit(0, kCwwSlot), *view);
    EXPECT_LT(toggle->geometry().bottom(), listen.top()) << "above the listen keys";
    EXPECT_GE(toggle->geometry().right(), listen.left()) << "at the band's right end";
    EXPECT_LE(toggle->geometry().right(), content.right());
    SaveScreenshot(*frame, QStringLiteral("keypanel-view-larger-window"));
}

TEST_F(KeypanelLayout, AWindowSmallerThanTheLayoutScrollsToEveryKey)
{
    CKeypanelView* view = ViewIn(QSize(700, 400));
    ASSERT_NE(view, nullptr);
    const QRect content = view->ContentRect();
    ASSERT_TRUE(view->HorizontalScrollBar()->isVisible());
    ASSERT_TRUE(view->VerticalScrollBar()->isVisible());
    EXPECT_EQ(content.topLeft(), QPoint(0, 0)) << "a content larger than the window starts at its top left";
    EXPECT_EQ(view->HorizontalScrollBar()->maximum(), content.width() - VisibleArea(*view).width());
    EXPECT_EQ(view->VerticalScrollBar()->maximum(), content.height() - VisibleArea(*view).height());
    CKeyAssnEdit* cww = view->Edit(kTalkBand, kCwwSlot);
    EXPECT_FALSE(VisibleArea(*view).contains(InView(*cww, *view))) << "the last key is beyond the window";
    SaveScreenshot(*frame, QStringLiteral("keypanel-view-smaller-window"));

    // The wheel scrolls down; the keyboard reaching the last key scrolls it in.
    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_GT(view->VerticalScrollBar()->value(), 0);
    frame->activateWindow();
    cww->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), cww);
    EXPECT_TRUE(VisibleArea(*view).contains(InView(*cww, *view))) << InView(*cww, *view).x();
    EXPECT_GT(view->HorizontalScrollBar()->value(), 0);
    SaveScreenshot(*frame, QStringLiteral("keypanel-view-smaller-window-scrolled"));

    // Grown again, the bars go and the content is centred.
    view = ViewIn(QSize(1400, 900));
    EXPECT_FALSE(view->HorizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->VerticalScrollBar()->isVisible());
    EXPECT_GT(view->ContentRect().top(), 0);
}
