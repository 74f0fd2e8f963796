/*
 * Gives tests the disposable things they run against: a working folder, files, shell scripts,
 * pictures and an active window. While a TempWorkDir lives the whole process works inside its
 * folder, so installFakeFfmpeg(), which starts from the current directory, puts its script there
 * and must be called after the folder is entered. The writers create missing parent folders first
 * and answer with an empty path when the file cannot be opened.
 */
#include "test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace test_support {

TempWorkDir::TempWorkDir()
    : m_previous(QDir::currentPath())
{
    if (m_dir.isValid())
        QDir::setCurrent(m_dir.path());
}

TempWorkDir::~TempWorkDir()
{
    // This runs before the members are destroyed, so the process has left the folder by the time
    // m_dir deletes it.
    QDir::setCurrent(m_previous);
}

QString TempWorkDir::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString full = filePath(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // A short write counts as a failure too, not only a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return full;
}

QByteArray TempWorkDir::readFile(const QString &name) const
{
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeShellScript(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!/bin/sh\n");
    file.write(body);
    file.write("\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    return path;
}

QString installFakeFfmpeg(const QByteArray &body)
{
    return writeShellScript(QDir::current().filePath(QStringLiteral("extensions/ffmpeg")), body);
}

QString realFfmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QImage makeTestImage(int width, int height, const QColor &base)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The integer steps reach 255 exactly at the last column: width 5 gives 0, 63, 127,
            // 191, 255. A width of 1 would divide by zero, hence the fixed 0.
            const int shade = width > 1 ? x * 255 / (width - 1) : 0;
            line[x] = qRgb((base.red() + shade) / 2, (base.green() + y % 256) / 2, base.blue());
        }
    }
    return image;
}

QString writeTestImage(const QString &path, int width, int height, const QColor &base)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return makeTestImage(width, height, base).save(path) ? path : QString();
}

bool showActive(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace test_support
