#pragma once
// The program's help window: the contents, grouped as the menus are, beside
// the text of one topic. The topics are compiled into the program. The
// window stays usable while a modal dialog that asked for help is open, and
// stays above the window it explains.

#include <functional>

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QTextBrowser;
class WindowStackingWatch;
class QTreeWidget;
class QTreeWidgetItem;
class QWindow;

class CHelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit CHelpViewer(QWidget* parent = nullptr);

    // The window the help window stays above when no other asked for it:
    // the main window.
    void SetHomeWindow(std::function<QWidget*()> home) { m_home = std::move(home); }

    // True when a topic of that name ships with the program.
    static bool HasTopic(const QString& name);
    // The first paragraph of a topic, as its popup shows it.
    static QString FirstParagraph(const QString& name);
    // The paragraph a topic marks with a line's name (an anchor of that
    // name in it): the line of one control, command or message. Empty when
    // the topic marks none.
    static QString Line(const QString& name, const QString& line);

    void ShowContents();
    void ShowUsingHelp();
    void ShowTopic(const QString& name);

    // The name of the topic shown ("contents" for the contents page).
    QString CurrentTopic() const { return m_current; }
    QString TopicTitle() const;
    QTextBrowser* Browser() const { return m_browser; }
    QTreeWidget* ContentsTree() const { return m_tree; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open(const QString& name);
    void Present();
    QWindow* RequestingWindow() const;
    QWindow* HomeWindow() const;
    void Attach(QWindow* owner);
    void Watch(QWindow* owner);
    void OnOwnerHidden();
    void KeepAboveOwner();
    void FillContents();
    void OnSourceChanged(const QUrl& url);

    QTreeWidget* m_tree;
    QTextBrowser* m_browser;
    QString m_current;
    std::function<QWidget*()> m_home;
    // The window the help window stays above, watched so that the help
    // window follows the operator to the window below once it closes.
    QPointer<QWindow> m_owner;
    QMetaObject::Connection m_ownerWatch;
    // The window manager restacks a dialog it raises with the windows that
    // belong to it, modal ones above the others, telling none of them.
    WindowStackingWatch* m_stacking;
};

// A small window at the cursor with the first paragraph of a topic; it
// closes at the next click or key.
class CHelpPopup : public QWidget {
    Q_OBJECT
public:
    CHelpPopup(const QString& text, QWidget* parent);
    QString Text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_label;
};
