/*
 * Checks a status bar of fifteen panes inside a window that records the messages it gets. The
 * fixture builds the panes; the tests then read them back through the bar's queries, through
 * grabbed pixels, or through what arrives at the frame and the help service. The four lamp flags
 * together choose one cell of a lamp strip, and setting a flag to its present value must not draw
 * again. Pane ids matter throughout, as command lookup and help ids are worked out from them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <QFontMetricsF>

#include <QHelpEvent>
#include <QMouseEvent>

#include "ControlTestSupport.h"
#include "Screenshot.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/Help.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunStatusBar.h"

using namespace controltest;

namespace {

// Counts how often the lamps are redrawn.
class CountingStatusBar : public CZunStatusBar {
public:
    using CZunStatusBar::CZunStatusBar;
    // Counts, then draws as usual, so the bar under test still shows real lamps.
    void DrawLamps() override
    {
        ++lampDraws;
        CZunStatusBar::DrawLamps();
    }
    int lampDraws = 0;
};

class RecordingHelpService : public HelpService {
public:
    // Takes over the help service for its lifetime and hands the earlier one back at the end.
    RecordingHelpService() { m_previous = SetHelpService(this); }
    ~RecordingHelpService() override { SetHelpService(m_previous); }
    void ShowHelp(uint32_t id, HelpCommand) override { ids.push_back(id); }
    void SetFrameHelpId(uint32_t) override {}
    std::vector<uint32_t> ids;

private:
    HelpService* m_previous = nullptr;
};

// A text's width with its last fraction of a pixel: the room it needs.
int WholeWidth(const QWidget& widget, const QString& text)
{
    // Rounds up, since a pane of 40 pixels would clip a text 40.25 wide; such a text needs 41.
    return int(std::ceil(QFontMetricsF(widget.font()).horizontalAdvance(text)));
}

// The frame's fifteen panes: mode, separators, texts, the lamps at 13 and
// the users pane.
class StatusBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.resize(900, 200);
        bar = new CountingStatusBar(&frame);
        bar->setGeometry(0, 170, 900, 26);
        // The index here is the pane number: id 18 sits at pane 8 and id 10 at the lamp pane 13.
        const std::array<int, 15> ids = {0, 59142, 0, 33000, 33001, 33002, 33003, 0, 18, 33004, 33005, 33006, 0, 10, 33007};
        bar->SetIndicators(ids);
        bar->SetPaneInfo(0, 0, PaneStyle::Stretch | PaneStyle::NoBorders, 100);
        for (int i = 1; i < 15; ++i)
            bar->SetPaneWidthFromText(i, ids[size_t(i)], 0, QStringLiteral("ONLINE"));
        // Must follow the loop, which gave panes 2 and 13 the width of ONLINE like the others.
        bar->SetPaneInfo(2, 0, PaneStyle::NoBorders, 2); // a separator
        bar->SetPaneInfo(13, 10, PaneStyle::Disabled, 31);
        bar->SetPaneText(1, QStringLiteral("FILE"));
        bar->SetPaneText(8, QStringLiteral("USERS:2"));
        bar->SetPaneText(13, QStringLiteral("never drawn"));
        bar->show();
    }
    QPoint CentreOf(int pane) const { return bar->GetItemRect(pane).center(); }
    // The 27 x 13 pixels the lamp pane shows, compared with the strip's cells.
    bool LampsShowCell(int cell)
    {
        const QImage shown = bar->grab().toImage();
        const QImage strip = ControlBitmap(kLampStrip).toImage();
        const QRect pane = bar->GetItemRect(CZunStatusBar::kLampPane);
        // The pair is centred in the pane: in a rect 31 wide, a 27-pixel pair starts (31 - 27) / 2
        // = 2 pixels in.
        const int x0 = pane.left() + (pane.width() - kLampPairWidth) / 2;
        const int y0 = pane.top() + (pane.height() - kLampSize) / 2;
        for (int y = 0; y < kLampSize; ++y)
            for (int x = 0; x < kLampPairWidth; ++x) {
                // Cells lie side by side, kLampPitch apart, so cell 3 starts at 3 * kLampPitch.
                const QRgb s = strip.pixel(kLampPitch * cell + x, y);
                // Only opaque strip pixels are compared; through the others the pane's background
                // may show.
                if (qAlpha(s) == 255 && shown.pixel(x0 + x, y0 + y) != s)
                    return false;
            }
        return true;
    }

    RecordingWindow frame;
    CountingStatusBar* bar = nullptr;
};

TEST_F(StatusBarFixture, LampsSwitchByTheTable)
{
    struct Case {
        const char* name;
        bool transmit, receive, transmitError, receiveError;
        int cell;
    };
    const Case cases[] = {
        {"both off", false, false, false, false, 0},
        {"receiving", false, true, false, false, 1},
        {"transmitting", true, false, false, false, 3},
        {"both active", true, true, false, false, 2},
        {"transmit active, receive error", true, false, false, true, 7},
        {"transmit error", false, false, true, false, 8},
        {"transmit error, receiving", false, true, true, false, 6},
        {"both errors", false, false, true, true, 5},
        {"receive error", false, false, false, true, 4},
    };
    // The bar keeps its lamps from one case to the next, so each case sets all four flags.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->SetTransmitLamp(c.transmit);
        bar->SetReceiveLamp(c.receive);
        bar->SetTransmitErrorLamp(c.transmitError);
        bar->SetReceiveErrorLamp(c.receiveError);
        EXPECT_EQ(bar->LampCell(), c.cell);
        EXPECT_TRUE(LampsShowCell(c.cell));
    }
    // The disabled lamp pane draws no text.
    EXPECT_EQ(bar->GetPaneText(13), QStringLiteral("never drawn"));

    // The same value again does not redraw.
    const int draws = bar->lampDraws;
    // The last case left only the receive error lit, so these two calls change nothing, while
    // lighting transmit afterwards is one change and one redraw.
    bar->SetReceiveErrorLamp(1);
    bar->SetTransmitLamp(0);
    EXPECT_EQ(bar->lampDraws, draws);
    bar->SetTransmitLamp(1);
    EXPECT_EQ(bar->lampDraws, draws + 1);
    EXPECT_TRUE(bar->IsReceiveErrorLamp());
    EXPECT_TRUE(bar->IsTransmitLamp());

    // Transmit is already lit; adding receive and clearing the error gives the "both active" case,
    // cell 2.
    bar->SetTransmitLamp(1);
    bar->SetReceiveLamp(1);
    bar->SetReceiveErrorLamp(0);
    bar->showMessage(QStringLiteral("Ready"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Ready"));
    EXPECT_EQ(bar->LampCell(), 2) << "both lamps lit, no error";
    EXPECT_FALSE(bar->grab().toImage().isNull());
    SaveScreenshot(*bar, QStringLiteral("status_bar"));
}

TEST_F(StatusBarFixture, PaneWidthsFollowTheirTexts)
{
    int id = 0;
    uint32_t style = 0;
    int width = 0;
    bar->GetPaneInfo(3, id, style, width);
    EXPECT_EQ(id, 33000);
    EXPECT_EQ(width, WholeWidth(*bar, QStringLiteral("ONLINE")));

    // The result tells whether anything changed: a new text does, the same text again does not.
    EXPECT_TRUE(bar->SetPaneTextAutoWidth(3, QStringLiteral("A much longer status text"), false));
    bar->GetPaneInfo(3, id, style, width);
    const int wide = width;
    EXPECT_EQ(wide, WholeWidth(*bar, QStringLiteral("A much longer status text")));
    EXPECT_FALSE(bar->SetPaneTextAutoWidth(3, QStringLiteral("A much longer status text"), false));
    // Still true with an unchanged width, as the text itself is new.
    EXPECT_TRUE(bar->SetPaneTextAutoWidth(3, QStringLiteral("Short"), true));
    bar->GetPaneInfo(3, id, style, width);
    EXPECT_EQ(width, wide) << "grow-only keeps the wider pane";
    EXPECT_EQ(bar->GetPaneText(3), QStringLiteral("Short"));
    EXPECT_TRUE(bar->SetPaneTextAutoWidth(3, QStringLiteral("S"), false));
    bar->GetPaneInfo(3, id, style, width);
    EXPECT_LT(width, wide);
    EXPECT_FALSE(bar->SetPaneTextAutoWidth(99, QStringLiteral("x"), false));
    EXPECT_EQ(bar->CommandToIndex(18), 8);
}

TEST_F(StatusBarFixture, HelpIdsPerPane)
{
    // A pane with an id gives that id plus 0x10000: 33000 + 65536 = 98536. Panes with id 0 and
    // points outside the panes share 0x50000.
    EXPECT_EQ(bar->HelpHitTest(CentreOf(3)), 33000u + 0x10000u);
    EXPECT_EQ(bar->HelpHitTest(CentreOf(8)), 18u + 0x10000u);
    EXPECT_EQ(bar->HelpHitTest(CentreOf(2)), 0x50000u) << "a separator pane";
    EXPECT_EQ(bar->HelpHitTest(CentreOf(0)), 0x50000u);
    EXPECT_EQ(bar->HelpHitTest(QPoint(bar->width() - 1, 0)), 0x50000u) << "no pane there";

    RecordingHelpService help;
    QHelpEvent whatsThis(QEvent::WhatsThis, CentreOf(13), bar->mapToGlobal(CentreOf(13)));
    QApplication::sendEvent(bar, &whatsThis);
    ASSERT_EQ(help.ids.size(), 1u);
    // The lamp pane answers help by its id 10 although it is disabled.
    EXPECT_EQ(help.ids[0], 10u + 0x10000u);
}

TEST_F(StatusBarFixture, DoubleClickOnTheUsersPaneShowsTheConnectedUsers)
{
    auto doubleClick = [&](int pane) {
        const QPoint at = CentreOf(pane);
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
        // Lets waiting events run before the log is read, so that an empty log for pane 1 is a
        // real result.
        Pump();
    };
    doubleClick(1); // the mode pane: nothing
    EXPECT_TRUE(frame.log.messages.empty());
    doubleClick(8);
    ASSERT_EQ(frame.log.messages.size(), 1u);
    EXPECT_EQ(frame.log.messages[0], (Received{CtlMsg::Command, uintptr_t(CommandId::ShowConnectedUsers), 0}));
}

} // namespace
