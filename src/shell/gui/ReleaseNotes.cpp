/*
 * Finds the release notes, hands them to an opener program and reports to the operator when a step
 * fails. The file is checked first, then xdg-open is looked up, and Qt's own URL opening serves
 * when it is not installed. The opener runs without blocking the program, so its failure is
 * reported later, from the process's signals.
 */
#include "shell/gui/ReleaseNotes.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"

namespace {

constexpr const char* kReleaseNotesFile = "WHATSNEW.HTM";
constexpr const char* kReleaseNotesMissingText = "The release notes cannot be shown: this file is missing.\n\n%1";
constexpr const char* kReleaseNotesNoProgramText =
    "The release notes cannot be shown: no program on this desktop opens this file. You can open it "
    "yourself:\n\n%1";
// The desktop's opener of documents; it ends with a failure when it finds
// no program for the file.
constexpr const char* kDesktopOpener = "xdg-open";

QString g_folder; // empty: the program's folder

void Tell(const char* text, const QString& path)
{
    ShowMessage(FormatText(text, {QDir::toNativeSeparators(path).toStdString()}), PromptButtons::Ok,
                PromptIcon::Warning);
}

} // namespace

void SetReleaseNotesFolderForTest(const QString& folder) { g_folder = folder; }

void OpenReleaseNotes(QObject* owner)
{
    const QString folder = g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
    const QString path = QDir(folder).filePath(QString::fromUtf8(kReleaseNotesFile));
    if (!QFileInfo::exists(path)) {
        Tell(kReleaseNotesMissingText, path);
        return;
    }
    // Comes back empty when the program is not on the search path.
    const QString opener = QStandardPaths::findExecutable(QString::fromUtf8(kDesktopOpener));
    if (opener.isEmpty()) {
        // Another desktop's own opener, when Qt knows one.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            Tell(kReleaseNotesNoProgramText, path);
        return;
    }
    // The owner destroys the process if it goes first. Otherwise whichever handler ends the run
    // does, through deleteLater, as a signal of the process is still being delivered then.
    auto* process = new QProcess(owner);
    QObject::connect(process, &QProcess::finished, process, [process, path](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            Tell(kReleaseNotesNoProgramText, path);
    });
    // A process that never started emits no finished signal, so that case is cleaned up and told
    // here. A crash emits both signals and is left to the handler above, which keeps the message
    // from appearing twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        Tell(kReleaseNotesNoProgramText, path);
    });
    process->start(opener, {path});
}
