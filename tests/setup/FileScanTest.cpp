// The block kind table and the scan of a setup file, over real files.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "TempDir.h"
#include "setup/FileContents.h"
#include "setup/FileSigTable.h"
#include "icom/Intercom.h"
#include "icom/IntercomLimits.h"
#include "icom/ItemKind.h"

namespace {

// Builds a setup file block by block with the real writer.
class FileBuilder {
public:
    explicit FileBuilder(const std::string& path) { EXPECT_TRUE(m_w.Open(path)); }
    FileBuilder& Header(bool partial = false)
    {
        EXPECT_TRUE(WriteSetupFileHeader(m_w, partial));
        return *this;
    }
    // A block whose items 'present' (1-based) carry records filled with fill.
    FileBuilder& Block(uint16_t sig, uint16_t count, uint16_t recordSize, std::vector<int> present,
                       uint8_t fill = 0xAB)
    {
        // A block is its header, a bitmap with one bit per item, then one record for each set bit.
        // With count 48 and present {1, 48} that makes 6 bitmap bytes and two records.
        EXPECT_TRUE(WriteSetupBlockHeader(m_w, sig, count, recordSize));
        CBitArray bits(count);
        for (int i : present)
            bits.SetAt(i - 1, true);
        EXPECT_TRUE(WriteBlockBitmap(m_w, count, bits));
        for (size_t i = 0; i < present.size(); ++i)
            Raw(std::vector<uint8_t>(recordSize, fill));
        return *this;
    }
    // The bytes go out as given, which lets a test write headers that disagree with the data after
    // them.
    FileBuilder& Raw(const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(m_w.Write(bytes));
        return *this;
    }
    void Close() { EXPECT_TRUE(m_w.Close()); }

private:
    SetupFileWriter m_w;
};

// The kind here is the item kind, not the block signature: ISO blocks have signature 3 but are
// recorded under kind 5. The pointer is not checked, so the kind must be one that has an array.
CBitArray& Items(CFileContents& c, int kind)
{
    return *c.GetBitArray(CFileContents::kGroupItems, kind);
}

} // namespace

TEST(FileSigTableTest, EntriesInWriteOrder)
{
    const CFileSigTable& t = CFileSigTable::Global();
    ASSERT_EQ(t.GetCount(), 55);
    // Signatures have gaps, so position and signature part ways after 15: signature 18 is at
    // position 16 and signature 84 at position 49.
    const uint16_t order[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 18, 19, 21,
                              22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 35, 36, 37, 39, 40, 41, 45,
                              46, 69, 70, 71, 74, 75, 76, 79, 80, 82, 83, 84, 85, 86, 89, 90, 91};
    static_assert(std::size(order) == 55);
    for (int i = 0; i < 55; ++i) {
        SCOPED_TRACE(i);
        // The entry is dereferenced below, so a null must end the test here.
        ASSERT_NE(t.EntryAt(i), nullptr);
        EXPECT_EQ(t.EntryAt(i)->signature, order[i]);
        EXPECT_EQ(t.FindBySignature(order[i]), i);
        EXPECT_NE(t.EntryAt(i)->scan, nullptr);
    }
    // Position 55 is one past the end. EntryAt answers with null, while NameAt still returns a
    // text that can be shown.
    EXPECT_EQ(t.EntryAt(55), nullptr);
    EXPECT_STREQ(t.NameAt(55), "Unknown Data Type");
    EXPECT_STREQ(t.NameAt(3), "ISOs");
    EXPECT_STREQ(t.EntryForSignature(84)->name, "Intercom Configuration");
    EXPECT_EQ(t.EntryForSignature(84)->nameId, 5399u);
    // 16 is one of the gaps. A failed search gives -1 when a position is asked for and null when
    // an entry is.
    EXPECT_EQ(t.FindBySignature(16), -1);
    EXPECT_EQ(t.EntryForSignature(999), nullptr);
}

TEST(FileSigTableTest, ConditionsCountsAndRecordSizes)
{
    const CFileSigTable& t = CFileSigTable::Global();
    std::set<uint16_t> onlyWithCapability;
    for (const auto& e : t.Entries())
        if (e.writtenOnlyWithCapability)
            onlyWithCapability.insert(e.signature);
    EXPECT_EQ(onlyWithCapability, (std::set<uint16_t>{80, 82, 83, 85, 86}));

    CIntercom icom; // defaults: 136 ports, 96 party lines, 4 SL functions
    struct Case {
        uint16_t sig;
        // -1 in either capability field means that the entry has none.
        int capability;
        int extra;
        uint16_t count;
        size_t recordSize;
        BlockCodec codec;
    };
    // Most counts are taken from the description and not written as numbers, so these rows check
    // which field each entry follows. Signature 91 is the odd one, with one item more than there
    // are ports.
    const Case cases[] = {
        {0, -1, -1, icom.numGPIInputs, 10, BlockCodec::Object},
        {3, -1, -1, icom.numISOs, 8, BlockCodec::Object},
        {10, 61, -1, icom.numIFBs, 45, BlockCodec::Alpha},
        {21, 3, -1, icom.numPorts, icom.numPorts, BlockCodec::Gains},
        {22, 3, -1, icom.numPorts, icom.numPartyLines, BlockCodec::Gains},
        {23, 13, -1, icom.numPorts, 24, BlockCodec::Description},
        {32, -1, -1, 1024, 32, BlockCodec::BlockNames},
        {33, 18, -1, icom.numPanels, 416, BlockCodec::Object},
        {39, -1, -1, icom.numPorts, icom.RecordSize(35), BlockCodec::Object},
        {40, 39, -1, icom.numPorts, 16, BlockCodec::Object},
        {41, -1, -1, icom.numSpecialLists, 22, BlockCodec::Object},
        {45, 50, -1, 1, 84, BlockCodec::Object},
        {46, 55, -1, 2, 34, BlockCodec::Object},
        {69, 73, -1, icom.numGroups, 811, BlockCodec::Object},
        {80, 77, -1, 1, 0, BlockCodec::KeyLabels},
        {82, 83, -1, icom.numPorts, 4, BlockCodec::Object},
        {83, 84, -1, 1, 22, BlockCodec::Object},
        {84, -1, -1, 1, icom.SizingRecordSize(), BlockCodec::Sizing},
        {85, 13, 90, icom.numCardSlots, 24, BlockCodec::Description},
        {86, 13, 89, icom.numPanels, 24, BlockCodec::Description},
        {89, 94, -1, icom.numPanels, 1108, BlockCodec::Object},
        {90, 99, -1, icom.numPXB16Units, 8, BlockCodec::Object},
        {91, 100, -1, uint16_t(icom.numPorts + 1), 8, BlockCodec::Object},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sig);
        const FileSigEntry* e = t.EntryForSignature(c.sig);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->capability, c.capability);
        EXPECT_EQ(e->extraCapability, c.extra);
        EXPECT_EQ(e->CountIn(icom), c.count);
        EXPECT_EQ(e->RecordSizeIn(icom), c.recordSize);
        EXPECT_EQ(e->codec, c.codec);
    }
    // The table row for 84 compares against the description's own function; this pins the result
    // to a number for the default description.
    EXPECT_EQ(t.EntryForSignature(84)->RecordSizeIn(icom), 806u + 13u);
}

TEST(FileSigTableTest, BindCallbacks)
{
    // A table of its own, so that the binding does not reach the global one that the other tests
    // read.
    CFileSigTable t;
    // A lambda without captures converts to a plain function pointer, which is why the stored
    // callback can be compared with it afterwards.
    const BlockReadFn read = [](BlockReadContext&, const SetupBlockHeader&, const FileSigEntry&) { return true; };
    EXPECT_TRUE(t.BindCallbacks(5, read, nullptr));
    EXPECT_EQ(t.EntryForSignature(5)->read, read);
    // 17 is not in the table, so there is nothing to bind to and the call reports false.
    EXPECT_FALSE(t.BindCallbacks(17, read, nullptr));
}

class FileScan : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.File(name); }
    int Scan(const std::string& path)
    {
        return ScanSetupFile(path, m_contents, &m_error);
    }
    TempDir m_dir;
    // Must stay declared before m_contents, which is built from it; members are initialised in the
    // order of declaration.
    CIntercom m_icom;
    CFileContents m_contents{m_icom};
    SetupFileError m_error;
};

TEST_F(FileScan, HeaderOnlyLeavesContentsAsCopied)
{
    const auto path = Path("empty.mro");
    FileBuilder(path).Header().Raw({'X', 'X', 'X'}).Close(); // stray bytes end the file
    ASSERT_EQ(Scan(path), kSetupFileDone);
    // The counts come from the copied description, but the presence arrays below start empty and
    // get a size only when a block of their kind is scanned.
    EXPECT_TRUE(CIntercom::IsSameAs(m_contents, m_icom));
    EXPECT_EQ(m_contents.GetBitArray(0, 0)->GetSize(), 0);
    EXPECT_EQ(Items(m_contents, 35).GetSize(), 0);
    EXPECT_TRUE(m_contents.unknownSignatures.empty());
    // A kind or group that does not exist gives null, not an empty array.
    EXPECT_EQ(m_contents.GetBitArray(0, 6), nullptr);
    EXPECT_EQ(m_contents.GetBitArray(3, 0), nullptr);
}

TEST_F(FileScan, CountsAndPresence)
{
    const auto path = Path("ports.mro");
    std::vector<int> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    FileBuilder(path)
        .Header(true)
        .Block(5, 48, 8, {1, 48})
        .Block(13, 48, 45, ten)
        .Block(18, 48, 45, {2})
        .Block(23, 48, 24, {3})
        .Block(3, 12, 8, {1, 9})
        .Block(3, 12, 8, {2}) // a second block of one kind adds up
        .Close();
    ASSERT_EQ(Scan(path), kSetupFileDone) << m_error.detail;
    EXPECT_TRUE(m_contents.header.partial);
    // The count in the block headers replaces the 136 ports copied from the description.
    EXPECT_EQ(m_contents.numPorts, 48);
    EXPECT_EQ(m_contents.numISOs, 12);
    const CBitArray& input = *m_contents.GetBitArray(CFileContents::kGroupAlphas, 0);
    EXPECT_EQ(input.GetSize(), 48);
    EXPECT_EQ(input.GetCount(), 10);
    // Bit 9 is item 10, the last one with an alpha, and bit 10 is item 11, the first without.
    EXPECT_TRUE(input.GetAt(9));
    EXPECT_FALSE(input.GetAt(10));
    EXPECT_TRUE(m_contents.OutputAlphas().GetAt(1));
    EXPECT_TRUE(m_contents.GetBitArray(CFileContents::kGroupDescriptions, 0)->GetAt(2));
    EXPECT_EQ(Items(m_contents, 0).GetCount(), 2);
    const CBitArray& isos = Items(m_contents, 5);
    // Items 1 and 9 come from the first block and item 2 from the second, so the later block must
    // not clear what the earlier one recorded.
    EXPECT_TRUE(isos.GetAt(0) && isos.GetAt(1) && isos.GetAt(8));
    EXPECT_EQ(isos.GetCount(), 3);
}

TEST_F(FileScan, UnknownBlocksSkippedAndListed)
{
    const auto path = Path("unknown.mro");
    // An unknown block is stepped over by its own header: 20 items take 3 bitmap bytes, and two
    // records of 3 bytes add 6 more. A slip there would make the scan lose the ISO block at the
    // end.
    FileBuilder(path)
        .Header()
        .Block(777, 20, 3, {1, 20})
        .Block(16, 0, 5, {})
        .Block(777, 4, 1, {2})
        .Block(3, 12, 8, {4})
        .Close();
    ASSERT_EQ(Scan(path), kSetupFileDone) << m_error.detail;
    // A signature is listed once, in the order first met, and a block without any items is listed
    // too.
    EXPECT_EQ(m_contents.unknownSignatures, (std::vector<uint16_t>{777, 16}));
    EXPECT_TRUE(Items(m_contents, 5).GetAt(3)); // the rest of the file was scanned
}

// The bound on a file's length leaves a wide margin above the largest file
// the program can write: every block of the table at the largest count and
// record size the description limits allow, and a key-label block of the
// largest record for every port.
TEST(FileScanTest, NoFileTheProgramWritesIsTooLong)
{
    using R = BlockRecordSizeRule;
    CIntercom mostFunctions;
    // The sizes of two record kinds are asked from this description, so it has to hold the largest
    // number of functions.
    mostFunctions.numSLFunctions = IcomLimits::kMaxSLFunctions;
    uint64_t largest = kSetupFileHeaderSize;
    for (const FileSigEntry& e : CFileSigTable::Global().Entries()) {
        // The 64-bit types keep the products below from overflowing at the largest counts and
        // record sizes.
        uint64_t count = 0;
        switch (e.countRule) {
        case BlockCountRule::Fixed: count = e.fixedCount; break;
        case BlockCountRule::PortsPlusOne: count = kMaxPorts + 1; break;
        case BlockCountRule::OfKind: count = MaxCountOfKind(e.countKind); break;
        }
        uint64_t record = 0;
        switch (e.recordSizeRule) {
        case R::Fixed: record = e.fixedRecordSize; break;
        case R::PortCount: record = kMaxPorts; break;
        case R::PartyLineCount: record = IcomLimits::kMaxItems; break;
        case R::ExtendedKeypanel: record = IcomLimits::kMaxBlockRecordBytes; break;
        case R::SLFunctions: record = mostFunctions.RecordSize(ItemKind::SpecialListFunction); break;
        case R::Sizing: record = mostFunctions.SizingRecordSize(); break;
        case R::KeyLabels:
            // Key labels are written as one block per port with a single record each, so the count
            // is forced to 1 here and the number of blocks is multiplied in below.
            count = 1;
            record = IcomLimits::kMaxBlockRecordBytes;
            break;
        }
        const uint64_t blocks = e.recordSizeRule == R::KeyLabels ? IcomLimits::kMaxKeyLabels : 1;
        largest += blocks * (kSetupBlockHeaderSize + BitmapBytes(uint32_t(count)) + count * record);
    }
    EXPECT_GE(kMaxSetupFileBytes, 4 * largest) << "the largest file written is " << largest << " bytes";
}

// A header followed by zero bytes is a file of 10-byte empty blocks of the
// first kind: scanned to its end however many there are, unless the file is
// longer than any the program writes, which is refused before the walk.
TEST_F(FileScan, FilesOfEmptyBlocks)
{
    struct Case {
        const char* name;
        uint64_t size;
        int result;
    };
    // After the header, 1,000,000 zero bytes make 100,000 block headers of 10 bytes, each with
    // signature 0, count 0 and record size 0. The second size is just one byte over the bound.
    const Case cases[] = {
        {"100,000 empty blocks", kSetupFileHeaderSize + 1'000'000, kSetupFileDone},
        {"longer than any file written", kMaxSetupFileBytes + 1, kSetupFileError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Path("zeros.mro");
        FileBuilder(path).Header().Close();
        // Growing a file with truncate fills the new part with zeros, so no data has to be written
        // even for the longest case.
        ASSERT_EQ(truncate(path.c_str(), off_t(c.size)), 0);
        // The first case changes the contents, and the second compares them with the untouched
        // description.
        m_contents = CFileContents(m_icom);
        EXPECT_EQ(Scan(path), c.result);
        if (c.result == kSetupFileDone) {
            // Signature 0 holds the GPI inputs, so a count of 0 shows that the empty blocks were
            // really taken in.
            EXPECT_EQ(m_contents.numGPIInputs, 0);
        } else {
            EXPECT_EQ(m_error.detail, "The file is longer than any setup file this program writes.");
            EXPECT_TRUE(CIntercom::IsSameAs(m_contents, m_icom)) << "nothing was taken from it";
        }
    }
}

TEST_F(FileScan, MalformedFiles)
{
    auto header = BuildSetupFileHeader(false);
    std::vector<uint8_t> good(header.begin(), header.end());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    };
    // Works on a copy of the valid header, so each case differs from a good file only in the block
    // added.
    auto withBlock = [&](std::vector<uint8_t> block) {
        auto b = good;
        b.insert(b.end(), block.begin(), block.end());
        return b;
    };
    auto wrongMagic = good;
    wrongMagic[0] = 'm';
    // After four marker bytes come signature, count and record size, each high byte first, so 3, 9
    // is 777. In the first cut block, 12 items need 2 bitmap bytes; 0x01, 0x01 marks items 1 and
    // 9, which call for 16 record bytes where only 3 follow.
    const Case cases[] = {
        {"0-byte file", {}, kSetupFileNotSetupFile},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 100), kSetupFileNotSetupFile},
        {"wrong magic", wrongMagic, kSetupFileNotSetupFile},
        {"records cut off", withBlock({'X', 'X', 'X', 'X', 0, 3, 0, 12, 0, 8, 0x01, 0x01, 1, 2, 3}), kSetupFileError},
        {"bitmap cut off", withBlock({'X', 'X', 'X', 'X', 0, 3, 0, 12, 0, 8, 0x01}), kSetupFileError},
        {"unknown block cut off", withBlock({'X', 'X', 'X', 'X', 3, 9, 0, 8, 0, 8, 0xFF}), kSetupFileError},
        {"sizing block of count 2", withBlock({'X', 'X', 'X', 'X', 0, 84, 0, 2, 0, 1, 1, 0}), kSetupFileError},
        {"key label record too short for its port",
         withBlock({'X', 'X', 'X', 'X', 0, 80, 0, 1, 0, 1, 1, 0}), kSetupFileError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Path("bad.mro");
        {
            // The inner scope closes the stream, so the bytes are on disk before the scan.
            // Truncating keeps the tail of a longer earlier case out of this one.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        }
        CFileContents contents(m_icom);
        SetupFileError error;
        EXPECT_EQ(ScanSetupFile(path, contents, &error), c.result);
        if (c.result == kSetupFileError) {
            EXPECT_EQ(error.ResultCode(), kSetupFileError);
            EXPECT_FALSE(error.detail.empty());
        }
    }
    SetupFileError error;
    // A directory cannot be read as a file. That counts as an error in opening, not as a file of
    // the wrong type.
    EXPECT_EQ(ScanSetupFile(m_dir.Path(), m_contents, &error), kSetupFileError);
    EXPECT_EQ(error.kind, SetupFileErrorKind::Open);
}

TEST_F(FileScan, ExtendedKeypanelDimensions)
{
    const auto path = Path("kp.mro");
    // The block declares 136 items, one bit each, which makes 17 bytes.
    std::vector<uint8_t> bitmap(17, 0);
    bitmap[0] = 0x01;
    const uint16_t recordSize = 20;
    std::vector<uint8_t> record(recordSize, 0);
    record[0] = 6;  // pages
    record[1] = 3;  // panels
    record[2] = 4;  // talk levels
    record[3] = 2;  // listen levels
    record[4] = 12; // keys per page
    FileBuilder b(path);
    // The first record holds the five dimensions in its first five bytes. The second block's
    // records have only 3 bytes, so its nines must not be taken over, yet its count of 8 still is.
    b.Header();
    b.Raw({'X', 'X', 'X', 'X', 0, 39, 0, 136, 0, uint8_t(recordSize)}).Raw(bitmap).Raw(record);
    // A record too short for the dimensions leaves them as they are.
    b.Raw({'X', 'X', 'X', 'X', 0, 39, 0, 8, 0, 3, 0x01, 9, 9, 9});
    b.Close();
    ASSERT_EQ(Scan(path), kSetupFileDone) << m_error.detail;
    EXPECT_EQ(m_contents.pagesPerPort, 6);
    EXPECT_EQ(m_contents.panelsPerPort, 3);
    EXPECT_EQ(m_contents.talkLevels, 4);
    EXPECT_EQ(m_contents.listenLevels, 2);
    EXPECT_EQ(m_contents.keysPerPage, 12);
    EXPECT_EQ(Items(m_contents, 35).GetSize(), 8); // resized to the last block's count
    EXPECT_TRUE(Items(m_contents, 35).GetAt(0));
}

TEST_F(FileScan, KeyLabelsAndSizingPresenceAsTheReaderSeesIt)
{
    const auto path = Path("labels.mro");
    FileBuilder(path)
        .Header()
        .Raw({'X', 'X', 'X', 'X', 0, 80, 0, 1, 0, 4, 1, 0, 3, 0, 0}) // before any keypanel: not recorded
        .Block(4, 10, 2, {3})
        .Raw({'X', 'X', 'X', 'X', 0, 80, 0, 1, 0, 4, 1, 0, 3, 0, 0})    // port 3
        .Raw({'X', 'X', 'X', 'X', 0, 80, 0, 1, 0, 4, 2, 0, 5, 0, 0})    // any non-zero byte: port 5
        .Raw({'X', 'X', 'X', 'X', 0, 80, 0, 1, 0, 4, 1, 0, 99, 0, 0})   // outside the array
        .Raw({'X', 'X', 'X', 'X', 0, 80, 0, 1, 0, 4, 0})                // absent
        .Raw({'X', 'X', 'X', 'X', 0, 84, 0, 1, 0, 3, 0x02, 7, 7, 7})    // sizing present (byte 2)
        .Close();
    ASSERT_EQ(Scan(path), kSetupFileDone) << m_error.detail;
    const CBitArray& labels = Items(m_contents, 31);
    // The size comes from the keypanel block of 10 items, not from the key label blocks. That is
    // why a label before that block has nowhere to go and port 99 falls outside.
    EXPECT_EQ(labels.GetSize(), 10);
    EXPECT_TRUE(labels.GetAt(2));
    EXPECT_TRUE(labels.GetAt(4));
    EXPECT_EQ(labels.GetCount(), 2);
    // The presence byte counts as a whole: 0x02 marks the block as present although its lowest bit
    // is clear.
    EXPECT_TRUE(m_contents.SizingBlock().GetAt(0));
}
