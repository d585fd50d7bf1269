#pragma once
// Writing restrictions files for the tests, with the CRC line the rights
// tool would add.

#include <cstdio>
#include <fstream>
#include <string>

#include "prefs/RestrictionsFile.h"

// The CRC line for text whose lines end with a line feed.
inline std::string CrcLineFor(const std::string& text)
{
    RestrictionsCrc crc;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        crc.FeedLine(std::string_view(text).substr(start, end - start));
        start = end;
    }
    char line[32];
    std::snprintf(line, sizeof line, "[CRC %04X]\n", crc.Value());
    return line;
}

inline std::string WithCrc(const std::string& text) { return text + CrcLineFor(text); }

inline void WriteTextFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
