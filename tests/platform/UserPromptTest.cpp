#include <gtest/gtest.h>

#include "ScriptedPrompt.h"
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
