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
#include "FileBlockList.h"
#include "ScriptedPrompt.h"
#include "SetupFixture.h"
#include "TempDir.h"
#include "model/MEROeditDoc.h"
#include "setup/FileContents.h"
#include "setup/SetupFileIO.h"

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
