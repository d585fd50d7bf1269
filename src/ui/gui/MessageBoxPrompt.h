#pragma once
// Questions from core code shown in the program's own message box over a
// parent widget, with its button order and Escape rules.
// Texts are always plain text: they may carry names from files or the intercom.

#include <QPointer>
#include <QWidget>

#include "platform/UserPrompt.h"

class MessageBoxPrompt : public UserPrompt {
public:
    explicit MessageBoxPrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
            int defaultButton) override;

private:
    QPointer<QWidget> m_parent;
};
