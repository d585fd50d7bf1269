// Setup files as Open reads them: the scan, then the read pass into the
// document. Oracle: whatever Open accepts, Save writes, and the saved file
// opens again and saves to the same bytes.

#include "FuzzSupport.h"

#include "ScriptedPrompt.h"
#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"
#include "setup/FileContents.h"
#include "setup/SetupFileIO.h"

namespace {

int Open(const std::string& path, CMEROeditDoc& doc)
{
    CFileContents contents(CIntercom::Current());
    const int scanned = ScanSetupFile(path, contents);
    if (scanned != kSetupFileDone)
        return scanned;
    return ReadSetupFileWithProgress(path, 1, doc, contents);
}

std::string Save(const std::string& path, CMEROeditDoc& doc)
{
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    FUZZ_CHECK(WriteSetupFileWithProgress(path, 0, doc, 0) == kSetupFileDone);
    doc.SetFlagsOnAllItems(0, kStatusArchived);
    return fuzz::ReadFile(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptedPrompt prompt;
    CIntercom::Current() = CIntercom();
    CIntercom::Current().RecalcSlotLayout();
    CMEROeditDoc doc;
    doc.CreateDocumentData(1);
    const std::string path = fuzz::WriteFile("unit.mro", {data, size});
    if (Open(path, doc) != kSetupFileDone)
        return 0;
    const std::string saved = Save(fuzz::Folder().File("saved.mro"), doc);
    FUZZ_CHECK(Open(fuzz::Folder().File("saved.mro"), doc) == kSetupFileDone);
    FUZZ_CHECK(Save(fuzz::Folder().File("again.mro"), doc) == saved);
    return 0;
}
