#pragma once
// The room a control needs at its own font: views lay their controls out
// from these, so that a larger font size never makes one control cover
// another or cut its text.

class QGroupBox;
class QWidget;

// Where a group box's own controls start, below its title.
int GroupContentTop(const QGroupBox& box);
// The width a group box needs to show its whole title in its frame.
int GroupTitleWidth(const QGroupBox& box);
// The width of a line of that many capital letters at the widget's font:
// the room a field of texts of that length (descriptions, alphas) needs.
int TextRoom(const QWidget& widget, int characters);
