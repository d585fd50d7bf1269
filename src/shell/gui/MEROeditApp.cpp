#include "shell/gui/MEROeditApp.h"

#include <cerrno>

#include <unistd.h>

#include "model/MEROeditDoc.h"
#include "platform/ReadableFile.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "icom/Preferences.h"
#include "setup/FileContents.h"
#include "setup/SetupFileIO.h"
#include "setup/gui/DlgFileReadProgress.h"
#include "setup/gui/DlgFileWriteProgress.h"
#include "setup/gui/FilePassPump.h"
#include "shell/FileCommands.h"

namespace {

// Opens the file for reading as the passes will; reports and answers false
// when that is not possible. A name that is no regular file (a folder, a
// pipe, a device) is refused at once and could not be accessed as a file.
bool CheckOpenForReading(const std::string& path)
{
    const int fd = OpenReadableFile(path);
    if (fd < 0) {
        ReportFileError(path, FileErrorCauseFromErrno(errno), kOpenFileErrorText);
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

int CMEROeditApp::OpenAndScanSetupFile(const std::string& path, CFileContents& contents)
{
    if (!CheckOpenForReading(path))
        return kSetupFileError;
    SetupFileReader file;
    if (!file.Open(path)) {
        ReportFileError(path, FileErrorCause::Generic, kOpenFileErrorText);
        return kSetupFileError;
    }
    // A long file keeps the window painting while it is walked.
    ScanPump pump;
    const int result = ScanSetupFile(file, contents, &pump);
    if (result == kSetupFileDone || result == kSetupFileNotSetupFile)
        return result;
    if (file.Error().kind == SetupFileErrorKind::NoMemory) {
        ShowMessage(kNoMemoryText, PromptButtons::Ok, PromptIcon::Error);
        return kSetupFileNoMemory;
    }
    // The scan says what it found wrong in the file's own terms.
    std::string text = FormatText(kReadFileErrorText, {path});
    if (!file.Error().detail.empty())
        text += "\n" + file.Error().detail;
    ShowMessage(text, PromptButtons::Ok, PromptIcon::Error);
    return kSetupFileError;
}

int CMEROeditApp::OpenAndReadSetupFile(int mode, const std::string& path, CFileContents* contents)
{
    if (!CheckOpenForReading(path))
        return kSetupFileError;
    if (!contents) {
        CFileContents scanned(CIntercom::Current());
        const int result = OpenAndScanSetupFile(path, scanned);
        if (result != kSetupFileDone)
            return result;
        return CDlgFileReadProgress::Run(path, mode, m_doc, scanned, m_parent);
    }
    return CDlgFileReadProgress::Run(path, mode, m_doc, *contents, m_parent);
}

bool CMEROeditApp::BackupAndWriteSetupFile(const std::string& path, bool clearChanges, bool partial)
{
    const bool keepBackup = CurrentPreferences().general.AutoCreateBackupFiles;
    return CDlgFileWriteProgress::Run(path, partial ? 1 : 0, m_doc, clearChanges ? 1 : 0, keepBackup, m_parent) ==
           kSetupFileDone;
}
