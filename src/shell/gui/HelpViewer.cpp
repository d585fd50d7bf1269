#include "shell/gui/HelpViewer.h"

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/gui/WindowStacking.h"
#include "shell/HelpTopics.h"

static void InitHelpTopics() { Q_INIT_RESOURCE(HelpTopics); }

namespace {

// The help window's first size, in pixels.
constexpr int kViewerWidth = 760;
constexpr int kViewerHeight = 520;
// The contents column's share of that width, in pixels.
constexpr int kContentsWidth = 240;
// The widest a popup grows before its text wraps, in pixels.
constexpr int kPopupWidth = 360;
// The smallest help window that still reads well beside a dialog, and the
// gap it keeps from the dialog, in pixels.
constexpr int kViewerSmallestWidth = 320;
constexpr int kViewerSmallestHeight = 240;
constexpr int kDialogGap = 8;

QString TopicPath(const QString& name) { return QStringLiteral(":/help/%1.html").arg(name); }
QUrl TopicUrl(const QString& name) { return QUrl(QStringLiteral("qrc:/help/%1.html").arg(name)); }

QString ReadTopic(const QString& name)
{
    InitHelpTopics();
    QFile file(TopicPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Where the help window goes beside the dialog it explains (frame
// rectangles in screen pixels): on the side of the dialog with the most
// room on the screen's work area, as large as wanted or as that room
// allows, so that none of the dialog's fields and buttons is covered. When
// no side has room for the smallest useful window, it goes to the side
// with the most room at that smallest size, covering as little as it can.
QRect PlaceBeside(const QRect& dialog, const QRect& area, const QSize& wanted)
{
    struct Side {
        QRect room;
        bool horizontal; // beside (left or right) rather than above or below
    };
    const Side sides[] = {
        {QRect(QPoint(dialog.right() + 1 + kDialogGap, area.top()), area.bottomRight()), true},
        {QRect(area.topLeft(), QPoint(dialog.left() - 1 - kDialogGap, area.bottom())), true},
        {QRect(QPoint(area.left(), dialog.bottom() + 1 + kDialogGap), area.bottomRight()), false},
        {QRect(area.topLeft(), QPoint(area.right(), dialog.top() - 1 - kDialogGap)), false},
    };
    const Side* best = nullptr;
    QSize bestSize;
    bool bestFits = false;
    for (const Side& side : sides) {
        const QSize size = wanted.boundedTo(side.room.size().expandedTo(QSize(0, 0)));
        const bool fits = size.width() >= kViewerSmallestWidth && size.height() >= kViewerSmallestHeight;
        const qint64 room = qint64(size.width()) * size.height();
        if (!best || (fits && !bestFits) ||
            (fits == bestFits && room > qint64(bestSize.width()) * bestSize.height())) {
            best = &side;
            bestSize = size;
            bestFits = fits;
        }
    }
    const QSize size = bestFits ? bestSize : bestSize.expandedTo(QSize(kViewerSmallestWidth, kViewerSmallestHeight));
    QRect placed(QPoint(), size);
    // Level with the dialog's top (or left) edge, inside the work area.
    const auto clampTo = [](int at, int low, int high) { return std::max(low, std::min(at, high)); };
    if (best->horizontal) {
        const bool right = best == &sides[0];
        placed.moveLeft(right ? best->room.left() : best->room.right() + 1 - size.width());
        placed.moveTop(dialog.top());
    } else {
        const bool below = best == &sides[2];
        placed.moveTop(below ? best->room.top() : best->room.bottom() + 1 - size.height());
        placed.moveLeft(dialog.left());
    }
    placed.moveLeft(clampTo(placed.left(), area.left(), area.right() + 1 - size.width()));
    placed.moveTop(clampTo(placed.top(), area.top(), area.bottom() + 1 - size.height()));
    return placed;
}

} // namespace

CHelpViewer::CHelpViewer(QWidget* parent)
    // A dialog-type window: the window system keeps only those above the
    // window they belong to. It can be made as large as the screen.
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_tree(new QTreeWidget), m_browser(new QTextBrowser),
      m_stacking(new WindowStackingWatch([this] { KeepAboveOwner(); }, this))
{
    InitHelpTopics();
    setObjectName(QStringLiteral("helpViewer"));
    // Shown again for a new owner, the help window leaves the focus where
    // it is; a help request activates it itself.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(tr("Qorvix Help"));
    auto* contents = new QPushButton(tr("&Contents"));
    auto* back = new QPushButton(tr("&Back"));
    auto* forward = new QPushButton(tr("&Forward"));
    auto* usingHelp = new QPushButton(tr("&Using Help"));
    back->setEnabled(false);
    forward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {contents, back, forward, usingHelp}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    m_tree->setObjectName(QStringLiteral("helpContents"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_browser->setObjectName(QStringLiteral("helpTopic"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_tree);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    split->setSizes({kContentsWidth, kViewerWidth - kContentsWidth});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    resize(kViewerWidth, kViewerHeight);

    // Escape closes the help window, as it closes the program's dialogs.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    connect(contents, &QPushButton::clicked, this, &CHelpViewer::ShowContents);
    connect(usingHelp, &QPushButton::clicked, this, &CHelpViewer::ShowUsingHelp);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &CHelpViewer::OnSourceChanged);
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QString topic = item->data(0, Qt::UserRole).toString();
        if (!topic.isEmpty())
            Open(topic);
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QString topic = item->data(0, Qt::UserRole).toString();
        if (!topic.isEmpty() && topic != m_current)
            Open(topic);
    });
    FillContents();
}

bool CHelpViewer::HasTopic(const QString& name)
{
    InitHelpTopics();
    return !name.isEmpty() && QFile::exists(TopicPath(name));
}

QString CHelpViewer::FirstParagraph(const QString& name)
{
    QTextDocument document;
    document.setHtml(ReadTopic(name));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            continue;
        const QString text = block.text().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString CHelpViewer::Line(const QString& name, const QString& line)
{
    QTextDocument document;
    document.setHtml(ReadTopic(name));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().anchorNames().contains(line))
                return block.text().trimmed();
    return {};
}

void CHelpViewer::ShowContents() { Open(QString::fromLatin1(kContentsTopic)); }
void CHelpViewer::ShowUsingHelp() { Open(QString::fromLatin1(kUsingHelpTopic)); }
void CHelpViewer::ShowTopic(const QString& name) { Open(HasTopic(name) ? name : QString::fromLatin1(kContentsTopic)); }

QString CHelpViewer::TopicTitle() const { return m_browser->documentTitle(); }

void CHelpViewer::Open(const QString& name)
{
    if (m_browser->source() != TopicUrl(name))
        m_browser->setSource(TopicUrl(name));
    else
        OnSourceChanged(m_browser->source());
    Present();
}

void CHelpViewer::OnSourceChanged(const QUrl& url)
{
    m_current = QFileInfo(url.path()).completeBaseName();
    // The contents follow the topic shown.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == m_current) {
            m_tree->setCurrentItem(*it);
            return;
        }
    m_tree->clearSelection();
}

// The window a help request came from: the modal window on top (a dialog
// that asks for help stays open, and the help window must not be blocked
// by it), else the window the operator works in. A request from the help
// window itself (its contents, its buttons) keeps the window it stays above.
QWindow* CHelpViewer::RequestingWindow() const
{
    const QWindow* own = windowHandle();
    if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal != own)
        return modal;
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus && focus != own && focus->type() != Qt::Popup && focus->type() != Qt::ToolTip)
        return focus;
    if (m_owner && m_owner->isVisible())
        return m_owner;
    return HomeWindow();
}

QWindow* CHelpViewer::HomeWindow() const
{
    QWidget* home = m_home ? m_home() : nullptr;
    return home ? home->window()->windowHandle() : nullptr;
}

// The help window is a transient of the window it explains: the window
// system keeps it above that window, and the modality of a dialog does not
// block it. The window system reads the owner when the window is shown, so
// a shown help window is hidden for the change and the caller shows it.
void CHelpViewer::Attach(QWindow* owner)
{
    QWindow* own = windowHandle();
    if (own->transientParent() != owner) {
        if (isVisible())
            hide();
        own->setTransientParent(owner);
    }
    Watch(owner);
}

// Watches the owner for its closing and for the operator's clicks on it.
void CHelpViewer::Watch(QWindow* owner)
{
    if (m_owner == owner)
        return;
    disconnect(m_ownerWatch);
    if (m_owner)
        m_owner->removeEventFilter(this);
    m_owner = owner;
    if (!owner)
        return;
    owner->installEventFilter(this);
    m_ownerWatch = connect(
        owner, &QWindow::visibleChanged, this,
        [this](bool visible) {
            if (!visible)
                OnOwnerHidden();
        },
        Qt::QueuedConnection);
}

// Some window managers raise a modal dialog above the windows that belong
// to it when the operator clicks it or switches to it; the help window then
// raises itself again, without taking the focus from the dialog. Its
// window's focus-in is the dialog's activation.
bool CHelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner && isVisible() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn))
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible())
                    raise();
            },
            Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// A click on the title bar of a dialog that already has the focus reaches
// neither the dialog nor the help window; the window manager raises the
// dialog, and with a dialog opened from another dialog it puts the help
// window below both. The changed stacking order tells it: the help window
// goes back above the window it stays above.
void CHelpViewer::KeepAboveOwner()
{
    QWindow* own = windowHandle();
    if (isVisible() && own && m_owner && m_owner->isVisible() && !StackedAbove(*own, *m_owner))
        raise();
}

// The window the help window stayed above has closed: it stays open, above
// the window the operator is back in (the dialog below, or the main
// window), without taking the focus from it.
void CHelpViewer::OnOwnerHidden()
{
    if (m_owner && m_owner->isVisible())
        return;
    if (!isVisible()) {
        Watch(nullptr);
        return;
    }
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal == windowHandle())
        modal = nullptr;
    const QPoint at = pos();
    Attach(modal ? modal : HomeWindow());
    if (isVisible())
        return;
    move(at);
    show();
}

// The help window opens above the window that asked for it and is shown
// again when that window changed, so that the blocking is worked out anew.
// Over a dialog it opens beside it, and moves there when it covers it.
void CHelpViewer::Present()
{
    if (!windowHandle())
        create();
    QWindow* owner = RequestingWindow();
    Attach(owner);
    if (owner && owner == QGuiApplication::modalWindow() &&
        (!isVisible() || frameGeometry().intersects(owner->frameGeometry())))
        if (const QScreen* screen = owner->screen()) {
            // The frame the window system adds around the help window.
            const QSize frame = frameGeometry().size() - size();
            const QRect placed =
                PlaceBeside(owner->frameGeometry(), screen->availableGeometry(), QSize(kViewerWidth, kViewerHeight) + frame);
            resize(placed.size() - frame);
            move(placed.topLeft());
        }
    show();
    raise();
    activateWindow();
}

// The contents page lists the topics under one heading per menu; the tree
// shows the same groups.
void CHelpViewer::FillContents()
{
    QTextDocument document;
    document.setHtml(ReadTopic(QString::fromLatin1(kContentsTopic)));
    QTreeWidgetItem* group = nullptr;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() >= 2) {
            group = new QTreeWidgetItem(m_tree, {block.text().trimmed()});
            continue;
        }
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.isAnchor())
                continue;
            const QString topic = QFileInfo(format.anchorHref()).completeBaseName();
            auto* item = group ? new QTreeWidgetItem(group, {fragment.fragment().text().trimmed()})
                               : new QTreeWidgetItem(m_tree, {fragment.fragment().text().trimmed()});
            item->setData(0, Qt::UserRole, topic);
        }
    }
    m_tree->expandAll();
}

CHelpPopup::CHelpPopup(const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Popup), m_label(new QLabel(text))
{
    setObjectName(QStringLiteral("helpPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setMaximumWidth(kPopupWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    setStyleSheet(QStringLiteral("CHelpPopup { background: palette(tooltip-base); border: 1px solid palette(dark); }"));
    setAttribute(Qt::WA_StyledBackground);
    adjustSize();
}

QString CHelpPopup::Text() const { return m_label->text(); }

void CHelpPopup::keyPressEvent(QKeyEvent*) { close(); }
void CHelpPopup::mousePressEvent(QMouseEvent*) { close(); }
