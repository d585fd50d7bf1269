/*
 * Writes the new contents under a temporary name and renames that over the target, reporting the
 * step that failed with its errno.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

bool WriteAllToFd(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A zero return sets no errno, so EIO is filled in to keep the caller from reading a
            // stale code.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

AtomicWriteResult ReplaceFileAtomically(const std::string& path, std::string tempPattern, unsigned mode,
                                        const std::function<bool(int fd)>& write)
{
    const int fd = ::mkstemp(tempPattern.data());
    if (fd < 0)
        return {AtomicWriteStep::Create, errno};
    // The error is passed in by value before unlink runs, so the cleanup cannot overwrite the code
    // being reported.
    const auto fail = [&](AtomicWriteStep step, int error) {
        ::unlink(tempPattern.c_str());
        return AtomicWriteResult{step, error ? error : EIO};
    };
    if (::fchmod(fd, mode_t(mode)) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(AtomicWriteStep::Create, error);
    }
    // Cleared so that a callback returning false without setting errno is reported by fail as EIO,
    // not as an earlier error.
    errno = 0;
    if (!write(fd) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(AtomicWriteStep::Write, error);
    }
    if (::close(fd) != 0)
        return fail(AtomicWriteStep::Write, errno);
    if (std::rename(tempPattern.c_str(), path.c_str()) != 0)
        return fail(AtomicWriteStep::Replace, errno);
    return {};
}
