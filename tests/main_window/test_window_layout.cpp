// The main window's layout as the user meets it: every settings page shows its controls whole in
// the narrowest window and at a high scale factor, and the default size keeps its layout.
//
// The narrow and scaled windows run in a child process of this program on an X display of its
// own: the scale factor is read when the application starts, and the window is fitted to a
// real screen.

#include "window_test_fixture.h"
#include "xvfb_display.h"

#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QProcess>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

#include <cstdio>
#include <cstring>

using namespace test_support;

namespace {

constexpr char MEASURE_MODE[] = "--measure";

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

} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsPagesShowTheirControlsWhole_data();
    void settingsPagesShowTheirControlsWhole();
    void defaultSizeKeepsItsLayout_data();
    void defaultSizeKeepsItsLayout();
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

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], MEASURE_MODE) == 0) {
        QApplication app(argc, argv);
        return measure(argv[2]);
    }
    QApplication app(argc, argv);
    TestWindowLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_layout.moc"
