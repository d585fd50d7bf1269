#pragma once
// Plain Qt main windows started and closed the way the program's timed runs
// are (closed once their first paint has been delivered), as the baselines
// those runs are set against: the bare window paints no text at all, the
// menu window is the least window that does, and the same-widgets window
// holds the frame's kinds of widgets without any of the program's work.

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace bench {

// Closes the window once its first paint has been delivered, as the
// program's run does.
class CloseAfterPaint : public QObject {
public:
    explicit CloseAfterPaint(QWidget& window) : m_window(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_closing) {
            m_closing = true;
            QMetaObject::invokeMethod(this, [this] { m_window.close(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& m_window;
    bool m_closing = false;
};

enum class Window { Bare, Menu, SameWidgets };

inline void AddFrameLikeWidgets(QMainWindow& window)
{
    for (const char* title : {"&File", "&Edit", "&View", "&Setup", "&Online", "&Tools", "&Diagnostics",
                              "&Devices", "&Window", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < 8; ++i)
            menu->addAction(QStringLiteral("Item %1\tCtrl+%2").arg(i).arg(i));
    }
    for (int bar = 0; bar < 2; ++bar) {
        QToolBar* tools = window.addToolBar(QStringLiteral("Bar"));
        for (int i = 0; i < 12; ++i)
            tools->addAction(window.style()->standardIcon(QStyle::StandardPixmap(QStyle::SP_TitleBarMenuButton + i)),
                             QStringLiteral("Button"));
    }
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    grid->addWidget(new QComboBox, 0, 0);
    grid->addWidget(new QComboBox, 0, 1);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    for (int i = 0; i < 48; ++i) {
        auto* key = new QLineEdit(QStringLiteral("KEY %1").arg(i));
        key->setFont(fixed);
        grid->addWidget(key, 1 + i / 8, i % 8);
    }
    window.setCentralWidget(form);
}

inline int ReferenceWindow(int argc, char** argv, Window kind)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    if (kind == Window::Menu)
        window.menuBar()->addMenu(QStringLiteral("&File"));
    else if (kind == Window::SameWidgets)
        AddFrameLikeWidgets(window);
    CloseAfterPaint closer(window);
    window.show();
    return app.exec();
}

} // namespace bench
