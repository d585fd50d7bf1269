#pragma once
// The application's help: every help request of dialogs, views and message
// boxes is mapped to its topic or popup here and shown in the program's own
// help window (or, for a control, a popup at the cursor).

#include <functional>
#include <memory>

#include <QPointer>

#include "shell/gui/HelpViewer.h"
#include "ui/Help.h"

class QWidget;
struct HelpTarget;

class CAppHelp : public HelpService {
public:
    // activeView answers the frame's active view (may be null).
    explicit CAppHelp(std::function<QWidget*()> activeView);
    ~CAppHelp() override;

    void ShowHelp(uint32_t id, HelpCommand command) override;
    void SetFrameHelpId(uint32_t id) override { m_frameHelpId = id; }
    uint32_t FrameHelpId() const { return m_frameHelpId; }

    // The help window once a request has opened it; null before.
    CHelpViewer* Viewer() const { return m_viewer.get(); }
    // The popup shown last, while it is open.
    CHelpPopup* Popup() const { return m_popup; }

private:
    void Show(const HelpTarget& target);

    std::function<QWidget*()> m_activeView;
    HelpService* m_previous;
    uint32_t m_frameHelpId = 0;
    std::unique_ptr<CHelpViewer> m_viewer;
    QPointer<CHelpPopup> m_popup;
};

// The application's help while one is registered (null otherwise).
CAppHelp* TheAppHelp();
