/*
 * Scans a setup file without decoding its item records, noting which item numbers each block
 * holds. ScanSetupFile checks the header, then walks the blocks: it looks up each signature in the
 * global table, refuses an excessive count, passes the count to the entry's setter and runs the
 * entry's scan callback. ScanSetupBlock is such a callback; it picks the presence array for the
 * block's codec and kind, or hands over to a special scan for keypanels, key labels or sizing.
 * Each path must consume its block completely, because the next header is read from wherever the
 * reader stands. Results gather in one CFileContents, which keeps what was recorded before a
 * failure.
 */
#include "setup/FileContents.h"

#include <cstdint>
#include <vector>

#include "icom/IntercomLimits.h"
#include "icom/ItemKind.h"
#include "platform/TextFormat.h"

namespace {

// The position of a kind in these three lists is its index in the matching member array, so list
// and array must change together. Kind 9, for example, stands at position 6 here and therefore
// uses m_alphas[6].
constexpr int kAlphaKinds[] = {0, 1, 2, 3, 4, 5, 9, 13, 14};
constexpr int kDescriptionKinds[] = {0, 1, 2, 3, 4, 5, 9, 13, 14, 32, 33, 55, 59};
constexpr int kItemKinds[] = {0,  1,  2,  3,  4,  5,  9,  13, 14, 31, 32, 33, 34, 35, 36,
                              38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 72, 74, 75, 76};
static_assert(std::size(kItemKinds) == 29);

template <size_t N>
int IndexOf(const int (&kinds)[N], int kind)
{
    for (size_t i = 0; i < N; ++i)
        if (kinds[i] == kind)
            return int(i);
    return -1;
}

// Alpha kind codes of the alpha blocks: 10 is the port's input alphas (the
// variant-1 array of kind 0), 0 its output alphas (an array of its own).
CBitArray* AlphaArrayFor(CFileContents& contents, int alphaKind)
{
    if (alphaKind == ItemKind::PortInputAlphas)
        return contents.GetBitArray(CFileContents::kGroupAlphas, ItemKind::Port);
    if (alphaKind == ItemKind::Port)
        return &contents.OutputAlphas();
    return contents.GetBitArray(CFileContents::kGroupAlphas, alphaKind);
}

// The keypanel dimension bytes at the start of every extended keypanel record.
constexpr size_t kKeypanelDimensionBytes = 5;

// Takes the presence bits and the five keypanel dimensions of the block, then passes over the
// remaining record bytes.
bool ScanExtendedKeypanels(SetupFileReader& file, const SetupBlockHeader& header, CFileContents& contents)
{
    if (header.count == 0)
        return true;
    CBitArray& panels = *contents.GetBitArray(CFileContents::kGroupItems, ItemKind::Keypanel);
    if (panels.GetSize() != header.count)
        panels.SetSize(header.count);
    CBitArray bits;
    if (!ReadBlockBitmap(file, header.count, header.recordSize, bits))
        return false;
    // Merging keeps the bits already set in the array instead of replacing them with this block's.
    panels |= bits;
    const int present = bits.GetCount();
    // Only present items have a record, so the bitmap's set bits give the length, not
    // header.count. The product is formed in 64 bits so that it can't wrap. With 3 items present
    // and 40-byte records it is 120; after the 5 dimension bytes 115 are left to skip.
    uint64_t rest = uint64_t(present) * header.recordSize;
    // The dimensions are taken only when a record is there to hold them.
    if (present > 0 && header.recordSize >= kKeypanelDimensionBytes) {
        // Only the first present record is looked at; its dimensions stand for the whole
        // description.
        uint8_t d[kKeypanelDimensionBytes];
        if (!file.Read(d, sizeof d))
            return false;
        contents.pagesPerPort = d[0];
        contents.panelsPerPort = d[1];
        contents.talkLevels = d[2];
        contents.listenLevels = d[3];
        contents.keysPerPage = d[4];
        rest -= kKeypanelDimensionBytes;
    }
    return file.Skip(rest);
}

// Records the port that a key label block belongs to. The label array takes its size from the
// keypanel array, so the ports it can record depend on the keypanel blocks scanned before.
bool ScanKeyLabels(SetupFileReader& file, const SetupBlockHeader& header, CFileContents& contents)
{
    CBitArray& labels = *contents.GetBitArray(CFileContents::kGroupItems, 31);
    const CBitArray& panels = *contents.GetBitArray(CFileContents::kGroupItems, ItemKind::Keypanel);
    if (labels.GetSize() != panels.GetSize())
        labels.SetSize(panels.GetSize());
    bool present = false;
    if (!ReadSingleRecordPresence(file, header, present))
        return false;
    if (!present)
        return true;
    // The port number takes two bytes; without this check the subtraction in the final skip would
    // wrap for a shorter record.
    if (header.recordSize < 2)
        return file.Fail(SetupFileErrorKind::Malformed, "A key label record is too short for its port number.");
    uint16_t port = 0;
    if (!file.ReadU16(port))
        return false;
    // Ports count from 1 and bits from 0, so port 5 sets bit 4. A port of 0 or beyond the array is
    // not recorded, but its record is still consumed.
    if (port >= 1 && port <= labels.GetSize())
        labels.SetAt(port - 1, true);
    return file.Skip(header.recordSize - 2u);
}

bool ScanSizing(SetupFileReader& file, const SetupBlockHeader& header, CFileContents& contents)
{
    bool present = false;
    if (!ReadSingleRecordPresence(file, header, present))
        return false;
    if (!present)
        return true;
    if (contents.SizingBlock().GetSize() != 1)
        contents.SizingBlock().SetSize(1);
    contents.SizingBlock().SetAt(0, true);
    return file.Skip(header.recordSize);
}

} // namespace

CFileContents::CFileContents() = default;

// Only the description is copied; the presence arrays and the list of unknown signatures start
// empty.
CFileContents::CFileContents(const CIntercom& from) : CIntercom(from) {}

CBitArray* CFileContents::GetBitArray(int group, int kind)
{
    int i = -1;
    switch (group) {
    case kGroupAlphas:
        i = IndexOf(kAlphaKinds, kind);
        return i < 0 ? nullptr : &m_alphas[size_t(i)];
    case kGroupDescriptions:
        i = IndexOf(kDescriptionKinds, kind);
        return i < 0 ? nullptr : &m_descriptions[size_t(i)];
    case kGroupItems:
        i = IndexOf(kItemKinds, kind);
        return i < 0 ? nullptr : &m_items[size_t(i)];
    default:
        return nullptr;
    }
}

const CBitArray* CFileContents::GetBitArray(int group, int kind) const
{
    // The cast only lets both overloads share one lookup, which changes nothing, and the result is
    // const again.
    return const_cast<CFileContents*>(this)->GetBitArray(group, kind);
}

bool ScanSetupBlock(SetupFileReader& file, const SetupBlockHeader& header, const FileSigEntry& entry,
                    CFileContents& contents)
{
    // Key labels and sizing are handled before the test for a zero count, because their presence
    // comes from ReadSingleRecordPresence.
    if (entry.codec == BlockCodec::KeyLabels)
        return ScanKeyLabels(file, header, contents);
    if (entry.codec == BlockCodec::Sizing)
        return ScanSizing(file, header, contents);
    // Any other block of no items is its header alone.
    if (header.count == 0)
        return !file.Failed();
    CBitArray* target = nullptr;
    switch (entry.codec) {
    case BlockCodec::KeyLabels:
    case BlockCodec::Sizing:
        break;
    case BlockCodec::BlockNames:
        target = &contents.BlockNames();
        break;
    case BlockCodec::Alpha:
        target = AlphaArrayFor(contents, entry.kind);
        break;
    case BlockCodec::Description:
        target = contents.GetBitArray(CFileContents::kGroupDescriptions, entry.kind);
        break;
    case BlockCodec::Object:
    case BlockCodec::Gains:
        // Signature 39 alone has the dimension bytes in its records, so it can't take the plain
        // bitmap scan used for other item blocks.
        if (entry.signature == 39)
            return ScanExtendedKeypanels(file, header, contents);
        target = contents.GetBitArray(CFileContents::kGroupItems, entry.kind);
        break;
    }
    // A kind without a presence array is passed over, which leaves the reader at the next block.
    if (!target)
        return SkipSetupBlock(file, header);
    // Framed by the block's own header: its count and record size.
    return ScanBlockBitmap(file, header.count, header.recordSize, *target);
}

int ScanSetupFile(SetupFileReader& file, CFileContents& contents, SetupFileProgress* progress)
{
    if (!file.SeekTo(0))
        return kSetupFileError;
    if (!ReadSetupFileHeader(file, contents.header))
        return file.Error().ResultCode();
    if (!contents.header.magicValid)
        return kSetupFileNotSetupFile;
    // Tested after the magic, so an overlong file of another format is reported as no setup file,
    // not as a file error.
    if (!CheckSetupFileLength(file))
        return kSetupFileError;
    const CFileSigTable& table = CFileSigTable::Global();
    // Unknown signatures already listed, found in one step however many
    // different ones the file holds.
    std::vector<bool> listed(size_t(UINT16_MAX) + 1);
    // Signatures the caller's contents already list are marked first, so they aren't added a
    // second time.
    for (uint16_t signature : contents.unknownSignatures)
        listed[signature] = true;
    WalkProgress walk(progress, file);
    for (;;) {
        walk.ShowPosition();
        SetupBlockHeader header;
        const BlockHeaderResult r = ReadSetupBlockHeader(file, header);
        if (r == BlockHeaderResult::End)
            break;
        if (r == BlockHeaderResult::Error)
            return kSetupFileError;
        const FileSigEntry* entry = table.EntryForSignature(header.signature);
        if (!entry) {
            if (!listed[header.signature]) {
                listed[header.signature] = true;
                contents.unknownSignatures.push_back(header.signature);
            }
            if (!SkipSetupBlock(file, header))
                return kSetupFileError;
            SkipRepeatedEmptyBlocks(file, header);
            continue;
        }
        // A count beyond what the description may hold would make Open
        // build that many items; it is refused before it is taken.
        if (header.count != 0 && header.count > entry->MaxCount()) {
            file.Fail(SetupFileErrorKind::Read,
                      FormatText("Block \"%1\" counts %2 items, more than the program can hold.",
                                 {entry->name, std::to_string(header.count)}));
            return kSetupFileError;
        }
        // The setter also gets a count of zero, and it runs before the block's own scan.
        if (entry->countSetter)
            entry->countSetter(contents, header.count);
        const bool ok = entry->scan ? entry->scan(file, header, *entry, contents) : SkipSetupBlock(file, header);
        if (!ok)
            return kSetupFileError;
        SkipRepeatedEmptyBlocks(file, header);
    }
    // The keypanel dimensions of the extended keypanel block must give
    // records that a save can write again.
    if (const std::string beyond = FigureBeyondLimits(DescriptionFigures::Of(contents)); !beyond.empty()) {
        file.Fail(SetupFileErrorKind::Read, FormatText("The file describes an intercom beyond what the program can "
                                                       "hold (%1).",
                                                       {beyond}));
        return kSetupFileError;
    }
    return kSetupFileDone;
}

int ScanSetupFile(const std::string& path, CFileContents& contents, SetupFileError* error,
                  SetupFileProgress* progress)
{
    SetupFileReader file;
    int result = kSetupFileError;
    if (file.Open(path))
        result = ScanSetupFile(file, contents, progress);
    // The error is copied after success as well, so callers must go by the result code.
    if (error)
        *error = file.Error();
    return result;
}
