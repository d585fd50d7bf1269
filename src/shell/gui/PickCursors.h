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
// The application's cursor stack is shared with the wait cursors of long
// operations: the watch changes its own entry only while that entry (or
// nothing) is on top, and otherwise waits until the wait cursor is gone, so
// neither removes the other.
class CPickCursorWatch : public QObject {
public:
    explicit CPickCursorWatch(QMainWindow& frame);
    ~CPickCursorWatch() override;

    // The pick cursor the watch holds on the cursor stack now (0 for none).
    int Shown() const { return m_shown; }
    // Chooses the cursor for the mouse position and the modifiers now.
    void Update(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsOverClientArea() const;
    // Brings the watch's entry on the cursor stack to the cursor wanted,
    // when no other cursor stands above it.
    void Apply();

    QMainWindow& m_frame;
    int m_shown = 0;
    int m_wanted = 0;
};
