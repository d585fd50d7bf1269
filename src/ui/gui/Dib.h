#pragma once
// A picture from the program's resources kept together with a palette made
// from its colour table (a halftone palette for pictures of more than 256
// colours), drawn at its natural size. The splash window paints with it.

#include <array>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QString>

class QPainter;

class CDib {
public:
    // Entries of the halftone palette: a 6 x 6 x 6 colour cube and 40 greys.
    static constexpr int kHalftoneEntries = 256;

    // Loads bitmap resource id (":/bitmaps/<id>.png"); false when missing,
    // and the previous picture is gone.
    bool Load(int resourceId);
    bool LoadFile(const QString& path);
    bool IsLoaded() const { return !m_image.isNull(); }
    QSize Size() const { return m_image.size(); }
    int BitsPerPixel() const { return m_image.isNull() ? 0 : m_image.depth(); }

    // Draws the whole picture at (0, 0); false when nothing is loaded.
    bool Draw(QPainter& painter) const;
    // Rebuilds the palette; false when nothing is loaded.
    bool CreatePalette();
    // Copies up to 256 colour table entries (0x00RRGGBB); answers their count.
    int GetColorTable(std::array<uint32_t, 256>& table) const;
    const std::vector<uint32_t>& Palette() const { return m_palette; }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
    std::vector<uint32_t> m_palette;
};
