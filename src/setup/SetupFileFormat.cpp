/*
 * Reads and writes the raw layers of a setup file: a fixed header, then blocks made of a block
 * header, a presence bitmap and the records of the present items. The reader serves small reads
 * from one buffer and checks requests against the size taken at opening. The writer sends bytes
 * straight to the descriptor, or only counts and optionally digests them. Both keep their first
 * error and refuse further reads or writes until opened again, so a caller may run several steps
 * and look at the error once. Multi-byte numbers are stored high byte first.
 */
#include "setup/SetupFileFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ByteIO.h"
#include "platform/ReadableFile.h"
#include "platform/TextFormat.h"
#include "setup/VersionInfo.h"

namespace {

// The 64-bit FNV-1a offset basis and prime of the writer's digest.
constexpr uint64_t kDigestStart = 14695981039346656037ull;
constexpr uint64_t kDigestPrime = 1099511628211ull;

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

// Present items among item numbers 1..count of a bitmap.
int CountPresent(const CBitArray& bits)
{
    return bits.GetCount();
}

} // namespace

// Open, read, write and malformed-block errors fall together into the general code; only the
// detail text still tells them apart.
int SetupFileError::ResultCode() const
{
    switch (kind) {
    case SetupFileErrorKind::None: return kSetupFileDone;
    case SetupFileErrorKind::NotSetupFile: return kSetupFileNotSetupFile;
    case SetupFileErrorKind::NoMemory: return kSetupFileNoMemory;
    default: return kSetupFileError;
    }
}

// ---------------------------------------------------------------- reader

SetupFileReader::~SetupFileReader()
{
    Close();
}

// Clears the error of an earlier file, so one reader can serve several files in turn. The size is
// taken once here, and later bounds checks use it even if the file changes meanwhile.
bool SetupFileReader::Open(const std::string& path)
{
    Close();
    m_error = {};
    m_path = path;
    m_pos = 0;
    m_size = 0;
    struct stat st {};
    const int fd = OpenReadableFile(path, &st);
    if (fd < 0) {
        // Saved at once, because a later library call may overwrite errno.
        const int err = errno;
        if (err == kReadableFileFolderError)
            return Fail(SetupFileErrorKind::Open, "The name is a folder.");
        if (err == kReadableFileKindError)
            return Fail(SetupFileErrorKind::Open, "Not a regular file.");
        return Fail(SetupFileErrorKind::Open, ErrnoText(err));
    }
    m_fd = fd;
    m_size = uint64_t(st.st_size);
    return true;
}

// Keeps the error, so a caller can close first and report afterwards.
void SetupFileReader::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bufferLength = 0;
}

// Refills the buffer starting at the current position, without moving that position. It asks for
// as much as the buffer and the file allow but is content with n bytes, so n may exceed neither
// the buffer nor the remaining bytes. The old content is lost, including bytes just before the
// position.
bool SetupFileReader::Fill(size_t n, std::string& detail)
{
    if (!m_buffer)
        m_buffer = std::make_unique<uint8_t[]>(kBufferSize);
    const size_t want = size_t(std::min<uint64_t>(kBufferSize, Remaining()));
    m_bufferStart = m_pos;
    m_bufferLength = 0;
    // A file that shrank since it was opened gives fewer bytes than asked.
    while (m_bufferLength < n) {
        // pread takes an explicit offset, so the descriptor's own position plays no part and
        // seeking is just a change of m_pos.
        const ssize_t got =
            ::pread(m_fd, m_buffer.get() + m_bufferLength, want - m_bufferLength, off_t(m_pos + m_bufferLength));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            detail = ErrnoText(errno);
            m_bufferLength = 0;
            return false;
        }
        if (got == 0) {
            detail = "The file ends too early.";
            m_bufferLength = 0;
            return false;
        }
        m_bufferLength += size_t(got);
    }
    return true;
}

// Returns a pointer into the buffer instead of copying. Fill starts the buffer at the old
// position, so the wanted bytes lie at its beginning. The pointer holds only until the next
// refill, so the caller must take what it needs before reading on.
const uint8_t* SetupFileReader::FillInPlace(size_t n)
{
    if (Failed())
        return nullptr;
    std::string detail;
    if (m_fd < 0) {
        detail = "The file is not open.";
    } else if (n > Remaining()) {
        detail = "The file ends too early.";
    } else if (n > kInPlaceMax) {
        detail = "Too many bytes to take in place.";
    } else if (Fill(n, detail)) {
        m_pos += n;
        return m_buffer.get();
    }
    Fail(SetupFileErrorKind::Read, std::move(detail));
    return nullptr;
}

// Small requests refill the buffer and copy from it, so that following reads find their bytes
// already there. Requests of half the buffer or more go straight into out, saving a copy, and
// leave the buffer as it was.
bool SetupFileReader::ReadOutsideBuffer(uint8_t* out, size_t n)
{
    if (n == 0)
        return !Failed();
    // A failed read leaves zeros, never what an earlier read put there; a
    // complete one fills every byte itself.
    const auto fail = [&](std::string detail) {
        std::memset(out, 0, n);
        return Fail(SetupFileErrorKind::Read, std::move(detail));
    };
    if (Failed()) {
        std::memset(out, 0, n);
        return false;
    }
    if (m_fd < 0)
        return fail("The file is not open.");
    if (n > Remaining())
        return fail("The file ends too early.");
    if (n < kBufferSize / 2) {
        std::string detail;
        if (!Fill(n, detail))
            return fail(std::move(detail));
        std::memcpy(out, m_buffer.get() + (m_pos - m_bufferStart), n);
        m_pos += n;
        return true;
    }
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, out + done, n - done, off_t(m_pos + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(ErrnoText(errno));
        }
        if (got == 0)
            return fail("The file ends too early.");
        done += size_t(got);
    }
    m_pos += n;
    return true;
}

// On a reader that has already failed, out keeps its old content; when the file is too short it is
// emptied.
bool SetupFileReader::Read(std::vector<uint8_t>& out, size_t n)
{
    // Never allocate more than the file still holds.
    if (Failed())
        return false;
    if (n > Remaining()) {
        out.clear();
        return Fail(SetupFileErrorKind::Read, "The file ends too early.");
    }
    out.assign(n, 0);
    return Read(out.data(), n);
}

bool SetupFileReader::ReadU8(uint8_t& v)
{
    return Read(&v, 1);
}

// High byte first: the bytes 0x12 0x34 give 0x1234.
bool SetupFileReader::ReadU16(uint16_t& v)
{
    uint8_t b[2];
    const bool ok = Read(b, 2);
    v = uint16_t(b[0] << 8 | b[1]);
    return ok;
}

bool SetupFileReader::Skip(uint64_t n)
{
    if (Failed())
        return false;
    if (n > Remaining())
        return Fail(SetupFileErrorKind::Read, "The file ends too early.");
    m_pos += n;
    return true;
}

// Moves past copies of the n bytes that end at the current position. Those n bytes must still be
// in the buffer, as must the position itself, and n must not be zero. Only buffered bytes are
// compared, so a run reaching beyond the buffer is skipped only in part.
void SetupFileReader::SkipRun(size_t n)
{
    const uint8_t* next = m_buffer.get() + (m_pos - m_bufferStart);
    const size_t held = m_bufferLength - size_t(m_pos - m_bufferStart);
    // Whole copies only: with n = 20 and 130 bytes held, 120 are looked at and the last 10 are
    // left for the next read.
    const size_t whole = held - held % n;
    // Every byte of a copy equals the byte n before it: a long run is
    // checked many copies at a time.
    const size_t span = 64 * n;
    const auto repeats = [&](size_t at, size_t length) { return std::memcmp(next + at, next + at - n, length) == 0; };
    size_t done = 0;
    while (done + n <= whole && repeats(done, n)) {
        done += n;
        // When a long stretch differs somewhere, the outer loop goes on by single copies and so
        // stops exactly at the first differing one.
        while (done + span <= whole && repeats(done, span))
            done += span;
    }
    m_pos += done;
}

// The end of the file itself is a valid target. A failed reader cannot be revived by seeking.
bool SetupFileReader::SeekTo(uint64_t pos)
{
    if (Failed())
        return false;
    if (pos > m_size)
        return Fail(SetupFileErrorKind::Read, "The file ends too early.");
    m_pos = pos;
    return true;
}

// The first error wins, since later ones are usually its consequences. The result is false in
// every case, so callers can return the call directly.
bool SetupFileReader::Fail(SetupFileErrorKind kind, std::string detail)
{
    if (!m_error) {
        m_error.kind = kind;
        m_error.detail = std::move(detail);
    }
    return false;
}

// ---------------------------------------------------------------- writer

SetupFileWriter::~SetupFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Empties an existing file at once. The digest restarts, while the choice to keep one (KeepDigest)
// stays in force.
bool SetupFileWriter::Open(const std::string& path)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_error = {};
    m_discard = false;
    m_path = path;
    m_pos = 0;
    m_digest = kDigestStart;
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return Fail(SetupFileErrorKind::Open, ErrnoText(errno));
    return true;
}

// Turns the writer into a counter: Write then succeeds without a file, and still advances the
// position and, if asked for, the digest. This lets a document be measured or compared without
// touching the disk.
void SetupFileWriter::DiscardWrites()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_error = {};
    m_discard = true;
    m_path.clear();
    m_pos = 0;
    m_digest = kDigestStart;
}

// Call before the first Write, as bytes written earlier are not part of the digest.
void SetupFileWriter::KeepDigest()
{
    m_digesting = true;
    m_digest = kDigestStart;
}

// Syncs before closing, so that a write error the system held back still turns the result false.
// After an earlier failure the sync is left out, but the descriptor is closed all the same. A
// second call returns the same result.
bool SetupFileWriter::Close()
{
    if (m_fd < 0)
        return !Failed();
    if (!Failed() && ::fsync(m_fd) != 0)
        Fail(SetupFileErrorKind::Write, ErrnoText(errno));
    if (::close(m_fd) != 0)
        Fail(SetupFileErrorKind::Write, ErrnoText(errno));
    // Cleared even when close failed: the descriptor may already be released, and closing its
    // number again could hit another file.
    m_fd = -1;
    return !Failed();
}

// The position advances only after all n bytes are out, whereas the digest already covers them
// when a write fails. The digest therefore counts only if the writer has not failed.
bool SetupFileWriter::Write(const uint8_t* data, size_t n)
{
    if (Failed())
        return false;
    if (m_digesting) {
        // FNV-1a: tells two encodings of a document apart with the chance
        // of a 64-bit collision, at a multiplication a byte.
        for (size_t i = 0; i < n; ++i)
            m_digest = (m_digest ^ data[i]) * kDigestPrime;
    }
    if (m_discard) {
        m_pos += n;
        return true;
    }
    if (m_fd < 0)
        return Fail(SetupFileErrorKind::Write, "The file is not open.");
    size_t done = 0;
    while (done < n) {
        // write may take fewer bytes than offered, so the loop continues with the rest.
        const ssize_t put = ::write(m_fd, data + done, n - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return Fail(SetupFileErrorKind::Write, ErrnoText(errno));
        }
        done += size_t(put);
    }
    m_pos += n;
    return true;
}

bool SetupFileWriter::WriteU16(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    return Write(b, 2);
}

bool SetupFileWriter::Fail(SetupFileErrorKind kind, std::string detail)
{
    if (!m_error) {
        m_error.kind = kind;
        m_error.detail = std::move(detail);
    }
    return false;
}

// ---------------------------------------------------------------- header

std::array<uint8_t, kSetupFileHeaderSize> BuildSetupFileHeader(bool partial)
{
    CVersionInfo version;
    version.Load();
    std::string text = "MEROedit setup file\r\nCreated with Version ";
    text += version.QueryString("ProductVersion");
    text += "\r\nBuild Date:  ";
    text += CVersionInfo::BuildDate();
    text += "\r\n";

    std::array<uint8_t, kSetupFileHeaderSize> h{};
    // The text is ours, but keep the trailer's place and byte 49 whatever the
    // version text holds: the text ends at byte 248 at the latest, and a "k"
    // at byte 49 would mark the file as Katakana.
    if (text.size() > 249)
        text.resize(249);
    for (size_t i = 0; i < text.size(); ++i)
        h[i] = uint8_t(text[i]);
    // At most 249 after the cut above, so the end byte never reaches the trailer, which starts at
    // 250.
    size_t n = text.size();
    h[n] = 0x1A;
    static constexpr char kPad[3] = {'Z', 'U', 'N'};
    for (size_t i = n + 1, k = 0; i <= 252; ++i, ++k)
        h[i] = uint8_t(kPad[k % 3]);
    // The fixed text before the version is 42 bytes long, so byte 49 is the eighth character of a
    // version text of that length, or lies in the text after a shorter one.
    if (h[kKatakanaMarkOffset] == kKatakanaMark)
        h[kKatakanaMarkOffset] = 'K';
    // Written last, because the filler runs through byte 252 and would overwrite the first three
    // trailer bytes.
    h[250] = '-';
    h[251] = partial ? 'P' : 'F';
    h[252] = '-';
    h[253] = 'E';
    h[254] = 'O';
    h[255] = 'H';
    return h;
}

// The text stops at the first zero or 0x1A, or fills the whole header if neither occurs. Nothing
// is rejected here; a wrong beginning only shows in magicValid.
SetupFileHeaderInfo ParseSetupFileHeader(std::span<const uint8_t, kSetupFileHeaderSize> header)
{
    SetupFileHeaderInfo info;
    size_t end = 0;
    while (end < header.size() && header[end] != 0 && header[end] != 0x1A)
        ++end;
    info.text.assign(reinterpret_cast<const char*>(header.data()), end);
    info.partial = header[kPartialMarkOffset] == 'P';
    info.katakana = header[kKatakanaMarkOffset] == kKatakanaMark;
    const std::string_view magic(reinterpret_cast<const char*>(header.data()), kSetupFileMagic.size());
    info.magicValid = magic == kSetupFileMagic || magic == kSetupFileMagicVrn;
    return info;
}

bool WriteSetupFileHeader(SetupFileWriter& file, bool partial)
{
    const auto h = BuildSetupFileHeader(partial);
    return file.Write(h.data(), h.size());
}

// Success means only that the header could be read. The caller must still look at info.magicValid.
bool ReadSetupFileHeader(SetupFileReader& file, SetupFileHeaderInfo& info)
{
    info = {};
    std::array<uint8_t, kSetupFileHeaderSize> h{};
    // A file too short for the header is no setup file at all.
    if (file.Remaining() < h.size())
        return file.Fail(SetupFileErrorKind::NotSetupFile, "The file is too short for a setup file header.");
    if (!file.Read(h.data(), h.size()))
        return false;
    info = ParseSetupFileHeader(h);
    return true;
}

bool CheckSetupFileLength(SetupFileReader& file)
{
    if (file.Size() <= kMaxSetupFileBytes)
        return true;
    return file.Fail(SetupFileErrorKind::Read, "The file is longer than any setup file this program writes.");
}

// ---------------------------------------------------------------- blocks

bool WriteSetupBlockHeader(SetupFileWriter& file, uint16_t signature, uint16_t count, uint16_t recordSize)
{
    uint8_t b[kSetupBlockHeaderSize];
    ByteWriter w(b, sizeof b);
    w.fill(kBlockMarkByte, 4);
    w.u16be(signature);
    w.u16be(count);
    w.u16be(recordSize);
    return file.Write(b, sizeof b);
}

// Ends the walk without an error when fewer bytes remain than a block header needs. Otherwise the
// position is left on the first byte after the header, where the bitmap starts.
BlockHeaderResult ReadSetupBlockHeader(SetupFileReader& file, SetupBlockHeader& header)
{
    header = {};
    if (file.Failed())
        return BlockHeaderResult::Error;
    // A file may carry a few stray bytes after its last block; they end it.
    if (file.Remaining() < kSetupBlockHeaderSize)
        return BlockHeaderResult::End;
    const uint8_t* b = file.ReadInPlace(kSetupBlockHeaderSize);
    if (!b)
        return BlockHeaderResult::Error;
    // The "XXXX" mark (bytes 0 to 3) is not checked.
    header.signature = uint16_t(b[4] << 8 | b[5]);
    header.count = uint16_t(b[6] << 8 | b[7]);
    header.recordSize = uint16_t(b[8] << 8 | b[9]);
    return BlockHeaderResult::Block;
}

// Reads which of count items are present and checks that all their records fit in the rest of the
// file, so callers can go through the records without meeting its end. For example, 10 items take
// 2 bitmap bytes; with 3 present at 20 bytes each, 60 more bytes must follow. A block of no items
// has no bitmap.
bool ReadBlockBitmap(SetupFileReader& file, uint16_t count, uint16_t recordSize, CBitArray& bits)
{
    bits.SetSize(count);
    if (count == 0)
        return true;
    const size_t n = BitmapBytes(count);
    if (n > file.Remaining())
        return file.Fail(SetupFileErrorKind::Read, "The file ends inside a block.");
    if (!file.Read(bits.Bytes().data(), n))
        return false;
    // Re-set through SetAt so unused high bits of the last byte are dropped.
    CBitArray clean(count);
    // A stray bit beyond count would be counted as a present item, and every later block would
    // then be looked for at the wrong place.
    for (int i = bits.FindNextSet(0); i >= 0 && i < count; i = bits.FindNextSet(i + 1))
        clean.SetAt(i, true);
    bits = clean;
    // Widened first, as 65535 items of 65535 bytes exceed a 32-bit int.
    const uint64_t need = uint64_t(CountPresent(bits)) * recordSize;
    if (need > file.Remaining())
        return file.Fail(SetupFileErrorKind::Malformed,
                         FormatText("Block of %1 items of %2 bytes runs past the end of the file.",
                                    {std::to_string(CountPresent(bits)), std::to_string(recordSize)}));
    return true;
}

// The lowest bit of each byte comes first: item index 10 is bit 2 of byte 1, mask 0x04.
bool WriteBlockBitmap(SetupFileWriter& file, uint16_t count, const CBitArray& bits)
{
    std::vector<uint8_t> b(BitmapBytes(count), 0);
    for (int i = 0; i < count; ++i)
        if (bits.GetAt(i))
            b[size_t(i) / 8] |= uint8_t(1u << (i % 8));
    return file.Write(b.data(), b.size());
}

bool SkipSetupBlock(SetupFileReader& file, const SetupBlockHeader& header, int* presentOut)
{
    if (presentOut)
        *presentOut = 0;
    if (header.count == 0)
        return !file.Failed();
    CBitArray bits;
    if (!ReadBlockBitmap(file, header.count, header.recordSize, bits))
        return false;
    const int present = CountPresent(bits);
    if (presentOut)
        *presentOut = present;
    // Only present items have a record in the file, so the distance depends on the bitmap and not
    // on count.
    return file.Skip(uint64_t(present) * header.recordSize);
}

// Collects presence over several blocks: items found here are added to those already in target,
// and the records are skipped. An empty block leaves target alone.
bool ScanBlockBitmap(SetupFileReader& file, uint16_t count, uint16_t recordSize, CBitArray& target)
{
    if (count == 0)
        return true;
    // Both bitmaps need the same size before they are combined below.
    if (target.GetSize() != count)
        target.SetSize(count);
    CBitArray bits;
    if (!ReadBlockBitmap(file, count, recordSize, bits))
        return false;
    target |= bits;
    return file.Skip(uint64_t(CountPresent(bits)) * recordSize);
}

// For blocks that hold one record at most. It stops right before the record, which the caller then
// reads or skips; when present comes back false, no record follows.
bool ReadSingleRecordPresence(SetupFileReader& file, const SetupBlockHeader& header, bool& present)
{
    present = false;
    if (header.count != 1)
        return file.Fail(SetupFileErrorKind::Malformed,
                         FormatText("Block %1 covers %2 items instead of one.",
                                    {std::to_string(header.signature), std::to_string(header.count)}));
    uint8_t b = 0;
    if (!file.ReadU8(b))
        return false;
    present = IsSingleRecordPresent(b);
    if (present && header.recordSize > file.Remaining())
        return file.Fail(SetupFileErrorKind::Read, "The file ends inside a block.");
    return true;
}

// The leading 1 equals the bitmap of a one-item block whose item is present, so bitmap readers
// understand it too.
bool WriteSingleRecord(SetupFileWriter& file, std::span<const uint8_t> record)
{
    std::vector<uint8_t> b;
    b.reserve(record.size() + 1);
    b.push_back(1);
    b.insert(b.end(), record.begin(), record.end());
    return file.Write(b.data(), b.size());
}

// ---------------------------------------------------------------- texts

std::string DisplayTextFromFile(std::string_view text, bool keepLineBreaks)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a signed char would make bytes from 0x80 up negative and send them
        // into the control character branch.
        const uint8_t c = uint8_t(text[i]);
        if (keepLineBreaks && (c == '\r' || c == '\n')) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += '\n';
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            out += kControlCharReplacement;
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // Two UTF-8 bytes: 0xE9 becomes 0xC3 (0xC0 with the top two bits, 3) and 0xA9 (0x80
            // with the low six bits, 0x29).
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
