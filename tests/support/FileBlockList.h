#pragma once
// The blocks of a setup file as they lie in its bytes, for tests that cut,
// patch or fill a disk at a block's place, and a long run of blocks that
// adds nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "setup/SetupFileFormat.h"

struct FileBlock {
    uint16_t signature, count, recordSize;
    size_t offset;        // of the block header
    size_t size;          // header, bitmap and records
    int present;
    bool bitmapAllZero;
};

// The blocks of a well-formed file, in file order.
inline std::vector<FileBlock> ListBlocks(const std::vector<uint8_t>& f)
{
    std::vector<FileBlock> blocks;
    size_t pos = kSetupFileHeaderSize;
    while (pos + kSetupBlockHeaderSize <= f.size()) {
        FileBlock b{};
        b.offset = pos;
        b.signature = uint16_t(f[pos + 4] << 8 | f[pos + 5]);
        b.count = uint16_t(f[pos + 6] << 8 | f[pos + 7]);
        b.recordSize = uint16_t(f[pos + 8] << 8 | f[pos + 9]);
        size_t p = pos + kSetupBlockHeaderSize;
        b.bitmapAllZero = true;
        for (int i = 0; i < b.count; ++i) {
            if (f.at(p + size_t(i) / 8) & (1u << (i % 8))) {
                ++b.present;
                b.bitmapAllZero = false;
            }
        }
        p += BitmapBytes(b.count) + size_t(b.present) * b.recordSize;
        b.size = p - pos;
        blocks.push_back(b);
        pos = p;
    }
    return blocks;
}

// The first block of a signature, or null.
inline const FileBlock* FindBlock(const std::vector<FileBlock>& blocks, uint16_t signature)
{
    for (const FileBlock& b : blocks)
        if (b.signature == signature)
            return &b;
    return nullptr;
}

// Appends about bytes of empty blocks of two signatures the program does not
// know, one after the other: each is walked (no run of identical blocks to
// pass over) and adds nothing, so a walk over the file is long and its
// result that of the blocks before.
inline void AppendDifferingEmptyBlocks(const std::string& path, size_t bytes)
{
    std::vector<char> blocks(bytes / kSetupBlockHeaderSize * kSetupBlockHeaderSize, 0);
    for (size_t at = 0; at < blocks.size(); at += kSetupBlockHeaderSize) {
        std::fill_n(&blocks[at], 4, 'X');
        blocks[at + 4] = char(0xFF);
        blocks[at + 5] = char(at / kSetupBlockHeaderSize % 2 ? 0xF0 : 0xF1);
    }
    std::ofstream(path, std::ios::binary | std::ios::app).write(blocks.data(), std::streamsize(blocks.size()));
}
