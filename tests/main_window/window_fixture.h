#pragma once

// What the batch, results and preview tests share besides the window fixture: photo list
// items, digests, decoding and the state of refusal tooltips.

#include "main_window.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "window_test_fixture.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <memory>

namespace window_fixture {

using namespace test_support;

// The start of every stand-in for ffmpeg: "$out" is the last argument, the copy to write.
inline const QByteArray LAST_ARGUMENT = "for a in \"$@\"; do out=$a; done\n";

inline QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// A window test's working folder, registry and event collection, and the window itself.
struct Environment
{
    ~Environment() { window.reset(); }

    MainWindow &open_window()
    {
        const qsizetype before = fixture.eventNames().size();
        window = fixture.makeWindow();
        window->show();
        // The two events of every start are in before a test counts its own.
        fixture.waitForEvents(before + 2);
        return *window;
    }

    int event_count() const { return int(fixture.eventNames().size()); }

    // The names of the events after the first `from`, once `expected` of them have arrived and
    // no further one has come for a moment. Requests travel over parallel connections, so the
    // names are sorted.
    QStringList events_since(int from, int expected)
    {
        fixture.waitForEvents(from + expected);
        QTest::qWait(150);
        return sorted(fixture.eventNames().mid(from));
    }

    WindowTestFixture fixture;
    TempWorkDir &dir = fixture.dir;
    std::unique_ptr<MainWindow> window;
};

// An item as the importer makes it: the name as text, the full path under Qt::UserRole.
inline void add_photo(MainWindow &window, const QString &path)
{
    auto *item = new QListWidgetItem(path.section(u'/', -1));
    item->setData(Qt::UserRole, path);
    window.ui->importedPhotosListWidget->addItem(item);
}

inline QString md5_of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}

inline bool decodes(const QString &path)
{
    QImageReader reader(path);
    return !reader.read().isNull();
}

struct Tip
{
    bool shown = false;
    QString text;
    QPoint pos;
};

inline Tip current_tip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return {true, static_cast<QLabel *>(widget)->text(), widget->pos()};
    }
    return {};
}

// Where Qt puts a tip (read the tip under test first: this one replaces it) shown one control height above the control's top-left corner.
inline QPoint tip_position_above(QWidget *control, const QString &text)
{
    QToolTip::hideText();
    QToolTip::showText(control->mapToGlobal(QPoint(0, -control->height())), text, control);
    const QPoint pos = current_tip().pos;
    QToolTip::hideText();
    return pos;
}

} // namespace window_fixture
