/*
 * Clicks buttons in a shown main window and judges the outcome from outside the handlers, by
 * window visibility, captured output, recorded event names and the temporary photo folder on disk,
 * with a fresh fixture and window for each test.
 */
#include "window_test_fixture.h"

#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QFileInfo>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QPushButton>

using namespace test_support;

// The buttons whose operations the window itself carries; the companions' own buttons are
// exercised with their operations.
class TestSignalsSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exitButtonClosesLikeAnyClose()
    {
        WindowTestFixture fixture;
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The path is copied before the click, so the folder can still be looked up after closing
        // has removed it.
        const QString photos = window->temp_photos_folder;
        QVERIFY(QFileInfo(photos).isDir());
        OutputCapture out;
        QTest::mouseClick(window->ui->headerExitButton, Qt::LeftButton);
        QVERIFY(window->isHidden());
        QCOMPARE(out.lines().constLast(), QStringLiteral("Event loop and thread have been stopped."));
        QCOMPARE(fixture.eventNames(), QStringList({"show_import_page", "app_opened", "app_closed"}));
        QVERIFY(!QFileInfo::exists(photos));
    }

    void theTextButtonBeforeTheLinkDoesNothing()
    {
        WindowTestFixture fixture;
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        // With an address in place, a click that does nothing cannot be put down to a missing link
        // target.
        window->referral_site_address = QStringLiteral("https://video.example.test/");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Both startup events must have arrived before the click, or a late one would upset the
        // count of 2 below.
        QVERIFY(fixture.waitForEvents(2));
        QTest::mouseClick(window->ui->fakeLabel, Qt::LeftButton);
        // An event would be sent at once; no sign tells when the server would have it.
        QTest::qWait(100);
        QCOMPARE(fixture.eventNames().size(), 2);
        QVERIFY(window->isVisible());
        closeQuietly(*window);
    }
};

QTEST_MAIN(TestSignalsSetup)
#include "test_signals_setup.moc"
