#include "setup/SetupFileBlocks.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "icom/ItemKind.h"
#include "model/Keypanel.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "icom/Rights.h"
#include "icom/Capabilities.h"
#include "setup/FileContents.h"
#include "icom/Intercom.h"
#include "icom/IntercomLimits.h"

namespace {

constexpr int kCapUnicodeAlphas = 61;
constexpr int kCapKeyLabels = 77;
constexpr int kCapKeypanelChangesByExtendedBlock = 35;
constexpr size_t kKeyLabelHeaderSize = 4; // port number u16, label count u16
constexpr size_t kKeyLabelEntrySize = 10; // setup page, key, 8 characters
constexpr uint16_t kSigKeypanels = 4;
constexpr uint16_t kSigCrosspointGains = 21;
constexpr uint16_t kSigSizing = 84;

int CountSet(const CBitArray& bits)
{
    int n = 0;
    for (int i = bits.FindNextSet(0); i >= 0; i = bits.FindNextSet(i + 1))
        ++n;
    return n;
}

bool Malformed(SetupFileReader& file, const FileSigEntry& entry, const std::string& why)
{
    return file.Fail(SetupFileErrorKind::Malformed,
                     FormatText("Block \"%1\" (%2): %3", {entry.name, std::to_string(entry.signature), why}));
}

// The document array a block of the table fills; null for blocks without one.
CItemArray* ArrayOf(CMEROeditDoc& doc, const FileSigEntry& entry)
{
    switch (entry.codec) {
    case BlockCodec::Alpha:
        switch (entry.kind) {
        case 0: return &doc.m_portAlphas0;
        case 1: return &doc.m_partyLineAlphas;
        case 2: return &doc.m_ifbAlphas;
        case 3: return &doc.m_specialListAlphas;
        case 4: return &doc.m_gpiOutputAlphas;
        case 5: return &doc.m_isoAlphas;
        case 9: return &doc.m_uplResourceAlphas;
        case 10: return &doc.m_portAlphas1;
        case 13: return &doc.m_groupAlphas;
        case 14: return &doc.m_ifbSpecialListAlphas;
        default: return nullptr;
        }
    case BlockCodec::Description:
        switch (entry.kind) {
        case 0: return &doc.m_portDescs;
        case 1: return &doc.m_partyLineDescs;
        case 2: return &doc.m_ifbDescs;
        case 3: return &doc.m_specialListDescs;
        case 4: return &doc.m_gpiOutputDescs;
        case 5: return &doc.m_isoDescs;
        case 9: return &doc.m_uplResourceDescs;
        case 13: return &doc.m_groupDescs;
        case 14: return &doc.m_ifbSpecialListDescs;
        case 32: return &doc.m_dimTableDescs;
        case 33: return &doc.m_gpiInputDescs;
        case 55: return &doc.m_rwsDescs;
        case 59: return &doc.m_ioCardDescs;
        default: return nullptr;
        }
    case BlockCodec::Object:
    case BlockCodec::Gains:
        switch (entry.kind) {
        case 0: return &doc.m_ports;
        case 1: return &doc.m_partyLines;
        case 2: return &doc.m_ifbs;
        case 3: return &doc.m_specialLists;
        case 4: return &doc.m_gpiOutputs;
        case 5: return &doc.m_isos;
        case 9: return &doc.m_uplResources;
        case 13: return &doc.m_groups;
        case 14: return &doc.m_ifbSpecialLists;
        case 32: return &doc.m_dimTables;
        case 33: return &doc.m_gpiInputs;
        case 34: return &doc.m_xptMaps;
        case 35: return &doc.m_keypanels;
        case 36: return &doc.m_trims;
        case 38: return &doc.m_xptGains;
        case 39: return &doc.m_partyLineGains;
        case 40: return &doc.m_voxSettings;
        case 41: return &doc.m_dmt102s;
        case 42: return &doc.m_uplStatements;
        case 43: return &doc.m_panelConfigurations;
        case 44: return &doc.m_slFunctions;
        case 45: return &doc.m_screenSavers;
        case 46: return &doc.m_kpPasswords;
        case 47: return &doc.m_rws32s;
        case 72: return &doc.m_dalvexPasswords;
        case 74: return &doc.m_mfl32s;
        case 75: return &doc.m_pxb16s;
        case 76: return &doc.m_pgmListenSources;
        default: return nullptr;
        }
    default:
        return nullptr;
    }
}

// The form code a block's records are decoded and encoded with: the
// "Keypanels" block holds the fixed keypanel form, every other block the
// class's own (variable) form.
int FormOf(const FileSigEntry& entry) { return entry.signature == kSigKeypanels ? kKeypanelFixedForm : 0; }

// The record size a gain block must have to be read: one byte per port
// (crosspoint gains) or per party line of the file. Any other size is a block
// this program cannot read and is skipped.
size_t ExpectedGainRecordSize(const FileSigEntry& entry, const CIntercom& fileCounts)
{
    return entry.signature == kSigCrosspointGains ? fileCounts.numPorts : fileCounts.numPartyLines;
}

// The smallest record a block's decoder can take; 0 where the decoder checks
// a variable form itself (keypanels, special list functions, gains).
size_t MinimumRecordSize(const FileSigEntry& entry)
{
    switch (entry.codec) {
    case BlockCodec::Object:
        return entry.recordSizeRule == BlockRecordSizeRule::Fixed ? entry.fixedRecordSize : 0;
    case BlockCodec::Alpha:
        return CSystemAlpha::kRecordSize;
    case BlockCodec::Description:
        return CSystemDesc::kRecordSize;
    default:
        return 0;
    }
}

// Alpha records of another size than 45 are only read by an intercom with
// Unicode alphas; elsewhere they are dropped and the capability reported.
bool AlphaRecordsReadable(const SetupBlockHeader& header, const CIntercom& icom)
{
    return header.recordSize == CSystemAlpha::kRecordSize || icom.HasCapability(kCapUnicodeAlphas);
}

// Records the capability (or capabilities) whose absence drops a block.
void NoteMissing(CMEROeditDoc& doc, const FileSigEntry& entry, const CIntercom& icom)
{
    for (int bit : {entry.capability, entry.extraCapability})
        if (bit >= 0 && bit < doc.m_missingCapabilities.GetSize() && !icom.HasCapability(bit))
            doc.m_missingCapabilities.SetAt(bit, true);
}

// Decodes the present records of a block one chunk at a time: a chunk is the
// largest whole number of records within kSetupFileChunkSize, so no buffer
// grows with the block and a record larger than a chunk is still read alone.
// Items above the description's count are consumed and dropped.
bool DecodeRecords(BlockReadContext& ctx, const SetupBlockHeader& header, const CBitArray& present, int presentCount,
                   CItemArray* items, int kind, int currentCount, int form)
{
    const size_t size = header.recordSize;
    const size_t perChunk = std::max<size_t>(1, kSetupFileChunkSize / size);
    std::vector<uint8_t> buffer(std::min<size_t>(size_t(presentCount), perChunk) * size);
    size_t held = 0, used = 0;
    int left = presentCount;
    for (int bit = present.FindNextSet(0); bit >= 0; bit = present.FindNextSet(bit + 1)) {
        if (used == held) {
            const size_t n = std::min<size_t>(size_t(left), perChunk);
            if (!ctx.file.Read(buffer.data(), n * size))
                return false;
            held = n;
            used = 0;
            left -= int(n);
        }
        const std::span<const uint8_t> record(buffer.data() + used * size, size);
        ++used;
        const int number = bit + 1;
        CIcomObject* object = number <= currentCount && items ? items->GetAt(number) : nullptr;
        if (object) {
            object->Decode(record, form, kind, number, 0, ctx.merge, ctx.icom);
            object->SetFlags(kStatusArchived, 1);
        }
    }
    return true;
}

// ---- Readers ----

bool ReadRecordBlock(BlockReadContext& ctx, const SetupBlockHeader& header, const FileSigEntry& entry)
{
    // A block of no items is its header alone.
    if (header.count == 0)
        return !ctx.file.Failed();
    CBitArray present;
    if (!ReadBlockBitmap(ctx.file, header.count, header.recordSize, present))
        return false;
    const int presentCount = CountSet(present);
    if (presentCount == 0 || header.recordSize == 0)
        return true;
    const uint64_t bytes = uint64_t(presentCount) * header.recordSize;

    bool readable = entry.IsCapable(ctx.icom);
    if (entry.codec == BlockCodec::Alpha && !AlphaRecordsReadable(header, ctx.icom)) {
        readable = false;
        if (kCapUnicodeAlphas < ctx.doc.m_missingCapabilities.GetSize())
            ctx.doc.m_missingCapabilities.SetAt(kCapUnicodeAlphas, true);
    } else if (!readable) {
        NoteMissing(ctx.doc, entry, ctx.icom);
    }
    // Records too short for the decoder would be dropped one by one; the
    // block disagrees with its data and the file is refused.
    const size_t minimum = MinimumRecordSize(entry);
    if (readable && header.recordSize < minimum)
        return Malformed(ctx.file, entry,
                         FormatText("records of %1 bytes are shorter than the %2 bytes of an item.",
                                    {std::to_string(header.recordSize), std::to_string(minimum)}));
    // A gain block whose records are not one byte per port (or party line)
    // of the file cannot be told apart and is passed over.
    if (readable && entry.codec == BlockCodec::Gains &&
        header.recordSize != ExpectedGainRecordSize(entry, ctx.contents))
        readable = false;
    if (!readable)
        return ctx.file.Skip(bytes);
    // Every block of records may warn once of UPL statements that drive
    // the same output, for itself or a later batch.
    ctx.doc.ArmUPLDuplicateWarning();
    if (!DecodeRecords(ctx, header, present, presentCount, ArrayOf(ctx.doc, entry), entry.kind,
                       entry.CountIn(ctx.icom), FormOf(entry)))
        return false;
    if (entry.kind == ItemKind::UPLStatement)
        ctx.doc.UpdateUPLDuplicateMarks(present);
    return true;
}

bool ReadKeyLabelBlock(BlockReadContext& ctx, const SetupBlockHeader& header, const FileSigEntry& entry)
{
    bool present = false;
    if (!ReadSingleRecordPresence(ctx.file, header, present))
        return false;
    if (!present)
        return true;
    if (header.recordSize < kKeyLabelHeaderSize)
        return Malformed(ctx.file, entry, "the record is shorter than its port and count.");
    std::vector<uint8_t> record;
    if (!ctx.file.Read(record, header.recordSize))
        return false;
    const int port = record[0] << 8 | record[1];
    const size_t labels = size_t(record[2] << 8 | record[3]);
    if (kKeyLabelHeaderSize + labels * kKeyLabelEntrySize > record.size())
        return Malformed(ctx.file, entry, "the record is shorter than its labels.");
    if (!ctx.icom.HasCapability(kCapKeyLabels)) {
        if (kCapKeyLabels < ctx.doc.m_missingCapabilities.GetSize())
            ctx.doc.m_missingCapabilities.SetAt(kCapKeyLabels, true);
        return true;
    }
    CKeypanel* keypanel = port <= ctx.icom.numPorts ? ctx.doc.m_keypanels.Get(port) : nullptr;
    const UserRights& rights = CurrentRights();
    if (!keypanel || (port != 0 && rights.IsItemRestrictedInTable(port, ResourceTypeToRestrictionTable(ItemKind::Port))))
        return true;
    if (rights.IsFeatureAllowed(kFeatureKeyLabelsEdit) || rights.IsFeatureAllowed(kFeatureTalkAssigns))
        keypanel->ReadKeyLabels(ctx.merge, record);
    return true;
}

bool ReadBlockNames(BlockReadContext& ctx, const SetupBlockHeader& header, const FileSigEntry&)
{
    CBitArray present;
    if (!ReadBlockBitmap(ctx.file, header.count, header.recordSize, present))
        return false;
    std::vector<uint8_t> record(header.recordSize);
    for (int sig = present.FindNextSet(0); sig >= 0; sig = present.FindNextSet(sig + 1)) {
        if (!ctx.file.Read(record.data(), record.size()))
            return false;
        if (sig >= CFileSigTable::kMaxNamedSignature)
            continue;
        // A record shorter than a name is padded with blanks, never read past.
        std::string name(kBlockNameWidth, ' ');
        std::copy_n(record.begin(), std::min(record.size(), kBlockNameWidth), name.begin());
        if (ctx.doc.m_blockNames.size() <= size_t(sig))
            ctx.doc.m_blockNames.resize(size_t(sig) + 1);
        ctx.doc.m_blockNames[size_t(sig)] = std::move(name);
    }
    return true;
}

bool ReadSizingBlock(BlockReadContext& ctx, const SetupBlockHeader& header, const FileSigEntry& entry)
{
    bool present = false;
    if (!ReadSingleRecordPresence(ctx.file, header, present))
        return false;
    if (!present)
        return true;
    std::vector<uint8_t> record;
    if (!ctx.file.Read(record, header.recordSize))
        return false;
    // A merge keeps the current intercom's sizes and capabilities.
    if (ctx.merge)
        return true;
    std::string why;
    if (!ctx.icom.DecodeSizing(record, &why))
        return Malformed(ctx.file, entry, why);
    return true;
}

// ---- Writers ----

bool WriteRecordBlock(BlockWriteContext& ctx, const FileSigEntry& entry)
{
    const bool capable = entry.IsCapable(ctx.icom);
    if (entry.writtenOnlyWithCapability && !capable)
        return true;
    const uint16_t count = entry.CountIn(ctx.icom);
    const size_t size = entry.RecordSizeIn(ctx.icom);
    if (size > 0xFFFF)
        return ctx.file.Fail(SetupFileErrorKind::Write,
                             FormatText("Records of \"%1\" are too large for a block.", {entry.name}));
    if (!WriteSetupBlockHeader(ctx.file, entry.signature, count, uint16_t(size)))
        return false;
    if (count == 0)
        return true;

    CItemArray* items = ArrayOf(ctx.doc, entry);
    CBitArray present(count);
    int presentCount = 0;
    if (capable && size != 0 && items) {
        for (int n = 1; n <= count; ++n) {
            const CIcomObject* object = items->GetAt(n);
            if (object && object->TestFlags(kStatusArchived)) {
                present.SetAt(n - 1, true);
                ++presentCount;
            }
        }
    }
    if (!WriteBlockBitmap(ctx.file, count, present))
        return false;
    if (presentCount == 0)
        return true;

    // With the keypanels' extended block present, that block clears the
    // keypanels' changes; the fixed-form block before it must leave them.
    const int clearChanges =
        entry.signature == kSigKeypanels && ctx.icom.HasCapability(kCapKeypanelChangesByExtendedBlock)
            ? 0
            : ctx.writeFlag;
    const int form = FormOf(entry);
    const size_t perChunk = std::max<size_t>(1, kSetupFileChunkSize / size);
    std::vector<uint8_t> buffer(std::min<size_t>(size_t(presentCount), perChunk) * size);
    size_t held = 0;
    for (int bit = present.FindNextSet(0); bit >= 0; bit = present.FindNextSet(bit + 1)) {
        // Bytes an encoder leaves unwritten (reserved tails) are zero.
        const std::span<uint8_t> record(buffer.data() + held * size, size);
        std::fill(record.begin(), record.end(), uint8_t(0));
        if (!items->GetAt(bit + 1)->Encode(record, form, clearChanges, ctx.icom))
            return ctx.file.Fail(SetupFileErrorKind::Write,
                                 FormatText("Item %1 of \"%2\" could not be written.",
                                            {std::to_string(bit + 1), entry.name}));
        if (++held == perChunk) {
            if (!ctx.file.Write(buffer.data(), held * size))
                return false;
            held = 0;
        }
    }
    return held == 0 || ctx.file.Write(buffer.data(), held * size);
}

bool WriteKeyLabelBlocks(BlockWriteContext& ctx, const FileSigEntry& entry)
{
    if (!ctx.icom.HasCapability(kCapKeyLabels))
        return true;
    for (int port = 1; port <= ctx.icom.numPorts; ++port) {
        CKeypanel* keypanel = ctx.doc.m_keypanels.Get(port);
        if (!keypanel || !keypanel->TestFlags(kStatusArchived) || !keypanel->keyLabelsEnabled)
            continue;
        const size_t size = keypanel->Labels().RecordSize(ctx.icom);
        if (size > 0xFFFF)
            return ctx.file.Fail(SetupFileErrorKind::Write, "Too many key labels for one block.");
        std::vector<uint8_t> record(size, 0);
        if (keypanel->WriteKeyLabels(record, port, ctx.writeFlag, ctx.icom) != size)
            return ctx.file.Fail(SetupFileErrorKind::Write,
                                 FormatText("The key labels of port %1 could not be written.",
                                            {std::to_string(port)}));
        if (!WriteSetupBlockHeader(ctx.file, entry.signature, 1, uint16_t(size)) ||
            !WriteSingleRecord(ctx.file, record))
            return false;
    }
    return true;
}

bool WriteBlockNames(BlockWriteContext& ctx, const FileSigEntry& entry)
{
    constexpr int kNames = CFileSigTable::kMaxNamedSignature;
    if (!WriteSetupBlockHeader(ctx.file, entry.signature, kNames, kBlockNameWidth))
        return false;
    ctx.doc.m_blockNames.assign(size_t(kNames), std::string());
    CBitArray named(kNames);
    for (const FileSigEntry& e : CFileSigTable::Global().Entries()) {
        if (e.nameId == CFileSigTable::kNoNameId || e.signature >= kNames)
            continue;
        std::string name = e.name;
        name.resize(kBlockNameWidth, ' ');
        ctx.doc.m_blockNames[e.signature] = name;
        named.SetAt(e.signature, true);
    }
    if (!WriteBlockBitmap(ctx.file, kNames, named))
        return false;
    for (int sig = named.FindNextSet(0); sig >= 0; sig = named.FindNextSet(sig + 1)) {
        const std::string& name = ctx.doc.m_blockNames[size_t(sig)];
        if (!ctx.file.Write(reinterpret_cast<const uint8_t*>(name.data()), kBlockNameWidth))
            return false;
    }
    return true;
}

bool WriteSizingBlock(BlockWriteContext& ctx, const FileSigEntry& entry)
{
    std::vector<uint8_t> record(ctx.icom.SizingRecordSize(), 0);
    if (record.size() > 0xFFFF || !ctx.icom.EncodeSizing(record))
        return ctx.file.Fail(SetupFileErrorKind::Write, "The intercom configuration could not be written.");
    return WriteSetupBlockHeader(ctx.file, entry.signature, 1, uint16_t(record.size())) &&
           WriteSingleRecord(ctx.file, record);
}

} // namespace

bool ReadFinalSizing(SetupFileReader& file, CIntercom& icom, SetupFileProgress* progress)
{
    const FileSigEntry& entry = *CFileSigTable::Global().EntryForSignature(kSigSizing);
    std::vector<uint8_t> first;
    WalkProgress walk(progress, file);
    for (;;) {
        walk.ShowPosition();
        SetupBlockHeader header;
        const BlockHeaderResult next = ReadSetupBlockHeader(file, header);
        if (next == BlockHeaderResult::End)
            return true;
        if (next == BlockHeaderResult::Error)
            return false;
        if (header.signature != kSigSizing) {
            if (!SkipSetupBlock(file, header))
                return false;
            SkipRepeatedEmptyBlocks(file, header);
            continue;
        }
        bool present = false;
        if (!ReadSingleRecordPresence(file, header, present))
            return false;
        if (!present)
            continue;
        std::vector<uint8_t> record;
        if (!file.Read(record, header.recordSize))
            return false;
        // A second configuration that says something else would resize the
        // intercom under the blocks read in between.
        if (!first.empty() && record != first)
            return Malformed(file, entry, "the file describes its intercom twice, differently.");
        first = record;
        std::string why;
        if (!icom.DecodeSizing(record, &why))
            return Malformed(file, entry, why);
    }
}

bool SizingFitsSetupFile(const CIntercom& icom, std::string* why)
{
    // The keypanel dimensions were already held to the description limits
    // when the scan or the configuration block set them; this is the check
    // of every block kind's record against the block's 16-bit size field.
    for (const FileSigEntry& e : CFileSigTable::Global().Entries()) {
        if (e.RecordSizeIn(icom) > IcomLimits::kMaxBlockRecordBytes) {
            if (why)
                *why = FormatText("Records of \"%1\" would be larger than a block can hold.", {e.name});
            return false;
        }
    }
    return true;
}

void BindSetupFileBlocks()
{
    static std::once_flag bound;
    std::call_once(bound, [] {
        CFileSigTable& table = CFileSigTable::Global();
        for (const FileSigEntry& e : table.Entries()) {
            switch (e.codec) {
            case BlockCodec::Object:
            case BlockCodec::Alpha:
            case BlockCodec::Description:
            case BlockCodec::Gains:
                table.BindCallbacks(e.signature, &ReadRecordBlock, &WriteRecordBlock);
                break;
            case BlockCodec::KeyLabels:
                table.BindCallbacks(e.signature, &ReadKeyLabelBlock, &WriteKeyLabelBlocks);
                break;
            case BlockCodec::BlockNames:
                table.BindCallbacks(e.signature, &ReadBlockNames, &WriteBlockNames);
                break;
            case BlockCodec::Sizing:
                table.BindCallbacks(e.signature, &ReadSizingBlock, &WriteSizingBlock);
                break;
            }
        }
    });
}
