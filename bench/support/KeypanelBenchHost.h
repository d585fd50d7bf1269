#pragma once
// What the keypanel view benchmarks give the view: a host with no link that
// is never busy, and a scratch settings file so no user's settings change.

#include <cstdlib>
#include <string>

#include "keypanel/gui/KeypanelView.h"

class BenchHost : public KeypanelViewHost {
public:
    CMEROComm* Link() override { return nullptr; }
    bool IsBusy() const override { return false; }
    void RecreateView() override {}
    void PostCommand(int) override {}
};

// The path of a scratch settings file of that name in the temporary folder.
inline std::string ScratchSettings(const char* fileName)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/" + fileName;
}
