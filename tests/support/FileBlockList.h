#pragma once
// The blocks of a setup file as they lie in its bytes, for tests that cut,
// patch or fill a disk at a block's place.

#include <cstddef>
#include <cstdint>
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
