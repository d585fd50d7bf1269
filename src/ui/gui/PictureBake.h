#pragma once
// Pictures made once at build time (the bar drawings rendered at the sizes
// the bars show, the control bitmaps decoded) and kept in the program as
// ready pixels, so a start draws them without parsing an SVG or inflating a
// PNG. The build's picture tool and the program share this code: the tool
// makes each picture exactly as the program would, so they are the same
// pixels either way.

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>

// A drawing (SVG) rendered at size pixels on a transparent ground (left
// transparent when the drawing cannot be read).
QPixmap RenderDrawing(const QString& svgPath, QSize size);

// A picture as the tool stores it: a small header, then the premultiplied
// pixels as the raster engine holds them.
QByteArray BakedPictureBytes(const QPixmap& picture);
// The picture back from those bytes; a null pixmap when they are not one.
QPixmap PictureFromBaked(const uchar* data, qint64 size);

// Names of the baked pictures among the program's resources.
QString BakedDrawingName(const QString& drawing, QSize size);
QString BakedBitmapName(int id);

// The baked picture of that name; a null pixmap when the build made none
// (a size no bar shows, say), and the caller makes it as before.
QPixmap BakedPicture(const QString& name);
