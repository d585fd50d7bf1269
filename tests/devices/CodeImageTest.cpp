/*
 * Builds firmware files in memory, as HEX records, S-records or a binary container, and checks
 * what CCodeImage makes of them. The contents go through the fixture to a numbered file in a
 * temporary directory and from there into the image. Device kind, card type and family are set on
 * the image before the load, since the same bytes can pass for one device and fail for another.
 * Afterwards the tests read back the error, the length, the held bytes, the progress messages and
 * the chunks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RecordingMessageTarget.h"
#include "TempDir.h"
#include "devices/CodeImage.h"
#include "platform/WindowMessages.h"
#include "ui/Crc16.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the low byte only, so a checksum of 0xFF raised by a delta of 1 prints as 00 and not as
// three digits.
std::string Hex2(unsigned v)
{
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// Makes one HEX record. The checksum is the two's complement of the byte sum, so that all bytes
// together come to zero modulo 256: for type 4 with data 00 FE, the bytes 02 00 00 04 00 FE add up
// to 0x104, which gives FC. A non-zero checksumDelta spoils it on purpose.
std::string HexLine(uint8_t type, uint16_t address, const Bytes& data, int checksumDelta = 0)
{
    Bytes rec = {uint8_t(data.size()), uint8_t(address >> 8), uint8_t(address), type};
    rec.insert(rec.end(), data.begin(), data.end());
    uint8_t sum = 0;
    std::string line = ":";
    for (uint8_t b : rec) {
        sum = uint8_t(sum + b);
        line += Hex2(b);
    }
    line += Hex2(unsigned(uint8_t(-sum) + checksumDelta));
    return line + "\n";
}

// Data records of 32 bytes from the 16-bit address start on.
std::string HexData(const Bytes& image, uint16_t start = 0)
{
    std::string out;
    for (size_t at = 0; at < image.size(); at += 32) {
        const size_t n = std::min<size_t>(32, image.size() - at);
        // The address is cut to 16 bits and would wrap to zero past 0xFFFF, so a longer image
        // needs a type 04 record and a second call, as in IOCardHex.
        out += HexLine(0, uint16_t(start + at), Bytes(image.begin() + ptrdiff_t(at), image.begin() + ptrdiff_t(at + n)));
    }
    return out;
}

const std::string kHexEnd = ":00000001FF\n";

// An I/O card HEX file: the extended address of the card's window, then the image.
std::string IOCardHex(const Bytes& image)
{
    // The upper half 0x00FE puts image offset 0 at 0xFE0000. Offset 0x10000 falls on 0xFF0000,
    // which needs the second 04 record below; record addresses then start at zero again.
    std::string out = HexLine(4, 0, {0x00, 0xFE});
    out += HexData(Bytes(image.begin(), image.begin() + ptrdiff_t(std::min<size_t>(image.size(), 0x10000))));
    if (image.size() > 0x10000) {
        out += HexLine(4, 0, {0x00, 0xFF});
        out += HexData(Bytes(image.begin() + 0x10000, image.end()));
    }
    return out + kHexEnd;
}

// Makes one S-record. The count covers address, data and checksum, so 32 bytes under a 4-byte
// address give 37, or 25 in hex. The checksum is the ones' complement of the sum, where HEX takes
// the two's complement. The caller has to pair type and address width: 1 with 2 bytes, 2 with 3, 3
// with 4.
std::string SLine(char type, uint32_t address, int addressBytes, const Bytes& data, int checksumDelta = 0)
{
    Bytes rec = {uint8_t(addressBytes + data.size() + 1)};
    for (int i = addressBytes - 1; i >= 0; --i)
        rec.push_back(uint8_t(address >> (8 * i)));
    rec.insert(rec.end(), data.begin(), data.end());
    uint8_t sum = 0;
    std::string line = std::string("S") + type;
    for (uint8_t b : rec) {
        sum = uint8_t(sum + b);
        line += Hex2(b);
    }
    line += Hex2(unsigned(uint8_t(0xFF - sum) + checksumDelta));
    return line + "\n";
}

std::string SData(const Bytes& image)
{
    // S3 lines carry four address bytes, so an image past 64 KB needs no further records. The end
    // record is left to the caller, as one case tests its absence.
    std::string out = SLine('0', 0, 2, {'h', 'd', 'r'});
    for (size_t at = 0; at < image.size(); at += 32) {
        const size_t n = std::min<size_t>(32, image.size() - at);
        out += SLine('3', uint32_t(at), 4, Bytes(image.begin() + ptrdiff_t(at), image.begin() + ptrdiff_t(at + n)));
    }
    return out;
}

const std::string kS9 = "S9030000FC\n";

// Bytes that are never the fill byte, so chunks and pads show.
Bytes Pattern(size_t n)
{
    Bytes b(n);
    // Values run from 0 to 250, so 0xFF does not occur. A period of 251 does not line up with the
    // 32-byte records, so a misplaced record changes the image.
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i % 251);
    return b;
}

// The image followed by its own CRC.
Bytes WithCrc(Bytes image)
{
    const size_t n = image.size();
    // The two bytes must exist before the call, which fills them in; n is the length without them.
    image.resize(n + 2);
    EXPECT_EQ(CRC16Check(image, n, true), 1);
    return image;
}

// Writes the low byte first. The magic numbers used in these tests end in 42, so their files begin
// with the byte 0x42, the letter B.
uint32_t LE(uint32_t v, Bytes& out)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
    return v;
}

// A binary container with one section whose sum comes out at zero.
Bytes Container(uint32_t magic, const Bytes& data, uint32_t sumDelta = 0, int64_t lengthOverride = -1)
{
    Bytes out;
    LE(magic, out);
    // An override changes the length field, not the data, and the sum below follows the field. A
    // wrong length thus fails as a length and not as a sum.
    const uint32_t n = lengthOverride < 0 ? uint32_t(data.size()) : uint32_t(lengthOverride);
    const uint32_t w = 0x1234;
    LE(n, out);
    LE(w, out);
    out.insert(out.end(), data.begin(), data.end());
    // The length and the second word are added as whole numbers, the data byte by byte; the magic
    // is left out. For Pattern(40) that is 40 + 4660 + 780 = 5480, and 0xFFFFEA98 is stored to
    // bring the total to zero modulo 2^32.
    uint32_t sum = n + w;
    for (uint8_t b : data)
        sum += b;
    LE(uint32_t(0) - sum + sumDelta, out);
    return out;
}

// The file is a function so that its contents are built inside the loop, under the row's trace. A
// positive error means nothing is held; 0 and the negative warning code leave a loaded image.
struct Case {
    const char* name;
    std::function<std::string()> file;
    int deviceKind;
    int cardType;
    bool virn;
    int error;           // expected m_nError
    uint32_t length;     // expected length (0 on error)
};

} // namespace

class CodeImageFiles : public ::testing::Test {
protected:
    TempDir dir;
    int fileNumber = 0;

    std::string Write(const std::string& content)
    {
        const std::string path = dir.File("fw" + std::to_string(++fileNumber));
        // Binary mode keeps CR LF as given. The stream is a temporary, so the file is flushed and
        // closed before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string Write(const Bytes& content) { return Write(std::string(content.begin(), content.end())); }

    uint32_t Load(CCodeImage& image, const std::string& path, MessageTarget* progress = nullptr,
                  const std::atomic<int32_t>* abort = nullptr)
    {
        CFirmwareFile file;
        EXPECT_TRUE(file.Open(path));
        return image.Load(file, progress, abort);
    }
};

TEST_F(CodeImageFiles, LoadResults)
{
    // With its 2 CRC bytes this image is 0x11FFF long, one short of the least size. The next two
    // come to exactly 0x20000, the whole window, and 0x12000.
    const Bytes ioShort = WithCrc(Pattern(0x12000 - 1 - 2));
    const Bytes ioFull = WithCrc(Pattern(0x20000 - 2));
    const Bytes ioMin = WithCrc(Pattern(0x12000 - 2));
    Bytes bootImage = Pattern(1100);
    // The 20-character mark at offset 1032 lets an image as short as 1100 bytes load for the
    // master controller, but only with the VIRN flag set; without it the same bytes fail with 3.
    std::copy_n("VIRN Boot Downloader", 20, bootImage.begin() + 1032);
    const Bytes sBig = Pattern(0x100001);

    // The lengths show who supplies the CRC. Keypanel and master images get one added: 100 bytes
    // become 102, and an odd keypanel image takes a fill byte first, so 101 become 104. I/O card
    // and PXB-16 records must bring their own and keep their length: 101 bytes with a CRC stay
    // 103, and without one the load fails with 10.
    const Case cases[] = {
        {"HEX type 02 record", [] { return HexLine(2, 0, {0x10, 0x00}) + HexData(Pattern(64)) + kHexEnd; }, 2, 0,
         false, 8, 0},
        {"HEX I/O image one byte short", [&] { return IOCardHex(ioShort); }, 1, 0, false, 3, 0},
        {"HEX I/O image of the least size", [&] { return IOCardHex(ioMin); }, 1, 0, false, 0, 0x12000},
        {"HEX I/O image of 0x20000 with its CRC", [&] { return IOCardHex(ioFull); }, 1, 0, false, 0, 0x20000},
        {"HEX I/O image without its CRC", [&] { return IOCardHex(Pattern(0x12000)); }, 1, 0, false, 10, 0},
        {"HEX I/O byte beyond the window",
         [] { return HexLine(4, 0, {0x00, 0xFF}) + HexLine(0, 0xFFF0, Pattern(32)) + kHexEnd; }, 1, 0, false, 6, 0},
        {"HEX I/O byte below the window", [] { return HexData(Pattern(32)) + kHexEnd; }, 1, 0, false, 6, 0},
        {"HEX non-zero 04 address", [] { return HexLine(4, 0x1234, {0x00, 0x00}) + HexData(Pattern(100)) + kHexEnd; },
         2, 0, false, -2, 102},
        {"HEX 04 record of 4 bytes", [] { return HexLine(4, 0, {0, 0, 0, 0}) + kHexEnd; }, 2, 0, false, 5, 0},
        {"HEX without data records", [] { return HexLine(4, 0, {0x00, 0xFE}) + kHexEnd; }, 1, 0, false, 9, 0},
        {"HEX keypanel without data", [] { return std::string(":0000000000\n") + kHexEnd + kHexEnd; }, 2, 0, false,
         9, 0},
        {"HEX bad checksum", [] { return HexLine(0, 0, Pattern(16), 1) + kHexEnd; }, 2, 0, false, 7, 0},
        {"HEX truncated line", [] { return HexLine(0, 0, Pattern(16)).substr(0, 30) + "\n" + kHexEnd; }, 2, 0,
         false, 8, 0},
        {"HEX without end record", [] { return HexData(Pattern(64)); }, 2, 0, false, 8, 0},
        {"HEX for a master controller", [] { return HexData(Pattern(64)) + kHexEnd; }, 0, 0, false, 1, 0},
        {"HEX line too long for the buffer", [] { return HexLine(0, 0, Pattern(100)) + kHexEnd; }, 2, 0, false, 8, 0},
        {"HEX with CR LF and no final line feed",
         [] {
             std::string s = HexData(Pattern(100)) + kHexEnd;
             std::string out;
             for (char c : s)
                 out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out.substr(0, out.size() - 2);
         },
         2, 0, false, 0, 102},
        {"S-records without S7, S8 or S9", [] { return SData(Pattern(64)); }, 2, 0, false, 8, 0},
        {"S-records, odd keypanel image", [] { return SData(Pattern(101)) + kS9; }, 2, 0, false, 0, 104},
        {"S-records, odd PXB-16 image with its CRC", [] { return SData(WithCrc(Pattern(101))) + kS9; }, 9, 0, false,
         0, 103},
        {"S-records, PXB-16 image without CRC", [] { return SData(Pattern(100)) + kS9; }, 9, 0, false, 10, 0},
        {"S-records bad checksum", [] { return SLine('1', 0, 2, Pattern(16), 1) + kS9; }, 2, 0, false, 7, 0},
        {"S-records type S5", [] { return SLine('5', 0, 2, {}) + SData(Pattern(16)) + kS9; }, 2, 0, false, 8, 0},
        {"S-records address beyond the area", [] { return SLine('2', 0x10000, 3, Pattern(16)) + kS9; }, 2, 0, false,
         6, 0},
        {"S-records truncated line", [] { return SLine('1', 0, 2, Pattern(16)).substr(0, 20) + "\n" + kS9; }, 2, 0,
         false, 8, 0},
        {"S-records without data", [] { return SLine('0', 0, 2, {'x'}) + kS9 + std::string(40, 'S'); }, 2, 0, false,
         9, 0},
        {"S-record I/O image over 0x100000", [&] { return SData(sBig) + kS9; }, 1, 0, false, 4, 0},
        {"S-record master image too small", [] { return SData(Pattern(1100)) + kS9; }, 0, 0, true, 3, 0},
        {"S-record VIRN boot downloader", [&] { return SData(bootImage) + kS9; }, 0, 0, true, 0, 1102},
        {"S-record boot downloader, not VIRN", [&] { return SData(bootImage) + kS9; }, 0, 0, false, 3, 0},
        {"binary for another card type",
         [] {
             const Bytes b = Container(0xDEADBE42, Pattern(40));
             return std::string(b.begin(), b.end());
         },
         1, 3, false, 2, 0},
        {"unknown first character", [] { return std::string("X123456789"); }, 2, 0, false, 2, 0},
        {"empty file", [] { return std::string(); }, 2, 0, false, 2, 0},
        {"binary container for a LUMO card",
         [] {
             // Magic, length, second word and sum take 16 bytes, which makes 56 with the data; the
             // other 2 are the CRC added on loading.
             const Bytes b = Container(0xDEADBE42, Pattern(40));
             return std::string(b.begin(), b.end());
         },
         1, 5, false, 0, 56 + 2},
        {"binary container of the other family",
         [] {
             const Bytes b = Container(0xFEEDFA42, Pattern(40));
             return std::string(b.begin(), b.end());
         },
         1, 128, false, 1, 0},
        {"binary container, unknown magic",
         [] {
             // The file still begins with B like a good one and fails on the rest of the magic.
             const Bytes b = Container(0x12345642, Pattern(40));
             return std::string(b.begin(), b.end());
         },
         1, 129, false, 2, 0},
        {"binary container sum error",
         [] {
             const Bytes b = Container(0xDEADBE42, Pattern(40), 1);
             return std::string(b.begin(), b.end());
         },
         1, 5, false, 7, 0},
        {"binary container section does not fit",
         [] {
             // A length of 41 with 40 bytes of data leaves one byte too few for the section and
             // its sum.
             const Bytes b = Container(0xDEADBE42, Pattern(40), 0, 41);
             return std::string(b.begin(), b.end());
         },
         1, 5, false, 8, 0},
        {"binary container length near 2^32",
         [] {
             // In 32 bits, 0xFFFFFFFC plus the 4 bytes of the sum wraps to 0, so a plain addition
             // would make this section seem to fit.
             const Bytes b = Container(0xDEADBE42, Pattern(40), 0, 0xFFFFFFFC);
             return std::string(b.begin(), b.end());
         },
         1, 5, false, 8, 0},
        {"binary container shorter than 16 bytes", [] { return std::string("B\xBE\xAD\xDE" "0123456", 11); }, 1,
         5, false, 3, 0},
        {"binary container already ending with its CRC",
         [] {
             const Bytes b = WithCrc(Container(0xDEADBE42, Pattern(40)));
             return std::string(b.begin(), b.end());
         },
         1, 5, false, 10, 0},
        {"binary image for a keypanel gets a CRC", [] { return std::string("B-any-bytes-at-all"); }, 2, 5, false, 0,
         20},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCodeImage image;
        image.SetDeviceKind(c.deviceKind);
        image.SetCardType(c.cardType);
        image.SetVirnFamily(c.virn);
        const uint32_t length = Load(image, Write(c.file()));
        EXPECT_EQ(image.GetError(), c.error);
        // -2 is a warning: the image is held, yet GetError and GetMessageId still report the code.
        const bool loads = c.error <= 0;
        EXPECT_EQ(length, loads ? c.length : 0u);
        EXPECT_EQ(image.IsLoaded(), loads);
        EXPECT_EQ(image.GetLength(), loads ? c.length : 0u);
        EXPECT_EQ(image.GetMessageId(), c.error == 0 ? -1 : c.error);
        if (loads) {
            // Whatever the file, what is held ends with its own CRC.
            ASSERT_NE(image.GetData(), nullptr);
            Bytes held(image.GetData(), image.GetData() + image.GetLength());
            EXPECT_EQ(CRC16Check(std::span<const uint8_t>(held)), 0);
        } else {
            EXPECT_EQ(image.GetData(), nullptr);
        }
    }
}

TEST(CodeImage, ResultTexts)
{
    const std::pair<int, const char*> texts[] = {
        {1, "The selected file is not the appropriate type for the selected device."},
        {2, "The selected file is of unknown type."},
        {3, "The selected file image is too small for the selected device."},
        {4, "The selected file image is too big for the selected device."},
        {5, "Error: Image has invalid segment record."},
        {6, "Error: Address out of range."},
        {7, "Error: Invalid checksum in record."},
        {8, "Error: Invalid format for record."},
        {9, "Error: No data to download."},
        {10, "Error: CRC failure reading file image."},
        {11, "The file image load operation was cancelled by the user."},
        {-2, "Warning: Non-0 address in segment record."},
    };
    for (const auto& [code, text] : texts) {
        SCOPED_TRACE(code);
        EXPECT_STREQ(CCodeImage::ResultText(code), text);
    }
    EXPECT_STREQ(CCodeImage::ResultText(0), "");
}

TEST_F(CodeImageFiles, ImageBytesAndPadding)
{
    // An odd keypanel image: the data, one fill byte, then the CRC.
    const Bytes data = Pattern(101);
    CCodeImage image;
    image.SetDeviceKind(CCodeImage::kDeviceKeypanel);
    ASSERT_EQ(Load(image, Write(SData(data) + kS9)), 104u);
    Bytes held(104);
    EXPECT_EQ(image.GetBytes(0, 200, held.data()), 104);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), held.begin()));
    EXPECT_EQ(held[101], 0xFF);
    // The CRC covers the fill byte as well: it is worked out anew over the first 102 bytes.
    EXPECT_EQ(held, WithCrc(Bytes(held.begin(), held.begin() + 102)));

    uint8_t two[2];
    EXPECT_EQ(image.GetBytes(103, 2, two), 1) << "cut at the image end";
    EXPECT_EQ(image.GetBytes(104, 2, two), 0);
    EXPECT_EQ(image.GetBytes(0, 2, nullptr), 0);

    // A failed load releases the image held before.
    ASSERT_EQ(Load(image, Write(std::string("junk"))), 0u);
    EXPECT_EQ(image.GetBytes(0, 2, two), 0);
    uint32_t offset;
    uint16_t length;
    EXPECT_EQ(image.NextChunk(offset, length), CCodeImage::kChunkEnd);
}

TEST_F(CodeImageFiles, ProgressAndAbort)
{
    // 4000 bytes make 125 records of 32, and the end record adds no message. At 76 characters a
    // line and 12 for the end, the file has 9512 bytes.
    const std::string path = Write(HexData(Pattern(4000)) + kHexEnd);
    const uint64_t fileLength = std::filesystem::file_size(path);

    RecordingMessageTarget progress;
    CCodeImage image;
    image.SetDeviceKind(CCodeImage::kDeviceKeypanel);
    int pumped = 0;
    image.SetMessagePump([&] { ++pumped; });
    ASSERT_EQ(Load(image, path, &progress), 4002u);
    const auto messages = progress.Messages();
    ASSERT_EQ(messages.size(), 125u) << "one per data record";
    EXPECT_EQ(pumped, 125);
    for (const auto& m : messages) {
        EXPECT_EQ(m.msg, Msg::ProgressCount);
        EXPECT_TRUE(m.sent);
        EXPECT_EQ(uint64_t(m.lParam), fileLength); // small enough for 16 bits as it is
        EXPECT_LE(m.wParam, fileLength);
    }

    // The operator's Cancel (set while messages are pumped) ends the load.
    std::atomic<int32_t> abort{0};
    // No progress window is passed to this load, so the pump must be called without one too, or
    // the abort flag would not be set.
    image.SetMessagePump([&] { abort = 1; });
    EXPECT_EQ(Load(image, path, nullptr, &abort), 0u);
    EXPECT_EQ(image.GetError(), CCodeImage::kErrCancelled);
    EXPECT_STREQ(image.GetMessageText(), "The file image load operation was cancelled by the user.");
    EXPECT_FALSE(image.IsLoaded());
}

TEST_F(CodeImageFiles, ProgressScaledTo16Bits)
{
    const std::string path = Write(SData(Pattern(60000)) + kS9);
    const uint64_t fileLength = std::filesystem::file_size(path);
    // The file has 148153 bytes: halving gives 74076, still above 65535, and a divisor of 4 gives
    // 37038. The ASSERT below makes sure the file is long enough to need scaling.
    uint64_t divisor = 1;
    while (fileLength / divisor > 0xFFFF)
        divisor *= 2;
    ASSERT_GT(divisor, 1u);
    RecordingMessageTarget progress;
    CCodeImage image;
    image.SetDeviceKind(CCodeImage::kDeviceKeypanel);
    ASSERT_GT(Load(image, path, &progress), 0u);
    const auto messages = progress.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(uint64_t(messages.back().lParam), fileLength / divisor);
    EXPECT_LE(messages.back().wParam, 0xFFFFu);
}

TEST_F(CodeImageFiles, Chunks)
{
    struct Run {
        size_t at, count;
    };
    // In the table below kind 1 is data and kind 2 a run of fill bytes. The defaulted comparison
    // lets whole vectors be compared at once.
    struct Chunk {
        uint16_t kind;
        uint32_t offset;
        uint16_t length;
        bool operator==(const Chunk&) const = default;
    };
    struct ChunkCase {
        const char* name;
        size_t dataLength;
        std::vector<Run> fills;
        std::vector<Chunk> chunks; // the image is followed by its 2 CRC bytes
    };
    // A run of 0xFF is skipped from 20 bytes on. A chunk length is 16 bits wide, so 70000 bytes
    // from offset 10 split into 65535 and, from 65545, 4465; data follows at 70010 with 100 bytes
    // and the CRC. Data is cut at 800: 2002 bytes give 800, 800 and 402.
    const ChunkCase cases[] = {
        {"run of 19 stays in the data", 100, {{50, 19}}, {{1, 0, 102}}},
        {"run of 20 is skipped", 100, {{50, 20}}, {{1, 0, 50}, {2, 50, 20}, {1, 70, 32}}},
        {"run of 70 000", 70110, {{10, 70000}}, {{1, 0, 10}, {2, 10, 65535}, {2, 65545, 4465}, {1, 70010, 102}}},
        {"data in chunks of 800", 2000, {}, {{1, 0, 800}, {1, 800, 800}, {1, 1600, 402}}},
        {"short run at the start is data", 100, {{0, 5}}, {{1, 0, 102}}},
        {"run of 20 at the start", 100, {{0, 20}}, {{2, 0, 20}, {1, 20, 82}}},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 0x11 elsewhere keeps 0xFF to the listed runs. The data lengths are even, so no fill byte
        // is added and the image is just 2 bytes longer.
        Bytes data(c.dataLength, 0x11);
        for (const Run& r : c.fills)
            std::fill_n(data.begin() + ptrdiff_t(r.at), r.count, 0xFF);
        CCodeImage image;
        image.SetDeviceKind(CCodeImage::kDeviceKeypanel);
        ASSERT_EQ(Load(image, Write(SData(data) + kS9)), c.dataLength + 2);
        std::vector<Chunk> got;
        image.m_nCursor = 0;
        for (;;) {
            Chunk ch{};
            ch.kind = image.NextChunk(ch.offset, ch.length);
            if (ch.kind == CCodeImage::kChunkEnd)
                break;
            got.push_back(ch);
            // The caller moves the cursor past each chunk; the limit of 100 below ends the test
            // should it ever stand still.
            image.m_nCursor = ch.offset + ch.length;
            ASSERT_LT(got.size(), 100u);
        }
        EXPECT_EQ(got, c.chunks);
    }
}
