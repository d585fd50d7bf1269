// Names of setup files the intercom asks for in SERVER mode: checked, then
// opened in a sandbox folder that holds a file, a folder, links out of it
// and a FIFO. Oracles: the check gives one answer for one name (its result
// passes unchanged), and only a regular file inside the folder ever opens.

#include "FuzzSupport.h"

#include <climits>
#include <filesystem>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/ServerFileName.h"

namespace {

namespace fs = std::filesystem;

struct Sandbox {
    Sandbox()
    {
        const fs::path root = fuzz::Folder().Path();
        outside = (root / "outside.mro").string();
        folder = (root / "setups").string();
        fs::create_directories(folder + "/sub");
        for (const char* name : {"a.mro", "sub/b.mro"})
            fuzz::WriteFile("setups/" + std::string(name), std::vector<uint8_t>{1, 2, 3});
        fuzz::WriteFile("outside.mro", std::vector<uint8_t>{9});
        fs::create_symlink(outside, folder + "/link.mro");
        fs::create_directory_symlink(root, folder + "/up");
        mkfifo((folder + "/pipe.mro").c_str(), 0600);
        char real[PATH_MAX];
        FUZZ_CHECK(realpath(folder.c_str(), real));
        realFolder = std::string(real) + "/";
    }
    std::string folder, realFolder, outside;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Sandbox sandbox;
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> checked = CheckServerFileName(name);
    if (!checked)
        return 0;
    FUZZ_CHECK(CheckServerFileName(*checked) == checked);
    ServerFileHandle handle;
    if (!handle.Open(sandbox.folder, *checked))
        return 0;
    struct stat st {};
    FUZZ_CHECK(fstat(handle.Fd(), &st) == 0 && S_ISREG(st.st_mode));
    char real[PATH_MAX];
    const std::string fdPath = "/proc/self/fd/" + std::to_string(handle.Fd());
    const ssize_t n = readlink(fdPath.c_str(), real, sizeof real - 1);
    FUZZ_CHECK(n > 0);
    FUZZ_CHECK(std::string(real, size_t(n)).rfind(sandbox.realFolder, 0) == 0);
    return 0;
}
