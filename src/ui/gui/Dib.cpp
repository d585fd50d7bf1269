/*
 * Loads a picture, then derives its palette at once, so that both describe the same image. The
 * palette is a copy: drawing uses the image alone.
 */
#include "ui/gui/Dib.h"

#include <QPainter>

#include "ui/gui/ControlOwner.h"

bool CDib::Load(int resourceId)
{
    RegisterControlBitmaps();
    return LoadFile(QStringLiteral(":/bitmaps/%1.png").arg(resourceId));
}

bool CDib::LoadFile(const QString& path)
{
    // Both are emptied before loading, so a failed load leaves no old palette behind.
    m_image = QImage();
    m_palette.clear();
    QImage image;
    if (!image.load(path) || image.isNull())
        return false;
    m_image = std::move(image);
    CreatePalette();
    return true;
}

bool CDib::Draw(QPainter& painter) const
{
    if (m_image.isNull())
        return false;
    painter.drawImage(0, 0, m_image);
    return true;
}

int CDib::GetColorTable(std::array<uint32_t, 256>& table) const
{
    const QList<QRgb> colors = m_image.colorTable();
    const int n = int(std::min<qsizetype>(colors.size(), qsizetype(table.size())));
    // The mask drops Qt's alpha byte: 0xFF112233 becomes 0x00112233.
    for (int i = 0; i < n; ++i)
        table[size_t(i)] = colors[i] & 0x00FFFFFFu;
    return n;
}

bool CDib::CreatePalette()
{
    if (m_image.isNull())
        return false;
    std::array<uint32_t, 256> table{};
    const int n = GetColorTable(table);
    m_palette.clear();
    if (n > 0) {
        m_palette.assign(table.begin(), table.begin() + n);
        return true;
    }
    // More than 8 bits per pixel: the halftone palette.
    static constexpr int kLevels[6] = {0, 51, 102, 153, 204, 255};
    for (int r : kLevels)
        for (int g : kLevels)
            for (int b : kLevels)
                m_palette.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    // The cube gave 216 entries, and 40 greys fill up to 256. The first is 1 * 255 / 41 = 6 and
    // the last 40 * 255 / 41 = 248, so black and white, already in the cube, aren't repeated.
    while (m_palette.size() < size_t(kHalftoneEntries)) {
        const uint32_t level = uint32_t((m_palette.size() - 216 + 1) * 255 / 41);
        m_palette.push_back(level << 16 | level << 8 | level);
    }
    return true;
}
