#pragma once
// Shared pieces of the fuzz harnesses: each harness defines the libFuzzer
// entry point and calls the program's own code as the program does; a
// finding is reported by stopping the process (FUZZ_CHECK), which both the
// replay runner and libFuzzer report as a failure.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "TempDir.h"

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// A private folder for the files a harness writes, for the whole run.
inline TempDir& Folder()
{
    static TempDir dir;
    return dir;
}

// Writes the bytes as a file of the folder and gives its path.
inline std::string WriteFile(const std::string& name, std::span<const uint8_t> bytes)
{
    const std::string path = Folder().File(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fuzz
