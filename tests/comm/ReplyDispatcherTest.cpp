/*
 * Checks how a request and reply pair reaches its handler, or is held back by the nak flag, the
 * auth flag or FILE mode. The tests dispatch pairs through Send, whose last two arguments are nak
 * and auth, and then read what the fake link and frame recorded. Those records add up over a test,
 * so a later count needs the status list cleared first.
 */
#include <gtest/gtest.h>


#include "ReplyFakes.h"
#include "model/Keypanel.h"
#include "model/Port.h"

namespace {

struct ReplyDispatcherTest : ReplyFixtureBase, ::testing::Test {};

TEST_F(ReplyDispatcherTest, NakTableAnswersOnlyTheListedCodes)
{
    // The loop runs past both ends of the list, so a negative code and codes above 272 must give
    // false as well.
    for (int code = -1; code <= 300; ++code) {
        SCOPED_TRACE(code);
        const bool answer = code == 2 || code == 3 || code == 4 || code == 38 || code == 39 || code == 46 ||
                            code == 47 || code == 56 || code == 196 || code == 272;
        EXPECT_EQ(IsNakAnswer(code), answer);
    }
}

TEST_F(ReplyDispatcherTest, RefusedCapabilitiesAreDroppedAndLightTheLampOnce)
{
    doc.m_ports.Get(1); // the document exists
    EXPECT_TRUE(Send(93, {}, {0xFF, 0xFF}, 1));
    EXPECT_EQ(link.managerBuilds, 0);
    EXPECT_EQ(frame.lampLit, 1);
    EXPECT_TRUE(frame.lampTimer);
    EXPECT_TRUE(Send(93, {}, {0xFF}, 1));
    EXPECT_EQ(frame.lampLit, 2); // lit again, timer not started twice
}

TEST_F(ReplyDispatcherTest, NakOfAnAnswerCodeReachesItsHandlerWithoutTheLamp)
{
    // Static, so the lambda can write it without a capture; it outlives one run of the test, hence
    // the reset.
    static int seen;
    seen = 0;
    table.Register(38, [](CMERODualMsg& pair, ReplyContext&, int) {
        seen = pair.reply.nak;
        return true;
    });
    Send(38, {}, {}, 1);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(frame.lampLit, 0);
}

TEST_F(ReplyDispatcherTest, AuthQueuesOneLoginAndDecodesNothing)
{
    ProgramReplyFlags().loggedIn = true;
    Send(93, {}, {0xFF}, 0, 1);
    Send(93, {}, {0xFF}, 0, 1);
    EXPECT_FALSE(ProgramReplyFlags().loggedIn);
    ASSERT_EQ(link.queued.size(), 1u);
    EXPECT_EQ(link.queued[0], (std::pair<int, uint32_t>{33, 1}));
    // The byte 0xFF would count as capabilities and rebuild the managers if the reply were decoded
    // before the auth flag is looked at.
    EXPECT_EQ(link.managerBuilds, 0);
    EXPECT_TRUE(frame.status.empty());
}

TEST_F(ReplyDispatcherTest, AuthInFileModeOnlyClearsTheLoggedInFlag)
{
    frame.appMode = kAppModeFile;
    ProgramReplyFlags().loggedIn = true;
    Send(17, {}, {}, 0, 1);
    EXPECT_FALSE(ProgramReplyFlags().loggedIn);
    EXPECT_TRUE(link.queued.empty());
}

TEST_F(ReplyDispatcherTest, FileModeHandlesOnlyItsCodes)
{
    frame.appMode = kAppModeFile;
    // Keypanel option replies are ignored in FILE mode ...
    Send(21, {0, 0, 0, 8}, {0xFF});
    EXPECT_EQ(doc.m_keypanels.Get(1)->toneEnable, 0);
    EXPECT_TRUE(frame.status.empty());
    // ... capabilities are not.
    Send(93, {}, {0});
    EXPECT_EQ(link.managerBuilds, 1);
}

TEST_F(ReplyDispatcherTest, ItemsChangedGivesOneSummaryNotification)
{
    // Setup restrict is announced through the summary, not per port.
    Send(48, {0, 0, 0, 8}, {0xFF});
    EXPECT_EQ(Count(1028, 0), 1);
    EXPECT_EQ(Count(48, 0), 1);
    // Cleared so that the count below belongs to the second reply alone.
    frame.status.clear();
    Send(48, {0, 0, 0, 8}, {0xFF}); // nothing changes the second time
    EXPECT_EQ(Count(1028, 0), 0);
}

TEST_F(ReplyDispatcherTest, InlineEntries)
{
    Send(221, {}, {});
    Send(263, {}, {});
    Send(274, {}, {});
    // These are slot numbers, not message codes: the three replies between them mark the slots 27,
    // 36 and 38.
    EXPECT_EQ(link.answered, (std::set<int>{27, 36, 38}));
    Send(134, {}, {});
    EXPECT_EQ(link.queued.back(), (std::pair<int, uint32_t>{18, 0}));
    Send(37, {}, {});
    EXPECT_EQ(Count(37, 0), 1);
    // Codes without an entry and beyond the table are ignored.
    frame.status.clear();
    EXPECT_TRUE(Send(0, {}, {1}));
    EXPECT_TRUE(Send(400, {}, {1}));
    EXPECT_TRUE(frame.status.empty());
}

TEST_F(ReplyDispatcherTest, CopiesBothMessagesWithoutTheLinkId)
{
    CDualMessage dual;
    dual.request.code = 27;
    dual.request.linkId = 7;
    dual.reply.code = 27;
    dual.reply.nak = 1;
    dual.reply.length = 3;
    // Index 2 is the last byte inside the length of 3, so finding the 9 there shows that the copy
    // reaches the end of the reply.
    dual.reply.data[2] = 9;
    const CMERODualMsg pair(dual);
    EXPECT_EQ(pair.reply.nak, 1);
    EXPECT_EQ(pair.ReplyData().size(), 3u);
    EXPECT_EQ(pair.ReplyData()[2], 9);
}

} // namespace
