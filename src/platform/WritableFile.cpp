#include "platform/WritableFile.h"

#include <fcntl.h>

#include "platform/ReadableFile.h"

int OpenWritableFile(const std::string& path, WriteOpening how, mode_t mode)
{
    if (RefuseKnownNonRegular(AT_FDCWD, path.c_str(), true))
        return -1;
    // The name may change between the look and the open: the open never
    // waits (a pipe without a reader fails at once), never follows a link at
    // the name, and what it opened is looked at again. Truncation touches
    // only a regular file.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC |
                      (how == WriteOpening::Append ? O_APPEND : O_TRUNC);
    return KeepOnlyRegularFile(::open(path.c_str(), flags, mode));
}
