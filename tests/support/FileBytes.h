#pragma once
// A file's bytes or text as they lie on disk (none for a missing file), and
// a file written whole from bytes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    const std::string text = FileText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline void PutBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
