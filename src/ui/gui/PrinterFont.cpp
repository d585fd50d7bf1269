/*
 * Builds a fixed-pitch font by setting its pixel height first and then stretching it to the wanted
 * width.
 */
#include "ui/gui/PrinterFont.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QString>

QFont PrinterFont(const QString& face, double heightPx, double widthPx, bool bold, QPaintDevice* device)
{
    QFont font(face);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferQuality);
    font.setFixedPitch(true);
    font.setBold(bold);
    font.setPixelSize(std::max(1, int(heightPx + 0.5)));
    const double natural = QFontMetricsF(font, device).averageCharWidth();
    // A natural width of 8 and a wanted 10 give a stretch of 125 percent; an unusable width leaves
    // the font unstretched.
    if (natural > 0 && widthPx > 0)
        font.setStretch(std::clamp(int(100.0 * widthPx / natural + 0.5), 1, 4000));
    return font;
}
