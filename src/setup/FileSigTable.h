#pragma once
// The one table of setup-file block kinds: signature, display name, how the
// block is framed and sized, which capability it needs, and the callbacks that
// scan, read and write it. The write pass walks it in order, so the table
// order is the block order of every file this program writes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "setup/SetupFileFormat.h"

class CIntercom;
class CMEROeditDoc;
class CFileContents;
class FileSigEntry;

// How a block's records are laid out and decoded.
enum class BlockCodec {
    Object,      // one data object record per present item
    Alpha,       // 45-byte alpha records
    Description, // 24-byte description records
    Gains,       // crosspoint or party line gains: the record size is a count
    KeyLabels,   // single record, one block per port
    BlockNames,  // the table of block names: 128-byte bitmap, 32-byte names
    Sizing,      // single record: the intercom configuration
};

// Where a block's item count comes from.
enum class BlockCountRule {
    OfKind,       // the description's count of countKind (GetMaxCount)
    PortsPlusOne, // port count + 1
    Fixed,        // fixedCount
};

// Where a block's record size comes from, on writing.
enum class BlockRecordSizeRule {
    Fixed,            // fixedRecordSize
    PortCount,        // one byte per port
    PartyLineCount,   // one byte per party line
    ExtendedKeypanel, // CIntercom::RecordSize(35)
    SLFunctions,      // CIntercom::RecordSize(44)
    Sizing,           // CIntercom::SizingRecordSize()
    KeyLabels,        // 4 + 10 x labels, per keypanel
};

// ---- Callbacks ----
// Everything a read callback may use. The document and the description are
// the ones the read fills (scratch ones on Open, swapped in on success), never
// the current ones behind the caller's back.
struct BlockReadContext {
    CMEROeditDoc& doc;
    // The description the records are decoded against and whose counts
    // ("current counts") limit what is decoded; the sizing block applies here.
    CIntercom& icom;
    // What the scan found: the file counts of every kind.
    const CFileContents& contents;
    SetupFileReader& file;
    // asEdit of every decoder: 0 replaces the setup (Open), 1 merges (Merge).
    int merge = 0;
    // The file was written with the old Katakana class numbering: key
    // assignments are converted during this read only.
    bool katakana = false;
};

// Everything a write callback may use.
struct BlockWriteContext {
    CMEROeditDoc& doc;
    const CIntercom& icom;
    SetupFileWriter& file;
    // clearChanges of every encoder.
    int writeFlag = 0;
};

// The scan callback consumes exactly the block's bitmap and records (after
// the scan has applied the count setter) and records presence in contents.
using BlockScanFn = bool (*)(SetupFileReader& file, const SetupBlockHeader& header, const FileSigEntry& entry,
                             CFileContents& contents);
// The read callback consumes exactly the block's bitmap and records, the
// header having been read. False stops the pass: the reason is in
// ctx.file.Error() (set it with ctx.file.Fail when the block is malformed).
using BlockReadFn = bool (*)(BlockReadContext& ctx, const SetupBlockHeader& header, const FileSigEntry& entry);
// The write callback writes the whole block(s) of its kind, header included,
// or nothing when its capability rule says so. False: see ctx.file.Error().
using BlockWriteFn = bool (*)(BlockWriteContext& ctx, const FileSigEntry& entry);
// Sets the description's count of the block's kind from a block's count.
using BlockCountSetterFn = void (*)(CIntercom& icom, uint16_t count);

class FileSigEntry {
public:
    uint16_t signature = 0;
    uint32_t nameId = 0;        // string number of the display name
    const char* name = "";      // its English text
    BlockCodec codec = BlockCodec::Object;
    int kind = -1;              // item kind; alpha kind code for alpha blocks; -1 none
    BlockCountRule countRule = BlockCountRule::OfKind;
    int countKind = -1;         // for BlockCountRule::OfKind
    uint16_t fixedCount = 0;    // for BlockCountRule::Fixed
    BlockRecordSizeRule recordSizeRule = BlockRecordSizeRule::Fixed;
    uint16_t fixedRecordSize = 0;
    // Capability without which the block's data is dropped on reading (and
    // recorded missing), -1 none. Alpha blocks: 61, only for record sizes other
    // than 45. Description blocks: 13 for all, extraCapability on top.
    int capability = -1;
    int extraCapability = -1;
    // Without capability (and extraCapability) no block at all is written
    // (signatures 80, 82, 83, 85, 86); otherwise header and empty bitmap.
    bool writtenOnlyWithCapability = false;

    BlockCountSetterFn countSetter = nullptr;
    BlockScanFn scan = nullptr;
    BlockReadFn read = nullptr;  // bound by the block readers
    BlockWriteFn write = nullptr; // bound by the block writers

    // The block's count in a description (what the writer puts in the header).
    uint16_t CountIn(const CIntercom& icom) const;
    // The largest count a file's block of this kind may carry: the limit of
    // the description figure it counts (IntercomLimits.h).
    uint32_t MaxCount() const;
    // The record size the writer puts in the header; 0 for key labels, whose
    // size depends on the keypanel.
    size_t RecordSizeIn(const CIntercom& icom) const;
    // True when the description may hold this block's data (capability and
    // extraCapability present; alpha blocks always).
    bool IsCapable(const CIntercom& icom) const;
};

class CFileSigTable {
public:
    static constexpr int kEntryCount = 55;
    // Name id of an entry without a name.
    static constexpr uint32_t kNoNameId = 0xFFFFFFFFu;
    // Signatures below this have a place in the block-name table.
    static constexpr int kMaxNamedSignature = 1024;
    // Shown for a position outside the table.
    static constexpr const char* kUnknownDataTypeText = "Unknown Data Type";

    // The one table of the run, built on first use.
    static CFileSigTable& Global();

    // Position of a signature, -1 when unknown.
    int FindBySignature(uint16_t signature) const
    {
        return signature < kIndexedSignatures ? m_positions[signature] : FindUnindexed(signature);
    }
    const FileSigEntry* EntryForSignature(uint16_t signature) const { return EntryAt(FindBySignature(signature)); }
    // Entry at position 0..54; null outside.
    const FileSigEntry* EntryAt(int position) const
    {
        return position < 0 || position >= kEntryCount ? nullptr : &m_entries[size_t(position)];
    }
    // The name at a position, kUnknownDataTypeText outside the table.
    const char* NameAt(int position) const;
    int GetCount() const { return kEntryCount; }
    const std::array<FileSigEntry, kEntryCount>& Entries() const { return m_entries; }

    // Binds the read and write callbacks of a block kind (the block readers
    // do this once); false for an unknown signature.
    bool BindCallbacks(uint16_t signature, BlockReadFn read, BlockWriteFn write);

    CFileSigTable();

private:
    // Table position of every signature below kIndexedSignatures (-1 none),
    // so that a walk over many blocks finds each kind in one step.
    static constexpr int kIndexedSignatures = 128;
    int FindUnindexed(uint16_t signature) const;
    std::array<FileSigEntry, kEntryCount> m_entries;
    std::array<int8_t, kIndexedSignatures> m_positions{};
};
