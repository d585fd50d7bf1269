/*
 * Builds a titled group box with its control id and no background fill.
 */
#include "ui/gui/ZunGroupBox.h"

#include "ui/gui/ZunDialog.h"

CZunGroupBox::CZunGroupBox(const QString& title, QWidget* parent, int controlId) : QGroupBox(title, parent)
{
    SetControlId(this, controlId);
    setAutoFillBackground(false);
}
