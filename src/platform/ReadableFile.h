#pragma once
// Opening a file the program only reads, so that nothing placed under its
// name can stall the program: a named pipe would wait in open() for a
// writer, a device may wait for its line, a folder or a socket cannot be
// read as a file at all. Only a regular file is opened.

#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>

// The errno a refused name gives: a folder EISDIR, a pipe, device or
// socket ENXIO (what open() itself answers for a socket).
inline constexpr int kReadableFileFolderError = EISDIR;
inline constexpr int kReadableFileKindError = ENXIO;

// Shared with the opening of files to write (WritableFile.h):
// The errno that refuses what st describes (one of the two above), or 0
// for a regular file.
int NotARegularFileError(const struct stat& st);
// True, with errno set, when the name inside folder (AT_FDCWD: a path)
// already holds something that is not a regular file; a link, a missing
// name or one that cannot be looked at is left to the open.
bool RefuseKnownNonRegular(int folder, const char* name, bool noFollow);
// Keeps fd (opened with O_NONBLOCK) when it is a regular file, its reads
// and writes then blocking as usual; otherwise closes it. Answers fd, or -1
// with errno set (also for an fd of -1, keeping the open's errno).
int KeepOnlyRegularFile(int fd, struct stat* info = nullptr);

// Opens the regular file at path for reading (close-on-exec, never a
// controlling terminal, reads blocking as usual). Nothing else is even
// opened when its kind is known beforehand, and what the name holds once
// open is checked again. Answers the descriptor, or -1 with errno set: the
// open's own error, or one of the two above. info, when given, receives the
// file's status.
int OpenReadableFile(const std::string& path, struct stat* info = nullptr);

// The same for a name inside an open folder; extraFlags adds open flags
// such as O_NOFOLLOW (then a link under the name is refused too).
int OpenReadableFileAt(int folder, const char* name, int extraFlags = 0, struct stat* info = nullptr);

// The same as a stdio stream for binary reading; nullptr with errno set.
std::FILE* OpenReadableFileStream(const std::string& path);

// Reads exactly size bytes, going on after interrupted and partial reads;
// false at the end of the file or on an error.
bool ReadAllFromFd(int fd, void* out, size_t size);
