#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdio>

// Diagnostics go to standard output as whole lines in one write each, so that lines from the
// GUI thread and the analytics thread never interleave, and flushed at once so that nothing is
// lost when the process ends.
inline void print_line(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
