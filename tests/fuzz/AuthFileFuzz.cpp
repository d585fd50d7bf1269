// Authentication files (".qxa") as the dialog loads them; oracle: a loaded
// table saves, loads again and saves to the same bytes.

#include "FuzzSupport.h"

#include "prefs/AuthTable.h"
#include "setup/AuthFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteFile("unit.qxa", {data, size});
    CAuthTable table;
    std::string error;
    if (!CAuthFile::Load(path, table, false, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::string saved = fuzz::Folder().File("saved.qxa");
    FUZZ_CHECK(CAuthFile::Save(saved, table, true, error));
    CAuthTable back;
    FUZZ_CHECK(CAuthFile::Load(saved, back, false, error));
    const std::string again = fuzz::Folder().File("again.qxa");
    FUZZ_CHECK(CAuthFile::Save(again, back, true, error));
    FUZZ_CHECK(fuzz::ReadFile(saved) == fuzz::ReadFile(again));
    return 0;
}
