/*
 * Turns mode, pending changes and error codes into the wording of the setup-file commands. The
 * question and title functions are pure choices that return text or an empty result, leaving the
 * asking to the caller. File errors take two steps, from errno to a cause and from the cause to a
 * sentence, which ReportFileError joins to the caller's message and shows. Only that function
 * opens a prompt, and only the clearing of control requests acts on a passed-in sink.
 */
#include "shell/FileCommands.h"

#include <cerrno>

#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"

namespace {

constexpr const char* kUnsavedChangesText =
    "There are changes that have not been saved to file; they will be lost if you continue.";

} // namespace

// An empty result means the command may go ahead unasked. ONLINE, New and Open ask even without
// pending changes, since they leave that mode; Merge stays in it and asks only when changes could
// be overlaid.
std::optional<std::string> FileCommandQuestion(FileCommand command, int appMode, bool pendingChanges)
{
    const bool online = appMode == kAppModeOnline;
    switch (command) {
    case FileCommand::New:
        if (online)
            return pendingChanges ? "You are about to exit ONLINE mode and edit a default intercom setup.  There are "
                                    "changes that have not been sent to the intercom; they will be lost if you "
                                    "continue."
                                  : "You are about  to exit ONLINE mode and edit a default intercom setup.";
        // Here the mode is anything but ONLINE, so New warns of unsaved changes in each other
        // mode, whereas Open does so only in FILE mode.
        if (pendingChanges)
            return kUnsavedChangesText;
        return std::nullopt;
    case FileCommand::Open:
        if (online)
            return pendingChanges ? "You are about to exit ONLINE mode and open a file.  There are changes that have "
                                    "not been sent to the intercom;  they will be lost if you continue."
                                  : "You are about to exit ONLINE mode and open a file.";
        if (pendingChanges && appMode == kAppModeFile)
            return kUnsavedChangesText;
        return std::nullopt;
    case FileCommand::Merge:
        if (!pendingChanges)
            return std::nullopt;
        if (online)
            return "You are about to load an existing file on top of the current setup, however, there are changes "
                   "that have not yet been sent to the intercom;  they may be lost if you continue and the new file "
                   "overlays your changes.";
        return "You are about to merge an existing file with the current setup, however, there are changes that "
               "have not yet been saved to file; they may be lost if you continue and the new file overlays your "
               "changes.";
    }
    // Reached only for a value outside the three enumerators, since each case returns.
    return std::nullopt;
}

const char* SavePickerTitle(int appMode, bool partial, bool saveAs)
{
    // Mode is tested first, then partial, so saveAs matters only for a full save outside ONLINE: a
    // partial Save As is still titled "Partial Save".
    if (appMode == kAppModeOnline)
        return partial ? kTitlePartialSaveOnline : kTitleSaveOnline;
    if (partial)
        return kTitlePartialSave;
    return saveAs ? kTitleSaveAs : kTitleSave;
}

const char* MergePickerTitle(int appMode)
{
    if (appMode == kAppModeFile)
        return kTitleMerge;
    if (appMode == kAppModeOnline)
        return kTitleLoadFile;
    // Callers must test for null before using the title: modes other than FILE and ONLINE have
    // none.
    return nullptr;
}

// Takes a saved errno value, not the global, so the caller must copy errno before another call can
// change it. Several codes share one cause because the user sees only the cause's sentence.
FileErrorCause FileErrorCauseFromErrno(int error)
{
    switch (error) {
    case 0: return FileErrorCause::None;
    case EIO: return FileErrorCause::Generic;
    case ENOENT: return FileErrorCause::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return FileErrorCause::BadPath;
    case EMFILE:
    case ENFILE: return FileErrorCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: // a folder under the name
    case ENXIO:  // a pipe, device or socket under the name
        return FileErrorCause::AccessDenied;
    case EBADF: return FileErrorCause::InvalidFile;
    // A running program's file (ETXTBSY) and a busy resource (EBUSY) both mean that someone else
    // is using it.
    case ETXTBSY:
    case EBUSY: return FileErrorCause::SharingViolation;
    case ENOSPC:
    case EDQUOT: return FileErrorCause::DiskFull;
    default: return FileErrorCause::Other;
    }
}

const char* FileErrorCauseText(FileErrorCause cause)
{
    switch (cause) {
    case FileErrorCause::None: return "However, no error seems to have been found!";
    case FileErrorCause::Generic: return "An unspecified error was encountered.";
    case FileErrorCause::FileNotFound: return "The file was not found.";
    case FileErrorCause::BadPath: return "The path is invalid.";
    case FileErrorCause::TooManyOpenFiles: return "Too many files are already open.";
    case FileErrorCause::AccessDenied: return "The file could not be accessed.";
    case FileErrorCause::InvalidFile: return "An invalid file handle was encountered.";
    case FileErrorCause::SharingViolation: return "There was a sharing violation.";
    case FileErrorCause::DiskFull: return "The disk is full.";
    // Leaves the switch for the shared last sentence, which also serves values outside the
    // enumeration, so the result is never null.
    case FileErrorCause::Other: break;
    }
    return "An unknown error was encountered.";
}

void ReportFileError(const std::string& fileName, FileErrorCause cause, const char* messageText)
{
    // With kOpenFileErrorText, "a.cfg" and FileNotFound the box reads "Could not open file:",
    // "a.cfg" and "The file was not found." on three lines.
    const std::string text = FormatText(messageText, {fileName}) + "\n" + FileErrorCauseText(cause);
    ShowMessage(text, PromptButtons::Ok, PromptIcon::Error);
}

std::string FileTitleOf(const std::string& path)
{
    // Only "/" separates parts: "/setups/a.cfg" gives "a.cfg", a path without a slash comes back
    // whole, and one ending in "/" gives an empty title.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ClearFileModeControlRequests(ControlRequestSink& sink)
{
    for (int slot : kFileModeClearedControlRequests)
        sink.ClearControlRequest(slot);
}
