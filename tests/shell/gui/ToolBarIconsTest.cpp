// The pictures of the frame's tool bar and navigation bar: every button has
// a drawing of its own (the theme's icon where the desktop has one), sharp
// at 1x and 2x; screenshots of both bars at both scales.

#include <gtest/gtest.h>

#include <set>

#include <QByteArray>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include "ScopedRestore.h"
#include "Screenshot.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/ToolBarLayout.h"
#include "shell/gui/MainFrame.h"
#include "shell/gui/ToolBarIcons.h"
#include "ui/ToolBarState.h"
#include "ui/gui/PictureBake.h"
#include "ui/gui/ToolBarEx.h"

namespace {

QImage ImageOf(const QIcon& icon, int size, qreal scale)
{
    return icon.pixmap(QSize(size, size), scale).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The bar drawn at a device pixel ratio, as a screen of that scale shows it.
QImage RenderBar(QWidget& bar, qreal scale)
{
    QPixmap pixmap(bar.size() * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::white);
    bar.render(&pixmap);
    return pixmap.toImage();
}

int OpaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

TEST(ToolBarIcons, EveryBarButtonHasItsOwnSharpPicture)
{
    Registry registry;
    SetProfileRegistry(&registry);
    const AtScopeEnd registryBack([] { SetProfileRegistry(nullptr); });
    const CIntercom saved = CIntercom::Current();
    {
        CMainFrame frame;
        frame.resize(1280, 600);
        frame.show();
        for (int barId : {kBarStandard, kBarStandard2, kBarNavigation, kBarNavigation2}) {
            SCOPED_TRACE(barId);
            CToolBarEx* bar = frame.ToolBar(barId);
            ASSERT_NE(bar, nullptr);
            std::set<QByteArray> pictures;
            int buttons = 0;
            for (int id : ToolBarKeptButtons(barId)) {
                SCOPED_TRACE(id);
                QAction* action = bar->ActionOf(id);
                if (!action)
                    continue;
                ++buttons;
                // Every command has a drawing of the program's own; the bar
                // shows it unless the desktop theme has the standard icon.
                const QIcon fallback = ToolBarFallbackIcon(id);
                ASSERT_FALSE(fallback.isNull());
                const QImage shown = ImageOf(action->icon(), 16, 1.0);
                EXPECT_GT(OpaquePixels(shown), 30);
                if (!HasThemeIconName(id)) {
                    EXPECT_EQ(shown, ImageOf(fallback, 16, 1.0));
                }
                // At 2x the picture is drawn at 32 pixels, not scaled up.
                const QImage twice = ImageOf(fallback, 16, 2.0);
                EXPECT_EQ(twice.size(), QSize(32, 32));
                EXPECT_NE(twice, ImageOf(fallback, 16, 1.0).scaled(32, 32)) << "drawn again, not enlarged";
                pictures.insert(QByteArray(reinterpret_cast<const char*>(shown.constBits()),
                                           qsizetype(shown.sizeInBytes())));
            }
            EXPECT_GT(buttons, 0);
            // The standard bar's commands each look different.
            if (barId == kBarStandard) {
                EXPECT_EQ(int(pictures.size()), buttons);
            }
        }
        // Standard commands ask the desktop theme by their freedesktop names.
        for (int id : {57600, 57601, 32821, 32823, 57643, 57644, 57634, 57637, 32889, 57664, 32873})
            EXPECT_TRUE(HasThemeIconName(id)) << id;
        EXPECT_FALSE(HasThemeIconName(32772)) << "the program's own commands use its drawings";

        // Every drawing, enabled, at 24 pixels drawn at 2x: the sheet to look at.
        std::vector<int> all;
        for (int barId : {kBarStandard, kBarStandard2, kBarNavigation, kBarNavigation2})
            for (int id : ToolBarKeptButtons(barId))
                all.push_back(id);
        constexpr int kCell = 56;
        constexpr int kColumns = 16;
        QPixmap sheet(kColumns * kCell * 2, int((all.size() + kColumns - 1) / kColumns) * kCell * 2);
        sheet.setDevicePixelRatio(2.0);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (size_t i = 0; i < all.size(); ++i)
            ToolBarFallbackIcon(all[i]).paint(&painter, QRect(int(i % kColumns) * kCell + 8,
                                                              int(i / kColumns) * kCell + 8, 40, 40));
        painter.end();
        QWidget holder;
        holder.resize(1, 1);
        EXPECT_TRUE(sheet.toImage().save(SaveScreenshot(holder, QStringLiteral("toolbar-drawings-2x"))));

        for (int barId : {kBarStandard, kBarNavigation}) {
            CToolBarEx* bar = frame.ToolBar(barId);
            for (qreal scale : {1.0, 2.0}) {
                const QImage image = RenderBar(*bar, scale);
                EXPECT_EQ(image.width(), int(bar->width() * scale));
                const QString name = QStringLiteral("toolbar-%1-%2x").arg(barId).arg(int(scale));
                image.save(SaveScreenshot(*bar, name)); // the scaled picture replaces the plain grab
            }
        }
    }
    CIntercom::Current() = saved;
}

// The build renders every drawing at the bars' two button sizes; the icon
// hands out those pictures and renders any other size itself, the same
// pixels either way, and the disabled picture is still the style's.
TEST(ToolBarIcons, BakedDrawingsAreTheRenderedPixels)
{
    const auto pixels = [](const QPixmap& pixmap) {
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    ASSERT_FALSE(ToolBarFallbackIcon(57600).isNull()); // registers the drawings
    const QStringList drawings = QDir(QStringLiteral(":/icons")).entryList();
    ASSERT_GT(drawings.size(), 50);
    for (const QString& file : drawings) {
        SCOPED_TRACE(file.toStdString());
        const QString name = QFileInfo(file).completeBaseName();
        for (const int size : {IconPixels(ToolBarIcons::Small), IconPixels(ToolBarIcons::Large)}) {
            const QPixmap baked = BakedPicture(BakedDrawingName(name, QSize(size, size)));
            ASSERT_FALSE(baked.isNull()) << size;
            EXPECT_EQ(pixels(baked), pixels(RenderDrawing(QStringLiteral(":/icons/") + file, QSize(size, size))));
        }
    }

    QStyleOption option;
    option.palette = QGuiApplication::palette();
    struct Case {
        int commandId;
        const char* drawing;
    };
    for (const Case& c : {Case{57600, "document-new"}, Case{32772, "keypanel"}}) {
        const QIcon icon = ToolBarFallbackIcon(c.commandId);
        for (const int size : {16, 24, 32}) {
            SCOPED_TRACE(std::string(c.drawing) + " " + std::to_string(size));
            const QSize box(size, size);
            EXPECT_EQ(BakedPicture(BakedDrawingName(QString::fromLatin1(c.drawing), box)).isNull(), size == 24);
            const QPixmap drawn = RenderDrawing(QStringLiteral(":/icons/%1.svg").arg(c.drawing), box);
            EXPECT_EQ(pixels(icon.pixmap(box, 1.0)), pixels(drawn));
            EXPECT_EQ(pixels(icon.pixmap(box, 1.0, QIcon::Disabled)),
                      pixels(QApplication::style()->generatedIconPixmap(QIcon::Disabled, drawn, &option)));
        }
    }
}
