#include "ui/gui/ControlRoom.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QString>

int GroupContentTop(const QGroupBox& box)
{
    // The group box keeps its contents margins at its style's inside
    // rectangle, which follows the title's height at the box's font.
    return box.contentsMargins().top();
}

int GroupTitleWidth(const QGroupBox& box) { return box.minimumSizeHint().width(); }

int TextRoom(const QWidget& widget, int characters)
{
    return widget.fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('X')));
}
