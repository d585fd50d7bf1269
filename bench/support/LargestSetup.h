#pragma once
// The largest setup of the benchmarks: 1024 ports, 15 setup pages of 16 keys
// with 4 talk and 2 listen levels per keypanel, every capability present and
// every item written; with a temporary folder for its file.

#include <filesystem>
#include <string>

#include <malloc.h>
#include <stdlib.h>

#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"

// Bytes the heap holds (small blocks and mapped ones).
inline double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

struct LargestSetup {
    LargestSetup()
    {
        saved = CIntercom::Current();
        CIntercom& icom = CIntercom::Current();
        icom = CIntercom();
        for (int bit = 0; bit < kCapabilityCount; ++bit)
            icom.SetCapability(bit, true);
        icom.SetPortCount(kMaxPorts);
        icom.pagesPerPort = 15;
        icom.keysPerPage = 16;
        icom.talkLevels = 4;
        icom.listenLevels = 2;
        icom.RecalcSlotLayout();
        const double before = HeapBytes();
        doc.CreateDocumentData(1);
        documentBytes = HeapBytes() - before;
        doc.SetFlagsOnAllItems(1, kStatusArchived);
        std::string pattern = (std::filesystem::temp_directory_path() / "meroedit-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            folder = pattern;
        path = folder + "/largest.mro";
    }
    ~LargestSetup()
    {
        CIntercom::Current() = saved;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    LargestSetup(const LargestSetup&) = delete;
    LargestSetup& operator=(const LargestSetup&) = delete;

    CIntercom saved;
    CMEROeditDoc doc;
    double documentBytes = 0; // what the document's arrays and objects take
    std::string folder, path;
};
