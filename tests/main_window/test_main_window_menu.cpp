/*
 * Tests the main window's menu, its about box and the links it opens. Web links go to a catcher
 * object in place of the browser, so exact addresses can be compared, and the fixture supplies the
 * names of the events sent. A menu or message box blocks the call that opens it, so a test first
 * schedules a check, then triggers the opening; the check reads the widget and closes it, and the
 * values are compared afterwards. Each test builds its own fixture and window, while the catcher
 * is shared and emptied before each one.
 */
#include "window_test_fixture.h"

#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>

using namespace test_support;

// Stands in for the desktop's browser: keeps every address handed to it.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices finds this method by name, so it has to remain a slot called "open" that
    // takes a QUrl.
    void open(const QUrl &url) { urls << url; }
};

namespace {

// Runs `check` on the popup or modal box once it is up; `exec` returns after the check closed it.
void whenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> check)
{
    // This returns at once and the timer fires later, inside the event loop of the menu or box, so
    // it must be called before the blocking call. Locals that `check` captures by reference are
    // still alive then, because the test is waiting in that call.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, find, check] {
        if (QWidget *widget = find()) {
            // Stopped before the check, which may process events itself, so that the check runs
            // only once. Deletion is deferred because this code runs from the timer's own signal.
            timer->stop();
            timer->deleteLater();
            check(widget);
        }
    });
    timer->start();
}

QWidget *popup()
{
    return QApplication::activePopupWidget();
}

QWidget *modal()
{
    return QApplication::activeModalWidget();
}

// Starts with "&" because the user id comes before it as the first query parameter.
const QString REFERRAL_TAIL = QStringLiteral("&utm_source=other_apps&utm_medium=referral&utm_campaign=QAV");

} // namespace

class TestMainWindowMenu : public QObject
{
    Q_OBJECT

private:
    UrlCatcher m_catcher;

private Q_SLOTS:
    void initTestCase()
    {
        // URL handlers are set per scheme for the whole process, so both web schemes are
        // redirected before a test can open a link.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
    }

    void cleanupTestCase()
    {
        // The handlers refer to m_catcher, so they are removed while it still exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void init() { m_catcher.urls.clear(); }

    void menuHangsBelowItsButtonWithTwoEntries()
    {
        WindowTestFixture fixture;
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        // Set after the window is built, so the support entry has to use this later value.
        window->support_address = QStringLiteral("https://support.example.test/form?id=1");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(fixture.waitForEvents(2));
        QPushButton *button = window->ui->headerMenuButton;

        // Two positions show that the menu's place follows the button at each opening.
        for (const QPoint place : {QPoint(50, 40), QPoint(200, 120)}) {
            window->move(place);
            QStringList texts;
            QPoint where;
            whenShown(popup, [&](QWidget *menu) {
                for (QAction *action : menu->actions()) {
                    texts << action->text();
                    QVERIFY(!action->isSeparator() && action->icon().isNull() && !action->isCheckable());
                }
                where = menu->pos();
                // Closing the menu is what lets the mouseClick below return.
                QTest::keyClick(menu, Qt::Key_Escape);
            });
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(texts, QStringList({QStringLiteral("Поддержка"), QStringLiteral("О приложении")}));
            // QRect's bottomLeft is the last row inside the button: for a height of 30 it is y =
            // 29, not 30.
            QCOMPARE(where, button->mapToGlobal(button->rect().bottomLeft()));
        }
        // Closing the menu without a choice opens and sends nothing. An event would be sent at
        // once; no sign tells when the server would have it: give the delivery a moment.
        QTest::qWait(100);
        QCOMPARE(m_catcher.urls, QList<QUrl>());
        QCOMPARE(fixture.eventNames().size(), 2);

        whenShown(popup, [](QWidget *menu) {
            auto *support = static_cast<QMenu *>(menu)->actions().value(0);
            // Return triggers the active action, so the support entry is made active first.
            static_cast<QMenu *>(menu)->setActiveAction(support);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://support.example.test/form?id=1"))});
        QVERIFY(fixture.waitForEvents(3));
        QCOMPARE(fixture.eventNames().constLast(), QStringLiteral("support_button_clicked"));
        closeQuietly(*window);
    }

    void aboutBoxTexts()
    {
        WindowTestFixture fixture;
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        QVERIFY(fixture.waitForEvents(2));
        QString title, text;
        // This and the other starting values, such as the window as parent, differ from the
        // expected ones, so the comparisons fail if the check never fills them in.
        int icon = -1;
        QMessageBox::StandardButtons buttons;
        QWidget *parent = window.get();
        bool hasWindowIcon = false;
        Qt::TextFormat format = Qt::AutoText;
        whenShown(modal, [&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            parent = box->parentWidget();
            hasWindowIcon = !box->windowIcon().isNull();
            format = box->textFormat();
            box->accept();
        });
        window->show_about_app_dialog();
        QCOMPARE(title, QStringLiteral("QAV - О приложении"));
        QCOMPARE(icon, int(QMessageBox::Information));
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(parent, nullptr);
        QVERIFY(hasWindowIcon);
        QCOMPARE(format, Qt::PlainText);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3), QStringList({QStringLiteral("Версия приложения - 1.2.0"), QString(),
                                               QStringLiteral("Благодарность за помощь в разработке | Kudos to:")}));
        // Three lines compared above, counting the empty one, plus six lines of thanks.
        QCOMPARE(lines.size(), 9);
        for (const QString &thanks : lines.mid(3))
            QVERIFY(!thanks.trimmed().isEmpty());
        // The box sends nothing and opens nothing. An event would be sent at once; no sign
        // tells when the server would have it: give the delivery a moment.
        QTest::qWait(100);
        QCOMPARE(fixture.eventNames().size(), 2);
        closeQuietly(*window);
    }

    // The base64 row contains "+", "/" and "=", which percent-encoding would turn into %2B, %2F
    // and %3D; the link must carry them as they are.
    void referralLinkCarriesTheUserIdUnchanged_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::newRow("base64") << QStringLiteral("MTkyLjE2OC4+/w==");
        QTest::newRow("lookup failed") << QStringLiteral("ip_request_failed");
    }

    void referralLinkCarriesTheUserIdUnchanged()
    {
        QFETCH(QString, userId);
        WindowTestFixture fixture(userId);
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        window->referral_site_address = QStringLiteral("https://video.example.test/");
        QVERIFY(fixture.waitForEvents(2));
        QTest::mouseClick(window->ui->VQEReferralPushButton, Qt::LeftButton);
        QCOMPARE(m_catcher.urls.size(), 1);
        // The encoded form is compared, because decoded text would hide a change in escaping.
        QCOMPARE(QString::fromUtf8(m_catcher.urls[0].toEncoded()),
                 QStringLiteral("https://video.example.test/?user_id=") + userId + REFERRAL_TAIL);
        QVERIFY(fixture.waitForEvents(3));
        QCOMPARE(fixture.eventNames(), QStringList({"show_import_page", "app_opened", "refferal_button_clicked"}));
        closeQuietly(*window);
    }

    void unsetAddressesOpenNothingButAreCounted()
    {
        WindowTestFixture fixture;
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        window->support_address.clear();
        window->referral_site_address.clear();
        QVERIFY(fixture.waitForEvents(2));
        window->open_website_support_url();
        window->open_website_VQE_url();
        // Two start-up events plus one for each call: the request is counted even with no address
        // to open.
        QVERIFY(fixture.waitForEvents(4));
        QCOMPARE(m_catcher.urls, QList<QUrl>());
        QCOMPARE(fixture.eventNames().mid(2), QStringList({"support_button_clicked", "refferal_button_clicked"}));
        closeQuietly(*window);
    }
};

QTEST_MAIN(TestMainWindowMenu)
#include "test_main_window_menu.moc"
