#pragma once
// The program's intercom log writer over a folder that cannot be written
// (a plain file stands where the folder should be) until the test unblocks
// it; installed as the reply handling's writer with the log preference on.

#include <fstream>
#include <string>

#include "../support/TempDir.h"
#include "comm/IntercomLog.h"
#include "comm/ReplyFamilies.h"

struct BlockedIntercomLog {
    BlockedIntercomLog()
    {
        std::ofstream(blocked) << "a file where the log folder should be";
        SetIntercomLogWriter(&log);
        SetIntercomLogPreference([] { return true; });
    }
    ~BlockedIntercomLog()
    {
        SetIntercomLogWriter(nullptr);
        SetIntercomLogPreference(nullptr);
    }
    void Unblock() { log.SetFolder(dir.Path()); }
    std::string DayFile(const std::string& name) const { return dir.File(name); }

    TempDir dir;
    std::string blocked = dir.File("blocked");
    CIntercomLog log{blocked};
};
