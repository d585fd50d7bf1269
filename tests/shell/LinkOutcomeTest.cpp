// The link outcome's decisions without a window: which text a failed
// attempt shows and how often, how a 0x0942 is read, and the texts of a
// refused message, a failed resize and another intercom's name.

#include <gtest/gtest.h>

#include "shell/LinkOutcome.h"

namespace {

// SetReason stores why the attempt failed and TakeFailureText uses it up: once the text is taken,
// IsReasonKnown is false again. The attempt still remembers what it has told, so setting the same
// reason anew yields nullopt until Reset clears that memory.
TEST(LinkOutcome, FailureTextOncePerAttempt)
{
    struct Case {
        const char* name;
        int reason; // 0: none known
        const char* text;
    };
    // A reason without a text of its own, here -3, falls back to the general sentence about failed
    // communication.
    const Case cases[] = {
        {"not an intercom", kReasonNotIntercom, "The device is not an intercom, entering FILE mode."},
        {"slave controller", kReasonSlaveController,
         "The device is a slave controller.  Please connect to the master controller."},
        {"bad layout", -3, "Qorvix cannot communicate with the connected device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkAttempt attempt;
        attempt.SetReason(c.reason);
        EXPECT_EQ(attempt.TakeFailureText().value_or("-"), c.text);
        EXPECT_FALSE(attempt.IsReasonKnown());
        // The same reason again in this attempt stays silent ...
        attempt.SetReason(c.reason);
        EXPECT_FALSE(attempt.TakeFailureText().has_value());
        // ... a new attempt shows it again.
        attempt.Reset();
        attempt.SetReason(c.reason);
        EXPECT_EQ(attempt.TakeFailureText().value_or("-"), c.text);
    }
    // Without a reason the once-only rule does not apply: two takes in a row both give the text,
    // with no Reset between them.
    LinkAttempt none;
    EXPECT_EQ(none.TakeFailureText().value_or("-"), "Unable to contact an intercom, entering FILE mode");
    EXPECT_EQ(none.TakeFailureText().value_or("-"), "Unable to contact an intercom, entering FILE mode");
}

TEST(LinkOutcome, CommErrorKinds)
{
    struct Case {
        uintptr_t w;
        intptr_t l;
        bool helloSwitch;
        CommErrorKind kind;
    };
    // The second value decides first: 1 makes it a refusal, whatever helloSwitch says. With 0
    // there, a first value other than 0 is a link failure even during a hello switch, so
    // helloSwitch counts just for the pair 0,0.
    const Case cases[] = {
        {0x2A, 1, false, CommErrorKind::Refusal},
        {0x2A, 1, true, CommErrorKind::Refusal},
        {1, 0, false, CommErrorKind::LinkFailure},
        {3, 0, true, CommErrorKind::LinkFailure},
        // The reply handling refused the intercom's hello: a failure too...
        {0, 0, false, CommErrorKind::LinkFailure},
        // ...unless it is the switch to the extended hello.
        {0, 0, true, CommErrorKind::HelloSwitch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "," << c.l << "," << c.helloSwitch);
        EXPECT_EQ(ClassifyCommError(c.w, c.l, c.helloSwitch), c.kind);
    }
}

TEST(LinkOutcome, Texts)
{
    // The type is printed as three lower-case hex digits with leading zeros, so 0x2A reads 02a.
    // Type 0x52 has a text of its own without the number.
    EXPECT_EQ(RefusalText(0x2A), "NAK occurred in message type 02a.");
    EXPECT_EQ(RefusalText(0x123), "NAK occurred in message type 123.");
    EXPECT_EQ(RefusalText(0x52), "A device download message was refused. \nThe destination device may have "
                                 "insufficient memory, or a transmission error may have occurred.");

    struct Resize {
        uintptr_t bits;
        const char* text;
    };
    // The lowest set bit names the cause: 7 is 1+2+4 and reports RAM, 6 is 2+4 and reports FLASH,
    // 4 alone reports the parameters. In 8 none of these three bits is set, so it is as unknown as
    // 0.
    const Resize resizes[] = {
        {1, "Intercom resizing FAILED, because there was not enough RAM."},
        {7, "Intercom resizing FAILED, because there was not enough RAM."},
        {6, "Intercom resizing FAILED, because there was not enough FLASH."},
        {4, "Intercom resizing FAILED, because there was one or more invalid parameters."},
        {0, "Intercom resizing FAILED, because of an unknown error."},
        {8, "Intercom resizing FAILED, because of an unknown error."},
    };
    for (const auto& r : resizes) {
        SCOPED_TRACE(r.bits);
        EXPECT_EQ(ResizeFailedText(r.bits), r.text);
    }

    // A name that contains %1 must come out unchanged: filling in one name must not replace
    // characters that arrived with the other. The rfind from position 0 checks that the text
    // starts with this passage.
    const std::string text = NameMismatchText("STUDIO", "%1 OB");
    EXPECT_EQ(text.rfind("Qorvix is configured to communicate with an intercom named 'STUDIO'.\nHowever the "
                         "contacted intercom reports its name as '%1 OB'.",
                         0),
              0u);
    EXPECT_NE(text.find("Use the 'Options | Communications'"), std::string::npos);
    EXPECT_NE(text.find("If your intention is to connect to the intercom named '%1 OB',\nthen you must use"),
              std::string::npos);
}

TEST(LinkOutcome, OperationRunning)
{
    // The flag matters for state 6, which counts as running only with it set; 8 and 18 run without
    // it, while 1 does not.
    EXPECT_FALSE(IsLinkOperationRunning(6, false));
    EXPECT_TRUE(IsLinkOperationRunning(6, true));
    EXPECT_TRUE(IsLinkOperationRunning(8, false));
    EXPECT_TRUE(IsLinkOperationRunning(18, false));
    EXPECT_FALSE(IsLinkOperationRunning(1, false));
}

} // namespace
