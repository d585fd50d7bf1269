#pragma once
// A multi-line edit whose owner scrolls the data it shows (the memory dump
// of the memory view): Page Up and Page Down, and Up in the first line or
// Down in the last line, become scroll requests to the owner (0x840C,
// 0x840D, 0x840A, 0x840B with the control id). It colours itself like every
// edit of the program but asks no commit when it takes the focus, and it
// gets its previous selection back instead of selecting everything.

#include <QPlainTextEdit>

#include "ui/gui/ZunEdit.h"

class CScrollEdit : public QPlainTextEdit, public CZunEditState {
    Q_OBJECT
public:
    explicit CScrollEdit(QWidget* parent = nullptr, int controlId = 0);

protected:
    bool IsReadOnlyStyle() const override { return isReadOnly(); }

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Post(uint32_t message);
};
