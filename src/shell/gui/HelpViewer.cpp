#include "shell/gui/HelpViewer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWindow>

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

} // namespace

CHelpViewer::CHelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window), m_tree(new QTreeWidget), m_browser(new QTextBrowser)
{
    InitHelpTopics();
    setObjectName(QStringLiteral("helpViewer"));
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

// A modal dialog that asks for help stays open: the help window becomes a
// transient of the modal window on top, which the modality does not block,
// and it is shown again so that the blocking is worked out anew.
void CHelpViewer::Present()
{
    QWindow* modal = QGuiApplication::modalWindow();
    if (!windowHandle())
        create();
    QWindow* own = windowHandle();
    if (modal == own)
        modal = nullptr;
    if (own->transientParent() != modal) {
        if (isVisible())
            hide();
        own->setTransientParent(modal);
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
