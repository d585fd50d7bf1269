// The setup file container: header bytes, block framing, bitmaps and the
// checked reader and writer, through real files in a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "setup/SetupFileFormat.h"
#include "setup/VersionInfo.h"

namespace {

// A path that can't be opened gives an empty vector rather than an error, so callers see a missing
// file as a size or content mismatch. The stream is binary, so CR LF pairs and the 0x1A mark come
// back as they lie on disk.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An existing file is cut to nothing first, which lets the case loops below reuse one file name.
// The stream closes on return, so the bytes are on file before a reader opens the path.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Copies the fixed-size array into a vector so that a test can shorten it. The false asks for the
// header of a complete save.
std::vector<uint8_t> ValidHeader()
{
    const auto h = BuildSetupFileHeader(false);
    return {h.begin(), h.end()};
}

} // namespace

// Writes both header kinds through the real writer, compares the raw bytes by hand and then parses
// them back, so that a mistake shared by writer and parser can't hide.
TEST(SetupFileHeader, BytesAsWritten)
{
    TempDir dir;
    for (bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "partial" : "complete");
        const std::string path = dir.File(partial ? "p.mro" : "f.mro");
        SetupFileWriter w;
        ASSERT_TRUE(w.Open(path));
        ASSERT_TRUE(WriteSetupFileHeader(w, partial));
        ASSERT_TRUE(w.Close());
        const auto h = ReadAll(path);
        // Fatal on purpose: the index and iterator arithmetic below relies on all 256 bytes being
        // there.
        ASSERT_EQ(h.size(), 256u);

        const std::string text = "MEROedit setup file\r\nCreated with Version " + std::string(kProductVersion) +
                                 "\r\nBuild Date:  " + CVersionInfo::BuildDate() + "\r\n";
        ASSERT_EQ(std::string(h.begin(), h.begin() + long(text.size())), text);
        const size_t n = text.size();
        EXPECT_EQ(h[n], 0x1A);
        // The array also holds a terminating zero, and the modulo 3 keeps the index off it. The
        // cycle starts afresh right after the 0x1A mark: byte n + 1 is Z, n + 2 is U, n + 3 is N
        // and n + 4 is Z again, whatever the length of the text before it.
        const char pad[] = "ZUN";
        for (size_t i = n + 1; i < 250; ++i)
            ASSERT_EQ(h[i], uint8_t(pad[(i - n - 1) % 3])) << "byte " << i;
        // The last six bytes, 250 to 255, hold the tag that tells a partial save from a complete
        // one.
        EXPECT_EQ(std::string(h.begin() + 250, h.end()), partial ? "-P-EOH" : "-F-EOH");
        // A k in byte 49 is what the parser takes as the katakana mark. The first line and
        // "Created with Version " fill bytes 0 to 41, so byte 49 falls in the version or just
        // after it: with a five-character version it would be the B of "Build Date". A changed
        // version text could therefore set the mark by accident.
        EXPECT_NE(h[49], 'k');

        SetupFileReader r;
        ASSERT_TRUE(r.Open(path));
        SetupFileHeaderInfo info;
        ASSERT_TRUE(ReadSetupFileHeader(r, info));
        EXPECT_TRUE(info.magicValid);
        EXPECT_EQ(info.partial, partial);
        EXPECT_FALSE(info.katakana);
        // The parsed text stops before the 0x1A mark, so neither the mark nor the padding may
        // appear in it.
        EXPECT_EQ(info.text, text);
    }
}

TEST(SetupFileHeader, BuildDateIsMonthDayYear)
{
    // "Jul 26 2007": English month, the day without padding, four-digit
    // year, one blank between them; the compiler's date pads the day.
    const std::string d = CVersionInfo::BuildDate();
    // Extraction skips runs of blanks, so the four parts alone can't show a doubled blank. Joining
    // them again with single blanks and comparing with the whole string does.
    std::istringstream parts(d);
    std::string month, day, year, rest;
    parts >> month >> day >> year >> rest;
    const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    EXPECT_EQ(month.size(), 3u);
    // A month name starts at a multiple of three, as Jul does at 18, while a run across two names
    // such as "ebM" at 4 does not. A name that isn't found gives npos, which is also divisible by
    // three, so the next check is needed to catch it.
    EXPECT_EQ(months.find(month) % 3, 0u) << d;
    EXPECT_NE(months.find(month), std::string::npos) << d;
    EXPECT_TRUE(day.size() >= 1 && day.size() <= 2 && day[0] != '0') << d;
    EXPECT_EQ(year.size(), 4u);
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(d, month + " " + day + " " + year);
    // The program's own object may be older than this test's (an
    // incremental build across midnight), so the day is judged from
    // given compiler dates, not from this file's.
    EXPECT_EQ(CVersionInfo::ShownDate("Jul  6 2007"), "Jul 6 2007");
    // A two-digit day has no padding to remove, so the date must pass through unchanged.
    EXPECT_EQ(CVersionInfo::ShownDate("Jul 26 2007"), "Jul 26 2007");
    EXPECT_EQ(CVersionInfo::ShownDate("Dec 17 2026"), "Dec 17 2026");
}

TEST(SetupFileHeader, MagicKatakanaAndText)
{
    struct Case {
        const char* name;
        std::string start;
        bool valid;
        bool katakanaMark;
        bool endMark; // put a 0 after the start
    };
    // The name at the start is compared with regard to letter case. The katakana mark and the end
    // mark are varied separately from it, to show that neither affects whether the magic is valid.
    const Case cases[] = {
        {"ours", "MEROedit", true, false, true},
        {"second family", "VOVIzore", true, false, true},
        {"letter case differs", "meroedit", false, false, true},
        {"other case of second", "VOVIZORE", false, false, true},
        {"katakana", "MEROedit", true, true, true},
        {"no end mark", "MEROedit", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, 256> h;
        // The filler is neither an end mark nor a k, so a case contains those bytes just where it
        // puts them.
        h.fill('A');
        std::copy(c.start.begin(), c.start.end(), h.begin());
        if (c.endMark)
            h[20] = 0;
        // Byte 49 lies behind the end mark at byte 20, so the mark has to be read from its fixed
        // place and not from the parsed text.
        if (c.katakanaMark)
            h[49] = 'k';
        const auto info = ParseSetupFileHeader(h);
        EXPECT_EQ(info.magicValid, c.valid);
        EXPECT_EQ(info.katakana, c.katakanaMark);
        // A zero ends the text as 0x1A does: with one at index 20 the text is bytes 0 to 19.
        // Without an end mark the text runs through the whole header and must stop at 256.
        EXPECT_EQ(info.text.size(), c.endMark ? 20u : 256u);
    }
}

// Pins the layout with a block small enough to count: 10 header bytes, 2 bitmap bytes for 12 items
// and two records of 8 bytes make 28. The writer is checked against literal bytes first, then the
// reader against the same file.
TEST(SetupBlockFraming, IsosExampleByteForByte)
{
    TempDir dir;
    const std::string path = dir.File("isos.mro");
    std::vector<uint8_t> iso1(8), iso9(8);
    for (int i = 0; i < 8; ++i) {
        iso1[size_t(i)] = uint8_t(0x10 + i);
        iso9[size_t(i)] = uint8_t(0x90 + i);
    }
    {
        SetupFileWriter w;
        ASSERT_TRUE(w.Open(path));
        ASSERT_TRUE(WriteSetupBlockHeader(w, 3, 12, 8));
        // Bit positions start at 0 while items are counted from 1, so bits 0 and 8 stand for items
        // 1 and 9. Records follow the bitmap in item order, with nothing stored for an absent
        // item.
        CBitArray present(12);
        present.SetAt(0, true);
        present.SetAt(8, true);
        ASSERT_TRUE(WriteBlockBitmap(w, 12, present));
        ASSERT_TRUE(w.Write(iso1));
        ASSERT_TRUE(w.Write(iso9));
        ASSERT_TRUE(w.Close());
    }
    // Four marker bytes come first, then signature, count and record size with the high byte
    // first. Within a bitmap byte the lowest bit is the first item, so items 1 and 9 give 01 01.
    std::vector<uint8_t> expected = {0x58, 0x58, 0x58, 0x58, 0x00, 0x03, 0x00, 0x0C, 0x00, 0x08, 0x01, 0x01};
    expected.insert(expected.end(), iso1.begin(), iso1.end());
    expected.insert(expected.end(), iso9.begin(), iso9.end());
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_EQ(expected.size(), 28u);

    SetupFileReader r;
    ASSERT_TRUE(r.Open(path));
    SetupBlockHeader h;
    ASSERT_EQ(ReadSetupBlockHeader(r, h), BlockHeaderResult::Block);
    EXPECT_EQ(h.signature, 3);
    EXPECT_EQ(h.count, 12);
    EXPECT_EQ(h.recordSize, 8);
    CBitArray bits;
    ASSERT_TRUE(ReadBlockBitmap(r, h.count, h.recordSize, bits));
    EXPECT_EQ(bits.GetSize(), 12);
    EXPECT_TRUE(bits.GetAt(0));
    EXPECT_TRUE(bits.GetAt(8)); // item 9 is bit 0 of the second byte
    EXPECT_EQ(bits.GetCount(), 2);
    std::vector<uint8_t> rec;
    // The bitmap read must leave the position at the first record, with no gap or padding between
    // them.
    ASSERT_TRUE(r.Read(rec, 8));
    EXPECT_EQ(rec, iso1);
}

TEST(SetupBlockFraming, SkipUsesTheBlocksOwnCountAndStride)
{
    struct Case {
        const char* name;
        uint16_t count;
        uint16_t recordSize;
        std::vector<uint8_t> bitmap;
        int present;
    };
    // The amount to skip is the bitmap, one bit per item rounded up to whole bytes, plus the
    // present items times the record size. For count 16 and size 3, 0x81 and 0x01 mark three
    // items, so 2 + 9 bytes go by. For count 3, 0xFF counts as three items and not eight, so 1 +
    // 15 bytes go by.
    const Case cases[] = {
        {"count 0 has no bitmap", 0, 7, {}, 0},
        {"record size 0 consumes only the bitmap", 12, 0, {0xFF, 0x0F}, 12},
        {"high bits beyond count ignored", 3, 5, {0xFF}, 3},
        {"two bytes", 16, 3, {0x81, 0x01}, 3},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bitmap;
        bytes.resize(bytes.size() + size_t(c.present) * c.recordSize, 0xEE);
        // Reading this byte next proves that the skip stopped exactly at the block's end; one byte
        // too few or too many gives 0xEE or a failed read in the cases with records.
        bytes.push_back(0x42); // the next byte after the block
        const std::string path = dir.File("skip.bin");
        WriteAll(path, bytes);
        SetupFileReader r;
        ASSERT_TRUE(r.Open(path));
        int present = -1;
        // The file begins at the bitmap, because the header is handed over already parsed.
        ASSERT_TRUE(SkipSetupBlock(r, SetupBlockHeader{999, c.count, c.recordSize}, &present));
        EXPECT_EQ(present, c.present);
        uint8_t next = 0;
        ASSERT_TRUE(r.ReadU8(next));
        EXPECT_EQ(next, 0x42);
    }
}

TEST(SetupBlockFraming, FewerThanTenBytesAfterLastBlockIsTheEnd)
{
    TempDir dir;
    // The tail bytes equal the block marker's, so even nine bytes that look like the start of a
    // header count as the end. This is a normal finish and must not leave an error in the reader.
    for (size_t tail : {0u, 1u, 9u}) {
        SCOPED_TRACE(tail);
        const std::string path = dir.File("tail.bin");
        WriteAll(path, std::vector<uint8_t>(tail, 0x58));
        SetupFileReader r;
        ASSERT_TRUE(r.Open(path));
        SetupBlockHeader h;
        EXPECT_EQ(ReadSetupBlockHeader(r, h), BlockHeaderResult::End);
        EXPECT_FALSE(r.Failed());
    }
}

TEST(SetupBlockFraming, RecordsRunningPastTheEndAreRefused)
{
    TempDir dir;
    const std::string path = dir.File("short.bin");
    // Bitmap says 8 items of 100 bytes; only 50 follow.
    std::vector<uint8_t> bytes = {0xFF};
    bytes.resize(51, 0);
    WriteAll(path, bytes);
    SetupFileReader r;
    ASSERT_TRUE(r.Open(path));
    CBitArray bits;
    // Eight items of 100 bytes need 800. The bitmap read compares that with what is left in the
    // file, so a block that can't be complete is refused before a record is read.
    EXPECT_FALSE(ReadBlockBitmap(r, 8, 100, bits));
    EXPECT_EQ(r.Error().kind, SetupFileErrorKind::Malformed);
    EXPECT_EQ(r.Error().ResultCode(), kSetupFileError);

    // A bitmap cut off by the end of the file.
    WriteAll(path, {0x01});
    // A fresh reader is needed because the first one keeps its error. Twelve items need two bitmap
    // bytes and the file has one, so this is a failed read and not a malformed block.
    SetupFileReader r2;
    ASSERT_TRUE(r2.Open(path));
    EXPECT_FALSE(ReadBlockBitmap(r2, 12, 1, bits));
    EXPECT_EQ(r2.Error().kind, SetupFileErrorKind::Read);
}

TEST(SetupFileReaderTest, NeverReadsOrAllocatesPastTheEnd)
{
    TempDir dir;
    const std::string path = dir.File("ten.bin");
    WriteAll(path, std::vector<uint8_t>(10, 7));
    SetupFileReader r;
    ASSERT_TRUE(r.Open(path));
    std::vector<uint8_t> out;
    // Asks for 2^40 bytes from a file of ten. The vector must still be empty afterwards, so the
    // size has to be checked against the file before memory is taken.
    EXPECT_FALSE(r.Read(out, size_t(1) << 40));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(r.Error().kind, SetupFileErrorKind::Read);
    // The first error is kept and every later read fails.
    uint8_t b = 0;
    EXPECT_FALSE(r.ReadU8(b));
}

// Reads of any size, moves forward and back, give the file's own bytes, also
// across the reader's buffer; a file cut short after it was opened gives an
// error at its new end, never stale or undefined bytes.
TEST(SetupFileReaderTest, ReadsInAnySizesGiveTheFilesBytes)
{
    TempDir dir;
    const std::string path = dir.File("pattern.bin");
    // The factor 7 alone would repeat every 256 bytes. The i / 251 term shifts the pattern along
    // the file, so bytes fetched from a wrong buffer position, such as one off by 256 or 65,536,
    // don't match.
    std::vector<uint8_t> bytes(300'000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    WriteAll(path, bytes);
    SetupFileReader r;
    ASSERT_TRUE(r.Open(path));
    struct Step {
        uint64_t seekTo; // where the step starts
        size_t read;
    };
    // The steps gather around 65,536 and 131,072: one read ends exactly at 65,536, the next starts
    // there, and {131'070, 4} straddles 131,072. {65'000, 1'000} moves back and crosses the first
    // boundary again, and {299'990, 10} ends on the file's last byte.
    const Step steps[] = {
        {0, 10},     {10, 65'526},   {65'536, 10}, {65'546, 40'000}, {65'000, 1'000}, {130'527, 10},
        {200'000, 1}, {65'540, 8},   {299'990, 10}, {131'070, 4},    {100, 32'767},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seekTo);
        ASSERT_TRUE(r.SeekTo(s.seekTo));
        std::vector<uint8_t> out(s.read);
        ASSERT_TRUE(r.Read(out.data(), out.size()));
        EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + std::ptrdiff_t(s.seekTo)));
        EXPECT_EQ(r.Position(), s.seekTo + s.read);
    }
    ASSERT_TRUE(r.SeekTo(0));
    const uint8_t* inPlace = r.ReadInPlace(kSetupBlockHeaderSize);
    ASSERT_NE(inPlace, nullptr);
    EXPECT_TRUE(std::equal(inPlace, inPlace + kSetupBlockHeaderSize, bytes.begin()));

    // The file shrinks while the reader has it open, so the length known at opening is now wrong.
    // Starting at 69,990, ten of the twenty bytes asked for still exist.
    ASSERT_EQ(truncate(path.c_str(), 70'000), 0);
    ASSERT_TRUE(r.SeekTo(69'990));
    uint8_t out[20];
    EXPECT_FALSE(r.Read(out, sizeof out));
    EXPECT_EQ(r.Error().kind, SetupFileErrorKind::Read);
    // The array starts uninitialised, so the zeros must come from the failed read itself, which
    // has to clear even the ten bytes it could have delivered.
    EXPECT_EQ(std::count(std::begin(out), std::end(out), 0), 20) << "no bytes of a failed read";
}

TEST(SetupFileReaderTest, OpenFailures)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string path;
    };
    // A POSIX system lets a directory be opened for reading and fails at the read, so Open must
    // detect that case itself.
    const Case cases[] = {{"missing", dir.File("nope.mro")}, {"directory", dir.Path()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupFileReader r;
        EXPECT_FALSE(r.Open(c.path));
        EXPECT_EQ(r.Error().kind, SetupFileErrorKind::Open);
        EXPECT_EQ(r.Error().ResultCode(), kSetupFileError);
        EXPECT_FALSE(r.Error().detail.empty());
    }
}

TEST(SetupFileReaderTest, ShortHeaderIsNotASetupFile)
{
    TempDir dir;
    for (size_t size : {0u, 255u}) {
        SCOPED_TRACE(size);
        const std::string path = dir.File("h.mro");
        // A valid header is cut down, so its length is the sole reason for refusal. 255 is one
        // byte short of enough, and the result code differs from that of a general file error.
        auto h = ValidHeader();
        h.resize(size);
        WriteAll(path, h);
        SetupFileReader r;
        ASSERT_TRUE(r.Open(path));
        SetupFileHeaderInfo info;
        EXPECT_FALSE(ReadSetupFileHeader(r, info));
        EXPECT_EQ(r.Error().ResultCode(), kSetupFileNotSetupFile);
    }
}

TEST(SetupFileWriterTest, ReadOnlyTargetFails)
{
    // Permission bits don't stop root, so the open would succeed and the test would fail for no
    // fault of the writer.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write anything";
    TempDir dir;
    const std::string path = dir.File("ro.mro");
    WriteAll(path, {1, 2, 3});
    chmod(path.c_str(), 0444);
    SetupFileWriter w;
    EXPECT_FALSE(w.Open(path));
    EXPECT_EQ(w.Error().kind, SetupFileErrorKind::Open);
    // A refused open must not have truncated the target first.
    EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(SingleRecordBlocks, OnePresenceTest)
{
    struct Case {
        const char* name;
        uint16_t count;
        std::vector<uint8_t> bytes;
        bool ok;
        bool present;
    };
    // A single-record block has a whole presence byte instead of a bitmap, and its count must be
    // 1. In the last case the byte says present but one of two record bytes is lacking, so the
    // call fails although present has already been set.
    const Case cases[] = {
        {"absent", 1, {0x00}, true, false},
        {"present as written", 1, {0x01, 0xAA, 0xBB}, true, true},
        {"any non-zero byte", 1, {0x02, 0xAA, 0xBB}, true, true},
        {"count other than one", 2, {0x01, 0xAA, 0xBB}, false, false},
        {"record missing", 1, {0x01, 0xAA}, false, true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("single.bin");
        WriteAll(path, c.bytes);
        SetupFileReader r;
        ASSERT_TRUE(r.Open(path));
        bool present = false;
        EXPECT_EQ(ReadSingleRecordPresence(r, SetupBlockHeader{84, c.count, 2}, present), c.ok);
        EXPECT_EQ(present, c.present);
    }
    EXPECT_FALSE(IsSingleRecordPresent(0));
    // A test of the lowest bit alone would miss 0x80, and 0x02 above.
    EXPECT_TRUE(IsSingleRecordPresent(0x80));
}

TEST(FileTexts, ControlCharactersReplaced)
{
    struct Case {
        const char* name;
        std::string in;
        bool keepLines;
        std::string out;
    };
    // The length 9 is given because the text contains a zero byte that would otherwise end it.
    // Each control byte becomes one question mark, and the printable rest of an escape sequence
    // stays. With lines kept, CR LF, CR and LF each become one LF; without, CR LF gives two marks.
    // Bytes from 0xA0 up are taken as Latin-1, so E9 becomes the UTF-8 pair C3 A9.
    const Case cases[] = {
        {"plain", "Ports", false, "Ports"},
        {"controls", std::string("A\x1B[2JB\x07\0C", 9), false, "A?[2JB??C"},
        {"delete and C1", "x\x7F\x85y", false, "x??y"},
        {"line breaks kept", "a\r\nb\rc\nd", true, "a\nb\nc\nd"},
        {"line breaks replaced", "a\r\nb", false, "a??b"},
        {"latin-1", "caf\xE9", false, "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayTextFromFile(c.in, c.keepLines), c.out);
    }
}

TEST(VersionInfoTest, ProductVersion)
{
    CVersionInfo v;
    EXPECT_EQ(v.QueryString("ProductVersion"), ""); // not loaded
    ASSERT_TRUE(v.Load());
    EXPECT_EQ(v.QueryString("ProductVersion"), std::string(kProductVersion));
    EXPECT_EQ(v.QueryString("NoSuchKey"), "");
    // Free has to bring back the state before Load, where a query gives an empty string and not
    // the old value.
    v.Free();
    EXPECT_EQ(v.QueryString("ProductVersion"), "");
}
