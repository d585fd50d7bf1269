#pragma once
// A user prompt with scripted answers: each question takes the next queued
// answer (or its default button when none is left) and is recorded.

#include <deque>
#include <string>
#include <vector>

#include "platform/UserPrompt.h"

class ScriptedPrompt : public UserPrompt {
public:
    struct Question {
        std::string text;
        std::string caption;
        PromptButtons buttons;
        PromptIcon icon;
        int defaultButton = 0;
    };

    ScriptedPrompt() { m_previous = SetCurrentPrompt(this); }
    ~ScriptedPrompt() override { SetCurrentPrompt(m_previous); }

    void Answer(int answer) { m_answers.push_back(answer); }

    int Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon,
            int defaultButton) override
    {
        asked.push_back({std::string(text), std::string(caption), buttons, icon, defaultButton});
        if (m_answers.empty())
            return PromptButtonAnswer(buttons, defaultButton);
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }

    std::vector<Question> asked;

private:
    std::deque<int> m_answers;
    UserPrompt* m_previous = nullptr;
};
