/*
 * Decides which prompt answers a message box. Normally that is the registered one, or standard
 * error when none is registered. While a reply is handled, callers get the keeping prompt instead,
 * which queues boxes with OK alone and passes questions straight on. The registered pointer is
 * swapped atomically but not owned, so a prompt must outlive its registration.
 */
#include "platform/UserPrompt.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/AfterReply.h"
#include "platform/HelpingPrompt.h"

namespace {

class StderrPrompt : public UserPrompt {
public:
    int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon,
            int defaultButton) override
    {
        // The views need not end in a null character, so their lengths are passed as the
        // precision.
        if (caption.empty())
            std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        else
            std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                         text.data());
        // Nobody can answer here: OkCancel with default button 1 gives AnswerCancel.
        return PromptButtonAnswer(buttons, defaultButton);
    }
};

StderrPrompt g_stderrPrompt;
std::atomic<UserPrompt*> g_prompt{nullptr};

// The prompt while a reply is handled: a box that only tells is kept until
// the handling is over and shown then by the prompt registered at that
// time; anything else goes to the registered prompt at once.
class KeepingPrompt : public UserPrompt, public HelpingPrompt {
public:
    int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
            int defaultButton) override
    {
        return Route(text, caption, buttons, icon, defaultButton, std::nullopt);
    }
    int AskWithHelp(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
                    int defaultButton, uint32_t helpContext) override
    {
        return Route(text, caption, buttons, icon, defaultButton, helpContext);
    }

private:
    static int Route(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
                     int defaultButton, std::optional<uint32_t> helpContext)
    {
        // Checked again because a caller may still hold this prompt after the handling has ended.
        if (buttons == PromptButtons::Ok && IsHandlingReply()) {
            // The texts are copied, since the caller's views may be gone when the box is shown.
            RunAfterReplyHandling([text = std::string(text), caption = std::string(caption), icon, defaultButton,
                                   helpContext] {
                // If another reply is being handled by then, this yields the keeping prompt and
                // the box is queued again.
                AskOf(CurrentPrompt(), text, caption, PromptButtons::Ok, icon, defaultButton, helpContext);
            });
            return AnswerOk;
        }
        // CurrentPrompt() would give this same prompt during the handling and recurse without end.
        return AskOf(PromptShownAtOnce(), text, caption, buttons, icon, defaultButton, helpContext);
    }
    static int AskOf(UserPrompt& prompt, std::string_view text, std::string_view caption, PromptButtons buttons,
                     PromptIcon icon, int defaultButton, std::optional<uint32_t> helpContext)
    {
        // A prompt that does not implement HelpingPrompt still shows the box, just without the
        // help context.
        if (helpContext)
            if (auto* helping = dynamic_cast<HelpingPrompt*>(&prompt))
                return helping->AskWithHelp(text, caption, buttons, icon, defaultButton, *helpContext);
        return prompt.Ask(text, caption, buttons, icon, defaultButton);
    }
};

KeepingPrompt g_keepingPrompt;

} // namespace

UserPrompt& PromptShownAtOnce()
{
    UserPrompt* p = g_prompt.load();
    return p ? *p : g_stderrPrompt;
}

UserPrompt& CurrentPrompt()
{
    if (IsHandlingReply())
        return g_keepingPrompt;
    return PromptShownAtOnce();
}

UserPrompt* SetCurrentPrompt(UserPrompt* prompt) { return g_prompt.exchange(prompt); }

int PromptButtonAnswer(PromptButtons buttons, int index)
{
    // Rows follow the order of PromptButtons, which indexes them; shorter sets repeat their last
    // answer, so YesNo with index 2 gives AnswerNo.
    static const int sets[][3] = {
        {AnswerOk, AnswerOk, AnswerOk},
        {AnswerOk, AnswerCancel, AnswerCancel},
        {AnswerAbort, AnswerRetry, AnswerIgnore},
        {AnswerYes, AnswerNo, AnswerCancel},
        {AnswerYes, AnswerNo, AnswerNo},
        {AnswerRetry, AnswerCancel, AnswerCancel},
    };
    // An index outside 0 to 2 counts as the first button.
    if (index < 0 || index > 2)
        index = 0;
    return sets[int(buttons)][index];
}
