#include "platform/UserPrompt.h"

#include <atomic>
#include <cstdio>

namespace {

class StderrPrompt : public UserPrompt {
public:
    int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon,
            int defaultButton) override
    {
        if (caption.empty())
            std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        else
            std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                         text.data());
        return PromptButtonAnswer(buttons, defaultButton);
    }
};

StderrPrompt g_stderrPrompt;
std::atomic<UserPrompt*> g_prompt{nullptr};

} // namespace

UserPrompt& CurrentPrompt()
{
    UserPrompt* p = g_prompt.load();
    return p ? *p : g_stderrPrompt;
}

UserPrompt* SetCurrentPrompt(UserPrompt* prompt) { return g_prompt.exchange(prompt); }

int PromptButtonAnswer(PromptButtons buttons, int index)
{
    static const int sets[][3] = {
        {AnswerOk, AnswerOk, AnswerOk},
        {AnswerOk, AnswerCancel, AnswerCancel},
        {AnswerAbort, AnswerRetry, AnswerIgnore},
        {AnswerYes, AnswerNo, AnswerCancel},
        {AnswerYes, AnswerNo, AnswerNo},
        {AnswerRetry, AnswerCancel, AnswerCancel},
    };
    if (index < 0 || index > 2)
        index = 0;
    return sets[int(buttons)][index];
}
