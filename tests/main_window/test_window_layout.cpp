// The main window's layout as the user meets it: every settings page shows its controls whole in
// the narrowest window and at a high scale factor, the default size keeps its layout, and the
// window grown for the results stays on the screen.
//
// The narrow, scaled and grown windows run in a child process of this program on an X display of
// its own: the scale factor is read when the application starts, and the window is fitted to a
// real screen.

#include "window_fixture.h"
#include "window_test_fixture.h"
#include "xvfb_display.h"

#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QProcess>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace test_support;

namespace {

constexpr char MEASURE_MODE[] = "--measure";
constexpr char FIRST_BATCH_MODE[] = "--first-batch";

// The window as it is at start, with the work page and the results area shown as during a batch.
std::unique_ptr<MainWindow> shownWorkWindow(WindowTestFixture &fixture)
{
    auto window = fixture.makeWindow();
    window->ui->mainStackedWidget->setCurrentWidget(window->ui->allFunctionalityPage);
    window->ui->bottomFrame->setVisible(true);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Child: sizes the window ("minimum": as small as it goes; "screen": fitted to the screen) and
// prints one line per settings page: its name, the width its controls need, the width they get
// and whether a horizontal scroll bar shows.
int measure(const char *size)
{
    WindowTestFixture fixture;
    auto window = shownWorkWindow(fixture);
    if (!window)
        return 2;
    if (std::strcmp(size, "minimum") == 0)
        window->resize(807, 485);
    else
        window->resize(window->size().boundedTo(window->screen()->availableGeometry().size()));
    settle();
    std::printf("window %d %d\n", window->width(), window->height());
    std::printf("screen %d %d\n", window->screen()->availableGeometry().width(),
                window->screen()->availableGeometry().height());
    QStackedWidget *stack = window->ui->photoSettingsStackedWidget;
    for (int i = 0; i < stack->count(); ++i) {
        stack->setCurrentIndex(i);
        settle();
        QWidget *page = stack->widget(i);
        const auto *area = page->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        const QWidget *contents = area ? area->widget() : page;
        const int needed = qMax(contents->minimumSizeHint().width(), contents->minimumWidth());
        const int given = area ? area->viewport()->width() : page->width();
        const bool bar = area && area->horizontalScrollBar()->isVisible();
        std::printf("page %s %d %d %d\n", qPrintable(page->objectName()), needed, given, int(bar));
    }
    std::fflush(stdout);
    closeQuietly(*window);
    return 0;
}

// Where the X server has the window, once it agrees with where Qt put it (or after a while).
QRect serverGeometry(QWidget &window)
{
    QRect seen;
    (void)QTest::qWaitFor(
        [&] {
            QProcess tool;
            tool.start(QStringLiteral("xdotool"),
                       {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window.winId())});
            tool.waitForFinished(10000);
            seen = QRect();
            for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
                const int value = line.mid(line.indexOf('=') + 1).toInt();
                if (line.startsWith("X="))
                    seen.moveLeft(value);
                else if (line.startsWith("Y="))
                    seen.moveTop(value);
                else if (line.startsWith("WIDTH="))
                    seen.setWidth(value);
                else if (line.startsWith("HEIGHT="))
                    seen.setHeight(value);
            }
            return seen == window.frameGeometry();
        },
        10000);
    return seen;
}

void printRect(const char *name, const QRect &r)
{
    std::printf("geometry %s %d %d %d %d\n", name, r.x(), r.y(), r.width(), r.height());
}

// Child: shows the window where the program shows it (or with its top at `top`), runs a batch of
// one copy of a small photo through the real ffmpeg and prints the screen's free area, the window
// before and after the batch as the X server has it, the results area's height hint and the
// copy's status.
int firstBatch(int top)
{
    WindowTestFixture fixture;
    auto window = fixture.makeWindow();
    window_fixture::add_photo(*window, writeTestImage(fixture.dir.filePath(QStringLiteral("photo.png")), 64, 48));
    window->ui->SavingFolderLineEdit->setText(fixture.dir.filePath(QStringLiteral("out")));
    window->ui->createCopiesPerPhotoSpinBox->setValue(1);
    if (top >= 0)
        window->move(0, top);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 2;
    printRect("screen", window->screen()->availableGeometry());
    printRect("before", serverGeometry(*window));
    {
        OutputCapture quiet;
        window->toggle_batch_uniqueization();
        if (!QTest::qWaitFor([&] { return !window->batchUniqueizationProcessing; }, 60000))
            return 3;
    }
    printRect("after", serverGeometry(*window));
    std::printf("geometry hint %d\n", window->ui->bottomFrame->sizeHint().height());
    const QTableWidgetItem *status = window->ui->resultingPhotosTableWidget->item(0, 1);
    std::printf("status %s\n", status ? qPrintable(status->text()) : "none");
    std::fflush(stdout);
    closeQuietly(*window);
    return 0;
}

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsPagesShowTheirControlsWhole_data();
    void settingsPagesShowTheirControlsWhole();
    void defaultSizeKeepsItsLayout_data();
    void defaultSizeKeepsItsLayout();
    void firstBatchKeepsTheWindowOnTheScreen_data();
    void firstBatchKeepsTheWindowOnTheScreen();
};

void TestWindowLayout::settingsPagesShowTheirControlsWhole_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("size");
    QTest::newRow("narrowest window") << "1" << "minimum";
    QTest::newRow("scale 1.5, fitted to a 1600x1000 screen") << "1.5" << "screen";
}

void TestWindowLayout::settingsPagesShowTheirControlsWhole()
{
    QFETCH(QString, scale);
    QFETCH(QString, size);
    XvfbDisplay display;
    if (!display.isValid())
        QSKIP(qPrintable(display.error()));

    QProcess child;
    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(MEASURE_MODE), size});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());

    QSize window;
    QSize screen;
    QStringList pages;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "window")
            window = QSize(words[1].toInt(), words[2].toInt());
        if (words.size() == 3 && words[0] == "screen")
            screen = QSize(words[1].toInt(), words[2].toInt());
        if (words.size() != 5 || words[0] != "page")
            continue;
        const QString page = QString::fromLatin1(words[1]);
        pages << page;
        QVERIFY2(words[2].toInt() <= words[3].toInt(),
                 qPrintable(QStringLiteral("%1 needs %2 px and gets %3").arg(page, words[2], words[3])));
        QVERIFY2(words[4] == "0", qPrintable(page + QStringLiteral(" scrolls sideways")));
    }
    QCOMPARE(pages, QStringList({"importPage", "photoParametrsPage", "photoEffectsPage", "watermarkPage",
                                 "savingSettingsPage"}));
    if (size == QLatin1String("screen")) {
        QVERIFY2(window.width() <= screen.width() && window.height() <= screen.height(), output.constData());
    } else {
        // As narrow as the window goes: the preview panel has given up all the room it can.
        QVERIFY(window.width() >= 807 && window.width() < 1000);
        QVERIFY(window.height() >= 483 && window.height() <= 485);
    }
}

void TestWindowLayout::defaultSizeKeepsItsLayout_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    // In window coordinates, at the default size, the results area hidden as at start.
    const struct
    {
        int page;
        const char *name;
        QRect geometry;
    } rows[] = {
        {0, "importedPhotosListWidget", QRect(163, 64, 440, 548)},
        {0, "importPhotosButton", QRect(284, 621, 180, 25)},
        {1, "groupBox", QRect(169, 70, 428, 119)},
        {1, "changePhotoBrightnessRangeSlider", QRect(216, 116, 338, 63)},
        {1, "label_6", QRect(560, 116, 27, 63)},
        {1, "groupBox_3", QRect(169, 320, 428, 119)},
        {2, "groupBox_7", QRect(169, 70, 428, 50)},
        {2, "photoHflipStatus", QRect(480, 90, 90, 20)},
        {2, "label_20", QRect(560, 172, 27, 63)},
        {2, "addGridRangeSlider", QRect(347, 172, 207, 63)},
        {2, "label_22", QRect(560, 297, 27, 63)},
        {3, "groupBox_10", QRect(169, 70, 428, 138)},
        {3, "watermarkPathLine", QRect(352, 120, 199, 16)},
        {3, "addWatermarkMaskButton", QRect(179, 173, 408, 25)},
        {3, "changeSizeWatermarkRangeSlider", QRect(361, 510, 185, 63)},
        {3, "label_32", QRect(552, 510, 35, 63)},
        {4, "SavingFolderLineEdit", QRect(423, 74, 138, 16)},
        {4, "pickSavingFolderButton", QRect(567, 70, 30, 25)},
        {4, "createCopiesPerPhotoSpinBox", QRect(539, 101, 55, 18)},
        {4, "batchUniqueizationButton", QRect(169, 151, 428, 30)},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.page << row.name << row.geometry;
}

void TestWindowLayout::defaultSizeKeepsItsLayout()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    WindowTestFixture fixture;
    auto window = fixture.makeWindow();
    window->ui->mainStackedWidget->setCurrentWidget(window->ui->allFunctionalityPage);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), QSize(1237, 688));
    window->ui->photoSettingsStackedWidget->setCurrentIndex(page);
    settle();
    auto *control = window->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(QRect(control->mapTo(window.get(), QPoint(0, 0)), control->size()), geometry);
    // The two panels share the width as before.
    QCOMPARE(window->ui->frame_6->width(), 607);
    QCOMPARE(window->ui->frame_4->width(), 606);
    closeQuietly(*window);
}

void TestWindowLayout::firstBatchKeepsTheWindowOnTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("top");           // where the window's top is put first; -1: where it shows
    QTest::addColumn<bool>("roomForAll");   // whether the screen is high enough for the whole growth
    QTest::newRow("1280x720 screen") << QSize(1280, 720) << -1 << false;
    QTest::newRow("1600x1000 screen") << QSize(1600, 1000) << -1 << true;
    QTest::newRow("1600x1000 screen, the window low") << QSize(1600, 1000) << 250 << true;
}

void TestWindowLayout::firstBatchKeepsTheWindowOnTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, top);
    QFETCH(bool, roomForAll);
    XvfbDisplay display(screen);
    if (!display.isValid())
        QSKIP(qPrintable(display.error()));
    QByteArray output;
    QVERIFY2(display.runThisProgram({QLatin1String(FIRST_BATCH_MODE), QString::number(top)}, 120000, &output),
             output.constData());

    QMap<QByteArray, QRect> rects;
    int hint = -1;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 6 && words[0] == "geometry")
            rects[words[1]] = QRect(words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt());
        if (words.size() == 3 && words[0] == "geometry" && words[1] == "hint")
            hint = words[2].toInt();
    }
    const QRect area = rects.value("screen");
    const QRect before = rects.value("before");
    const QRect after = rects.value("after");
    QVERIFY2(output.contains("status Готово!"), output.constData());
    QVERIFY2(hint > 0 && before.isValid() && after.isValid(), output.constData());
    QCOMPARE(area.size(), screen);
    QCOMPARE(before.height() + hint <= area.height(), roomForAll);
    if (top >= 0)
        QCOMPARE(before.y(), top);

    const QByteArray seen = QByteArray::number(before.height()) + " + " + QByteArray::number(hint) + " high at first, "
        + QByteArray::number(after.y()) + " to " + QByteArray::number(after.bottom()) + " after";
    QVERIFY2(area.contains(after), seen.constData());
    QCOMPARE(after.width(), before.width());
    QCOMPARE(after.height(), std::min(before.height() + hint, area.height()));
    // Lifted only as far as the growth needs.
    QCOMPARE(after.y(), std::min(before.y(), area.bottom() + 1 - after.height()));
}

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], MEASURE_MODE) == 0) {
        QApplication app(argc, argv);
        return measure(argv[2]);
    }
    if (argc > 2 && std::strcmp(argv[1], FIRST_BATCH_MODE) == 0) {
        QApplication app(argc, argv);
        return firstBatch(std::atoi(argv[2]));
    }
    QApplication app(argc, argv);
    TestWindowLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_layout.moc"
