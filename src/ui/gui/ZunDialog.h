#pragma once
// The base of every dialog: its font size can be overridden, it opens where
// a dialog of its id was last closed in this run, it can be dragged by any
// empty part of its body, and it gives per-control popup help. It takes the
// program's private messages through one virtual.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include "platform/gui/WidgetMessageTarget.h"
#include "ui/DlgMap.h"

class QHelpEvent;
class QWidget;

// Control ids: the numbers help ids and some behaviour depend on, kept on
// the widgets that stand for the program's dialog controls.
void SetControlId(QWidget* widget, int id);
// The widget's own control id, 0 when it has none.
int ControlIdOf(const QWidget* widget);
// The control id of widget or of its nearest parent below top that has one.
int ControlIdAt(const QWidget* widget, const QWidget* top);

// A point size of 0 means the window's own size; others must be 9 to 14.
bool IsAcceptedFontPointSize(int size);

// Window rectangles as the position maps keep them.
CDlgInfo RectOf(const QWidget& window);
// Opens window as the memory says: at its remembered rectangle, or centred
// on its owner (the screen without one). Answers whether it has a record;
// centred, when given, tells whether the window was centred.
bool PlaceOnOpen(QWidget& window, PositionMemory& memory, uint16_t id, bool* centred = nullptr);

// The width a window needs for its title bar to show its whole title: the
// title in the window's font made bold, beside the bar's icon and its three
// buttons, each as wide as the bar is high at that font.
int TitleBarWidth(const QWidget& window);

// Moves its window when the user drags an empty part of the body (a press
// that no control took reaches the window itself): through the window
// system's own move where the platform offers one, else by following the
// mouse. The move starts once the mouse has moved with the button held: a
// window system that took over at the press could miss a quick click's
// release and keep moving the window after it.
class WindowBodyDrag : public QObject {
public:
    explicit WindowBodyDrag(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_pressed = false;  // the left button went down on the body
    bool m_following = false; // the window follows the mouse itself
    QPoint m_pressAt;         // where, on the screen
    QPoint m_offset;          // press point minus the window's position
};

class CZunDialog : public QDialog, public PrivateMessageReceiver {
    Q_OBJECT
public:
    explicit CZunDialog(uint16_t templateId, QWidget* parent = nullptr);

    // Runs the dialog modally; answers the id it ended with (OK 1, Cancel 2 ...).
    int DoModal() { return exec(); }

    uint16_t GetFontPointSize() const { return m_fontPointSize; }
    // Takes 0 (the dialog's own size) or 9 to 14; anything else is ignored.
    void SetFontPointSize(int size);

    static bool GetRememberPositions();
    static void SetRememberPositions(bool on);
    static void ForgetAllPositions();
    static PositionMemory& Positions();

    // The template id: the dialog's help id and its key in the position map.
    uint16_t TemplateId() const { return m_templateId; }
    // The help topic F1 opens: the template id unless a dialog names another.
    uint16_t HelpTopicId() const { return m_helpTopicId ? m_helpTopicId : m_templateId; }
    void SetHelpTopicId(uint16_t id) { m_helpTopicId = id; }

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

protected:
    // Runs each time the dialog opens, before it is shown; derived dialogs
    // fill their controls here and call the base first. The dialog is then
    // sized for the texts they set.
    virtual void OnInitDialog();
    // Grows the dialog where the texts set since it began to open need more
    // room than it was given for the texts it had before, and where a
    // wrapped text needs more height at the dialog's width; a size the
    // dialog fixed stays. A centred dialog stays centred, and a grown one
    // stays within the screen's free area. Runs after OnInitDialog; a
    // dialog that places a control by another's geometry (a progress bar
    // over its placeholder) calls it first, then places the control.
    void FitShownTexts();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool OnHelp(const QWidget* control);

    uint16_t m_templateId;
    uint16_t m_helpTopicId = 0;
    uint16_t m_fontPointSize = 0;
    int m_ownPointSize = 0; // the font size the dialog was built with
    bool m_hasRecord = false;
    bool m_centred = false;   // this opening centred the dialog
    QSize m_hintBeforeInit;   // the size hint before OnInitDialog set its texts
};
