// Build-time picture tool: renders the bar drawings at the sizes the bars
// show (small and large buttons) and decodes the control bitmaps, writing
// each as ready pixels plus a resource list the build compiles into the
// program.
//
//   mero_bake_pictures <out folder> <file>...
//
// An .svg file is a drawing, rendered at both button sizes; a .png file is
// a control bitmap (its name is its number), decoded as it is.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>
#include <utility>
#include <vector>

#include "ui/ToolBarState.h"
#include "ui/gui/PictureBake.h"

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "mero_bake_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool Fail(const char* what, const QString& path)
{
    std::fprintf(stderr, "mero_bake_pictures: %s %s\n", what, qPrintable(path));
    return false;
}

constexpr int kButtonSizes[] = {IconPixels(ToolBarIcons::Small), IconPixels(ToolBarIcons::Large)};

// Bakes one source file into the folder, adding its entries to the list.
bool Bake(const QString& source, const QDir& folder, QByteArray& list)
{
    const QFileInfo info(source);
    std::vector<std::pair<QString, QPixmap>> pictures;
    if (info.suffix() == QLatin1String("svg")) {
        if (!QSvgRenderer(source).isValid())
            return Fail("not a drawing:", source);
        for (const int size : kButtonSizes)
            pictures.emplace_back(BakedDrawingName(info.completeBaseName(), QSize(size, size)),
                                  RenderDrawing(source, QSize(size, size)));
    } else {
        bool numbered = false;
        const int id = info.completeBaseName().toInt(&numbered);
        const QPixmap bitmap(source);
        if (!numbered || bitmap.isNull())
            return Fail("not a numbered bitmap:", source);
        pictures.emplace_back(BakedBitmapName(id), bitmap);
    }
    for (const auto& [name, picture] : pictures) {
        if (!Write(folder.filePath(QStringLiteral("baked/") + name), BakedPictureBytes(picture)))
            return false;
        list += "    <file alias=\"" + name.toUtf8() + "\">baked/" + name.toUtf8() + "</file>\n";
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The tool never shows a window; the off-screen platform renders as the
    // program's raster engine does on any desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: mero_bake_pictures <out folder> <file>...\n");
        return 2;
    }
    const QDir folder(args[1]);
    if (!folder.mkpath(QStringLiteral("baked"))) {
        Fail("cannot make", folder.filePath(QStringLiteral("baked")));
        return 1;
    }
    QByteArray list = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/baked\">\n";
    for (qsizetype i = 2; i < args.size(); ++i)
        if (!Bake(args[i], folder, list))
            return 1;
    list += "</qresource>\n</RCC>\n";
    return Write(folder.filePath(QStringLiteral("BakedPictures.qrc")), list) ? 0 : 1;
}
