#pragma once
// Pieces the special list and party line views share: the browsed item's
// description line under the browse controls, and the item specification
// their undo records name.

#include "icom/ItemSpec.h"

class CMEROeditDoc;
class QLabel;
class QWidget;

// A plain-text label for the description (control id), which comes from the
// intercom or a file.
QLabel* NewDescriptionLabel(QWidget* parent, int controlId);
// The description of item number of kind: blank for 0, question marks
// beyond the intercom's count.
void ShowItemDescription(QLabel& label, const CMEROeditDoc& doc, int kind, int number);
// The width the description label needs: a full-length description of
// capital letters, or the one shown when it is wider.
int DescriptionWidth(const QLabel& label);
// Puts widget at (left, top) at its own height and the given width; answers
// the top of what comes under it.
int PlaceUnder(QWidget& widget, int left, int top, int width);
CResSpec ItemSpecOf(int kind, int number);
