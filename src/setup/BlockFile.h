#pragma once
// The block files this program saves beside its setup files (authentication
// tables, SNMP settings): a 256-byte header (250 bytes of text ending in
// "-F-EOH"), then blocks of a 16-bit little-endian kind and a 32-bit
// little-endian length. A reader takes the first block of the kind it wants
// and skips every other block by its length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kBlockFileHeaderSize = 256;
// Text part of the header; the six bytes after it are "-F-EOH".
constexpr size_t kBlockFileHeaderTextSize = 250;
// Kind and length of a block.
constexpr size_t kBlockFileBlockHeadSize = 6;

// The reader's and writer's error texts.
constexpr std::string_view kBlockFileNoFileName = "No filename specified.";
constexpr std::string_view kBlockFileNotFound = "File '%1' not found.";
constexpr std::string_view kBlockFileWrongType = "%1 is not the correct file type.";
constexpr std::string_view kBlockFileCorrupted = "This file contains errors or is corrupted.";
constexpr std::string_view kBlockFileCannotCreate = "Could not open/create file '%1' for writing.";
constexpr std::string_view kBlockFileHeaderWrite = "Error writing file header.";
constexpr std::string_view kBlockFileDataWrite = "Error writing file data.";

// The header this program writes: title and "\r\n", "Created with ", product
// name and version, "\r\n", "Build Date:  ", build date, Ctrl-Z, "ZUN"
// padding, then "-F-EOH".
std::array<uint8_t, kBlockFileHeaderSize> BuildBlockFileHeader(std::string_view title);

// Reads the first block of kind from the file at path: at most maxBytes of
// it go to data (the rest of a longer block is skipped). The header must
// start with magic and hold "-F-EOH" or "-P-EOH". False with the error text
// on any fault.
bool ReadBlockFile(const std::string& path, std::string_view magic, uint16_t kind, size_t maxBytes,
                   std::vector<uint8_t>& data, std::string& error);

// Writes the header and one block atomically (a temporary file in the same
// folder, synced and renamed over the target) with the given mode. False
// with the error text, and the old file untouched, on any fault.
bool WriteBlockFile(const std::string& path, std::string_view title, uint16_t kind, std::span<const uint8_t> data,
                    unsigned mode, std::string& error);
