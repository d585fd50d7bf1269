/*
 * Makes and opens folders with mode 0700 through the POSIX calls. MakePrivateFolders builds a
 * whole path from the top down and accepts folders already there, while OpenPrivateFolder makes
 * one level and then judges the folder it opened by its descriptor.
 */
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool MakePrivateFolders(const std::string& dir)
{
    if (dir.empty())
        return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    // The parent comes first, by recursion: for "/a/b" with neither there, "/a" is made, then
    // "/a/b". A cut at 0 ends it, the parent then being the root.
    const size_t cut = dir.rfind('/');
    if (cut != std::string::npos && cut > 0 && !MakePrivateFolders(dir.substr(0, cut)))
        return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

int OpenPrivateFolder(const std::string& dir, std::string& cause)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        cause = std::strerror(errno);
        return -1;
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the lstat below, which tells a link from other failures, may
        // overwrite errno.
        const int error = errno;
        struct stat st {};
        if (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            cause = "a link is at its name";
        else if (error == ENOTDIR)
            cause = "it is not a folder";
        else
            cause = std::strerror(error);
        return -1;
    }
    // What is checked is the folder opened, not whatever the name holds later.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        cause = std::strerror(errno);
    else if (st.st_uid != ::geteuid())
        cause = "it belongs to another user";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        cause = "other users may write to it";
    else
        return fd;
    ::close(fd);
    return -1;
}
