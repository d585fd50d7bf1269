#pragma once
// A document over the program-wide description, scripted prompts and a
// temporary folder for the setup-file tests, with helpers that save and read
// real files and list a file's blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "ScriptedPrompt.h"
#include "SetupFixture.h"
#include "TempDir.h"
#include "model/MEROeditDoc.h"
#include "setup/FileContents.h"
#include "setup/SetupFileIO.h"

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

class SetupFileFixture : public SetupFixture {
protected:
    SetupFileFixture()
    {
        CIntercom::Current() = CIntercom();
        CIntercom::Current().RecalcSlotLayout();
        doc.CreateDocumentData(1);
    }

    // A complete save: every item archived for the write, none after it.
    std::vector<uint8_t> SaveComplete(const std::string& path, int writeFlag = 0)
    {
        doc.SetFlagsOnAllItems(1, kStatusArchived);
        EXPECT_EQ(WriteSetupFileWithProgress(path, 0, doc, writeFlag), kSetupFileDone);
        doc.SetFlagsOnAllItems(0, kStatusArchived);
        return FileBytes(path);
    }
    // Open or merge through the scan, as the application's commands do.
    int Read(const std::string& path, int openFlag)
    {
        CFileContents contents(CIntercom::Current());
        const int scanned = ScanSetupFile(path, contents);
        if (scanned != kSetupFileDone)
            return scanned;
        return ReadSetupFileWithProgress(path, openFlag, doc, contents);
    }

    ScriptedPrompt prompt;
    TempDir dir;
    CMEROeditDoc doc;
};
