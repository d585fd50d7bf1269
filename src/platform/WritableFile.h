#pragma once
// Opening a file the program writes under a name in a folder the operator
// chose (the log folder), so that nothing placed under the name can stall
// the program or take its bytes: a named pipe would wait in open() for a
// reader, a device may wait for its line, and a link at the name would send
// the bytes wherever it points. Only a regular file is opened, a missing
// one is created, and a link at the name itself is refused.

#include <string>

#include <sys/types.h>

// How the opened file is written: lines added at its end, or emptied first.
enum class WriteOpening { Append, Truncate };

// Opens the regular file at path for writing (close-on-exec, never a
// controlling terminal, writes blocking as usual), creating it with mode
// (less the umask) when it is missing. Nothing else is even opened when its
// kind is known beforehand, and what the name holds once open is checked
// again. Answers the descriptor, or -1 with errno set: the open's own error
// (ELOOP for a link at the name), EISDIR for a folder, ENXIO for a pipe,
// device or socket.
int OpenWritableFile(const std::string& path, WriteOpening how, mode_t mode);
