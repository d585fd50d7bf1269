#pragma once
// Which formats the clipboard holds, known without asking the clipboard's
// owner at every command-state update: under X11 that question goes to
// another program, which may be slow or not answer at all. The program's
// own copies say what they hold; a change made by another program is asked
// about once, when it comes, and an owner that gives no answer holds
// nothing until the clipboard changes again. Paste and Paste Special still
// read the clipboard itself when they run.

#include <QObject>
#include <QStringList>

class QMimeData;

class ClipboardWatch : public QObject {
public:
    // The program's one watch, made on first use; its first question is the
    // clipboard as it stood then (the command-state follower makes it at
    // start-up).
    static ClipboardWatch& Instance();

    // Whether the clipboard holds data of the MIME type, as last learned.
    bool Holds(const QString& mimeType) const { return m_formats.contains(mimeType); }

    // Puts the program's own data on the clipboard, which takes it over.
    void Put(QMimeData* data);

private:
    ClipboardWatch();
    void Learn();

    QStringList m_formats; // the formats on the clipboard, as last learned
    bool m_putting = false; // the clipboard's change is our own Put
};
