/*
 * These tests drive a link in two ways. Some start its worker thread on a fake wire that logs
 * writes and scripts the answers, while the test thread plays the window: it waits for posted
 * messages, then takes replies and moves the session on. Others start no worker, force a state and
 * call the link's steps directly, so one call's result, new state and posts can be compared with a
 * table. The wire record outlives the frame, so its log can still be read after a close. Waits on
 * the worker have a deadline, so a stuck worker fails a test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RecordingMessageTarget.h"
#include "TestDevice.h"
#include "comm/DEVICEComm.h"
#include "platform/WindowMessages.h"

namespace {

using namespace std::chrono_literals;
using Sent = FakeWire::Sent;

// The connect byte has this same form, so the helper cannot tell it from a poll; which of the two
// was sent follows from the link's state and the place in the log.
bool IsPoll(const Sent& s)
{
    return s.raw && s.message.length == 1 && s.message.data[0] == 0x9E && s.message.number == 0;
}

} // namespace

TEST(DEVICEComm, ConnectsAtOnceThenPollsOncePerPeriod)
{
    RecordingMessageTarget window;
    TestDevice link;
    CommTimings t = TestDevice::Fast();
    t.period = 20ms;
    auto wire = link.Start(&window, kStateConnect, t);

    ASSERT_TRUE(wire->WaitFor([](const auto& s) { return !s.empty(); }));
    EXPECT_TRUE(IsPoll(wire->Log()[0])) << "the connect byte goes out unframed at once";
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::ReplyWaiting) == 1; }));
    // The reply's arrival changes nothing by itself. The state moves when the window thread takes
    // the pair with ProcessReceived, which is why the link is still not online here.
    EXPECT_EQ(link.GetState(), kStateAwaitConnect);
    EXPECT_FALSE(link.IsOnline());

    EXPECT_EQ(link.ProcessReceived(0, kAllPairs), 1);
    EXPECT_EQ(link.GetState(), kStateOnline);
    EXPECT_TRUE(link.IsOnline());

    // Idle: a poll each period, each unframed and unnumbered.
    ASSERT_TRUE(wire->WaitFor([](const auto& s) { return s.size() >= 4; }));
    for (const auto& s : wire->Log())
        EXPECT_TRUE(IsPoll(s));
    // The log reaches four entries (the connect byte and three polls) as soon as the fourth is
    // written. Its reply may still be unread at that moment, so three good replies are all that
    // can be relied on.
    EXPECT_GE(link.GetWorker()->GetStatistics().goodReplies, 3u);
}

TEST(DEVICEComm, WakingAloneSendsNoPoll)
{
    // Polls go out only when the period ran out; with a long period, wakes
    // send nothing at all.
    TestDevice link;
    auto wire = link.Start(nullptr, kStateOnline);
    for (int i = 0; i < 20; ++i) {
        link.Poke();
        std::this_thread::sleep_for(1ms);
    }
    link.AddDataRequest(Framed(9));
    ASSERT_TRUE(wire->WaitFor([](const auto& s) { return !s.empty(); }));
    // Gives a stray poll time to show up. The log is read after this pause, so one entry means
    // that neither the twenty wakes nor the request brought a poll with it.
    std::this_thread::sleep_for(20ms);
    const auto log = wire->Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message.code, 9);
    EXPECT_FALSE(log[0].raw);
}

TEST(DEVICEComm, PairsAreAnnouncedOnceAndYieldedInOrder)
{
    RecordingMessageTarget window;
    TestDevice link;
    auto wire = link.Start(&window, kStateOnline);
    // The requests get codes 20 to 24 and, being the first on this link, numbers 1 to 5. Entry 3
    // of the taken pairs must therefore hold code 23 and number 4 on both request and reply.
    for (int i = 0; i < 5; ++i)
        link.AddDataRequest(Framed(20 + i));
    ASSERT_TRUE(WaitUntil([&] { return link.ReceivedCount() == 5; }));
    EXPECT_EQ(CountPosted(window, Msg::ReplyWaiting), 1u) << "one announcement for all waiting pairs";

    // A limited take leaves pairs waiting and announces them again.
    EXPECT_EQ(link.ProcessReceived(0, 2), 2);
    EXPECT_EQ(CountPosted(window, Msg::ReplyWaiting), 2u);
    EXPECT_EQ(link.ProcessReceived(0, kAllPairs), 3);
    EXPECT_EQ(CountPosted(window, Msg::ReplyWaiting), 2u) << "nothing left: no new announcement";
    EXPECT_EQ(link.ProcessReceived(0, kAllPairs), 0);

    ASSERT_EQ(link.taken.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(link.taken[i].request.code, 20 + i);
        EXPECT_EQ(link.taken[i].request.number, i + 1);
        EXPECT_EQ(link.taken[i].reply.number, i + 1);
    }

    // Once emptied, the next pair is announced again.
    link.AddDataRequest(Framed(30));
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::ReplyWaiting) == 3; }));
}

TEST(DEVICEComm, SequenceNumbersWrapToTwo)
{
    TestDevice link;
    link.queueReplies = false;
    auto wire = link.Start(nullptr, kStateOnline);
    constexpr int kCount = 2050;
    for (int i = 0; i < kCount; ++i)
        link.AddDataRequest(Framed(9));
    // The exchanges run one after another, so this many need far more than the default limit of
    // ten seconds might allow on a slow machine.
    ASSERT_TRUE(wire->WaitFor([](const auto& s) { return s.size() >= size_t(kCount); }, 60s));
    const auto log = wire->Log();
    // A log index is one behind its number: entry 0 carries 1 and entry 2045 carries 2046, the
    // highest. Entry 2046 starts again at 2, not 1, so entry 2049 carries 2 + 3 = 5.
    for (int i = 0; i < 2046; ++i)
        ASSERT_EQ(log[i].message.number, i + 1) << "at " << i;
    EXPECT_EQ(log[2046].message.number, 2);
    EXPECT_EQ(log[2047].message.number, 3);
    EXPECT_EQ(log[2049].message.number, 5);
}

TEST(DEVICEComm, DroppedReplyIsResentUnderTheSameNumber)
{
    TestDevice link;
    auto wire = link.Start(nullptr, kStateOnline);
    {
        // The worker is already running, and the frame calls the responder while it holds this
        // lock. Replacing the responder without the lock would race with a write.
        std::lock_guard guard(wire->lock);
        int calls = 0;
        // The counter lives inside the stored lambda, hence the capture by value and the mutable.
        // The code is tested before the counter is raised, so a raw byte cannot use up the one
        // dropped reply.
        wire->responder = [calls](const CMessage& m, bool raw) mutable -> std::vector<FakeWire::Outcome> {
            if (!raw && m.code == 9 && calls++ == 0)
                return {}; // the first reply never comes
            return FakeWire::Echo(m, raw);
        };
    }
    link.AddDataRequest(Framed(9));
    ASSERT_TRUE(WaitUntil([&] { return link.ReceivedCount() == 1; }));
    const auto log = wire->Log();
    ASSERT_EQ(log.size(), 2u);
    // A resend is the same message, not a new one, so it does not advance the sequence. The
    // statistics count writes instead: two sent, of which one timed out and one was answered.
    EXPECT_EQ(log[0].message.number, 1);
    EXPECT_EQ(log[1].message.number, 1);
    const auto stats = link.GetWorker()->GetStatistics();
    EXPECT_EQ(stats.sent, 2u);
    EXPECT_EQ(stats.timeouts, 1u);
    EXPECT_EQ(stats.goodReplies, 1u);
    EXPECT_EQ(link.GetState(), kStateOnline);
}

TEST(DEVICEComm, UnansweredRequestFallsBackToConnecting)
{
    RecordingMessageTarget window;
    TestDevice link;
    auto wire = link.Start(&window, kStateOnline);
    {
        std::lock_guard guard(wire->lock);
        // With no outcome queued, a read waits out the wire's readWait and returns LINK_TIMEOUT.
        // This holds for the connect byte as well as for the request.
        wire->responder = [](const CMessage&, bool) { return std::vector<FakeWire::Outcome>{}; };
    }
    link.AddDataRequest(Framed(9));
    // The first send and five resends, then the link connects again. The
    // connect byte it sends goes unanswered too, so the time-outs go on
    // counting past the six of the request.
    ASSERT_TRUE(WaitUntil([&] { return link.GetState() != kStateOnline; }));
    EXPECT_GE(link.GetWorker()->GetStatistics().timeouts, 6u);
    const auto log = wire->Log();
    size_t framed = 0;
    // Leaves out the raw connect bytes, which may already be in the log by now. What remains is
    // one first send and five resends of the request.
    for (const auto& s : log)
        framed += !s.raw && s.message.code == 9;
    EXPECT_EQ(framed, 6u) << "the request is not sent again while the link connects";
    EXPECT_EQ(CountPosted(window, Msg::BulkFailed), 0u) << "no transfer ran";
}

TEST(DEVICEComm, CallbacksSteerTheExchange)
{
    ScriptedCallback reply;
    reply.answers = {-1, 1, 0}; // read again, then resend, then accept
    TestDevice link;
    auto wire = std::shared_ptr<FakeWire>();
    // As these tests use it, Start takes the callbacks in the order write failure, read failure,
    // reply. Passing one in the wrong place would leave its script unused.
    wire = link.Start(nullptr, kStateOnline, TestDevice::Fast(), nullptr, nullptr, &reply);
    {
        std::lock_guard guard(wire->lock);
        wire->responder = [](const CMessage& m, bool raw) {
            auto a = FakeWire::Echo(m, raw);
            auto stale = a[0];
            stale.reply.number = 77; // a late answer to something else, then the right one
            return std::vector<FakeWire::Outcome>{stale, a[0]};
        };
    }
    link.AddDataRequest(Framed(9));
    ASSERT_TRUE(WaitUntil([&] { return link.ReceivedCount() == 1; }));
    // The first write queues replies 77 and 1. The callback sees 77 and answers -1, sees 1 and
    // answers 1, which resends. That write queues 77 and 1 anew, and the callback accepts 77. So
    // there are three replies seen but two writes, since reading again writes nothing.
    ASSERT_EQ(reply.replies.size(), 3u);
    EXPECT_EQ(reply.replies[0].number, 77);
    EXPECT_EQ(reply.replies[1].number, 1) << "read again took the next reply";
    EXPECT_EQ(reply.replies[2].number, 77) << "the resend's replies start afresh";
    EXPECT_EQ(wire->SentCount(), 2u);
    CDualMessage pair;
    ASSERT_TRUE(link.TakeReceived(pair));
    EXPECT_EQ(pair.reply.number, 77) << "the callback accepted it; the owner gets that pair";
}

TEST(DEVICEComm, ReadFailuresAreCountedByKind)
{
    ScriptedCallback readError;
    // One "read again" for each of the five failures, so a single write is enough to work through
    // all six outcomes. Any other answer would resend or give up before the good reply is reached.
    readError.answers = {-1, -1, -1, -1, -1};
    TestDevice link;
    auto wire = link.Start(nullptr, kStateOnline, TestDevice::Fast(), nullptr, &readError);
    {
        std::lock_guard guard(wire->lock);
        wire->responder = [](const CMessage& m, bool raw) {
            // Starting from the echoed reply keeps the request's code and number, so the reply
            // still fits the request. The three flags on it are counted in addition to the good
            // reply, not in place of it.
            CMessage flagged = FakeWire::Echo(m, raw)[0].reply;
            flagged.nak = 1;
            flagged.ctrl = 1;
            flagged.auth = 1;
            return std::vector<FakeWire::Outcome>{{LINK_BUFFER, {}},   {FRAME_LENGTH, {}}, {FRAME_CHECKSUM, {}},
                                                  {LINK_IO, {}},       {LINK_TIMEOUT, {}}, {LINK_OK, flagged}};
        };
    }
    link.AddDataRequest(Framed(9));
    ASSERT_TRUE(WaitUntil([&] { return link.ReceivedCount() == 1; }));
    // The good reply at the end does not go to this callback. Of the five failures, LINK_IO has no
    // counter of its own and ends up under otherFailures.
    EXPECT_EQ(readError.results, (std::vector<int>{LINK_BUFFER, FRAME_LENGTH, FRAME_CHECKSUM, LINK_IO, LINK_TIMEOUT}));
    const auto s = link.GetWorker()->GetStatistics();
    EXPECT_EQ(s.sent, 1u);
    EXPECT_EQ(s.goodReplies, 1u);
    EXPECT_EQ(s.bufferFailures, 1u);
    EXPECT_EQ(s.shortFrames, 1u);
    EXPECT_EQ(s.checksumErrors, 1u);
    EXPECT_EQ(s.otherFailures, 1u);
    EXPECT_EQ(s.timeouts, 1u);
    EXPECT_EQ(s.nakReplies, 1u);
    EXPECT_EQ(s.ctrlReplies, 1u);
    EXPECT_EQ(s.authReplies, 1u);
    link.GetWorker()->ResetStatistics();
    EXPECT_EQ(link.GetWorker()->GetStatistics().sent, 0u);
}

TEST(DEVICEComm, WriteFailuresGoToTheWriteCallback)
{
    ScriptedCallback writeError;
    writeError.answers = {1}; // resend once, then give up
    TestDevice link;
    auto wire = link.Start(nullptr, kStateOnline, TestDevice::Fast(), &writeError);
    {
        std::lock_guard guard(wire->lock);
        // The first write fails and the callback asks for a resend; the second fails too, and by
        // then the script has run out, which ends the request.
        wire->writeFailures = 2;
    }
    link.AddDataRequest(Framed(9));
    ASSERT_TRUE(WaitUntil([&] { return writeError.results.size() == 2; }));
    std::this_thread::sleep_for(20ms);
    // The fake wire logs a write before it decides whether to fail it, so this counts attempts.
    // The worker's own counter takes in successful writes alone and stays at 0.
    EXPECT_EQ(wire->SentCount(), 2u);
    EXPECT_EQ(link.GetWorker()->GetStatistics().sent, 0u) << "nothing went out";
    EXPECT_EQ(link.ReceivedCount(), 0u);
}

TEST(DEVICEComm, SnifferNeverKeepsSecrets)
{
    struct Case {
        int code;
        bool secret;
    };
    // Code 261 lies between blanked codes and is still kept, so the codes have to be told apart
    // one by one; a simple range would not pass.
    const Case cases[] = {{257, true}, {260, true}, {208, true}, {256, true}, {263, true}, {9, false}, {261, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TestDevice link;
        auto wire = link.Start(nullptr, kStateOnline);
        {
            std::lock_guard guard(wire->lock);
            wire->responder = [](const CMessage& m, bool raw) {
                auto a = FakeWire::Echo(m, raw);
                a[0].reply.SetData(std::vector<uint8_t>{'p', 'w', 'd'});
                return a;
            };
        }
        link.AddDataRequest(Framed(c.code, {'u', 's', 'e', 'r', 0, 's', 'e', 'c', 'r', 'e', 't'}));
        ASSERT_TRUE(WaitUntil([&] { return link.ReceivedCount() == 1; }));
        CMessage request, reply;
        link.GetWorker()->GetLastMessages(request, reply);
        EXPECT_EQ(request.code, c.code);
        EXPECT_EQ(request.length, 11u);
        EXPECT_EQ(reply.length, 3u);
        // Index 0 is the 'u' of the first string and index 6 the first 'e' of the second. Index 4
        // is the zero between them and would prove nothing. The lengths stay 11 and 3, so secret
        // data is overwritten with zeros, not cut off.
        EXPECT_EQ(request.data[0] == 0 && request.data[6] == 0, c.secret);
        EXPECT_EQ(reply.data[0] == 0, c.secret);
        // The pair for the window thread is the real one.
        CDualMessage pair;
        ASSERT_TRUE(link.TakeReceived(pair));
        EXPECT_EQ(pair.request.data[0], 'u');
    }
}

TEST(DEVICEComm, TransferRunsThroughAllStates)
{
    RecordingMessageTarget window;
    TestDevice link;
    auto wire = link.Start(&window, kStateOnline);
    EXPECT_FALSE(link.Transfer());
    ASSERT_TRUE(link.BeginSession(std::make_unique<CountingGenerator>(5)));
    // The worker, woken by the start, may already have asked for control.
    const int begun = link.GetState();
    EXPECT_TRUE(begun == kStateTransferBegun || begun == kStateAwaitControl) << begun;

    // The window thread's part, as the progress dialog plays it: take replies,
    // pull two messages at a time, start sending after the first pull,
    // acknowledge when all are sent.
    size_t seen = 0;
    bool done = false;
    // The loop below has no other way out if the transfer gets stuck; the deadline turns that into
    // a failed assertion.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done && std::chrono::steady_clock::now() < end) {
        // This is a copy of all messages posted so far, and seen marks how many have been handled.
        // Each one is acted on once and in order, even when handling it makes the link post more.
        const auto posted = window.Messages();
        if (seen == posted.size()) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        const auto m = posted[seen++];
        switch (m.msg) {
        case Msg::ReplyWaiting: link.ProcessReceived(0, kAllPairs); break;
        case Msg::BulkNeedMessages:
            // At two messages a pull, the five messages need at least three pulls, the last
            // bringing one. The link posts BulkNeedMessages again when its queue runs dry, so this
            // branch runs repeatedly.
            link.PullSessionMessages(2);
            link.ContinueSession();
            break;
        case Msg::BulkAllSent: link.AcknowledgeSession(); break;
        case Msg::BulkDone: done = true; break;
        default: break;
        }
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(link.GetState(), kStateOnline);
    EXPECT_FALSE(link.Transfer());
    EXPECT_EQ(CountPosted(window, Msg::BulkMessageTaken), 5u);
    EXPECT_EQ(CountPosted(window, Msg::BulkAllSent), 1u);
    EXPECT_EQ(CountPosted(window, Msg::BulkFailed), 0u);

    // On the line: take control, open, the five messages, commit, finish status
    // until done, release; all framed and numbered.
    std::vector<int> codes;
    for (const auto& s : wire->Log()) {
        EXPECT_FALSE(s.raw);
        EXPECT_GT(s.message.number, 0);
        // Folds repeats of 56 in a row into one entry, because how often the finish status is
        // asked depends on timing. A repeat of any other code is kept and makes the comparison
        // below fail.
        if (codes.empty() || codes.back() != s.message.code || s.message.code != 56)
            codes.push_back(s.message.code);
    }
    EXPECT_EQ(codes, (std::vector<int>{46, 4, 100, 101, 102, 103, 104, 3, 56, 47}));
}

TEST(DEVICEComm, BeginSessionOnlyWhenOnline)
{
    for (int state : {0, 1, 2, 7, 8, 13, 18}) {
        SCOPED_TRACE(state);
        TestDevice link;
        link.Force(state);
        EXPECT_FALSE(link.BeginSession(std::make_unique<CountingGenerator>(1)));
        // A refused session must leave no trace. If the link stayed marked as in a transfer,
        // queued data requests would be held back for a session that never runs.
        EXPECT_EQ(link.GetState(), state);
        EXPECT_FALSE(link.Transfer());
    }
}

TEST(DEVICEComm, EndSessionFromEveryState)
{
    for (int state = 0; state <= 18; ++state) {
        SCOPED_TRACE(state);
        TestDevice link;
        link.Force(state, state >= kStateTransferBegun);
        link.EndSession();
        int expected = state;
        // The expectation relies on the numeric order of the states. Those before
        // kStateTransferBegun have no session to end, and those past kStateAwaitFinish stay as
        // they are, since the release is already under way.
        if (state == kStateTransferBegun)
            expected = kStateOnline; // control was never asked for
        else if (state >= kStateAwaitControl && state <= kStateAwaitFinish)
            expected = kStateRelease; // control may be held: release it
        EXPECT_EQ(link.GetState(), expected);
        if (state == kStateTransferBegun) {
            EXPECT_FALSE(link.Transfer());
        }
    }
}

TEST(DEVICEComm, EndSessionWhileSendingReleasesControl)
{
    RecordingMessageTarget window;
    TestDevice link;
    auto wire = link.Start(&window, kStateOnline);
    // Ending the session from here moves the link to the release state. The worker then sends 47,
    // and taking its reply brings the link back online and posts BulkDone, so the window hears of
    // the end only after control was given back.
    link.Force(kStateSending, true);
    link.EndSession();
    ASSERT_TRUE(wire->WaitFor([](const auto& s) { return !s.empty(); }));
    EXPECT_EQ(wire->Log()[0].message.code, 47);
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::ReplyWaiting) == 1; }));
    link.ProcessReceived(0, kAllPairs);
    EXPECT_EQ(link.GetState(), kStateOnline);
    EXPECT_EQ(CountPosted(window, Msg::BulkDone), 1u);
}

TEST(DEVICEComm, ProcessReceivedMovesTheStates)
{
    struct Case {
        int state;
        int replyCode;
        int after;
        uint32_t posted; // 0: none
    };
    // A state moves on only for the reply code it waits for. In the last two rows the code belongs
    // to another step: the pair is still taken and counted, but the state stays and nothing is
    // posted.
    const Case cases[] = {
        {kStateAwaitConnect, 1, kStateOnline, 0},
        {kStateOnline, 1, kStateOnline, 0},
        {kStateAwaitControl, 46, kStateControlGranted, 0},
        {kStateAwaitOpen, 4, kStatePulling, Msg::BulkNeedMessages},
        {kStateClosing, 3, kStateAwaitFinish, 0},
        {kStateAwaitFinish, 56, kStateRelease, 0},
        {kStateAwaitRelease, 47, kStateOnline, Msg::BulkDone},
        {kStateAwaitControl, 47, kStateAwaitControl, 0},
        {kStateAwaitConnect, 46, kStateAwaitConnect, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " / " << c.replyCode);
        RecordingMessageTarget window;
        TestDevice link;
        link.SetOwnerOnly(&window);
        link.Force(c.state, c.state >= kStateTransferBegun);
        CDualMessage pair;
        pair.reply.code = c.replyCode;
        // Queued by hand, the pair brings no ReplyWaiting post with it here, so the window's list
        // holds at most the one message caused by the change of state.
        link.QueueReceived(pair);
        EXPECT_EQ(link.ProcessReceived(0, kAllPairs), 1);
        EXPECT_EQ(link.GetState(), c.after);
        const auto posted = window.Messages();
        if (c.posted) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].msg, c.posted);
        } else {
            EXPECT_TRUE(posted.empty());
        }
    }
}

TEST(DEVICEComm, NextMessageSkeleton)
{
    struct Case {
        const char* name;
        int state;
        bool pairWaiting;
        bool pollOnly;
        int result;
        int code;
        int byte; // first data byte, -1: no data
        int after;
    };
    const Case cases[] = {
        {"not connected: connect next", kStateNotConnected, false, false, kNextNothing, 0, -1, kStateConnect},
        {"not connected, pairs waiting", kStateNotConnected, true, false, kNextNothing, 0, -1, kStateNotConnected},
        {"awaiting the connect reply", kStateAwaitConnect, false, false, kNextNothing, 0, -1, kStateConnect},
        {"reply waiting for the window", kStateAwaitConnect, true, false, kNextNothing, 0, -1, kStateAwaitConnect},
        {"connect byte", kStateConnect, false, false, kNextUnframedAtOnce, 0, 0x9E, kStateAwaitConnect},
        {"disconnect byte", kStateDisconnect, false, false, kNextUnframedAtOnce, 0, 0x1A, kStateNotConnected},
        {"idle: poll", kStateOnline, false, false, kNextUnframedPoll, 0, 0x9E, kStateOnline},
        {"suspended: poll even in a transfer", kStateTransferBegun, false, true, kNextUnframedPoll, 0, 0x9E,
         kStateTransferBegun},
        {"take control", kStateTransferBegun, false, false, kNextFramed, 46, -1, kStateAwaitControl},
        {"base has no code 4", kStateControlGranted, false, false, kNextUnframedPoll, 0, 0x9E,
         kStateControlGranted},
        {"commit", kStateClosing, false, false, kNextFramed, 3, -1, kStateAwaitFinish},
        {"finish status, repeated", kStateAwaitFinish, false, false, kNextFramed, 56, -1, kStateAwaitFinish},
        {"release", kStateRelease, false, false, kNextFramed, 47, -1, kStateAwaitRelease},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDevice link;
        // Without an opening message from the test link, the granted state has nothing to send. It
        // must fall back to a poll and stay where it is, not skip ahead.
        link.sendOpen = false;
        link.Force(c.state, c.state >= kStateTransferBegun);
        if (c.pollOnly)
            link.Suspend();
        // A waiting pair may be the connect reply that the window has not taken yet, so the state
        // must hold. With no pair waiting, the reply is lost and the link goes back to
        // kStateConnect to send the byte again.
        if (c.pairWaiting)
            link.QueueReceived(CDualMessage());
        CMessage m;
        EXPECT_EQ(link.NextMessage(m), c.result);
        // The state moves when the message is handed out, before anything is written. Connecting
        // from scratch takes two calls: the first returns nothing and moves to kStateConnect, the
        // second returns 0x9E and moves to kStateAwaitConnect.
        EXPECT_EQ(link.GetState(), c.after);
        if (c.result != kNextNothing) {
            EXPECT_EQ(m.code, c.code);
            if (c.byte >= 0) {
                EXPECT_EQ(m.length, 1u);
                EXPECT_EQ(m.data[0], c.byte);
            } else {
                EXPECT_EQ(m.length, 0u);
            }
        }
    }
}

TEST(DEVICEComm, DataRequestsWaitWhileATransferRuns)
{
    TestDevice link;
    link.Force(kStateAwaitControl, true);
    link.AddDataRequest(Framed(9));
    CMessage m;
    // The transfer holds the request back but does not drop it: once the link is online with no
    // transfer, the next call hands it out.
    EXPECT_EQ(link.NextMessage(m), kNextUnframedPoll);
    link.Force(kStateOnline, false);
    EXPECT_EQ(link.NextMessage(m), kNextFramed);
    EXPECT_EQ(m.code, 9);
}

TEST(DEVICEComm, SendingStateTakesQueuedMessages)
{
    RecordingMessageTarget window;
    TestDevice link;
    link.SetOwnerOnly(&window);
    link.Force(kStateSending, true);
    link.QueueOutgoing(Framed(100));
    link.QueueOutgoing(Framed(101));
    CMessage m;
    EXPECT_EQ(link.NextMessage(m), kNextFramed);
    EXPECT_EQ(m.code, 100);
    EXPECT_EQ(link.NextMessage(m), kNextFramed);
    EXPECT_EQ(m.code, 101);
    EXPECT_EQ(link.GetState(), kStateSending);
    // Nothing more will come: all sent.
    link.PullSessionMessages(0); // leaves "more" set with nothing pulled
    // An empty queue alone does not end the sending. As long as more may be pulled, the link
    // polls, asks the window for messages and keeps its state, so the transfer is not committed
    // too early.
    EXPECT_EQ(link.NextMessage(m), kNextUnframedPoll);
    auto posted = window.Messages();
    ASSERT_GE(posted.size(), 3u);
    // The first value after the message id is the number of messages still queued: 1 after the
    // first of two was taken, 0 after the second.
    EXPECT_EQ(posted[0], (RecordingMessageTarget::Message{Msg::BulkMessageTaken, 1, 0, false}));
    EXPECT_EQ(posted[1], (RecordingMessageTarget::Message{Msg::BulkMessageTaken, 0, 0, false}));
    EXPECT_EQ(posted.back().msg, Msg::BulkNeedMessages) << "queue dry, generator may have more";
    EXPECT_EQ(link.GetState(), kStateSending);
}

TEST(DEVICEComm, BaseErrorCallback)
{
    struct Case {
        const char* name;
        int state;
        bool transfer;
        int result;
        int answer;
        int after;
        bool failPosted;
    };
    // Only a time-out while online earns a resend, and the answer is the number of retries left.
    // Another kind of failure makes the link connect again at once, and a running transfer is then
    // reported to the window as failed.
    const Case cases[] = {
        {"not connected", kStateNotConnected, false, LINK_TIMEOUT, 0, kStateNotConnected, false},
        {"connecting", kStateConnect, false, LINK_TIMEOUT, 0, kStateConnect, false},
        {"disconnecting", kStateDisconnect, false, LINK_IO, 0, kStateDisconnect, false},
        {"connect unanswered", kStateAwaitConnect, false, LINK_TIMEOUT, 0, kStateConnect, false},
        {"time-out with retries left", kStateOnline, false, LINK_TIMEOUT, 5, kStateOnline, false},
        {"other failure", kStateOnline, false, FRAME_CHECKSUM, 0, kStateConnect, false},
        {"failure in a transfer", kStateSending, true, LINK_IO, 0, kStateConnect, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageTarget window;
        TestDevice link;
        link.SetOwnerOnly(&window);
        link.Force(c.state, c.transfer);
        EXPECT_EQ(link.ErrorCallback(c.result), c.answer);
        EXPECT_EQ(link.GetState(), c.after);
        const auto posted = window.Messages();
        if (c.failPosted) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].msg, Msg::BulkFailed);
            // The failure code travels in an unsigned parameter; the signed cast lets a negative
            // code compare equal again.
            EXPECT_EQ(intptr_t(posted[0].wParam), c.result);
        } else {
            EXPECT_TRUE(posted.empty());
        }
    }

    // Five resends after time-outs, then the link connects again.
    TestDevice link;
    link.Force(kStateOnline);
    // Each call returns the retries left and then takes one off: 5, 4, 3, 2, 1. The sixth time-out
    // returns 0 and makes the link reconnect, which gives one send and five resends for a message.
    for (int left = 5; left > 0; --left)
        EXPECT_EQ(link.ErrorCallback(LINK_TIMEOUT), left);
    EXPECT_EQ(link.ErrorCallback(LINK_TIMEOUT), 0);
    EXPECT_EQ(link.GetState(), kStateConnect);
    CMessage m;
    link.Force(kStateOnline);
    link.NextMessage(m);
    EXPECT_EQ(link.Retries(), 5) << "every new message gets its retries back";
}

TEST(DEVICEComm, SuspendSendsOnlyPollsUntilResumed)
{
    TestDevice link;
    CommTimings t = TestDevice::Fast();
    t.period = 15ms;
    auto wire = link.Start(nullptr, kStateOnline, t);
    link.Suspend();
    // Asked for after Suspend, so the worker has no chance to send it first. It stays queued and
    // goes out after Resume.
    link.AddDataRequest(Framed(9));
    ASSERT_TRUE(wire->WaitFor([](const auto& s) { return s.size() >= 3; }));
    for (const auto& s : wire->Log())
        EXPECT_TRUE(IsPoll(s)) << "only polls while suspended";
    link.Resume();
    ASSERT_TRUE(wire->WaitFor([](const auto& s) {
        for (const auto& x : s)
            if (!x.raw && x.message.code == 9)
                return true;
        return false;
    }));
}

TEST(DEVICEComm, HeldWorkerSendsNothing)
{
    TestDevice link;
    CommTimings t = TestDevice::Fast();
    t.period = 5ms;
    auto wire = link.Start(nullptr, kStateOnline, t);
    // Makes sure the worker is up and exchanging before it is held; otherwise the silence that
    // follows would prove nothing.
    ASSERT_TRUE(wire->WaitFor([](const auto& s) { return s.size() >= 1; }));
    link.HoldExchanges();
    // An exchange the worker had already begun may still finish; none starts.
    const size_t before = wire->SentCount();
    link.AddDataRequest(Framed(9));
    std::this_thread::sleep_for(60ms); // many periods
    EXPECT_LE(wire->SentCount(), before + 1);
    // The request was added after the hold, so even an exchange that was still finishing cannot be
    // this one. Unlike a suspended link, a held one does not keep polling.
    for (const auto& sent : wire->Log())
        EXPECT_FALSE(!sent.raw && sent.message.code == 9) << "the request asked for while held went out";
    link.ReleaseExchanges();
    ASSERT_TRUE(wire->WaitFor([](const auto& s) {
        for (const auto& x : s)
            if (!x.raw && x.message.code == 9)
                return true;
        return false;
    }));
}

TEST(DEVICEComm, CloseStopsTheWorkerAndSaysGoodbye)
{
    TestDevice link;
    auto wire = link.Start(nullptr, kStateOnline);
    link.AddDataRequest(Framed(9));
    ASSERT_TRUE(wire->WaitFor([](const auto& s) { return !s.empty(); }));
    link.Close();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.GetWorker(), nullptr);
    EXPECT_EQ(link.GetFrame(), nullptr);
    EXPECT_EQ(link.GetState(), kStateNotConnected);
    const auto log = wire->Log();
    // At least the request and the goodbye. The goodbye is the same raw 0x1A that the disconnect
    // state hands out, and it must be the last entry.
    ASSERT_GE(log.size(), 2u);
    EXPECT_TRUE(log.back().raw);
    EXPECT_EQ(log.back().message.length, 1u);
    EXPECT_EQ(log.back().message.data[0], 0x1A);
    // Nothing after the goodbye: the worker had ended before it.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(wire->SentCount(), log.size());
    link.Close(); // a second close does nothing
    EXPECT_EQ(wire->SentCount(), log.size());
}

namespace {
// A reply callback that asks the window thread, as the link driver's does
// before it gives up on a refused request.
class AskingCallback : public CCallback {
public:
    explicit AskingCallback(CDEVICEComm& link) : m_link(link) {}
    using CCallback::OnEvent;
    // Runs on the worker thread and blocks it until the window answers or the link closes. In the
    // second case the last argument, -99, comes back as the answer.
    int OnEvent(CDualMessage& pair) override
    {
        answer = int(m_link.AskOwnerWindow(Msg::LinkRefused, uintptr_t(pair.reply.code), 1, -99));
        // Set after the answer is stored, so a test that sees this flag can read the answer. Both
        // are atomic because the worker writes them while the test thread reads.
        asked = true;
        return 0;
    }
    std::atomic<int> answer{0};
    std::atomic<bool> asked{false};

private:
    CDEVICEComm& m_link;
};
} // namespace

TEST(DEVICEComm, WindowQuestionIsAnswered)
{
    RecordingMessageTarget window;
    TestDevice link;
    AskingCallback ask(link);
    link.Start(&window, kStateOnline, TestDevice::Fast(), nullptr, nullptr, &ask);
    link.AddDataRequest(Framed(9));
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::LinkRefused) == 1; }));
    // The question is already posted but not answered, so the callback must still be waiting
    // inside AskOwnerWindow.
    EXPECT_FALSE(ask.asked);
    link.AnswerOwnerWindow(4);
    ASSERT_TRUE(WaitUntil([&] { return ask.asked.load(); }));
    EXPECT_EQ(ask.answer, 4);
}

TEST(DEVICEComm, CloseEndsAWaitForTheWindow)
{
    RecordingMessageTarget window;
    TestDevice link;
    AskingCallback ask(link);
    link.Start(&window, kStateOnline, TestDevice::Fast(), nullptr, nullptr, &ask);
    link.AddDataRequest(Framed(9));
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::LinkRefused) == 1; }));
    link.Close(); // would never return if the worker kept waiting
    // Checked without waiting: the worker has ended by the time Close returns, so the callback
    // must have run to its end.
    EXPECT_TRUE(ask.asked);
    EXPECT_EQ(ask.answer, -99);
    link.AnswerOwnerWindow(4); // a late answer finds nobody waiting
}
