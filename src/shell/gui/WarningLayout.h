#pragma once
// The rows the frame's warning dialogs share: the warning sign beside the
// text, and one button centred below.

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The warning sign (top-aligned) and text, which takes the width.
QHBoxLayout* WarningTextRow(QWidget* parent, QLabel* text);
QHBoxLayout* CentredButtonRow(QPushButton* button);
