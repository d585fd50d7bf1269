#pragma once
// What the frame's setup-file commands decide without a window: the
// questions New, Open and Merge ask by mode and pending changes, the picker
// titles, the save questions, the file-error report with its cause text,
// and the control requests a return to FILE mode clears.

#include <array>
#include <optional>
#include <string>

// The frame's name for a setup that is not a file yet.
constexpr const char* kUntitledName = "Untitled";

// Picker titles.
constexpr const char* kTitleOpen = "Open";
constexpr const char* kTitleMerge = "Merge";
constexpr const char* kTitleLoadFile = "Load File";
constexpr const char* kTitleSave = "Save";
constexpr const char* kTitleSaveAs = "Save As";
constexpr const char* kTitlePartialSave = "Partial Save";
constexpr const char* kTitleSaveOnline = "Save (Online setup)";
constexpr const char* kTitlePartialSaveOnline = "Partial Save (Online setup)";

// Save questions.
constexpr const char* kConfirmSaveNameText =
    "Are you sure you want to save this setup as:\n%1?\n\nTo save using a different file name, choose No.";
constexpr const char* kPartialFileSaveText =
    "This file was created via a Partial Save.\n\nWould you like to save only the items that\nwere originally in "
    "this file, plus any items\nthat have been changed in this edit session?\n\nTo maintain the Partial Save, "
    "choose Yes.\nTo create a full file with a new name, choose No.\nTo abort the Save operation, choose Cancel.";
constexpr const char* kCheckDuplicateAlphasText = "Do you want to check for duplicate alphas?";

// File-error texts the application's file functions report.
constexpr const char* kOpenFileErrorText = "Could not open file:\n%1";
// Said, with the file's name, before the picker comes back for a file that
// is not a setup file.
constexpr const char* kNotSetupFileText = "%1\n\nThis file is not a valid setup file.";

// The command that opens the duplicate-alpha check.
constexpr int kCmdCheckDuplicateAlphas = 32903;

// The control requests a return to FILE mode clears, in this order.
constexpr std::array<int, 7> kFileModeClearedControlRequests = {0, 21, 4, 3, 20, 6, 34};

// What the command asks before it may lose changes; empty: nothing asked.
enum class FileCommand { New, Open, Merge };
std::optional<std::string> FileCommandQuestion(FileCommand command, int appMode, bool pendingChanges);

// The title of the save picker.
const char* SavePickerTitle(int appMode, bool partial, bool saveAs);
// The title of Merge / Load File by mode; null: the command does nothing.
const char* MergePickerTitle(int appMode);

// The causes a file operation reports, with their texts.
enum class FileErrorCause {
    None,
    Generic,
    FileNotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    InvalidFile,
    SharingViolation,
    DiskFull,
    Other,
};
FileErrorCause FileErrorCauseFromErrno(int error);
const char* FileErrorCauseText(FileErrorCause cause);
// Shows messageText (with "%1" the file name) and the cause on the next
// line, with the error icon.
void ReportFileError(const std::string& fileName, FileErrorCause cause, const char* messageText);

// The file name shown in the title: the path's last part.
std::string FileTitleOf(const std::string& path);

// Where the frame's control requests go (the link driver, or a recorder).
class ControlRequestSink {
public:
    virtual ~ControlRequestSink() = default;
    virtual void ClearControlRequest(int slot) = 0;
};
// Clears the control requests of kFileModeClearedControlRequests in order.
void ClearFileModeControlRequests(ControlRequestSink& sink);
