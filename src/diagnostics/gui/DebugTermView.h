#pragma once
// "Debug Terminal": a plain character terminal to the intercom's master
// controller, carried in the link's terminal messages. What the operator
// types goes to the link's terminal queue and shows only when the intercom
// echoes it. The edit that holds the text is made once and kept for the
// whole run, so the text survives while the view is closed; the view only
// hosts it.

#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>

#include "diagnostics/TerminalText.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/gui/ZunFormView.h"

class CMEROComm;

// The terminal character message: from the reply handling to the edit (a
// received character), and from the edit to its view (a typed one;
// wParam the character, lParam the repeat count).
constexpr uint32_t kMsgTerminalCharacter = 0x8428;

class CDebugEdit : public QPlainTextEdit, public PrivateMessageReceiver {
    Q_OBJECT
public:
    // The one edit of the run; null until a terminal view first opened.
    static CDebugEdit* Instance();
    // Makes the edit the first time it is asked for.
    static CDebugEdit& Create();

    // The view that hosts it (typed characters go there); null: none.
    void SetOwner(QWidget* owner) { m_owner = owner; }
    QWidget* Owner() const { return m_owner; }
    MessageTarget& Target() { return m_target; }
    // The reply handling writes at the end of the text.
    void MoveCaretToEnd();
    // A received character, as typed at the caret (line feed a new line,
    // backspace removes the character before it).
    void OnTerminalChar(char c);
    const CTerminalText& Text() const { return m_text; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    CDebugEdit();

    QPointer<QWidget> m_owner;
    WidgetMessageTarget m_target{this};
    CTerminalText m_text;
};

class CDebugTermView : public CZunFormView {
    Q_OBJECT
public:
    static constexpr uint32_t kViewId = 482;
    static constexpr int kTitleStringId = 5038;
    // The edit's distance from the view's edges.
    static constexpr int kMargin = 16;

    CDebugTermView(CMEROComm* comm, QWidget* parent = nullptr);
    // Hands the edit back: hidden, kept by the main window, without an owner.
    ~CDebugTermView() override;

    void OnInitialUpdate() override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    void FocusMainControl() override {}
    CContext* GetViewContext() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    CMEROComm* m_comm;
    QFont m_font;
    QPointer<QWidget> m_home; // where the edit waits while no view hosts it
};
