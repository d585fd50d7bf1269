#pragma once
// The read and write passes over a setup file. A read fills a scratch
// description and document (a new one on Open, a copy of the current one on
// Merge) and swaps them in only when the whole file has been read, so a
// truncated or malformed file, or one that meets a full memory, leaves the
// document and the current description exactly as they were. A write goes
// to a temporary file in the target's folder, which replaces the target only
// once it is complete and on disk.
//
// Results: 1 done, 2 file error, 3 out of memory (both already reported
// through UserPrompt), 5 not a setup file (nothing reported; read only).

#include <string>
#include <vector>

#include "platform/BitArray.h"
#include "setup/SetupFileFormat.h"

class CMEROeditDoc;
class CFileContents;

// Texts of the passes.
constexpr const char* kReadFileErrorText = "Could not read from file:\n%1";
constexpr const char* kWriteFileErrorText = "Could not write to file:\n%1";
constexpr const char* kBackupFileErrorText = "Could not create backup file:\n%1";
constexpr const char* kBackupOfBackupText = "Can't create backup file for file with .BAK extension.";
constexpr const char* kSaveAnywayText = "Do you want to save anyway?";
constexpr const char* kNoMemoryText = "Not enough memory to complete operation!";
constexpr const char* kReadingHeaderText = "Reading File Header...";
constexpr const char* kWritingHeaderText = "Writing File Header...";
constexpr const char* kDoneText = "Done.";
// The cause a pass reports when the setup it walked was replaced as a whole
// under it (the document rebuilt or the description changed): a write then
// leaves the previous file in place, a merge changes nothing.
constexpr const char* kSetupReplacedWhileWrittenText = "The setup was replaced while the file was being written.";
constexpr const char* kSetupReplacedWhileReadText = "The setup was replaced while the file was being read.";
// The Katakana warning, its three parts joined.
extern const char* const kKatakanaWarningText;
// The extension a backup copy gets.
constexpr const char* kBackupExtension = ".BAK";
// Permissions of a setup file that did not exist before (an existing file
// keeps its own): private to the user, since the file holds the keypanel
// menu and system passwords in clear.
constexpr unsigned kNewSetupFileMode = 0600;

// What a read found besides the data, for the unknown-contents list.
struct SetupReadReport {
    SetupFileHeaderInfo header;
    // Data of a block this program does not know was passed over.
    bool dataSkipped = false;
    // Signatures below 1024 of skipped blocks that held items.
    CBitArray skippedSignatures{1024};
};

// Reads the file at path into doc. openFlag 1 replaces the setup: the
// contents (from the scan of the same file) become the current description,
// the document is rebuilt and the file's intercom configuration applied;
// openFlag 0 merges: values become pending user edits, restricted items and
// the intercom configuration are left out; the link's replies handled while
// the file is read reach the copy the merge fills as well, and a merge that
// finds the setup replaced under it (the arrays rebuilt or the description
// changed) is dropped with the read error. On success sets or clears the
// document's partial-file flag. report (optional) gets what the
// unknown-contents list shows.
int ReadSetupFileWithProgress(const std::string& path, int openFlag, CMEROeditDoc& doc,
                              const CFileContents& contents, SetupFileProgress* progress = nullptr,
                              SetupReadReport* report = nullptr);

// Writes every block of the document against the current description to
// path, through a temporary file in the same folder. A read-only target is
// refused. writeFlag clears the written items' changes, once the file is in
// place: a write that fails anywhere leaves every change as it was. A write
// that finds the setup replaced under it fails with the write error and
// leaves the previous file.
// partialFlag marks the header "P".
int WriteSetupFileWithProgress(const std::string& path, int partialFlag, CMEROeditDoc& doc, int writeFlag,
                               SetupFileProgress* progress = nullptr);

// The part of a write before the file is made durable: the header and every
// block into file, opened by the caller, which syncs, closes and renames it.
// false with the error in file. No change is cleared here.
bool WriteSetupFileBlocks(SetupFileWriter& file, int partialFlag, CMEROeditDoc& doc,
                          SetupFileProgress* progress = nullptr);

// Clears the changes of the items a write stored (those with the archived
// status bit), as each block's encoder clears them when it encodes them.
// Called once the written file is in place, with the writer that wrote it
// (its digest kept). The write lets events through between blocks, so the
// setup may have changed after a block was written: the document is encoded
// once more first, and unless that gives exactly the bytes written no
// change is cleared (false): every change stays to be saved again rather
// than one counting as saved that the file lacks. Memory running out leaves
// the items not yet reached changed.
bool ClearWrittenChanges(CMEROeditDoc& doc, int partialFlag, const SetupFileWriter& written);
// The save command's path: with keepBackup, an existing writable target is
// first kept as "<name>.BAK" (asking whether to save anyway when that fails
// or the name already ends in ".BAK"), then the file is written as above.
// 1 written, 0 the user chose not to save, 2 or 3 failed.
int BackupAndWriteSetupFile(const std::string& path, int writeFlag, int partialFlag, CMEROeditDoc& doc,
                            bool keepBackup, SetupFileProgress* progress = nullptr);

// The backup name of a path: its extension (from a last "." that is not the
// first character of the name) replaced by ".BAK".
std::string BackupFileName(const std::string& path);

// The lines of the unknown-contents list: skipped signatures by the file's
// block names, then the missing capabilities; texts from the file have their
// control characters replaced.
std::vector<std::string> BuildUnknownContentsLines(const CMEROeditDoc& doc, const SetupReadReport& report);
