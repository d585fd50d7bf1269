#pragma once
// Replacing a file in one step: the new contents go into a temporary file
// beside the target, which is synced and renamed over it, so a failed or
// interrupted save leaves the old file or the new one, never a cut-off one.

#include <cstddef>
#include <functional>
#include <string>

// The step at which a replacement failed.
enum class AtomicWriteStep { Done, Create, Write, Replace };

struct AtomicWriteResult {
    AtomicWriteStep failedAt = AtomicWriteStep::Done;
    int error = 0; // errno of the failed step
    explicit operator bool() const { return failedAt == AtomicWriteStep::Done; }
};

// Creates the temporary file from tempPattern (a path in the target's folder
// ending in "XXXXXX") with the given mode, lets write fill it (false, with
// errno set, on a failure), syncs it and renames it over path. On any failure
// the temporary file is removed and path is left as it was.
AtomicWriteResult ReplaceFileAtomically(const std::string& path, std::string tempPattern, unsigned mode,
                                        const std::function<bool(int fd)>& write);

// Writes every byte, going on after interrupted and partial writes.
bool WriteAllToFd(int fd, const void* data, size_t size);
