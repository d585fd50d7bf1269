/*
 * Turns drawings into pixmaps and converts pixmaps to and from a flat byte form with a 12-byte
 * header. BakedPictureBytes and PictureFromBaked must agree on header order, pixel format and rows
 * without padding, and the two name functions give the keys for such pictures.
 */
#include "ui/gui/PictureBake.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kBakedMagic = 0x3158504d; // "MPX1" in the file
constexpr int kHeaderBytes = 12;             // magic, width, height
constexpr int kLargestSide = 4096;

// Copies the bytes because the data may be unaligned. The word is in the machine's own byte order,
// as in AppendWord, so writer and reader must share it.
uint32_t ReadWord(const uchar* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

void AppendWord(QByteArray& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

} // namespace

QPixmap RenderDrawing(const QString& svgPath, QSize size)
{
    QSvgRenderer renderer(svgPath);
    QPixmap picture(size);
    // A new QPixmap has undefined content, so it is cleared before drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return picture;
}

QByteArray BakedPictureBytes(const QPixmap& picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray out;
    out.reserve(kHeaderBytes + image.width() * image.height() * 4);
    AppendWord(out, kBakedMagic);
    AppendWord(out, uint32_t(image.width()));
    AppendWord(out, uint32_t(image.height()));
    // Writes exactly width * 4 bytes per row, top row first.
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return out;
}

QPixmap PictureFromBaked(const uchar* data, qint64 size)
{
    if (!data || size < kHeaderBytes || ReadWord(data) != kBakedMagic)
        return QPixmap();
    const uint32_t width = ReadWord(data + 4);
    const uint32_t height = ReadWord(data + 8);
    // The sides are limited before the size is compared, and the product is computed in 64 bits. A
    // 16 by 8 picture must have 12 + 16 * 8 * 4 = 524 bytes; the exact match keeps the row copies
    // inside the data.
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        size != kHeaderBytes + qint64(width) * height * 4)
        return QPixmap();
    // The resource's bytes carry no alignment; the rows are copied into an
    // image of the engine's own.
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    const uchar* row = data + kHeaderBytes;
    for (int y = 0; y < image.height(); ++y, row += width * 4)
        std::memcpy(image.scanLine(y), row, width * 4);
    return QPixmap::fromImage(std::move(image));
}

QString BakedDrawingName(const QString& drawing, QSize size)
{
    // Drawing "bar" at 24 by 16 is named "bar@24x16".
    return QStringLiteral("%1@%2x%3").arg(drawing).arg(size.width()).arg(size.height());
}

QString BakedBitmapName(int id) { return QString::number(id); }
