#include "platform/gui/ClipboardWatch.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>

namespace {

// How long the clipboard stays unchanged before another program's change is
// asked about: an owner taking and dropping it every few milliseconds is
// one run, and an operator who copied elsewhere takes longer than this to
// come back and paste.
constexpr int kClipboardSettleMs = 250;

} // namespace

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
    m_settle.setSingleShot(true);
    m_settle.setInterval(kClipboardSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &ClipboardWatch::Learn);
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        // The selection changes with every text another program selects.
        if (mode != QClipboard::Clipboard || m_putting)
            return;
        // What the clipboard held is gone; what it holds now is asked once
        // the changes stop.
        m_settle.start();
        if (!m_formats.isEmpty()) {
            m_formats.clear();
            emit Changed();
        }
    });
}

void ClipboardWatch::Put(QMimeData* data)
{
    m_settle.stop();
    m_formats = data ? data->formats() : QStringList();
    {
        const QScopedValueRollback<bool> putting(m_putting, true);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    emit Changed();
}

void ClipboardWatch::LearnWhenSettled() { m_settle.start(); }

void ClipboardWatch::Learn()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // An owner that does not answer in time gives an empty list.
    m_formats = data ? data->formats() : QStringList();
    emit Changed();
}
