#include "setup/SetupFileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/DocumentLock.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "platform/BackgroundFree.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "prefs/AuthTable.h"
#include "setup/FileContents.h"
#include "setup/FileSigTable.h"
#include "icom/Intercom.h"
#include "setup/SetupFileBlocks.h"
#include "setup/SaveTempFiles.h"

const char* const kKatakanaWarningText =
    "The file you have selected was created with an older version of Qorvix with support for Katakana (J4 and "
    "earlier).  The key assignments in this file will automatically be converted to be compatible with this and "
    "future versions of Qorvix (J5 and later).  Note that files saved with this (and future) versions of Qorvix "
    "cannot be opened by older versions of Qorvix with support for Katakana.";

namespace {

// Update hint that makes the views redraw after a file pass.
constexpr int kHintFilePass = 1;

// The file message with the file name and, on a second line, the cause.
void ReportFileError(const char* text, const std::string& path, const std::string& cause)
{
    std::string message = FormatText(text, {path});
    if (!cause.empty())
        message += "\n" + cause;
    ShowMessage(message, PromptButtons::Ok, PromptIcon::Error);
}

int ReportReadError(const SetupFileError& error, const std::string& path)
{
    if (error.kind == SetupFileErrorKind::NoMemory) {
        ShowMessage(kNoMemoryText, PromptButtons::Ok, PromptIcon::Error);
        return kSetupFileNoMemory;
    }
    ReportFileError(kReadFileErrorText, path, error.detail);
    return kSetupFileError;
}

void Show(SetupFileProgress* progress, long long position, long long total)
{
    if (progress)
        progress->ShowProgress(position, total);
}

void Say(SetupFileProgress* progress, const std::string& text)
{
    if (progress)
        progress->SetText(text);
}

std::string BlockText(const char* verb, int position)
{
    return std::string(verb) + CFileSigTable::Global().NameAt(position) + "...";
}

// Reads every block after the header into ctx's document and description,
// in one pass over the file. The block's name is shown when it differs from
// the one shown, so a file of many small blocks costs no text per block.
bool ReadWholeFile(BlockReadContext& ctx, SetupFileProgress* progress, SetupReadReport& report)
{
    const CFileSigTable& table = CFileSigTable::Global();
    constexpr int kNothingShown = -2;
    int shown = kNothingShown; // table position of the name shown, -1 unknown
    WalkProgress walk(progress, ctx.file);
    for (;;) {
        SetupBlockHeader header;
        const BlockHeaderResult next = ReadSetupBlockHeader(ctx.file, header);
        if (next == BlockHeaderResult::End)
            return true;
        if (next == BlockHeaderResult::Error)
            return false;
        walk.ShowPosition();
        const int position = table.FindBySignature(header.signature);
        const FileSigEntry* entry = table.EntryAt(position);
        if (entry && entry->read) {
            if (std::exchange(shown, position) != position)
                Show(progress, -1, position);
            if (!entry->read(ctx, header, *entry))
                return false;
            SkipRepeatedEmptyBlocks(ctx.file, header);
            continue;
        }
        if (std::exchange(shown, -1) != -1)
            Say(progress, CFileSigTable::kUnknownDataTypeText);
        int present = 0;
        if (!SkipSetupBlock(ctx.file, header, &present))
            return false;
        if (present > 0) {
            report.dataSkipped = true;
            if (header.signature < CFileSigTable::kMaxNamedSignature)
                report.skippedSignatures.SetAt(header.signature, true);
        }
        SkipRepeatedEmptyBlocks(ctx.file, header);
    }
}

// Every block of the table after the header; writeFlag is handed to every
// record encoder as its clearChanges.
bool WriteBlocks(SetupFileWriter& file, CMEROeditDoc& doc, int writeFlag, SetupFileProgress* progress)
{
    BindSetupFileBlocks();
    BlockWriteContext ctx{doc, CIntercom::Current(), file, writeFlag};
    const CFileSigTable& table = CFileSigTable::Global();
    bool ok = true;
    for (int i = 0; ok && i < table.GetCount(); ++i) {
        Show(progress, i, table.GetCount());
        Say(progress, BlockText("Writing ", i));
        const FileSigEntry* entry = table.EntryAt(i);
        ok = !entry->write || entry->write(ctx, *entry);
    }
    return ok;
}

// What a pass walks: the document's arrays and the current description, as
// they were when it began. A write's blocks are decided by the
// description's figures, family and capabilities, which nothing changes
// while a pass runs (the link's queries of capabilities and priorities wait
// for its end); a merge fills a copy of the arrays, which must fit the
// figures and family of the description in use. The status word and the
// profile's link settings, which the link may rewrite meanwhile, decide no
// block.
class WalkedSetup {
public:
    enum class Walk { Write, Merge };
    WalkedSetup(const CMEROeditDoc& doc, Walk walk)
        : m_doc(doc),
          m_withCapabilities(walk == Walk::Write),
          m_rebuilds(doc.RebuildCount()),
          m_shape(CIntercom::Current().SizingFigures(m_withCapabilities))
    {
    }
    // Something else rebuilt the arrays or changed the description since.
    bool Replaced() const
    {
        return m_doc.RebuildCount() != m_rebuilds ||
               CIntercom::Current().SizingFigures(m_withCapabilities) != m_shape;
    }

private:
    const CMEROeditDoc& m_doc;
    bool m_withCapabilities;
    uint64_t m_rebuilds;
    std::vector<uint8_t> m_shape;
};

// The link's replies go to the merge's copy for as long as this lives.
class MergeCopyMark {
public:
    MergeCopyMark(CMEROeditDoc& doc, CMEROeditDoc* copy) : m_doc(doc) { m_doc.SetMergeCopy(copy); }
    ~MergeCopyMark() { m_doc.SetMergeCopy(nullptr); }
    MergeCopyMark(const MergeCopyMark&) = delete;
    MergeCopyMark& operator=(const MergeCopyMark&) = delete;

private:
    CMEROeditDoc& m_doc;
};

bool IsReadOnly(const struct stat& st, const std::string& path)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}


} // namespace

int ReadSetupFileWithProgress(const std::string& path, int openFlag, CMEROeditDoc& doc,
                              const CFileContents& contents, SetupFileProgress* progress, SetupReadReport* reportOut)
{
    BindSetupFileBlocks();
    SetupReadReport report;
    const int merge = openFlag ? 0 : 1;
    const FilePassMark pass(doc);
    try {
        SetupFileReader file;
        Show(progress, 0, 1);
        Say(progress, kReadingHeaderText);
        if (!file.Open(path) || !ReadSetupFileHeader(file, report.header)) {
            if (file.Error().kind == SetupFileErrorKind::NotSetupFile)
                return kSetupFileNotSetupFile;
            return ReportReadError(file.Error(), path);
        }
        if (!report.header.magicValid)
            return kSetupFileNotSetupFile;
        // The file may have grown since its scan.
        if (!CheckSetupFileLength(file))
            return ReportReadError(file.Error(), path);
        // The user hears about the conversion before anything is read, also
        // when the read then fails.
        if (report.header.katakana)
            ShowMessage(kKatakanaWarningText, PromptButtons::Ok, PromptIcon::Warning);

        // The file is read into a scratch description and document: on Open
        // a new document built from what the file describes, on Merge a copy
        // of the current one. Only a file read to its end is swapped in, so a
        // file that is malformed, changes while it is read, or meets a full
        // memory leaves the user's setup exactly as it was.
        const WalkedSetup walked(doc, WalkedSetup::Walk::Merge);
        CIntercom icom = openFlag ? static_cast<const CIntercom&>(contents) : CIntercom::Current();
        icom.creatingDocument = 0;
        if (openFlag) {
            // The arrays are sized for the description the file ends with:
            // the scan's counts with the file's intercom configuration
            // applied. Blocks before that configuration are still tested
            // against the capabilities the intercom had before it.
            const uint64_t firstBlock = file.Position();
            std::string why;
            if (!ReadFinalSizing(file, icom, progress) || !file.SeekTo(firstBlock))
                return ReportReadError(file.Error(), path);
            if (!SizingFitsSetupFile(icom, &why)) {
                file.Fail(SetupFileErrorKind::Malformed, why);
                return ReportReadError(file.Error(), path);
            }
            icom.capabilities = contents.capabilities;
        }
        // Key assignments of an older file are converted for this read only,
        // and only in records decoded against this description.
        icom.olderKeyClassNumbering = report.header.katakana ? 1 : 0;
        // After the swap the scratch holds the replaced setup; once the views
        // have dropped it, it is freed on the freeing thread, so they show
        // the new one without waiting for that.
        auto scratchDoc = std::make_unique<CMEROeditDoc>();
        CMEROeditDoc& scratch = *scratchDoc;
        if (openFlag) {
            // The rebuild tells the user itself when memory runs out.
            if (!scratch.CreateDocumentData(1, icom))
                return kSetupFileNoMemory;
            scratch.m_blockNames = doc.m_blockNames;
        } else if (!scratch.CopyDocumentObjects(doc)) {
            throw std::bad_alloc();
        }
        scratch.m_missingCapabilities.SetAll(false);

        {
            // What the link brings while a merge is read is applied to the
            // copy too: the swap would otherwise put back what the document
            // held when the read began.
            const MergeCopyMark replies(doc, merge ? &scratch : nullptr);
            BlockReadContext ctx{scratch, icom, contents, file, merge, report.header.katakana};
            if (!ReadWholeFile(ctx, progress, report))
                return ReportReadError(file.Error(), path);
        }
        // A merge is applied to the setup it copied: when that setup was
        // replaced meanwhile, the copy no longer fits it.
        if (merge && walked.Replaced()) {
            ReportFileError(kReadFileErrorText, path, kSetupReplacedWhileReadText);
            return kSetupFileError;
        }
        icom.olderKeyClassNumbering = 0;
        if (reportOut)
            *reportOut = report;

        // From here on nothing can fail. The document's swap allocates
        // nothing; the description is copied into storage already as large
        // as the copy (every description holds all capability bits, and the
        // name's room is made here, before the first change).
        if (openFlag)
            CIntercom::Current().name.reserve(icom.name.size());
        {
            std::unique_lock<std::shared_mutex> rebuild(DocumentRebuildLock());
            if (openFlag) {
                icom.creatingDocument = CIntercom::Current().creatingDocument;
                CIntercom::Current() = icom;
                // Opening a file replaces the local setup only: the trunked
                // matrices the document knows stay, each under its number.
                scratch.SwapMatrices(doc);
            }
            doc.SwapDocumentData(scratch, openFlag);
        }
        if (openFlag)
            CurrentAuthTable().Clear();
        Show(progress, (long long)file.Size(), (long long)file.Size());
        Say(progress, kDoneText);
        if (progress)
            progress->ShowHeld();
        // A port without a listen destination listens at itself.
        for (int n = 1; n <= CIntercom::Current().numPorts; ++n)
            if (CPort* port = doc.m_ports.Get(n); port && port->listenDestination == 0)
                port->listenDestination = uint16_t(n);
        doc.m_partialFile = openFlag && report.header.partial && doc.GetAppMode() != kAppModeOnline ? 1 : 0;
        // Every object was replaced: views drop what they hold, then reload.
        doc.UpdateAllViews(nullptr, kHintDocumentRebuilt, 0);
        // The views have let go of the replaced objects.
        FreeInBackground(std::move(scratchDoc));
        // The lists of what was not read name the items the file held by
        // their archived mark.
        if (progress)
            progress->ShowReadLists(report);
        // After a complete file nothing is archived; after a partial one
        // the items it held stay archived.
        if (!report.header.partial)
            doc.SetFlagsOnAllItems(0, kStatusArchived);
        doc.UpdateAllViews(nullptr, kHintFilePass, 0);
        return kSetupFileDone;
    } catch (const std::bad_alloc&) {
        ShowMessage(kNoMemoryText, PromptButtons::Ok, PromptIcon::Error);
        return kSetupFileNoMemory;
    }
}

bool WriteSetupFileBlocks(SetupFileWriter& file, int partialFlag, CMEROeditDoc& doc, SetupFileProgress* progress)
{
    Say(progress, kWritingHeaderText);
    return WriteSetupFileHeader(file, partialFlag != 0) && WriteBlocks(file, doc, 0, progress);
}

bool ClearWrittenChanges(CMEROeditDoc& doc, int partialFlag, const SetupFileWriter& written)
{
    try {
        // Nothing lets events through from here on: what this encoding
        // finds is what the clearing below walks.
        SetupFileWriter again;
        again.DiscardWrites();
        again.KeepDigest();
        if (!WriteSetupFileBlocks(again, partialFlag, doc) || again.Position() != written.Position() ||
            again.Digest() != written.Digest())
            return false;
        // The blocks are encoded once more, in the order of the write and
        // with its rules of which block clears what, into a writer that
        // keeps no byte.
        SetupFileWriter discard;
        discard.DiscardWrites();
        WriteBlocks(discard, doc, 1, nullptr);
        return true;
    } catch (const std::bad_alloc&) {
        // The items not reached keep their changes: the file holds them,
        // but nothing is lost by offering to save them again.
        return false;
    }
}

int WriteSetupFileWithProgress(const std::string& path, int partialFlag, CMEROeditDoc& doc, int writeFlag,
                               SetupFileProgress* progress)
{
    namespace fs = std::filesystem;
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || IsReadOnly(st, path))) {
        ReportFileError(kWriteFileErrorText, path, S_ISREG(st.st_mode) ? "The file is read-only." : "");
        return kSetupFileError;
    }

    // The new file is written beside the target and renamed over it only
    // when complete, so a failed save leaves the previous file as it was.
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Saves killed midway left their temporary files; this save takes their
    // place.
    RemoveStaleSaveTemps(path);
    SaveTempFile tempFile;
    if (!tempFile.Create(path)) {
        ReportFileError(kWriteFileErrorText, path, std::strerror(errno));
        return kSetupFileError;
    }
    fchmod(tempFile.Fd(), exists ? (st.st_mode & 07777) : kNewSetupFileMode);
    const std::string& temp = tempFile.Path();

    int result = kSetupFileDone;
    std::string cause;
    SetupFileWriter file;
    if (writeFlag)
        file.KeepDigest();
    const FilePassMark pass(doc);
    try {
        const WalkedSetup walked(doc, WalkedSetup::Walk::Write);
        // Nothing is cleared while the file is written: an item whose
        // record was encoded may still fail to reach the disk.
        bool ok = file.Open(temp) && WriteSetupFileBlocks(file, partialFlag, doc, progress);
        ok = file.Close() && ok;
        // Blocks written before the setup was replaced and after it would
        // make a file of two setups: the previous file stays.
        if (ok && walked.Replaced()) {
            ok = false;
            cause = kSetupReplacedWhileWrittenText;
        }
        if (ok && !tempFile.RenameOver(path)) {
            ok = false;
            cause = std::strerror(errno);
        }
        if (!ok) {
            if (cause.empty())
                cause = file.Error().detail;
            result = file.Error().kind == SetupFileErrorKind::NoMemory ? kSetupFileNoMemory : kSetupFileError;
        }
    } catch (const std::bad_alloc&) {
        result = kSetupFileNoMemory;
    }

    if (result != kSetupFileDone) {
        // The temporary file goes with tempFile.
        if (result == kSetupFileNoMemory)
            ShowMessage(kNoMemoryText, PromptButtons::Ok, PromptIcon::Error);
        else
            ReportFileError(kWriteFileErrorText, path, cause);
    } else {
        // The rename is on disk only once the folder is.
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
        Show(progress, CFileSigTable::kEntryCount, CFileSigTable::kEntryCount);
        Say(progress, kDoneText);
        doc.m_partialFile = partialFlag && doc.GetAppMode() != kAppModeOnline ? 1 : 0;
        // The file is in place: what it holds is no longer a pending change.
        if (writeFlag)
            ClearWrittenChanges(doc, partialFlag, file);
    }
    if (progress)
        progress->ShowHeld();
    doc.UpdateAllViews(nullptr, kHintFilePass, 0);
    return result;
}

std::string BackupFileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    std::string base = path;
    if (dot != std::string::npos && dot > nameStart)
        base = path.substr(0, dot);
    return base + kBackupExtension;
}

int BackupAndWriteSetupFile(const std::string& path, int writeFlag, int partialFlag, CMEROeditDoc& doc,
                            bool keepBackup, SetupFileProgress* progress)
{
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (keepBackup && exists && !IsReadOnly(st, path)) {
        const std::string backup = BackupFileName(path);
        RemoveStaleSaveTemps(backup);
        if (EqualsNoCase(backup, path)) {
            const std::string question = std::string(kBackupOfBackupText) + "\n" + kSaveAnywayText;
            if (ShowMessage(question, PromptButtons::YesNo, PromptIcon::Question) != AnswerYes)
                return 0;
        } else if (std::string cause; !ReplaceBackup(path, backup, cause)) {
            const std::string question =
                FormatText(kBackupFileErrorText, {backup}) + "\n" + cause + "\n" + kSaveAnywayText;
            if (ShowMessage(question, PromptButtons::YesNo, PromptIcon::Error) != AnswerYes)
                return 0;
        }
    }
    return WriteSetupFileWithProgress(path, partialFlag, doc, writeFlag, progress);
}

std::vector<std::string> BuildUnknownContentsLines(const CMEROeditDoc& doc, const SetupReadReport& report)
{
    static const std::pair<int, const char*> kCapabilityTexts[] = {
        {3, "Gains"},
        {13, "Descriptions"},
        {18, "DMT-102s"},
        {22, "UPL Statements"},
        {39, "Keypanel Types"},
        {45, "Auto Dials"},
        {50, "Keypanel Screen Saver"},
        {55, "Keypanel Passwords"},
        {61, "Unicode Alphas"},
        {73, "Assignment Groups"},
        {74, "RWS-32s"},
        {75, "IFB Special Lists"},
        {77, "Key Labels"},
        {83, "Vox Settings"},
        {84, "Dalvex Passwords"},
        {89, "RWS and DMT Descriptions"},
        {90, "I/O Card Descriptions"},
        {94, "MFL-32s"},
        {99, "PXB-16s"},
        {100, "PGM Listen Sources"},
    };
    std::vector<std::string> lines;
    const CBitArray& skipped = report.skippedSignatures;
    if (skipped.FindNextSet(0) >= 0) {
        lines.emplace_back("-- Unknown file signature --");
        for (int sig = skipped.FindNextSet(0); sig >= 0; sig = skipped.FindNextSet(sig + 1)) {
            if (size_t(sig) < doc.m_blockNames.size())
                lines.push_back(DisplayTextFromFile(doc.m_blockNames[size_t(sig)]));
            else
                lines.push_back(FormatText("Unknown Signature: %1", {std::to_string(sig)}));
        }
    }
    const CBitArray& missing = doc.m_missingCapabilities;
    if (missing.FindNextSet(0) >= 0) {
        lines.emplace_back("-- Intercom does not have capability --");
        for (int bit = missing.FindNextSet(0); bit >= 0 && bit < kCapabilityCount;
             bit = missing.FindNextSet(bit + 1)) {
            const char* text = nullptr;
            for (const auto& [number, name] : kCapabilityTexts)
                if (number == bit)
                    text = name;
            lines.push_back(text ? std::string(text) : FormatText("Unknown Capability: #%1", {std::to_string(bit)}));
        }
    }
    return lines;
}
