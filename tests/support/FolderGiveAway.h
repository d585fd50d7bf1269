#pragma once
// Rows of a table that give a folder to another user need the right to
// change owners, which an ordinary user has not. Such a runner leaves those
// rows out, runs every other row, and the test then says which rows it left
// out and why, as a skip, so that nothing passes unseen.

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "TempDir.h"

// The owner of folders given away: no user a test runs as.
constexpr uid_t kAnotherUser = 4242;

class FolderGiveAway {
public:
    FolderGiveAway()
    {
        TempDir probe;
        m_allowed = !probe.Path().empty() && ::chown(probe.Path().c_str(), kAnotherUser, kAnotherUser) == 0;
    }

    // Whether the row may give a folder away; when not, the row is noted.
    bool Allowed(const std::string& row)
    {
        if (!m_allowed)
            m_left += (m_left.empty() ? "" : ", ") + row;
        return m_allowed;
    }

    // At the test's end: marks it skipped when a row was left out.
    void Report() const
    {
        if (!m_left.empty())
            GTEST_SKIP() << "rows left out (" << m_left
                         << "): giving a folder to another user needs the right to change owners, which this "
                            "runner has not; every other row ran";
    }

private:
    bool m_allowed = false;
    std::string m_left;
};
