#pragma once
// The program's group box: a frame with a title that leaves the background
// to the window behind it, so controls drawn over it keep their own looks.

#include <QGroupBox>

class CZunGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit CZunGroupBox(const QString& title = QString(), QWidget* parent = nullptr, int controlId = 0);
};
