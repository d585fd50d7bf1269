#pragma once
// While one lives, no file this process writes may grow past a number of
// bytes: a write beyond fails with EFBIG, as on a disk that fills up part-way
// through a save, instead of raising SIGXFSZ. The limit and the signal's
// handling are put back when it goes, also when the test fails.

#include <csignal>

#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_before) != 0)
            return;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_armed = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        if (!m_armed)
            std::signal(SIGXFSZ, m_handler);
    }
    ~FileSizeLimit()
    {
        if (!m_armed)
            return;
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Armed() const { return m_armed; }

private:
    struct rlimit m_before {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_armed = false;
};
