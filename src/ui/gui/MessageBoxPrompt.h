#pragma once
// Questions from core code shown in the program's own message box over a
// parent widget, with its button order and Escape rules, and with the help
// of a message that offers help.
// Texts are always plain text: they may carry names from files or the intercom.

#include <QPointer>
#include <QWidget>

#include "platform/HelpingPrompt.h"

class MessageBoxPrompt : public UserPrompt, public HelpingPrompt {
public:
    explicit MessageBoxPrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
            int defaultButton) override;
    int AskWithHelp(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
                    int defaultButton, uint32_t helpContext) override;

private:
    QPointer<QWidget> m_parent;
};
