/*
 * Checks that the menu buttons, the settings stack and the recorded page events agree in a shown
 * MainWindow. init() brings up the working page and waits for two events, and the tests count on
 * from there, expecting one more for each click or direct page call. menuButtons() and pages()
 * keep the same order, so one index names a button, its page and its place in the stack.
 */
#include "window_test_fixture.h"

#include "ui_managment/ui_setup/page_manager.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

using namespace test_support;

class TestPageManager : public QObject
{
    Q_OBJECT

private:
    // Declared before the window so that it outlives it; cleanup() keeps the same order, window
    // first.
    std::unique_ptr<WindowTestFixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;

    // This order must match pages() and the stack itself, because currentIndex() is compared with
    // the same index.
    QList<QPushButton *> menuButtons() const
    {
        const Ui_MainWindow &ui = *m_window->ui;
        return {ui.importPageButton, ui.photoParametrsButton, ui.photoEffectsButton, ui.watermarkButton,
                ui.savingSettingsButton};
    }

    QList<QWidget *> pages() const
    {
        const Ui_MainWindow &ui = *m_window->ui;
        return {ui.importPage, ui.photoParametrsPage, ui.photoEffectsPage, ui.watermarkPage, ui.savingSettingsPage};
    }

    // Null means that no button is checked or that more than one is, so comparing with a button
    // also proves it is the sole one.
    QPushButton *checkedButton() const
    {
        QPushButton *checked = nullptr;
        for (QPushButton *button : menuButtons()) {
            if (button->isChecked()) {
                if (checked)
                    return nullptr;   // two at once
                checked = button;
            }
        }
        return checked;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<WindowTestFixture>();
        m_window = m_fixture->makeWindow();
        m_window->ui->mainStackedWidget->setCurrentWidget(m_window->ui->allFunctionalityPage);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The two events of the start must be in before a test acts, or the later counts of 3, 4
        // and 5 would be reached too early.
        QVERIFY(m_fixture->waitForEvents(2));
    }

    void cleanup()
    {
        closeQuietly(*m_window);
        m_window.reset();
        m_fixture.reset();
    }

    void eachMenuButtonShowsItsPage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("event");
        QTest::newRow("import") << 0 << QStringLiteral("show_import_page");
        QTest::newRow("parameters") << 1 << QStringLiteral("show_photo_parametrs_page");
        QTest::newRow("effects") << 2 << QStringLiteral("show_photo_effects_page");
        QTest::newRow("watermark") << 3 << QStringLiteral("show_watermark_page");
        QTest::newRow("saving") << 4 << QStringLiteral("show_saving_parametrs_page");
    }

    void eachMenuButtonShowsItsPage()
    {
        QFETCH(int, index);
        QFETCH(QString, event);
        // Start from another page, so the switch can be seen.
        QPushButton *other = menuButtons()[(index + 2) % 5];
        // Two places on with wrap-around, so index 4 starts from (4 + 2) % 5 = 1 and never from
        // the button under test.
        QTest::mouseClick(other, Qt::LeftButton);
        QVERIFY(m_fixture->waitForEvents(3));

        QPushButton *button = menuButtons()[index];
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_window->ui->photoSettingsStackedWidget->currentWidget(), pages()[index]);
        QCOMPARE(m_window->ui->photoSettingsStackedWidget->currentIndex(), index);
        QCOMPARE(checkedButton(), button);
        QVERIFY(m_fixture->waitForEvents(4));
        QCOMPARE(m_fixture->eventNames().constLast(), event);

        // Clicking the checked button again keeps it checked and sends the event again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(checkedButton(), button);
        QVERIFY(m_fixture->waitForEvents(5));
        // Skips the two start events and the one of the other button, which leaves the two clicks
        // on this button.
        QCOMPARE(m_fixture->eventNames().mid(3), QStringList({event, event}));
        // The main stack stays where it was.
        QCOMPARE(m_window->ui->mainStackedWidget->currentWidget(), m_window->ui->allFunctionalityPage);
    }

    void aSwitchByCodeLeavesTheCheckedButton()
    {
        QTest::mouseClick(m_window->ui->savingSettingsButton, Qt::LeftButton);
        // A direct call switches the page and records its event but doesn't touch the buttons, so
        // the saving button stays checked over the import page.
        m_window->page_manager->show_import_page();
        QCOMPARE(m_window->ui->photoSettingsStackedWidget->currentWidget(), m_window->ui->importPage);
        QCOMPARE(checkedButton(), m_window->ui->savingSettingsButton);
        QVERIFY(m_fixture->waitForEvents(4));
        QCOMPARE(m_fixture->eventNames().mid(2), QStringList({"show_saving_parametrs_page", "show_import_page"}));
    }

    void buttonsAndPageAgreeAtStart()
    {
        QCOMPARE(checkedButton(), m_window->ui->importPageButton);
        QCOMPARE(m_window->ui->photoSettingsStackedWidget->currentWidget(), m_window->ui->importPage);
        // Looks among the window's direct children only, so the group must have the window itself
        // as its parent.
        const auto *group = m_window->findChild<QButtonGroup *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(group);
        // Exclusiveness is what unchecks the previous button and keeps a checked one checked when
        // it is clicked again.
        QVERIFY(group->exclusive());
        QCOMPARE(group->checkedButton(), m_window->ui->importPageButton);
    }
};

QTEST_MAIN(TestPageManager)
#include "test_page_manager.moc"
