#pragma once
// The application's help: every help request of dialogs, views and message
// boxes is mapped to its topic or popup here. There is no help file on this
// platform (the program's help was a Windows help file), so a request ends
// after the mapping and the optional id box; nothing else opens.

#include <functional>

#include "ui/Help.h"

class QWidget;

class CAppHelp : public HelpService {
public:
    // activeView answers the frame's active view (may be null).
    explicit CAppHelp(std::function<QWidget*()> activeView);
    ~CAppHelp() override;

    void ShowHelp(uint32_t id, HelpCommand command) override;
    void SetFrameHelpId(uint32_t id) override { m_frameHelpId = id; }
    uint32_t FrameHelpId() const { return m_frameHelpId; }

private:
    std::function<QWidget*()> m_activeView;
    HelpService* m_previous;
    uint32_t m_frameHelpId = 0;
};
