#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryFile>
#include <QtTest/QTest>

#include <cstdio>
#include <unistd.h>

namespace test_support {

// Sends a standard stream (the output by default) to a temporary file while it lives, so a test sees
// exactly the lines the program writes, from any thread. A captured standard output is echoed to
// standard error when the test fails, since Qt Test's own failure message lands in it too.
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

    ~OutputCapture()
    {
        const QByteArray caught = text();
        stop();
        if (m_fd == STDOUT_FILENO && QTest::currentTestFailed())
            std::fprintf(stderr, "--- standard output of the failed test ---\n%s", caught.constData());
    }

    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    // Everything written so far; the capture goes on.
    QByteArray text()
    {
        flush();
        QFile reader(m_file.fileName());
        return reader.open(QIODevice::ReadOnly) ? reader.readAll() : QByteArray();
    }

    QStringList lines()
    {
        QStringList all = QString::fromUtf8(text()).split(QLatin1Char('\n'));
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }

    // Gives the stream back before the capture ends.
    void stop()
    {
        if (m_saved < 0)
            return;
        flush();
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        m_saved = -1;
    }

private:
    static void flush()
    {
        std::fflush(stdout);
        std::fflush(stderr);
    }

    int m_fd;
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace test_support
