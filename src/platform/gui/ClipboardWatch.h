#pragma once
// Which formats the clipboard holds, known without asking the clipboard's
// owner at every command-state update: under X11 that question goes to
// another program, which may be slow or not answer at all. The program's
// own copies say what they hold. A change made by another program is asked
// about once the changes have settled, so an owner that takes and drops the
// clipboard over and over costs one question in all, after its run; until
// then, and after an owner that gave no answer, the clipboard holds nothing
// of ours. Paste and Paste Special still read the clipboard itself when
// they run.

#include <QObject>
#include <QStringList>
#include <QTimer>

class QMimeData;

class ClipboardWatch : public QObject {
    Q_OBJECT
public:
    // The program's one watch, made on first use. Making it asks nothing:
    // the clipboard as it stood before is asked about once start-up calls
    // LearnWhenSettled.
    static ClipboardWatch& Instance();

    // Whether the clipboard holds data of the MIME type, as last learned.
    bool Holds(const QString& mimeType) const { return m_formats.contains(mimeType); }

    // Puts the program's own data on the clipboard, which takes it over.
    void Put(QMimeData* data);

    // Asks about the clipboard as it stands once nothing has changed it for
    // a while.
    void LearnWhenSettled();

signals:
    // What the watch knows of the clipboard changed.
    void Changed();

private:
    ClipboardWatch();
    void Learn();

    QStringList m_formats; // the formats on the clipboard, as last learned
    QTimer m_settle;       // runs while another program's changes settle
    bool m_putting = false; // the clipboard's change is our own Put
};
