#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Sends everything written to the standard output (or to `fd`) into a temporary file while it lives.
class OutputCapture
{
public:
    explicit OutputCapture(int fd = STDOUT_FILENO)
        : m_fd(fd)
    {
        flush();
        m_file.open();
        m_saved = ::dup(m_fd);
        ::dup2(m_file.handle(), m_fd);
    }

    ~OutputCapture() { restore(); }

    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    // Ends the capture and returns what was written.
    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        flush();
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        m_saved = -1;
    }

    static void flush()
    {
        std::fflush(stdout);
        std::fflush(stderr);
    }

    int m_fd;
    QTemporaryFile m_file;
    int m_saved = -1;
};
