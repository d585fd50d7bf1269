#include "setup/AuthFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/MEROeditDoc.h"
#include "platform/ByteIO.h"
#include "platform/TextFormat.h"
#include "icom/Intercom.h"
#include "setup/VersionInfo.h"

namespace {

constexpr std::string_view kNoFileName = "No filename specified.";
constexpr std::string_view kNotFound = "File '%1' not found.";
constexpr std::string_view kWrongType = "%1 is not the correct file type.";
constexpr std::string_view kCorrupted = "This file contains errors or is corrupted.";
constexpr std::string_view kCannotCreate = "Could not open/create file '%1' for writing.";
constexpr std::string_view kHeaderWrite = "Error writing file header.";
constexpr std::string_view kDataWrite = "Error writing file data.";

// Closes the descriptor when the reader is done with it.
class FileHandle {
public:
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

// Reads exactly n bytes; false on a short read or an error.
bool ReadAll(int fd, uint8_t* out, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t r = read(fd, out + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd, data + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += size_t(w);
    }
    return true;
}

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

std::array<uint8_t, kAuthFileHeaderSize> CAuthFile::BuildHeader()
{
    CVersionInfo version;
    version.Load();
    std::string text = "Authentication Configuration file\r\n";
    text += "Created with ";
    text += version.QueryString("ProductName");
    text += " ";
    text += version.QueryString("ProductVersion");
    text += "\r\n";
    text += "Build Date:  ";
    text += CVersionInfo::BuildDate();
    text += '\x1A';
    while (text.size() < kAuthFileHeaderTextSize)
        text += "ZUN";
    text.resize(kAuthFileHeaderTextSize);
    text += "-F-EOH";

    std::array<uint8_t, kAuthFileHeaderSize> header{};
    std::memcpy(header.data(), text.data(), kAuthFileHeaderSize);
    return header;
}

bool CAuthFile::LoadMarksChanged(int appMode) { return appMode == kAppModeOnline; }

bool CAuthFile::SaveClearsChanged(int appMode) { return appMode != kAppModeOnline; }

bool CAuthFile::Load(const std::string& path, CAuthTable& table, bool markChanged, std::string& error)
{
    if (path.empty()) {
        error = kNoFileName;
        return false;
    }
    FileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (file.get() < 0 || fstat(file.get(), &st) != 0) {
        error = FormatText(kNotFound, {path});
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = FormatText(kWrongType, {path});
        return false;
    }
    const uint64_t fileSize = uint64_t(st.st_size);

    std::array<uint8_t, kAuthFileHeaderSize> header{};
    if (fileSize < kAuthFileHeaderSize || !ReadAll(file.get(), header.data(), header.size()) ||
        std::memcmp(header.data(), "Auth", 4) != 0 || header[250] != '-' ||
        (header[251] != 'F' && header[251] != 'P') || std::memcmp(header.data() + 252, "-EOH", 4) != 0) {
        error = FormatText(kWrongType, {path});
        return false;
    }

    // Every size from the file is checked against what is left of it before
    // anything is read, so a damaged size can neither run off the end nor
    // ask for a huge buffer.
    uint64_t position = kAuthFileHeaderSize;
    for (;;) {
        if (position == fileSize) {
            error = kCorrupted;
            return false;
        }
        std::array<uint8_t, kAuthFileBlockHeadSize> head{};
        if (fileSize - position < head.size() || !ReadAll(file.get(), head.data(), head.size())) {
            error = kCorrupted;
            return false;
        }
        position += head.size();
        ByteReader in(head);
        const uint16_t type = in.u16le();
        const uint32_t size = in.u32le();
        if (size > fileSize - position) {
            error = kCorrupted;
            return false;
        }
        if (type == kAuthFileTableBlock) {
            // Only the table's bytes are read; the rest of a longer block is
            // of no use to the table.
            std::vector<uint8_t> data(size < kAuthFileMaxTableBytes ? size : kAuthFileMaxTableBytes);
            if (!ReadAll(file.get(), data.data(), data.size())) {
                error = kCorrupted;
                return false;
            }
            // A block shorter than the users its count announces is damaged;
            // Parse then changes nothing.
            if (table.Parse(data, markChanged) == 0) {
                error = kCorrupted;
                return false;
            }
            return true;
        }
        if (lseek(file.get(), off_t(size), SEEK_CUR) < 0) {
            error = kCorrupted;
            return false;
        }
        position += size;
    }
}

bool CAuthFile::Save(const std::string& path, CAuthTable& table, bool clearChanged, std::string& error)
{
    if (path.empty()) {
        error = kNoFileName;
        return false;
    }
    std::vector<uint8_t> data(kAuthFileBuildBufferSize);
    const size_t length = table.Build(data, false);
    data.resize(length);

    // The new file is written beside the old one and renamed over it, so
    // that a failed save never leaves a cut-off file behind.
    std::string temp = FolderOf(path) + "/." + NameOf(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = FormatText(kCannotCreate, {path});
        return false;
    }
    FileHandle file(fd);
    fchmod(fd, kAuthFileMode);

    const auto header = BuildHeader();
    if (!WriteAll(fd, header.data(), header.size())) {
        error = kHeaderWrite;
        unlink(temp.c_str());
        return false;
    }
    std::array<uint8_t, kAuthFileBlockHeadSize> head{};
    ByteWriter w(head.data(), head.size());
    w.u16le(kAuthFileTableBlock);
    w.u32le(uint32_t(data.size()));
    if (!WriteAll(fd, head.data(), head.size()) || !WriteAll(fd, data.data(), data.size()) || fsync(fd) != 0) {
        error = kDataWrite;
        unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = FormatText(kCannotCreate, {path});
        unlink(temp.c_str());
        return false;
    }
    if (clearChanged) {
        std::vector<uint8_t> scratch(kAuthFileBuildBufferSize);
        table.Build(scratch, true);
    }
    return true;
}

uint16_t AuthSessionBoxes::FlagOf(Box b)
{
    switch (b) {
    case Enable:
        return CAuthTable::kAuthenticationEnabled;
    case J9:
        return CAuthTable::kLoginOnJ9;
    case J10:
        return CAuthTable::kLoginOnJ10;
    case Ethernet:
        return CAuthTable::kLoginOnEthernet;
    case Usb:
        return CAuthTable::kLoginOnUSB;
    case kBoxCount:
        break;
    }
    return 0;
}

AuthSessionBoxes AuthSessionBoxes::FromTable(const CAuthTable& table, const CIntercom& intercom)
{
    AuthSessionBoxes boxes;
    auto bit = [&](Box b) { return (table.flags & FlagOf(b)) != 0; };
    boxes.box[Enable].checked = bit(Enable);
    if (intercom.HasCapability(kCapabilityEthernetLogin)) {
        boxes.box[Ethernet].checked = bit(Ethernet);
    } else {
        boxes.box[Ethernet].checked = false;
        boxes.box[Ethernet].shown = false;
    }
    if (intercom.HasCapability(kCapabilityDalvexFamily)) {
        boxes.box[J9].checked = false;
        boxes.box[J10].checked = false;
        boxes.box[Usb].checked = bit(Usb);
        boxes.box[J9].shown = false;
        boxes.box[J10].shown = false;
        boxes.movedToSerialPlaces = true;
    } else {
        boxes.box[J9].checked = bit(J9);
        boxes.box[J10].checked = bit(J10);
        boxes.box[Usb].checked = false;
        boxes.box[Usb].shown = false;
    }
    for (int b = 0; b < kBoxCount; ++b)
        boxes.box[size_t(b)].modified = (table.changedFlagsMask & FlagOf(Box(b))) != 0;
    return boxes;
}

void SetSessionFlag(CAuthTable& table, AuthSessionBoxes::Box box, bool on)
{
    const uint16_t bit = AuthSessionBoxes::FlagOf(box);
    if (on)
        table.flags = uint16_t(table.flags | bit);
    else
        table.flags = uint16_t(table.flags & ~bit);
    table.changedFlagsMask = uint16_t(table.changedFlagsMask | bit);
    table.changed = true;
}
