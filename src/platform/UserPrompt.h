#pragma once
// Message boxes and questions asked from core code. Core never shows a window:
// the GUI registers a QMessageBox-based prompt, tests a scripted one. Button
// sets and answers keep the program's numbering (OK 1, Cancel 2 ... No 7).

#include <string>
#include <string_view>

enum class PromptButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class PromptIcon { None, Error, Question, Warning, Information };
enum PromptAnswer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7,
};

// The caption of a box that has none of its own. The prompt shows the
// program's caption in its place: that is a text of the string table, which
// the layers below the user interface do not read.
inline constexpr std::string_view kProgramCaption{};

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // Shows text (plain text, never markup) and returns the answer.
    // defaultButton is 0-based within the button set; an empty caption
    // (kProgramCaption) asks for the program's.
    virtual int Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                    PromptIcon icon, int defaultButton = 0) = 0;
};

// The prompt core code uses; without one registered, questions are answered
// with their default button and the text goes to standard error. While a
// reply of the intercom is being handled (AfterReply.h) a box that only
// tells (OK alone) is not shown there: the link would wait for the
// operator's OK. It answers OK at once and the box is shown, in its turn,
// once the handling is over. Questions are asked at once.
UserPrompt& CurrentPrompt();
// The registered prompt itself, which shows every box at once: only for a
// box whose answer the link is meant to wait for.
UserPrompt& PromptShownAtOnce();
// Registers the prompt (nullptr restores the default); returns the previous one.
UserPrompt* SetCurrentPrompt(UserPrompt* prompt);

// The answer a button set gives for its 0-based button index.
int PromptButtonAnswer(PromptButtons buttons, int index);

inline int ShowMessage(std::string_view text, PromptButtons buttons = PromptButtons::Ok,
                       PromptIcon icon = PromptIcon::None, int defaultButton = 0)
{
    return CurrentPrompt().Ask(text, kProgramCaption, buttons, icon, defaultButton);
}

// A warning that the operator's changes will be lost: OK goes on; Cancel is
// the default button, so that Enter never throws the work away. True on OK.
inline bool ConfirmLosingChanges(std::string_view text)
{
    constexpr int kCancelButton = 1;
    return ShowMessage(text, PromptButtons::OkCancel, PromptIcon::Warning, kCancelButton) == AnswerOk;
}
