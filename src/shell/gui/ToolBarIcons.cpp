/*
 * Turns a command id into the icon of its button. ToolBarIcon looks the id up in a fixed table,
 * takes the desktop theme's icon when the row names one the theme has, and otherwise falls back to
 * a compiled-in drawing. Drawings are kept one icon per name, and their pixels are made only when
 * Qt asks the icon's engine for a size. The caches have no lock and hold pixmaps, so calls belong
 * on the window thread once the application object exists.
 */
#include "shell/gui/ToolBarIcons.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include "ui/gui/PictureBake.h"

// The drawings live in a static library; their registration must be pulled
// in by name, outside any namespace.
static void InitToolBarIcons() { Q_INIT_RESOURCE(ToolBarIcons); }

namespace {

// Find stops at the first match, so a second row with the same id would never be reached. Several
// ids may share one drawing: 32821 and 32827 both name "document-save" and so get the same kept
// icon when no theme icon is used.
struct BarIcon {
    int commandId;
    // With nullptr the theme is not asked at all, so the program's own commands look the same on
    // every desktop.
    const char* themeName; // freedesktop icon name, or nullptr
    // The bare name without ".svg"; Drawing adds the folder and the ending. It may differ from the
    // theme name, as "zoom-in" and "font-bigger" do for 32852.
    const char* drawing;   // our own picture under :/icons/
};

// Standard commands first (theme name and our drawing), then the program's own.
constexpr BarIcon kBarIcons[] = {
    {57600, "document-new", "document-new"},
    {57601, "document-open", "document-open"},
    {32821, "document-save", "document-save"},
    {32823, "document-save-as", "document-save-as"},
    {32889, "document-print", "document-print"},
    {57609, "document-print-preview", "document-print-preview"},
    {57606, "document-page-setup", "document-print-setup"},
    {57643, "edit-undo", "edit-undo"},
    {57644, "edit-redo", "edit-redo"},
    {57635, "edit-cut", "edit-cut"},
    {57634, "edit-copy", "edit-copy"},
    {57637, "edit-paste", "edit-paste"},
    {32773, "edit-find", "edit-find"},
    {32877, "go-previous", "go-previous"},
    {32878, "go-next", "go-next"},
    {57667, "help-contents", "help-contents"},
    {57669, "help-whatsthis", "help-whatsthis"},
    {57664, "help-about", "help-about"},
    {32873, "view-refresh", "view-refresh"},
    {32824, "process-stop", "process-stop"},
    {32852, "zoom-in", "font-bigger"},
    {32853, "zoom-out", "font-smaller"},
    {32793, "preferences-system", "preferences"},
    {32953, "dialog-warning", "dialog-warning"},
    // The program's own commands.
    {32888, nullptr, "document-merge"},
    {32822, nullptr, "connect"},
    {32900, nullptr, "load-file"},
    {32898, nullptr, "send-file"},
    {32825, nullptr, "send-changes"},
    {32875, nullptr, "dialog-cancel-changes"},
    {33018, nullptr, "toolbars"},
    {33015, nullptr, "fonts"},
    {32951, nullptr, "release-notes"},
    {32827, nullptr, "document-save"},
    {32897, nullptr, "server"},
    {33031, nullptr, "intercom"},
    {33033, nullptr, "user"},
    {33039, nullptr, "password"},
    {33036, nullptr, "users"},
    {33030, nullptr, "configure"},
    {33032, nullptr, "shortcut"},
    {57639, nullptr, "edit-paste-special"},
    {32949, nullptr, "toolbars"},
    {32950, nullptr, "toolbars"},
    {32941, nullptr, "toolbars"},
    {32942, nullptr, "toolbars"},
    {59393, nullptr, "status-bar"},
    {32944, nullptr, "assignment-grid"},
    {32903, nullptr, "duplicate-check"},
    {32909, nullptr, "advanced-copy"},
    {32911, nullptr, "refresh-alphas"},
    {32796, nullptr, "communications"},
    {32826, nullptr, "intercom"},
    {32984, nullptr, "network"},
    {33051, nullptr, "snmp"},
    {33067, nullptr, "device-box"},
    {32772, nullptr, "keypanel"},
    {32775, nullptr, "party-line"},
    {33026, nullptr, "ifb"},
    {32988, nullptr, "special-list"},
    {32777, nullptr, "special-list"},
    {32778, nullptr, "gpi-output"},
    {32779, nullptr, "iso"},
    {32780, nullptr, "gpi-input"},
    {32892, nullptr, "logic"},
    {32893, nullptr, "logic"},
    {32990, nullptr, "groups"},
    {32815, nullptr, "crosspoint"},
    {32937, nullptr, "card"},
    {33027, nullptr, "microphone"},
    {32881, nullptr, "gains"},
    {33011, nullptr, "alphas"},
    {32783, nullptr, "port"},
    {32862, nullptr, "controller"},
    {32828, nullptr, "card"},
    {32890, nullptr, "panel"},
    {33005, nullptr, "panel"},
    {33006, nullptr, "panel"},
    {32776, nullptr, "ifb"},
    {32808, nullptr, "ifb"},
    {32931, nullptr, "speaker"},
    {32932, nullptr, "ifb-listen"},
    {33068, nullptr, "device-box"},
    {32854, nullptr, "groups"},
    {32934, nullptr, "phone"},
    {32861, nullptr, "dim"},
    {32872, nullptr, "gains"},
    {32867, nullptr, "gains"},
    {32868, nullptr, "gains"},
    {32803, nullptr, "alphas"},
    {32797, nullptr, "alphas"},
    {32798, nullptr, "alphas"},
    {32998, nullptr, "alphas"},
    {32799, nullptr, "alphas"},
    {32800, nullptr, "alphas"},
    {32801, nullptr, "alphas"},
    {32891, nullptr, "alphas"},
    {32856, nullptr, "alphas"},
    {32994, nullptr, "alphas"},
    {32933, nullptr, "alphas"},
    {32870, nullptr, "alphas"},
    {32871, nullptr, "alphas"},
    {32849, nullptr, "status"},
    {33047, nullptr, "status"},
    {33045, nullptr, "status"},
    {32784, nullptr, "controller"},
    {32982, nullptr, "crosspoint"},
    {32935, nullptr, "link"},
    {32786, nullptr, "panel"},
    {32787, nullptr, "keypanel"},
    {32785, nullptr, "trunk"},
    {32912, nullptr, "trunk"},
    {32913, nullptr, "globe"},
    {32980, nullptr, "card"},
    {32885, nullptr, "controller"},
    {32886, nullptr, "card"},
    {32887, nullptr, "keypanel"},
    {33074, nullptr, "device-box"},
    {32835, nullptr, "log"},
};

// Null for an id without a row, so callers have to test the result before reading it.
const BarIcon* Find(int commandId)
{
    for (const BarIcon& icon : kBarIcons)
        if (icon.commandId == commandId)
            return &icon;
    return nullptr;
}

// A drawing at the size it is asked for, when it is first asked for, then
// kept: a bar shows one size of each picture, and making every size of
// every picture up front held up the first paint. The sizes the bars show
// were rendered at build time; any other size (a high-density screen, a
// style's own size) is rendered from the drawing here.
class DrawingEngine : public QIconEngine {
public:
    DrawingEngine(QString name, QString path) : m_name(std::move(name)), m_path(std::move(path)) {}

    // Qt passes the rectangle in logical pixels, while the picture is made in device pixels. A 24
    // x 24 rectangle on a screen of ratio 2 asks for a 48 x 48 picture, which is then marked with
    // ratio 2 and drawn into the 24 x 24 rectangle at full sharpness.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap(rect.size() * scale, mode, state);
        // This changes only the local copy: QPixmap detaches on the write, so the kept picture
        // stays as it was.
        picture.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, picture);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // Width goes into the upper 32 bits, height into bits 16 to 31 and mode into the lowest
        // 16. For 24 x 24, Normal (0) gives 103080787968 and Disabled (1) gives the next number.
        // Heights must stay below 65536 for keys to be distinct. The on/off state is left out, so
        // both states share a picture.
        const quint64 key = quint64(quint32(size.width())) << 32 | quint64(quint16(size.height())) << 16 |
                            quint64(quint16(mode));
        if (auto it = m_rendered.constFind(key); it != m_rendered.constEnd())
            return *it;
        QPixmap picture;
        // A picture rendered at build time is taken first, and the drawing is rendered only when
        // there is none of this size. The other modes call this method again with Normal, which
        // ends in this branch, so the recursion is one level deep and also leaves the normal
        // picture in the cache.
        if (mode == QIcon::Normal) {
            picture = BakedPicture(BakedDrawingName(m_name, size));
            if (picture.isNull())
                picture = RenderDrawing(m_path, size);
        } else {
            // Disabled and selected pictures as the style draws them for any
            // icon, from the normal picture: the drawing is read once.
            picture = pixmap(size, QIcon::Normal, QIcon::Off);
            // Without a style the normal picture stands in for the other modes.
            if (QApplication::style()) {
                QStyleOption option;
                // The style works from the colours in the option, so it is given the application's
                // palette rather than a default one.
                option.palette = QGuiApplication::palette();
                picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
            }
        }
        // The result is stored whatever it is, so a null picture is not tried again for the same
        // key.
        m_rendered.insert(key, picture);
        return picture;
    }

    // A drawing can be rendered at any size, so the size asked for is granted unchanged.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The copy takes the pictures made so far with it; QPixmap shares its data, so this is cheap.
    // The caller owns the new engine.
    QIconEngine* clone() const override { return new DrawingEngine(*this); }
    // Names the kind of engine, not one drawing: each instance gives the same text.
    QString key() const override { return QStringLiteral("MEROeditDrawing"); }

private:
    // Used to find the build-time picture; m_path is used only when that search fails.
    QString m_name; // the drawing's file name without its ending
    QString m_path;
    QHash<quint64, QPixmap> m_rendered; // by width, height and mode
};

QIcon Drawing(const char* name)
{
    // A static's initializer runs once, at the first call. It has to come before the QFile::exists
    // test below, which would otherwise not find drawings whose registration the linker left out.
    static const bool registered = [] {
        InitToolBarIcons();
        return true;
    }();
    (void)registered;
    // Keyed by drawing name rather than by command, so commands with the same drawing also share
    // the sizes already rendered.
    static QHash<QString, QIcon> cache;
    const QString key = QString::fromLatin1(name);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const QString path = QStringLiteral(":/icons/%1.svg").arg(key);
    // A name without a file gives a null icon, which callers can test with isNull; an engine
    // without a drawing would look like a real icon. QIcon takes ownership of the engine.
    const QIcon icon = QFile::exists(path) ? QIcon(new DrawingEngine(key, path)) : QIcon();
    // Null icons are kept too, so a missing drawing is looked for only once.
    cache.insert(key, icon);
    return icon;
}

} // namespace

// Skips the theme even for rows that name a theme icon, so the result does not depend on the
// desktop.
QIcon ToolBarFallbackIcon(int commandId)
{
    const BarIcon* icon = Find(commandId);
    return icon ? Drawing(icon->drawing) : QIcon();
}

// Reads the table only: true means the theme will be asked, not that it has the icon.
bool HasThemeIconName(int commandId)
{
    const BarIcon* icon = Find(commandId);
    return icon && icon->themeName;
}

QIcon ToolBarIcon(int commandId)
{
    const BarIcon* icon = Find(commandId);
    if (!icon)
        return QIcon();
    // The theme is asked on each call and its answer is not kept here, so a later call follows a
    // changed theme. For 32852 that means "zoom-in" if the theme has it, otherwise our
    // "font-bigger".
    if (icon->themeName && QIcon::hasThemeIcon(QString::fromLatin1(icon->themeName)))
        return QIcon::fromTheme(QString::fromLatin1(icon->themeName));
    return Drawing(icon->drawing);
}
