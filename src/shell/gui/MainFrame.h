#pragma once
// The program's one main window. It takes the private messages of the core
// through its message target and shows one view at a time.

#include <QMainWindow>

#include "platform/gui/WidgetMessageTarget.h"

class CMainFrame : public QMainWindow, public PrivateMessageReceiver {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);

    MessageTarget& Target() { return m_target; }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

protected:
    bool event(QEvent* event) override;

private:
    WidgetMessageTarget m_target;
};
