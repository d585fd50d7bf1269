#include "platform/ReadableFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// errno for a name that is not a regular file; 0 when it is one.
int RefusalOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return 0;
    return S_ISDIR(st.st_mode) ? kReadableFileFolderError : kReadableFileKindError;
}

} // namespace

int OpenReadableFileAt(int folder, const char* name, int extraFlags, struct stat* info)
{
    // A device is not opened at all when the name already shows what it is:
    // opening a serial port raises its lines, a tape rewinds when closed.
    struct stat st {};
    const int statFlags = (extraFlags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0;
    if (::fstatat(folder, name, &st, statFlags) == 0 && !S_ISLNK(st.st_mode)) {
        if (const int refusal = RefusalOf(st)) {
            errno = refusal;
            return -1;
        }
    }
    // The name may change between the look and the open: the open itself
    // never waits, and what it opened is looked at again.
    const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags);
    if (fd < 0)
        return -1;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else
        error = RefusalOf(st);
    // Reads of the regular file block as reads of a file do.
    if (error == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            error = errno;
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    if (info)
        *info = st;
    return fd;
}

int OpenReadableFile(const std::string& path, struct stat* info)
{
    return OpenReadableFileAt(AT_FDCWD, path.c_str(), 0, info);
}

bool ReadAllFromFd(int fd, void* out, size_t size)
{
    auto* bytes = static_cast<unsigned char*>(out);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

std::FILE* OpenReadableFileStream(const std::string& path)
{
    const int fd = OpenReadableFile(path);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}
