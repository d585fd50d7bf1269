#pragma once
// What a widget draws, counted by colour: whether a tint the operator should
// see is on the screen at all.

#include <QColor>
#include <QImage>
#include <QWidget>

// The pixels of the widget's picture in exactly that colour.
inline int PixelsOfColour(QWidget& widget, const QColor& colour)
{
    const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 1 : 0;
    return count;
}
