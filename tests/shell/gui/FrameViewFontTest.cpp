// The font size commands of the frame re-create the shown view in the size
// chosen: a list view's rows, the keypanel view's keys and a panel view's
// keys grow and shrink with it.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QApplication>

#include "../../keypanel/gui/KeypanelFrameFixture.h"
#include "FrameIds.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "panels/gui/RWS32View.h"
#include "panels/gui/TwoRowAssnEdit.h"
#include "resources/gui/PartyLineView.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kCmdSmall = 32908, kCmdMedium = 32907, kCmdLarge = 32906, kCmdExtraLarge = 32905;
constexpr int kCmdIncrease = 32852, kCmdDecrease = 32853;

} // namespace

class FrameViewFont : public KeypanelFrameGui {
protected:
    FrameViewFont() { CRWS32View::s_byPanel = true; }
    ~FrameViewFont() override { CRWS32View::s_byPanel = true; }

    // Runs a command of the frame and answers the view shown afterwards.
    CZunFormView* Run(int command)
    {
        frame->OnCommand(command);
        EXPECT_TRUE(PumpEventsUntil([&] { return !frame->IsViewSwitchDeferred() && frame->ActiveView(); }));
        QApplication::processEvents();
        return qobject_cast<CZunFormView*>(frame->ActiveView());
    }
};

TEST_F(FrameViewFont, EachSizeCommandSizesTheShownView)
{
    struct Case {
        const char* name;
        int command;
        std::function<int(CZunFormView&)> cellHeight;
    };
    const Case cases[] = {
        {"party lines: a row of the list", kCmdPartyLines,
         [](CZunFormView& view) { return qobject_cast<CPartyLineView*>(&view)->TheList()->rowHeight(0); }},
        {"keypanel: a key", kCmdKeypanels,
         [](CZunFormView& view) { return qobject_cast<CKeypanelView*>(&view)->Edit(0, 0)->height(); }},
        {"RWS-32: a key", kCmdRws32,
         [](CZunFormView& view) { return qobject_cast<CRWS32View*>(&view)->TwoRowKeyEdit(true, 1)->height(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFrame();
        ASSERT_NE(Run(c.command), nullptr);
        std::map<int, int> heights; // by point size
        for (auto [command, size] : {std::pair{kCmdSmall, 9}, {kCmdMedium, 10}, {kCmdLarge, 12}, {kCmdExtraLarge, 14}}) {
            SCOPED_TRACE(size);
            CZunFormView* view = Run(command);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(frame->ViewFontSize(), size);
            EXPECT_EQ(view->font().pointSize(), size);
            heights[size] = c.cellHeight(*view);
        }
        EXPECT_LT(heights[9], heights[10]);
        EXPECT_LT(heights[10], heights[12]);
        EXPECT_LT(heights[12], heights[14]);
        // Decrease and Increase step along the same sizes.
        EXPECT_EQ(c.cellHeight(*Run(kCmdDecrease)), heights[12]);
        EXPECT_EQ(c.cellHeight(*Run(kCmdIncrease)), heights[14]);
        frame.reset();
    }
}
