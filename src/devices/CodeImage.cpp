/*
 * Loads a firmware image from a file into one memory block, checks it and hands it out in pieces.
 * CFirmwareFile wraps the stream; Load picks the format from the first byte, sizes the block, lets
 * one of three readers fill it, and then applies the CRC and size checks. Only a load that passes
 * them sets m_bLoaded, without which GetBytes and NextChunk deliver nothing. The readers share a
 * LoadState and call AfterRecord as they go, which keeps the caller's window alive, reports
 * progress and notices a cancel.
 */
#include "devices/CodeImage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/MessageTarget.h"
#include "platform/ReadableFile.h"
#include "platform/WindowMessages.h"
#include "ui/Crc16.h"

// ---------------------------------------------------------------------------
// CFirmwareFile

CFirmwareFile::~CFirmwareFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool CFirmwareFile::Open(const std::string& path)
{
    if (m_file)
        std::fclose(m_file);
    // A pipe or device under the name would stall the dialog; errno says why
    // the file was refused.
    m_file = OpenReadableFileStream(path);
    return m_file != nullptr;
}

size_t CFirmwareFile::Read(uint8_t* out, size_t count)
{
    if (!m_file)
        return 0;
    const size_t n = std::fread(out, 1, count, m_file);
    if (n < count)
        NoteReadError();
    return n;
}

void CFirmwareFile::NoteReadError()
{
    // A short read is either the end of the file or a failure; only the
    // failure is kept, with the first cause.
    if (m_readError == 0 && std::ferror(m_file))
        m_readError = errno ? errno : EIO;
}

// Returns false only when no character at all could be read, so an empty line and a last line
// without a newline both count as lines. The rest of an overlong line is read and dropped, which
// leaves the next call at the start of the next line. With maxChars 5, "ABCDEFGH" yields "ABCDE"
// and the zero mark.
bool CFirmwareFile::ReadLine(std::string& line, size_t maxChars)
{
    line.clear();
    if (!m_file)
        return false;
    bool any = false;
    // An int is needed here: in a char the byte 0xFF could not be told from EOF.
    int c;
    while ((c = std::fgetc(m_file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < maxChars)
            line.push_back(char(c));
        else if (line.size() == maxChars)
            line.push_back('\0'); // marks the cut; the record then fails its length test
    }
    if (c == EOF)
        NoteReadError();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

// Measures by seeking to the end and then puts the position back, so it can be called between
// reads.
uint64_t CFirmwareFile::Length() const
{
    if (!m_file)
        return 0;
    const long pos = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    const long end = std::ftell(m_file);
    std::fseek(m_file, pos, SEEK_SET);
    return end < 0 ? 0 : uint64_t(end);
}

uint64_t CFirmwareFile::Position() const
{
    if (!m_file)
        return 0;
    const long pos = std::ftell(m_file);
    return pos < 0 ? 0 : uint64_t(pos);
}

void CFirmwareFile::SeekToStart()
{
    if (m_file)
        std::fseek(m_file, 0, SEEK_SET);
}

// ---------------------------------------------------------------------------
// CCodeImage

namespace {

// Returns -1 for anything but a hex digit, which is what AllHex tests for.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool AllHex(const std::string& s, size_t from)
{
    for (size_t i = from; i < s.size(); ++i)
        if (HexDigit(s[i]) < 0)
            return false;
    return true;
}

// The bytes of the hex digit pairs from position from on.
std::vector<uint8_t> HexBytes(const std::string& s, size_t from)
{
    // The caller must have passed the text through AllHex, since a -1 from HexDigit would be
    // folded into the byte. An unpaired last digit is left out.
    std::vector<uint8_t> out;
    for (size_t i = from; i + 1 < s.size(); i += 2)
        out.push_back(uint8_t(HexDigit(s[i]) << 4 | HexDigit(s[i + 1])));
    return out;
}

} // namespace

struct CCodeImage::LoadState {
    uint64_t fileLength = 0;
    // Scales both progress numbers; Load doubles it until the file length fits in 16 bits.
    uint64_t divisor = 1;
    uint64_t area = 0;    // the data area: bytes an address may reach
    uint64_t base = 0;    // address of the first image byte (Intel HEX)
    uint64_t length = 0;  // image length found by the reader
    int warning = 0;
    MessageTarget* progress = nullptr;
};

const char* CCodeImage::ResultText(int code)
{
    switch (code) {
    case kErrWrongType: return "The selected file is not the appropriate type for the selected device.";
    case kErrUnknownType: return "The selected file is of unknown type.";
    case kErrTooSmall: return "The selected file image is too small for the selected device.";
    case kErrTooBig: return "The selected file image is too big for the selected device.";
    case kErrSegmentRecord: return "Error: Image has invalid segment record.";
    case kErrAddressRange: return "Error: Address out of range.";
    case kErrChecksum: return "Error: Invalid checksum in record.";
    case kErrFormat: return "Error: Invalid format for record.";
    case kErrNoData: return "Error: No data to download.";
    case kErrCrc: return "Error: CRC failure reading file image.";
    case kErrCancelled: return "The file image load operation was cancelled by the user.";
    case kWarnSegmentAddress: return "Warning: Non-0 address in segment record.";
    default: return "";
    }
}

void CCodeImage::SetResult(int code)
{
    m_nError = code;
    m_nMessageId = code == 0 ? -1 : code;
}

// Returns 0 so that Load can leave with it directly. The partly filled block is dropped, so
// nothing of a refused file can be sent.
uint32_t CCodeImage::Fail(int code)
{
    SetResult(code);
    m_data.clear();
    m_nLength = 0;
    m_bLoaded = false;
    return 0;
}

// Returns 0 to go on or an error code that ends the reader. The abort flag is tested after the
// pump, so a cancel handled during the pump takes effect at this very record.
int CCodeImage::AfterRecord(CFirmwareFile& file, LoadState& st)
{
    if (m_pump)
        m_pump();
    if (st.progress)
        st.progress->Send(Msg::ProgressCount, uintptr_t(file.Position() / st.divisor),
                          intptr_t(st.fileLength / st.divisor));
    if (m_pAbort && m_pAbort->load())
        return kErrCancelled;
    return 0;
}

uint32_t CCodeImage::Load(CFirmwareFile& file, MessageTarget* progress, const std::atomic<int32_t>* abort)
{
    SetResult(0);
    m_data.clear();
    m_data.shrink_to_fit();
    m_nLength = 0;
    m_nForm = kFormNone;
    m_bLoaded = false;
    m_pAbort = abort;

    LoadState st;
    st.progress = progress;
    st.fileLength = file.Length();
    // A file of 200000 bytes gets the divisor 4: 200000 and 100000 are above 65535, and 50000
    // fits.
    while (st.fileLength / st.divisor > 0xFFFF)
        st.divisor *= 2;

    uint8_t head[4] = {};
    file.SeekToStart();
    if (file.Read(head, sizeof head) < 1)
        return Fail(kErrUnknownType);
    // The first byte alone decides the format. Intel HEX is accepted only for the I/O card and the
    // keypanel, binary only for the listed card types, and S-records for every device.
    switch (head[0]) {
    case ':':
        if (m_nDeviceKind != kDeviceIOCard && m_nDeviceKind != kDeviceKeypanel)
            return Fail(kErrWrongType);
        m_nForm = kFormIntelHex;
        break;
    case 'B':
        if (m_nCardType != kCardLUMO && m_nCardType != kCardLUMO1 && m_nCardType != kCardLUMOIO)
            return Fail(kErrUnknownType);
        m_nForm = kFormBinary;
        break;
    case 'S':
        m_nForm = kFormSRecord;
        break;
    default:
        return Fail(kErrUnknownType);
    }
    file.SeekToStart();

    // The data area is bounded by the file itself (or the I/O card's address
    // window), so no file can make the block larger than that.
    if (m_nForm == kFormIntelHex && m_nDeviceKind == kDeviceIOCard) {
        st.area = kIOCardHexArea;
        st.base = kIOCardHexBase;
    } else if (m_nForm == kFormBinary) {
        st.area = st.fileLength;
    } else {
        // Both text formats spend at least two characters on a data byte, so half the file length
        // holds an image that starts at address 0 without gaps. A record that reaches beyond it is
        // refused as out of range.
        st.area = st.fileLength / 2;
    }
    // Bytes that no record covers keep the fill value. The three spare bytes leave room for
    // rounding an odd length up by one and for the two CRC bytes added to the length below.
    m_data.assign(size_t(st.area) + 3, m_byFill);

    int result = 0;
    if (m_nForm == kFormIntelHex)
        result = ReadIntelHex(file, st);
    else if (m_nForm == kFormSRecord)
        result = ReadSRecords(file, st);
    else
        result = ReadBinary(file, st);
    // Readers return positive codes for errors only; a warning travels in st.warning and does not
    // stop the load.
    if (result > 0)
        return Fail(result);

    uint64_t length = st.length;
    // An S-record image of 1001 bytes becomes 1002 here, except for kDevicePXB16.
    if (m_nForm == kFormSRecord && m_nDeviceKind != kDevicePXB16 && (length & 1))
        ++length; // that byte already holds the fill byte

    // The CRC-16 travels behind the image.
    if (m_nDeviceKind == kDeviceIOCard && m_nForm == kFormBinary) {
        // The shortest container is the 4-byte magic plus one block of 12 bytes without payload.
        // CheckContainer relies on this minimum for its first reads.
        if (length < 16)
            return Fail(kErrTooSmall);
        // CheckContainer takes its size from m_nLength, so it has to be set before the call.
        // m_bLoaded is still false, so the image is not yet available.
        m_nLength = uint32_t(length);
        if (const int check = CheckContainer(); check != 0)
            return Fail(check);
        if (CRC16Check(m_data, size_t(length), true) != 1)
            return Fail(kErrCrc);
        length += 2;
    } else if (m_nDeviceKind == kDevicePXB16 || (m_nDeviceKind == kDeviceIOCard && m_nForm == kFormIntelHex)) {
        // In this branch the check must return 0 and the length stays as it was read, unlike the
        // two branches that can add two bytes.
        if (CRC16Check(m_data, size_t(length), false) != 0)
            return Fail(kErrCrc);
    } else {
        const int check = CRC16Check(m_data, size_t(length), true);
        if (check < 0)
            return Fail(kErrCrc);
        if (check == 1)
            length += 2;
    }

    // The limits are compared with the length after any rounding and any added CRC bytes.
    switch (m_nDeviceKind) {
    case kDeviceMaster:
        if (length < kMasterMin) {
            static constexpr char kBootText[] = "VIRN Boot Downloader";
            // 1052 is 1032 + 20, so the length test also guarantees that the compared text lies
            // within the image. A master image below kMasterMin passes only with this text and
            // m_bVirnFamily set.
            constexpr size_t kBootOffset = 1032, kBootTextLength = 20, kBootMinLength = 1052;
            const bool boot = m_bVirnFamily && length >= kBootMinLength &&
                              std::memcmp(m_data.data() + kBootOffset, kBootText, kBootTextLength) == 0;
            if (!boot)
                return Fail(kErrTooSmall);
        }
        break;
    case kDeviceIOCard:
        if (m_nForm == kFormIntelHex) {
            if (length < kIOCardHexMin)
                return Fail(kErrTooSmall);
            if (length > kIOCardHexArea)
                return Fail(kErrTooBig);
        } else if (m_nForm == kFormSRecord && length > kIOCardSRecordMax) {
            return Fail(kErrTooBig);
        }
        break;
    default:
        break;
    }

    m_nLength = uint32_t(length);
    m_bLoaded = true;
    // A warning is stored although the load succeeded, so callers must judge success by the
    // returned length and not by the result code alone.
    SetResult(st.warning);
    return m_nLength;
}

int CCodeImage::ReadIntelHex(CFirmwareFile& file, LoadState& st)
{
    uint64_t extended = 0;
    uint64_t highest = 0;
    bool anyData = false;
    std::string line;
    while (file.ReadLine(line, kLineBufferChars - 1)) {
        // The shortest record has 11 characters: the colon and two digits each for the count, both
        // address bytes, the type and the checksum. Whole bytes after the colon make the length
        // odd.
        if (line.size() < 11 || !(line.size() & 1) || line[0] != ':' || !AllHex(line, 1))
            return kErrFormat;
        const std::vector<uint8_t> rec = HexBytes(line, 1);
        const size_t count = rec[0];
        // ":0100000041BE" carries one data byte and has 11 + 2 = 13 characters. Its bytes 01, 00,
        // 00, 00, 41 and BE add up to 0x100, which is 0 in eight bits.
        if (line.size() != 11 + 2 * count)
            return kErrFormat;
        uint8_t sum = 0;
        for (uint8_t b : rec)
            sum = uint8_t(sum + b);
        if (sum != 0)
            return kErrChecksum;
        const uint32_t address16 = uint32_t(rec[1]) << 8 | rec[2];
        const uint8_t type = rec[3];
        const uint8_t* data = rec.data() + 4;
        switch (type) {
        case 0x00: {
            const uint64_t address = extended + address16;
            // The sums are in 64 bits and cannot wrap, so this test keeps the copy inside the
            // block.
            if (address < st.base || address + count > st.base + st.area)
                return kErrAddressRange;
            std::copy(data, data + count, m_data.begin() + ptrdiff_t(address - st.base));
            // highest is the end of the data, one past the last byte. Records may come in any
            // order, hence the maximum.
            highest = std::max(highest, address + count);
            anyData = anyData || count > 0;
            break;
        }
        // The end record finishes the read, and later lines are ignored. The length counts from
        // st.base, so a gap before the first data record belongs to the image as fill bytes.
        case 0x01:
            // Without a data record there is nothing to send (and nothing to
            // measure the image from).
            if (!anyData || highest <= st.base)
                return kErrNoData;
            st.length = highest - st.base;
            return 0;
        case 0x04:
            if (address16 != 0)
                st.warning = kWarnSegmentAddress;
            // This must come before the read of data[0] and data[1], which a shorter record would
            // not have.
            if (count != 2)
                return kErrSegmentRecord;
            // The two bytes are the upper half of a 32-bit address: with 00 01, a following record
            // at 0x0020 lands at 0x10020.
            extended = uint64_t(uint32_t(data[0]) << 8 | data[1]) << 16;
            break;
        default:
            return kErrFormat;
        }
        if (const int stop = AfterRecord(file, st))
            return stop;
    }
    // The lines ran out before an end record, so a truncated file is refused even if each of its
    // records was valid.
    return kErrFormat;
}

int CCodeImage::ReadSRecords(CFirmwareFile& file, LoadState& st)
{
    uint64_t highest = 0;
    std::string line;
    while (file.ReadLine(line, kLineBufferChars - 1)) {
        // The shortest record is "S", the type, and two digits each for the count, two address
        // bytes and the checksum, 10 characters in all.
        if (line.size() < 10 || (line.size() & 1) || line[0] != 'S' || !AllHex(line, 1))
            return kErrFormat;
        const char type = line[1];
        const std::vector<uint8_t> rec = HexBytes(line, 2);
        const size_t count = rec[0];
        // The count covers address, data and checksum. "S104000041BA" has the count 4 and 4 + 8 =
        // 12 characters, and its bytes 04, 00, 00, 41 and BA add up to 0xFF.
        if (line.size() != 4 + 2 * count)
            return kErrFormat;
        uint8_t sum = 0;
        for (uint8_t b : rec)
            sum = uint8_t(sum + b);
        if (sum != 0xFF)
            return kErrChecksum;
        switch (type) {
        case '0':
            break;
        case '1':
        case '2':
        case '3': {
            // Types 1, 2 and 3 have addresses of 2, 3 and 4 bytes.
            const size_t addressBytes = size_t(type - '0') + 1;
            // Without this test the unsigned subtraction for dataCount could wrap to a huge
            // number.
            if (count < addressBytes + 1)
                return kErrFormat;
            uint64_t address = 0;
            for (size_t i = 0; i < addressBytes; ++i)
                address = address << 8 | rec[1 + i];
            const size_t dataCount = count - addressBytes - 1;
            if (dataCount > 0 && address + dataCount > st.area)
                return kErrAddressRange;
            const uint8_t* data = rec.data() + 1 + addressBytes;
            std::copy(data, data + dataCount, m_data.begin() + ptrdiff_t(address));
            if (dataCount > 0)
                highest = std::max(highest, address + dataCount);
            break;
        }
        case '7':
        case '8':
        case '9':
            // Any data byte makes highest at least 1, so 0 means that no record carried data.
            if (highest == 0)
                return kErrNoData;
            st.length = highest;
            return 0;
        default:
            return kErrFormat;
        }
        if (const int stop = AfterRecord(file, st))
            return stop;
    }
    return kErrFormat;
}

int CCodeImage::ReadBinary(CFirmwareFile& file, LoadState& st)
{
    uint64_t total = 0;
    for (;;) {
        // Reads never go past st.area, the file length measured at the start. If that length is an
        // exact multiple of kBinaryReadSize, a last round with no room reads nothing and ends the
        // loop.
        const size_t room = size_t(std::min<uint64_t>(kBinaryReadSize, st.area - total));
        const size_t got = room ? file.Read(m_data.data() + total, room) : 0;
        total += got;
        if (const int stop = AfterRecord(file, st))
            return stop;
        if (got < kBinaryReadSize)
            break;
    }
    st.length = total;
    return 0;
}

// Walks the blocks behind the magic. Each holds a payload length, a second word, the payload and a
// checksum word, all words little-endian.
int CCodeImage::CheckContainer() const
{
    const uint8_t* p = m_data.data();
    const uint64_t size = m_nLength;
    auto word = [p](uint64_t at) {
        return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
    };
    const uint32_t magic = word(0);
    if (magic == kContainerOtherMagic)
        return kErrWrongType;
    if (magic != kContainerMagic)
        return kErrUnknownType;
    uint64_t pos = 4;
    while (size - pos >= 12) {
        const uint32_t n = word(pos);
        const uint32_t w = word(pos + 4);
        // Compared in 64 bits: a length near 2^32 must not wrap into a fit.
        if (uint64_t(n) + 4 > size - pos - 8)
            return kErrFormat;
        // The 32-bit sum over the whole block has to wrap to 0. With n = 4, w = 0 and the payload
        // 1, 2, 3, 4 the sum is 14, so the checksum word must be 0xFFFFFFF2, and the next block
        // starts 16 bytes on.
        uint32_t sum = n + w;
        for (uint64_t i = 0; i < n; ++i)
            sum += p[pos + 8 + i];
        sum += word(pos + 8 + n);
        if (sum != 0)
            return kErrChecksum;
        pos += 12 + uint64_t(n);
    }
    return 0;
}

// Returns the number of bytes copied, which is smaller than asked for at the end of the image:
// with 1000 bytes, offset 900 and length 200 give 100. A null buffer, an unloaded image or an
// offset past the end gives 0.
uint16_t CCodeImage::GetBytes(uint32_t offset, uint16_t length, uint8_t* buffer) const
{
    if (!buffer || !m_bLoaded || offset >= m_nLength)
        return 0;
    const uint16_t count = uint16_t(std::min<uint32_t>(length, m_nLength - offset));
    std::memcpy(buffer, m_data.data() + offset, count);
    return count;
}

// Describes the chunk at m_nCursor without moving it, so repeated calls give the same answer until
// the cursor is changed elsewhere.
uint16_t CCodeImage::NextChunk(uint32_t& offset, uint16_t& length) const
{
    const uint32_t c = m_nCursor;
    const uint32_t total = m_nLength;
    offset = c;
    length = 0;
    if (!m_bLoaded || c >= total)
        return kChunkEnd;
    const uint8_t* d = m_data.data();
    if (d[c] == m_byFill) {
        // The run is capped at 0xFFFF because the length is returned in 16 bits. Runs under 20
        // bytes that do not reach the end of the image go out as data.
        uint32_t run = 0;
        while (c + run < total && run < 0xFFFF && d[c + run] == m_byFill)
            ++run;
        if (c + run == total || run >= 20) {
            length = uint16_t(run);
            return kChunkFill;
        }
    }
    constexpr uint32_t kMaxData = 800, kShortRest = 40, kSearchTail = 41, kRun = 19;
    uint32_t n = std::min(kMaxData, total - c);
    // The search stops 41 bytes short of n because it looks ahead twice by kRun. For n = 800, k is
    // at most 759; a jump takes it to 778 and the comparison to 797, still inside the chunk.
    if (!(total - c < kMaxData && total - c <= kShortRest) && n > kSearchTail) {
        // End the chunk in front of a run of fill bytes long enough to skip.
        for (uint32_t k = 1; k <= n - kSearchTail; ++k) {
            if (d[c + k] != m_byFill)
                continue;
            if (d[c + k + kRun] != m_byFill)
                k += kRun;
            bool allFill = true;
            for (uint32_t j = 1; j <= kRun && allFill; ++j)
                allFill = d[c + k + j] == m_byFill;
            if (allFill) {
                n = k;
                break;
            }
        }
    }
    length = uint16_t(n);
    return kChunkData;
}
