#pragma once
// Files of the checked-in fuzz corpus (tests/fuzz/corpus), which tests may
// open as real input.

#include <string>

// The full path of a corpus file given as "<harness>/<name>"
// ("SetupFile/small.mro").
std::string CorpusFile(const std::string& relative);
