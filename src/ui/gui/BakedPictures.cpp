// The program's side of the baked pictures: the build's picture tool shares
// PictureBake.cpp but not this file, as it has no baked resources of its own.

#include <QResource>

#include "ui/gui/PictureBake.h"

// The pictures are compiled into a static library; their registration must
// be pulled in by name, outside any namespace.
static void InitBakedPictures() { Q_INIT_RESOURCE(BakedPictures); }

QPixmap BakedPicture(const QString& name)
{
    static const bool registered = [] {
        InitBakedPictures();
        return true;
    }();
    (void)registered;
    const QResource resource(QStringLiteral(":/baked/") + name);
    if (!resource.isValid())
        return QPixmap();
    if (resource.compressionAlgorithm() != QResource::NoCompression) {
        const QByteArray bytes = resource.uncompressedData();
        return PictureFromBaked(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    }
    return PictureFromBaked(resource.data(), resource.size());
}
