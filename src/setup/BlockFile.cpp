/*
 * Reads and writes files made of a fixed 256-byte header followed by blocks, each with a 16-bit
 * type and a 32-bit size in front. The reader checks the header, then walks from block to block
 * until it meets the wanted type, tracking its offset against the file size. The writer puts out
 * the header and a single block through a temporary file. Both return false with a message in
 * error when they fail.
 */
#include "setup/BlockFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/ByteIO.h"
#include "platform/ReadableFile.h"
#include "platform/TextFormat.h"
#include "setup/VersionInfo.h"

namespace {

// Closes the descriptor when the reader is done with it.
class FileHandle {
public:
    // Takes ownership of the descriptor; a negative one, from a failed open, is kept but never
    // closed. Copying is deleted because two owners would close it twice.
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A bare name gives "." and a file in the root gives "/", so the result can always be followed by
// a slash and a name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::array<uint8_t, kBlockFileHeaderSize> BuildBlockFileHeader(std::string_view title)
{
    CVersionInfo version;
    version.Load();
    std::string text(title);
    text += "\r\n";
    text += "Created with ";
    text += version.QueryString("ProductName");
    text += " ";
    text += version.QueryString("ProductVersion");
    text += "\r\n";
    text += "Build Date:  ";
    text += CVersionInfo::BuildDate();
    text += '\x1A';
    // The padding overshoots and is then cut: 120 characters grow by 44 repeats to 252 and are
    // trimmed to 250. The trim also shortens a text that was too long already, so the end marker
    // always starts at offset 250.
    while (text.size() < kBlockFileHeaderTextSize)
        text += "ZUN";
    text.resize(kBlockFileHeaderTextSize);
    text += "-F-EOH";

    std::array<uint8_t, kBlockFileHeaderSize> header{};
    std::memcpy(header.data(), text.data(), kBlockFileHeaderSize);
    return header;
}

bool ReadBlockFile(const std::string& path, std::string_view magic, uint16_t kind, size_t maxBytes,
                   std::vector<uint8_t>& data, std::string& error)
{
    if (path.empty()) {
        error = kBlockFileNoFileName;
        return false;
    }
    struct stat st {};
    FileHandle file(OpenReadableFile(path, &st));
    if (file.get() < 0) {
        // errno still holds the reason for the failed open here; a call placed in between could
        // overwrite it and pick the wrong message.
        const bool notAFile = errno == kReadableFileFolderError || errno == kReadableFileKindError;
        error = FormatText(notAFile ? kBlockFileWrongType : kBlockFileNotFound, {path});
        return false;
    }
    const uint64_t fileSize = uint64_t(st.st_size);

    std::array<uint8_t, kBlockFileHeaderSize> header{};
    // The size test comes first, so a short file is refused as the wrong type before any read.
    // Either F or P is accepted in the end marker, though the header built above carries F.
    if (fileSize < kBlockFileHeaderSize || !ReadAllFromFd(file.get(), header.data(), header.size()) ||
        std::memcmp(header.data(), magic.data(), magic.size()) != 0 || header[250] != '-' ||
        (header[251] != 'F' && header[251] != 'P') || std::memcmp(header.data() + 252, "-EOH", 4) != 0) {
        error = FormatText(kBlockFileWrongType, {path});
        return false;
    }

    // Every length from the file is checked against what is left of it
    // before anything is read, so a damaged length can neither run off the
    // end nor ask for a huge buffer.
    uint64_t position = kBlockFileHeaderSize;
    // position never passes fileSize, which keeps the unsigned subtractions below from wrapping
    // round. Reaching the end without a block of the wanted type also ends here, reported as
    // corrupted.
    for (;;) {
        std::array<uint8_t, kBlockFileBlockHeadSize> head{};
        if (fileSize - position < head.size() || !ReadAllFromFd(file.get(), head.data(), head.size())) {
            error = kBlockFileCorrupted;
            return false;
        }
        position += head.size();
        ByteReader in(head);
        const uint16_t blockKind = in.u16le();
        const uint32_t length = in.u32le();
        // In a 300-byte file the first block head ends at 262, so a length of 38 is accepted and
        // 39 is refused.
        if (length > fileSize - position) {
            error = kBlockFileCorrupted;
            return false;
        }
        if (blockKind == kind) {
            // The buffer is the smaller of the block's length and maxBytes. It is filled before
            // data is touched, so the caller's bytes survive a failed read.
            std::vector<uint8_t> block(length < maxBytes ? length : maxBytes);
            if (!ReadAllFromFd(file.get(), block.data(), block.size())) {
                error = kBlockFileCorrupted;
                return false;
            }
            data = std::move(block);
            return true;
        }
        // Seeking past the end would succeed on a regular file, so the length check above is what
        // stops a bad skip.
        if (lseek(file.get(), off_t(length), SEEK_CUR) < 0) {
            error = kBlockFileCorrupted;
            return false;
        }
        position += length;
    }
}

bool WriteBlockFile(const std::string& path, std::string_view title, uint16_t kind, std::span<const uint8_t> data,
                    unsigned mode, std::string& error)
{
    if (path.empty()) {
        error = kBlockFileNoFileName;
        return false;
    }
    // The new file is written beside the old one and renamed over it, so
    // that a failed save never leaves a cut-off file behind.
    bool headerWritten = false;
    // For "/a/b.qxa" the temporary name is "/a/.b.qxa.XXXXXX". It stays in the target's folder
    // because a rename cannot cross file systems.
    const AtomicWriteResult written =
        ReplaceFileAtomically(path, FolderOf(path) + "/." + NameOf(path) + ".XXXXXX", mode, [&](int fd) {
            const auto header = BuildBlockFileHeader(title);
            if (!WriteAllToFd(fd, header.data(), header.size()))
                return false;
            // Set only after the whole header is out, so a later write failure is reported as a
            // data error instead of a header error.
            headerWritten = true;
            std::array<uint8_t, kBlockFileBlockHeadSize> head{};
            ByteWriter w(head.data(), head.size());
            w.u16le(kind);
            w.u32le(uint32_t(data.size()));
            return WriteAllToFd(fd, head.data(), head.size()) && WriteAllToFd(fd, data.data(), data.size());
        });
    switch (written.failedAt) {
    case AtomicWriteStep::Done:
        return true;
    case AtomicWriteStep::Write:
        error = headerWritten ? kBlockFileDataWrite : kBlockFileHeaderWrite;
        return false;
    case AtomicWriteStep::Create:
    case AtomicWriteStep::Replace:
        error = FormatText(kBlockFileCannotCreate, {path});
        return false;
    }
    return false;
}
