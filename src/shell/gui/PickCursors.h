#pragma once
// The frame's pick-mode cursors: while a keypanel assignment edit holds a
// picked assignment, the frame shows its pick cursor over its client area
// (the menu bar and other windows keep theirs); Ctrl+Shift shows the third
// pick cursor and Ctrl+Alt the second. The pictures are the program's own.

#include <QCursor>
#include <QObject>

class QMainWindow;

// Pick cursor 1, 2 or 3.
QCursor PickCursor(int number);

// Watches the mouse and the modifier keys for the frame while it lives.
class CPickCursorWatch : public QObject {
public:
    explicit CPickCursorWatch(QMainWindow& frame);
    ~CPickCursorWatch() override;

    // The pick cursor shown now (0 for none).
    int Shown() const { return m_shown; }
    // Chooses the cursor for the mouse position and the modifiers now.
    void Update(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsOverClientArea() const;

    QMainWindow& m_frame;
    int m_shown = 0;
};
