#include "platform/gui/ClipboardWatch.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>

ClipboardWatch& ClipboardWatch::Instance()
{
    // Owned by the application, so it goes with the clipboard it watches.
    static QPointer<ClipboardWatch> watch;
    if (!watch)
        watch = new ClipboardWatch;
    return *watch;
}

ClipboardWatch::ClipboardWatch() : QObject(QCoreApplication::instance())
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        // The selection changes with every text another program selects.
        if (mode == QClipboard::Clipboard && !m_putting)
            Learn();
    });
    Learn();
}

void ClipboardWatch::Put(QMimeData* data)
{
    m_formats = data ? data->formats() : QStringList();
    const QScopedValueRollback<bool> putting(m_putting, true);
    QGuiApplication::clipboard()->setMimeData(data);
}

void ClipboardWatch::Learn()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // An owner that does not answer in time gives an empty list.
    m_formats = data ? data->formats() : QStringList();
}
