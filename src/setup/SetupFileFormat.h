#pragma once
// The setup file container: a 256-byte text header, then typed blocks, each a
// 10-byte block header, a presence bitmap over item numbers and one record per
// present item. SetupFileReader / SetupFileWriter are the one reader/writer
// pair of the format; every failure is a SetupFileError held by them, and no
// operation throws.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/BitArray.h"

// Results of the scan, read and write passes.
constexpr int kSetupFileDone = 1;
constexpr int kSetupFileError = 2;
constexpr int kSetupFileNoMemory = 3;
constexpr int kSetupFileNotSetupFile = 5;

constexpr size_t kSetupFileHeaderSize = 256;
constexpr size_t kSetupBlockHeaderSize = 10;
// Magic of the files this program writes, and of the second family's files.
constexpr std::string_view kSetupFileMagic = "MEROedit";
constexpr std::string_view kSetupFileMagicVrn = "VOVIzore";
// Header byte 49 is "k" in files of the old Katakana-aware program.
constexpr size_t kKatakanaMarkOffset = 49;
constexpr uint8_t kKatakanaMark = 'k';
// Header byte 251: "F" complete, "P" partial.
constexpr size_t kPartialMarkOffset = 251;
constexpr uint8_t kBlockMarkByte = 'X';
// File name extensions: written, and read as well.
constexpr std::string_view kSetupFileExtension = "mro";
constexpr std::string_view kSetupFileExtensionVrn = "vrn";
// Object blocks are read and written through buffers of at most this size.
constexpr size_t kSetupFileChunkSize = 65000;
// The longest file any walk over a setup file takes on; a longer one is
// refused before any walk, with the read error. The largest intercom the
// program holds writes a file of at most 156.4 MB (every block kind at its
// largest count and record size, a key-label block of the largest record for
// each of 1024 ports); a file this long of empty blocks that each differ from
// the one before is walked in one to two seconds.
constexpr uint64_t kMaxSetupFileBytes = uint64_t(1) << 30;

struct SetupReadReport;

// Where a walk over a file shows how far it is; the window's side also lets
// waiting events through, so every walk calls it as it goes (WalkProgress).
// position -1: total is the table position of the block being read or
// written (above 54, or -1, an unknown block).
class SetupFileProgress {
public:
    virtual ~SetupFileProgress() = default;
    virtual void ShowProgress(long long position, long long total) = 0;
    virtual void SetText(const std::string& text) = 0;
    // The pass has said it is done (or failed) and is about to tell the
    // views, which may open windows over this one: whatever was reported
    // and is not shown yet is shown now.
    virtual void ShowHeld() {}
    // A read pass has put the file's items in place, which still carry the
    // archived mark: what the read left out is listed now.
    virtual void ShowReadLists(const SetupReadReport&) {}
};

// ---- Errors ----
enum class SetupFileErrorKind {
    None,
    Open,         // the file could not be opened (or is not a regular file)
    Read,         // a read failed, or the file ended inside the header or a block
    Malformed,    // a block's framing disagrees with its data
    Write,        // a write, flush or close failed
    NotSetupFile, // the header's magic is neither of the two
    NoMemory,
};

struct SetupFileError {
    SetupFileErrorKind kind = SetupFileErrorKind::None;
    std::string detail; // for the user (the program's own words, no file bytes)
    explicit operator bool() const { return kind != SetupFileErrorKind::None; }
    // The pass result that goes with the error: 1 (none), 2, 3 or 5.
    int ResultCode() const;
};

// ---- Reading ----
// A setup file opened for reading. Every read is checked against what is
// left in the file, so no buffer is ever larger than the file's rest; a short
// read is an error, never undefined data. Small reads (block headers,
// bitmaps, records) come from a buffer that one system call fills, so
// walking a file of many small blocks costs about what reading its bytes
// once costs.
class SetupFileReader {
public:
    SetupFileReader() = default;
    ~SetupFileReader();
    SetupFileReader(const SetupFileReader&) = delete;
    SetupFileReader& operator=(const SetupFileReader&) = delete;

    // Opens a regular file; a directory or a missing file is an Open error.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    uint64_t Size() const { return m_size; }
    uint64_t Position() const { return m_pos; }
    uint64_t Remaining() const { return m_pos <= m_size ? m_size - m_pos : 0; }

    // Exactly n bytes, or false with a Read error (out zero-filled).
    bool Read(uint8_t* out, size_t n)
    {
        // Bytes already in the buffer: no check beyond that one, so a walk
        // pays little per block header.
        if (!m_error && Buffered(n)) {
            std::memcpy(out, m_buffer.get() + (m_pos - m_bufferStart), n);
            m_pos += n;
            return true;
        }
        return ReadOutsideBuffer(out, n);
    }
    bool Read(std::vector<uint8_t>& out, size_t n);
    // The next n bytes (n at most kInPlaceMax) where the reader holds them,
    // valid until its next call; null with a Read error.
    static constexpr size_t kInPlaceMax = 256;
    const uint8_t* ReadInPlace(size_t n)
    {
        if (m_error || !Buffered(n))
            return FillInPlace(n);
        const uint8_t* bytes = m_buffer.get() + (m_pos - m_bufferStart);
        m_pos += n;
        return bytes;
    }
    bool ReadU8(uint8_t& v);
    bool ReadU16(uint16_t& v);
    // Moves forward n bytes; past the end is a Read error.
    bool Skip(uint64_t n);
    // Moves over the copies of the N bytes just read that follow them, as
    // far as the reader's buffer holds them; a longer run goes on after the
    // caller's next read of the same bytes.
    template <size_t N>
    void SkipRepeats()
    {
        // Most often the next bytes are no copy: one comparison of N bytes.
        if (m_error || !Buffered(N) || m_pos - m_bufferStart < N)
            return;
        const uint8_t* next = m_buffer.get() + (m_pos - m_bufferStart);
        for (size_t i = 0; i < N; ++i)
            if (next[i] != next[i - N])
                return;
        SkipRun(N);
    }
    // Moves to an absolute position within the file.
    bool SeekTo(uint64_t pos);

    // Records an error (the first one is kept) and answers false.
    bool Fail(SetupFileErrorKind kind, std::string detail);
    const SetupFileError& Error() const { return m_error; }
    bool Failed() const { return bool(m_error); }

private:
    // Reads up to this many bytes ahead; a read at least half as long goes
    // straight into the caller's memory.
    static constexpr size_t kBufferSize = 64 * 1024;
    bool Buffered(size_t n) const
    {
        return m_pos >= m_bufferStart && m_pos - m_bufferStart <= m_bufferLength &&
               n <= m_bufferLength - size_t(m_pos - m_bufferStart);
    }
    bool ReadOutsideBuffer(uint8_t* out, size_t n);
    const uint8_t* FillInPlace(size_t n);
    // SkipRepeats once the next n bytes are known to be a copy.
    void SkipRun(size_t n);
    // Fills the buffer from the current position with at least n bytes (n
    // within what is left); false with the cause in detail.
    bool Fill(size_t n, std::string& detail);

    int m_fd = -1;
    std::string m_path;
    uint64_t m_size = 0;
    uint64_t m_pos = 0;
    SetupFileError m_error;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint64_t m_bufferStart = 0;
    size_t m_bufferLength = 0;
};

// Tells a walk's progress where the walk is: at its first block, then at the
// first block that starts kStep bytes or more past the last report. A file of
// many small blocks thus pays no call per block, and the window still hears
// of every stretch of the file, however its blocks are cut.
class WalkProgress {
public:
    static constexpr uint64_t kStep = 64 * 1024;

    WalkProgress(SetupFileProgress* progress, const SetupFileReader& file) : m_progress(progress), m_file(file) {}
    void ShowPosition()
    {
        if (m_progress && m_file.Position() >= m_next) {
            m_next = m_file.Position() + kStep;
            m_progress->ShowProgress((long long)m_file.Position(), (long long)m_file.Size());
        }
    }

private:
    SetupFileProgress* m_progress;
    const SetupFileReader& m_file;
    uint64_t m_next = 0;
};

// ---- Writing ----
// A file opened for writing (created or truncated). Close flushes to disk and
// reports whether everything reached it.
class SetupFileWriter {
public:
    SetupFileWriter() = default;
    ~SetupFileWriter();
    SetupFileWriter(const SetupFileWriter&) = delete;
    SetupFileWriter& operator=(const SetupFileWriter&) = delete;

    bool Open(const std::string& path);
    // Takes every later write without storing it, for a pass that runs the
    // encoders once more only for what they do to the items (the change
    // marks of a file already written).
    void DiscardWrites();
    // Keeps a digest of every byte taken from here on (written or
    // discarded), so that an encoding can be compared with one done before
    // without keeping either. Open and DiscardWrites start it again.
    void KeepDigest();
    uint64_t Digest() const { return m_digest; }
    // Flushes (fsync) and closes; false with a Write error when anything failed.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    uint64_t Position() const { return m_pos; }

    bool Write(const uint8_t* data, size_t n);
    bool Write(std::span<const uint8_t> data) { return Write(data.data(), data.size()); }
    bool WriteU8(uint8_t v) { return Write(&v, 1); }
    bool WriteU16(uint16_t v);

    bool Fail(SetupFileErrorKind kind, std::string detail);
    const SetupFileError& Error() const { return m_error; }
    bool Failed() const { return bool(m_error); }

private:
    int m_fd = -1;
    bool m_discard = false;
    bool m_digesting = false;
    std::string m_path;
    uint64_t m_pos = 0;
    uint64_t m_digest = 0;
    SetupFileError m_error;
};

// ---- File header ----
struct SetupFileHeaderInfo {
    bool magicValid = false; // bytes 0 to 7 are one of the two magics
    bool katakana = false;   // byte 49 is "k"
    bool partial = false;    // byte 251 is "P"
    // The bytes before the first 0 or 0x1A, as stored (may hold anything).
    std::string text;
};

// The 256 bytes this program writes: text, Ctrl-Z, "ZUN" padding, trailer.
std::array<uint8_t, kSetupFileHeaderSize> BuildSetupFileHeader(bool partial);
SetupFileHeaderInfo ParseSetupFileHeader(std::span<const uint8_t, kSetupFileHeaderSize> header);
bool WriteSetupFileHeader(SetupFileWriter& file, bool partial);
// Reads the 256 bytes. False when they could not be read: a file shorter
// than the header fails as NotSetupFile, a failing read as a Read error. A
// wrong magic answers true with info.magicValid false.
bool ReadSetupFileHeader(SetupFileReader& file, SetupFileHeaderInfo& info);
// False, with a Read error, when the file is longer than kMaxSetupFileBytes.
bool CheckSetupFileLength(SetupFileReader& file);

// ---- Block framing ----
struct SetupBlockHeader {
    uint16_t signature = 0;
    uint16_t count = 0;      // item numbers the bitmap covers
    uint16_t recordSize = 0; // bytes per present record
};

// Bitmap bytes of a block covering count item numbers.
constexpr size_t BitmapBytes(uint32_t count) { return (size_t(count) + 7) / 8; }

bool WriteSetupBlockHeader(SetupFileWriter& file, uint16_t signature, uint16_t count, uint16_t recordSize);

enum class BlockHeaderResult { Block, End, Error };
// Next block header. Fewer than 10 bytes left in the file is the normal end
// (End; those bytes are left unread). Error only for a failed read.
BlockHeaderResult ReadSetupBlockHeader(SetupFileReader& file, SetupBlockHeader& header);
// After a walk has taken a block of no items (header, the block's last bytes
// read), passes over the identical block headers that follow it: each would
// do again what the first did. A file of zero bytes, which is a run of empty
// blocks of the first kind, is walked at the cost of comparing its bytes.
inline void SkipRepeatedEmptyBlocks(SetupFileReader& file, const SetupBlockHeader& header)
{
    if (header.count == 0)
        file.SkipRepeats<kSetupBlockHeaderSize>();
}

// Reads a block's bitmap of BitmapBytes(count) bytes into bits (resized to
// count bits; unused high bits of the last byte ignored). Present items times
// recordSize must fit in the rest of the file, else a Malformed error.
bool ReadBlockBitmap(SetupFileReader& file, uint16_t count, uint16_t recordSize, CBitArray& bits);
// Writes the bitmap of a block covering count item numbers (bits beyond the
// array are written as 0).
bool WriteBlockBitmap(SetupFileWriter& file, uint16_t count, const CBitArray& bits);

// Reads the bitmap and moves over the present records; presentOut gets the
// number of present items. For blocks this program does not know.
bool SkipSetupBlock(SetupFileReader& file, const SetupBlockHeader& header, int* presentOut = nullptr);
// Scan pass: ORs the bitmap into target (resized to count first when its size
// differs, which clears it) and moves over the present records.
bool ScanBlockBitmap(SetupFileReader& file, uint16_t count, uint16_t recordSize, CBitArray& target);

// ---- Single-record blocks (key labels, intercom configuration, ...) ----
// Their count must be 1 and their bitmap is one presence byte. The one test
// of that byte, used by the scan and by the readers alike: any non-zero byte
// means the record follows (this program writes 1).
constexpr bool IsSingleRecordPresent(uint8_t presenceByte) { return presenceByte != 0; }
// Checks the block's count (1; anything else is Malformed) and reads the
// presence byte. present tells whether recordSize bytes follow; they are left
// unread, but checked to be in the file.
bool ReadSingleRecordPresence(SetupFileReader& file, const SetupBlockHeader& header, bool& present);
// Presence byte 1 and the record.
bool WriteSingleRecord(SetupFileWriter& file, std::span<const uint8_t> record);

// ---- Texts from files ----
// Replacement of every control character in texts taken from a file.
constexpr char kControlCharReplacement = '?';
// Text of a file (8-bit characters) made safe to show: control characters
// (0x00-0x1F, 0x7F-0x9F) become kControlCharReplacement, other bytes from
// 0xA0 are taken as Latin-1; the result is UTF-8. With keepLineBreaks, CR LF,
// CR and LF become one "\n".
std::string DisplayTextFromFile(std::string_view text, bool keepLineBreaks = false);
