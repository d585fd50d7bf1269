// Runs a fuzz harness over its checked-in corpus, one unit per file, so the
// sanitizer build replays every unit as a test: a unit that stops the
// process or takes more than a second of the processor fails. The time is
// the process's own processor time, not the clock's: other work on a loaded
// machine does not count against a unit.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <time.h>
#include <vector>

#include "FuzzSupport.h"

namespace {

constexpr auto kUnitLimit = std::chrono::seconds(1);

// The processor time the process has used, on all its threads.
std::chrono::nanoseconds ProcessTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> units;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& e : fs::directory_iterator(p))
                if (e.is_regular_file())
                    units.push_back(e.path());
        } else {
            units.push_back(p);
        }
    }
    std::sort(units.begin(), units.end());
    if (units.empty()) {
        std::fprintf(stderr, "no corpus units given\n");
        return 1;
    }
    int slow = 0;
    for (const fs::path& unit : units) {
        std::ifstream in(unit, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto start = ProcessTime();
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        const auto took = ProcessTime() - start;
        if (took > kUnitLimit) {
            ++slow;
            std::fprintf(stderr, "%s: %lld ms, more than the limit\n", unit.string().c_str(),
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        }
    }
    std::printf("%zu units replayed, %d too slow\n", units.size(), slow);
    return slow == 0 ? 0 : 1;
}
