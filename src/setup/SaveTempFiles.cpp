/*
 * Makes, places and clears away the temporary files behind a save and its backup. SaveTempPrefix
 * supplies the name pattern to creation, backup links and the stale-file search, so a change to it
 * must suit all three. Processes coordinate through flock: SaveTempFile keeps its descriptor open
 * and locked, and RemoveStaleSaveTemps deletes a file only after taking that lock itself.
 */
#include "setup/SaveTempFiles.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ReadableFile.h"

namespace {

// mkstemp's six characters.
constexpr size_t kUniqueChars = 6;
// The longest file name the file systems take.
constexpr size_t kMaxNameBytes = 255;
// Tries at a free link name before giving up.
constexpr int kLinkNameTries = 64;

// Temporary files must share the target's folder, since rename cannot cross file systems. A bare
// file name has no parent path and gives ".".
std::string FolderOf(const std::string& target)
{
    const std::filesystem::path p(target);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

bool IsUniqueChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string RandomSuffix()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 engine{std::random_device{}()};
    // The array size counts the closing zero: 62 characters make 63, so subtracting 2 gives 61,
    // the last valid index.
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    std::string s;
    for (size_t i = 0; i < kUniqueChars; ++i)
        s += kChars[pick(engine)];
    return s;
}

bool CopyContents(int from, int to, std::string& cause)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            cause = std::strerror(errno);
            return false;
        }
        if (got == 0)
            return true;
        // A write may take fewer bytes than offered. If 65536 were read and 40000 written, the
        // next turn writes the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                cause = std::strerror(errno);
                return false;
            }
            done += put;
        }
    }
}

} // namespace

// Closing the descriptor also gives up the lock. After a successful RenameOver the old path is
// still stored, and m_placed is what keeps it from being unlinked.
SaveTempFile::~SaveTempFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_path.empty() && !m_placed)
        ::unlink(m_path.c_str());
}

bool SaveTempFile::Create(const std::string& target)
{
    std::string path = FolderOf(target) + "/" + SaveTempPrefix(target) + std::string(kUniqueChars, 'X');
    const int fd = ::mkstemp(path.data()); // mode 0600
    if (fd < 0)
        return false;
    // Held until the file is renamed or removed, so that another save's
    // clean-up leaves it alone.
    ::flock(fd, LOCK_EX);
    // The members are set only on success, so after a failed Create the destructor finds nothing
    // to close or remove. Use an object for one Create, as a second would overwrite the first
    // descriptor and path.
    m_fd = fd;
    m_path = path;
    return true;
}

bool SaveTempFile::RenameOver(const std::string& destination)
{
    if (m_path.empty() || std::rename(m_path.c_str(), destination.c_str()) != 0)
        return false;
    m_placed = true;
    return true;
}

std::string SaveTempPrefix(const std::string& target)
{
    // A long name is shortened so that the temporary name still fits the
    // file system's name limit.
    std::string name = std::filesystem::path(target).filename().string();
    // The limit is 255 - 6 - 2 = 247 bytes: with the two dots and the six unique characters the
    // longest name comes to exactly 255.
    name.resize(std::min(name.size(), kMaxNameBytes - kUniqueChars - 2));
    return "." + name + ".";
}

int RemoveStaleSaveTemps(const std::string& target)
{
    const std::string folder = FolderOf(target);
    const std::string prefix = SaveTempPrefix(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    // Names are gathered first and removed after the listing is closed, so the folder is not
    // altered while it is being read.
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // For a target "a.set" the prefix is ".a.set.", 7 characters, so only names of 13
        // characters that begin with it go on to the character check.
        if (name.size() != prefix.size() + kUniqueChars || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool unique = true;
        for (size_t i = prefix.size(); i < name.size(); ++i)
            unique = unique && IsUniqueChar(name[i]);
        if (unique)
            candidates.push_back(name);
    }
    ::closedir(dir);

    int removed = 0;
    // Opening and unlinking relative to one descriptor keeps both steps in the same folder, even
    // if its path is renamed meanwhile.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    for (const std::string& name : candidates) {
        // Never through a link, never a pipe or device under the name.
        const int fd = OpenReadableFileAt(dirFd, name.c_str(), O_NOFOLLOW);
        if (fd < 0)
            continue;
        // The lock is tried without waiting. A file held by a running save fails here at once and
        // is left in place.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dirFd, name.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::close(dirFd);
    return removed;
}

bool ReplaceBackup(const std::string& path, const std::string& backup, std::string& cause)
{
    const std::string linkPrefix = FolderOf(backup) + "/" + SaveTempPrefix(backup);
    for (int i = 0; i < kLinkNameTries; ++i) {
        const std::string name = linkPrefix + RandomSuffix();
        // link refuses a name that already exists, so a clash shows as EEXIST and the next turn
        // tries another suffix. A different error, or running out of tries, leads to the copy
        // below.
        if (::link(path.c_str(), name.c_str()) == 0) {
            if (std::rename(name.c_str(), backup.c_str()) == 0) {
                // When the backup already is this very file (a save killed
                // after its backup step), rename leaves both names in place.
                ::unlink(name.c_str());
                return true;
            }
            // The cause is taken before the unlink, which could change errno.
            cause = std::strerror(errno);
            ::unlink(name.c_str());
            return false;
        }
        if (errno != EEXIST)
            break;
    }

    // No hard links here: a complete copy under a temporary name instead.
    const int from = OpenReadableFile(path);
    if (from < 0) {
        cause = std::strerror(errno);
        return false;
    }
    struct stat st {};
    SaveTempFile copy;
    // The && stops at the first failure, so errno read below belongs to the call that failed.
    bool ok = ::fstat(from, &st) == 0 && copy.Create(backup);
    if (!ok)
        cause = std::strerror(errno);
    ok = ok && CopyContents(from, copy.Fd(), cause);
    // The copy starts with mode 0600, so the source's permission bits are put on it. The fsync
    // comes before the rename so that the backup name is not given to data still waiting to reach
    // the disk.
    if (ok && (::fchmod(copy.Fd(), st.st_mode & 07777) != 0 || ::fsync(copy.Fd()) != 0)) {
        cause = std::strerror(errno);
        ok = false;
    }
    ::close(from);
    if (ok && !copy.RenameOver(backup)) {
        cause = std::strerror(errno);
        ok = false;
    }
    // On failure the destructor of copy removes the unfinished file, and the old backup has not
    // been touched.
    return ok;
}
