#include "ui/gui/MessageBoxPrompt.h"

#include "ui/MessageBoxRules.h"
#include "ui/gui/MessageBoxEx.h"

namespace {

static_assert(uint32_t(PromptButtons::Ok) == MsgBox::kOk && uint32_t(PromptButtons::OkCancel) == MsgBox::kOkCancel &&
              uint32_t(PromptButtons::AbortRetryIgnore) == MsgBox::kAbortRetryIgnore &&
              uint32_t(PromptButtons::YesNoCancel) == MsgBox::kYesNoCancel &&
              uint32_t(PromptButtons::YesNo) == MsgBox::kYesNo &&
              uint32_t(PromptButtons::RetryCancel) == MsgBox::kRetryCancel);

uint32_t IconFlags(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::None: return 0;
    case PromptIcon::Error: return MsgBox::kIconError;
    case PromptIcon::Question: return MsgBox::kIconQuestion;
    case PromptIcon::Warning: return MsgBox::kIconWarning;
    case PromptIcon::Information: return MsgBox::kIconInformation;
    }
    return 0;
}

} // namespace

int MessageBoxPrompt::Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                          PromptIcon icon, int defaultButton)
{
    return AskWithHelp(text, caption, buttons, icon, defaultButton, 0);
}

int MessageBoxPrompt::AskWithHelp(std::string_view text, std::string_view caption, PromptButtons buttons,
                                  PromptIcon icon, int defaultButton, uint32_t helpContext)
{
    // The prompt's button sets are numbered as the box's (OK 0 ... Retry/Cancel 5),
    // and so are the answers; the box keeps the program's Escape rules.
    uint32_t flags = uint32_t(buttons) | IconFlags(icon);
    if (defaultButton > 0 && defaultButton < 16)
        flags |= uint32_t(defaultButton) << 8;
    // A box without a caption of its own carries the program's, as every
    // other box of the program does.
    const QString shownCaption = caption.empty() ? QString::fromStdString(MsgBox::BoxTitle())
                                                 : QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    return ShowMessageBoxCaptioned(m_parent.data(), QString::fromUtf8(text.data(), qsizetype(text.size())),
                                   shownCaption, flags, helpContext);
}
