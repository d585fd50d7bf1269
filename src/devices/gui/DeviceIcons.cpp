/*
 * Draws the device icons in code instead of loading images. Shapes are placed as fractions of the
 * requested size, so one set of drawing steps serves each size; two of the icons add a centred
 * character through DrawGlyph on top of their filled shape.
 */
#include "devices/gui/DeviceIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
void DrawGlyph(QPainter& p, const QRectF& box, const QString& glyph, const QColor& colour)
{
    QFont f = p.font();
    f.setBold(true);
    // The glyph takes 62 percent of the box height, but at least 6 pixels: a box 20 high gives
    // int(12.4) = 12.
    f.setPixelSize(std::max(6, int(box.height() * 0.62)));
    p.setFont(f);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, glyph);
}
} // namespace

QPixmap DeviceIcon(int iconId, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    switch (iconId) {
    case kIconLinkLost: {
        QPainterPath triangle;
        triangle.moveTo(s / 2, s * 0.06);
        triangle.lineTo(s * 0.96, s * 0.92);
        triangle.lineTo(s * 0.04, s * 0.92);
        triangle.closeSubpath();
        // The outline grows with the icon but never falls below one pixel: size 16 gives 1, size
        // 48 gives 2.
        p.setPen(QPen(QColor(0x80, 0x60, 0x00), std::max(1.0, s / 24)));
        p.setBrush(QColor(0xFF, 0xCC, 0x00));
        p.drawPath(triangle);
        DrawGlyph(p, QRectF(0, s * 0.28, s, s * 0.62), QStringLiteral("!"), Qt::black);
        break;
    }
    case kIconLinkRestored:
        p.setPen(QPen(QColor(0x10, 0x3C, 0x80), std::max(1.0, s / 24)));
        p.setBrush(QColor(0x2A, 0x6E, 0xD0));
        p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
        DrawGlyph(p, QRectF(0, 0, s, s), QStringLiteral("i"), Qt::white);
        break;
    case kIconMarkedUser:
        // A head and shoulders.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x80, 0x30));
        p.drawEllipse(QRectF(s * 0.32, s * 0.06, s * 0.36, s * 0.36));
        p.drawRoundedRect(QRectF(s * 0.14, s * 0.5, s * 0.72, s * 0.44), s * 0.2, s * 0.2);
        break;
    // An unknown id yields a fully transparent pixmap of the requested size, not a null one.
    default: break;
    }
    return pixmap;
}
