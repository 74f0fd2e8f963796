#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QWidget;

namespace test_support {

// A fresh temporary folder that is the working directory while the object lives;
// the previous working directory comes back when it is destroyed.
class TempWorkDir
{
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir &) = delete;
    TempWorkDir &operator=(const TempWorkDir &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Writes `bytes` to `name` below the folder (creating sub-folders); returns the full path.
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Writes an executable /bin/sh script with `body` to `path` and returns `path`.
QString writeShellScript(const QString &path, const QByteArray &body);

// Installs a stand-in ffmpeg as "extensions/ffmpeg" below the current working directory,
// where the program looks first. The script sees the program's arguments as "$@".
QString installFakeFfmpeg(const QByteArray &body);

// The real ffmpeg from PATH, or an empty text when it is not installed.
QString realFfmpeg();

// A small test picture: a horizontal gradient over `base` so that every copy differs.
QImage makeTestImage(int width, int height, const QColor &base = QColor(40, 120, 200));

// Saves makeTestImage(...) to `path` in the format its suffix names; returns `path` or an empty text.
QString writeTestImage(const QString &path, int width, int height, const QColor &base = QColor(40, 120, 200));

// Shows `window`, makes it the active window and waits until the platform agrees, so that focus
// and key events reach it.
bool showActive(QWidget &window);

} // namespace test_support
