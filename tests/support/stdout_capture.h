#pragma once

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryFile>
#include <QtTest/QTest>

#include <cstdio>
#include <unistd.h>

// Sends file descriptor 1 to a temporary file while it lives, so that a test sees exactly the
// lines the program writes, from any thread. What was caught is echoed to standard error when
// the test fails, since Qt Test's own failure message lands here too.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        m_file.open();
        m_saved = dup(STDOUT_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
    }

    ~StdoutCapture()
    {
        const QByteArray caught = text();
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        if (QTest::currentTestFailed())
            std::fprintf(stderr, "--- standard output of the failed test ---\n%s", caught.constData());
    }

    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    QByteArray text()
    {
        std::fflush(stdout);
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

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
