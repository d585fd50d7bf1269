#pragma once
// Messages that offer help: F1 in one opens the help of its help context
// (its text says "press F1"). A prompt that can show such a message also
// implements HelpingPrompt; any other prompt asks as for a plain message.

#include <cstdint>
#include <string_view>

#include "platform/UserPrompt.h"

class HelpingPrompt {
public:
    virtual ~HelpingPrompt() = default;
    virtual int AskWithHelp(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
                            int defaultButton, uint32_t helpContext) = 0;
};

inline int ShowMessageWithHelp(std::string_view text, uint32_t helpContext, PromptButtons buttons = PromptButtons::Ok,
                               PromptIcon icon = PromptIcon::None, int defaultButton = 0)
{
    UserPrompt& prompt = CurrentPrompt();
    if (auto* helping = dynamic_cast<HelpingPrompt*>(&prompt))
        return helping->AskWithHelp(text, kProgramCaption, buttons, icon, defaultButton, helpContext);
    return prompt.Ask(text, kProgramCaption, buttons, icon, defaultButton);
}
