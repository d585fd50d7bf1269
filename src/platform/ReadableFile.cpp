#include "platform/ReadableFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

int NotARegularFileError(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return 0;
    return S_ISDIR(st.st_mode) ? kReadableFileFolderError : kReadableFileKindError;
}

bool RefuseKnownNonRegular(int folder, const char* name, bool noFollow)
{
    // A device is not opened at all when the name already shows what it is:
    // opening a serial port raises its lines, a tape rewinds when closed.
    struct stat st {};
    if (::fstatat(folder, name, &st, noFollow ? AT_SYMLINK_NOFOLLOW : 0) != 0 || S_ISLNK(st.st_mode))
        return false;
    const int refusal = NotARegularFileError(st);
    if (refusal != 0)
        errno = refusal;
    return refusal != 0;
}

int KeepOnlyRegularFile(int fd, struct stat* info)
{
    if (fd < 0)
        return -1;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else
        error = NotARegularFileError(st);
    // Reads and writes of the regular file block as those of a file do.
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

int OpenReadableFileAt(int folder, const char* name, int extraFlags, struct stat* info)
{
    if (RefuseKnownNonRegular(folder, name, (extraFlags & O_NOFOLLOW) != 0))
        return -1;
    // The name may change between the look and the open: the open itself
    // never waits, and what it opened is looked at again.
    return KeepOnlyRegularFile(
        ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags), info);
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
