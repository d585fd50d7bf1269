#include <gtest/gtest.h>

#include "ScopedRestore.h"
#include "ScriptedPrompt.h"
#include "platform/AfterReply.h"
#include "platform/HelpingPrompt.h"
#include "platform/UserPrompt.h"

TEST(UserPrompt, ScriptedAnswersAndDefaults)
{
    ScriptedPrompt prompt;
    prompt.Answer(AnswerNo);
    EXPECT_EQ(ShowMessage("Save changes?", PromptButtons::YesNoCancel, PromptIcon::Question), AnswerNo);
    // Without a scripted answer the default button answers.
    EXPECT_EQ(ShowMessage("Retry?", PromptButtons::RetryCancel, PromptIcon::Warning, 1), AnswerCancel);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, "Save changes?");
    // A message has no caption of its own: the prompt shows the program's.
    EXPECT_EQ(prompt.asked[0].caption, "");
}

TEST(UserPrompt, ButtonAnswersKeepTheProgramNumbers)
{
    struct Case { PromptButtons set; int index; int answer; };
    const Case cases[] = {
        {PromptButtons::Ok, 0, 1},          {PromptButtons::OkCancel, 1, 2},
        {PromptButtons::AbortRetryIgnore, 0, 3}, {PromptButtons::AbortRetryIgnore, 2, 5},
        {PromptButtons::YesNoCancel, 0, 6}, {PromptButtons::YesNo, 1, 7},
        {PromptButtons::RetryCancel, 0, 4}, {PromptButtons::YesNo, 9, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(PromptButtonAnswer(c.set, c.index), c.answer);
    }
}

// While a reply of the intercom is handled, a box that only tells is kept:
// it answers OK at once and is shown, with its icon and help, once the
// handling is over, in the order the boxes came; a question is asked at
// once. The window is asked for a run when the first box is kept, and again
// when a run it delivered inside the handling found nothing to do there.
// Without a window to ask, the boxes are shown as the handling ends.
TEST(UserPrompt, TellingBoxesWaitUntilTheReplyIsHandled)
{
    struct HelpRecorder : ScriptedPrompt, HelpingPrompt {
        int AskWithHelp(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
                        int defaultButton, uint32_t helpContext) override
        {
            helpContexts.push_back(helpContext);
            return Ask(text, caption, buttons, icon, defaultButton);
        }
        std::vector<uint32_t> helpContexts;
    } prompt;
    const auto texts = [&prompt] {
        std::vector<std::string> out;
        for (const auto& asked : prompt.asked)
            out.push_back(asked.text);
        return out;
    };
    int runsAsked = 0;
    const AfterReplyNotifier previous = SetAfterReplyNotifier([&runsAsked] { ++runsAsked; });
    const AtScopeEnd restore([&previous] {
        DropKeptAfterReplyWork();
        SetAfterReplyNotifier(previous);
    });
    {
        const ReplyHandlingMark handling;
        EXPECT_EQ(ShowMessage("first", PromptButtons::Ok, PromptIcon::Error), AnswerOk);
        EXPECT_EQ(runsAsked, 1);
        prompt.Answer(AnswerNo);
        EXPECT_EQ(ShowMessage("question", PromptButtons::YesNo), AnswerNo);
        {
            const ReplyHandlingMark nested;
            EXPECT_EQ(ShowMessageWithHelp("second", 42), AnswerOk);
        }
        // The run delivered inside the handling does nothing.
        RunKeptAfterReplyWork();
        EXPECT_EQ(texts(), std::vector<std::string>{"question"});
        EXPECT_EQ(KeptAfterReplyWorkCount(), 2u);
    }
    EXPECT_EQ(runsAsked, 2);
    RunKeptAfterReplyWork();
    EXPECT_EQ(texts(), (std::vector<std::string>{"question", "first", "second"}));
    EXPECT_EQ(prompt.asked[1].icon, PromptIcon::Error);
    EXPECT_EQ(prompt.helpContexts, std::vector<uint32_t>{42});
    EXPECT_EQ(KeptAfterReplyWorkCount(), 0u);

    // The box the link waits for is shown at once.
    {
        const ReplyHandlingMark handling;
        PromptShownAtOnce().Ask("held", kProgramCaption, PromptButtons::Ok, PromptIcon::Error);
        EXPECT_EQ(texts().back(), "held");
    }
    SetAfterReplyNotifier({});
    {
        const ReplyHandlingMark handling;
        ShowMessage("third");
        EXPECT_EQ(texts().back(), "held");
    }
    EXPECT_EQ(texts().back(), "third");
    EXPECT_EQ(runsAsked, 2);
}

// A kept box stays up while replies are handled inside its own loop, and
// the run they ask for comes there too: the boxes kept behind it, and those
// the replies keep, are shown once it is answered, in the order they were
// told, never over it.
TEST(UserPrompt, AKeptBoxHoldsTheOnesBehindItUntilAnswered)
{
    struct BoxWithALoop : ScriptedPrompt {
        int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
                int defaultButton) override
        {
            overAnother = overAnother || up > 0;
            ++up;
            if (text == "first") {
                {
                    const ReplyHandlingMark reply;
                    ShowMessage("third");
                }
                RunKeptAfterReplyWork();
            }
            --up;
            answered.emplace_back(text);
            return ScriptedPrompt::Ask(text, caption, buttons, icon, defaultButton);
        }
        int up = 0;
        bool overAnother = false;
        std::vector<std::string> answered;
    } prompt;
    int runsAsked = 0;
    const AfterReplyNotifier previous = SetAfterReplyNotifier([&runsAsked] { ++runsAsked; });
    const AtScopeEnd restore([&previous] {
        DropKeptAfterReplyWork();
        SetAfterReplyNotifier(previous);
    });
    {
        const ReplyHandlingMark reply;
        ShowMessage("first");
        ShowMessage("second");
    }
    RunKeptAfterReplyWork();
    EXPECT_FALSE(prompt.overAnother);
    EXPECT_EQ(prompt.answered, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(KeptAfterReplyWorkCount(), 0u);
    // Nothing is left asked for: the next kept box asks for a run again.
    const int runs = runsAsked;
    {
        const ReplyHandlingMark reply;
        ShowMessage("fourth");
    }
    EXPECT_EQ(runsAsked, runs + 1);
}
