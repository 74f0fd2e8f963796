#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdio>

// Diagnostics are whole lines written in one call each, so that lines from the GUI thread, the
// analytics thread and job threads never interleave, and flushed at once so that nothing is lost
// when the process ends.
inline void write_line(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

inline void print_line(const QString &line)
{
    write_line(stdout, line);
}

inline void print_error_line(const QString &line)
{
    write_line(stderr, line);
}
