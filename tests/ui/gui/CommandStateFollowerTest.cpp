// The command states follow a burst of events with one update after it;
// the update's own questions to the views start no other.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "EventPump.h"
#include "ui/gui/CommandStateFollower.h"
#include "ui/gui/ControlOwner.h"

TEST(CommandStateFollower, OneUpdateAfterABurstAndNoneFromItsOwnQuestions)
{
    constexpr uint32_t kRefresh = 0x8401;
    constexpr uint32_t kAskCut = 0x8413;
    QWidget view;
    int updates = 0;
    CommandStateFollower follower([&] {
        ++updates;
        SendToWidget(&view, kAskCut, 0, 0); // as the frame asks the active view
    });
    ASSERT_FALSE(follower.IsPending());

    // Replies refresh the view many times over before the queue is empty.
    for (int i = 0; i < 50; ++i)
        PostToWidget(&view, kRefresh, 0, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return updates > 0 && !follower.IsPending(); }));
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(follower.IsPending());
}
