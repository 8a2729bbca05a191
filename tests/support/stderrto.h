#pragma once

#include <cstdio>

#include <unistd.h>

// Points the process's stderr at another file while it lives: the program's log output
// writes there.
class StderrTo
{
public:
    explicit StderrTo(int fd)
        : m_saved(::dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        ::dup2(fd, STDERR_FILENO);
    }
    ~StderrTo()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StderrTo(const StderrTo &) = delete;
    StderrTo &operator=(const StderrTo &) = delete;

private:
    int m_saved;
};
