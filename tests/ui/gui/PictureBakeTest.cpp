// The pictures the build made ready: the control bitmaps come out as the
// same pixels their PNGs decode to, and a damaged baked picture is refused
// rather than drawn.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include "ui/gui/ControlOwner.h"
#include "ui/gui/PictureBake.h"

namespace {

// QImage equality also compares the pixel format, so both sides are brought to one format first;
// otherwise equal pictures from different sources could compare unequal.
QImage Pixels(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

} // namespace

TEST(PictureBake, ControlBitmapsAreTheirDecodedPngs)
{
    RegisterControlBitmaps();
    int baked = 0;
    for (const QString& file : QDir(QStringLiteral(":/bitmaps")).entryList()) {
        SCOPED_TRACE(file.toStdString());
        const int id = QFileInfo(file).completeBaseName().toInt();
        baked += BakedPicture(BakedBitmapName(id)).isNull() ? 0 : 1;
        const QImage decoded = Pixels(QPixmap(QStringLiteral(":/bitmaps/") + file));
        // Two null images compare equal, so a PNG that failed to decode must stop the test before
        // the comparison below.
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(Pixels(ControlBitmap(id)), decoded);
    }
    EXPECT_GE(baked, 11) << "the control library's own bitmaps are baked";
    EXPECT_TRUE(ControlBitmap(9999).isNull()) << "no such bitmap, baked or not";
}

TEST(PictureBake, DamagedBytesGiveNoPicture)
{
    QPixmap source(3, 2);
    // Half transparency makes the round trip prove that alpha is kept, not just the colour.
    source.fill(QColor(10, 20, 30, 128));
    const QByteArray good = BakedPictureBytes(source);
    const auto read = [](const QByteArray& bytes) {
        return PictureFromBaked(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    };
    EXPECT_EQ(Pixels(read(good)), Pixels(source));

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray badMagic = good;
    badMagic[0] = 'x';
    QByteArray zeroWide = good;
    // Bytes 4 to 7 hold the width, so all four are cleared.
    zeroWide[4] = zeroWide[5] = zeroWide[6] = zeroWide[7] = 0;
    // Only the top byte of the width changes, so 3 becomes 0x7f000003 and the byte count no longer
    // matches.
    QByteArray huge = good;
    huge[7] = char(0x7f); // a width far past any picture, the pixels not there
    const Case cases[] = {
        {"empty", QByteArray()},
        {"header only", good.left(12)},
        {"one byte short", good.left(good.size() - 1)},
        {"one byte over", good + 'x'},
        {"wrong magic", badMagic},
        {"zero width", zeroWide},
        {"huge width", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(read(c.bytes).isNull());
    }
    // No data at all, unlike the empty array above, whose constData is a valid pointer to zero
    // bytes.
    EXPECT_TRUE(PictureFromBaked(nullptr, 0).isNull());
}
